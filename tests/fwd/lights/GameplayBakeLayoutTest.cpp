// The light baker's layout on the CPU: the scan grid, the bake-set views,
// the atlas packing of a 12-quad room (rectangles inside the map and apart),
// a packing that cannot succeed stopping with a record, the split of shared
// vertices per bake set, and the LogLuv texels read back.
#include "fwd/lights/GameplayBakeLayout.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>

using namespace Tessarine;
using namespace TessTest;
namespace Bake = Tessarine::Fwd::GameplayBake;

namespace {

TEST(GameplayBakeLayout, TheScanGridStretchesAlongTheLongerSide)
{
    const struct {
        float x, z;
        uint32_t columns, rows;
    } cases[] = {
        {4.0f, 1.0f, 16, 4}, {1.0f, 1.0f, 8, 8}, {1.0f, 16.0f, 4, 16}, {1.5f, 1.0f, 8, 8}, {2.0f, 0.0f, 16, 4},
        {0.0f, 0.0f, 8, 8},
    };
    for (const auto& c : cases) {
        const float lo[3] = {-c.x, 0, -c.z}, hi[3] = {c.x, 1, c.z};
        uint32_t columns = 0, rows = 0;
        Bake::ChooseScanGrid(lo, hi, columns, rows);
        EXPECT_EQ(columns, c.columns) << c.x << " x " << c.z;
        EXPECT_EQ(rows, c.rows) << c.x << " x " << c.z;
    }
}

TEST(GameplayBakeLayout, BakeSetViewsLookAlongTheirDirectionOverTheWholeLevel)
{
    const float lo[3] = {-2, 0, -1}, hi[3] = {2, 2, 1};
    // Index 0 looks down (+z up), 8 along +x, 9 along -z, 10 along -x, 11 along +z.
    const struct {
        uint32_t index;
        float point[3];
        float projected[2];
    } cases[] = {
        {0, {2, 1, 0}, {1.0f, 0.5f}},  {0, {0, 1, 1}, {0.5f, 0.75f}}, {8, {0, 2, -1}, {0.75f, 0.75f}},
        {9, {-2, 1, 0}, {1.0f, 0.5f}}, {10, {0, 1, 1}, {0.75f, 0.5f}}, {11, {2, 0, 0}, {1.0f, 0.25f}},
    };
    for (const auto& c : cases) {
        const Core::Matrix44 m = Bake::BakeSetViewProjection(c.index, lo, hi);
        float clip[4];
        for (int k = 0; k < 4; ++k)
            clip[k] = c.point[0] * m.m[0][k] + c.point[1] * m.m[1][k] + c.point[2] * m.m[2][k] + m.m[3][k];
        EXPECT_NEAR(clip[0] / clip[3] * 0.5f + 0.5f, c.projected[0], 1e-5f) << c.index;
        EXPECT_NEAR(clip[1] / clip[3] * 0.5f + 0.5f, c.projected[1], 1e-5f) << c.index;
        EXPECT_GT(clip[2], 0.0f) << "in front of the bake camera";
    }
}

TEST(GameplayBakeLayout, PackNodesFitExactlySplitAlongTheLargerRestAndRefuse)
{
    Bake::LightmapPackNode root;
    root.m_rect[2] = 16, root.m_rect[3] = 8;
    Bake::LightmapPackNode* a = root.Insert(4, 8, 0);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->m_id, 0);
    EXPECT_EQ(a->m_rect[0], 0);
    EXPECT_EQ(a->m_rect[2], 4);
    EXPECT_EQ(a->m_rect[3], 8);
    Bake::LightmapPackNode* b = root.Insert(12, 8, 1);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->m_rect[0], 4);
    EXPECT_EQ(root.Insert(1, 1, 2), nullptr) << "the map is full";
    Bake::LightmapPackNode small;
    small.m_rect[2] = small.m_rect[3] = 4;
    EXPECT_EQ(small.Insert(5, 1, 0), nullptr);
}

// A closed room of 4 x 2 x 2 made of 12 quads (two per side), facing in.
std::vector<Bake::BakeTriangle> Room(std::vector<float>& normals)
{
    std::vector<Bake::BakeTriangle> triangles;
    auto quad = [&](const float o[3], const float u[3], const float v[3]) {
        const float n[3] = {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]};
        for (int t = 0; t < 2; ++t) {
            Bake::BakeTriangle tri;
            const float corners[2][3][2] = {{{0, 0}, {1, 0}, {1, 1}}, {{0, 0}, {1, 1}, {0, 1}}};
            for (int c = 0; c < 3; ++c)
                for (int k = 0; k < 3; ++k) tri.m_corners[c][k] = o[k] + corners[t][c][0] * u[k] + corners[t][c][1] * v[k];
            triangles.push_back(tri);
            normals.insert(normals.end(), n, n + 3);
        }
    };
    for (float x : {-2.0f, 0.0f}) {
        const float floorO[3] = {x, 0, -1}, floorU[3] = {0, 0, 2}, floorV[3] = {2, 0, 0};
        quad(floorO, floorU, floorV); // up
        const float ceilO[3] = {x, 2, -1}, ceilU[3] = {2, 0, 0}, ceilV[3] = {0, 0, 2};
        quad(ceilO, ceilU, ceilV); // down
        const float backO[3] = {x, 0, 1}, backU[3] = {2, 0, 0}, backV[3] = {0, 2, 0};
        quad(backO, backU, backV); // -z
        const float frontO[3] = {x, 0, -1}, frontU[3] = {0, 2, 0}, frontV[3] = {2, 0, 0};
        quad(frontO, frontU, frontV); // +z
    }
    for (float y : {0.0f, 1.0f}) {
        const float leftO[3] = {-2, y, -1}, leftU[3] = {0, 1, 0}, leftV[3] = {0, 0, 2};
        quad(leftO, leftU, leftV); // +x
        const float rightO[3] = {2, y, -1}, rightU[3] = {0, 0, 2}, rightV[3] = {0, 1, 0};
        quad(rightO, rightU, rightV); // -x
    }
    return triangles;
}

TEST(GameplayBakeLayout, ARoomOfTwelveQuadsPacksItsBakeSetsApart)
{
    std::vector<float> normals;
    std::vector<Bake::BakeTriangle> room = Room(normals);
    ASSERT_EQ(room.size(), 24u);
    const float lo[3] = {-2, 0, -1}, hi[3] = {2, 2, 1};
    std::array<Core::Matrix44, Bake::kBakeSetCount> views;
    for (uint32_t i = 0; i < Bake::kBakeSetCount; ++i) views[i] = Bake::BakeSetViewProjection(i, lo, hi);
    // Each triangle goes to the first view it faces; the ceiling faces none
    // and falls to the catch-all set.
    for (size_t t = 0; t < room.size(); ++t) {
        const float* n = &normals[t * 3];
        room[t].m_bakeSet = Bake::kCatchAllBakeSet;
        for (uint32_t i = 0; i < Bake::kBakeSetCount; ++i) {
            float d[3], up[3];
            Bake::BakeSetDirection(i, d, up);
            if (-(n[0] * d[0] + n[1] * d[1] + n[2] * d[2]) > 0.5f) {
                room[t].m_bakeSet = i + 1;
                break;
            }
        }
    }
    const std::set<uint32_t> sets = [&] {
        std::set<uint32_t> s;
        for (const auto& t : room) s.insert(t.m_bakeSet);
        return s;
    }();
    EXPECT_EQ(sets, (std::set<uint32_t>{1, 9, 10, 11, 12, 95}));

    const Bake::AtlasLayout atlas = Bake::LayoutBakeSets(room, views, 256, 256);
    ASSERT_TRUE(atlas.m_packed);
    // The ceiling's catch-all view looks along -x: seen edge on, it has no
    // extent there and gets no rectangle.
    ASSERT_EQ(atlas.m_layouts.size(), 5u);
    EXPECT_EQ(atlas.m_layoutIndex[Bake::kCatchAllBakeSet - 1], -1);
    for (size_t i = 1; i < atlas.m_layouts.size(); ++i)
        EXPECT_GE(atlas.m_layouts[i - 1].m_area, atlas.m_layouts[i].m_area);
    // Rectangles in texels, with their 2-texel borders, stay inside the map
    // and never overlap.
    std::vector<std::array<float, 4>> rects;
    for (const Bake::BakeSetLayout& l : atlas.m_layouts) {
        EXPECT_EQ(atlas.m_layoutIndex[size_t(l.m_bakeSet)], int32_t(&l - atlas.m_layouts.data()));
        const std::array<float, 4> r = {l.m_atlasOffset[0] * 256 - 2, l.m_atlasOffset[1] * 256 - 2,
                                        (l.m_atlasOffset[0] + l.m_atlasScale[0]) * 256 + 2,
                                        (l.m_atlasOffset[1] + l.m_atlasScale[1]) * 256 + 2};
        EXPECT_GE(std::min(r[0], r[1]), -1e-3f);
        EXPECT_LE(std::max(r[2], r[3]), 256.001f);
        EXPECT_GT(l.m_atlasScale[0], 0.0f);
        for (const auto& o : rects)
            EXPECT_TRUE(r[2] <= o[0] + 1e-3f || o[2] <= r[0] + 1e-3f || r[3] <= o[1] + 1e-3f || o[3] <= r[1] + 1e-3f)
                    << "bake set " << l.m_bakeSet << " overlaps another";
        rects.push_back(r);
    }
    // The top-down floor gets 1.5 times the texels per unit of a side wall
    // of the same projected extent along one axis.
    const Bake::BakeSetLayout& floor = atlas.m_layouts[size_t(atlas.m_layoutIndex[0])];
    const Bake::BakeSetLayout& back = atlas.m_layouts[size_t(atlas.m_layoutIndex[10])];
    EXPECT_NEAR(floor.m_atlasScale[0] / floor.m_projectedSize[0] / (back.m_atlasScale[0] / back.m_projectedSize[0]), 1.5f,
                0.05f);
    // Every corner of the walls and the floor lands inside its own rectangle.
    for (const Bake::BakeTriangle& t : room)
        for (const auto& corner : t.m_corners) {
            if (t.m_bakeSet == Bake::kCatchAllBakeSet) continue;
            float uv[2];
            Bake::LightmapCoordinate(atlas, t.m_bakeSet, corner, uv);
            const Bake::BakeSetLayout& l = atlas.m_layouts[size_t(atlas.m_layoutIndex[t.m_bakeSet - 1])];
            for (int a = 0; a < 2; ++a) {
                EXPECT_GE(uv[a], l.m_atlasOffset[a] - 1e-5f);
                EXPECT_LE(uv[a], l.m_atlasOffset[a] + l.m_atlasScale[a] + 1e-5f);
            }
        }
}

TEST(GameplayBakeLayout, BakeSetsThatCannotFitStopWithARecordNamingTheMapSize)
{
    // Tall thin strips: after 100 shrinking attempts each still needs its
    // 4-texel border, and 96 borders cannot share an 8 x 8 map.
    std::vector<Bake::BakeTriangle> triangles;
    std::array<Core::Matrix44, Bake::kBakeSetCount> views;
    for (uint32_t i = 0; i < Bake::kBakeSetCount; ++i) {
        Bake::BakeTriangle t = {{{-0.5f, -0.5f, 0}, {0.5f, -0.5f, 0}, {0, 0.5f, 0}}, i + 1};
        triangles.push_back(t);
    }
    LogCapture log(true);
    const Bake::AtlasLayout atlas = Bake::LayoutBakeSets(triangles, views, 8, 8);
    EXPECT_FALSE(atlas.m_packed);
    EXPECT_EQ(atlas.m_attempts, 100u);
    ASSERT_EQ(atlas.m_layouts.size(), 96u);
    // Equal areas keep their bake-set order.
    for (size_t k = 0; k < atlas.m_layouts.size(); ++k) EXPECT_EQ(atlas.m_layouts[k].m_bakeSet, int32_t(k));
    bool recorded = false;
    for (const LogRecord& r : log.Records())
        recorded = recorded || r.message.find("8 x 8 light map") != std::string::npos;
    EXPECT_TRUE(recorded);

    // Twelve of them fit a 16 x 16 map only after shrinking.
    triangles.resize(12);
    const Bake::AtlasLayout shrunk = Bake::LayoutBakeSets(triangles, views, 16, 16);
    EXPECT_TRUE(shrunk.m_packed);
    EXPECT_GT(shrunk.m_attempts, 1u);
}

TEST(GameplayBakeLayout, VerticesSharedAcrossBakeSetsAreSplit)
{
    // Two triangles share the edge 1-2: the first in bake set 3, the second
    // in 7; a third triangle has no bake set and is dropped.
    const std::vector<float> positions = {0, 0, 0, 1, 0, 0, 0, 1, 0, 1, 1, 0, 5, 5, 5};
    const std::vector<uint32_t> indices = {0, 1, 2, 1, 3, 2, 2, 3, 4};
    std::vector<Bake::BakeTriangle> tris = {{{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, 3}, {{{1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, 7}};
    std::array<Core::Matrix44, Bake::kBakeSetCount> views;
    const Bake::AtlasLayout atlas = Bake::LayoutBakeSets(tris, views, 64, 64);
    ASSERT_TRUE(atlas.m_packed);
    const Bake::BakedGeometry baked = Bake::BuildBakedGeometry(atlas, positions, indices, {3, 7, 0});
    // Vertices 0 and 3 stay single, 1 and 2 are split, 4 is unused.
    EXPECT_EQ(baked.m_sourceVertex, (std::vector<uint32_t>{0, 1, 1, 2, 2, 3}));
    EXPECT_EQ(baked.m_bakeSet, (std::vector<uint32_t>{3, 7, 3, 7, 3, 7}));
    EXPECT_EQ(baked.m_indices, (std::vector<uint32_t>{0, 2, 4, 1, 5, 3}));
    EXPECT_EQ(baked.m_sourceTriangle, (std::vector<uint32_t>{0, 1}));
    // The copies of vertex 1 carry different light-map coordinates.
    EXPECT_NE(baked.m_lightmapUV[2], baked.m_lightmapUV[4]);
}

TEST(GameplayBakeLayout, LogLuvTexelsDecodeToTheirColourAfter8BitStorage)
{
    const float colours[][3] = {{1, 1, 1}, {0.5f, 0.25f, 0.125f}, {4, 0.5f, 0.1f}, {0.02f, 0.03f, 0.05f}, {0, 1, 0}};
    for (const auto& c : colours) {
        const std::array<float, 4> texel = Bake::EncodeLogLuv(c);
        float stored[4];
        for (int k = 0; k < 4; ++k) stored[k] = std::round(std::clamp(texel[size_t(k)], 0.0f, 1.0f) * 255.0f) / 255.0f;
        const std::array<float, 3> back = Bake::DecodeLogLuv(stored);
        for (int k = 0; k < 3; ++k)
            EXPECT_NEAR(back[size_t(k)], c[k], 0.06f * std::max(c[0], std::max(c[1], c[2])) + 0.003f)
                    << c[0] << "," << c[1] << "," << c[2] << " channel " << k;
    }
}

// The scan's cameras stand inside the level, and off the plane of a flat
// or thin one (where a camera on the plane would see it edge on); the
// heading of t = 0 looks along +z, of t = 0.5 120 degrees on.
TEST(GameplayBakeLayout, ScanEyesStandInsideTheLevelAndOffAFlatOne)
{
    const struct {
        const char* m_name;
        float m_min[3], m_max[3];
        int m_flatAxis; // -1 for none
    } cases[] = {
            {"room", {-1, 0, -1}, {1, 2, 1}, -1},
            {"floor", {-1, 0, -1}, {1, 0, 1}, 1},
            {"wall", {-1, -1, 0}, {1, 1, 0}, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.m_name);
        // Every position of an 8 x 8 grid, lowest and highest eyes.
        for (int i = 0; i < 64; ++i)
            for (float t : {0.0f, 1.0f}) {
                const float u = float(i % 8) / 7.0f, v = float(i / 8) / 7.0f;
                float eye[3];
                Bake::ScanEye(u, v, t, c.m_min, c.m_max, eye);
                for (int k = 0; k < 3; ++k) {
                    if (k == c.m_flatAxis) {
                        EXPECT_GT(std::fabs(eye[k] - c.m_min[k]), 0.05f) << k;
                    } else {
                        EXPECT_GT(eye[k], c.m_min[k]) << k;
                        EXPECT_LT(eye[k], c.m_max[k]) << k;
                    }
                }
            }
    }
    // A point ahead of the eye lands in the middle of the view.
    const float lo[3] = {-1, 0, -1}, hi[3] = {1, 2, 1};
    for (const auto& [t, heading] : {std::pair{0.0f, 0.0f}, {0.5f, 2.0943951f}}) {
        float eye[3];
        Bake::ScanEye(0.5f, 0.5f, t, lo, hi, eye);
        const Tessarine::Core::Matrix44 m = Bake::ScanViewProjection(0.5f, 0.5f, t, lo, hi, 1.0f);
        const float p[3] = {eye[0] + 0.5f * std::sin(heading), eye[1], eye[2] + 0.5f * std::cos(heading)};
        float clip[4];
        for (int k = 0; k < 4; ++k) clip[k] = p[0] * m.m[0][k] + p[1] * m.m[1][k] + p[2] * m.m[2][k] + m.m[3][k];
        ASSERT_GT(clip[3], 0.0f) << t;
        EXPECT_NEAR(clip[0] / clip[3], 0.0f, 1e-4f) << t;
        EXPECT_NEAR(clip[1] / clip[3], 0.0f, 1e-4f) << t;
        EXPECT_GT(clip[2] / clip[3], 0.0f) << t;
        EXPECT_LT(clip[2] / clip[3], 1.0f) << t;
    }
}

} // namespace
