// The light baker's visibility scan on the GPU, over a closed room (floor,
// ceiling, four walls, normals inwards) with a quad hidden under its floor:
// the room's twelve triangles are seen from the scan views inside it and
// become active, the hidden ones do not and get no bake set; each room
// surface goes to the first bake-set view it faces (the floor to a top-down
// set, each wall to its side's set) and the ceiling, which no view faces,
// to the catch-all set 95. Fourteen triangles leave a partial group of 64.
#include "FwdTestSupport.h"
#include "support/gpu/ReadBack.h"

#include "fwd/lights/GameplayBakeScan.h"
#include "fwd/geometry/TriangleOctree.h"
#include "fwd/render/BaseShader.h"
#include "fwd/render/MeshRenderElement.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <string>

using namespace TessTest;
namespace Bake = Tessarine::Fwd::GameplayBake;

namespace {

constexpr uint32_t kScanRecordWords = Fwd::TriangleOctree::kTriangleRecordSize / 4;

// A quad's four corners (counter-clockwise seen from where its normal
// points) and its normal, named.
struct RoomFace {
    const char* m_name;
    std::array<std::array<float, 3>, 4> m_corners;
    std::array<float, 3> m_normal;
    uint32_t m_bakeSet; // expected; 0 for a hidden face
};

const float kRoomLo = -0.8f, kRoomHi = 0.8f, kRoomFloor = -0.5f, kRoomCeiling = 0.7f;

const RoomFace kRoom[] = {
        {"floor",
         {{{kRoomLo, kRoomFloor, kRoomLo},
           {kRoomHi, kRoomFloor, kRoomLo},
           {kRoomHi, kRoomFloor, kRoomHi},
           {kRoomLo, kRoomFloor, kRoomHi}}},
         {0, 1, 0},
         1},
        {"ceiling",
         {{{kRoomLo, kRoomCeiling, kRoomLo},
           {kRoomLo, kRoomCeiling, kRoomHi},
           {kRoomHi, kRoomCeiling, kRoomHi},
           {kRoomHi, kRoomCeiling, kRoomLo}}},
         {0, -1, 0},
         95},
        {"wall +x",
         {{{kRoomHi, kRoomFloor, kRoomLo},
           {kRoomHi, kRoomCeiling, kRoomLo},
           {kRoomHi, kRoomCeiling, kRoomHi},
           {kRoomHi, kRoomFloor, kRoomHi}}},
         {-1, 0, 0},
         9},
        {"wall -x",
         {{{kRoomLo, kRoomFloor, kRoomLo},
           {kRoomLo, kRoomFloor, kRoomHi},
           {kRoomLo, kRoomCeiling, kRoomHi},
           {kRoomLo, kRoomCeiling, kRoomLo}}},
         {1, 0, 0},
         11},
        {"wall -z",
         {{{kRoomLo, kRoomFloor, kRoomLo},
           {kRoomLo, kRoomCeiling, kRoomLo},
           {kRoomHi, kRoomCeiling, kRoomLo},
           {kRoomHi, kRoomFloor, kRoomLo}}},
         {0, 0, 1},
         10},
        {"wall +z",
         {{{kRoomLo, kRoomFloor, kRoomHi},
           {kRoomHi, kRoomFloor, kRoomHi},
           {kRoomHi, kRoomCeiling, kRoomHi},
           {kRoomLo, kRoomCeiling, kRoomHi}}},
         {0, 0, -1},
         12},
        {"hidden under the floor",
         {{{-0.3f, -0.7f, -0.3f}, {0.3f, -0.7f, -0.3f}, {0.3f, -0.7f, 0.3f}, {-0.3f, -0.7f, 0.3f}}},
         {0, 1, 0},
         0},
};

class GameplayBakeScanGpuTest : public FwdGpuFixture {
protected:
    void TearDown() override
    {
        m_mesh.reset();
        FwdGpuFixture::TearDown();
    }

    std::unique_ptr<TestMesh> m_mesh;
    Fwd::MeshRenderData m_data;
    Fwd::MaterialShadingState m_material;
};

TEST_F(GameplayBakeScanGpuTest, TheRoomIsSeenAndSortedIntoBakeSetsAndTheHiddenQuadIsNot)
{
    const float background[4] = {0, 0, 0, 1};
    BeginFrame({0}, background);
    m_mesh = std::make_unique<TestMesh>();
    std::vector<float> points, normals;
    std::vector<uint32_t> corners;
    float lo[3] = {1e9f, 1e9f, 1e9f}, hi[3] = {-1e9f, -1e9f, -1e9f};
    for (const RoomFace& f : kRoom) {
        const uint32_t base = uint32_t(points.size() / 4);
        for (const auto& c : f.m_corners) {
            points.insert(points.end(), {c[0], c[1], c[2], 1.0f});
            normals.insert(normals.end(), {f.m_normal[0], f.m_normal[1], f.m_normal[2], 0.0f});
            for (int k = 0; k < 3; ++k) lo[k] = std::min(lo[k], c[size_t(k)]), hi[k] = std::max(hi[k], c[size_t(k)]);
        }
        corners.insert(corners.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
    }
    m_mesh->geometry.m_positions = m_mesh->Make(points);
    m_mesh->geometry.m_normals = m_mesh->Make(normals);
    m_mesh->geometry.m_indices = m_mesh->MakeIndices(corners);
    m_mesh->geometry.m_vertexCount = uint32_t(points.size() / 4);
    m_mesh->geometry.m_indexCount = uint32_t(corners.size());
    m_data.m_geometry = &m_mesh->geometry;
    m_data.m_material = &m_material;
    ASSERT_NE(m_manager->AddMeshRenderElement(m_context.get(), &m_data), nullptr);
    m_manager->PrepareFrame(m_context.get());
    m_context->m_world.SetIdentity();
    Fwd::TriangleOctree octree;
    octree.Build(m_context.get(), m_manager, nullptr, nullptr, false, true);
    ASSERT_EQ(octree.GetTriangleCount(), 14u);
    const std::vector<uint32_t> words = ReadBack<uint32_t>(octree.GetTriangleBuffer());
    ASSERT_GE(words.size(), 14u * kScanRecordWords);

    Tessarine::Core::Ref<Fwd::BaseShader> effect = Fwd::BaseShader::CreateFromEmbedded("GameplayLightBaker.fx");
    ASSERT_TRUE(effect);
    uint32_t columns = 0, rows = 0;
    Bake::ChooseScanGrid(lo, hi, columns, rows);
    Fwd::GameplayBakeScan scan;
    scan.Start(columns, rows, lo, hi, 32, 32);
    // Four positions a step: the 64 positions take 16 steps, the last of
    // which also makes the bake sets.
    uint32_t steps = 0;
    while (!scan.IsComplete() && steps < 20) {
        const bool last = scan.Step(m_context.get(), octree, effect.Get());
        ++steps;
        EXPECT_EQ(last, scan.IsComplete());
        if (!last) {
            EXPECT_EQ(scan.GetPassesDone(), 4 * steps);
        }
    }
    EXPECT_EQ(steps, 16u);
    EXPECT_EQ(scan.GetPassesDone(), 65u);
    Fwd::GameplayBakeScan::Results r;
    ASSERT_TRUE(scan.ReadBack(r));
    ASSERT_EQ(r.m_bakeSet.size(), 14u);

    // Each octree triangle's face, from its corners (grid space is the
    // octree's box [-1, 1]^3 mapped to [0, 1]^3).
    for (uint32_t t = 0; t < 14; ++t) {
        float c[3][3];
        std::memcpy(c, &words[size_t(t) * kScanRecordWords], 36);
        const RoomFace* face = nullptr;
        for (const RoomFace& f : kRoom) {
            bool all = true;
            for (const auto& corner : c) {
                bool any = false;
                for (const auto& p : f.m_corners)
                    any = any
                          || (std::fabs(corner[0] * 2 - 1 - p[0]) < 1e-4f && std::fabs(corner[1] * 2 - 1 - p[1]) < 1e-4f
                              && std::fabs(corner[2] * 2 - 1 - p[2]) < 1e-4f);
                all = all && any;
            }
            if (all) face = &f;
        }
        ASSERT_NE(face, nullptr) << t;
        SCOPED_TRACE(std::string(face->m_name) + " triangle " + std::to_string(t));
        EXPECT_EQ(r.m_bakeSet[t], face->m_bakeSet);
        EXPECT_EQ(r.m_active[t], face->m_bakeSet ? 1u : 0u);
    }
    scan.Release();
    octree.ReleaseBuffers();
    m_manager->ResetFrame();
}

} // namespace
