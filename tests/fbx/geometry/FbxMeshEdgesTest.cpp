/*
 * Checks the edge array of a mesh and what depends on it. An edge is known by the polygon vertex
 * it starts at, and a pair of control points gets one edge, at the first polygon side that joins
 * them. The tests build small meshes, list the edges through the public queries, and compare them
 * with and without the look-up caches, which come in begin and end pairs. Others cover adjacency
 * tables, crease and hole values, splitting and merging control points, and a large grid checked
 * against a plain serial walk.
 */
#include <gtest/gtest.h>

#include "FbxMeshTestSupport.h"
#include "sdk/fbx/core/FbxManager.h"
#include "sdk/fbx/geometry/FbxBlendShape.h"
#include "sdk/fbx/geometry/FbxCluster.h"
#include "sdk/fbx/geometry/FbxLayer.h"
#include "sdk/fbx/geometry/FbxLayerElementArray.h"
#include "sdk/fbx/geometry/FbxMesh.h"
#include "sdk/fbx/geometry/FbxShape.h"
#include "sdk/fbx/geometry/FbxSkin.h"

#include <algorithm>
#include <initializer_list>
#include <set>
#include <utility>
#include <vector>

using namespace Tessarine::fbx;

namespace {

// Adds nothing to MeshEnv; googletest names a suite after its fixture class, so this gives the
// edge tests a suite of their own.
class MeshEdgeEnv : public MeshTest::MeshEnv {};

std::vector<int32_t> MeshEdgeValues(const FbxDynArray<int32_t>& array)
{
    return std::vector<int32_t>(array.begin(), array.end());
}

// The polygon-vertex index each edge starts at, read back through the polygons.
std::vector<int32_t> MeshEdgeVertexIndices(const FbxMesh& mesh)
{
    std::vector<int32_t> out;
    for (int32_t k = 0; k < mesh.EdgeCount(); ++k) {
        // The search stays within the edge's own polygon, because another polygon can have a side
        // joining the same two points.
        const int32_t p = mesh.EdgePolygon(k);
        int32_t a = -1;
        int32_t b = -1;
        mesh.EdgeVertices(k, a, b);
        for (int32_t j = 0; j < mesh.PolygonSize(p); ++j) {
            // The modulo closes the polygon: the last position is followed by the first.
            const int32_t next = mesh.GetPolygonVertex(p, (j + 1) % mesh.PolygonSize(p));
            // The direction has to match, so the result is the side that defined the edge. In {2,
            // 1, 3} starting at index 3, the edge from 1 to 3 is found at position 1 and gives 4.
            // An edge without a match adds nothing, and the list comes out too short.
            if (mesh.GetPolygonVertex(p, j) == a && next == b) {
                out.push_back(mesh.PolygonFirstVertexIndex(p) + j);
                break;
            }
        }
    }
    return out;
}

TEST_F(MeshEdgeEnv, CubeEdgesInTheirFixedOrder)
{
    FbxMesh* cube = FbxMesh::CreateTestMesh(manager);
    cube->BuildEdgeArray();
    // Four positions belong to each polygon, so index 13 is the second side of polygon 3. The
    // absent indices are sides that an earlier polygon already made into edges; polygons 4 and 5
    // add none.
    EXPECT_EQ(MeshEdgeVertexIndices(*cube), (std::vector<int32_t>{0, 1, 2, 3, 5, 6, 7, 9, 10, 11, 13, 15}));
    // Every polygon position finds an edge joining its two points, with and without the look-up cache.
    for (bool cached : {false, true}) {
        if (cached) cube->BeginEdgeLookup();
        for (int32_t p = 0; p < 6; ++p) {
            for (int32_t k = 0; k < 4; ++k) {
                const int32_t edge = cube->EdgeIndexForPolygon(p, k);
                ASSERT_GE(edge, 0);
                int32_t a = -1;
                int32_t b = -1;
                cube->EdgeVertices(edge, a, b);
                const int32_t u = cube->GetPolygonVertex(p, k);
                const int32_t v = cube->GetPolygonVertex(p, (k + 1) % 4);
                // Both directions are accepted because an edge keeps the direction of the first
                // polygon that has it, while a neighbour may walk it the other way.
                EXPECT_TRUE((a == u && b == v) || (a == v && b == u));
            }
        }
        if (cached) cube->EndEdgeLookup();
    }
    EXPECT_FALSE(cube->IsEdgeBuildingActive());
}

TEST_F(MeshEdgeEnv, TwoTrianglesShareOneEdge)
{
    FbxMesh* mesh = Make(4, {{0, 1, 2}, {2, 1, 3}});
    mesh->BuildEdgeArray();
    ASSERT_EQ(mesh->EdgeCount(), 5);
    // Index 3 is missing because the side from 2 to 1 repeats the one from 1 to 2 at index 1. The
    // edges are thus 0-1, 1-2, 2-0, 1-3 and 3-2.
    EXPECT_EQ(MeshEdgeVertexIndices(*mesh), (std::vector<int32_t>{0, 1, 2, 4, 5}));
    bool reversed = false;
    EXPECT_EQ(mesh->FindEdgeIndex(2, 1, reversed), 1);
    EXPECT_TRUE(reversed);
    EXPECT_EQ(mesh->FindEdgeIndex(1, 2, reversed), 1);
    EXPECT_FALSE(reversed);
    EXPECT_EQ(mesh->FindEdgeIndex(0, 3, reversed), -1);
    // The last argument limits how many edges are searched: with 1 only edge 0 is looked at, so
    // edge 1 is not found. A limit of 6 is more than the five edges and also gives -1.
    EXPECT_EQ(mesh->FindEdgeIndex(1, 2, reversed, 1), -1);
    EXPECT_EQ(mesh->FindEdgeIndex(1, 2, reversed, 6), -1);
    EXPECT_EQ(mesh->EdgeIndexForPolygon(1, 0), 1);
    mesh->BeginEdgeLookup();
    EXPECT_EQ(mesh->EdgeIndexForPolygon(1, 0), 1);
    mesh->EndEdgeLookup();

    int32_t a = 0;
    int32_t b = 0;
    mesh->EdgeVertices(4, a, b);
    EXPECT_EQ(std::make_pair(a, b), std::make_pair(3, 2));
    mesh->BeginEdgeVertexLookup();
    mesh->EdgeVertices(4, a, b);
    EXPECT_EQ(std::make_pair(a, b), std::make_pair(3, 2));
    mesh->EndEdgeVertexLookup();
    mesh->EdgeVertices(9, a, b);
    // An edge index out of range sets both ends to -1 and does not leave the old values.
    EXPECT_EQ(std::make_pair(a, b), std::make_pair(-1, -1));
    // Edge 3 starts at polygon vertex 4, which lies in the second triangle.
    EXPECT_EQ(mesh->EdgePolygon(3), 1);
    EXPECT_EQ(mesh->EdgePolygon(5), -1);

    // No polygon side joins points 0 and 3, so there is nothing an edge could start at.
    EXPECT_EQ(mesh->AddEdge(0, 3, true), -1);
    EXPECT_EQ(mesh->EdgeCount(), 5);
    EXPECT_EQ(mesh->AddEdge(0, 1, true), -1);
    EXPECT_EQ(mesh->AddEdgeForPolygon(0, 0), -1);
    EXPECT_EQ(mesh->SetEdge(0, 0, 3, false), -1);
    // A duplicate gives -2 here, while a pair with no side gives -1. The check does not exempt the
    // edge being set: edge 0 already joins 0 and 1.
    EXPECT_EQ(mesh->SetEdge(0, 1, 0, true), -2);
    EXPECT_FALSE(mesh->SetEdgeForPolygon(0, 0, 0));

    // With the building cache the end sets answer the duplicate check, and new edges keep them current.
    mesh->SetEdgeCount(0);
    mesh->BeginEdgeBuilding();
    EXPECT_EQ(mesh->AddEdge(2, 1, false), 0);
    // This opens a place for edge 1, which SetEdge then fills; without it the index would be past
    // the end.
    EXPECT_EQ(mesh->SetEdgeCount(2), true);
    EXPECT_EQ(mesh->SetEdge(1, 1, 2, true), -2);
    EXPECT_EQ(mesh->SetEdge(1, 3, 1, true), 1);
    mesh->EndEdgeBuilding();
    // AddEdge was asked for 2 to 1 but files the edge at index 1, the first side that joins the
    // two points in either direction, not at index 3.
    EXPECT_EQ(MeshEdgeVertexIndices(*mesh), (std::vector<int32_t>{1, 4}));

    // RemoveEdges drops the edge and its ByEdge smoothing value.
    mesh->BuildEdgeArray();
    FbxIntChannel* smoothing = mesh->AddSmoothingElement();
    ASSERT_NE(smoothing, nullptr);
    smoothing->SetMappingMode(FbxLayerChannel::eByEdge);
    smoothing->SetReferenceMode(FbxLayerChannel::eDirect);
    for (int32_t v : {1, 2, 3, 4, 5}) smoothing->GetDirectArray()->Add(&v, kFbxInt32Type);
    FbxDynArray<int32_t> drop;
    EXPECT_EQ(mesh->RemoveEdges(drop), 0);
    drop.Add(4);
    EXPECT_EQ(mesh->RemoveEdges(drop), 1);
    EXPECT_EQ(mesh->EdgeCount(), 4);
    EXPECT_EQ(smoothing->GetDirectArray()->GetCount(), 4);
    // Removing edge 4 takes the fifth value, 5, with it, so 4 is now the last one.
    EXPECT_EQ(smoothing->GetDirectArray()->GetIntAt(3), 4);
    // The list still names edge 4, but the remaining edges are 0 to 3, so the same call is now
    // refused.
    EXPECT_EQ(mesh->RemoveEdges(drop), -1);
}

TEST_F(MeshEdgeEnv, VerticesOutsideTheControlPointsMakeNoEdges)
{
    FbxMesh* mesh = Make(4, {{0, 1, 2}, {2, 1, 1000000000}, {3, -5, 0}});
    mesh->BuildEdgeArray();
    // The valid points are 0 to 3. Sides touching 1000000000 or -5 are left out, and of the last
    // polygon only the closing side from 0 to 3, at index 8, remains.
    EXPECT_EQ(MeshEdgeVertexIndices(*mesh), (std::vector<int32_t>{0, 1, 2, 8}));
    bool reversed = false;
    EXPECT_EQ(mesh->FindEdgeIndex(1, 1000000000, reversed), -1);
    EXPECT_EQ(mesh->EdgeIndexForPolygon(1, 1), -1);
    EXPECT_EQ(mesh->AddEdge(-5, 0, false), -1);
    EXPECT_FALSE(mesh->SetEdgeForPolygon(0, 2, 0));
    mesh->BeginEdgeLookup();
    EXPECT_EQ(mesh->EdgeIndexForPolygon(1, 2), -1);
    EXPECT_EQ(mesh->EdgeIndexForPolygon(1, 0), 1);
    mesh->EndEdgeLookup();
    FbxMeshAdjacency edgeToPolygons;
    FbxMeshAdjacency polygonToEdges;
    mesh->BuildEdgeAdjacency(edgeToPolygons, polygonToEdges);
    // The polygons of edge k lie between offsets k and k + 1. Edge 1 covers values 1 and 2, which
    // are polygons 0 and 1.
    EXPECT_EQ(MeshEdgeValues(edgeToPolygons.offsets), (std::vector<int32_t>{0, 1, 3, 4, 5}));
    EXPECT_EQ(MeshEdgeValues(edgeToPolygons.values), (std::vector<int32_t>{0, 0, 1, 0, 2}));
    // Each polygon has as many places as sides, with the edges found packed to the front and -1
    // behind them. The last polygon's edge comes from its third side but stands first.
    EXPECT_EQ(MeshEdgeValues(polygonToEdges.values), (std::vector<int32_t>{0, 1, 2, 1, -1, -1, 3, -1, -1}));
}

TEST_F(MeshEdgeEnv, AdjacencyOfDegeneratePolygonsStaysInsideEachPolygon)
{
    // The first polygon meets its two edges four times over its three vertices.
    FbxMesh* mesh = Make(3, {{0, 1, 0}, {0, 1, 2}});
    mesh->BuildEdgeArray();
    ASSERT_EQ(mesh->EdgeCount(), 4);
    FbxMeshAdjacency edgeToPolygons;
    FbxMeshAdjacency polygonToEdges;
    mesh->BuildEdgeAdjacency(edgeToPolygons, polygonToEdges);
    EXPECT_EQ(MeshEdgeValues(polygonToEdges.offsets), (std::vector<int32_t>{0, 3, 6}));
    // The first polygon's three places hold edges 0, 0 and 1. The fourth meeting has no place left
    // and must not spill into those of the second polygon, which begin at offset 3.
    EXPECT_EQ(MeshEdgeValues(polygonToEdges.values), (std::vector<int32_t>{0, 0, 1, 0, 2, 3}));
    // Seven entries stand against six polygon sides: the edge from 0 to 1 has three and the one
    // from 0 to 0 has two. This table therefore cannot be sized by the number of sides.
    EXPECT_EQ(MeshEdgeValues(edgeToPolygons.offsets), (std::vector<int32_t>{0, 3, 5, 6, 7}));
    EXPECT_FALSE(mesh->IsEdgeBuildingActive());

    FbxMesh* square = Make(2, {{0, 1, 0, 1}});
    square->BuildEdgeArray();
    EXPECT_EQ(square->EdgeCount(), 1);
    square->BuildEdgeAdjacency(edgeToPolygons, polygonToEdges);
    // The four sides all join the same two points. The edge is listed twice, and the two places
    // left over read -1.
    EXPECT_EQ(MeshEdgeValues(polygonToEdges.values), (std::vector<int32_t>{0, 0, -1, -1}));
}

TEST_F(MeshEdgeEnv, CreasesAndHolesNeedTheirModes)
{
    FbxMesh* mesh = Make(4, {{0, 1, 2}, {2, 1, 3}});
    mesh->BuildEdgeArray();
    FbxLayerChannelArray* out = nullptr;
    // Without a crease element reading gives 0.0, while writing and asking for the array report
    // failure.
    EXPECT_EQ(mesh->GetEdgeCrease(0), 0.0);
    EXPECT_FALSE(mesh->SetEdgeCrease(0, 1.0));
    EXPECT_FALSE(mesh->EdgeCreaseArray(out));

    FbxDoubleChannel* edges = mesh->AddEdgeCreaseElement();
    FbxDoubleChannel* vertices = mesh->AddVertexCreaseElement();
    FbxBoolChannel* holes = mesh->AddHoleElement();
    ASSERT_TRUE(edges != nullptr && vertices != nullptr && holes != nullptr);
    edges->SetMappingMode(FbxLayerChannel::eByEdge);
    edges->SetReferenceMode(FbxLayerChannel::eDirect);
    // The arrays are sized to what their mapping counts: five edges here, four control points and
    // two polygons below. A write past those sizes is refused.
    edges->GetDirectArray()->Resize(5);
    vertices->SetMappingMode(FbxLayerChannel::eByVertice);
    vertices->SetReferenceMode(FbxLayerChannel::eDirect);
    vertices->GetDirectArray()->Resize(4);
    holes->SetMappingMode(FbxLayerChannel::eByPolygon);
    holes->SetReferenceMode(FbxLayerChannel::eDirect);
    holes->GetDirectArray()->Resize(2);

    EXPECT_TRUE(mesh->SetEdgeCrease(3, 0.75));
    EXPECT_EQ(mesh->GetEdgeCrease(3), 0.75);
    EXPECT_FALSE(mesh->SetEdgeCrease(5, 1.0));
    EXPECT_EQ(mesh->GetEdgeCrease(-1), 0.0);
    const double creases[5] = {0.1, 0.2, 0.3, 0.4, 0.5};
    EXPECT_TRUE(mesh->SetEdgeCreases(creases));
    EXPECT_EQ(mesh->GetEdgeCrease(4), 0.5);
    EXPECT_FALSE(mesh->SetEdgeCreases(nullptr));
    EXPECT_TRUE(mesh->EdgeCreaseArray(out));
    // The caller gets the element's own array, not a copy, so changes made through it change the
    // mesh.
    EXPECT_EQ(out, edges->GetDirectArray());

    EXPECT_TRUE(mesh->SetVertexCrease(2, 2.5));
    EXPECT_EQ(mesh->GetVertexCrease(2), 2.5);
    EXPECT_FALSE(mesh->SetVertexCrease(4, 1.0));
    EXPECT_TRUE(mesh->SetPolygonHole(1, true));
    EXPECT_TRUE(mesh->GetPolygonHole(1));
    EXPECT_FALSE(mesh->GetPolygonHole(0));
    EXPECT_FALSE(mesh->SetPolygonHole(2, true));
    const bool allHoles[2] = {true, true};
    EXPECT_TRUE(mesh->SetPolygonHoles(allHoles));
    EXPECT_TRUE(mesh->GetPolygonHole(0));

    // Another reference mode disqualifies the element.
    edges->SetReferenceMode(FbxLayerChannel::eIndexToDirect);
    // The value 0.5 was written at this index before; the mode alone makes it read as 0.0.
    EXPECT_EQ(mesh->GetEdgeCrease(4), 0.0);
    EXPECT_FALSE(mesh->SetEdgeCrease(4, 1.0));
}

TEST_F(MeshEdgeEnv, SplitPointsToTwentyFourAndMergeBack)
{
    FbxMesh* cube = FbxMesh::CreateTestMesh(manager);
    // The low three bits of the index become the coordinates, so point 5 is (1, 0, 1). This makes
    // the eight points distinct, and the search below finds nothing to join.
    for (int32_t i = 0; i < 8; ++i) cube->SetControlPointAt(FbxVec4d(i & 1, (i >> 1) & 1, (i >> 2) & 1), i);
    cube->BuildEdgeArray();
    std::vector<int32_t> original(cube->GetPolygonVertices(), cube->GetPolygonVertices() + 24);

    FbxDynArray<int32_t> map;
    // The search returns false when no points coincide, but it still fills the map, with each
    // point mapped to itself.
    EXPECT_FALSE(cube->FindCoincidentControlPoints(map));
    for (int32_t i = 0; i < 8; ++i) EXPECT_EQ(map[i], i);
    // Not split: merging refuses and changes nothing.
    EXPECT_FALSE(cube->MergeControlPoints(map));
    EXPECT_EQ(cube->GetControlPointsCount(), 8);

    // Normals by polygon vertex, each its own value; a skin weight on point 0.
    FbxVec4dChannel* normals = cube->AddNormalElement();
    ASSERT_NE(normals, nullptr);
    normals->SetMappingMode(FbxLayerChannel::eByPolygonVertex);
    normals->SetReferenceMode(FbxLayerChannel::eDirect);
    for (int32_t s = 0; s < 24; ++s) {
        const FbxVec4d n(s, 0, 0, 0);
        normals->GetDirectArray()->Add(&n, kFbxDouble4Type);
    }
    FbxSkin* skin = FbxSkin::Create(manager, "skin");
    FbxCluster* cluster = FbxCluster::Create(manager, "cluster");
    ASSERT_TRUE(skin != nullptr && cluster != nullptr);
    cluster->AddControlPointIndex(0, 0.5);
    skin->AddCluster(cluster);
    ASSERT_GE(cube->AttachDeformer(skin), 0);
    // UVs by polygon vertex through an index array (reversed), each polygon vertex its own value.
    FbxUVChannel* uvs = cube->GetLayer(0)->GetUVs(14);
    if (uvs == nullptr) uvs = static_cast<FbxUVChannel*>(cube->GetLayer(0)->CreateElementOfType(14, true));
    ASSERT_NE(uvs, nullptr);
    uvs->SetMappingMode(FbxLayerChannel::eByPolygonVertex);
    uvs->SetReferenceMode(FbxLayerChannel::eIndexToDirect);
    for (int32_t s = 0; s < 24; ++s) {
        const FbxVec2d uv(s, 1);
        // Polygon vertex s uses value 23 - s, so a split that ignored the indices would show up as
        // reversed UVs.
        const int32_t index = 23 - s;
        uvs->GetDirectArray()->Add(&uv, kFbxDouble2Type);
        uvs->GetIndexArray()->Add(&index, kFbxInt32Type);
    }
    // A blend-shape target moving every point up by its index.
    FbxBlendShape* blendShape = FbxBlendShape::Create(manager, "blend");
    FbxBlendShapeChannel* channel = FbxBlendShapeChannel::Create(manager, "channel");
    FbxShape* target = FbxShape::Create(manager, "target");
    ASSERT_TRUE(blendShape != nullptr && channel != nullptr && target != nullptr);
    target->InitControlPoints(8);
    for (int32_t i = 0; i < 8; ++i) target->SetControlPointAt(FbxVec4d(0, 0, 10 + i), i);
    ASSERT_TRUE(channel->AddTargetShape(target));
    ASSERT_TRUE(blendShape->AddBlendShapeChannel(channel));
    ASSERT_GE(cube->AttachDeformer(blendShape), 0);

    ASSERT_TRUE(cube->SplitPoints(14));
    EXPECT_EQ(cube->GetControlPointsCount(), 24);
    // After the split no two polygons share a point, so each of the six quads keeps its four sides
    // for itself.
    EXPECT_EQ(cube->EdgeCount(), 24);
    std::vector<int32_t> used(cube->GetPolygonVertices(), cube->GetPolygonVertices() + 24);
    std::sort(used.begin(), used.end());
    // Sorted, the vertices are exactly 0 to 23: each point is used by a single polygon vertex.
    for (int32_t i = 0; i < 24; ++i) EXPECT_EQ(used[i], i);
    for (int32_t s = 0; s < 24; ++s) {
        // Position s of the old polygons and its new point c must describe the same corner, so the
        // values set up by s or by the original point are looked up at c.
        const int32_t c = cube->GetPolygonVertices()[s];
        EXPECT_EQ(cube->GetControlPointAt(c).x, cube->GetControlPointAt(original[s]).x);
        EXPECT_EQ(normals->GetDirectArray()->GetVec4dAt(c).x, s);
        EXPECT_EQ(uvs->GetDirectArray()->GetVec2dAt(c).x, 23 - s);
        EXPECT_EQ(target->GetControlPointAt(c).z, 10 + original[s]);
    }
    EXPECT_EQ(uvs->GetMappingMode(), FbxLayerChannel::eByVertice);
    EXPECT_EQ(uvs->GetReferenceMode(), FbxLayerChannel::eDirect);
    EXPECT_EQ(target->GetControlPointsCount(), 24);
    EXPECT_EQ(normals->GetMappingMode(), FbxLayerChannel::eByVertice);
    // Point 0 is a corner of three quads, so the split turns its one weight entry into three.
    EXPECT_EQ(cluster->GetControlPointIndicesCount(), 3);
    std::set<std::pair<int32_t, int32_t>> edgeSet;
    for (int32_t k = 0; k < 24; ++k) {
        int32_t a = -1;
        int32_t b = -1;
        cube->EdgeVertices(k, a, b);
        edgeSet.insert({a, b});
    }
    EXPECT_EQ(edgeSet.size(), 24u);

    ASSERT_TRUE(cube->FindCoincidentControlPoints(map));
    // The map leads back to the eight original points, which kept their indices when the split
    // added the others.
    for (int32_t i = 0; i < 24; ++i) EXPECT_LT(map[i], 8);
    ASSERT_TRUE(cube->MergeControlPoints(map));
    EXPECT_EQ(cube->GetControlPointsCount(), 8);
    EXPECT_EQ(std::vector<int32_t>(cube->GetPolygonVertices(), cube->GetPolygonVertices() + 24), original);
    EXPECT_EQ(cube->EdgeCount(), 12);
    EXPECT_EQ(normals->GetMappingMode(), FbxLayerChannel::eByPolygonVertex);
    // The normals are again by polygon vertex with 24 separate values, so merging the points does
    // not average them.
    for (int32_t s = 0; s < 24; ++s) EXPECT_EQ(normals->GetDirectArray()->GetVec4dAt(s).x, s);
    ASSERT_EQ(cluster->GetControlPointIndicesCount(), 1);
    EXPECT_EQ(cluster->GetControlPointIndices()[0], 0);
    // The three split entries become one with the old weight of 0.5, not their sum of 1.5.
    EXPECT_EQ(cluster->GetControlPointWeights()[0], 0.5);
    ASSERT_EQ(target->GetControlPointsCount(), 8);
    for (int32_t i = 0; i < 8; ++i) EXPECT_EQ(target->GetControlPointAt(i).z, 10 + i);
}

TEST_F(MeshEdgeEnv, SplitAndMergeRefuseWhatTheyCannotDo)
{
    FbxMesh* bare = Make(0, {});
    EXPECT_FALSE(bare->SplitPoints(14));
    FbxMesh* noLayer = FbxMesh::Create(manager, "n");
    noLayer->InitControlPoints(3);
    EXPECT_FALSE(noLayer->SplitPoints(14));
    FbxMesh* mesh = Make(3, {{0, 1, 2}});
    EXPECT_FALSE(mesh->SplitPoints(40));
    FbxDynArray<int32_t> map;
    map.Add(0);
    // The map needs an entry for each control point; this one has one entry for three points.
    EXPECT_FALSE(mesh->MergeControlPoints(map));
    // A map onto a point that is itself merged away is refused.
    FbxDynArray<int32_t> chain;
    // Point 0 goes to 1, but 1 itself goes to 2, so 0 would end up on a point that no longer
    // exists.
    for (int32_t v : {1, 2, 2}) chain.Add(v);
    EXPECT_FALSE(mesh->MergeControlPoints(chain));
    EXPECT_EQ(mesh->GetControlPointsCount(), 3);
    // A vertex outside the control points (one a split would otherwise bring into range) refuses the split.
    FbxMesh* broken = Make(3, {{0, 1, 2}, {2, 1, 4}});
    EXPECT_FALSE(broken->SplitPoints(14));
    EXPECT_EQ(broken->GetControlPointsCount(), 3);
    EXPECT_EQ(broken->GetPolygonVertex(1, 2), 4);
    // The triangle with vertex 4 goes, and what remains can be split.
    EXPECT_EQ(broken->RemoveBadPolygons(), 1);
    EXPECT_TRUE(broken->SplitPoints(14));
}

// The edges of a mesh too large for one walk (ranges of polygons and of control points side by side) are the serial
// walk's: each distinct pair of control points once, at the first side that joins them, in polygon and position
// order. The mesh mixes quads, triangles and hexagons over a grid whose rows share their sides, both windings, a
// hub point that many triangles meet, a polygon walking one side twice and sides through vertices outside the
// control points.
TEST_F(MeshEdgeEnv, LargeMeshEdgesAreThoseOfTheSerialWalk)
{
    constexpr int32_t kSide = 420; // cells per row and rows: four ranges of both kinds and more
    constexpr int32_t kPoints = (kSide + 1) * (kSide + 1);
    FbxMesh* mesh = FbxMesh::Create(manager, "grid");
    mesh->InitControlPoints(kPoints);
    const auto at = [](int32_t i, int32_t j) { return j * (kSide + 1) + i; };
    const auto add = [&](std::initializer_list<int32_t> corners) {
        mesh->BeginPolygon(-1, -1, -1, false);
        for (int32_t c : corners) mesh->AddPolygon(c);
        mesh->EndPolygon();
    };
    for (int32_t j = 0; j < kSide; ++j) {
        for (int32_t i = 0; i < kSide; ++i) {
            const int32_t a = at(i, j), b = at(i + 1, j), c = at(i + 1, j + 1), d = at(i, j + 1);
            switch ((i + 2 * j) % 5) {
            case 0:
                add({a, b, c, d});
                break;
            case 1:
                add({d, c, b, a});
                break;
            case 2:
                add({a, b, c});
                add({c, d, a});
                break;
            case 3:
                // A hexagon covers this cell and the next, so it needs a next cell in the row, and
                // i moves on by one more. In the last column a quad with the opposite winding
                // takes its place.
                if (i + 1 < kSide) {
                    add({a, b, at(i + 2, j), at(i + 2, j + 1), c, d});
                    ++i;
                } else {
                    add({a, d, c, b});
                }
                break;
            // The hexagon of the case before uses up the following cell, so this case comes up
            // only at the start of a row, where 2 * j % 5 is 4, such as j = 2.
            default:
                add({b, c, d});
                add({a, b, d});
                break;
            }
        }
    }
    // The 600 triangles run over 420 columns, so the first 180 come twice and repeat sides that
    // already have edges.
    for (int32_t k = 0; k < 600; ++k) add({0, at(k % kSide, kSide), at(k % kSide + 1, kSide)});
    add({5, 6, 5, 7});
    add({8, kPoints + 3, 9, 10});
    add({-2, 11, 12});
    // Guards the size the test is about: the grid yields about one polygon per cell, 420 * 420 =
    // 176400, well above the 131072 needed here.
    ASSERT_GE(mesh->GetPolygonCount(), 4 * 32768);

    // Each pair is filed once under its smaller point, so both directions of a side meet in the
    // same list.
    std::vector<std::vector<int32_t>> ends(kPoints);
    std::vector<int32_t> expected;
    const int32_t* corners = mesh->GetPolygonVertices();
    for (int32_t p = 0; p < mesh->GetPolygonCount(); ++p) {
        const int32_t first = mesh->PolygonFirstVertexIndex(p);
        const int32_t n = mesh->PolygonSize(p);
        for (int32_t j = 0; j < n; ++j) {
            const int32_t u = corners[first + j];
            const int32_t v = corners[first + (j + 1) % n];
            // This has to come before the look-up, because a negative vertex turned into size_t
            // would index far outside the lists.
            if (u < 0 || u >= kPoints || v < 0 || v >= kPoints) continue;
            std::vector<int32_t>& filed = ends[size_t(std::min(u, v))];
            if (std::find(filed.begin(), filed.end(), std::max(u, v)) != filed.end()) continue;
            filed.push_back(std::max(u, v));
            // Edges are recorded in the order of the walk, and the comparison below checks that
            // order as well as the set.
            expected.push_back(first + j);
        }
    }

    mesh->BuildEdgeArray();
    const int32_t* edges = mesh->EdgeArrayData();
    EXPECT_EQ(std::vector<int32_t>(edges, edges + mesh->EdgeCount()), expected);
    std::vector<int32_t> visited;
    int32_t counter = 0;
    // The callback captures nothing, so its list comes in through the context pointer and its
    // counter by reference. The visit must give the same starts in the same order as the built
    // array.
    mesh->EnumerateEdges(
            [](void* list, int32_t polygonVertex, int32_t& count) {
                static_cast<std::vector<int32_t>*>(list)->push_back(polygonVertex);
                ++count;
            },
            &visited, counter);
    EXPECT_EQ(visited, expected);
    EXPECT_EQ(counter, int32_t(expected.size()));
}

} // namespace
