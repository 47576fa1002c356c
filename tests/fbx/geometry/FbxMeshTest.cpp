/*
 * Exercises how a mesh stores its polygons: building them call by call or from one vertex list,
 * finding and removing bad ones, and keeping edges, layer values and the control point table in
 * step. Tests mostly build a mesh from lists of control point indices or take the ready-made cube,
 * change it, then read it back through small helpers that flatten polygons, edges or a layer array
 * into standard containers, so one comparison covers a whole state. Meshes are created under the
 * fixture's manager, which is destroyed after each test, so the tests do not free them.
 */
#include <gtest/gtest.h>

#include "FbxMeshTestSupport.h"
#include "sdk/fbx/core/FbxManager.h"
#include "sdk/fbx/geometry/FbxLayer.h"
#include "sdk/fbx/geometry/FbxLayerElementArray.h"
#include "sdk/fbx/geometry/FbxMesh.h"
#include "sdk/fbx/scene/FbxNull.h"

#include <climits>
#include <initializer_list>
#include <iterator>
#include <set>
#include <utility>
#include <vector>

using namespace Tessarine::fbx;

namespace {

// A manager whose "FbxMesh" row creates meshes.
class MeshPolyEnv : public MeshTest::MeshEnv {};

// Corner order is kept as stored, so a rotated or reversed polygon compares unequal. A polygon
// without corners still adds an empty list, which keeps the polygon count part of the comparison.
std::vector<std::vector<int32_t>> MeshPolyList(const FbxMesh& mesh)
{
    std::vector<std::vector<int32_t>> out;
    for (int32_t p = 0; p < mesh.GetPolygonCount(); ++p) {
        std::vector<int32_t> polygon;
        for (int32_t k = 0; k < mesh.PolygonSize(p); ++k) polygon.push_back(mesh.GetPolygonVertex(p, k));
        out.push_back(polygon);
    }
    return out;
}

// The smaller point goes first, so 3-1 and 1-3 count as one edge, and the set forgets the edges'
// numbering. It also hides duplicates, which is why the cube test checks EdgeCount as well.
std::set<std::pair<int32_t, int32_t>> MeshPolyEdgeSet(const FbxMesh& mesh)
{
    std::set<std::pair<int32_t, int32_t>> out;
    for (int32_t k = 0; k < mesh.EdgeCount(); ++k) {
        int32_t a = -1;
        int32_t b = -1;
        mesh.EdgeVertices(k, a, b);
        out.insert({std::min(a, b), std::max(a, b)});
    }
    return out;
}

// A null array gives an empty list, so a missing layer array shows up as a failed comparison
// instead of a crash.
std::vector<int32_t> MeshPolyInts(const FbxLayerChannelArray* array)
{
    std::vector<int32_t> out;
    for (int32_t i = 0; array != nullptr && i < array->GetCount(); ++i) out.push_back(array->GetIntAt(i));
    return out;
}

TEST_F(MeshPolyEnv, EmptyMeshAnswersNeutrally)
{
    FbxMesh* mesh = Make(0, {});
    // With no polygons there is none that has other than three corners, so the answer is true.
    EXPECT_TRUE(mesh->IsTriangleMesh());
    EXPECT_FALSE(mesh->HasBadPolygons());
    EXPECT_EQ(mesh->PolygonSize(0), -1);
    EXPECT_EQ(mesh->PolygonFirstVertexIndex(-1), -1);
    EXPECT_EQ(mesh->GetPolygonGroup(0), -1);
    EXPECT_EQ(mesh->GetPolygonVertex(0, 0), -1);
    EXPECT_EQ(mesh->GetPolygonVertices(), nullptr);
    EXPECT_EQ(mesh->RemovePolygon(0), -1);
    EXPECT_EQ(mesh->GetAttributeType(), 4);
    // A vertex without an open polygon has nowhere to go.
    mesh->AddPolygon(0);
    EXPECT_EQ(mesh->GetPolygonVertexCount(), 0);
    EXPECT_EQ(mesh->GetPolygonCount(), 0);
}

TEST_F(MeshPolyEnv, TestMeshIsAClosedCube)
{
    FbxMesh* cube = FbxMesh::CreateTestMesh(manager);
    ASSERT_NE(cube, nullptr);
    EXPECT_STREQ(cube->GetName(), "TestMesh");
    EXPECT_EQ(cube->GetControlPointsCount(), 8);
    EXPECT_EQ(cube->GetPolygonVertexCount(), 24);
    // Neighbouring faces walk their shared edge in opposite directions: the first face has 3 to 2,
    // the second 2 to 3. The 24 sides therefore pair up into the 12 edges the later tests expect.
    const std::vector<std::vector<int32_t>> faces = {{0, 1, 3, 2}, {2, 3, 5, 4}, {4, 5, 7, 6},
                                                     {6, 7, 1, 0}, {1, 7, 5, 3}, {6, 0, 2, 4}};
    EXPECT_EQ(MeshPolyList(*cube), faces);
    for (int32_t p = 0; p < 6; ++p) {
        EXPECT_EQ(cube->PolygonFirstVertexIndex(p), 4 * p);
        EXPECT_EQ(cube->GetPolygonGroup(p), -1);
    }
    EXPECT_FALSE(cube->IsTriangleMesh());
    EXPECT_FALSE(cube->HasBadPolygons());
    // The corner index is bounded by the polygon, not by the flat vertex list: position 4 of that
    // list exists and holds 2, the first corner of the next face.
    EXPECT_EQ(cube->GetPolygonVertex(0, 4), -1);
    EXPECT_EQ(cube->GetPolygonVertex(0, -1), -1);
}

TEST_F(MeshPolyEnv, BadPolygonsAreListedAscendingAndRemovedHighestFirst)
{
    // Good, two vertices, good, repeated point, -1 vertex, vertex outside the control points, good.
    FbxMesh* mesh = Make(4, {{0, 1, 2}, {0, 1}, {0, 1, 2, 3}, {0, 1, 1, 2}, {0, -1, 2}, {0, 1000000000, 2}, {3, 2, 1}});
    FbxDynArray<int32_t> bad;
    EXPECT_TRUE(mesh->CollectBadPolygons(bad, false));
    EXPECT_EQ(std::vector<int32_t>(bad.begin(), bad.end()), (std::vector<int32_t>{1, 3, 4, 5}));
    FbxDynArray<int32_t> first;
    // With true the search stops at the first bad polygon, so only 1 of the four is listed.
    EXPECT_TRUE(mesh->CollectBadPolygons(first, true));
    EXPECT_EQ(std::vector<int32_t>(first.begin(), first.end()), (std::vector<int32_t>{1}));
    EXPECT_TRUE(mesh->HasBadPolygons());

    // Removing a polygon shifts the later ones down. If 1 went first, the old 3 would become 2 and
    // index 3 would name the old 4, so the collected indices hold only when worked through from
    // the highest.
    EXPECT_EQ(mesh->RemoveBadPolygons(), 4);
    const std::vector<std::vector<int32_t>> good = {{0, 1, 2}, {0, 1, 2, 3}, {3, 2, 1}};
    EXPECT_EQ(MeshPolyList(*mesh), good);
    // The polygons left have 3, 4 and 3 corners, so they start at 0, 3 and 7 and make 10 vertices.
    EXPECT_EQ(mesh->PolygonFirstVertexIndex(1), 3);
    EXPECT_EQ(mesh->PolygonFirstVertexIndex(2), 7);
    EXPECT_EQ(mesh->GetPolygonVertexCount(), 10);
    EXPECT_FALSE(mesh->HasBadPolygons());
    // Negative control points are bad as well, and a large polygon is checked for repeats too.
    FbxMesh* big = Make(40, {{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 5}, {-5, 1, 2}});
    // The first polygon has 21 corners and its final 5 repeats the sixth one, far from it in the
    // list, so comparing neighbours alone would miss it.
    FbxDynArray<int32_t> bigBad;
    EXPECT_TRUE(big->CollectBadPolygons(bigBad));
    EXPECT_EQ(bigBad.GetCount(), 2);
}

TEST_F(MeshPolyEnv, RemovePolygonKeepsSharedEdgesOfTheCube)
{
    FbxMesh* cube = FbxMesh::CreateTestMesh(manager);
    cube->BuildEdgeArray();
    const auto before = MeshPolyEdgeSet(*cube);
    ASSERT_EQ(before.size(), 12u);
    // 6 is one past the last face: the call answers -1 and must leave the mesh as it was. A
    // successful removal answers the index removed.
    EXPECT_EQ(cube->RemovePolygon(6), -1);
    EXPECT_EQ(cube->RemovePolygon(0), 0);
    // Each side of the removed face also belongs to a neighbour, so no edge may go. Edges are
    // compared by their end points because their entries refer to polygon vertices that have
    // moved.
    EXPECT_EQ(cube->EdgeCount(), 12);
    EXPECT_EQ(MeshPolyEdgeSet(*cube), before);
    EXPECT_EQ(cube->GetPolygonVertexCount(), 20);
    for (int32_t p = 0; p < 5; ++p) EXPECT_EQ(cube->PolygonFirstVertexIndex(p), 4 * p);
    // The old second face, {2, 3, 5, 4}, is now the first.
    EXPECT_EQ(cube->GetPolygonVertex(0, 0), 2);
}

TEST_F(MeshPolyEnv, RemovePolygonTakesItsLayerValuesAlong)
{
    // Two triangles: removing the second drops its two own edges and their ByEdge values.
    FbxMesh* mesh = Make(4, {{0, 1, 2}, {2, 1, 3}});
    mesh->BuildEdgeArray();
    // Two triangles have six sides; 1-2 is shared, which leaves five edges.
    ASSERT_EQ(mesh->EdgeCount(), 5);
    FbxIntChannel* smoothing = mesh->AddSmoothingElement();
    ASSERT_NE(smoothing, nullptr);
    smoothing->SetMappingMode(FbxLayerChannel::eByEdge);
    smoothing->SetReferenceMode(FbxLayerChannel::eDirect);
    for (int32_t v : {10, 11, 12, 13, 14}) smoothing->GetDirectArray()->Add(&v, kFbxInt32Type);
    FbxIntChannel* groups = mesh->AddPolygonGroupElement();
    ASSERT_NE(groups, nullptr);
    groups->SetMappingMode(FbxLayerChannel::eByPolygonVertex);
    groups->SetReferenceMode(FbxLayerChannel::eDirect);
    // Each value equals its polygon vertex index, so the values that survive tell which corners
    // they came from.
    for (int32_t v : {0, 1, 2, 3, 4, 5}) groups->GetDirectArray()->Add(&v, kFbxInt32Type);

    EXPECT_EQ(mesh->RemovePolygon(1), 1);
    EXPECT_EQ(mesh->EdgeCount(), 3);
    // The edges left are the first triangle's, numbered 0 to 2, and they include the shared 1-2.
    EXPECT_EQ(MeshPolyInts(smoothing->GetDirectArray()), (std::vector<int32_t>{10, 11, 12}));
    EXPECT_EQ(MeshPolyInts(groups->GetDirectArray()), (std::vector<int32_t>{0, 1, 2}));

    // A ByPolygon indexed material element loses the polygon's entry.
    FbxMesh* quads = Make(6, {{0, 1, 2}, {1, 3, 4}, {3, 4, 5}});
    FbxMaterialChannel* materials = quads->AddMaterialElement();
    ASSERT_NE(materials, nullptr);
    materials->SetMappingMode(FbxLayerChannel::eByPolygon);
    materials->SetReferenceMode(FbxLayerChannel::eIndexToDirect);
    for (int32_t v : {7, 8, 9}) materials->GetIndexArray()->Add(&v, kFbxInt32Type);
    EXPECT_EQ(quads->RemovePolygon(1), 1);
    EXPECT_EQ(MeshPolyInts(materials->GetIndexArray()), (std::vector<int32_t>{7, 9}));
}

TEST_F(MeshPolyEnv, BeginPolygonRecordsMaterialIndices)
{
    FbxMesh* mesh = FbxMesh::Create(manager, "m");
    mesh->InitControlPoints(3);
    mesh->BeginPolygon(5, -1, 2, false);
    EXPECT_EQ(mesh->GetPolygonGroup(0), 2);
    ASSERT_NE(mesh->GetLayer(0), nullptr);
    EXPECT_NE(mesh->GetLayer(0)->GetMaterials(), nullptr);

    // Without a material on the first polygon no element is created later.
    FbxMesh* plain = FbxMesh::Create(manager, "p");
    plain->BeginPolygon(-1, -1, -1, false);
    plain->BeginPolygon(5, -1, -1, false);
    ASSERT_NE(plain->GetLayer(0), nullptr);
    EXPECT_EQ(plain->GetLayer(0)->GetMaterials(), nullptr);

    // An element set up ByPolygon / IndexToDirect receives every polygon's index, -1 included.
    FbxMaterialChannel* materials = plain->AddMaterialElement();
    ASSERT_NE(materials, nullptr);
    materials->SetMappingMode(FbxLayerChannel::eByPolygon);
    materials->SetReferenceMode(FbxLayerChannel::eIndexToDirect);
    plain->BeginPolygon(3, -1, -1, false);
    plain->BeginPolygon(-1, -1, -1, false);
    // The two polygons begun before the element was set up are filled in with 0, so an entry's
    // position still matches its polygon's number.
    EXPECT_EQ(MeshPolyInts(materials->GetIndexArray()), (std::vector<int32_t>{0, 0, 3, -1}));
}

// A stored polygon vertex list set at once makes the polygons the one-vertex-at-a-time calls make from it (as a
// file reader runs them: a polygon begun at the start and after every closing entry but the last), vertex for
// vertex, with the same records (first vertex, size, group) and the same entries left out.
TEST_F(MeshPolyEnv, AStoredVertexListSetAtOnceMakesThePolygonsOfTheCallsOneByOne)
{
    // In the entries a negative value closes a polygon and stands for point -v - 1. So {0, 1, 2,
    // -4, 1, 2, -4} is the quad 0, 1, 2, 3 and the triangle 1, 2, 3.
    struct Row {
        const char* name;
        std::vector<int32_t> entries;
        bool leftOut;
    };
    // With five control points, 9 and -10 (point 9) are left out, but -10 still closes its
    // polygon. The fifth row thus gives {0, 1, 2}, {2, 3} and {0, 1, 2}.
    const Row rows[] = {
            {"closed quad and triangle", {0, 1, 2, -4, 1, 2, -4}, false},
            {"last polygon left open", {0, 1, -3, 2, 3}, false},
            {"one closing entry", {-3}, false},
            {"one open entry", {3}, false},
            {"points past the limit, inside and closing", {0, 9, 1, -3, 2, 3, -10, 0, 1, -3}, true},
            {"a polygon of left-out points only", {0, 1, -3, 7, 8, -10, 1, 2, -4}, true},
            {"the lowest entry", {0, 1, INT32_MIN, 2, 3, -1}, true},
            {"every point left out", {5, 6, -8}, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        FbxMesh* byCalls = FbxMesh::Create(manager, "calls");
        byCalls->InitControlPoints(5);
        const int32_t limit = byCalls->GetControlPointsCount();
        // Begun before the first entry is looked at, so a list whose points are all left out still
        // makes one empty polygon.
        byCalls->BeginPolygon(-1, -1, -1, true);
        bool leftOutByCalls = false;
        for (size_t i = 0; i < row.entries.size(); ++i) {
            const int32_t v = row.entries[i];
            // INT32_MIN has no positive counterpart in 32 bits, so negating it would overflow. It
            // is given a point far above the limit instead and is left out.
            const int32_t point = v >= 0 ? v : (v == INT32_MIN ? INT32_MAX - 1 : -v - 1);
            if (point < limit) byCalls->AddPolygon(point, -1);
            else leftOutByCalls = true;
            // The sign of the entry decides, not whether its point was kept. Nothing is begun
            // after the last entry, or a list ending in a closing entry would gain an empty
            // polygon.
            if (v < 0 && i + 1 < row.entries.size()) byCalls->BeginPolygon(-1, -1, -1, true);
        }
        FbxMesh* atOnce = FbxMesh::Create(manager, "once");
        atOnce->InitControlPoints(5);
        bool leftOut = false;
        // Leaving points out is not a failure: the call still answers true and reports it through
        // leftOut.
        ASSERT_TRUE(atOnce->SetPolygonsFromVertexList(row.entries.data(), row.entries.size(), limit, leftOut));
        EXPECT_EQ(leftOut, row.leftOut);
        EXPECT_EQ(leftOutByCalls, row.leftOut);
        EXPECT_EQ(MeshPolyList(*atOnce), MeshPolyList(*byCalls));
        ASSERT_EQ(atOnce->GetPolygonCount(), byCalls->GetPolygonCount());
        EXPECT_EQ(atOnce->GetPolygonVertexCount(), byCalls->GetPolygonVertexCount());
        for (int32_t p = 0; p < atOnce->GetPolygonCount(); ++p) {
            EXPECT_EQ(atOnce->PolygonFirstVertexIndex(p), byCalls->PolygonFirstVertexIndex(p)) << p;
            EXPECT_EQ(atOnce->GetPolygonGroup(p), byCalls->GetPolygonGroup(p)) << p;
        }
        ASSERT_NE(atOnce->GetLayer(0), nullptr);
        EXPECT_EQ(atOnce->GetLayerCount(), byCalls->GetLayerCount());
    }

    // Refused, nothing changed, where the calls would do more than make polygons: a mesh with polygons already, and
    // a layer whose material element takes every polygon's index.
    const int32_t entries[] = {0, 1, -3};
    bool leftOut = false;
    FbxMesh* made = Make(3, {{0, 1, 2}});
    EXPECT_FALSE(made->SetPolygonsFromVertexList(entries, std::size(entries), 3, leftOut));
    EXPECT_EQ(made->GetPolygonCount(), 1);
    FbxMesh* indexed = FbxMesh::Create(manager, "indexed");
    indexed->InitControlPoints(3);
    indexed->CreateLayer();
    ASSERT_NE(indexed->AddMaterialElement(), nullptr);
    EXPECT_FALSE(indexed->SetPolygonsFromVertexList(entries, std::size(entries), 3, leftOut));
    EXPECT_EQ(indexed->GetPolygonCount(), 0);
}

TEST_F(MeshPolyEnv, SettingsCopyAndVertexTable)
{
    FbxMesh* cube = FbxMesh::CreateTestMesh(manager);
    cube->SetPreviewDivisionLevels(-3);
    cube->SetRenderDivisionLevels(4);
    cube->SetBoundaryRule(-3);
    cube->SetSmoothness(-2);
    cube->SetPreserveHardEdges(true);
    // Negative preview levels are raised to 0, while the boundary rule and the smoothness keep
    // their negative values.
    EXPECT_EQ(cube->GetPreviewDivisionLevels(), 0);
    EXPECT_EQ(cube->GetRenderDivisionLevels(), 4);
    EXPECT_EQ(cube->GetBoundaryRule(), -3);
    // Built before the copy is made, so that the copy's 12 edges show that edges are copied too.
    cube->BuildEdgeArray();

    FbxMesh* copy = FbxMesh::Create(manager, "copy");
    copy->Copy(*cube);
    EXPECT_EQ(MeshPolyList(*copy), MeshPolyList(*cube));
    EXPECT_EQ(copy->EdgeCount(), 12);
    EXPECT_EQ(copy->GetControlPointsCount(), 8);
    EXPECT_EQ(copy->GetRenderDivisionLevels(), 4);
    EXPECT_EQ(copy->GetSmoothness(), -2);
    EXPECT_TRUE(copy->GetPreserveHardEdges());

    FbxNull* other = FbxNull::Create(manager, "null");
    FbxMesh* untouched = FbxMesh::Create(manager, "u");
    // Copying from an object that is not a mesh changes no polygons and still returns the target.
    EXPECT_EQ(&untouched->Copy(*other), untouched);
    EXPECT_EQ(untouched->GetPolygonCount(), 0);

    FbxControlPointVertexTable table;
    cube->FillControlPointVertexTable(table);
    ASSERT_EQ(table.GetCount(), 8);
    EXPECT_TRUE(table.HasEntries());
    ASSERT_NE(table.GetList(0), nullptr);
    // The lists hold positions in the flat vertex list, not polygon numbers. Point 0 is the first
    // corner of face 0 (0), the last of face 3 (12 + 3 = 15) and the second of face 5 (20 + 1 =
    // 21).
    EXPECT_EQ(std::vector<int32_t>(table.GetList(0)->begin(), table.GetList(0)->end()),
              (std::vector<int32_t>{0, 15, 21}));
    EXPECT_EQ(table.GetAt(0, 2), 21);
    // A position past the end of the list answers 0, which is also a valid entry, so the list's
    // count has to tell the two apart.
    EXPECT_EQ(table.GetAt(0, 3), 0);
    EXPECT_EQ(table.GetList(8), nullptr);
    EXPECT_FALSE(table.CreateLists(0));

    // Vertices outside the control points are listed nowhere.
    FbxMesh* broken = Make(2, {{0, 1000000000, 1, -5}});
    FbxControlPointVertexTable brokenTable;
    broken->FillControlPointVertexTable(brokenTable);
    ASSERT_EQ(brokenTable.GetCount(), 2);
    // Point 1 occurs once. The huge index and -5 neither enlarge the table nor land in another
    // point's list.
    EXPECT_EQ(brokenTable.GetList(1)->GetCount(), 1);

    cube->Compact();
    EXPECT_EQ(cube->GetPolygonVertexCount(), 24);
}

} // namespace
