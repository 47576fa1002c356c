// Splitting a mesh per material, merging meshes in world space, and the scene and mesh clean-ups: re-centring,
// bad-polygon removal and one control point per polygon vertex. Cluster and shape indices from files that lie
// outside the control points are dropped on the way.

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <set>
#include <string>
#include <vector>

#include "sdk/fbx/animation/FbxAnimCurve.h"
#include "sdk/fbx/animation/FbxAnimStack.h"
#include "sdk/fbx/core/FbxClassRecords.h"
#include "sdk/fbx/core/FbxManager.h"
#include "sdk/fbx/core/FbxValueConvert.h"
#include "sdk/fbx/geometry/FbxBlendShape.h"
#include "sdk/fbx/geometry/FbxCluster.h"
#include "sdk/fbx/geometry/FbxLayer.h"
#include "sdk/fbx/geometry/FbxLayerElement.h"
#include "sdk/fbx/geometry/FbxLayerElementArray.h"
#include "sdk/fbx/geometry/FbxMesh.h"
#include "sdk/fbx/geometry/FbxMeshConversion.h"
#include "sdk/fbx/geometry/FbxShape.h"
#include "sdk/fbx/geometry/FbxSkin.h"
#include "sdk/fbx/scene/FbxAnimLayer.h"
#include "sdk/fbx/scene/FbxNode.h"
#include "sdk/fbx/scene/FbxScene.h"
#include "sdk/fbx/shading/FbxSurfaceLambert.h"

using namespace Tessarine::fbx;

namespace {

// Faces of the unit cube: bottom, top, front, right, back, left. Bottom and top are opposite; front and right
// share an edge, as do back and left.
const std::vector<std::vector<int32_t>> kSplitCubeFaces = {
        {0, 3, 2, 1}, {4, 5, 6, 7}, {0, 1, 5, 4}, {1, 2, 6, 5}, {2, 3, 7, 6}, {0, 4, 7, 3},
};

// Gives every test a fresh manager and scene, plus builders for a cube, its materials, its skin
// and its blend shape. The builders put recognisable numbers into normals and target points, so a
// test can tell from a result which source vertex or point it came from. They do no range checks
// on material, cluster or shape indices, which lets tests feed in values outside the mesh. Cube
// has to come first: AddMaterials relies on the layer 0 it creates.
class SplitMergeEnv : public ::testing::Test {
protected:
    void SetUp() override
    {
        FbxInstallClassAllocators();
        manager = FbxManager::Create();
        ASSERT_NE(manager, nullptr);
        scene = FbxScene::Create(manager, "scene");
        ASSERT_NE(scene, nullptr);
    }
    // The manager is the one object destroyed here; the tests do not destroy the nodes, meshes and
    // deformers they make one by one.
    void TearDown() override { manager->Destroy(); }

    // A unit cube (scaled, then moved) with per-polygon-vertex normals (each the polygon-vertex index in x) on a
    // new node under the root.
    FbxMesh* Cube(const char* name, FbxNode** out, double scale = 1.0, FbxVec4d offset = FbxVec4d())
    {
        FbxNode* node = FbxNode::CreateIn(scene, name);
        FbxMesh* mesh = FbxMesh::CreateIn(scene, name);
        mesh->InitControlPoints(8);
        // Points 0..3 run around the bottom square, 4..7 above them.
        const double square[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
        // i % 4 picks the corner of the square and i / 4, an integer division, the level 0 or 1.
        // Point 6 is corner 2 on the upper level, so (1, 1, 1) without scale or offset. Scaling
        // comes before the offset, so the offset itself is not scaled.
        for (int32_t i = 0; i < 8; ++i)
            mesh->SetControlPointAt(FbxVec4d(square[i % 4][0] * scale + offset.x, square[i % 4][1] * scale + offset.y,
                                             (i / 4) * scale + offset.z, 0.0),
                                    i);
        // The face order fixes the numbering used throughout the tests: face f owns polygon
        // vertices 4 * f to 4 * f + 3.
        for (const std::vector<int32_t>& face : kSplitCubeFaces) {
            mesh->BeginPolygon(-1, -1, -1, false);
            for (int32_t v : face) mesh->AddPolygon(v);
            mesh->EndPolygon();
        }
        mesh->CreateLayer();
        FbxVec4dChannel* normals = CreateNormalChannel(mesh, "");
        normals->SetMappingMode(FbxLayerChannel::eByPolygonVertex);
        normals->SetReferenceMode(FbxLayerChannel::eDirect);
        // Six faces of four corners give 24 normals. They are not unit vectors, as x serves as a
        // tag.
        for (int32_t i = 0; i < 24; ++i) {
            const FbxVec4d normal(i, 0.0, 0.0, 0.0);
            normals->GetDirectArray()->Add(&normal, kFbxDouble4Type);
        }
        mesh->GetLayer(0)->StoreNormalElement(normals);
        node->SetNodeAttribute(mesh);
        scene->GetRootNode()->AddChild(node);
        // Callers that don't need the node pass null.
        if (out) *out = node;
        return mesh;
    }

    // Makes count new materials on each call, so a "mat0" on one node is a different object from
    // the "mat0" on another. The indices refer to the node's materials in the order they are
    // attached here. Pass one index per polygon for eByPolygon and a single one for eAllSame;
    // values such as -1 or 7 go in unchanged.
    void AddMaterials(FbxNode* node, FbxMesh* mesh, int32_t count, FbxLayerChannel::MappingInformationType mapping,
                      std::initializer_list<int32_t> indices)
    {
        for (int32_t m = 0; m < count; ++m)
            node->AttachMaterial(FbxSurfaceLambert::CreateIn(scene, ("mat" + std::to_string(m)).c_str()));
        FbxMaterialChannel* element = CreateMaterialChannel(mesh, "");
        element->SetMappingMode(mapping);
        element->SetReferenceMode(FbxLayerChannel::eIndexToDirect);
        for (int32_t index : indices) element->GetIndexArray()->Add(&index, kFbxInt32Type);
        mesh->GetLayer(0)->SetMaterials(element);
    }

    // Adds a cluster for the bone to the mesh's first skin, making that skin on first use, so
    // repeated calls on one mesh would share it. Indices outside the control points are passed on
    // as they are.
    FbxCluster* AddCluster(FbxMesh* mesh, FbxNode* bone, std::initializer_list<std::pair<int32_t, double>> weights)
    {
        FbxSkin* skin = nullptr;
        // The count is checked first, so the deformer is asked for only when there is one.
        if (mesh->GetDeformerCount(FbxGeometry::eSkin) > 0)
            skin = static_cast<FbxSkin*>(mesh->GetDeformer(0, FbxGeometry::eSkin));
        if (skin == nullptr) {
            skin = FbxSkin::CreateIn(scene, "skin");
            mesh->AttachDeformer(skin);
        }
        FbxCluster* cluster = FbxCluster::CreateIn(scene, "cluster");
        cluster->SetLink(bone);
        for (const auto& [index, weight] : weights) cluster->AddControlPointIndex(index, weight);
        skin->AddCluster(cluster);
        return cluster;
    }

    // A blend shape with one channel and one target: the mesh's points lifted by 1 in z plus 10 * i in y, normals
    // per polygon vertex (x = 100 + i), and the affected points listed.
    FbxShape* AddShape(FbxMesh* mesh, std::initializer_list<int32_t> affected)
    {
        FbxBlendShape* blendShape = FbxBlendShape::CreateIn(scene, "blend");
        mesh->AttachDeformer(blendShape);
        FbxBlendShapeChannel* channel = FbxBlendShapeChannel::CreateIn(scene, "channel");
        blendShape->AddBlendShapeChannel(channel);
        FbxShape* shape = FbxShape::CreateIn(scene, "target");
        // The target has the same number of points as the mesh, in the same order, so point i of
        // one belongs to point i of the other.
        shape->InitControlPoints(mesh->GetControlPointsCount());
        for (int32_t i = 0; i < mesh->GetControlPointsCount(); ++i) {
            FbxVec4d point = mesh->GetControlPointAt(i);
            // The 10 * i makes y different for each cube point: points 0, 4, 7 and 3 get 0, 40, 71
            // and 31. A wrongly renumbered point therefore shows up in y.
            point.y += 10.0 * i;
            point.z += 1.0;
            shape->SetControlPointAt(point, i);
        }
        shape->CreateLayer();
        FbxVec4dChannel* normals = CreateNormalChannel(shape, "");
        normals->SetMappingMode(FbxLayerChannel::eByPolygonVertex);
        normals->SetReferenceMode(FbxLayerChannel::eDirect);
        for (int32_t i = 0; i < mesh->GetPolygonVertexCount(); ++i) {
            // Starting at 100 keeps these apart from the mesh's own normals, whose x runs from 0
            // to 23.
            const FbxVec4d normal(100.0 + i, 0.0, 0.0, 0.0);
            normals->GetDirectArray()->Add(&normal, kFbxDouble4Type);
        }
        shape->GetLayer(0)->StoreNormalElement(normals);
        // These may be negative or too large on purpose; the conversions have to drop them.
        for (int32_t index : affected) shape->AddControlPointIndex(index);
        channel->AddTargetShape(shape);
        return shape;
    }

    // Copies the affected points. A null array counts as length 0, so the range is empty and the
    // result is an empty vector, whatever count the shape reports.
    static std::vector<int32_t> ShapeIndices(const FbxShape* shape)
    {
        const int32_t* indices = shape->GetControlPointIndices();
        return std::vector<int32_t>(indices, indices + (indices ? shape->GetControlPointIndicesCount() : 0));
    }

    // The same null handling as ShapeIndices, for the points of a cluster.
    static std::vector<int32_t> ClusterIndices(const FbxCluster* cluster)
    {
        const int32_t* indices = cluster->GetControlPointIndices();
        return std::vector<int32_t>(indices, indices + (indices ? cluster->GetControlPointIndicesCount() : 0));
    }

    // Tests may replace both pointers, as the re-centring test does; TearDown destroys whichever
    // manager is set at the end.
    FbxManager* manager = nullptr;
    FbxScene* scene = nullptr;
};

// Materials 0, 0, 1, 1, 2, 2 on a node named Box: three meshes of two faces each, with exactly the points those
// faces use, positions and normals following their polygon vertices, the skin split with them.
TEST_F(SplitMergeEnv, SplitGivesOneMeshPerMaterialWithItsOwnPoints)
{
    FbxNode* node = nullptr;
    FbxMesh* mesh = Cube("Box", &node);
    AddMaterials(node, mesh, 3, FbxLayerChannel::eByPolygon, {0, 0, 1, 1, 2, 2});
    FbxNode* bone = FbxNode::CreateIn(scene, "bone");
    // 10^9 is no point at all.
    AddCluster(mesh, bone, {{0, 0.5}, {1000000000, 1.0}, {6, 0.25}});
    // The corner positions are copied before the split, since the parts replace the source mesh
    // and number their points anew.
    std::vector<FbxVec4d> positions(24);
    for (int32_t v = 0; v < 24; ++v)
        positions[static_cast<size_t>(v)] = mesh->GetControlPointAt(mesh->GetPolygonVertices()[v]);

    FbxMeshConversion converter(manager);
    ASSERT_TRUE(converter.SplitMeshPerMaterial(mesh, true));
    // With replace set, the three parts are the node's only attributes; the source is no longer
    // among them.
    ASSERT_EQ(node->AttributeCount(), 3);
    EXPECT_EQ(node->GetDefaultAttributeIndex(), 0);
    // Bottom and top have no corner in common, 4 + 4 = 8. Front and right share the two ends of an
    // edge, 4 + 4 - 2 = 6, and so do back and left.
    const int32_t expectedPoints[3] = {8, 6, 6};
    for (int32_t s = 0; s < 3; ++s) {
        SCOPED_TRACE(s);
        auto* part = static_cast<FbxMesh*>(node->GetNodeAttributeByIndex(s));
        EXPECT_EQ(std::string(part->GetName()), "Box_Material" + std::to_string(s));
        ASSERT_EQ(part->GetPolygonCount(), 2);
        EXPECT_EQ(part->GetControlPointsCount(), expectedPoints[s]);
        const FbxMaterialChannel* materials = part->GetLayer(0)->GetMaterials();
        ASSERT_NE(materials, nullptr);
        // All polygons of a part have one material, so a single index, the number of the part,
        // replaces the per-polygon list.
        EXPECT_EQ(materials->GetMappingMode(), FbxLayerChannel::eAllSame);
        EXPECT_EQ(materials->GetIndexArray()->GetCount(), 1);
        EXPECT_EQ(materials->GetIndexArray()->GetIntAt(0), s);
        const FbxVec4dChannel* normals = part->GetLayer(0)->GetNormals();
        ASSERT_NE(normals, nullptr);
        ASSERT_EQ(normals->GetDirectArray()->GetCount(), 8);
        for (int32_t v = 0; v < 8; ++v) {
            // A part holds two faces of four corners in their source order, so corner v of part s
            // was polygon vertex 8 * s + v. Corner 3 of part 1 was 11.
            const int32_t source = 8 * s + v;
            EXPECT_EQ(normals->GetDirectArray()->GetVec4dAt(v).x, source);
            // Compared by position through the polygon vertices, so the test does not prescribe
            // how a part numbers its points.
            const FbxVec4d at = part->GetControlPointAt(part->GetPolygonVertices()[v]);
            EXPECT_EQ(at.x, positions[static_cast<size_t>(source)].x);
            EXPECT_EQ(at.y, positions[static_cast<size_t>(source)].y);
            EXPECT_EQ(at.z, positions[static_cast<size_t>(source)].z);
        }
        ASSERT_EQ(part->GetDeformerCount(FbxGeometry::eSkin), 1);
        auto* skin = static_cast<FbxSkin*>(part->GetDeformer(0, FbxGeometry::eSkin));
        ASSERT_EQ(skin->GetClusterCount(), 1);
        const FbxCluster* cluster = skin->GetCluster(0);
        std::vector<int32_t> indices = ClusterIndices(cluster);
        // Old indices such as 6 would be out of range in the two parts with six points, so they
        // must have been renumbered.
        for (int32_t index : indices) EXPECT_LT(index, part->GetControlPointsCount());
        // Points 0 and 6 are corners of every pair of faces; 10^9 goes nowhere.
        ASSERT_EQ(indices.size(), 2u);
        EXPECT_NE(indices[0], indices[1]);
        const double* weights = cluster->GetControlPointWeights();
        // The weights stay with their points and keep the source order: 0.5 for old point 0, then
        // 0.25 for old point 6.
        EXPECT_EQ(weights[0], 0.5);
        EXPECT_EQ(weights[1], 0.25);
    }
}

// Each part gets its own target shape over its own points: points from the source target at the renumbered
// points, normals of its polygon vertices, affected points renumbered (those outside the mesh's points dropped).
TEST_F(SplitMergeEnv, SplitCarriesTargetShapesOntoEachPart)
{
    FbxNode* node = nullptr;
    FbxMesh* mesh = Cube("Shaped", &node);
    // Five faces go to part 0 and the left face alone to part 1, which makes the second part small
    // enough to check point by point.
    AddMaterials(node, mesh, 2, FbxLayerChannel::eByPolygon, {0, 0, 0, 0, 0, 1});
    const FbxShape* source = AddShape(mesh, {3, 1000000000, 5});
    // Copied up front, because the source mesh is replaced by the split and its target is not read
    // afterwards.
    std::vector<FbxVec4d> targets(8);
    for (int32_t i = 0; i < 8; ++i) targets[static_cast<size_t>(i)] = source->GetControlPointAt(i);

    // The channel's weight is animated in a layer: every part's channel shares the curve.
    FbxAnimStack* stack = FbxAnimStack::CreateIn(scene, "take");
    FbxAnimLayer* layer = FbxAnimLayer::CreateIn(scene, "base");
    stack->AddMember(layer);
    // The last argument asks for the curve to be created. The lookups after the split pass false,
    // so they find a curve only if the split connected it, and comparing pointers shows that it is
    // this one and not a copy.
    FbxAnimCurve* curve = mesh->GetShapeChannel(0, 0, layer, true);
    ASSERT_NE(curve, nullptr);
    FbxAnimCurveKey key(FbxTickTime(0), 40.0f);
    curve->KeyAdd(FbxTickTime(0), key);

    FbxMeshConversion converter(manager);
    // Runs over the whole scene and so covers the entry point that takes a scene, where the
    // previous test passes a single mesh.
    ASSERT_TRUE(converter.SplitMeshesPerMaterial(scene, true));
    ASSERT_EQ(node->AttributeCount(), 2);
    for (int32_t s = 0; s < 2; ++s)
        EXPECT_EQ(static_cast<FbxMesh*>(node->GetNodeAttributeByIndex(s))->GetShapeChannel(0, 0, layer, false), curve);
    // The last face {0, 4, 7, 3} alone: points 0, 4, 7, 3 become 0..3, so point 3 is new point 3 and 5 is absent.
    auto* part = static_cast<FbxMesh*>(node->GetNodeAttributeByIndex(1));
    ASSERT_EQ(part->GetControlPointsCount(), 4);
    ASSERT_EQ(part->GetDeformerCount(FbxGeometry::eBlendShape), 1);
    const FbxShape* shape = part->GetShape(0, 0, 0);
    ASSERT_NE(shape, nullptr);
    ASSERT_EQ(shape->GetControlPointsCount(), 4);
    const int32_t sourcePoints[4] = {0, 4, 7, 3};
    for (int32_t m = 0; m < 4; ++m) {
        EXPECT_EQ(shape->GetControlPointAt(m).y, targets[static_cast<size_t>(sourcePoints[m])].y);
        EXPECT_EQ(shape->GetControlPointAt(m).z, targets[static_cast<size_t>(sourcePoints[m])].z);
    }
    const FbxVec4dChannel* normals = shape->GetLayer(0)->GetNormals();
    ASSERT_NE(normals, nullptr);
    ASSERT_EQ(normals->GetDirectArray()->GetCount(), 4);
    // The left face is polygon 5, so its corners were polygon vertices 20..23 and their target
    // normals have x from 120 to 123.
    for (int32_t v = 0; v < 4; ++v) EXPECT_EQ(normals->GetDirectArray()->GetVec4dAt(v).x, 100.0 + 20 + v);
    EXPECT_EQ(ShapeIndices(shape), (std::vector<int32_t>{3}));
    // The five other faces use all eight points: 3 and 5 stay, renumbered within the part's points.
    auto* rest = static_cast<FbxMesh*>(node->GetNodeAttributeByIndex(0));
    const std::vector<int32_t> restIndices = ShapeIndices(rest->GetShape(0, 0, 0));
    // Both valid points survive and 10^9 is gone. Just the range is checked, which leaves the
    // numbering of the eight points open.
    ASSERT_EQ(restIndices.size(), 2u);
    for (int32_t index : restIndices) EXPECT_LT(index, rest->GetControlPointsCount());
}

TEST_F(SplitMergeEnv, SplitLeavesWholeMeshesAndSendsBadIndicesToAnExtraSlot)
{
    FbxMeshConversion converter(manager);
    // All-same materials, or a single material: nothing to split.
    FbxNode* same = nullptr;
    FbxMesh* sameMesh = Cube("Same", &same);
    AddMaterials(same, sameMesh, 2, FbxLayerChannel::eAllSame, {1});
    // Nothing to split counts as success: the call returns true and the node keeps its original
    // mesh.
    EXPECT_TRUE(converter.SplitMeshPerMaterial(sameMesh, true));
    EXPECT_EQ(same->AttributeCount(), 1);
    EXPECT_EQ(same->GetMesh(), sameMesh);

    // Index -1 among two materials: a third mesh, "_Material2", selecting material 2.
    FbxNode* node = nullptr;
    FbxMesh* mesh = Cube("Odd", &node);
    // Both -1 and 7 lie outside the two materials, so polygons 4 and 5 end up together in the
    // extra mesh.
    AddMaterials(node, mesh, 2, FbxLayerChannel::eByPolygon, {0, 0, 1, 1, -1, 7});
    ASSERT_TRUE(converter.SplitMeshPerMaterial(mesh, false));
    // Without replace the source stays the default attribute and the parts follow it.
    ASSERT_EQ(node->AttributeCount(), 4);
    EXPECT_EQ(node->GetNodeAttributeByIndex(0), mesh);
    EXPECT_EQ(node->GetNodeAttribute(), mesh);
    // Attribute 0 is the source and 1 and 2 are the parts for mat0 and mat1, so the extra part is
    // number 3.
    auto* extra = static_cast<FbxMesh*>(node->GetNodeAttributeByIndex(3));
    EXPECT_STREQ(extra->GetName(), "Odd_Material2");
    EXPECT_EQ(extra->GetPolygonCount(), 2);
    // Index 2 is one past the node's last material, mat1, so these polygons do not silently take
    // on a real material.
    EXPECT_EQ(extra->GetLayer(0)->GetMaterials()->GetIndexArray()->GetIntAt(0), 2);

    // Refused: a null mesh, a mesh on no node.
    EXPECT_FALSE(converter.SplitMeshPerMaterial(nullptr, true));
    EXPECT_FALSE(converter.SplitMeshPerMaterial(FbxMesh::Create(manager, "loose"), true));
    EXPECT_FALSE(converter.SplitMeshesPerMaterial(nullptr, true));
}

// Two cubes, the second scaled by 2 and moved by 10 along x: 16 points in world space, the second cube's polygons
// over points 8..15, its normals through the inverse transpose, one cluster per shared bone.
TEST_F(SplitMergeEnv, MergeBakesTwoCubesIntoOneWorldSpaceMesh)
{
    FbxNode* a = nullptr;
    FbxNode* b = nullptr;
    FbxMesh* first = Cube("a", &a);
    FbxMesh* second = Cube("b", &b);
    const double move[3] = {10.0, 0.0, 0.0};
    // The transform is set on the node while the control points stay as they are, so the merge
    // itself has to apply it.
    b->LclTranslation.Set(move);
    const double scale[3] = {2.0, 1.0, 1.0};
    b->LclScaling.Set(scale);
    FbxNode* bone = FbxNode::CreateIn(scene, "bone");
    AddCluster(first, bone, {{0, 1.0}});
    // Both clusters link to the same bone but sit in the skins of two meshes. 99 is beyond the
    // eight points of b.
    AddCluster(second, bone, {{1, 0.5}, {99, 1.0}});
    AddMaterials(a, first, 1, FbxLayerChannel::eAllSame, {0});
    // Polygons 0, 1, 4 and 5 of b use its mat1, polygons 2 and 3 its mat0.
    AddMaterials(b, second, 2, FbxLayerChannel::eByPolygon, {1, 1, 0, 0, 1, 1});

    FbxDynArray<FbxNode*> nodes;
    nodes.Add(a);
    nodes.Add(b);
    FbxMeshConversion converter(manager);
    FbxNode* merged = converter.MergeMeshes(nodes, "merged", scene);
    ASSERT_NE(merged, nullptr);
    EXPECT_STREQ(merged->GetName(), "merged");
    FbxMesh* mesh = merged->GetMesh();
    ASSERT_NE(mesh, nullptr);
    ASSERT_EQ(mesh->GetControlPointsCount(), 16);
    ASSERT_EQ(mesh->GetPolygonCount(), 12);
    for (int32_t p = 6; p < 12; ++p)
        for (int32_t j = 0; j < 4; ++j) {
            EXPECT_GE(mesh->GetPolygonVertex(p, j), 8);
            // The first cube has eight points, so the second cube's indices move up by 8, with the
            // corner order unchanged.
            EXPECT_EQ(mesh->GetPolygonVertex(p, j), second->GetPolygonVertex(p - 6, j) + 8);
        }
    // Point 1 of the second cube is (1, 0, 0): 1 * 2 + 10 = 12.
    const FbxVec4d moved = mesh->GetControlPointAt(8 + 1);
    EXPECT_DOUBLE_EQ(moved.x, 12.0);
    EXPECT_DOUBLE_EQ(mesh->GetControlPointAt(1).x, 1.0);
    // Normals (i, 0, 0) through the inverse transpose of a scale of 2 in x: halved, not renormalised.
    const FbxVec4dChannel* normals = mesh->GetLayer(0)->GetNormals();
    ASSERT_NE(normals, nullptr);
    ASSERT_EQ(normals->GetDirectArray()->GetCount(), 48);
    // Normal 6 of the second cube follows the 24 of the first, and its x of 6 becomes 6 / 2 = 3.
    // Node a has no transform, so its own normal 6 stays at 6.
    EXPECT_DOUBLE_EQ(normals->GetDirectArray()->GetVec4dAt(24 + 6).x, 3.0);
    EXPECT_DOUBLE_EQ(normals->GetDirectArray()->GetVec4dAt(6).x, 6.0);
    // Materials: mat0 of a, then b's own mat1 (b's mat0 is another object) in order of first appearance.
    ASSERT_EQ(merged->GetMaterialCount(), 3);
    const FbxMaterialChannel* materials = mesh->GetLayer(0)->GetMaterials();
    ASSERT_NE(materials, nullptr);
    ASSERT_EQ(materials->GetIndexArray()->GetCount(), 12);
    EXPECT_EQ(materials->GetIndexArray()->GetIntAt(0), 0);
    // b's materials continue the list in the order they are attached to its node: its mat0 becomes
    // 1 and its mat1 becomes 2. Merged polygon 6 is b's polygon 0 with local index 1, hence 2;
    // merged polygon 8 is b's polygon 2 with local index 0, hence 1.
    EXPECT_EQ(materials->GetIndexArray()->GetIntAt(6), 2);
    EXPECT_EQ(materials->GetIndexArray()->GetIntAt(8), 1);
    // One skin, one cluster for the bone, holding both meshes' weights (99 is no point of b).
    ASSERT_EQ(mesh->GetDeformerCount(FbxGeometry::eSkin), 1);
    auto* skin = static_cast<FbxSkin*>(mesh->GetDeformer(0, FbxGeometry::eSkin));
    ASSERT_EQ(skin->GetClusterCount(), 1);
    // Point 0 of a keeps its number, and point 1 of b becomes 1 + 8 = 9.
    EXPECT_EQ(ClusterIndices(skin->GetCluster(0)), (std::vector<int32_t>{0, 9}));
}

TEST_F(SplitMergeEnv, MergeJoinsIndexedUVsAndDropsDisagreeingNormals)
{
    FbxNode* a = nullptr;
    FbxNode* b = nullptr;
    // The elements of a braced list are evaluated in order, so meshes[0] belongs to a and
    // meshes[1] to b.
    FbxMesh* meshes[2] = {Cube("a", &a), Cube("b", &b)};
    // Normals by control point on the second: the kinds disagree, no merged normals.
    meshes[1]->GetLayer(0)->GetNormals()->SetMappingMode(FbxLayerChannel::eByVertice);
    // Two different sizes, so that the index shift of the second mesh (4) can't be confused with
    // its own count (6).
    const int32_t uvCounts[2] = {4, 6};
    for (int32_t k = 0; k < 2; ++k) {
        FbxUVChannel* uvs = FbxUVChannel::Create(meshes[k], "map");
        uvs->SetMappingMode(FbxLayerChannel::eByPolygonVertex);
        uvs->SetReferenceMode(FbxLayerChannel::eIndexToDirect);
        for (int32_t i = 0; i < uvCounts[k]; ++i) {
            const FbxVec2d uv(i, k);
            uvs->GetDirectArray()->Add(&uv, kFbxDouble2Type);
        }
        for (int32_t v = 0; v < 24; ++v) {
            // Cycles through the UVs, so each one is referenced: 0..3 on the first mesh and 0..5
            // on the second.
            const int32_t index = v % uvCounts[k];
            uvs->GetIndexArray()->Add(&index, kFbxInt32Type);
        }
        meshes[k]->GetLayer(0)->StoreUVElement(uvs, kFbxLayerTextureDiffuse);
    }
    FbxDynArray<FbxNode*> nodes;
    nodes.Add(a);
    nodes.Add(b);
    FbxMeshConversion converter(manager);
    FbxNode* merged = converter.MergeMeshes(nodes, "m", scene);
    ASSERT_NE(merged, nullptr);
    FbxMesh* mesh = merged->GetMesh();
    EXPECT_EQ(mesh->GetLayer(0)->GetNormals(), nullptr);
    const FbxUVChannel* uvs = mesh->GetLayer(0)->GetUVs(kFbxLayerTextureDiffuse);
    ASSERT_NE(uvs, nullptr);
    // The merged element gets a name of its own; "map" from the sources is not kept.
    EXPECT_STREQ(uvs->GetName(), "MergedUVSet0");
    // The direct arrays are joined end to end, 4 + 6 = 10, without merging equal values.
    EXPECT_EQ(uvs->GetDirectArray()->GetCount(), 10);
    ASSERT_EQ(uvs->GetIndexArray()->GetCount(), 48);
    // The second mesh's indices 0..5 move past the four UVs of the first and become 4..9. Left
    // unshifted they would pick the first mesh's UVs.
    for (int32_t v = 24; v < 48; ++v) {
        EXPECT_GE(uvs->GetIndexArray()->GetIntAt(v), 4);
        EXPECT_LE(uvs->GetIndexArray()->GetIntAt(v), 9);
    }
    // Neither node has materials, so the merge must not invent a material or a material element.
    EXPECT_EQ(merged->GetMaterialCount(), 0);
    EXPECT_EQ(mesh->GetLayer(0)->GetMaterials(), nullptr);
}

// Kinds a mesh may lack: holes on the first cube only (false for the second), visibility on the second only (true
// for the first).
TEST_F(SplitMergeEnv, MergeFillsOptionalKindsForMeshesWithout)
{
    FbxNode* a = nullptr;
    FbxNode* b = nullptr;
    FbxMesh* first = Cube("a", &a);
    FbxMesh* second = Cube("b", &b);
    FbxBoolChannel* holes = CreateHoleChannel(first, "");
    holes->SetMappingMode(FbxLayerChannel::eByPolygon);
    holes->SetReferenceMode(FbxLayerChannel::eDirect);
    FbxBoolChannel* visibility = CreateVisibilityChannel(second, "");
    visibility->SetMappingMode(FbxLayerChannel::eByPolygon);
    visibility->SetReferenceMode(FbxLayerChannel::eDirect);
    for (int32_t p = 0; p < 6; ++p) {
        // One polygon in each list differs from the fill value for its kind, so misplaced data can
        // be told from filled data.
        const bool hole = p == 2;
        holes->GetDirectArray()->Add(&hole, kFbxBoolType);
        const bool shown = p != 4;
        visibility->GetDirectArray()->Add(&shown, kFbxBoolType);
    }
    first->GetLayer(0)->StoreHoleElement(holes);
    second->GetLayer(0)->StoreVisibilityElement(visibility);

    FbxDynArray<FbxNode*> nodes;
    nodes.Add(a);
    nodes.Add(b);
    FbxMeshConversion converter(manager);
    FbxNode* merged = converter.MergeMeshes(nodes, "m", scene);
    ASSERT_NE(merged, nullptr);
    const FbxGeometryLayer* layer = merged->GetMesh()->GetLayer(0);
    // Checked before the arrays are read, as a missing kind would mean a null element.
    ASSERT_TRUE(layer->HoleElement() && layer->VisibilityElement());
    const FbxLayerChannelArray* mergedHoles = layer->HoleElement()->GetDirectArray();
    const FbxLayerChannelArray* mergedVisibility = layer->VisibilityElement()->GetDirectArray();
    ASSERT_EQ(mergedHoles->GetCount(), 12);
    ASSERT_EQ(mergedVisibility->GetCount(), 12);
    for (int32_t p = 0; p < 12; ++p) {
        EXPECT_EQ(mergedHoles->GetBoolAt(p), p == 2) << p;
        // Polygon 4 of the second mesh is merged polygon 6 + 4 = 10. Polygons 0..5 have no
        // visibility of their own and count as shown, while 6..11 have no hole data and count as
        // no hole.
        EXPECT_EQ(mergedVisibility->GetBoolAt(p), p != 10) << p;
    }
}

// A listed node without a mesh is found before anything is made: no node, no mesh left behind.
TEST_F(SplitMergeEnv, MergeRefusesANodeWithoutMeshBeforeCreatingAnything)
{
    FbxNode* a = nullptr;
    Cube("a", &a);
    FbxNode* empty = FbxNode::CreateIn(scene, "empty");
    // Counted after both nodes exist, so a difference can come from the merge alone.
    const int32_t nodesBefore = scene->GetNodeCount();
    const int32_t geometriesBefore = scene->GetGeometryCount();
    FbxDynArray<FbxNode*> nodes;
    // The node with a mesh comes first: a merge that created things while walking the list would
    // already have started by the time it met the empty node.
    nodes.Add(a);
    nodes.Add(empty);
    FbxMeshConversion converter(manager);
    EXPECT_EQ(converter.MergeMeshes(nodes, "m", scene), nullptr);
    EXPECT_EQ(scene->GetNodeCount(), nodesBefore);
    EXPECT_EQ(scene->GetGeometryCount(), geometriesBefore);
    // An empty list gives null as well.
    EXPECT_EQ(converter.MergeMeshes(FbxDynArray<FbxNode*>(), "m", scene), nullptr);
}

TEST_F(SplitMergeEnv, RecenterMovesTheRootChildrenUnderACompensatingNode)
{
    // The cube's centre is 100 away from the origin, so 50 must trigger the move and 150 must not.
    for (double threshold : {50.0, 150.0}) {
        SCOPED_TRACE(threshold);
        // Each pass starts from an empty scene, since the cube of an earlier pass would shift the
        // centre. The new manager and scene go into the fixture's members, so TearDown destroys
        // the last one.
        manager->Destroy();
        manager = FbxManager::Create();
        scene = FbxScene::Create(manager, "scene");
        FbxNode* node = nullptr;
        // A cube of side 2 centred on (100, 0, 0).
        Cube("far", &node, 2.0, FbxVec4d(99.0, -1.0, -1.0, 0.0));
        // Has no mesh, but it is a child of the root and must move along with the cube.
        FbxNode* other = FbxNode::CreateIn(scene, "other");
        scene->GetRootNode()->AddChild(other);
        FbxMeshConversion converter(manager);
        const bool moved = converter.RecenterScene(scene, threshold);
        FbxNode* root = scene->GetRootNode();
        if (threshold > 100.0) {
            EXPECT_FALSE(moved);
            // Below the threshold the scene stays as it was, with both nodes directly under the
            // root.
            EXPECT_EQ(root->GetChildCount(), 2);
            continue;
        }
        ASSERT_TRUE(moved);
        ASSERT_EQ(root->GetChildCount(), 1);
        FbxNode* recenter = root->GetChild(0);
        EXPECT_STREQ(recenter->GetName(), "Re-center Root Node");
        double translation[3] = {};
        recenter->LclTranslation.Get(translation);
        // The opposite of the centre (100, 0, 0), which brings the cube to the origin without
        // touching its points or its own node.
        EXPECT_DOUBLE_EQ(translation[0], -100.0);
        EXPECT_DOUBLE_EQ(translation[1], 0.0);
        EXPECT_DOUBLE_EQ(translation[2], 0.0);
        ASSERT_EQ(recenter->GetChildCount(), 2);
        // The former children of the root keep their order under the new node.
        EXPECT_EQ(recenter->GetChild(0), node);
        EXPECT_EQ(recenter->GetChild(1), other);
    }
    FbxMeshConversion converter(manager);
    EXPECT_FALSE(converter.RecenterScene(nullptr, 0.0));
}

TEST_F(SplitMergeEnv, BadPolygonsLeaveAndEmptiedMeshesGo)
{
    FbxNode* parent = FbxNode::CreateIn(scene, "parent");
    scene->GetRootNode()->AddChild(parent);
    FbxNode* child = FbxNode::CreateIn(scene, "child");
    parent->AddChild(child);
    FbxMesh* doomed = FbxMesh::CreateIn(scene, "doomed");
    doomed->InitControlPoints(3);
    doomed->BeginPolygon(-1, -1, -1, false);
    // Point 0 appears twice in a row, which makes the triangle bad. It is this mesh's only
    // polygon, so removing it leaves the mesh empty.
    for (int32_t v : {0, 0, 1}) doomed->AddPolygon(v);
    doomed->EndPolygon();
    child->SetNodeAttribute(doomed);
    FbxMesh* kept = FbxMesh::CreateIn(scene, "kept");
    kept->InitControlPoints(4);
    // One good triangle and one that repeats point 1, so this mesh loses a polygon but survives.
    for (const auto& polygon : {std::vector<int32_t>{0, 1, 2}, std::vector<int32_t>{1, 1, 3}}) {
        kept->BeginPolygon(-1, -1, -1, false);
        for (int32_t v : polygon) kept->AddPolygon(v);
        kept->EndPolygon();
    }
    parent->SetNodeAttribute(kept);
    FbxNode* clean = nullptr;
    Cube("clean", &clean);

    FbxDynArray<FbxNode*> listed;
    // The list is not empty on entry. The call must discard this entry, and as the clean cube
    // loses no polygon its node must not come back.
    listed.Add(clean);
    FbxMeshConversion converter(manager);
    converter.RemoveBadPolygonsFromMeshes(scene, &listed);
    ASSERT_EQ(listed.GetCount(), 2);
    // Nodes that lost polygons are reported, the parent ahead of its child, whether their mesh
    // survived or not.
    EXPECT_EQ(listed[0], parent);
    EXPECT_EQ(listed[1], child);
    // The emptied mesh is taken off its node, but the node stays in the list so the caller can
    // still find it.
    EXPECT_EQ(child->GetMesh(), nullptr);
    EXPECT_EQ(parent->GetMesh(), kept);
    EXPECT_EQ(kept->GetPolygonCount(), 1);
}

TEST_F(SplitMergeEnv, ExpandGivesEveryPolygonVertexItsOwnPoint)
{
    FbxNode* node = nullptr;
    FbxMesh* mesh = Cube("cube", &node);
    FbxNode* bone = FbxNode::CreateIn(scene, "bone");
    AddCluster(mesh, bone, {{0, 0.5}, {1000000000, 1.0}});
    // One valid point and two that are out of range, one on either side.
    FbxShape* shape = AddShape(mesh, {0, -4, 1000000000});
    // Saved first, because the call rewrites the mesh's control points in place.
    std::vector<FbxVec4d> positions(24);
    for (int32_t v = 0; v < 24; ++v)
        positions[static_cast<size_t>(v)] = mesh->GetControlPointAt(mesh->GetPolygonVertices()[v]);

    FbxMeshConversion converter(manager);
    ASSERT_TRUE(converter.ExpandControlPointsPerPolygonVertex(mesh));
    ASSERT_EQ(mesh->GetControlPointsCount(), 24);
    // With one point per polygon vertex, the 24 normals fit the points one to one, so they can be
    // mapped by control point.
    EXPECT_EQ(mesh->GetLayer(0)->GetNormals()->GetMappingMode(), FbxLayerChannel::eByVertice);
    for (int32_t v = 0; v < 24; ++v) {
        // Points are laid out in polygon-vertex order, so each vertex simply refers to the point
        // with its own number.
        EXPECT_EQ(mesh->GetPolygonVertices()[v], v);
        EXPECT_EQ(mesh->GetControlPointAt(v).x, positions[static_cast<size_t>(v)].x);
        EXPECT_EQ(mesh->GetControlPointAt(v).z, positions[static_cast<size_t>(v)].z);
    }
    // Point 0 is used by three polygon vertices: the cluster follows it onto them; 10^9 is dropped.
    auto* skin = static_cast<FbxSkin*>(mesh->GetDeformer(0, FbxGeometry::eSkin));
    ASSERT_EQ(skin->GetClusterCount(), 1);
    // Point 0 is the cube's only point at the origin, so the position identifies its copies. It
    // starts the bottom, front and left faces, which are polygons 0, 2 and 5, giving vertices 0, 8
    // and 20.
    std::set<int32_t> expected;
    for (int32_t v = 0; v < 24; ++v)
        if (positions[static_cast<size_t>(v)].x == 0 && positions[static_cast<size_t>(v)].y == 0
            && positions[static_cast<size_t>(v)].z == 0)
            expected.insert(v);
    const std::vector<int32_t> indices = ClusterIndices(skin->GetCluster(0));
    EXPECT_EQ(std::set<int32_t>(indices.begin(), indices.end()), expected);
    // The comparison as sets ignores order but would also hide duplicates; the size rules those
    // out.
    EXPECT_EQ(indices.size(), 3u);
    // The target shape follows: 24 points, normals by point, its affected point 0 spread the same way.
    ASSERT_EQ(shape->GetControlPointsCount(), 24);
    EXPECT_EQ(shape->GetLayer(0)->GetNormals()->GetMappingMode(), FbxLayerChannel::eByVertice);
    const std::vector<int32_t> affected = ShapeIndices(shape);
    // Out of {0, -4, 10^9} just point 0 is left, spread over the same three vertices as in the
    // cluster.
    EXPECT_EQ(std::set<int32_t>(affected.begin(), affected.end()), expected);
    for (int32_t v = 0; v < 24; ++v)
        EXPECT_EQ(shape->GetControlPointAt(v).z, positions[static_cast<size_t>(v)].z + 1.0);

    // Normals by control point (8 values for 24 polygon vertices): refused, nothing changed.
    FbxMesh* other = Cube("other", nullptr);
    FbxVec4dChannel* normals = other->GetLayer(0)->GetNormals();
    // Eight values fit the eight control points but not the 24 polygon vertices that the call
    // needs.
    normals->GetDirectArray()->Resize(8);
    normals->SetMappingMode(FbxLayerChannel::eByVertice);
    EXPECT_FALSE(converter.ExpandControlPointsPerPolygonVertex(other));
    // Still eight points, so the refusal came before any point was expanded.
    EXPECT_EQ(other->GetControlPointsCount(), 8);
    EXPECT_FALSE(converter.ExpandControlPointsPerPolygonVertex(nullptr));
}

} // namespace
