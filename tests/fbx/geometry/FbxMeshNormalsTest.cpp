/*
 * Checks the normals, tangents and binormals a mesh generates, on a unit cube, a triangle and
 * small planes whose correct directions are known, and on random polygons where just the length is
 * checked. A test builds a mesh, may add a smoothing or UV element to layer 0, runs the generator
 * and compares a copy of the direct array with expected vectors. Order matters: layer 0 must exist
 * first, the edge array must be built before smoothing by edge has an effect, and tangents need
 * normals and a UV set.
 */
#include <gtest/gtest.h>

#include "FbxMeshTestSupport.h"
#include <cmath>
#include <initializer_list>
#include <vector>

#include "sdk/fbx/core/FbxClassRecords.h"
#include "sdk/fbx/core/FbxManager.h"
#include "sdk/fbx/geometry/FbxGeometryValueTypes.h"
#include "sdk/fbx/geometry/FbxLayer.h"
#include "sdk/fbx/geometry/FbxLayerElement.h"
#include "sdk/fbx/geometry/FbxLayerElementArray.h"
#include "sdk/fbx/geometry/FbxMesh.h"

using namespace Tessarine::fbx;

namespace {

struct NormalsXyz {
    double x, y, z, w;
};

// Compares w as strictly as the direction, because tangents keep their handedness there and zero
// normals and zero tangents differ in it.
void NormalsExpectNear(const FbxVec4d& actual, const NormalsXyz& expected, const char* what, int index)
{
    SCOPED_TRACE(testing::Message() << what << " " << index);
    EXPECT_NEAR(actual.x, expected.x, 1e-9);
    EXPECT_NEAR(actual.y, expected.y, 1e-9);
    EXPECT_NEAR(actual.z, expected.z, 1e-9);
    EXPECT_NEAR(actual.w, expected.w, 1e-9);
}

// Copies the values out, so a result can still be compared after the mesh has generated again. A
// missing element gives an empty vector, which a size check turns into a test failure. An index
// array is not looked at.
std::vector<FbxVec4d> NormalsValues(const FbxVec4dChannel* element)
{
    std::vector<FbxVec4d> out;
    if (!element || !element->GetDirectArray()) return out;
    const FbxLayerChannelArray* direct = element->GetDirectArray();
    for (int32_t i = 0; i < direct->GetCount(); ++i) out.push_back(direct->GetVec4dAt(i));
    return out;
}

const FbxVec4dChannel* NormalsOf(FbxMesh* mesh)
{
    return mesh->GetLayer(0) ? mesh->GetLayer(0)->GetNormals() : nullptr;
}

// The test cube's corners on the unit cube, so that every face winds counter-clockwise seen from outside.
constexpr double kNormalsCorners[8][3] = {{0, 0, 1}, {1, 0, 1}, {0, 1, 1}, {1, 1, 1},
                                          {0, 1, 0}, {1, 1, 0}, {0, 0, 0}, {1, 0, 0}};
// The outward normal of each face of the cube, in polygon order.
constexpr NormalsXyz kNormalsFaces[6] = {{0, 0, 1, 1},  {0, 1, 0, 1}, {0, 0, -1, 1},
                                         {0, -1, 0, 1}, {1, 0, 0, 1}, {-1, 0, 0, 1}};

// The cube's corners are at 0 or 1, so (c - 0.5) * 2 is -1 or 1, and 1 / sqrt(3) makes the vector
// a unit. Corner 0 at (0, 0, 1) gives about (-0.577, -0.577, 0.577), the same direction as the sum
// of the normals of the three faces meeting there, which is what full smoothing should produce.
NormalsXyz NormalsCornerDiagonal(int point)
{
    const double s = 1.0 / std::sqrt(3.0);
    return {(kNormalsCorners[point][0] - 0.5) * 2 * s, (kNormalsCorners[point][1] - 0.5) * 2 * s,
            (kNormalsCorners[point][2] - 0.5) * 2 * s, 1};
}

class NormalsTest : public MeshTest::MeshEnv {
protected:
    // Moves the eight points of CreateTestMesh() and keeps its polygons, so kNormalsFaces depends
    // on that function's polygon order: polygon vertices 4p to 4p + 3 belong to face p.
    FbxMesh* Cube()
    {
        FbxMesh* mesh = FbxMesh::CreateTestMesh(manager);
        for (int i = 0; i < 8; ++i) {
            mesh->SetControlPointAt(FbxVec4d(kNormalsCorners[i][0], kNormalsCorners[i][1], kNormalsCorners[i][2]), i);
        }
        if (mesh->GetLayerCount() == 0) mesh->CreateLayer();
        return mesh;
    }

    // A mesh of the given points and polygons, with layer 0.
    FbxMesh* Mesh(std::initializer_list<NormalsXyz> points, std::initializer_list<std::vector<int32_t>> polygons)
    {
        FbxMesh* mesh = FbxMesh::Create(manager, "mesh");
        int32_t i = 0;
        for (const NormalsXyz& p : points) mesh->SetControlPointAt(FbxVec4d(p.x, p.y, p.z), i++);
        MeshTest::AddPolygons(*mesh, polygons);
        if (mesh->GetLayerCount() == 0) mesh->CreateLayer();
        return mesh;
    }

    // A smoothing element in layer 0 with the given direct values.
    static void Smoothing(FbxMesh* mesh, FbxLayerChannel::MappingInformationType mapping, std::vector<int32_t> values)
    {
        FbxIntChannel* smoothing = mesh->GetLayer(0)->SmoothingElement();
        if (!smoothing) smoothing = static_cast<FbxIntChannel*>(mesh->GetLayer(0)->CreateElementOfType(8));
        ASSERT_NE(smoothing, nullptr);
        smoothing->SetMappingMode(mapping);
        smoothing->SetReferenceMode(FbxLayerChannel::eDirect);
        // Replaces the values of an earlier call. The index array isn't touched, so a test that
        // fills it has to clear it itself.
        smoothing->GetDirectArray()->Clear();
        for (int32_t v : values) smoothing->GetDirectArray()->Add(&v, 10);
    }
};

// The triangle runs counter-clockwise seen from +z, so its normal is (0, 0, 1), and (0, 0, -1)
// when clockwise winding is asked for. Three corners on three control points give three normals
// under both mappings.
TEST_F(NormalsTest, TriangleFollowsTheWinding)
{
    for (const bool clockwise : {false, true}) {
        for (const bool byControlPoint : {false, true}) {
            SCOPED_TRACE(testing::Message() << "clockwise " << clockwise << " by control point " << byControlPoint);
            FbxMesh* mesh = Mesh({{0, 0, 0, 1}, {1, 0, 0, 1}, {0, 1, 0, 1}}, {{0, 1, 2}});
            ASSERT_TRUE(mesh->GenerateNormals(true, byControlPoint, clockwise));
            const FbxVec4dChannel* element = NormalsOf(mesh);
            ASSERT_NE(element, nullptr);
            EXPECT_EQ(element->GetMappingMode(),
                      byControlPoint ? FbxLayerChannel::eByVertice : FbxLayerChannel::eByPolygonVertex);
            EXPECT_EQ(element->GetReferenceMode(), FbxLayerChannel::eDirect);
            const std::vector<FbxVec4d> normals = NormalsValues(element);
            ASSERT_EQ(normals.size(), 3u);
            for (int i = 0; i < 3; ++i) NormalsExpectNear(normals[i], {0, 0, clockwise ? -1.0 : 1.0, 1}, "vertex", i);
            mesh->Destroy();
        }
    }
}

TEST_F(NormalsTest, OverwriteAndMissingLayer)
{
    FbxMesh* bare = FbxMesh::Create(manager, "bare");
    EXPECT_FALSE(bare->GenerateNormals(true, false, false));

    FbxMesh* mesh = Mesh({{0, 0, 0, 1}, {1, 0, 0, 1}, {0, 1, 0, 1}}, {{0, 1, 2}});
    ASSERT_TRUE(mesh->GenerateNormals(false, false, false));
    // The first argument is overwrite. Asking for the opposite winding makes a rewrite visible,
    // since z would turn to -1. Keeping existing normals still counts as success.
    EXPECT_TRUE(mesh->GenerateNormals(false, false, true)); // kept
    NormalsExpectNear(NormalsValues(NormalsOf(mesh))[0], {0, 0, 1, 1}, "kept", 0);
    EXPECT_TRUE(mesh->GenerateNormals(true, false, true)); // replaced
    NormalsExpectNear(NormalsValues(NormalsOf(mesh))[0], {0, 0, -1, 1}, "replaced", 0);
}

// Control point 3 is in no polygon. It still gets an entry, so the array stays parallel to the
// control points, and that entry is a zero vector with w = 1.
TEST_F(NormalsTest, UnusedControlPointHasNoNormal)
{
    FbxMesh* mesh = Mesh({{0, 0, 0, 1}, {1, 0, 0, 1}, {0, 1, 0, 1}, {5, 5, 5, 1}}, {{0, 1, 2}});
    ASSERT_TRUE(mesh->GenerateNormals(true, true, false));
    const std::vector<FbxVec4d> normals = NormalsValues(NormalsOf(mesh));
    ASSERT_EQ(normals.size(), 4u);
    NormalsExpectNear(normals[3], {0, 0, 0, 1}, "unused", 3);
}

// Runs one cube through the smoothing kinds. A vertex is expected to be either flat, with its own
// face's normal, or smoothed, with the diagonal of its corner. i / 4 is the face of polygon vertex
// i, since all six faces have four corners.
TEST_F(NormalsTest, CubeFlatSmoothedByPolygonAndByEdge)
{
    FbxMesh* mesh = Cube();
    // The by-edge steps below need this array: their values are matched to edges by position, so
    // 12 edges take 12 values.
    mesh->BuildEdgeArray();
    ASSERT_EQ(mesh->EdgeCount(), 12);

    // No smoothing: 24 normals, four equal per face.
    ASSERT_TRUE(mesh->GenerateNormals(true, false, false));
    std::vector<FbxVec4d> flat = NormalsValues(NormalsOf(mesh));
    ASSERT_EQ(flat.size(), 24u);
    for (int i = 0; i < 24; ++i) NormalsExpectNear(flat[i], kNormalsFaces[i / 4], "flat", i);

    // Every polygon smooth: each vertex takes its corner's diagonal.
    Smoothing(mesh, FbxLayerChannel::eByPolygon, {1, 1, 1, 1, 1, 1});
    ASSERT_TRUE(mesh->GenerateNormals(true, false, false));
    std::vector<FbxVec4d> smooth = NormalsValues(NormalsOf(mesh));
    ASSERT_EQ(smooth.size(), 24u);
    for (int i = 0; i < 24; ++i)
        NormalsExpectNear(smooth[i], NormalsCornerDiagonal(mesh->GetPolygonVertices()[i]), "smooth", i);

    // Only the first face smooth.
    Smoothing(mesh, FbxLayerChannel::eByPolygon, {1, 0, 0, 0, 0, 0});
    ASSERT_TRUE(mesh->GenerateNormals(true, false, false));
    // A polygon's flag governs that polygon's own vertices. Face 0 takes the full corner
    // diagonals, which include the unsmoothed neighbours' normals, while those neighbours stay
    // flat at the same corners.
    smooth = NormalsValues(NormalsOf(mesh));
    for (int i = 0; i < 24; ++i) {
        NormalsExpectNear(smooth[i],
                          i < 4 ? NormalsCornerDiagonal(mesh->GetPolygonVertices()[i]) : kNormalsFaces[i / 4],
                          "first face", i);
    }

    // The same through an index array: face 0 selects the value 1, the others the value 0.
    Smoothing(mesh, FbxLayerChannel::eByPolygon, {0, 1});
    FbxIntChannel* indexed = mesh->GetLayer(0)->SmoothingElement();
    indexed->SetReferenceMode(FbxLayerChannel::eIndexToDirect);
    for (const int32_t index : {1, 0, 0, 0, 0, 0}) indexed->GetIndexArray()->Add(&index, 10);
    ASSERT_TRUE(mesh->GenerateNormals(true, false, false));
    const std::vector<FbxVec4d> throughIndex = NormalsValues(NormalsOf(mesh));
    for (int i = 0; i < 24; ++i)
        NormalsExpectNear(throughIndex[i], {smooth[i].x, smooth[i].y, smooth[i].z, 1}, "indexed", i);
    // Smoothing() leaves the index array alone, so these six indices would otherwise stay on the
    // element during the by-edge steps.
    indexed->GetIndexArray()->Clear();
    indexed->SetReferenceMode(FbxLayerChannel::eDirect);

    // Every edge hard: the flat result.
    Smoothing(mesh, FbxLayerChannel::eByEdge, std::vector<int32_t>(12, 0));
    ASSERT_TRUE(mesh->GenerateNormals(true, false, false));
    std::vector<FbxVec4d> hard = NormalsValues(NormalsOf(mesh));
    ASSERT_EQ(hard.size(), 24u);
    for (int i = 0; i < 24; ++i) NormalsExpectNear(hard[i], kNormalsFaces[i / 4], "hard", i);

    // Edge 0 (control points 0 and 1) soft: its ends on the two faces that share it are smoothed.
    std::vector<int32_t> values(12, 0);
    values[0] = 1;
    Smoothing(mesh, FbxLayerChannel::eByEdge, values);
    ASSERT_TRUE(mesh->GenerateNormals(true, false, false));
    std::vector<FbxVec4d> soft = NormalsValues(NormalsOf(mesh));
    for (int i = 0; i < 24; ++i) {
        // Polygon vertices 0 and 1 are edge 0's ends on face 0, and 14 and 15 its ends on face 14
        // / 4 = 3. They get the diagonal of the whole corner, not the mean of the two faces: at
        // control point 0 that mean would be (0, -0.707, 0.707), but (-0.577, -0.577, 0.577) is
        // expected, so the third face counts as well.
        const bool smoothed = i == 0 || i == 1 || i == 14 || i == 15;
        NormalsExpectNear(soft[i],
                          smoothed ? NormalsCornerDiagonal(mesh->GetPolygonVertices()[i]) : kNormalsFaces[i / 4],
                          "soft edge", i);
    }

    // Every edge soft: the same as every polygon smooth.
    Smoothing(mesh, FbxLayerChannel::eByEdge, std::vector<int32_t>(12, 1));
    ASSERT_TRUE(mesh->GenerateNormals(true, false, false));
    soft = NormalsValues(NormalsOf(mesh));
    for (int i = 0; i < 24; ++i)
        NormalsExpectNear(soft[i], NormalsCornerDiagonal(mesh->GetPolygonVertices()[i]), "all soft", i);
    EXPECT_FALSE(mesh->IsEdgeBuildingActive());

    // Edge values follow the mesh's edge array: without one, no edge is soft.
    FbxMesh* unbuilt = Cube();
    Smoothing(unbuilt, FbxLayerChannel::eByEdge, std::vector<int32_t>(12, 1));
    // The twelve soft values have no edges to apply to. That isn't an error: the call succeeds
    // with flat normals.
    ASSERT_TRUE(unbuilt->GenerateNormals(true, false, false));
    hard = NormalsValues(NormalsOf(unbuilt));
    for (int i = 0; i < 24; ++i) NormalsExpectNear(hard[i], kNormalsFaces[i / 4], "no edges", i);
}

TEST_F(NormalsTest, CubeWindingTest)
{
    FbxMesh* mesh = Cube();
    EXPECT_FALSE(mesh->NormalsFollowCounterClockwise()); // no normals yet
    ASSERT_TRUE(mesh->GenerateNormals(true, true, true));
    EXPECT_FALSE(mesh->NormalsFollowCounterClockwise());
    // Needs the overwrite argument; without it the clockwise normals from the call above would be
    // kept and the winding test would stay false.
    ASSERT_TRUE(mesh->GenerateNormals(true, true, false));
    EXPECT_TRUE(mesh->NormalsFollowCounterClockwise());
    const std::vector<FbxVec4d> normals = NormalsValues(NormalsOf(mesh));
    ASSERT_EQ(normals.size(), 8u);
    for (int i = 0; i < 8; ++i) NormalsExpectNear(normals[i], NormalsCornerDiagonal(i), "corner", i);
}

// Both cubes have the same polygons, but mesh has flat normals and reference smoothed ones. At
// control point 0 the flat normals (-1, 0, 0), (0, -1, 0) and (0, 0, 1) average to the corner
// diagonal.
TEST_F(NormalsTest, SmoothingFromReference)
{
    FbxMesh* mesh = Cube();
    FbxMesh* reference = Cube();
    ASSERT_TRUE(mesh->GenerateNormals(true, false, false));
    Smoothing(reference, FbxLayerChannel::eByPolygon, {1, 1, 1, 1, 1, 1});
    ASSERT_TRUE(reference->GenerateNormals(true, false, false));

    FbxMesh* triangle = Mesh({{0, 0, 0, 1}, {1, 0, 0, 1}, {0, 1, 0, 1}}, {{0, 1, 2}});
    ASSERT_TRUE(triangle->GenerateNormals(true, false, false));
    // One triangle can't be matched to the cube's 24 polygon vertices. Both refusals must leave
    // the normals as they were, which the loop below checks.
    EXPECT_FALSE(mesh->SmoothNormalsFromReference(triangle));
    EXPECT_FALSE(mesh->SmoothNormalsFromReference(nullptr));
    std::vector<FbxVec4d> normals = NormalsValues(NormalsOf(mesh));
    for (int i = 0; i < 24; ++i) NormalsExpectNear(normals[i], kNormalsFaces[i / 4], "unchanged", i);

    // The reference's normals agree at every corner, so the flat normals are averaged per corner.
    ASSERT_TRUE(mesh->SmoothNormalsFromReference(reference));
    normals = NormalsValues(NormalsOf(mesh));
    for (int i = 0; i < 24; ++i)
        NormalsExpectNear(normals[i], NormalsCornerDiagonal(mesh->GetPolygonVertices()[i]), "averaged", i);
}

// Polygons reaching outside the control points add nothing and get zero normals and tangents; the good ones are
// unaffected, whatever the smoothing.
TEST_F(NormalsTest, VerticesOutsideTheControlPointsAreSkipped)
{
    // Polygon 1 names point 1000000000 and polygon 2 names -5. Polygons 0 and 3 are good and
    // between them use all four points, so by control point each of the four still gets (0, 0, 1).
    FbxMesh* mesh = Mesh({{0, 0, 0, 1}, {1, 0, 0, 1}, {1, 1, 0, 1}, {0, 1, 0, 1}},
                         {{0, 1, 2}, {0, 2, 1000000000}, {2, -5, 3}, {0, 2, 3}});
    FbxUVChannel* uvs = mesh->AddUVElement("map");
    ASSERT_NE(uvs, nullptr);
    uvs->SetMappingMode(FbxLayerChannel::eByVertice);
    for (int i = 0; i < 4; ++i) {
        const FbxVec4d p = mesh->GetControlPointAt(i);
        const FbxVec2d uv(p.x, p.y);
        uvs->GetDirectArray()->Add(&uv, 13);
    }
    mesh->BuildEdgeArray();
    const int32_t vertexCount = mesh->GetPolygonVertexCount();
    // True for polygon vertices 3 to 8: one corner out of range marks the whole polygon, so its
    // good corners are expected to be zero as well, for example vertex 3, which is point 0.
    auto bad = [&](int32_t vertex) {
        for (int32_t p = 0; p < mesh->GetPolygonCount(); ++p) {
            const int32_t first = mesh->PolygonFirstVertexIndex(p);
            if (vertex < first || vertex >= first + mesh->PolygonSize(p)) continue;
            for (int32_t k = 0; k < mesh->PolygonSize(p); ++k) {
                const int32_t point = mesh->GetPolygonVertex(p, k);
                if (point < 0 || point >= 4) return true;
            }
        }
        return false;
    };

    ASSERT_TRUE(mesh->GenerateNormals(true, true, false));
    std::vector<FbxVec4d> normals = NormalsValues(NormalsOf(mesh));
    ASSERT_EQ(normals.size(), 4u);
    for (int i = 0; i < 4; ++i) NormalsExpectNear(normals[i], {0, 0, 1, 1}, "by control point", i);

    // eNoMappingInformation stands for no smoothing element here. It has to come first, because an
    // element added by Smoothing() stays in the layer for the later passes.
    for (const auto mapping :
         {FbxLayerChannel::eNoMappingInformation, FbxLayerChannel::eByPolygon, FbxLayerChannel::eByEdge}) {
        SCOPED_TRACE(testing::Message() << "smoothing mapping " << mapping);
        if (mapping != FbxLayerChannel::eNoMappingInformation) {
            Smoothing(mesh, mapping,
                      std::vector<int32_t>(mapping == FbxLayerChannel::eByEdge ? mesh->EdgeCount() : 4, 1));
        }
        ASSERT_TRUE(mesh->GenerateNormals(true, false, false));
        normals = NormalsValues(NormalsOf(mesh));
        ASSERT_EQ(static_cast<int32_t>(normals.size()), vertexCount);
        for (int32_t i = 0; i < vertexCount; ++i) {
            // Skipped vertices keep their place, so the size still equals the polygon-vertex
            // count. A zero normal has w = 1, while a zero tangent below has w = 0.
            NormalsExpectNear(normals[i], bad(i) ? NormalsXyz{0, 0, 0, 1} : NormalsXyz{0, 0, 1, 1}, "by polygon vertex",
                              i);
        }
    }

    ASSERT_TRUE(mesh->GenerateTangents("map", true));
    const std::vector<FbxVec4d> tangents = NormalsValues(mesh->GetLayer(0)->TangentElement());
    ASSERT_EQ(static_cast<int32_t>(tangents.size()), vertexCount);
    for (int32_t i = 0; i < vertexCount; ++i) {
        NormalsExpectNear(tangents[i], bad(i) ? NormalsXyz{0, 0, 0, 0} : NormalsXyz{1, 0, 0, 1}, "tangent", i);
    }
}

// Random small meshes with degenerate polygons, repeated points and vertices outside the control points, under
// every smoothing kind: every normal and tangent stays finite and is unit or zero.
TEST_F(NormalsTest, RandomPolygonsStayBounded)
{
    uint32_t state = 12345;
    auto next = [&state](uint32_t range) {
        // A linear congruential step: the unsigned product wraps modulo 2^32, and the low eight
        // bits are dropped below because they repeat with short periods. next(n) gives 0 to n - 1,
        // and n must not be 0.
        state = state * 1664525u + 1013904223u;
        return static_cast<int32_t>((state >> 8) % range);
    };
    // Zero is accepted beside unit length because degenerate or skipped polygons have no
    // direction. The ASSERT returns from this lambda only, at the first value that isn't finite.
    auto bounded = [](const std::vector<FbxVec4d>& values, const char* what) {
        for (size_t i = 0; i < values.size(); ++i) {
            const FbxVec4d& v = values[i];
            ASSERT_TRUE(std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z)) << what << " " << i;
            const double length = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
            EXPECT_TRUE(length < 1e-12 || std::fabs(length - 1.0) < 1e-9) << what << " " << i << " " << length;
        }
    };
    for (int round = 0; round < 40; ++round) {
        SCOPED_TRACE(testing::Message() << "round " << round);
        FbxMesh* mesh = FbxMesh::Create(manager, "random");
        for (int i = 0; i < 6; ++i) mesh->SetControlPointAt(FbxVec4d(next(5), next(5), next(5)), i);
        for (int p = 0; p < 5; ++p) {
            mesh->BeginPolygon(-1, -1, -1, false);
            // A polygon gets 0 to 5 corners, and next(10) - 2 gives -2 to 7 while control points
            // are 0 to 5, so -2, -1, 6 and 7 fall outside.
            for (int k = next(6); k > 0; --k) mesh->AddPolygon(next(10) - 2);
            mesh->EndPolygon();
        }
        if (mesh->GetLayerCount() == 0) mesh->CreateLayer();
        mesh->BuildEdgeArray();
        const auto mapping = round % 3 == 0 ? FbxLayerChannel::eByPolygon : FbxLayerChannel::eByEdge;
        std::vector<int32_t> values;
        // The values don't fit the mesh: three for five polygons, or two more than there are
        // edges. Too few and too many must both be tolerated.
        for (int i = 0; i < (mapping == FbxLayerChannel::eByEdge ? mesh->EdgeCount() + 2 : 3); ++i) {
            values.push_back(next(2));
        }
        if (round % 3 != 2) Smoothing(mesh, mapping, values);
        ASSERT_TRUE(mesh->GenerateNormals(true, round % 5 == 4, round % 2 == 1));
        bounded(NormalsValues(NormalsOf(mesh)), "normal");
        // Tangents read the normals per polygon vertex.
        if (round % 5 == 4) {
            ASSERT_TRUE(mesh->GenerateNormals(true, false, false));
        }
        FbxUVChannel* uvs = mesh->AddUVElement("map");
        uvs->SetMappingMode(FbxLayerChannel::eByPolygonVertex);
        uvs->SetReferenceMode(FbxLayerChannel::eIndexToDirect);
        for (int i = 0; i < 4; ++i) {
            const FbxVec2d uv(next(3), next(3));
            uvs->GetDirectArray()->Add(&uv, 13);
        }
        for (int i = 0; i < mesh->GetPolygonVertexCount(); ++i) {
            // Gives -1 to 4 for four values: -1 marks an unmapped vertex and 4 is one past the
            // end. GenerateTangents() must still succeed.
            const int32_t index = next(6) - 1;
            uvs->GetIndexArray()->Add(&index, 10);
        }
        ASSERT_TRUE(mesh->GenerateTangents("map", true));
        bounded(NormalsValues(mesh->GetLayer(0)->TangentElement()), "tangent");
        bounded(NormalsValues(mesh->GetLayer(0)->BinormalElement()), "binormal");
        mesh->Destroy();
    }
}

// A plane in z = 0 with u along x (or mirrored, u along -x) and v along y: the tangent follows u with the
// handedness in w, the binormal follows v; quadrilaterals (fanned) and triangles alike.
TEST_F(NormalsTest, TangentsOnAUVMappedPlane)
{
    struct Row {
        bool mirrored;
        bool triangles;
    };
    for (const Row row : {Row{false, false}, Row{true, false}, Row{false, true}, Row{true, true}}) {
        SCOPED_TRACE(testing::Message() << "mirrored " << row.mirrored << " triangles " << row.triangles);
        FbxMesh* mesh = row.triangles
                                ? Mesh({{0, 0, 0, 1}, {1, 0, 0, 1}, {1, 1, 0, 1}, {0, 1, 0, 1}}, {{0, 1, 2}, {0, 2, 3}})
                                : Mesh({{0, 0, 0, 1}, {1, 0, 0, 1}, {1, 1, 0, 1}, {0, 1, 0, 1}}, {{0, 1, 2, 3}});
        ASSERT_TRUE(mesh->GenerateNormals(true, false, false));
        EXPECT_FALSE(mesh->GenerateTangents("map", true)); // no such UV set yet
        FbxUVChannel* uvs = mesh->AddUVElement("map");
        ASSERT_NE(uvs, nullptr);
        uvs->SetMappingMode(FbxLayerChannel::eByVertice);
        for (int i = 0; i < 4; ++i) {
            const FbxVec4d p = mesh->GetControlPointAt(i);
            const FbxVec2d uv(row.mirrored ? -p.x : p.x, p.y);
            uvs->GetDirectArray()->Add(&uv, 13);
        }
        ASSERT_TRUE(mesh->GenerateTangents("map", true));
        const FbxVec4dChannel* tangentElement = mesh->GetLayer(0)->TangentElement();
        const FbxVec4dChannel* binormalElement = mesh->GetLayer(0)->BinormalElement();
        ASSERT_NE(tangentElement, nullptr);
        ASSERT_NE(binormalElement, nullptr);
        EXPECT_STREQ(tangentElement->GetName(), "map");
        EXPECT_EQ(tangentElement->GetMappingMode(), FbxLayerChannel::eByPolygonVertex);
        const std::vector<FbxVec4d> tangents = NormalsValues(tangentElement);
        const std::vector<FbxVec4d> binormals = NormalsValues(binormalElement);
        ASSERT_EQ(tangents.size(), row.triangles ? 6u : 4u);
        ASSERT_EQ(binormals.size(), tangents.size());
        // With normal (0, 0, 1), the expected vectors satisfy binormal = cross(normal, tangent) *
        // w. Unmirrored, (0, 0, 1) x (1, 0, 0) = (0, 1, 0). Mirrored, the tangent is (-1, 0, 0),
        // the cross product (0, -1, 0), and w = -1 turns it back to (0, 1, 0), along v. Hence one
        // sign serves both x and w.
        const double sign = row.mirrored ? -1.0 : 1.0;
        for (size_t i = 0; i < tangents.size(); ++i) {
            NormalsExpectNear(tangents[i], {sign, 0, 0, sign}, "tangent", static_cast<int>(i));
            NormalsExpectNear(binormals[i], {0, 1, 0, 1}, "binormal", static_cast<int>(i));
        }
    }
}

// Two quadrilaterals meeting at x = 1, the second with mirrored u: the shared control points keep one tangent per
// handedness instead of averaging them away; without overwrite nothing changes.
TEST_F(NormalsTest, TangentsKeepMirroredSidesApart)
{
    FbxMesh* mesh = Mesh({{0, 0, 0, 1}, {1, 0, 0, 1}, {1, 1, 0, 1}, {0, 1, 0, 1}, {2, 0, 0, 1}, {2, 1, 0, 1}},
                         {{0, 1, 2, 3}, {1, 4, 5, 2}});
    ASSERT_TRUE(mesh->GenerateNormals(true, false, false));
    FbxUVChannel* uvs = mesh->AddUVElement("map");
    uvs->SetMappingMode(FbxLayerChannel::eByVertice);
    // u rises from 0 to 1 over the first quadrilateral and falls back to 0 over the second. The
    // shared points 1 and 2 therefore see tangents (1, 0, 0) and (-1, 0, 0), whose average would
    // be zero.
    const double us[6] = {0, 1, 1, 0, 0, 0};
    for (int i = 0; i < 6; ++i) {
        const FbxVec2d uv(us[i], mesh->GetControlPointAt(i).y);
        uvs->GetDirectArray()->Add(&uv, 13);
    }
    ASSERT_TRUE(mesh->GenerateTangentsForLayer(0, true));
    const std::vector<FbxVec4d> tangents = NormalsValues(mesh->GetLayer(0)->TangentElement());
    ASSERT_EQ(tangents.size(), 8u);
    for (int i = 0; i < 8; ++i)
        NormalsExpectNear(tangents[i], i < 4 ? NormalsXyz{1, 0, 0, 1} : NormalsXyz{-1, 0, 0, -1}, "tangent", i);

    // Without overwrite, layer 0's tangents stay.
    uvs->GetDirectArray()->Clear();
    // The UV values are gone, so regenerating could not give the eight tangents again; finding
    // them still there shows the layer was left alone.
    EXPECT_TRUE(mesh->GenerateTangentsForAllUVSets(false));
    EXPECT_EQ(NormalsValues(mesh->GetLayer(0)->TangentElement()).size(), 8u);
    EXPECT_FALSE(mesh->GenerateTangentsForLayer(3, true));
}

// Separates having nothing to do from lacking an input: a mesh with layers but no UV set succeeds,
// while no layers, no normals or a null element fails.
TEST_F(NormalsTest, TangentGenerationNeedsLayersAndNormals)
{
    FbxMesh* bare = FbxMesh::Create(manager, "bare");
    EXPECT_FALSE(bare->GenerateTangentsForAllUVSets(true));
    FbxMesh* mesh = Mesh({{0, 0, 0, 1}, {1, 0, 0, 1}, {0, 1, 0, 1}}, {{0, 1, 2}});
    EXPECT_TRUE(mesh->GenerateTangentsForAllUVSets(true)); // layers, but no UV set
    FbxUVChannel* uvs = mesh->AddUVElement("map");
    ASSERT_NE(uvs, nullptr);
    EXPECT_FALSE(mesh->GenerateTangentsForElement(uvs, 0, true)); // no normals in layer 0
    EXPECT_FALSE(mesh->GenerateTangentsForElement(nullptr, 0, true));
}

} // namespace
