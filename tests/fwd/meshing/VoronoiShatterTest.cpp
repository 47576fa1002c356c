// The shatter generator: cut planes, cutting, grouping and the emitted shell
// pieces, checked against what the geometry must satisfy (closed pieces,
// kept outer area, repeatable builds) rather than against its own code.

#include "FwdTestSupport.h"

#include "d3d11/IndexBuffer.h"
#include "d3d11/StructuredBuffer.h"
#include "fwd/familybase/BaseGeometry.h"
#include "fwd/geometry/VoronoiShatterPrimitiveGenerator.h"
#include "resource/ObjectLayer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <map>
#include <memory>
#include <set>
#include <tuple>
#include <vector>

namespace {

using Tessarine::Fwd::VoronoiShatterPrimitiveGenerator;
using Shatter = VoronoiShatterPrimitiveGenerator;
namespace Resource = Tessarine::TessarineResource;

// An object layer made of points and polygons, as a model reader leaves it.
struct ShatterTestLayer : Resource::ObjectLayer {
    ShatterTestLayer() : ObjectLayer(nullptr) { SetPolygonData(std::make_unique<Resource::LayerPolygonData>()); }
    void Draw(void*, void*, void*) override {}
    void AddPoint(float x, float y, float z)
    {
        Resource::PointSkinRecord point{};
        point.m_position[0] = x;
        point.m_position[1] = y;
        point.m_position[2] = z;
        m_pointSkin.push_back(point);
    }
    void AddPolygon(std::vector<int32_t> corners)
    {
        Resource::LayerPolygonData::Polygon polygon{};
        polygon.m_numCorners = int32_t(corners.size());
        polygon.m_firstCorner = m_polygonData->GetNumCorners();
        m_polygonData->m_polygons.push_back(polygon);
        for (int32_t corner : corners) {
            m_polygonData->m_pointIndices.push_back(corner);
            m_polygonData->m_uv0.insert(m_polygonData->m_uv0.end(), {0.25f, 0.75f});
        }
    }
};

// A closed cube from -1 to 1 whose faces share their corners, wound outwards.
std::unique_ptr<ShatterTestLayer> ShatterClosedCube()
{
    auto layer = std::make_unique<ShatterTestLayer>();
    for (int i = 0; i < 8; ++i) layer->AddPoint(i & 1 ? 1.f : -1.f, i & 2 ? 1.f : -1.f, i & 4 ? 1.f : -1.f);
    const std::vector<std::vector<int32_t>> faces = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4},
                                                     {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
    for (const auto& face : faces) layer->AddPolygon(face);
    return layer;
}

using ShatterFloat3 = Shatter::Float3;

double ShatterTriangleArea(const ShatterFloat3& a, const ShatterFloat3& b, const ShatterFloat3& c)
{
    const double ux = b.x - a.x, uy = b.y - a.y, uz = b.z - a.z;
    const double vx = c.x - a.x, vy = c.y - a.y, vz = c.z - a.z;
    const double cx = uy * vz - uz * vy, cy = uz * vx - ux * vz, cz = ux * vy - uy * vx;
    return 0.5 * std::sqrt(cx * cx + cy * cy + cz * cz);
}

double ShatterOuterArea(const Shatter::Output& output)
{
    double area = 0;
    for (size_t t = 0; t < output.m_outerIndices.size(); t += 3)
        area += ShatterTriangleArea(output.m_positions[output.m_outerIndices[t]],
                                    output.m_positions[output.m_outerIndices[t + 1]],
                                    output.m_positions[output.m_outerIndices[t + 2]]);
    return area;
}

// The centroid-table entry a vertex carries.
uint32_t ShatterEntryOf(const Shatter::Output& output, uint32_t vertex)
{
    return uint32_t(output.m_chunkRecords[4 * vertex]) | uint32_t(output.m_chunkRecords[4 * vertex + 1]) << 16;
}

Shatter::Output ShatterBuild(int shape, uint32_t cuts, uint32_t seed, float thickness = 0.04f)
{
    Shatter shatter;
    auto cube = ShatterClosedCube();
    if (shape == 0) shatter.BuildSphere(cuts, seed);
    else if (shape == 1) shatter.BuildBox(cuts, seed);
    else shatter.BuildFromMesh(*cube, cuts, seed);
    shatter.GroupPieces(0, 0, seed);
    Shatter::Output output;
    shatter.BuildOutput(thickness, output);
    return output;
}

TEST(VoronoiShatterTest, PlanesDependOnlyOnSeedAndIndex)
{
    Shatter few, many;
    few.GenerateCutPlanes(3, 77);
    many.GenerateCutPlanes(40, 77);
    ASSERT_EQ(few.m_planeCount, 3u);
    for (uint32_t i = 0; i < 3; ++i)
        EXPECT_EQ(std::memcmp(&few.m_planes[i], &many.m_planes[i], sizeof(Shatter::Plane)), 0) << i;

    for (uint32_t i = 0; i < many.m_planeCount; ++i) {
        const Shatter::Plane& plane = many.m_planes[i];
        EXPECT_NEAR(plane.nx * plane.nx + plane.ny * plane.ny + plane.nz * plane.nz, 1.0, 1e-5);
    }
    // Values stay inside [0, 1) and [-1, 1) over many keys.
    for (uint32_t key = 0; key < 5000; ++key) {
        const float u = Shatter::Unit(key);
        ASSERT_GE(u, 0.0f);
        ASSERT_LE(u, 1.0f);
    }
    EXPECT_NE(Shatter::Hash(0), Shatter::Hash(1));
}

TEST(VoronoiShatterTest, PlaneSideBitsComeFromTheFirstCorner)
{
    // One square across x = 0, then a triangle whose first corner lies on it.
    ShatterTestLayer layer;
    layer.AddPoint(-1, -1, 0);
    layer.AddPoint(1, -1, 0);
    layer.AddPoint(1, 1, 0);
    layer.AddPoint(-1, 1, 0);
    layer.AddPoint(0, -1, 1);
    layer.AddPolygon({0, 1, 2, 3});
    layer.AddPolygon({4, 2, 3});
    Shatter shatter;
    shatter.BuildFromMesh(layer, 0, 0);
    ASSERT_EQ(shatter.m_polygons.GetCount(), 2);
    shatter.m_planes.reset(new Shatter::Plane[1]{{1, 0, 0, 0}});
    shatter.m_planeCount = 1;
    shatter.ApplyCuts();

    // The square splits in two; its right half (x > 0) is on the positive side.
    int positiveSquareHalves = 0, squareHalves = 0;
    for (const auto& polygon : shatter.m_polygons) {
        float sumX = 0;
        bool touchesApex = false; // halves of the triangle
        for (uint32_t k = 0; k < polygon.m_numCorners; ++k) {
            const uint32_t v = shatter.m_polygonVertices[int32_t(polygon.m_firstCorner + k)];
            sumX += shatter.m_vertices[int32_t(v)].x;
            touchesApex |= std::fabs(shatter.m_vertices[int32_t(v)].z - 1.0f) < 1e-6f;
        }
        const bool bit = (polygon.m_mask[0] & 1u) != 0;
        if (touchesApex || polygon.m_numCorners != 4) {
            EXPECT_FALSE(bit) << "a first corner on the plane gives no side";
            continue;
        }
        ++squareHalves;
        EXPECT_EQ(bit, sumX > 0);
        positiveSquareHalves += bit;
    }
    EXPECT_EQ(squareHalves, 2);
    // The triangle splits at its corner on the plane into two triangles
    // that still cover it (no part of the surface is dropped).
    double triangleArea = 0;
    int triangleHalves = 0;
    for (const auto& polygon : shatter.m_polygons) {
        const auto corner = [&](uint32_t k) {
            return shatter.m_vertices[int32_t(shatter.m_polygonVertices[int32_t(polygon.m_firstCorner + k)])];
        };
        bool apex = false;
        for (uint32_t k = 0; k < polygon.m_numCorners; ++k) apex |= corner(k).z > 0.5f;
        if (!apex) continue;
        ++triangleHalves;
        EXPECT_EQ(polygon.m_numCorners, 3u);
        for (uint32_t k = 2; k < polygon.m_numCorners; ++k)
            triangleArea += ShatterTriangleArea(corner(0), corner(k - 1), corner(k));
    }
    EXPECT_EQ(triangleHalves, 2);
    EXPECT_NEAR(triangleArea, ShatterTriangleArea({0, -1, 1}, {1, 1, 0}, {-1, 1, 0}), 1e-5);
    EXPECT_EQ(positiveSquareHalves, 1);
    // The split vertices lie on the plane and are shared by both halves.
    EXPECT_EQ(shatter.m_vertices.GetCount(), 5 + 2);
    for (int32_t v = 5; v < shatter.m_vertices.GetCount(); ++v) EXPECT_FLOAT_EQ(shatter.m_vertices[v].x, 0.0f);
}

TEST(VoronoiShatterTest, PiecesAreClosedShells)
{
    struct Case {
        uint32_t cuts, seed;
    };
    for (const Case c : {Case{1, 3}, Case{6, 11}, Case{20, 5}}) {
        SCOPED_TRACE(testing::Message() << c.cuts << " cuts, seed " << c.seed);
        const Shatter::Output output = ShatterBuild(2, c.cuts, c.seed);
        ASSERT_FALSE(output.m_outerIndices.empty());
        // Per piece, every undirected edge (by end positions) of the outer,
        // inner and wall triangles together is used exactly twice.
        using Point = std::tuple<float, float, float>;
        std::map<std::tuple<uint32_t, Point, Point>, int> uses;
        std::set<uint32_t> pieces;
        for (const auto* list : {&output.m_outerIndices, &output.m_innerIndices}) {
            for (size_t t = 0; t < list->size(); t += 3) {
                const uint32_t piece = ShatterEntryOf(output, (*list)[t]);
                pieces.insert(piece);
                for (int e = 0; e < 3; ++e) {
                    const ShatterFloat3 a = output.m_positions[(*list)[t + e]];
                    const ShatterFloat3 b = output.m_positions[(*list)[t + (e + 1) % 3]];
                    Point pa{a.x, a.y, a.z}, pb{b.x, b.y, b.z};
                    if (pb < pa) std::swap(pa, pb);
                    ++uses[{piece, pa, pb}];
                }
            }
        }
        int wrong = 0;
        for (const auto& [edge, count] : uses) wrong += count != 2;
        EXPECT_EQ(wrong, 0);
        EXPECT_GT(pieces.size(), 1u);
        // The outer surface is the cube's, whatever the cuts.
        EXPECT_NEAR(ShatterOuterArea(output), 24.0, 24.0 * 1e-4);
    }
}

TEST(VoronoiShatterTest, OuterAreaIsTheShapes)
{
    // The box's faces are flat, so the cut pieces cover exactly its area.
    for (const uint32_t cuts : {1u, 8u, 30u}) {
        const Shatter::Output output = ShatterBuild(1, cuts, 9);
        EXPECT_NEAR(ShatterOuterArea(output), 24.0, 24.0 * 1e-4) << cuts;
    }
    // The sphere's quads are not flat: the pieces stay within 0.5% of the
    // uncut polygon sphere's area.
    const Shatter::Output uncut = ShatterBuild(0, 0, 0);
    const Shatter::Output cut = ShatterBuild(0, 12, 4);
    EXPECT_NEAR(ShatterOuterArea(uncut), 4 * 3.14159265, 0.05);
    EXPECT_NEAR(ShatterOuterArea(cut), ShatterOuterArea(uncut), ShatterOuterArea(uncut) * 5e-3);
}

TEST(VoronoiShatterTest, EqualSeedsGiveEqualPieces)
{
    const Shatter::Output a = ShatterBuild(0, 15, 42), b = ShatterBuild(0, 15, 42), c = ShatterBuild(0, 15, 43);
    auto same = [](const Shatter::Output& x, const Shatter::Output& y) {
        auto bytes = [](const auto& v1, const auto& v2) {
            return v1.size() == v2.size() &&
                   std::memcmp(v1.data(), v2.data(), v1.size() * sizeof(v1[0])) == 0;
        };
        return bytes(x.m_positions, y.m_positions) && bytes(x.m_normals, y.m_normals) &&
               bytes(x.m_outerIndices, y.m_outerIndices) && bytes(x.m_innerIndices, y.m_innerIndices) &&
               bytes(x.m_centroidTable, y.m_centroidTable) && bytes(x.m_chunkRecords, y.m_chunkRecords);
    };
    EXPECT_TRUE(same(a, b));
    EXPECT_FALSE(same(a, c));
}

TEST(VoronoiShatterTest, WallsAndInsetFollowThickness)
{
    const float thickness = 0.1f;
    const Shatter::Output output = ShatterBuild(2, 5, 2, thickness);
    ASSERT_EQ(output.m_positions.size() % 4, 0u);
    for (size_t q = 0; q < output.m_positions.size() / 4; ++q) {
        const ShatterFloat3 p = output.m_positions[4 * q], n = output.m_normals[4 * q];
        const ShatterFloat3 inset = output.m_positions[4 * q + 1];
        // inset = 0.99 P - g n with g in [T/2, T)
        const float g = -((inset.x - 0.99f * p.x) * n.x + (inset.y - 0.99f * p.y) * n.y +
                          (inset.z - 0.99f * p.z) * n.z);
        EXPECT_GE(g, thickness * 0.5f - 1e-5f);
        EXPECT_LT(g, thickness + 1e-5f);
        EXPECT_EQ(std::memcmp(&output.m_positions[4 * q + 2], &p, sizeof(p)), 0);
        EXPECT_EQ(std::memcmp(&output.m_positions[4 * q + 3], &inset, sizeof(p)), 0);
        const float length = std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z);
        EXPECT_NEAR(length, 1.0f, 1e-5f);
    }
    // Every outer vertex of the uncut cube faces away from the centre.
    for (const uint32_t index : output.m_outerIndices) {
        const ShatterFloat3 p = output.m_positions[index], n = output.m_normals[index];
        EXPECT_GT(p.x * n.x + p.y * n.y + p.z * n.z, 0.0f);
    }
}

TEST(VoronoiShatterTest, GroupingFillsTheCentroidTable)
{
    // By cuts: every piece is its own cluster, its centroid listed twice.
    {
        Shatter shatter;
        shatter.BuildBox(6, 1);
        shatter.GroupPieces(0, 99, 1);
        Shatter::Output output;
        shatter.BuildOutput(0.04f, output);
        const int32_t pieces = shatter.m_pieces.GetCount();
        ASSERT_EQ(shatter.m_clusterCentres.GetCount(), pieces);
        ASSERT_EQ(output.m_centroidTable.size(), size_t(8 * pieces));
        for (int32_t p = 0; p < pieces; ++p) {
            const float* cluster = &output.m_centroidTable[4 * size_t(p)];
            const float* piece = &output.m_centroidTable[4 * size_t(pieces + p)];
            EXPECT_EQ(std::memcmp(cluster, piece, 12), 0);
            EXPECT_EQ(cluster[3], -1.0f);
            EXPECT_EQ(piece[3], float(p));
        }
        // Polygons are sorted by mask, one piece per distinct mask.
        std::set<std::vector<uint32_t>> masks;
        for (const auto& polygon : shatter.m_polygons) masks.insert({polygon.m_mask, polygon.m_mask + 8});
        EXPECT_EQ(masks.size(), size_t(pieces));
    }
    // By points: more clusters than pieces leaves some clusters empty at the
    // origin; each piece joins a cluster whose centre is the mean of its pieces.
    {
        Shatter shatter;
        shatter.BuildSphere(3, 5);
        const uint32_t clusters = 40;
        shatter.GroupPieces(1, clusters, 5);
        ASSERT_EQ(shatter.m_clusterCentres.GetCount(), int32_t(clusters));
        std::vector<int> members(clusters, 0);
        for (const auto& piece : shatter.m_pieces) ++members[piece.m_cluster];
        int empty = 0;
        for (uint32_t k = 0; k < clusters; ++k) {
            if (members[k]) continue;
            ++empty;
            const auto& centre = shatter.m_clusterCentres[int32_t(k)];
            EXPECT_EQ(centre.x, 0.0f);
            EXPECT_EQ(centre.y, 0.0f);
            EXPECT_EQ(centre.z, 0.0f);
        }
        EXPECT_GT(empty, 0);
    }
}

TEST(VoronoiShatterTest, PlanesPastTheMaskDoNotSeparatePieces)
{
    // 256 planes that miss the cube, then four that cut it: the last four
    // still cut polygons but set no side bits, so the cube stays one piece.
    auto cube = ShatterClosedCube();
    Shatter shatter;
    shatter.BuildFromMesh(*cube, 0, 0);
    const uint32_t planes = Shatter::kMaskBits + 4;
    shatter.m_planes.reset(new Shatter::Plane[planes]);
    shatter.m_planeCount = planes;
    for (uint32_t i = 0; i < Shatter::kMaskBits; ++i) shatter.m_planes[i] = {0, 0, 1, 100};
    shatter.m_planes[Shatter::kMaskBits] = {1, 0, 0, 0.1f};
    shatter.m_planes[Shatter::kMaskBits + 1] = {0, 1, 0, -0.2f};
    shatter.m_planes[Shatter::kMaskBits + 2] = {0, 0, 1, 0.3f};
    shatter.m_planes[Shatter::kMaskBits + 3] = {0.6f, 0.8f, 0, 0};
    shatter.ApplyCuts();
    EXPECT_GT(shatter.m_polygons.GetCount(), 12);
    shatter.GroupPieces(0, 0, 0);
    EXPECT_EQ(shatter.m_pieces.GetCount(), 1);
    Shatter::Output output;
    shatter.BuildOutput(0.02f, output);
    EXPECT_NEAR(ShatterOuterArea(output), 24.0, 1e-3);
    // One piece of a closed surface has no walls: the inner list mirrors the outer.
    EXPECT_EQ(output.m_innerIndices.size(), output.m_outerIndices.size());
}

TEST(VoronoiShatterTest, CentroidEntriesKeepTheirHighBits)
{
    struct Case {
        uint32_t entry;
        uint16_t low, high;
    };
    for (const Case c : {Case{5, 5, 0}, Case{65535, 65535, 0}, Case{65536, 0, 1}, Case{70000, 4464, 1}}) {
        uint16_t record[4] = {9, 9, 9, 9};
        Shatter::PackCentroidEntry(c.entry, record);
        EXPECT_EQ(record[0], c.low) << c.entry;
        EXPECT_EQ(record[1], c.high) << c.entry;
        EXPECT_EQ(record[2], 0);
        EXPECT_EQ(record[3], 0);
    }
}

TEST(VoronoiShatterTest, BadMeshesBuildNothingOrSkipPolygons)
{
    ShatterTestLayer noPolygons;
    noPolygons.SetPolygonData(nullptr);
    noPolygons.AddPoint(0, 0, 0);
    Shatter shatter;
    shatter.BuildFromMesh(noPolygons, 4, 1);
    EXPECT_EQ(shatter.m_vertices.GetCount(), 0);
    shatter.GroupPieces(0, 0, 0);
    Shatter::Output output;
    shatter.BuildOutput(0.04f, output);
    EXPECT_TRUE(output.m_positions.empty());

    // A polygon naming a point past the list is refused; the rest is kept.
    auto cube = ShatterClosedCube();
    cube->AddPolygon({0, 1, 99});
    cube->AddPolygon({-3, 1, 2});
    Shatter kept;
    kept.BuildFromMesh(*cube, 0, 0);
    EXPECT_EQ(kept.m_polygons.GetCount(), 6);
}

class VoronoiShatterGpuTest : public TessTest::DrawGpuFixture {};

TEST_F(VoronoiShatterGpuTest, CreatesGeometriesAndBuffers)
{
    Shatter shatter;
    shatter.BuildBox(4, 8);
    shatter.GroupPieces(0, 0, 8);
    Shatter::Output expected;
    {
        Shatter twin;
        twin.BuildBox(4, 8);
        twin.GroupPieces(0, 0, 8);
        twin.BuildOutput(0.05f, expected);
    }
    using Tessarine::Core::Ref;
    Ref<Tessarine::Fwd::BaseGeometry> shell, cut;
    Ref<Tessarine::D3D11::StructuredBuffer> shellIndices, cutIndices, positions, normals, uvs, chunkIndices, chunks;
    ASSERT_TRUE(shatter.BuildGeometry(shell.Put(), cut.Put(), shellIndices.Put(), cutIndices.Put(), positions.Put(),
                                      normals.Put(), uvs.Put(), chunkIndices.Put(), chunks.Put(), 0.05f));
    const uint32_t vertices = uint32_t(expected.m_positions.size());
    EXPECT_EQ(shell->m_vertexCount, vertices);
    EXPECT_EQ(cut->m_vertexCount, vertices);
    EXPECT_EQ(shell->m_primitiveCount, expected.m_outerIndices.size() / 3);
    EXPECT_EQ(cut->m_primitiveCount, expected.m_innerIndices.size() / 3);
    ASSERT_EQ(shell->m_streams.GetCount(), 5);
    EXPECT_EQ(positions->GetElementCount(), vertices);
    EXPECT_EQ(positions->GetElementSize(), 16u);
    EXPECT_EQ(chunkIndices->GetElementSize(), 8u);
    EXPECT_EQ(chunks->GetElementCount(), expected.m_centroidTable.size() / 4);

    // The per-vertex chunk records read back as uploaded.
    const auto* records = static_cast<const uint16_t*>(chunkIndices->LockDebugBuffer());
    ASSERT_NE(records, nullptr);
    EXPECT_EQ(std::memcmp(records, expected.m_chunkRecords.data(), expected.m_chunkRecords.size() * 2), 0);
    chunkIndices->GetDebugBuffer()->Unlock();
}

} // namespace
