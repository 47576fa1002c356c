/*
 * Runs a library through its three jobs: holding sub-libraries and assets, taking over or cloning
 * assets together with the textures they use, and translating text through tables found on disk.
 * The fixture supplies a manager and a temporary folder, which the import and localisation tests
 * use for real files. Order matters in both: the document URL is set before importing, and the
 * search folder and prefix before the first translation. A loaded table also serves the manager
 * and its other objects until the library is destroyed.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "sdk/fbx/core/FbxManager.h"
#include "sdk/fbx/core/FbxXliff.h"
#include "sdk/fbx/core/FbxXRefResolver.h"
#include "sdk/fbx/scene/FbxDocumentInfo.h"
#include "sdk/fbx/scene/FbxLibrary.h"
#include "sdk/fbx/scene/FbxLight.h"
#include "sdk/fbx/scene/FbxNode.h"
#include "sdk/fbx/shading/FbxFileTexture.h"
#include "sdk/fbx/shading/FbxSurfaceLambert.h"

using namespace Tessarine::fbx;

namespace {

class FbxLibraryCase : public ::testing::Test {
protected:
    void SetUp() override
    {
        manager = FbxManager::Create();
        ASSERT_NE(manager, nullptr);
        std::string pattern = ::testing::TempDir() + "fbx_library_XXXXXX";
        // mkdtemp replaces the X characters in place, so it needs the string's writable buffer,
        // and folder may be copied only afterwards.
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        folder = pattern;
    }
    void TearDown() override
    {
        manager->Destroy();
        std::filesystem::remove_all(folder);
    }
    // A Lambert material with a file texture on its "Diffuse".
    FbxSurfaceLambert* TexturedMaterial(FbxObject* container, const char* name, FbxFileTexture** texture)
    {
        // The material is created in the container but the texture only on the manager, so an
        // import has to find the texture through the Diffuse connection. The texture pointer is
        // set before the checks, even when the result is null.
        FbxSurfaceLambert* material = FbxSurfaceLambert::CreateIn(container, name);
        *texture = FbxFileTexture::Create(manager, (std::string(name) + "Map").c_str());
        if (material == nullptr || *texture == nullptr) return nullptr;
        if (!material->Diffuse.ConnectSrcObject(*texture)) return nullptr;
        return material;
    }

    FbxManager* manager = nullptr;
    std::string folder;
};

TEST_F(FbxLibraryCase, SettingsSubLibrariesAndAssets)
{
    FbxLibrary* library = FbxLibrary::Create(manager, "lib");
    ASSERT_NE(library, nullptr);
    EXPECT_FALSE(library->IsSystemLibrary());
    EXPECT_STREQ(library->GetLocalizationPrefix().GetChars(), "FBXASSET");
    EXPECT_TRUE(library->SetLocalizationPrefix("Tools"));
    EXPECT_STREQ(library->GetLocalizationPrefix().GetChars(), "Tools");
    library->SetLocalizationPrefix("");
    EXPECT_STREQ(library->GetLocalizationPrefix().GetChars(), "FBXASSET");
    EXPECT_TRUE(library->SetSystemLibrary(true));
    EXPECT_TRUE(library->IsSystemLibrary());
    EXPECT_EQ(FbxLibrary::Cast(library), library);
    // Cast checks the real class: a plain object gives null instead of a wrongly typed pointer.
    EXPECT_EQ(FbxLibrary::Cast(FbxObject::Create(manager, "plain")), nullptr);

    FbxLibrary* sub = FbxLibrary::Create(manager, "sub");
    EXPECT_TRUE(library->AddSubLibrary(sub));
    EXPECT_EQ(library->GetSubLibraryCount(), 1);
    EXPECT_EQ(library->GetSubLibrary(0), sub);
    EXPECT_EQ(library->GetSubLibrary(1), nullptr);
    EXPECT_EQ(sub->GetParentLibrary(), library);
    // Removal breaks the link from both sides but leaves the sub-library alive, so its parent can
    // still be asked for and is null.
    EXPECT_TRUE(library->RemoveSubLibrary(sub));
    EXPECT_EQ(sub->GetParentLibrary(), nullptr);

    // Lights, materials and textures are assets; nodes and plain objects are not.
    FbxObject* plain = FbxObject::CreateIn(library, "member");
    ASSERT_NE(plain, nullptr);
    EXPECT_FALSE(library->AddAsset(FbxNode::Create(manager, "node")));
    EXPECT_FALSE(library->AddAsset(nullptr));
    FbxLight* light = FbxLight::Create(manager, "light");
    FbxSurfaceLambert* material = FbxSurfaceLambert::Create(manager, "mat");
    FbxFileTexture* texture = FbxFileTexture::Create(manager, "tex");
    // Starts at 0 although "member" already lives in the library: it belongs to the library
    // without counting as an asset, so the first AddAsset must give 1.
    int expected = 0;
    // The casts give the braced list a single element type, which the loop needs. Assets keep the
    // order in which they were added, so the light is 0 and the texture 2.
    for (FbxObject* asset :
         {static_cast<FbxObject*>(light), static_cast<FbxObject*>(material), static_cast<FbxObject*>(texture)}) {
        EXPECT_TRUE(library->AddAsset(asset));
        EXPECT_EQ(library->GetAssetCount(), ++expected);
    }
    EXPECT_EQ(library->GetAsset(0), light);
    EXPECT_EQ(library->GetAsset(2), texture);
    EXPECT_EQ(library->GetAsset(3), nullptr);
    // An implementation filter, however narrow, does not change what the filtered forms answer.
    const FbxImplementationFilter narrow("GLSL", "4.5", "OpenGL", "4.5");
    EXPECT_EQ(library->CountAssets(narrow), 3);
    // Runs from -1 to 3 to cover both ends outside the valid range of 0 to 2, where the two forms
    // must also agree.
    for (int32_t i = -1; i <= 3; ++i) EXPECT_EQ(library->GetAssetAt(i, narrow), library->GetAsset(i)) << i;
    EXPECT_TRUE(library->RemoveAsset(light));
    // Later assets move down to close the gap, so the material goes from index 1 to 0. Indices
    // held across a removal are stale.
    EXPECT_EQ(library->GetAsset(0), material);
}

TEST_F(FbxLibraryCase, ImportMovesMaterialsWithTheirTextures)
{
    FbxLibrary* source = FbxLibrary::Create(manager, "source");
    FbxLibrary* target = FbxLibrary::Create(manager, "target");
    ASSERT_TRUE(source && target);
    // Nothing to take: true, nothing changes.
    EXPECT_TRUE(target->ImportAssets(source));
    EXPECT_EQ(target->GetAssetCount(), 0);

    FbxFileTexture* map = nullptr;
    FbxSurfaceLambert* material = TexturedMaterial(source, "Skin", &map);
    ASSERT_NE(material, nullptr);
    FbxLight* light = FbxLight::CreateIn(source, "Sun");
    ASSERT_NE(light, nullptr);
    const std::string libraryFile = folder + "/lib/tools.fbx";
    // Must come before the import, which derives the media folder from this URL: lib/tools.fbx
    // gives lib/tools.fbm. The test never creates the lib folder, so the import has to make the
    // missing parent too.
    target->GetDocumentInfo()->SrcDocumentUrl.SetText(libraryFile.c_str());

    EXPECT_TRUE(target->ImportAssets(source));
    EXPECT_EQ(source->GetAssetCount(), 0);
    // Two assets were created in the source, yet three arrive: the texture follows its material
    // directly, ahead of the light. The same pointers are expected, so objects are moved, not
    // copied.
    EXPECT_EQ(target->GetAssetCount(), 3);
    EXPECT_EQ(target->GetAsset(0), material);
    EXPECT_EQ(target->GetAsset(1), map);
    EXPECT_EQ(target->GetAsset(2), light);
    // The move must not cut the connection between material and texture.
    EXPECT_TRUE(material->Diffuse.IsConnectedSrcObject(map));
    EXPECT_TRUE(std::filesystem::is_directory(folder + "/lib/tools.fbm"));

    // A clone of the material brings a clone of its texture along.
    FbxLibrary* other = FbxLibrary::Create(manager, "other");
    FbxObject* clone = FbxLibrary::CloneAsset(material, other);
    ASSERT_NE(clone, nullptr);
    ASSERT_NE(clone, material);
    EXPECT_STREQ(clone->GetName(), "Skin");
    auto* cloned = static_cast<FbxSurfaceLambert*>(clone);
    // Exactly one source means the clone is linked to its own texture and not to the original as
    // well.
    ASSERT_EQ(cloned->Diffuse.GetSrcObjectCount(), 1);
    FbxObject* clonedMap = cloned->Diffuse.GetSrcObject(0);
    EXPECT_NE(clonedMap, map);
    EXPECT_STREQ(clonedMap->GetName(), "SkinMap");
    EXPECT_EQ(FbxLibrary::CloneAsset(nullptr, other), nullptr);
}

TEST_F(FbxLibraryCase, LocalisationTablesFoundThroughTheResolver)
{
    FbxXliffLanguage* english = FbxXliffLanguage::Create("en");
    ASSERT_NE(english, nullptr);
    english->AddEntry("greet", "Hello", "Hello there");
    ASSERT_TRUE(FbxXliffLanguage::WriteXliff(english, (folder + "/Tools-en.xlf").c_str()));
    // The table in memory is gone from here on, so later translations can come only from the file.
    FbxXliffLanguage::Destroy(english);
    std::ofstream(folder + "/Tools-.xlf") << "";
    // Engine paths treat a leading '/' as relative to the current folder: the search folder is given relative to it.
    const std::string relative = std::filesystem::relative(folder).generic_string();
    ASSERT_TRUE(manager->GetXRefResolver()->AddFolder("tools", relative.c_str()));

    FbxLibrary* library = FbxLibrary::Create(manager, "lib");
    EXPECT_TRUE(FbxLibrary::GetLocalizationFolder(library, "Missing").IsEmpty());
    // The prefix is accepted with or without its trailing hyphen; both spellings must lead to the
    // same folder.
    EXPECT_EQ(FbxLibrary::GetLocalizationFolder(library, "Tools"),
              FbxLibrary::GetLocalizationFolder(library, "Tools-"));
    EXPECT_FALSE(FbxLibrary::GetLocalizationFolder(library, "Tools").IsEmpty());

    // Has to precede the first Localize call, because that call loads the table and fixes its base
    // name. "greet" then yields the entry's third argument, "Hello there", not the second.
    library->SetLocalizationPrefix("Tools");
    EXPECT_STREQ(library->Localize("greet", "default"), "Hello there");
    EXPECT_STREQ(library->Localize("unknown", "default"), "default");
    FbxXliffLocalization* localization = library->GetLocalizationManager();
    ASSERT_NE(localization, nullptr);
    EXPECT_STREQ(localization->GetBaseName().GetChars(), "Tools");
    // The first prefix stays.
    library->SetLocalizationPrefix("Other");
    library->GetLocalizationManager();
    EXPECT_STREQ(localization->GetBaseName().GetChars(), "Tools");

    // The library's table is listed with the manager: other objects translate through it, the manager's language
    // choice reaches it, and it leaves the manager with the library.
    FbxObject* plain = FbxObject::Create(manager, "plain");
    EXPECT_STREQ(plain->Localize("greet", "default"), "Hello there");
    // With no default given, an unknown key comes back as itself.
    EXPECT_STREQ(plain->Localize("unknown"), "unknown");
    // Selection succeeds only if a loaded table offers the language, so "fr" fails; "EN" matches
    // "en" regardless of case.
    EXPECT_FALSE(manager->SelectLanguage("fr"));
    EXPECT_TRUE(manager->SelectLanguage("EN"));
    EXPECT_STREQ(manager->Localize("greet"), "Hello there");
    library->Destroy();
    // False because destroying the library has already taken the table off the manager's list. The
    // lookups after it fall back to the default, and "en" can no longer be selected.
    EXPECT_FALSE(manager->RemoveLocalization(localization));
    EXPECT_STREQ(plain->Localize("greet", "default"), "default");
    EXPECT_FALSE(manager->SelectLanguage("en"));

    FbxObjectHolder holder(FbxObject::Create(manager, "held"));
    // Counted after the held object exists, so destroying it must lower the number by exactly one.
    // The holder also drops its pointer and cannot hand out a dead object.
    const int before = manager->ObjectCount();
    holder.DestroyHeld();
    EXPECT_EQ(holder.Get(), nullptr);
    EXPECT_EQ(manager->ObjectCount(), before - 1);
}

} // namespace
