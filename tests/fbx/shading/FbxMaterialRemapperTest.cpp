// The material remapper: textures held by layer elements become material-channel sources (layered where several
// layers stack on one channel) and come back as layer elements; shared materials, the default material, shapes
// the conversion refuses and layered textures that loop back onto themselves.

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <vector>

#include "sdk/fbx/core/FbxClassRecords.h"
#include "sdk/fbx/core/FbxManager.h"
#include "sdk/fbx/core/FbxObjectQuery.h"
#include "sdk/fbx/core/FbxValueConvert.h"
#include "sdk/fbx/geometry/FbxLayer.h"
#include "sdk/fbx/geometry/FbxLayerElement.h"
#include "sdk/fbx/geometry/FbxLayerElementArray.h"
#include "sdk/fbx/geometry/FbxMesh.h"
#include "sdk/fbx/scene/FbxNode.h"
#include "sdk/fbx/scene/FbxScene.h"
#include "sdk/fbx/shading/FbxFileTexture.h"
#include "sdk/fbx/shading/FbxLayeredTexture.h"
#include "sdk/fbx/shading/FbxMaterialRemapper.h"
#include "sdk/fbx/shading/FbxSurfacePhong.h"

using namespace Tessarine::fbx;

namespace {

// Each test gets its own manager and scene. The helpers build meshes whose layer elements hold
// materials and textures, so a test spells out only the mapping, indices and blend modes it cares
// about before running a remapper and reading back materials or elements.
class RemapperEnv : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Called before the manager is created, and once per test, so it has to tolerate repeated
        // calls within one process.
        FbxInstallClassAllocators();
        manager = FbxManager::Create();
        ASSERT_NE(manager, nullptr);
        scene = FbxScene::Create(manager, "scene");
        ASSERT_NE(scene, nullptr);
    }
    // Tests release nothing themselves; the manager is the only object destroyed here. Remappers
    // are locals of the test bodies, so they are gone before this runs.
    void TearDown() override { manager->Destroy(); }

    // A node under the root with a mesh of `polygons` triangles over three points.
    FbxMesh* MakeNode(const char* name, int32_t polygons, FbxNode** out = nullptr)
    {
        FbxNode* node = FbxNode::CreateIn(scene, name);
        FbxMesh* mesh = FbxMesh::CreateIn(scene, "mesh");
        mesh->InitControlPoints(3);
        for (int32_t p = 0; p < polygons; ++p) {
            mesh->BeginPolygon(-1, -1, -1, false);
            // Every triangle uses the same points 0, 1 and 2. The geometry does not matter to
            // these tests, only how many polygons there are to index.
            for (int32_t v = 0; v < 3; ++v) mesh->AddPolygon(v);
            mesh->EndPolygon();
        }
        node->SetNodeAttribute(mesh);
        scene->GetRootNode()->AddChild(node);
        if (out) *out = node;
        return mesh;
    }

    // Replaces the whole index array. By-polygon elements need one value per polygon in polygon
    // order; all-same elements need a single value.
    static void SetIndices(FbxLayerChannel* element, std::initializer_list<int32_t> values)
    {
        element->GetIndexArray()->Clear();
        for (int32_t value : values) element->GetIndexArray()->Add(&value, kFbxInt32Type);
    }

    // Layer `layer`'s material element, index-to-direct with the given mapping and indices.
    static FbxMaterialChannel* SetMaterialElement(FbxMesh* mesh, FbxLayerChannel::MappingInformationType mapping,
                                                  std::initializer_list<int32_t> indices)
    {
        while (mesh->GetLayerCount() < 1) mesh->CreateLayer();
        // The element always goes on layer 0, created above if the mesh has no layer yet. Its
        // direct array is left empty, so the indices are meant to select among the materials
        // attached to the node, and a test should attach those as well.
        FbxMaterialChannel* element = CreateMaterialChannel(mesh, "");
        element->SetMappingMode(mapping);
        element->SetReferenceMode(FbxLayerChannel::eIndexToDirect);
        SetIndices(element, indices);
        mesh->GetLayer(0)->SetMaterials(element);
        return element;
    }

    // A texture element on a layer's channel holding the textures, all-same index 0.
    static FbxTextureChannel* SetTextureElement(FbxMesh* mesh, int32_t layer, int32_t channel, FbxObject* texture,
                                                int32_t blend)
    {
        while (mesh->GetLayerCount() <= layer) mesh->CreateLayer();
        // The loop above also fills in lower layers, so asking for layer 1 on a bare mesh creates
        // layers 0 and 1.
        FbxTextureChannel* element = CreateTextureChannel(mesh, "");
        element->SetMappingMode(FbxLayerChannel::eAllSame);
        element->SetReferenceMode(FbxLayerChannel::eIndexToDirect);
        // The array holds object pointers, so it is handed the address of the pointer and not the
        // texture itself.
        element->GetDirectArray()->Add(&texture, kFbxReferenceType);
        // Index 0 selects the texture just added. Tests that need a choice per polygon add further
        // textures and then overwrite both mapping and indices on the returned element.
        SetIndices(element, {0});
        element->SetBlendMode(blend);
        mesh->GetLayer(layer)->SetTextures(channel, element);
        return element;
    }

    // Looks at every channel of every layer, first and last channel included, so a texture element
    // left behind anywhere is noticed, not just one on the channel under test.
    static bool AnyTextureElement(const FbxMesh* mesh)
    {
        for (int32_t i = 0; i < mesh->GetLayerCount(); ++i)
            for (int32_t c = kFbxLayerFirstChannel; c <= kFbxLayerLastChannel; ++c)
                if (mesh->GetLayer(i)->GetTextures(c)) return true;
        return false;
    }

    // Returns the first texture connected to the named property, or null if there is none. Layered
    // textures match the query too, so callers that expect a stack must check the class of the
    // result.
    static FbxObject* FirstSource(const FbxObject* material, const char* property)
    {
        return material->FindProperty(property).GetSrcObjectMatching(
                FbxObjectQuery::ObjectType(FbxRegisteredClassId(FbxClassRow::Texture)), 0);
    }

    FbxManager* manager = nullptr;
    FbxScene* scene = nullptr;
};

// Neither a material nor a material element is set up here, so the remapper has to supply both the
// Phong material and its name, built from the node's name: "Box" gives "BoxMat".
TEST_F(RemapperEnv, LoneDiffuseTextureGetsItsOwnPhongMaterial)
{
    FbxNode* node = nullptr;
    FbxMesh* mesh = MakeNode("Box", 1, &node);
    FbxFileTexture* texture = FbxFileTexture::CreateIn(scene, "wood");
    SetTextureElement(mesh, 0, kFbxLayerTextureDiffuse, texture, 0);
    // The UV element starts with an empty name. The conversion must name it and write the same
    // name into the texture's UVSet property, because that is what ties the texture to its UVs
    // once the texture element is gone.
    mesh->GetLayer(0)->StoreUVElement(FbxUVChannel::Create(mesh, ""), kFbxLayerTextureDiffuse);

    FbxMaterialRemapper remapper(manager);
    EXPECT_TRUE(remapper.ConvertScene(scene));
    ASSERT_EQ(node->GetMaterialCount(), 1);
    FbxObject* material = node->GetMaterial(0);
    EXPECT_TRUE(material->Is(FbxSurfacePhong::StaticClassId()));
    EXPECT_STREQ(material->GetName(), "BoxMat");
    EXPECT_EQ(FirstSource(material, "DiffuseColor"), texture);
    EXPECT_FALSE(AnyTextureElement(mesh));
    EXPECT_STREQ(mesh->GetLayer(0)->GetUVs(kFbxLayerTextureDiffuse)->GetName(), "UVSet0");
    EXPECT_STREQ(texture->FindProperty("UVSet").GetText().GetChars(), "UVSet0");
}

// Two stacked diffuse layers become one layered texture and come back as two texture elements; blend modes
// 0..30 survive both ways, any other comes back as 5.
TEST_F(RemapperEnv, StackedLayersRoundTripKeepsChannelsAndBlendModes)
{
    struct Case {
        int32_t below;
        int32_t above;
    };
    // The pairs cover both ends of the kept range (0 and 30), values inside it (7 and 12), the
    // first values outside each end (31 and -1), one far outside (100), and the fallback value 5
    // itself.
    for (const Case& c : {Case{0, 30}, Case{7, 12}, Case{31, -1}, Case{100, 5}}) {
        // The upper mode differs in all four cases, so it alone identifies the failing one.
        SCOPED_TRACE(c.above);
        // All cases share one scene, so nodes from earlier passes are still there, already turned
        // back into layer elements, when ConvertNodeTree walks the scene below.
        FbxNode* node = nullptr;
        FbxMesh* mesh = MakeNode("Stack", 2, &node);
        node->AttachMaterial(FbxSurfacePhong::CreateIn(scene, "paint"));
        SetMaterialElement(mesh, FbxLayerChannel::eAllSame, {0});
        FbxFileTexture* base = FbxFileTexture::CreateIn(scene, "base");
        FbxFileTexture* dirt = FbxFileTexture::CreateIn(scene, "dirt");
        FbxFileTexture* glow = FbxFileTexture::CreateIn(scene, "glow");
        SetTextureElement(mesh, 0, kFbxLayerTextureDiffuse, base, c.below);
        SetTextureElement(mesh, 1, kFbxLayerTextureDiffuse, dirt, c.above);
        // Emissive holds just one texture, so it must be connected directly, without a layered
        // texture in between.
        SetTextureElement(mesh, 0, kFbxLayerTextureEmissive, glow, 0);

        FbxMaterialRemapper toConnections(manager);
        ASSERT_TRUE(toConnections.ConvertNodeToConnections(node));
        ASSERT_EQ(node->GetMaterialCount(), 1);
        FbxObject* material = node->GetMaterial(0);
        EXPECT_EQ(FirstSource(material, "EmissiveColor"), glow);
        FbxObject* diffuse = FirstSource(material, "DiffuseColor");
        // Guards the static_cast below: a null or plain file texture stops the test here.
        ASSERT_TRUE(diffuse != nullptr && diffuse->Is(FbxLayeredTexture::StaticClassId()));
        // The same name is expected on each pass although the scene is shared, so the number must
        // not keep growing from one conversion to the next.
        EXPECT_STREQ(diffuse->GetName(), "NewLayeredTexture0");
        auto* layered = static_cast<FbxLayeredTexture*>(diffuse);
        const auto expect = [](int32_t mode) { return mode >= 0 && mode <= 30 ? mode : 5; };
        // Starts at a value that no case expects, so a first call that leaves it untouched cannot
        // pass.
        int32_t mode = -9;
        EXPECT_TRUE(layered->GetTextureBlendMode(0, mode));
        // Source order follows layer order: source 0 comes from layer 0 and source 1 from layer 1.
        // For the pair 31 and -1, both sources read 5.
        EXPECT_EQ(mode, expect(c.below));
        EXPECT_TRUE(layered->GetTextureBlendMode(1, mode));
        EXPECT_EQ(mode, expect(c.above));
        EXPECT_FALSE(AnyTextureElement(mesh));

        // Back through the whole scene: the materials lose their texture sources.
        FbxMaterialRemapper toLayers(manager);
        ASSERT_TRUE(toLayers.ConvertNodeTree(scene));
        EXPECT_EQ(FirstSource(material, "DiffuseColor"), nullptr);
        EXPECT_EQ(FirstSource(material, "EmissiveColor"), nullptr);
        // Each source of the layered texture returns to its own layer, bottom first, so base is on
        // layer 0 and dirt on layer 1 as before.
        const FbxTextureChannel* first = mesh->GetLayer(0)->GetTextures(kFbxLayerTextureDiffuse);
        const FbxTextureChannel* second = mesh->GetLayer(1)->GetTextures(kFbxLayerTextureDiffuse);
        ASSERT_TRUE(first && second);
        EXPECT_EQ(first->GetDirectArray()->GetReferenceAt(0), base);
        EXPECT_EQ(first->GetBlendMode(), expect(c.below));
        EXPECT_EQ(second->GetDirectArray()->GetReferenceAt(0), dirt);
        EXPECT_EQ(second->GetBlendMode(), expect(c.above));
        const FbxTextureChannel* emissive = mesh->GetLayer(0)->GetTextures(kFbxLayerTextureEmissive);
        ASSERT_NE(emissive, nullptr);
        EXPECT_EQ(emissive->GetDirectArray()->GetReferenceAt(0), glow);
        // Both polygons use the one material, so the rebuilt element needs no entry per polygon.
        EXPECT_EQ(emissive->GetMappingMode(), FbxLayerChannel::eAllSame);
        // The material array lists the node's material again.
        EXPECT_EQ(mesh->GetLayer(0)->GetMaterials()->GetDirectArray()->GetReferenceAt(0), material);
    }
}

// Per-polygon materials and textures: each polygon's pair becomes one material in the old material's slot, and
// the way back gives one by-polygon texture element.
TEST_F(RemapperEnv, PerPolygonMaterialsRoundTrip)
{
    FbxNode* node = nullptr;
    FbxMesh* mesh = MakeNode("P", 3, &node);
    node->AttachMaterial(FbxSurfacePhong::CreateIn(scene, "m0"));
    node->AttachMaterial(FbxSurfacePhong::CreateIn(scene, "m1"));
    // Together with the texture indices below, polygon 1 pairs m0 with t0, while polygons 0 and 2
    // pair m1 with t1. Three polygons therefore give only two distinct pairs, hence two materials.
    SetMaterialElement(mesh, FbxLayerChannel::eByPolygon, {1, 0, 1});
    FbxFileTexture* t0 = FbxFileTexture::CreateIn(scene, "t0");
    FbxFileTexture* t1 = FbxFileTexture::CreateIn(scene, "t1");
    FbxTextureChannel* textures = SetTextureElement(mesh, 0, kFbxLayerTextureDiffuse, t0, 0);
    // The helper made an all-same element holding only t0, so the second texture, the mapping and
    // the indices all have to be changed by hand.
    textures->GetDirectArray()->Add(&t1, kFbxReferenceType);
    textures->SetMappingMode(FbxLayerChannel::eByPolygon);
    SetIndices(textures, {1, 0, 1});

    FbxMaterialRemapper toConnections(manager);
    ASSERT_TRUE(toConnections.ConvertScene(scene));
    ASSERT_EQ(node->GetMaterialCount(), 2);
    // Slots follow the old material order, not the order in which polygons are met: polygon 0 uses
    // m1, yet m0 stays in slot 0. That is why the indices below still read 1, 0, 1.
    EXPECT_STREQ(node->GetMaterial(0)->GetName(), "m0");
    EXPECT_EQ(FirstSource(node->GetMaterial(0), "DiffuseColor"), t0);
    EXPECT_EQ(FirstSource(node->GetMaterial(1), "DiffuseColor"), t1);
    const FbxMaterialChannel* materials = mesh->GetLayer(0)->GetMaterials();
    EXPECT_EQ(materials->GetIndexArray()->GetIntAt(0), 1);
    EXPECT_EQ(materials->GetIndexArray()->GetIntAt(1), 0);
    EXPECT_EQ(materials->GetIndexArray()->GetIntAt(2), 1);

    FbxMaterialRemapper toLayers(manager);
    ASSERT_TRUE(toLayers.ConvertNodeTree(scene));
    const FbxTextureChannel* back = mesh->GetLayer(0)->GetTextures(kFbxLayerTextureDiffuse);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->GetMappingMode(), FbxLayerChannel::eByPolygon);
    // Looks textures up through the index array, so the test does not depend on the order in which
    // t0 and t1 land in the direct array.
    for (int32_t p = 0; p < 3; ++p)
        EXPECT_EQ(back->GetDirectArray()->GetReferenceAt(back->GetIndexArray()->GetIntAt(p)), p == 1 ? t0 : t1);
    // Each material has one diffuse texture, so nothing stacks and no second layer may appear.
    EXPECT_EQ(mesh->GetLayerCount(), 1);
}

// The same two textures stacked on every polygon give one layered texture shared by all of them.
TEST_F(RemapperEnv, EqualStacksShareOneLayeredTexture)
{
    FbxNode* node = nullptr;
    FbxMesh* mesh = MakeNode("Stack", 3, &node);
    node->AttachMaterial(FbxSurfacePhong::CreateIn(scene, "paint"));
    SetMaterialElement(mesh, FbxLayerChannel::eByPolygon, {0, 0, 0});
    FbxFileTexture* base = FbxFileTexture::CreateIn(scene, "base");
    FbxFileTexture* dirt = FbxFileTexture::CreateIn(scene, "dirt");
    SetIndices(SetTextureElement(mesh, 0, kFbxLayerTextureDiffuse, base, 1), {0, 0, 0});
    SetIndices(SetTextureElement(mesh, 1, kFbxLayerTextureDiffuse, dirt, 2), {0, 0, 0});
    // The helper leaves elements all-same, so both are switched to by-polygon to make the remapper
    // work out the stack for each polygon separately.
    mesh->GetLayer(0)->GetTextures(kFbxLayerTextureDiffuse)->SetMappingMode(FbxLayerChannel::eByPolygon);
    mesh->GetLayer(1)->GetTextures(kFbxLayerTextureDiffuse)->SetMappingMode(FbxLayerChannel::eByPolygon);

    FbxMaterialRemapper remapper(manager);
    ASSERT_TRUE(remapper.ConvertScene(scene));
    ASSERT_EQ(node->GetMaterialCount(), 1);
    FbxObject* layered = FirstSource(node->GetMaterial(0), "DiffuseColor");
    ASSERT_NE(layered, nullptr);
    EXPECT_STREQ(layered->GetName(), "NewLayeredTexture0");
    // Counts base, dirt and one layered texture. A separate layered texture for each of the three
    // polygons would make it 5.
    EXPECT_EQ(scene->GetTextureCount(), 3);
    const FbxMaterialChannel* materials = mesh->GetLayer(0)->GetMaterials();
    for (int32_t p = 0; p < 3; ++p) EXPECT_EQ(materials->GetIndexArray()->GetIntAt(p), 0);
}

TEST_F(RemapperEnv, NodesWithTheSameLookShareOneMaterialAndTheOldOneGoes)
{
    FbxSurfacePhong* shared = FbxSurfacePhong::CreateIn(scene, "shared");
    FbxFileTexture* texture = FbxFileTexture::CreateIn(scene, "brick");
    std::vector<FbxNode*> nodes;
    for (const char* name : {"a", "b"}) {
        FbxNode* node = nullptr;
        FbxMesh* mesh = MakeNode(name, 2, &node);
        // Both nodes hold the same material object, so changing it for one node would affect the
        // other.
        node->AttachMaterial(shared);
        SetMaterialElement(mesh, FbxLayerChannel::eByPolygon, {0, 0});
        SetTextureElement(mesh, 0, kFbxLayerTextureDiffuse, texture, 0);
        nodes.push_back(node);
    }
    FbxMaterialRemapper remapper(manager);
    EXPECT_TRUE(remapper.ConvertScene(scene));
    ASSERT_EQ(nodes[0]->GetMaterialCount(), 1);
    ASSERT_EQ(nodes[1]->GetMaterialCount(), 1);
    EXPECT_EQ(nodes[0]->GetMaterial(0), nodes[1]->GetMaterial(0));
    // Compares addresses only. The old material must not be dereferenced after the conversion,
    // which is expected to drop it from the scene.
    EXPECT_NE(nodes[0]->GetMaterial(0), shared);
    EXPECT_EQ(FirstSource(nodes[0]->GetMaterial(0), "DiffuseColor"), texture);
    // Only the clone is left among the scene's materials.
    EXPECT_EQ(scene->GetMaterialCount(), 1);
}

TEST_F(RemapperEnv, MissingMaterialIndexSelectsOneDefaultMaterial)
{
    FbxNode* node = nullptr;
    FbxMesh* mesh = MakeNode("n", 2, &node);
    // The node does have a material, so the test also shows that index -1 does not fall back to
    // slot 0.
    node->AttachMaterial(FbxSurfacePhong::CreateIn(scene, "m"));
    SetMaterialElement(mesh, FbxLayerChannel::eByPolygon, {-1, -1});
    FbxMaterialRemapper remapper(manager);
    // The default material does not exist until a polygon first needs it; the second lookup must
    // then return the same object.
    EXPECT_EQ(remapper.GetDefaultMaterial(), nullptr);
    FbxObject* first = remapper.GetPolygonMaterial(0, mesh->GetLayer(0), node);
    FbxObject* second = remapper.GetPolygonMaterial(1, mesh->GetLayer(0), node);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first, second);
    EXPECT_STREQ(first->GetName(), "DefaultMaterial");
    // The index query reports the missing index as it stands; only the material lookup substitutes
    // the default.
    EXPECT_EQ(FbxMaterialRemapper::GetPolygonMaterialIndex(0, mesh->GetLayer(0)), -1);
}

// Shapes the conversion refuses: no material element on layer 0, a material index past the node's materials,
// a texture index past the textures, a material element on layer 1.
TEST_F(RemapperEnv, RefusedElementShapesFailBothWays)
{
    for (int variant = 0; variant < 4; ++variant) {
        SCOPED_TRACE(variant);
        FbxNode* node = nullptr;
        FbxMesh* mesh = MakeNode("r", 1, &node);
        node->AttachMaterial(FbxSurfacePhong::CreateIn(scene, "m"));
        FbxFileTexture* texture = FbxFileTexture::CreateIn(scene, "t");
        // Variant 1 asks for slot 3 while the node has one material. The other variants with an
        // element use the valid slot 0, so that each fails for its own reason alone.
        if (variant != 0) SetMaterialElement(mesh, FbxLayerChannel::eAllSame, {variant == 1 ? 3 : 0});
        FbxTextureChannel* textures = SetTextureElement(mesh, 0, kFbxLayerTextureDiffuse, texture, 0);
        // The element holds one texture, so index 1 is the first one out of range.
        if (variant == 2) SetIndices(textures, {1});
        if (variant == 3) {
            // The mesh has only layer 0 at this point, so this creates layer 1. The material
            // helper cannot be used because it writes to layer 0.
            mesh->CreateLayer();
            FbxMaterialChannel* extra = CreateMaterialChannel(mesh, "");
            extra->SetReferenceMode(FbxLayerChannel::eIndexToDirect);
            extra->SetMappingMode(FbxLayerChannel::eAllSame);
            SetIndices(extra, {0});
            mesh->GetLayer(1)->SetMaterials(extra);
        }
        EXPECT_FALSE(FbxMaterialRemapper::CanConvert(node, mesh));
        FbxMaterialRemapper remapper(manager);
        EXPECT_FALSE(remapper.ConvertNodeToLayers(node));
        // Variant 0 is left out in this direction: a mesh without a material element can still be
        // converted to connections, as LoneDiffuseTextureGetsItsOwnPhongMaterial shows through
        // ConvertScene.
        if (variant != 0) {
            EXPECT_FALSE(remapper.ConvertNodeToConnections(node));
        }
    }
}

// A file can make a layered texture its own source through another: flattening visits each layered texture once
// per path and ends.
TEST_F(RemapperEnv, LayeredTextureCycleIsFlattenedOnce)
{
    FbxNode* node = nullptr;
    FbxMesh* mesh = MakeNode("loop", 1, &node);
    FbxSurfacePhong* material = FbxSurfacePhong::CreateIn(scene, "m");
    node->AttachMaterial(material);
    SetMaterialElement(mesh, FbxLayerChannel::eAllSame, {0});
    FbxLayeredTexture* outer = FbxLayeredTexture::CreateIn(scene, "outer");
    FbxLayeredTexture* inner = FbxLayeredTexture::CreateIn(scene, "inner");
    FbxFileTexture* a = FbxFileTexture::CreateIn(scene, "a");
    FbxFileTexture* b = FbxFileTexture::CreateIn(scene, "b");
    // Connection order fixes the expected result: a is source 0 of outer, and inner is source 1.
    outer->RootProperty().ConnectSrcObject(a);
    outer->RootProperty().ConnectSrcObject(inner);
    inner->RootProperty().ConnectSrcObject(b);
    // Closes the loop, outer to inner and back to outer. Flattening takes a, enters inner and
    // takes b, then meets outer again on the same path and must stop there.
    inner->RootProperty().ConnectSrcObject(outer);
    // Source 0 has to be connected before its blend mode is set. No mode is set for the sources of
    // inner.
    outer->SetTextureBlendMode(0, 2);
    material->FindProperty("DiffuseColor").ConnectSrcObject(outer);

    FbxMaterialRemapper remapper(manager);
    EXPECT_TRUE(remapper.ConvertNodeToLayers(node));
    std::vector<FbxObject*> placed;
    std::vector<int32_t> modes;
    for (int32_t i = 0; i < mesh->GetLayerCount(); ++i) {
        const FbxTextureChannel* element = mesh->GetLayer(i)->GetTextures(kFbxLayerTextureDiffuse);
        // A layer need not have an element on this channel; such layers are skipped, and the rest
        // are read from the bottom up.
        if (element == nullptr) continue;
        for (int32_t t = 0; t < element->GetDirectArray()->GetCount(); ++t)
            placed.push_back(static_cast<FbxObject*>(element->GetDirectArray()->GetReferenceAt(t)));
        modes.push_back(element->GetBlendMode());
    }
    EXPECT_EQ(placed, (std::vector<FbxObject*>{a, b}));
    // a keeps the mode 2 set on outer, while b, which was given none, comes back as 5.
    EXPECT_EQ(modes, (std::vector<int32_t>{2, 5}));
}

// The two mappings are static, so this test needs neither the fixture nor a manager.
TEST(RemapperBlendModes, PassZeroToThirtyAndFoldTheRestToNormal)
{
    // The smallest int32_t is written as a subtraction because 2147483648 does not fit in an int:
    // negating it would give a wider type, and the list needs a single element type.
    for (int32_t mode : {-2147483647 - 1, -1, 0, 1, 5, 29, 30, 31, 1000}) {
        const int32_t expected = mode >= 0 && mode <= 30 ? mode : 5;
        EXPECT_EQ(FbxMaterialRemapper::ToLayeredBlendMode(mode), expected) << mode;
        EXPECT_EQ(FbxMaterialRemapper::ToElementBlendMode(mode), expected) << mode;
    }
}

} // namespace
