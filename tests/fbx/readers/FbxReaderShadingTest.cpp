// Shading records of FBX 7 and FBX 6 files: textures and their file names, layered textures, materials, videos
// with embedded content, binding tables and container templates. Each test writes a small ASCII file and reads
// its records with the record readers.
#include "sdk/fbx/core/FbxBindingEntry.h"
#include "sdk/fbx/core/FbxErrorState.h"
#include "sdk/fbx/core/FbxManager.h"
#include "sdk/fbx/core/FbxObjectProperty.h"
#include "sdk/fbx/geometry/FbxLayer.h"
#include "sdk/fbx/geometry/FbxLayerElement.h"
#include "sdk/fbx/geometry/FbxLayerElementArray.h"
#include "sdk/fbx/geometry/FbxMesh.h"
#include "sdk/fbx/io/FbxImporter.h"
#include "sdk/fbx/io/FbxFieldFile.h"
#include "sdk/fbx/io/FbxIOSettings.h"
#include "sdk/fbx/readers/FbxBuiltInFormats.h"
#include "sdk/fbx/readers/FbxFileReader7.h"
#include "sdk/fbx/readers/FbxReaderObjects.h"
#include "sdk/fbx/readers/FbxReaderShading.h"
#include "sdk/fbx/scene/FbxContainer.h"
#include "sdk/fbx/scene/FbxMediaClip.h"
#include "sdk/fbx/scene/FbxScene.h"
#include "sdk/fbx/shading/FbxBindingTable.h"
#include "sdk/fbx/shading/FbxFileTexture.h"
#include "sdk/fbx/shading/FbxLayeredTexture.h"
#include "sdk/fbx/shading/FbxSurfaceLambert.h"
#include "sdk/fbx/shading/FbxSurfacePhong.h"
#include "platform/os/FileSystem.h"
#include "support/Shell.h"
#include "support/TempFolder.h"
#include "support/TestPaths.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace Tessarine::fbx {
namespace {

// Record readers are checked here by writing FBX text into a temporary folder, positioning a field
// file inside one record, calling the reader for that record type and comparing the resulting
// object and the files on disk. The FBX 7 cases go through the fixture's open reader, while the
// FBX 6 and FBX 5 cases open a field file themselves and hand it over in a context. Records are
// consumed in file order, so the enter, read and leave calls must follow the order of the text.
// One error state lasts for a whole test, which makes the order of its checks matter. The
// remaining cases work on arrays or a lookup table without a file, or import a whole scene and
// compare it with assimp.
const char* const kShadeHeader7 = "; FBX 7.4.0 project file\nFBXHeaderExtension:  {\n    FBXHeaderVersion: 1003\n"
                                  "    FBXVersion: 7400\n}\n";

// An FBX 7 reader open on an ASCII file whose "Objects" block is entered.
class FbxReaderShadeTest : public ::testing::Test {
protected:
    void SetUp() override { manager = FbxManager::Create(); }
    // The reader was built on a reference to the manager, so it has to go first. It is null in
    // tests that did not call Open7, and deleting null does nothing. Objects that the tests create
    // are left to the manager.
    void TearDown() override
    {
        delete reader;
        manager->Destroy();
    }

    // Leaves the file inside the "Objects" block, ready for Enter. The result is false when the
    // file does not open or has no such block, so callers assert on it. Call it once per test,
    // because it replaces the reader pointer without deleting an earlier reader.
    bool Open7(const std::string& objects)
    {
        // The base name matters beyond this function: extracted media is expected in "shade.fbm"
        // beside this file.
        temp.Write("scene/shade.fbx", std::string(kShadeHeader7) + "Objects:  {\n" + objects + "}\n");
        reader = new FbxFileReader7(*manager, nullptr, 0, &status);
        if (!reader->OpenFileName(temp.Engine("scene/shade.fbx").c_str())) return false;
        FbxFieldFile* file = reader->Private().container;
        // A negative index means that no project is current yet; one has to be open before fields
        // can be looked up.
        if (file->CurrentProjectIndex() < 0) file->OpenProject();
        return file->FieldReadBegin("Objects") && file->FieldReadBlockBegin();
    }
    // Valid after a successful Open7; before that the reader is null.
    FbxFileReader7Private& P() { return reader->Private(); }
    FbxFieldFile& File() { return *reader->Private().container; }
    // Enters the next record of the type; the caller reads it, then Leave.
    bool Enter(const char* type) { return File().FieldReadBegin(type) && File().FieldReadBlockBegin(); }
    // Undoes Enter in reverse order, block before field. Without it the next Enter would search
    // inside the record just read instead of among its siblings.
    void Leave()
    {
        File().FieldReadBlockEnd();
        File().FieldReadEnd();
    }

    FbxManager* manager = nullptr;
    // Shared by whatever the test opens. Nothing in the tests resets it, so a check for code 0
    // must come before the record that is expected to raise an error.
    FbxErrorState status;
    FbxFileReader7* reader = nullptr;
    // Engine() gives the paths handed to the readers, Disk() the ones handed to std::filesystem
    // for checking.
    TessTest::TempFolder temp;
};

TEST_F(FbxReaderShadeTest, Fbx7TextureNamesPlacementAndRelativeFallback)
{
    // The relative names use Windows separators and another letter case than the files on disk.
    temp.Write("scene/Maps/wood.png", "png");
    // Gives the second record a relative name that does exist on disk, but as a folder instead of
    // a file.
    temp.MakeFolder("scene/Maps/sub");
    // The raw string keeps the backslashes as they would stand in a file. The absolute names point
    // to a folder that is not expected to exist, so a usable file name can come from the relative
    // one alone.
    ASSERT_TRUE(Open7(R"(
    Texture: 1, "Texture::Wood", "" {
        TextureName: "Texture::Oak"
        FileName: "C:\nowhere\wood.png"
        RelativeFilename: "MAPS\Wood.PNG"
        Media: "Video::Clip"
        ModelUVTranslation: 0.25,0.5
        ModelUVScaling: 2,3
        Texture_Alpha_Source: "alpha_black"
        Cropping: 1,2,3,4
    }
    Texture: 2, "Texture::Dir", "" {
        FileName: "C:\nowhere\sub"
        RelativeFilename: "maps\SUB"
        Texture_Alpha_Source: "Alpha_Black"
    }
    Texture: 3, "Texture::Missing", "" {
        FileName: "C:\nowhere\a.png"
        RelativeFilename: "maps\none.png"
        Texture_Alpha_Source: "RGB_Intensity"
    }
)"));
    FbxObjectRecord record;
    FbxFileTexture* wood = FbxFileTexture::Create(manager, "Wood");
    ASSERT_TRUE(Enter("Texture"));
    // The object was created as "Wood", but the record's TextureName replaces that with "Oak". The
    // "Texture::" and "Video::" prefixes are dropped from the names that are stored.
    EXPECT_TRUE(ReadTexture7(P(), *wood, record));
    Leave();
    EXPECT_STREQ(wood->GetName(), "Oak");
    // Both sides are compared as resolved disk paths, because the stored name may differ from the
    // file on disk in letter case and separators.
    EXPECT_EQ(std::filesystem::path(Tessarine::Platform::ResolvePath(wood->GetFileName())),
              std::filesystem::path(temp.Disk("scene/Maps/wood.png")));
    // Finding the file changes the absolute name; the relative one keeps its letter case and
    // backslashes exactly as read.
    EXPECT_STREQ(wood->GetRelativeFileName(), "MAPS\\Wood.PNG");
    EXPECT_STREQ(wood->MediaNameText().GetChars(), "Clip");
    EXPECT_DOUBLE_EQ(wood->GetUVTranslation().x, 0.25);
    EXPECT_DOUBLE_EQ(wood->GetUVTranslation().y, 0.5);
    EXPECT_DOUBLE_EQ(wood->GetUVScaling().y, 3.0);
    EXPECT_EQ(wood->GetAlphaSource(), 0); // the table compares exactly
    // The two middle values change places: the file's 1,2,3,4 comes back from the four getters as
    // 1,3,2,4.
    EXPECT_EQ(wood->GetCropping1(), 1);
    EXPECT_EQ(wood->GetCropping2(), 3);
    EXPECT_EQ(wood->GetCropping3(), 2);
    EXPECT_EQ(wood->GetCropping4(), 4);

    // A relative name that leads to a folder, or to nothing, leaves the absolute name as read.
    FbxFileTexture* dir = FbxFileTexture::Create(manager, "Dir");
    ASSERT_TRUE(Enter("Texture"));
    ReadTexture7(P(), *dir, record);
    Leave();
    EXPECT_STREQ(dir->GetFileName(), "C:\\nowhere\\sub");
    // With the capitals of the table entry the text gives 2, where the lower-case spelling in the
    // first record fell back to 0.
    EXPECT_EQ(dir->GetAlphaSource(), 2);
    FbxFileTexture* missing = FbxFileTexture::Create(manager, "Missing");
    ASSERT_TRUE(Enter("Texture"));
    ReadTexture7(P(), *missing, record);
    Leave();
    EXPECT_STREQ(missing->GetFileName(), "C:\\nowhere\\a.png");
    EXPECT_EQ(missing->GetAlphaSource(), 1);
}

TEST_F(FbxReaderShadeTest, Fbx7LayeredTextureBlendModesAndAlphas)
{
    // The first record has fewer alphas than blend modes and the second has more. The number of
    // blend modes sets the number of layers.
    ASSERT_TRUE(Open7(R"(
    LayeredTexture: 1, "LayeredTexture::L", "" {
        BlendModes: *3 { a: 0,31,-1 }
        Alphas: *2 { a: 0.5,2 }
    }
    LayeredTexture: 2, "LayeredTexture::Over", "" {
        BlendModes: *3 { a: 12,17,30 }
        Alphas: *4 { a: 0.25,-1,0.75,0.1 }
    }
    LayeredTexture: 3, "LayeredTexture::Empty", "" {
    }
)"));
    FbxObjectRecord record;
    FbxLayeredTexture* layered = FbxLayeredTexture::Create(manager, "L");
    ASSERT_TRUE(Enter("LayeredTexture"));
    EXPECT_TRUE(ReadTexture7(P(), *layered, record));
    Leave();
    ASSERT_EQ(layered->GetLayerRecordCount(), 3);
    // Mode 0 is kept, while 31 and -1 lie outside the accepted range and both become 5. Of the
    // alphas, 0.5 is kept, 2 is clamped to 1, and the third layer, which has no value in the file,
    // gets 1.
    const int32_t modes[3] = {0, 5, 5};
    const double alphas[3] = {0.5, 1.0, 1.0};
    for (int32_t i = 0; i < 3; ++i) {
        // The start values of -1 are not among the expected results, so a getter that writes
        // nothing cannot pass.
        int32_t mode = -1;
        double alpha = -1.0;
        EXPECT_TRUE(layered->GetTextureBlendMode(i, mode));
        EXPECT_TRUE(layered->GetTextureAlpha(i, alpha));
        EXPECT_EQ(mode, modes[i]) << i;
        EXPECT_DOUBLE_EQ(alpha, alphas[i]) << i;
    }
    // Too few alphas and out-of-range values are repaired silently. This has to be checked before
    // the next record, which sets the code.
    EXPECT_EQ(status.GetCode(), 0);

    // More alphas than layers: code 3, the first three used (clamped).
    FbxLayeredTexture* over = FbxLayeredTexture::Create(manager, "Over");
    ASSERT_TRUE(Enter("LayeredTexture"));
    ReadTexture7(P(), *over, record);
    Leave();
    EXPECT_EQ(status.GetCode(), 3);
    EXPECT_STREQ(status.GetMessage(), "Invalid parameter while reading layered texture Alphas");
    double alpha = -1.0;
    over->GetTextureAlpha(1, alpha);
    // The file's -1 is clamped to 0. The next check shows that 0.75 still reaches the third layer,
    // so the surplus fourth value does not shift the others.
    EXPECT_DOUBLE_EQ(alpha, 0.0);
    over->GetTextureAlpha(2, alpha);
    EXPECT_DOUBLE_EQ(alpha, 0.75);
    int32_t mode = -1;
    over->GetTextureBlendMode(1, mode);
    EXPECT_EQ(mode, 17);

    FbxLayeredTexture* empty = FbxLayeredTexture::Create(manager, "Empty");
    ASSERT_TRUE(Enter("LayeredTexture"));
    ReadTexture7(P(), *empty, record);
    Leave();
    // A record with neither array is valid input and yields no layers.
    EXPECT_EQ(empty->GetLayerRecordCount(), 0);
}

TEST_F(FbxReaderShadeTest, Fbx7MaterialClassesAndOldChannels)
{
    // Records 3 and 4 carry the same Opacity of 0.25 and differ in Version, so the conversion seen
    // in one and not in the other depends on the version. Opacity turns into transparency as 1 -
    // 0.25 = 0.75.
    ASSERT_TRUE(Open7(R"(
    Material: 1, "Material::A", "" {
    }
    Material: 2, "Material::B", "" {
        ShadingModel: "BLINN"
    }
    Material: 3, "Material::C", "" {
        Version: 101
        ShadingModel: "lambert"
        MultiLayer: 1
        Properties70:  {
            P: "Opacity", "double", "Number", "U",0.25
            P: "Diffuse", "Vector3D", "Vector", "U",0.1,0.2,0.3
            P: "Specular", "Vector3D", "Vector", "U",1,1,1
        }
    }
    Material: 4, "Material::D", "" {
        Version: 102
        ShadingModel: "Lambert"
        Properties70:  {
            P: "Opacity", "double", "Number", "U",0.25
        }
    }
    Material: 5, "Material::E", "" {
        ShadingModel: "toon"
    }
    Material: 6, "Material::F", "lambert" {
        ShadingModel: "phong"
    }
)"));
    struct Case {
        const char* name;
        const FbxClassHandle classId;
    };
    // No shading model at all gives Phong, and so does "BLINN". The letter case of "lambert" does
    // not matter. The unknown "toon" gets the base material class. In the last case the subtype
    // "lambert" in the record wins over the ShadingModel field "phong".
    const Case cases[] = {
            {"A", FbxSurfacePhong::StaticClassId()},    {"B", FbxSurfacePhong::StaticClassId()},
            {"C", FbxSurfaceLambert::StaticClassId()},  {"D", FbxSurfaceLambert::StaticClassId()},
            {"E", FbxSurfaceMaterial::StaticClassId()}, {"F", FbxSurfaceLambert::StaticClassId()},
    };
    FbxObject* materials[6] = {};
    for (int i = 0; i < 6; ++i) {
        FbxObjectRecord record;
        record.name = cases[i].name;
        // Enter does not fill the record, so the test supplies the name and subtype that the
        // creation step works with.
        record.subtype = i == 5 ? "lambert" : "";
        ASSERT_TRUE(Enter("Material"));
        // The class has to be known before the object exists, so creation already looks up
        // ShadingModel in the entered block, and ReadMaterial7 then reads the same block again.
        // Both calls therefore belong between Enter and Leave.
        materials[i] = CreateMaterial7(P(), record);
        ASSERT_NE(materials[i], nullptr) << cases[i].name;
        EXPECT_TRUE(ReadMaterial7(P(), *materials[i], record));
        Leave();
        EXPECT_EQ(materials[i]->GetRuntimeClassId(), cases[i].classId) << cases[i].name;
        EXPECT_STREQ(materials[i]->GetName(), cases[i].name);
    }
    // The unknown model loses its specific class but not its text.
    EXPECT_EQ(materials[4]->FindProperty("ShadingModel").GetText(), FbxText("toon"));
    EXPECT_TRUE(materials[2]->FindProperty("MultiLayer").GetBool());
    // Version 101: old channels copied; an old "Specular" on a Lambert is not.
    EXPECT_DOUBLE_EQ(materials[2]->FindProperty("TransparencyFactor").GetDouble(), 0.75);
    double diffuse[3] = {};
    materials[2]->FindProperty("DiffuseColor").GetDouble3(diffuse);
    EXPECT_DOUBLE_EQ(diffuse[2], 0.3);
    // The old colour is taken over whole, 0.1,0.2,0.3, with a factor of 1, so that the product of
    // the two is still the old value.
    EXPECT_DOUBLE_EQ(materials[2]->FindProperty("DiffuseFactor").GetDouble(), 1.0);
    EXPECT_FALSE(materials[2]->FindProperty("SpecularColor").IsValid());
    // Version 102: nothing converted.
    EXPECT_NE(materials[3]->FindProperty("TransparencyFactor").GetDouble(), 0.75);
}

TEST_F(FbxReaderShadeTest, Fbx7VideoContentStaysInTheMediaFolder)
{
    temp.Write("scene/clips/side.avi", "avi");
    // The first clip has embedded content and names that climb three folders up. The second has no
    // content and must be found on disk through its relative name.
    ASSERT_TRUE(Open7(R"(
    Video: 1, "Video::Evil", "Clip" {
        Properties70:  {
            P: "Path", "KString", "XRefUrl", "", "..\..\..\evil.avi"
        }
        UseMipMap: 1
        RelativeFilename: "..\..\..\evil.avi"
        Content: "aGVsbG8="
    }
    Video: 2, "Video::Side", "Clip" {
        Properties70:  {
            P: "Path", "KString", "XRefUrl", "", "C:\nowhere\side.avi"
        }
        RelativeFilename: "CLIPS\Side.avi"
    }
)"));
    FbxObjectRecord record;
    FbxVideo* evil = FbxVideo::Create(manager, "Evil");
    ASSERT_TRUE(Enter("Video"));
    EXPECT_TRUE(ReadVideo7(P(), *evil, record));
    Leave();
    EXPECT_TRUE(evil->GetUseMipMap());
    EXPECT_TRUE(evil->GetOriginalFormat());
    // The name is remembered as read, parent steps included; the restriction applies to where the
    // content is written.
    EXPECT_STREQ(evil->GetOriginalFilename(), "..\\..\\..\\evil.avi");
    // Written under its last name component inside "shade.fbm", nowhere else.
    EXPECT_EQ(temp.Read("scene/shade.fbm/evil.avi"), "hello");
    EXPECT_FALSE(std::filesystem::exists(temp.Disk("evil.avi")));
    // Counted from "shade.fbm", three steps up pass "scene" and the temporary folder and end at
    // that folder's parent, so this is where the unchanged name would have led.
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(temp.Disk()).parent_path() / "evil.avi"));
    // After extraction the clip refers to the written copy instead of the path in the file.
    EXPECT_NE(std::string(evil->GetFileName().GetChars()).find("shade.fbm"), std::string::npos);

    FbxVideo* side = FbxVideo::Create(manager, "Side");
    ASSERT_TRUE(Enter("Video"));
    EXPECT_TRUE(ReadVideo7(P(), *side, record));
    Leave();
    // The stored path leads to no file, so "CLIPS\Side.avi" is looked up beside the FBX file
    // without regard to letter case.
    EXPECT_EQ(std::filesystem::path(Tessarine::Platform::ResolvePath(side->GetFileName().GetChars())),
              std::filesystem::path(temp.Disk("scene/clips/side.avi")));
}

TEST_F(FbxReaderShadeTest, Fbx7BindingEntriesAndContainerTemplates)
{
    // An Entry lists four strings: source, source type, destination, destination type. In the good
    // container the first Content belongs to the template itself, and the following ones belong to
    // the templates it extends, in the order it names them.
    ASSERT_TRUE(Open7(R"(
    BindingTable: 1, "BindingTable::T", "" {
        Entry: "color", "FbxPropertyEntry", "diffuse", "FbxSemanticEntry"
        Entry: "alpha", "FbxPropertyEntry", "opacity", "FbxSemanticEntry"
    }
    Container: 2, "Container::Good", "" {
        Properties70:  {
            P: "templateName", "KString", "", "U", "rig.arm.left"
            P: "containerTemplatePath", "KString", "", "U", ""
        }
        Content: "PHRlbXBsYXRlcz48dGVtcGxhdGUgbmFtZT0icmlnLmFybS5sZWZ0Ij48ZXh0ZW5kcyB0ZW1wbGF0ZT0icmlnLmJhc2UiLz48ZXh0ZW5kcyB0ZW1wbGF0ZT0ic2hhcmVkIi8+PC90ZW1wbGF0ZT48L3RlbXBsYXRlcz4="
        Content: "PHRlbXBsYXRlcy8+"
        Content: "c2hhcmVk"
    }
    Container: 3, "Container::Bad", "" {
        Properties70:  {
            P: "templateName", "KString", "", "U", "..\..\x"
        }
        Content: "aGVsbG8="
    }
)"));
    FbxObjectRecord record;
    FbxBindingTable* table = FbxBindingTable::Create(manager, "T");
    ASSERT_TRUE(Enter("BindingTable"));
    EXPECT_TRUE(ReadImplementation7(P(), *table, record));
    Leave();
    ASSERT_EQ(table->EntryCount(), 2u);
    EXPECT_STREQ(table->EntryAt(1)->GetSource(), "alpha");
    EXPECT_STREQ(table->EntryAt(1)->GetDestination(), "opacity");
    // The argument picks the side: true is the source, false the destination.
    EXPECT_STREQ(table->EntryAt(0)->GetSideType(true), "FbxPropertyEntry");
    EXPECT_STREQ(table->EntryAt(0)->GetSideType(false), "FbxSemanticEntry");

    // The dispatch makes an FbxContainer; the main template lands below the media folder's "templates", its template
    // object records the path, and the templates it extends follow from the next "Content" fields.
    FbxScene* scene = FbxScene::Create(manager, "S");
    // The scene must be in place before the dispatch call, which creates the object and files it
    // under its id.
    P().scene = scene;
    // Filled by hand with what the record's header line says. The type selects the reader, and the
    // id is the key for the lookup below.
    FbxObjectRecord containerRecord;
    containerRecord.type = "Container";
    containerRecord.name = "Good";
    containerRecord.fullName = "Container::Good";
    containerRecord.id = 2;
    containerRecord.container = scene;
    containerRecord.scene = scene;
    ASSERT_TRUE(Enter("Container"));
    EXPECT_TRUE(ReadObject7(P(), containerRecord));
    Leave();
    FbxObject* good = FindObjectById(P(), 2);
    ASSERT_NE(good, nullptr);
    ASSERT_TRUE(good->Is(FbxContainer::StaticClassId()));
    FbxContainerTemplate* goodTemplate = static_cast<FbxContainer*>(good)->GetContainerTemplate();
    ASSERT_NE(goodTemplate, nullptr);
    // Dots in a template name become folders, so "rig.arm.left" is written as
    // rig/arm/left.template. The folders are created as needed.
    EXPECT_NE(temp.Read("scene/shade.fbm/templates/rig/arm/left.template").find("rig.base"), std::string::npos);
    // "rig.base" is named first by the main template and takes the second Content; "shared" takes
    // the third.
    EXPECT_EQ(temp.Read("scene/shade.fbm/templates/rig/base.template"), "<templates/>");
    EXPECT_EQ(temp.Read("scene/shade.fbm/templates/shared.template"), "shared");
    // The path was empty in the file and now holds the place the template was written to.
    const FbxText path = goodTemplate->FindProperty("containerTemplatePath").GetText();
    EXPECT_NE(std::string(path.GetChars()).find("left.template"), std::string::npos) << path.GetChars();

    // A template name that would climb out of the media folder writes nothing.
    FbxObject* bad = FbxObject::Create(manager, "Bad");
    ASSERT_TRUE(Enter("Container"));
    // A rejected name makes the whole read return false, unlike the names of videos, which are cut
    // down to their last component.
    EXPECT_FALSE(ReadContainer7(P(), *bad, record));
    Leave();
    // These are the places "..\..\x" could reach: two steps up from "shade.fbm" is the temporary
    // folder, two up from its "templates" folder is "scene". The last check covers a name stripped
    // of its parent steps.
    EXPECT_FALSE(std::filesystem::exists(temp.Disk("x.template")));
    EXPECT_FALSE(std::filesystem::exists(temp.Disk("scene/x.template")));
    EXPECT_FALSE(std::filesystem::exists(temp.Disk("scene/shade.fbm/x.template")));
}

TEST_F(FbxReaderShadeTest, Fbx7ExtractionOffKeepsNamesAndWritesNothing)
{
    // The file exists under exactly the relative name, so it would be found if the lookup ran. An
    // unchanged absolute name therefore shows the effect of the option.
    temp.Write("scene/maps/wood.png", "png");
    ASSERT_TRUE(Open7(R"(
    Texture: 1, "Texture::Wood", "" {
        FileName: "C:\nowhere\wood.png"
        RelativeFilename: "maps\wood.png"
    }
    Video: 2, "Video::V", "Clip" {
        Properties70:  {
            P: "Path", "KString", "XRefUrl", "", "C:\nowhere\v.avi"
        }
        Content: "aGVsbG8="
    }
)"));
    FbxIOSettings* settings = FbxIOSettings::Create(manager, "IOSRoot");
    // Registers the reader options first, so that the one switched off below is there to be set.
    FillFbxReaderSettings(*settings);
    ASSERT_TRUE(settings->SetBoolOption(kShadeExtractOption, false));
    // Has to follow Open7, since the reader does not exist earlier, and precede the reads, which
    // consult the option.
    P().settings = settings;
    FbxObjectRecord record;
    FbxFileTexture* wood = FbxFileTexture::Create(manager, "Wood");
    ASSERT_TRUE(Enter("Texture"));
    ReadTexture7(P(), *wood, record);
    Leave();
    // The option covers more than writing: the search through the relative name is off as well.
    EXPECT_STREQ(wood->GetFileName(), "C:\\nowhere\\wood.png");
    FbxVideo* video = FbxVideo::Create(manager, "V");
    ASSERT_TRUE(Enter("Video"));
    ReadVideo7(P(), *video, record);
    Leave();
    // Not even the empty media folder is created.
    EXPECT_FALSE(std::filesystem::exists(temp.Disk("scene/shade.fbm")));
    EXPECT_EQ(video->GetFileName(), FbxText("C:\\nowhere\\v.avi"));
    // The settings object belongs to the manager, so the reader is detached from it before
    // teardown.
    P().settings = nullptr;
}

// ---- FBX 6 ----

TEST_F(FbxReaderShadeTest, Fbx6VideoVersionGateAndBindingTableFiles)
{
    // Both videos carry the same kind of fields and differ in Version, 100 against 101. The two
    // File blocks of the binding table embed content under names with and without parent steps.
    temp.Write("scene/shade6.fbx", R"(; FBX 6.1.0 project file
FBXHeaderExtension:  {
    FBXHeaderVersion: 1003
    FBXVersion: 6100
}
Objects:  {
    Video: "Video::Old", "Clip" {
        Version: 100
        OriginalFormat: 0
        OriginalFilename: "old.avi"
    }
    Video: "Video::New", "Clip" {
        Version: 101
        OriginalFormat: 0
        OriginalFilename: "new.avi"
    }
    BindingTable: "BindingTable::T", "" {
        Entry: "a", "FbxPropertyEntry", "b", "FbxSemanticEntry"
        File: "" {
            Filename: "C:\shaders\..\..\fx.cgfx"
            RelativeFilename: "..\..\fx.cgfx"
            Content: "Zng="
        }
        File: "" {
            Filename: "C:\shaders\two.cgfx"
            RelativeFilename: "two.cgfx"
            Content: "dHdv"
        }
    }
}
)");
    FbxFieldFile file(0, &status);
    ASSERT_TRUE(file.OpenFile(temp.Engine("scene/shade6.fbx").c_str(), nullptr, nullptr) && file.OpenProject());
    // The FBX 6 readers work on a context instead of a reader object. It points at the local field
    // file, which must stay open while the context is in use.
    FbxReaderContext6 context(*manager, status);
    context.container = &file;
    ASSERT_TRUE(file.FieldReadBegin("Objects") && file.FieldReadBlockBegin());
    FbxObjectRecord record;
    record.version = 6;
    FbxVideo* older = FbxVideo::Create(manager, "Old");
    FbxVideo* newer = FbxVideo::Create(manager, "New");
    // The list order must match the file, because the loop enters the next "Video" record and does
    // not look at its name.
    for (FbxVideo* video : {older, newer}) {
        ASSERT_TRUE(file.FieldReadBegin("Video") && file.FieldReadBlockBegin());
        ReadVideo6(context, *video, record);
        file.FieldReadBlockEnd();
        file.FieldReadEnd();
    }
    // Below version 101 the two fields are skipped, so the object keeps its defaults: true and an
    // empty name.
    EXPECT_TRUE(older->GetOriginalFormat());
    EXPECT_STREQ(older->GetOriginalFilename(), "");
    EXPECT_FALSE(newer->GetOriginalFormat());
    EXPECT_STREQ(newer->GetOriginalFilename(), "new.avi");

    FbxBindingTable* table = FbxBindingTable::Create(manager, "T");
    ASSERT_TRUE(file.FieldReadBegin("BindingTable") && file.FieldReadBlockBegin());
    ReadImplementation6(context, *table, record); // no property block: its result is false
    file.FieldReadBlockEnd();
    file.FieldReadEnd();
    // File blocks do not count as entries.
    EXPECT_EQ(table->EntryCount(), 1u);
    // Both names are reduced to their last component, so "C:\shaders\..\..\fx.cgfx" ends up
    // directly in the media folder.
    EXPECT_EQ(temp.Read("scene/shade6.fbm/fx.cgfx"), "fx");
    EXPECT_EQ(temp.Read("scene/shade6.fbm/two.cgfx"), "two");
    EXPECT_FALSE(std::filesystem::exists(temp.Disk("fx.cgfx")));
    const std::string absolute = table->FindProperty("DescAbsoluteURL").GetText().GetChars();
    // One property holds the names of both files, joined with '|'.
    EXPECT_NE(absolute.find('|'), std::string::npos) << absolute;
    EXPECT_NE(absolute.find("two.cgfx"), std::string::npos) << absolute;
    file.Close();
}

// ---- FBX 5 ----

TEST_F(FbxReaderShadeTest, Fbx5LegacyTextureMaterialAndMediaClips)
{
    temp.Write("scene/clips/one.avi", "avi");
    // In this layout the records stand at the top level, without an "Objects" block, and clips are
    // nested two levels deep under "Media". Two clips share a name, and the second has no relative
    // name.
    temp.Write("scene/shade5.fbx", R"(; FBX 5.0 project file
Texture: "Texture::Wood" {
    Media: "Video::Movie"
    Translation: 1,2
    Scaling: 3,4
    TextureAlpha: 7
    Texture_Mapping_Type: "Cylindrical"
    Texture_Planar_Mapping_Normal: "z"
    SwapUV: 1
    TextureUse: "LightMap"
    WrapU: 1
}
Material: "Material::Red" {
    ShadingModel: "LAMBERT"
    Diffuse: 1,0,0
    Alpha: 0.25
}
Media:  {
    Video:  {
        Video: "Video::Movie" {
            Type: "Clip"
            Filename: "C:\nowhere\one.avi"
            RelativeFilename: "CLIPS\One.avi"
        }
        Video: "Video::Movie" {
            Type: "Clip"
            Filename: "C:\other\two.avi"
        }
    }
}
)");
    FbxFieldFile file(0, &status);
    ASSERT_TRUE(file.OpenFile(temp.Engine("scene/shade5.fbx").c_str(), nullptr, nullptr) && file.OpenProject());
    // Must be set before the first field is read, because the layout decides how the records are
    // parsed.
    file.SetLegacyLayout(true);
    FbxReaderContext6 context(*manager, status);
    context.version = 5;
    context.container = &file;
    FbxScene* scene = FbxScene::Create(manager, "S");
    FbxObjectRecord record;
    record.version = 5;

    FbxFileTexture* texture = FbxFileTexture::Create(manager, "");
    // Only the field is begun here. The version 5 readers take the name from the record's own
    // values and enter the block themselves, which is how an object created without a name becomes
    // "Wood".
    ASSERT_TRUE(file.FieldReadBegin("Texture"));
    EXPECT_TRUE(ReadTexture5(context, *texture, record));
    file.FieldReadEnd();
    EXPECT_STREQ(texture->GetName(), "Wood");
    EXPECT_DOUBLE_EQ(texture->GetTranslationV(), 2.0);
    EXPECT_DOUBLE_EQ(texture->GetScaleU(), 3.0);
    // The file's alpha of 7 is clamped to 1.
    EXPECT_DOUBLE_EQ(texture->GetDefaultAlpha(), 1.0);
    EXPECT_EQ(texture->GetMappingType(), int32_t(FbxTexture::eCylindrical));
    EXPECT_EQ(texture->GetPlanarMappingNormal(), 0); // "z" is not in the table
    EXPECT_TRUE(texture->GetSwapUV());
    EXPECT_EQ(texture->GetTextureUse(), int32_t(FbxTexture::eLightMap));
    EXPECT_EQ(texture->ReadWrapModeU(), 1);
    // ReadMedia5 receives the scene and no texture, so the texture must be connected to the scene
    // before the clips are read.
    scene->RootProperty().ConnectSrcObject(texture, 0);

    FbxSurfacePhong* material = FbxSurfacePhong::Create(manager, "");
    ASSERT_TRUE(file.FieldReadBegin("Material"));
    EXPECT_TRUE(ReadMaterial5(context, *material, record));
    file.FieldReadEnd();
    EXPECT_STREQ(material->GetName(), "Red");
    // The shading model is stored in lower case, whatever the file's spelling.
    EXPECT_EQ(material->FindProperty("ShadingModel").GetText(), FbxText("lambert"));
    // Alpha is an opacity here too: 1 - 0.25 = 0.75.
    EXPECT_DOUBLE_EQ(material->FindProperty("TransparencyFactor").GetDouble(), 0.75);
    double diffuse[3] = {};
    material->FindProperty("DiffuseColor").GetDouble3(diffuse);
    EXPECT_DOUBLE_EQ(diffuse[0], 1.0);

    // The texture names the clip; of two clips of one name the first counts, and its relative name is found
    // beside the file.
    EXPECT_TRUE(ReadMedia5(context, scene));
    EXPECT_EQ(std::filesystem::path(Tessarine::Platform::ResolvePath(texture->GetFileName())),
              std::filesystem::path(temp.Disk("scene/clips/one.avi")));
    file.Close();
}

TEST_F(FbxReaderShadeTest, Fbx5LegacyTextureIdsStayInsideTheTextureList)
{
    FbxMesh* mesh = FbxMesh::Create(manager, "m");
    FbxFileTexture* list[2] = {FbxFileTexture::Create(manager, "t0"), FbxFileTexture::Create(manager, "t1")};
    FbxTextureChannel* element = CreateTextureChannel(mesh, "");
    ASSERT_NE(element, nullptr);
    // With a list of two textures the ids 0 and 1 are valid. The others are just past the end by a
    // margin, negative, and the largest 32-bit value.
    const int32_t ids[] = {1, 0, 1, 5, -1, 2147483647};
    AppendLegacyTextureIds5(*element, list, 2, ids, 6, &status);
    EXPECT_EQ(status.GetCode(), 3);
    // A texture is added once, at its first use. Id 1 comes first and takes slot 0, then id 0
    // takes slot 1, and the repeated 1 adds nothing.
    ASSERT_EQ(element->GetDirectArray()->GetCount(), 2);
    EXPECT_EQ(element->GetDirectArray()->GetReferenceAt(0), list[1]);
    EXPECT_EQ(element->GetDirectArray()->GetReferenceAt(1), list[0]);
    // The indices refer to those new slots and not to the list, so the ids 1,0,1 become 0,1,0. An
    // invalid id becomes -1 and keeps its place, so later entries stay aligned with their
    // polygons.
    const int32_t expected[] = {0, 1, 0, -1, -1, -1};
    ASSERT_EQ(element->GetIndexArray()->GetCount(), 6);
    for (int32_t i = 0; i < 6; ++i) EXPECT_EQ(element->GetIndexArray()->GetIntAt(i), expected[i]) << i;
}

TEST_F(FbxReaderShadeTest, Fbx5TextureCompletionStopsAtTheListEnd)
{
    FbxMesh* mesh = FbxMesh::Create(manager, "m");
    FbxFileTexture* list[2] = {FbxFileTexture::Create(manager, "t0"), FbxFileTexture::Create(manager, "t1")};
    FbxTextureChannel* elements[2] = {};
    // The first layer asks for far more textures than the list has; the second needs exactly two,
    // since its highest index is 1.
    const int32_t indices[2][2] = {{0, 2147483647}, {1, 1}};
    for (int l = 0; l < 2; ++l) {
        // The layer must exist before GetLayer can attach the channel to it.
        ASSERT_GE(mesh->CreateLayer(), 0);
        elements[l] = CreateTextureChannel(mesh, "");
        mesh->GetLayer(l)->SetTextures(kFbxLayerTextureDiffuse, elements[l]);
        for (int32_t index : indices[l]) elements[l]->GetIndexArray()->Add(&index, 10);
    }
    CompleteTextureReferences5(*mesh, list, 2, &status);
    // An index of 2^31 - 1 asks for that many textures: the array stops at the list's two.
    EXPECT_EQ(status.GetCode(), 3);
    // The direct arrays started empty. Both now mirror the list from its start, so an index means
    // the same texture in either layer.
    for (int l = 0; l < 2; ++l) {
        ASSERT_EQ(elements[l]->GetDirectArray()->GetCount(), 2) << l;
        EXPECT_EQ(elements[l]->GetDirectArray()->GetReferenceAt(1), list[1]);
    }
    // A single layer with textures is left alone.
    FbxMesh* single = FbxMesh::Create(manager, "s");
    single->CreateLayer();
    FbxTextureChannel* alone = CreateTextureChannel(single, "");
    single->GetLayer(0)->SetTextures(kFbxLayerTextureDiffuse, alone);
    const int32_t one = 1;
    alone->GetIndexArray()->Add(&one, 10);
    CompleteTextureReferences5(*single, list, 2, nullptr);
    // The index 1 still has no texture behind it, which shows that completion did not run. The
    // call also passes no error state.
    EXPECT_EQ(alone->GetDirectArray()->GetCount(), 0);
}

// ---- Whole file against assimp ----

// The Blender fixture's textures live in a folder that no longer exists: the read finds them through the relative
// names, in a folder of another letter case beside the copied file. Material and diffuse texture names are
// compared with what assimp reports of the same file.
TEST_F(FbxReaderShadeTest, BlenderTexturedMaterialsAgainstAssimp)
{
    const std::string fixture = TessTest::SourceDir() + "/tests/data/fbx/blender_textured_74.fbx";
    // Prints one line per diffuse texture, the material's name followed by the file name. In
    // assimp's numbering semantic 1 is the diffuse texture.
    const char* const script = R"py(
import json, sys
d = json.load(open(sys.argv[1]))
for m in d['materials']:
    name = [p['value'] for p in m['properties'] if p['key'] == '?mat.name']
    for p in m['properties']:
        if p['key'] == '$tex.file' and p['semantic'] == 1:
            print(name[0], p['value'])
)py";
    const std::string json = temp.Disk("textured.json");
    // The export's own output is discarded, so the answer consists of what the script prints.
    const std::string answer = TessTest::ShellOutput(
            "assimp export " + TessTest::ShellQuote(fixture) + " " + TessTest::ShellQuote(json) +
            " -fassjson >/dev/null 2>&1; python3 -c " + TessTest::ShellQuote(script) + " " + TessTest::ShellQuote(json));
    ASSERT_FALSE(answer.empty());

    temp.MakeFolder("scene");
    // The search starts beside the imported file, so the fixture is copied to where the test
    // controls the neighbouring folder.
    std::filesystem::copy_file(fixture, temp.Disk("scene/box.fbx"), std::filesystem::copy_options::overwrite_existing);
    // The contents are not real images; the test depends on the names alone.
    temp.Write("scene/Textures_TMP/WOOD.png", "wood");
    temp.Write("scene/Textures_TMP/stone.PNG", "stone");

    FbxIOSettings* settings = FbxIOSettings::Create(manager, "IOSRoot");
    FbxImporter* importer = FbxImporter::Create(manager, "");
    FbxScene* scene = FbxScene::Create(manager, "box");
    ASSERT_TRUE(importer->OpenFile(temp.Engine("scene/box.fbx").c_str(), -1, settings));
    ASSERT_TRUE(importer->ImportInto(scene)) << importer->GetStatus().GetMessage();

    std::string ours;
    int materials = 0;
    // Materials are reached as sources connected to the scene's root property, mixed with other
    // objects that the loop skips.
    const FbxObjectProperty root = scene->RootProperty();
    for (int i = 0; i < root.GetSrcObjectCount(); ++i) {
        FbxObject* object = root.GetSrcObject(i);
        if (!object->Is(FbxSurfaceMaterial::StaticClassId())) continue;
        ++materials;
        EXPECT_TRUE(object->Is(FbxSurfacePhong::StaticClassId())) << object->GetName();
        const FbxObjectProperty diffuse = object->FindProperty("DiffuseColor");
        ASSERT_EQ(diffuse.GetSrcObjectCount(), 1) << object->GetName();
        // A connected object of another kind gives null and stops the test at the next line.
        auto* texture = dynamic_cast<FbxFileTexture*>(diffuse.GetSrcObject(0));
        ASSERT_NE(texture, nullptr);
        std::string relative = texture->GetRelativeFileName();
        // Separators are unified because the result is compared with assimp's text character by
        // character.
        for (char& c : relative)
            if (c == '\\') c = '/';
        // Same line format as the script. The order of the materials has to agree as well, since
        // the whole text is compared at once.
        ours += std::string(object->GetName()) + " " + relative + "\n";
        // The absolute name now leads to the copy beside the file.
        const std::string disk = Tessarine::Platform::ResolvePath(texture->GetFileName());
        EXPECT_EQ(std::filesystem::path(disk).parent_path(), std::filesystem::path(temp.Disk("scene/Textures_TMP")))
                << texture->GetFileName();
    }
    EXPECT_EQ(materials, 2);
    EXPECT_EQ(ours, answer);
}

TEST(FbxReaderShadeTables, AlphaSourceTexts)
{
    // The match is exact, including letter case. Unknown and empty texts share code 0 with "None",
    // so the result does not tell them apart.
    const std::pair<const char*, int> cases[] = {{"None", 0},        {"RGB_Intensity", 1}, {"Alpha_Black", 2},
                                                 {"alpha_black", 0}, {"", 0},              {"Other", 0}};
    for (const auto& [text, code] : cases) EXPECT_EQ(ShadeAlphaSourceFromText(text), code) << text;
    // A null text is accepted and treated like an unknown one.
    EXPECT_EQ(ShadeAlphaSourceFromText(nullptr), 0);
}

} // namespace
} // namespace Tessarine::fbx
