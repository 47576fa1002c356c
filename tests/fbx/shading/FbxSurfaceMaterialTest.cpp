/*
 * Checks that phong, lambert and plain surface materials come out of creation with the right
 * properties, that initialising them again respects values already set, and that materials and
 * textures can be found from a node or a channel. Expected channels are kept as rows in two shared
 * tables, one for the Lambert set and one for what Phong adds to it. TexCheckChannels compares a
 * material with such rows, first the names in order, then the type, flag and default of each row.
 * Each test creates its objects in its own TexMaterialManager, which destroys the manager even
 * when an ASSERT leaves the test early.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sdk/fbx/core/FbxManager.h"
#include "sdk/fbx/core/FbxValueType.h"
#include "sdk/fbx/scene/FbxNode.h"
#include "sdk/fbx/shading/FbxFileTexture.h"
#include "sdk/fbx/shading/FbxSurfacePhong.h"

using namespace Tessarine::fbx;

namespace {

// Owns one manager and destroys it in the destructor. Copying is deleted because two copies would
// call Destroy on the same pointer.
class TexMaterialManager {
public:
    TexMaterialManager() : mManager(FbxManager::Create()) {}
    ~TexMaterialManager()
    {
        if (mManager) mManager->Destroy();
    }
    TexMaterialManager(const TexMaterialManager&) = delete;
    TexMaterialManager& operator=(const TexMaterialManager&) = delete;
    FbxManager* Get() const { return mManager; }

private:
    FbxManager* mManager;
};

// One channel: its name, data type name, default (one value for numbers) and whether it is animatable.
struct TexChannelRow {
    const char* name;
    const char* dataType;
    // A Number row such as {20} gives only value[0]; the language sets the other two to zero and
    // the check does not read them.
    double value[3];
    bool animatable;
};

const std::vector<TexChannelRow>& TexLambertRows()
{
    // Built on the first call and shared afterwards. The order of the rows matters, since the
    // names are compared as a sequence.
    static const std::vector<TexChannelRow> rows = {
            {"EmissiveColor", "Color", {0, 0, 0}, true},
            {"EmissiveFactor", "Number", {1}, true},
            {"AmbientColor", "Color", {0.2, 0.2, 0.2}, true},
            {"AmbientFactor", "Number", {1}, true},
            {"DiffuseColor", "Color", {0.8, 0.8, 0.8}, true},
            {"DiffuseFactor", "Number", {1}, true},
            {"Bump", "Vector", {0, 0, 0}, false},
            {"NormalMap", "Vector", {0, 0, 0}, false},
            {"BumpFactor", "Number", {1}, false},
            {"TransparentColor", "Color", {0, 0, 0}, true},
            {"TransparencyFactor", "Number", {0}, true},
            {"DisplacementColor", "Color", {0, 0, 0}, false},
            {"DisplacementFactor", "Number", {1}, false},
            {"VectorDisplacementColor", "Color", {0, 0, 0}, false},
            {"VectorDisplacementFactor", "Number", {1}, false},
    };
    return rows;
}

// Only the channels that Phong has beyond the Lambert rows; the defaults test appends them after
// those.
const std::vector<TexChannelRow>& TexPhongRows()
{
    static const std::vector<TexChannelRow> rows = {
            {"SpecularColor", "Color", {0.2, 0.2, 0.2}, true}, {"SpecularFactor", "Number", {1}, true},
            {"ShininessExponent", "Number", {20}, true},       {"ReflectionColor", "Color", {0, 0, 0}, true},
            {"ReflectionFactor", "Number", {1}, true},
    };
    return rows;
}

std::string TexShadingModel(const FbxSurfaceMaterial& material)
{
    FbxText model;
    // EXPECT rather than ASSERT, because a failing ASSERT returns without a value and this
    // function must return a string.
    EXPECT_TRUE(material.ShadingModel.Get(model));
    return model.GetChars();
}

// The material's properties in table order are the two base ones and then the rows; each row's type, default and
// flags as given.
void TexCheckChannels(const FbxSurfaceMaterial& material, const std::vector<TexChannelRow>& rows)
{
    std::vector<std::string> names;
    for (FbxObjectPropertyIterator it(&material); it.IsValid(); it.Next())
        names.emplace_back(it.Current().GetNameChars());
    std::vector<std::string> expected = {"ShadingModel", "MultiLayer"};
    for (const TexChannelRow& row : rows) expected.emplace_back(row.name);
    // Comparing the whole lists also catches an extra or reordered property, which the lookups by
    // name below would not.
    EXPECT_EQ(names, expected);
    for (const TexChannelRow& row : rows) {
        SCOPED_TRACE(row.name);
        const FbxObjectProperty property = material.FindProperty(row.name);
        // A failure here returns from this helper only; the calling test goes on.
        ASSERT_TRUE(property.IsValid());
        FbxValueType dataType;
        property.GetDataType(dataType);
        EXPECT_STREQ(dataType.GetName(), row.dataType);
        EXPECT_EQ(property.GetFlag(2), row.animatable);
        if (std::string(row.dataType) == "Number") {
            EXPECT_EQ(property.GetDouble(), row.value[0]);
        } else {
            // No row holds -1, so a read that leaves the array untouched fails the comparison.
            double value[3] = {-1, -1, -1};
            property.GetDouble3(value);
            for (int i = 0; i < 3; ++i) EXPECT_EQ(value[i], row.value[i]);
        }
    }
}

TEST(TexMaterial, PhongLambertAndPlainDefaults)
{
    TexMaterialManager manager;
    FbxSurfacePhong* phong = FbxSurfacePhong::Create(manager.Get(), "phong");
    FbxSurfaceLambert* lambert = FbxSurfaceLambert::Create(manager.Get(), "lambert");
    FbxSurfaceMaterial* plain = FbxSurfaceMaterial::Create(manager.Get(), "plain");
    ASSERT_TRUE(phong != nullptr && lambert != nullptr && plain != nullptr);

    EXPECT_EQ(TexShadingModel(*phong), "Phong");
    EXPECT_EQ(TexShadingModel(*lambert), "Lambert");
    EXPECT_EQ(TexShadingModel(*plain), "Unknown");
    EXPECT_FALSE(phong->MultiLayer.GetBool());

    // A copy, so that appending the Phong rows leaves the shared static table as it is for the
    // Lambert check below.
    std::vector<TexChannelRow> phongRows = TexLambertRows();
    phongRows.insert(phongRows.end(), TexPhongRows().begin(), TexPhongRows().end());
    {
        SCOPED_TRACE("phong");
        TexCheckChannels(*phong, phongRows);
    }
    {
        SCOPED_TRACE("lambert");
        TexCheckChannels(*lambert, TexLambertRows());
    }
    {
        SCOPED_TRACE("plain");
        // No rows: the plain material must have ShadingModel and MultiLayer and nothing else.
        TexCheckChannels(*plain, {});
    }
    // A Lambert has no specular channel: the lookup answers an invalid handle.
    EXPECT_FALSE(lambert->FindProperty(FbxSurfaceMaterial::sSpecular).IsValid());
    EXPECT_FALSE(lambert->FindProperty(FbxSurfaceMaterial::sShininess).IsValid());
    EXPECT_TRUE(phong->Is(FbxSurfaceLambert::StaticClassId()));
    EXPECT_TRUE(phong->Is(FbxSurfaceMaterial::StaticClassId()));
    EXPECT_FALSE(lambert->Is(FbxSurfacePhong::StaticClassId()));

    EXPECT_EQ(FbxSurfacePhong::CreateIn(nullptr, "x"), nullptr);
    EXPECT_EQ(FbxSurfaceLambert::CreateIn(nullptr, "x"), nullptr);
    EXPECT_EQ(FbxSurfaceMaterial::CreateIn(nullptr, "x"), nullptr);
}

TEST(TexMaterial, InitialisationKeepsValuesUnlessForced)
{
    TexMaterialManager manager;
    FbxSurfacePhong* phong = FbxSurfacePhong::Create(manager.Get(), "phong");
    ASSERT_NE(phong, nullptr);
    const double red[3] = {1.0, 0.0, 0.0};
    ASSERT_TRUE(phong->Diffuse.Set(red));
    ASSERT_TRUE(phong->TransparencyFactor.Set(0.5));
    ASSERT_TRUE(phong->ShadingModel.Set(FbxText("Blinn")));
    // Unforced, the call puts the shading model back from Blinn to Phong but keeps the red diffuse
    // colour and the 0.5.
    phong->InitPropertyValues(false);
    EXPECT_EQ(TexShadingModel(*phong), "Phong");
    double value[3];
    phong->Diffuse.Get(value);
    EXPECT_EQ(value[0], 1.0);
    EXPECT_EQ(value[1], 0.0);
    EXPECT_EQ(phong->TransparencyFactor.GetDouble(), 0.5);
    // Forced, it overwrites both: green goes from 0.0 back to 0.8 and the transparency factor from
    // 0.5 to 0.0.
    phong->InitPropertyValues(true);
    phong->Diffuse.Get(value);
    EXPECT_EQ(value[1], 0.8);
    EXPECT_EQ(phong->TransparencyFactor.GetDouble(), 0.0);
    EXPECT_EQ(TexShadingModel(*phong), "Phong");
    // Another Phong is not touched by the first one's values.
    FbxSurfacePhong* other = FbxSurfacePhong::Create(manager.Get(), "other");
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(other->Shininess.GetDouble(), 20.0);
    phong->ApplyShadingModel();
    // The same object now reports Lambert, so which ApplyShadingModel runs depends on the static
    // type of the pointer and not on the class of the object.
    static_cast<FbxSurfaceLambert*>(phong)->ApplyShadingModel();
    EXPECT_EQ(TexShadingModel(*phong), "Lambert");
}

// What the engine's import walks: a node's materials, and the first file texture of a channel.
TEST(TexMaterial, NodeMaterialsAndChannelTextures)
{
    TexMaterialManager manager;
    FbxNode* node = FbxNode::Create(manager.Get(), "node");
    FbxSurfaceLambert* first = FbxSurfaceLambert::Create(manager.Get(), "first");
    FbxSurfacePhong* second = FbxSurfacePhong::Create(manager.Get(), "second");
    FbxFileTexture* texture = FbxFileTexture::Create(manager.Get(), "map");
    ASSERT_TRUE(node && first && second && texture);
    // Attaching returns the index of the material, counted from 0, which GetMaterial and
    // GetMaterialIndex then use.
    EXPECT_EQ(node->AttachMaterial(first), 0);
    EXPECT_EQ(node->AttachMaterial(second), 1);
    EXPECT_EQ(node->GetMaterial(1), second);
    EXPECT_EQ(node->GetMaterialIndex("first"), 0);

    ASSERT_TRUE(second->Diffuse.ConnectSrcObject(texture));
    EXPECT_EQ(FbxGetSrcTextureCount(second->Diffuse), 1);
    EXPECT_EQ(FbxGetSrcTexture(second->Diffuse, 0), texture);
    EXPECT_EQ(FbxGetSrcTexture(second->Diffuse, 1), nullptr);
    EXPECT_EQ(FbxGetSrcTextureCount(second->Specular), 0);
    // A default-constructed handle refers to no property and counts as having no textures.
    EXPECT_EQ(FbxGetSrcTextureCount(FbxObjectProperty()), 0);
}

} // namespace
