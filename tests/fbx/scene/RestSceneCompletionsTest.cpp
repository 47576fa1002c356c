// Scene completions over the shading and animation classes: layer materials and textures kept in step with the
// nodes both ways, scene clones with their content, quaternion modes handed to rotation curves, stereo eyes on a
// moving rig, video clips pushing their paths, videos made for file references and the manager's evaluator.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "sdk/fbx/animation/FbxAnimCurve.h"
#include "sdk/fbx/animation/FbxAnimCurveNode.h"
#include "sdk/fbx/animation/FbxAnimStack.h"
#include "sdk/fbx/animation/FbxCloneManager.h"
#include "sdk/fbx/core/FbxDataTypes.h"
#include "sdk/fbx/core/FbxManager.h"
#include "sdk/fbx/core/FbxObjectQuery.h"
#include "sdk/fbx/geometry/FbxLayer.h"
#include "sdk/fbx/geometry/FbxLayerElementArray.h"
#include "sdk/fbx/geometry/FbxMesh.h"
#include "sdk/fbx/geometry/FbxNurbs.h"
#include "sdk/fbx/geometry/FbxNurbsCurve.h"
#include "sdk/fbx/geometry/FbxNurbsSurface.h"
#include "sdk/fbx/geometry/FbxSkin.h"
#include "sdk/fbx/io/FbxIOSettings.h"
#include "sdk/fbx/scene/FbxSkeleton.h"
#include "sdk/fbx/scene/FbxAnimEvaluator.h"
#include "sdk/fbx/scene/FbxAnimLayer.h"
#include "sdk/fbx/scene/FbxCameraStereo.h"
#include "sdk/fbx/scene/FbxMediaClip.h"
#include "sdk/fbx/scene/FbxNode.h"
#include "sdk/fbx/scene/FbxScene.h"
#include "sdk/fbx/shading/FbxBindingTable.h"
#include "sdk/fbx/shading/FbxFileTexture.h"
#include "sdk/fbx/shading/FbxSurfaceLambert.h"

using namespace Tessarine::fbx;

namespace {

// Gives each test a fresh manager and scene. Objects are made inside the scene or by the manager
// and are not destroyed one by one; they end with the manager in TearDown.
class RestSceneTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        manager = FbxManager::Create();
        ASSERT_NE(manager, nullptr);
        scene = FbxScene::Create(manager, "scene");
        ASSERT_NE(scene, nullptr);
    }
    void TearDown() override { manager->Destroy(); }

    // A node under the root holding a new mesh, both in the scene.
    FbxNode* MeshNode(const char* name, FbxMesh** meshOut)
    {
        FbxNode* node = FbxNode::CreateIn(scene, name);
        FbxMesh* mesh = FbxMesh::CreateIn(scene, (std::string(name) + "Mesh").c_str());
        // The mesh belongs to the scene as well as to the node, so a test can attach the same mesh
        // to a second node.
        node->SetNodeAttribute(mesh);
        scene->GetRootNode()->AddChild(node);
        if (meshOut != nullptr) *meshOut = mesh;
        return node;
    }
    // The order of calls on one node sets the order of its material list, which the index tests
    // rely on.
    FbxSurfaceLambert* Material(FbxNode* node, const char* name)
    {
        FbxSurfaceLambert* material = FbxSurfaceLambert::CreateIn(scene, name);
        node->AttachMaterial(material);
        return material;
    }
    FbxFileTexture* Texture(const char* name) { return FbxFileTexture::CreateIn(scene, name); }

    FbxManager* manager = nullptr;
    FbxScene* scene = nullptr;
};

// Adds layers until layerIndex exists, so a test can ask for layer 2 of an empty mesh directly.
// The cast holds because the element is created with the material type.
FbxMaterialChannel* RestMaterialElement(FbxMesh* mesh, int32_t layerIndex)
{
    while (mesh->GetLayerCount() <= layerIndex) mesh->CreateLayer();
    FbxGeometryLayer* layer = mesh->GetLayer(layerIndex);
    return static_cast<FbxMaterialChannel*>(layer->CreateElementOfType(kFbxLayerMaterial));
}

// Works like RestMaterialElement; channel must be one of the texture layer types for the cast to
// hold.
FbxTextureChannel* RestTextureElement(FbxMesh* mesh, int32_t layerIndex, int32_t channel)
{
    while (mesh->GetLayerCount() <= layerIndex) mesh->CreateLayer();
    return static_cast<FbxTextureChannel*>(mesh->GetLayer(layerIndex)->CreateElementOfType(channel));
}

// Replaces the whole index array, so a test can call it again on the same element, as the read and
// write test does.
void RestSetIndices(FbxLayerChannel* element, const std::vector<int32_t>& values)
{
    FbxLayerChannelArray* index = element->GetIndexArray();
    index->Resize(0);
    // Add takes the address of a value together with its type, so the int32_t element type has to
    // match kFbxInt32Type.
    for (int32_t value : values) index->Add(&value, kFbxInt32Type);
}

std::vector<int32_t> RestIndices(const FbxLayerChannel* element)
{
    std::vector<int32_t> out;
    const FbxLayerChannelArray* index = element->GetIndexArray();
    for (int32_t i = 0; i < index->GetCount(); ++i) out.push_back(index->GetIntAt(i));
    return out;
}

void RestAddDirect(FbxLayerChannel* element, FbxObject* object)
{
    // The array stores object pointers, so it is given the address of the pointer and not the
    // object itself.
    element->GetDirectArray()->Add(&object, kFbxReferenceType);
}

std::vector<FbxObject*> RestDirect(const FbxLayerChannel* element)
{
    std::vector<FbxObject*> out;
    const FbxLayerChannelArray* direct = element->GetDirectArray();
    for (int32_t i = 0; i < direct->GetCount(); ++i) out.push_back(static_cast<FbxObject*>(direct->GetReferenceAt(i)));
    return out;
}

// Counts the connections into the object's root property whose source is of the given class.
// Connections into other properties are not counted, which is why the binding table's video is
// looked up on its URL property instead.
int32_t RestSourcesOf(const FbxObject* object, const FbxClassHandle& classId)
{
    return object->RootProperty().GetSrcObjectCountMatching(FbxObjectQuery::ObjectType(classId));
}

// ---- layer materials ----

// Material arrays otherwise follow the node's material list on every access; the tests fill them as a reader
// does, by hand.
class RestHooksOff {
public:
    // The switch is global, not tied to one scene. The guard turns the hooks back on even when a
    // failed ASSERT leaves the test early.
    RestHooksOff() { MaterialStorageHooksSuspended() = true; }
    // Sets the switch to false instead of restoring an earlier value, so guards must not be
    // nested: the inner one would end the suspension for the outer.
    ~RestHooksOff() { MaterialStorageHooksSuspended() = false; }
    RestHooksOff(const RestHooksOff&) = delete;
    RestHooksOff& operator=(const RestHooksOff&) = delete;
};

TEST_F(RestSceneTest, MaterialIndicesNameTheNodeMaterialsThroughTheDirectArray)
{
    // Comes before the nodes and materials are made and lasts to the end of the test, so the
    // arrays hold just what is put in them by hand or by the call under test.
    const RestHooksOff hooksOff;
    FbxMesh* mesh = nullptr;
    FbxNode* node = MeshNode("a", &mesh);
    FbxObject* m0 = Material(node, "m0");
    FbxObject* m1 = Material(node, "m1");
    FbxObject* m2 = Material(node, "m2");

    FbxMaterialChannel* indexed = RestMaterialElement(mesh, 0);
    indexed->SetReferenceMode(FbxLayerChannel::eIndex);
    // Negative and past-the-end indices name no material.
    RestSetIndices(indexed, {2, 0, -1, 3, -7, 1, 2});
    FbxMaterialChannel* direct = RestMaterialElement(mesh, 1);
    direct->SetReferenceMode(FbxLayerChannel::eDirect);
    RestAddDirect(direct, m0);

    // Turns node-relative indices into places in a direct array that is filled in order of first
    // use. From {2, 0, -1, 3, -7, 1, 2}: 2 is met first and becomes 0, 0 becomes 1, and 1 becomes
    // 2. The last 2 reuses place 0. Index 3 is past the three materials and becomes -1 like the
    // negative ones.
    scene->BuildMaterialDirectArrays();
    EXPECT_EQ(indexed->GetReferenceMode(), FbxLayerChannel::eIndexToDirect);
    EXPECT_EQ(RestIndices(indexed), (std::vector<int32_t>{0, 1, -1, -1, -1, 2, 0}));
    EXPECT_EQ(RestDirect(indexed), (std::vector<FbxObject*>{m2, m0, m1}));
    // A direct element is completed from its own count on.
    EXPECT_EQ(direct->GetReferenceMode(), FbxLayerChannel::eDirect);
    // It already held m0, so completion starts at the node's second material and m0 is not added
    // again.
    EXPECT_EQ(RestDirect(direct), (std::vector<FbxObject*>{m0, m1, m2}));
    // The node's own material list is left as it was.
    ASSERT_EQ(node->GetMaterialCount(), 3);
    EXPECT_EQ(node->GetMaterial(0), m0);
    EXPECT_EQ(node->GetMaterial(2), m2);
}

TEST_F(RestSceneTest, RemapTouchesOnlyIndexElementsAndSkipsGeometriesWithoutNodes)
{
    const RestHooksOff hooksOff;
    FbxMesh* mesh = nullptr;
    FbxNode* node = MeshNode("a", &mesh);
    FbxObject* m0 = Material(node, "m0");
    FbxObject* m1 = Material(node, "m1");
    FbxMaterialChannel* indexed = RestMaterialElement(mesh, 0);
    indexed->SetReferenceMode(FbxLayerChannel::eIndex);
    // Repeats and a changed order together: 1 becomes 0 both times, 0 becomes 1 and -2 becomes -1,
    // with m1 ahead of m0 in the direct array.
    RestSetIndices(indexed, {1, 1, 0, -2});
    FbxMaterialChannel* toDirect = RestMaterialElement(mesh, 1);
    toDirect->SetReferenceMode(FbxLayerChannel::eIndexToDirect);
    RestAddDirect(toDirect, m1);
    // Index 5 points past the single direct entry. It must come through unchanged, which shows
    // that elements already in index-to-direct mode are not visited.
    RestSetIndices(toDirect, {0, 5});
    FbxMesh* loose = FbxMesh::CreateIn(scene, "loose");
    FbxMaterialChannel* looseElement = RestMaterialElement(loose, 0);
    looseElement->SetReferenceMode(FbxLayerChannel::eIndex);
    // No node carries this mesh, so there is no material list against which index 4 could be
    // resolved, and mode and index both stay.
    RestSetIndices(looseElement, {4});

    scene->RemapIndexedMaterialLayers();
    EXPECT_EQ(RestIndices(indexed), (std::vector<int32_t>{0, 0, 1, -1}));
    EXPECT_EQ(RestDirect(indexed), (std::vector<FbxObject*>{m1, m0}));
    EXPECT_EQ(RestIndices(toDirect), (std::vector<int32_t>{0, 5}));
    EXPECT_EQ(looseElement->GetReferenceMode(), FbxLayerChannel::eIndex);
    EXPECT_EQ(RestIndices(looseElement), (std::vector<int32_t>{4}));
}

TEST_F(RestSceneTest, PrepareForSaveBindsMaterialElementsHeldApartToTheirNode)
{
    FbxMesh* mesh = nullptr;
    FbxNode* node = MeshNode("a", &mesh);
    FbxObject* m0 = Material(node, "m0");
    // Created without being attached, so the node learns of it only through the layer element.
    FbxSurfaceLambert* m1 = FbxSurfaceLambert::CreateIn(scene, "m1");
    // Layer 0 is bound to the node and in line; layer 1 was made on its own and holds a material the node lacks;
    // layer 2 is bound to a second node the mesh does not have. A mesh without a node loses its element.
    FbxMaterialChannel* inLine = RestMaterialElement(mesh, 0);
    FbxMaterialChannel* apart = RestMaterialElement(mesh, 1);
    // Without an owner the element no longer follows the node's material list, so m1 can be placed
    // in its array by hand.
    apart->SetOwner(nullptr);
    RestAddDirect(apart, m1);
    RestSetIndices(apart, {0, 0});
    FbxMaterialChannel* stale = RestMaterialElement(mesh, 2);
    // Node index 1 asks for the mesh's second node, but the mesh has one node, at index 0.
    stale->SetOwner(mesh, 1);
    FbxMesh* loose = FbxMesh::CreateIn(scene, "loose");
    RestMaterialElement(loose, 0);

    scene->PrepareGeometryForSave();
    EXPECT_EQ(loose->GetLayer(0)->GetMaterials(), nullptr);
    // However they started, the three elements end up owned by the mesh and bound to its node 0.
    for (FbxMaterialChannel* element : {inLine, apart, stale}) {
        EXPECT_EQ(element->GetOwner(), mesh);
        EXPECT_EQ(element->GetNodeIndex(), 0);
    }
    // The element's material heads the node's list, so its index 0 names it there too.
    ASSERT_EQ(node->GetMaterialCount(), 2);
    EXPECT_EQ(node->GetMaterial(0), m1);
    EXPECT_EQ(node->GetMaterial(1), m0);
    EXPECT_EQ(RestDirect(apart), (std::vector<FbxObject*>{m1}));
    EXPECT_EQ(RestIndices(apart), (std::vector<int32_t>{0, 0}));
    // The bound element on layer 0 shows the node's new order, m1 before m0, while the element
    // that was held apart keeps m1 alone.
    EXPECT_EQ(RestDirect(inLine), (std::vector<FbxObject*>{m1, m0}));
}

TEST_F(RestSceneTest, AssetReferencedMaterialsAreReplacedOnEveryNode)
{
    FbxMesh* mesh = nullptr;
    FbxNode* first = MeshNode("first", &mesh);
    FbxNode* second = FbxNode::CreateIn(scene, "second");
    // Both nodes carry one mesh, so the replacement has to reach the second node as well as the
    // first.
    second->SetNodeAttribute(mesh);
    FbxSurfaceLambert* asset = Material(first, "asset");
    FbxSurfaceLambert* plain = Material(first, "plain");
    second->AttachMaterial(asset);
    // This property marks the material as an asset reference; "plain" lacks it and must survive.
    FbxObjectProperty reference =
            FbxObjectProperty::Create(asset, FbxDataTypeHandle(FbxDataTypeIndex::KString), "ADSKAssetReferenceID");
    reference.SetText("lib:wood");
    FbxMaterialChannel* element = RestMaterialElement(mesh, 0);
    element->SetReferenceMode(FbxLayerChannel::eIndexToDirect);
    FbxMesh* loose = FbxMesh::CreateIn(scene, "loose");
    RestMaterialElement(loose, 0);

    // Swaps the marked material for a plain object of the same name that carries the reference
    // text. The replacement is no material, so looking up the material "asset" finds nothing
    // afterwards.
    scene->ReplaceAssetReferencedMaterials();
    EXPECT_EQ(scene->GetMaterial("asset"), nullptr);
    const FbxClassHandle objectClass = FbxObject::StaticClassId();
    FbxObject* replacement = nullptr;
    for (int32_t i = 0; i < scene->RootProperty().GetSrcObjectCount(); ++i) {
        FbxObject* source = scene->RootProperty().GetSrcObject(i);
        // Compares class ids for equality instead of using Is, so that an object of a derived
        // class named "asset" would not count as the replacement.
        if (source->GetClassId() == objectClass && std::string(source->GetName()) == "asset") replacement = source;
    }
    ASSERT_NE(replacement, nullptr);
    EXPECT_STREQ(replacement->FindProperty("ADSKAssetReferenceID").GetText().GetChars(), "lib:wood");
    for (FbxNode* node : {first, second}) {
        // The nodes hold the replacement as a source connection, not as a material. That is why
        // the first node is left with one material and the second with none.
        EXPECT_TRUE(node->RootProperty().IsConnectedSrcObject(replacement)) << node->GetName();
    }
    ASSERT_EQ(first->GetMaterialCount(), 1);
    EXPECT_EQ(first->GetMaterial(0), plain);
    EXPECT_EQ(second->GetMaterialCount(), 0);
    // The element's array was empty before and is again; it is bound to the geometry's first node.
    EXPECT_EQ(element->GetNodeIndex(), 0);
    // A mesh without a node loses its material element here, just as it does when geometry is
    // prepared for saving.
    EXPECT_EQ(loose->GetLayer(0)->GetMaterials(), nullptr);
}

// ---- layer textures, both ways ----

TEST_F(RestSceneTest, LayerTexturesBecomeNodeConnections)
{
    FbxMesh* mesh = nullptr;
    FbxNode* node = MeshNode("a", &mesh);
    FbxFileTexture* t0 = Texture("t0");
    FbxFileTexture* t1 = Texture("t1");
    FbxFileTexture* t2 = Texture("t2");
    FbxTextureChannel* direct = RestTextureElement(mesh, 0, kFbxLayerTextureDiffuse);
    direct->SetReferenceMode(FbxLayerChannel::eDirect);
    RestAddDirect(direct, t0);
    RestAddDirect(direct, t1);
    FbxTextureChannel* indexed = RestTextureElement(mesh, 1, kFbxLayerTextureDiffuse);
    RestAddDirect(indexed, t2);
    // The element holds one texture, so index 0 alone is valid. The others, 3, -4 and 1, all
    // become -1.
    RestSetIndices(indexed, {0, 3, -4, 1});

    scene->ConnectLayerTexturesToNode(mesh, kFbxLayerTextureDiffuse, node);
    EXPECT_EQ(direct->GetReferenceMode(), FbxLayerChannel::eIndexToDirect);
    // A direct element has no indices of its own, so it is given one for each texture in order: 0
    // and 1.
    EXPECT_EQ(RestIndices(direct), (std::vector<int32_t>{0, 1}));
    EXPECT_EQ(RestIndices(indexed), (std::vector<int32_t>{0, -1, -1, -1}));
    for (FbxObject* texture : {static_cast<FbxObject*>(t0), static_cast<FbxObject*>(t1), static_cast<FbxObject*>(t2)}) {
        EXPECT_TRUE(node->RootProperty().IsConnectedSrcObject(texture)) << texture->GetName();
    }
    // A second pass connects nothing twice.
    scene->ConnectLayerTexturesToNode(mesh, kFbxLayerTextureDiffuse, node);
    // Three textures on the two layers make three connections, and the count must stay 3 after the
    // second pass.
    EXPECT_EQ(RestSourcesOf(node, FbxTexture::StaticClassId()), 3);
}

TEST_F(RestSceneTest, NodeTexturesFillTheLayerTextures)
{
    FbxMesh* mesh = nullptr;
    FbxNode* node = MeshNode("a", &mesh);
    FbxFileTexture* t0 = Texture("t0");
    FbxFileTexture* t1 = Texture("t1");
    // The order of connection is the order in which indices name the textures: 0 is t0 and 1 is
    // t1.
    node->RootProperty().ConnectSrcObject(t0);
    node->RootProperty().ConnectSrcObject(t1);
    FbxTextureChannel* indexed = RestTextureElement(mesh, 0, kFbxLayerTextureDiffuse);
    indexed->SetReferenceMode(FbxLayerChannel::eIndex);
    // Resolved in order of first use: 1 names t1 and becomes 0, then 0 names t0 and becomes 1.
    // Neither -2 nor 7 names a texture, so both become -1.
    RestSetIndices(indexed, {1, -2, 7, 0});
    FbxTextureChannel* diffuse = RestTextureElement(mesh, 1, kFbxLayerTextureDiffuse);
    diffuse->SetReferenceMode(FbxLayerChannel::eDirect);
    FbxTextureChannel* bump = RestTextureElement(mesh, 1, kFbxLayerTextureBump);
    bump->SetReferenceMode(FbxLayerChannel::eDirect);

    scene->BuildTextureDirectArrays(mesh, kFbxLayerTextureDiffuse, node);
    scene->BuildTextureDirectArrays(mesh, kFbxLayerTextureBump, node);
    EXPECT_EQ(indexed->GetReferenceMode(), FbxLayerChannel::eIndexToDirect);
    EXPECT_EQ(RestIndices(indexed), (std::vector<int32_t>{0, -1, -1, 1}));
    EXPECT_EQ(RestDirect(indexed), (std::vector<FbxObject*>{t1, t0}));
    EXPECT_EQ(RestDirect(diffuse), (std::vector<FbxObject*>{t0, t1}));
    // Only the diffuse channel takes the node's textures into a direct element.
    EXPECT_TRUE(RestDirect(bump).empty());
    // Channels outside 14..30 and a missing node change nothing.
    scene->BuildTextureDirectArrays(mesh, 4, node);
    scene->BuildTextureDirectArrays(mesh, kFbxLayerTextureDiffuse, nullptr);
    // Still two entries, so the calls with channel 4 and with the null node added nothing.
    EXPECT_EQ(RestDirect(diffuse).size(), 2u);
}

TEST_F(RestSceneTest, WritePreparationDropsTexturesOfUnusedGeometryAndReadRestoresTheRest)
{
    FbxMesh* mesh = nullptr;
    FbxNode* node = MeshNode("a", &mesh);
    FbxFileTexture* t0 = Texture("t0");
    FbxTextureChannel* element = RestTextureElement(mesh, 0, kFbxLayerTextureDiffuse);
    RestAddDirect(element, t0);
    RestSetIndices(element, {0, 0});
    FbxMesh* loose = FbxMesh::CreateIn(scene, "loose");
    // Uses the same texture as the attached mesh. This shows that the element is dropped because
    // its mesh has no node, whatever the texture's other uses.
    RestAddDirect(RestTextureElement(loose, 0, kFbxLayerTextureSpecular), t0);

    // Connects the textures of attached meshes to their nodes, and takes the texture elements off
    // meshes that have none.
    scene->PrepareLayerTexturesForWrite();
    EXPECT_TRUE(node->RootProperty().IsConnectedSrcObject(t0));
    EXPECT_EQ(loose->GetLayer(0)->GetTextures(kFbxLayerTextureSpecular), nullptr);

    // After reading, the layer holds node-relative indices again; the node's textures resolve them.
    element->GetDirectArray()->Resize(0);
    element->SetReferenceMode(FbxLayerChannel::eIndex);
    RestSetIndices(element, {0, 1});
    scene->RestoreLayerTexturesAfterRead();
    EXPECT_EQ(RestDirect(element), (std::vector<FbxObject*>{t0}));
    // The node has one texture, so 0 resolves to t0 and 1 becomes -1.
    EXPECT_EQ(RestIndices(element), (std::vector<int32_t>{0, -1}));
}

// ---- node-wide conversions ----

TEST_F(RestSceneTest, SharedShowFlagsAndNurbsCurvesAcrossNodes)
{
    FbxMesh* mesh = nullptr;
    FbxNode* first = MeshNode("first", &mesh);
    FbxNode* second = FbxNode::CreateIn(scene, "second");
    second->SetNodeAttribute(mesh);
    FbxNode* alone = MeshNode("alone", nullptr);
    // Hides one of the two nodes that share the mesh; "alone" has a mesh of its own.
    second->Show.Set(false);
    alone->Show.Set(false);
    FbxNode* curveNode = FbxNode::CreateIn(scene, "curve");
    curveNode->SetNodeAttribute(FbxNurbsCurve::CreateIn(scene, "c"));

    scene->UnifySharedShowFlags();
    // The first node was never hidden itself. One hidden node is enough to hide the others that
    // share its attribute.
    EXPECT_FALSE(first->Show.GetBool());
    EXPECT_FALSE(second->Show.GetBool());
    EXPECT_FALSE(alone->Show.GetBool());
    // Removes curve attributes from nodes and must leave meshes attached.
    scene->DropNurbsCurveAttributes();
    EXPECT_EQ(curveNode->GetNodeAttribute(), nullptr);
    EXPECT_EQ(first->GetNodeAttribute(), mesh);

    // A 2 x 2 open surface shared by two nodes becomes one NURBS on both; the mesh stays.
    FbxNurbsSurface* surface = FbxNurbsSurface::CreateIn(scene, "sheet");
    surface->SetOrder(2, 2);
    ASSERT_TRUE(surface->InitControlPoints(2, FbxNurbsSurface::eOpen, 2, FbxNurbsSurface::eOpen));
    // Puts the four points on the corners of a unit square with weight 1: i = 0 to 3 gives (0,0),
    // (1,0), (0,1) and (1,1).
    for (int32_t i = 0; i < 4; ++i) surface->SetControlPointAt(FbxVec4d(i % 2, i / 2, 0, 1), i);
    FbxNode* sheets[2] = {FbxNode::CreateIn(scene, "sheetA"), FbxNode::CreateIn(scene, "sheetB")};
    for (FbxNode* sheet : sheets) sheet->SetNodeAttribute(surface);
    scene->ReplaceNurbsSurfaceAttributes();
    FbxNodeAttribute* replaced = sheets[0]->GetNodeAttribute();
    ASSERT_NE(replaced, nullptr);
    EXPECT_TRUE(replaced->Is(FbxNurbs::StaticClassId()));
    // Both nodes must get the same new object. Converting once per node would break the sharing.
    EXPECT_EQ(sheets[1]->GetNodeAttribute(), replaced);
    EXPECT_EQ(static_cast<FbxNurbs*>(replaced)->GetControlPointsCount(), 4);
    EXPECT_EQ(first->GetNodeAttribute(), mesh);
}

// ---- inheritance fixes ----

FbxAnimCurve* RestKeyedCurve(FbxAnimCurveNode* curveNode, int32_t axis, const std::vector<std::pair<int, float>>& keys)
{
    // Reuses the axis curve when the curve node has one and creates it otherwise, so the caller
    // need not know which case applies.
    FbxAnimCurve* curve = curveNode->GetCurve(axis);
    if (curve == nullptr) curve = curveNode->CreateCurve(curveNode->GetName(), axis);
    // The key edits are bracketed by KeyModifyBegin and KeyModifyEnd, and every begin needs its
    // end.
    curve->KeyModifyBegin();
    for (const auto& [frame, value] : keys) {
        // One frame counts as 1000 time units here, so frame 10 lies at 10000, the time evaluated
        // later in the test. KeyAdd returns the index under which the value must be set.
        const int32_t index = curve->KeyAdd(FbxTickTime(frame * 1000));
        curve->KeySetValue(index, value);
    }
    curve->KeyModifyEnd();
    return curve;
}

TEST_F(RestSceneTest, SegmentScaleCompensationMovesIntoTheChild)
{
    FbxNode* parent = FbxNode::CreateIn(scene, "parent");
    scene->GetRootNode()->AddChild(parent);
    FbxNode* child = FbxNode::CreateIn(scene, "child");
    parent->AddChild(child);
    FbxNode* keyed = FbxNode::CreateIn(scene, "keyed");
    parent->AddChild(keyed);
    FbxNode* top = FbxNode::CreateIn(scene, "top");
    scene->GetRootNode()->AddChild(top);
    // The zero in Y tests the division; X and Z give even results.
    const double parentScale[3] = {2.0, 0.0, 4.0};
    const double childScale[3] = {4.0, 6.0, 8.0};
    parent->LclScaling.Set(parentScale);
    for (FbxNode* node : {child, keyed, top}) {
        node->LclScaling.Set(childScale);
        // The nodes start at type 2, the inheritance that the bake turns into type 1 on the
        // children of "parent".
        node->SetTransformInheritType(2);
    }
    ASSERT_TRUE(scene->CreateAnimStack("Take"));
    auto* stack = static_cast<FbxAnimStack*>(scene->GetAnimStack(0));
    auto* childCurves = static_cast<FbxAnimCurveNode*>(child->LclScaling.GetCurveNode(stack, true));
    // The parent's X scale has no keys, so each key is divided by the fixed 2: 4 and 8 become 2
    // and 4.
    FbxAnimCurve* childX = RestKeyedCurve(childCurves, 0, {{0, 4.0f}, {10, 8.0f}});
    auto* keyedCurves = static_cast<FbxAnimCurveNode*>(keyed->LclScaling.GetCurveNode(stack, true));
    // The child's Z keys are both 8 while the parent's run from 4 to 2. The ratio therefore
    // changes over time, 8 / 4 = 2 and 8 / 2 = 4, although the child's own curve is flat.
    FbxAnimCurve* keyedZ = RestKeyedCurve(keyedCurves, 2, {{0, 8.0f}, {10, 8.0f}});
    auto* parentCurves = static_cast<FbxAnimCurveNode*>(parent->LclScaling.GetCurveNode(stack, true));
    RestKeyedCurve(parentCurves, 2, {{0, 4.0f}, {10, 2.0f}});

    scene->BakeSegmentScaleCompensation(scene->GetRootNode(), nullptr);
    double baked[3] = {};
    child->LclScaling.Get(baked);
    // The unkeyed value is divided as well: 4 / 2 = 2 in X and 8 / 4 = 2 in Z.
    EXPECT_DOUBLE_EQ(baked[0], 2.0);
    // A zero parent scale counts as 1e-6: large, never infinite.
    EXPECT_TRUE(std::isfinite(baked[1]));
    EXPECT_DOUBLE_EQ(baked[2], 2.0);
    int32_t inherit = -1;
    child->GetTransformInheritType(inherit);
    EXPECT_EQ(inherit, 1);
    // Keys of the child alone are divided by the parent's scale; against keyed parent scaling they become the ratio.
    EXPECT_FLOAT_EQ(childX->KeyGetValue(0), 2.0f);
    EXPECT_FLOAT_EQ(childX->KeyGetValue(1), 4.0f);
    // Read by time and not by key index, so the check does not depend on which keys the ratio
    // curve ends up with.
    EXPECT_FLOAT_EQ(keyedZ->Evaluate(FbxTickTime(0)), 2.0f);
    EXPECT_FLOAT_EQ(keyedZ->Evaluate(FbxTickTime(10000)), 4.0f);
    // A node right under the root keeps its inheritance and scale.
    top->GetTransformInheritType(inherit);
    EXPECT_EQ(inherit, 2);
    top->LclScaling.Get(baked);
    EXPECT_DOUBLE_EQ(baked[0], 4.0);
}

TEST_F(RestSceneTest, SkeletonsAskingForCorrectionInheritRSrs)
{
    FbxNode* holder = FbxNode::CreateIn(scene, "holder");
    scene->GetRootNode()->AddChild(holder);
    struct Row {
        const char* name;
        bool skeleton;
        bool correct;
        int32_t expected;
    };
    // Only "asks" has both a skeleton attribute and the correction flag, so it alone goes from
    // type 2 to 1. The other two rows each lack one of the conditions.
    const Row rows[] = {{"asks", true, true, 1}, {"quiet", true, false, 2}, {"plain", false, true, 2}};
    std::vector<FbxNode*> nodes;
    for (const Row& row : rows) {
        FbxNode* node = FbxNode::CreateIn(scene, row.name);
        // The plain node keeps its flag but gets no attribute, which separates the two conditions.
        if (row.skeleton) node->SetNodeAttribute(FbxSkeleton::CreateIn(scene, row.name));
        node->SetCorrectInheritType(row.correct);
        node->SetTransformInheritType(2);
        holder->AddChild(node);
        nodes.push_back(node);
    }
    // Under a skeleton parent nothing changes.
    FbxNode* nested = FbxNode::CreateIn(scene, "nested");
    nested->SetNodeAttribute(FbxSkeleton::CreateIn(scene, "nestedBone"));
    // Meets both conditions itself, so the parent, the skeleton "asks", is the one thing that can
    // hold the change back.
    nested->SetCorrectInheritType(true);
    nested->SetTransformInheritType(2);
    nodes[0]->AddChild(nested);

    scene->RelaxSkeletonInheritance(scene->GetRootNode());
    for (size_t i = 0; i < nodes.size(); ++i) {
        int32_t inherit = -1;
        nodes[i]->GetTransformInheritType(inherit);
        EXPECT_EQ(inherit, rows[i].expected) << rows[i].name;
    }
    int32_t inherit = -1;
    nested->GetTransformInheritType(inherit);
    EXPECT_EQ(inherit, 2);
}

// ---- clone ----

TEST_F(RestSceneTest, CloneCarriesNodesMeshesMaterialsAndAnimation)
{
    FbxNode* parent = FbxNode::CreateIn(scene, "parent");
    scene->GetRootNode()->AddChild(parent);
    FbxMesh* mesh = nullptr;
    FbxNode* child = MeshNode("child", &mesh);
    // MeshNode put the child under the root, and this moves it. The clone's root must therefore
    // have one child, "parent".
    parent->AddChild(child);
    Material(child, "paint");
    FbxSkin* skin = FbxSkin::CreateIn(scene, "skin");
    mesh->AttachDeformer(skin);
    ASSERT_TRUE(scene->CreateAnimStack("Take"));
    auto* stack = static_cast<FbxAnimStack*>(scene->GetAnimStack(0));
    // Passing true creates the curve node, which gives the stack some animation for the clone to
    // carry.
    ASSERT_NE(parent->LclTranslation.GetCurveNode(stack, true), nullptr);
    FbxObjectProperty(scene->GetGlobalSettings()->FindProperty("UnitScaleFactor")).SetDouble(2.54);

    auto* clone = static_cast<FbxScene*>(scene->Clone(0));
    ASSERT_NE(clone, nullptr);
    FbxNode* root = clone->GetRootNode();
    ASSERT_NE(root, nullptr);
    EXPECT_NE(root, scene->GetRootNode());
    EXPECT_STREQ(root->GetName(), "RootNode");
    // Root, parent and child. A fourth node would mean that the clone had kept a root of its own
    // beside the copied one.
    EXPECT_EQ(RestSourcesOf(clone, FbxNode::StaticClassId()), 3);
    // As with the root, the copied settings must not stand beside a second settings object.
    EXPECT_EQ(RestSourcesOf(clone, FbxGlobalSettings::StaticClassId()), 1);
    EXPECT_DOUBLE_EQ(clone->GetGlobalSettings()->FindProperty("UnitScaleFactor").GetDouble(), 2.54);
    ASSERT_EQ(root->GetChildCount(), 1);
    FbxNode* parentClone = root->GetChild(0);
    EXPECT_STREQ(parentClone->GetName(), "parent");
    ASSERT_EQ(parentClone->GetChildCount(), 1);
    FbxNode* childClone = parentClone->GetChild(0);
    ASSERT_NE(childClone->GetNodeAttribute(), nullptr);
    EXPECT_NE(childClone->GetNodeAttribute(), mesh);
    auto* meshClone = static_cast<FbxMesh*>(childClone->GetNodeAttribute());
    // The skin goes with its mesh, once.
    EXPECT_EQ(meshClone->GetDeformerCount(), 1);
    // The skin can be reached both from the scene and from the mesh, so following both ways would
    // copy it twice.
    EXPECT_EQ(RestSourcesOf(clone, FbxSkin::StaticClassId()), 1);
    ASSERT_EQ(childClone->GetMaterialCount(), 1);
    EXPECT_STREQ(childClone->GetMaterial(0)->GetName(), "paint");
    // Same name but another object: the clone must not share the source's material.
    EXPECT_NE(childClone->GetMaterial(0), child->GetMaterial(0));
    ASSERT_EQ(clone->GetAnimStackCount(), 1);
    FbxObject* stackClone = clone->GetAnimStack(0);
    EXPECT_NE(stackClone, stack);
    // Asked with false, so a missing curve node is not created by the question. With true the
    // check would pass even if no animation had been cloned.
    FbxObject* curveNode = parentClone->LclTranslation.GetCurveNode(stackClone, false);
    ASSERT_NE(curveNode, nullptr);
    EXPECT_NE(curveNode, parent->LclTranslation.GetCurveNode(stack, false));
    // The source keeps its own content.
    EXPECT_EQ(scene->GetRootNode()->GetChild(0), parent);
    EXPECT_EQ(child->GetNodeAttribute(), mesh);
}

TEST_F(RestSceneTest, CloneIntoAContainerFillsTheCallersSet)
{
    MeshNode("a", nullptr);
    FbxScene* holder = FbxScene::Create(manager, "holder");
    FbxCloneManager::CloneSet set;
    // The set is filled with a record for each source object cloned, found by the source's
    // pointer. Callers can use it to get from an original to its copy.
    auto* clone = static_cast<FbxScene*>(scene->Clone(0, holder, &set));
    ASSERT_NE(clone, nullptr);
    // The clone is connected to the container passed in, besides being returned.
    EXPECT_TRUE(holder->RootProperty().IsConnectedSrcObject(clone));
    const auto found = set.find(scene->GetRootNode());
    ASSERT_NE(found, set.end());
    EXPECT_EQ(found->second.clone, clone->GetRootNode());
}

// ---- quaternion modes ----

TEST_F(RestSceneTest, QuaternionModeReachesRotationCurvesOfEveryStack)
{
    FbxNode* node = FbxNode::CreateIn(scene, "spin");
    ASSERT_TRUE(scene->CreateAnimStack("one"));
    ASSERT_TRUE(scene->CreateAnimStack("two"));
    auto* one = static_cast<FbxAnimStack*>(scene->GetAnimStack(0));
    auto* two = static_cast<FbxAnimStack*>(scene->GetAnimStack(1));
    // Creates the rotation curve node for the first stack only. The second is left without one so
    // the test can see that the push does not create it.
    auto* curve = static_cast<FbxAnimCurveNode*>(node->LclRotation.GetCurveNode(one, true));
    ASSERT_NE(curve, nullptr);

    // The rows depend on their order. Modes 3 and 4 are handed to the curve node, while mode 0
    // hands over nothing and leaves the 4 from the row before.
    const struct {
        int32_t mode;
        uint16_t expected;
    } rows[] = {{3, 3}, {4, 4}, {0, 4}};
    for (const auto& row : rows) {
        node->QuaternionInterpolate.Set(row.mode);
        // Setting the property alone is not the step under test; this load passes the mode on to
        // the curves.
        node->LoadPivotsAndLimitsFromProperties();
        EXPECT_EQ(curve->GetQuaternionInterpolation(), row.expected) << row.mode;
    }
    // The other stack gets no curve node made for it.
    EXPECT_EQ(node->LclRotation.GetCurveNode(two, false), nullptr);
    // A node outside any scene has no stacks to reach.
    FbxNode* loose = FbxNode::Create(manager, "loose");
    loose->QuaternionInterpolate.Set(3);
    loose->LoadPivotsAndLimitsFromProperties();
    // The node itself still takes the mode, even with no curves to update.
    EXPECT_EQ(loose->GetQuaternionInterpolation(0), 3);
}

// ---- stereo eyes ----

TEST_F(RestSceneTest, EyeMatricesFollowTheRigNode)
{
    FbxCameraStereo* rig = FbxCameraStereo::CreateIn(scene, "rig");
    // The rig has no node yet, so there is no transform to start from and the result is the
    // identity.
    EXPECT_TRUE(rig->EvaluateLeftCameraGlobalMatrix().IsIdentity(1e-12));
    FbxNode* node = FbxNode::CreateIn(scene, "rigNode");
    scene->GetRootNode()->AddChild(node);
    node->SetNodeAttribute(rig);
    const double translation[3] = {10.0, 0.0, 0.0};
    const double rotation[3] = {0.0, 90.0, 0.0};
    node->LclTranslation.Set(translation);
    node->LclRotation.Set(rotation);
    FbxObjectProperty(rig->StereoProperty(FbxCameraStereo::Stereo)).SetInt(2);
    // Each eye gets half the separation, 6.5 / 2 = 3.25, to its own side.
    FbxObjectProperty(rig->StereoProperty(FbxCameraStereo::InteraxialSeparation)).SetDouble(6.5);
    FbxObjectProperty(rig->StereoProperty(FbxCameraStereo::ZeroParallax)).SetDouble(100.0);

    // The rig turned a quarter about Y carries the eyes' sideways offsets along -Z / +Z.
    const FbxAffineMatrix left = rig->EvaluateLeftCameraGlobalMatrix();
    const FbxAffineMatrix right = rig->EvaluateRightCameraGlobalMatrix();
    EXPECT_NEAR(left.GetTranslation().x, 10.0, 1e-9);
    // The left eye sits at -3.25 on the rig's X axis. A quarter turn about Y carries +X to -Z, so
    // it lands at Z = +3.25 and the right eye at -3.25, while X stays at the rig's 10.
    EXPECT_NEAR(left.GetTranslation().z, 3.25, 1e-9);
    EXPECT_NEAR(right.GetTranslation().z, -3.25, 1e-9);
    // The eye keeps the rig's own heading; the separation shifts it without turning it.
    EXPECT_NEAR(right.GetRotationEuler().y, 90.0, 1e-9);

    // A rig node outside a scene goes through the manager's default evaluator.
    FbxCameraStereo* looseRig = FbxCameraStereo::Create(manager, "looseRig");
    FbxNode* looseNode = FbxNode::Create(manager, "looseNode");
    looseNode->SetNodeAttribute(looseRig);
    looseNode->LclTranslation.Set(translation);
    EXPECT_NEAR(looseRig->EvaluateLeftCameraGlobalMatrix().GetTranslation().x, 10.0, 1e-9);
}

TEST_F(RestSceneTest, ManagerDefaultEvaluatorIsMadeOnceAsASystemObject)
{
    FbxObject* evaluator = manager->GetDefaultEvaluator();
    ASSERT_NE(evaluator, nullptr);
    EXPECT_STREQ(evaluator->GetName(), "FbxSdkDefaultEvaluator");
    EXPECT_TRUE(evaluator->Is(FbxAnimEvaluator::StaticClassId()));
    // The system flag marks the evaluator as the manager's own object and not as scene content.
    EXPECT_TRUE(evaluator->GetObjectFlags(FbxObject::FlagSystem));
    // The second call must return the first object, since nodes outside a scene share this
    // evaluator.
    EXPECT_EQ(manager->GetDefaultEvaluator(), evaluator);
    // The scene has an evaluator of its own, so work on scene nodes does not go through the shared
    // one.
    EXPECT_NE(scene->GetAnimationEvaluator(), evaluator);
}

// ---- media clip pushes ----

TEST_F(RestSceneTest, VideoPathsReachFileTexturesAndBindingTables)
{
    FbxVideo* video = FbxVideo::CreateIn(scene, "clip");
    ASSERT_TRUE(video->SetFileName("/media/wood.png"));
    ASSERT_TRUE(video->SetRelativeFileName("wood.png"));
    FbxFileTexture* texture = Texture("wood");
    // The names were set before this connection, so connecting must itself push the paths the clip
    // already holds.
    texture->RootProperty().ConnectSrcObject(video);
    EXPECT_STREQ(texture->GetFileName(), "/media/wood.png");
    EXPECT_STREQ(texture->GetRelativeFileName(), "wood.png");
    // The media name comes from the clip's object name, not from its file name.
    EXPECT_STREQ(texture->MediaNameText().GetChars(), "clip");

    // Later changes follow through the clip's setters; an empty name is refused yet answers true.
    EXPECT_TRUE(video->SetFileName("/media/oak.png"));
    EXPECT_STREQ(texture->GetFileName(), "/media/oak.png");
    EXPECT_TRUE(video->SetRelativeFileName("oak.png"));
    EXPECT_STREQ(texture->GetRelativeFileName(), "oak.png");
    EXPECT_TRUE(video->SetFileName(""));
    EXPECT_STREQ(texture->GetFileName(), "/media/oak.png");

    FbxBindingTable* table = FbxBindingTable::CreateIn(scene, "table");
    FbxText text;
    // Connecting to the table's root property must leave the URLs empty. The clip writes them only
    // when it is connected to DescAbsoluteURL itself.
    table->RootProperty().ConnectSrcObject(video);
    EXPECT_STREQ(table->DescAbsoluteURL.GetText(text).GetChars(), "");
    FbxObjectProperty(table->DescAbsoluteURL).ConnectSrcObject(video);
    EXPECT_STREQ(table->DescAbsoluteURL.GetText(text).GetChars(), "/media/oak.png");
    // One connection to the absolute URL fills the relative one too.
    EXPECT_STREQ(table->DescRelativeURL.GetText(text).GetChars(), "oak.png");
    // Another property of the table takes nothing.
    FbxBindingTable* other = FbxBindingTable::CreateIn(scene, "other");
    FbxObjectProperty(other->DescRelativeURL).ConnectSrcObject(video);
    EXPECT_STREQ(other->DescRelativeURL.GetText(text).GetChars(), "");
}

// ---- file references ----

TEST_F(RestSceneTest, FileReferencesGetOneVideoEach)
{
    FbxFileTexture* named = Texture("named");
    ASSERT_TRUE(named->SetFileName("/maps/stone.png"));
    named->AssignRelativeFileName("maps/stone.png");
    // Has no file name, so no video may be made for it; the unnamed table is the matching case for
    // binding tables.
    FbxFileTexture* empty = Texture("empty");
    FbxBindingTable* table = FbxBindingTable::CreateIn(scene, "shader");
    table->DescAbsoluteURL.SetText("/fx/shader.xml");
    FbxBindingTable* unnamed = FbxBindingTable::CreateIn(scene, "unnamed");

    scene->CreateVideosForFileReferences();
    // The repeat must find the videos from the first call. The counts of 1 below would otherwise
    // be 2.
    scene->CreateVideosForFileReferences();
    const FbxClassHandle videoClass = FbxVideo::StaticClassId();
    ASSERT_EQ(RestSourcesOf(named, videoClass), 1);
    auto* video = static_cast<FbxVideo*>(named->RootProperty().GetSrcObject(0));
    // The video takes the name of the object that refers to the file, here the texture, and not
    // the file's name.
    EXPECT_STREQ(video->GetName(), "named");
    EXPECT_STREQ(video->GetFileName().GetChars(), "/maps/stone.png");
    EXPECT_STREQ(video->GetRelativeFileName().GetChars(), "maps/stone.png");
    EXPECT_EQ(RestSourcesOf(empty, videoClass), 0);
    EXPECT_EQ(RestSourcesOf(unnamed, videoClass), 0);
    // For a table the video hangs on the URL property, the one that a clip fills in, whereas a
    // texture holds it on its root property.
    const FbxObjectProperty url(table->DescAbsoluteURL);
    ASSERT_EQ(url.GetSrcObjectCountMatching(FbxObjectQuery::ObjectType(videoClass)), 1);
    FbxObject* tableVideo = url.GetSrcObjectMatching(FbxObjectQuery::ObjectType(videoClass), 0);
    EXPECT_STREQ(tableVideo->GetName(), "shader");
    EXPECT_STREQ(static_cast<FbxVideo*>(tableVideo)->GetFileName().GetChars(), "/fx/shader.xml");
    // The new video is also connected to the scene, so it counts among the scene's content and is
    // not tied to the table alone.
    EXPECT_TRUE(scene->RootProperty().IsConnectedSrcObject(tableVideo));
}

} // namespace
