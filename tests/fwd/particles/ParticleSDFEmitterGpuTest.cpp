// The SDF emitter on the GPU, seen alone: a box mesh becomes a distance
// volume and the emitter's births walk its voxels. Against the box's
// analytic distance, voxels clearly inside get a particle, voxels clearly
// outside none (the band of one voxel around the surface may go either
// way); volume sides that are not powers of two are walked whole; sides
// out of range fall back to 64 with a record; without "Respawn Enabled"
// the budget is emitted once.

#include "ParticleBirthTestSupport.h"
#include "support/LogCapture.h"
#include "support/MeshDistanceReference.h"

#include "fwd/objectbase/ObjectNodeInput.h"
#include "fwd/particles/ParticleGPUSDFEmitterNode.h"

#include <algorithm>
#include <cmath>
#include <set>
#include <tuple>

namespace TessTest {
namespace {

using SDFEmitter = Fwd::ParticleGPUSDFEmitterNode;
constexpr uint32_t kSDFParticles = 1024;

// Signed distance from p to the box of centre c and half sizes h.
float SDFBoxDistance(const float p[3], const Vec3& c, const Vec3& h)
{
    float outside = 0.0f, inside = -1e9f;
    for (int k = 0; k < 3; ++k) {
        const float q = std::fabs(p[k] - c[k]) - h[k];
        outside += std::max(q, 0.0f) * std::max(q, 0.0f);
        inside = std::max(inside, q);
    }
    return outside > 0.0f ? std::sqrt(outside) : inside;
}

class ParticleSDFEmitterGpuTest : public ParticleBirthGpuFixture {
protected:
    void SetUp() override
    {
        ParticleBirthGpuFixture::SetUp();
        MakeParticleBuffers(kSDFParticles);
        m_emitter = std::make_unique<SDFEmitter>();
        ASSERT_NE(m_emitter->GetActiveShader(), nullptr);
        PrepareEmitter(*m_emitter, kSDFParticles);
        m_emitter->m_emissionRate.SetValue(1.0f);
        m_emitter->m_life.SetValue(50.0f);
        m_emitter->m_lifeRandomness.SetValue(0.0f);
        m_emitter->m_randomness.SetValue(0.0f);
        m_record.m_vertexBuffer = m_mesh.Make(m_box.PositionFloat4s());
        m_record.m_vertexNormalBuffer = m_mesh.Make(m_box.NormalFloat4s());
        m_record.m_triangleIndexBuffer = m_mesh.MakeIndices(m_box.indices);
        m_record.m_triangleCount = uint32_t(m_box.indices.size() / 3);
        m_record.m_vertexCount = uint32_t(m_box.positions.size());
        m_box.Bounds(m_record.m_bounds);
    }
    void TearDown() override
    {
        m_emitter.reset();
        ParticleBirthGpuFixture::TearDown();
    }
    std::vector<BirthFloat4> EmitStep(bool keepEmissionCounter)
    {
        Step(
                *m_emitter, [&] { m_emitter->EmitFromInstance(m_context.get(), m_set, m_record); },
                keepEmissionCounter);
        return Positions();
    }

    const Vec3 m_centre{0.3f, -0.2f, 0.1f}, m_half{1.0f, 0.8f, 0.9f};
    TriangleMesh m_box = MeshBox(m_centre, m_half);
    TestMesh m_mesh;
    Fwd::ObjectInstanceData m_record;
    std::unique_ptr<SDFEmitter> m_emitter;
};

TEST(ParticleSDFEmitterSizeTest, SidesOutsideTheRangeBecome64)
{
    const struct {
        int32_t asked, used;
    } cases[] = {{16, 16}, {20, 20}, {256, 256}, {15, 64}, {257, 64}, {100000, 64}, {0, 64}, {-3, 64}};
    for (const auto& c : cases) EXPECT_EQ(SDFEmitter::ValidVolumeSide(c.asked), c.used) << c.asked;
    LogCapture log(true);
    SDFEmitter emitter;
    emitter.SetVolumeSize(100000, 32, 16);
    EXPECT_EQ(emitter.m_volumeWidth, 64);
    EXPECT_EQ(emitter.m_volumeHeight, 32);
    EXPECT_EQ(emitter.m_volumeDepth, 16);
    size_t records = 0;
    for (const LogRecord& r : log.Records()) records += r.message.find("is outside 16-256") != std::string::npos;
    EXPECT_EQ(records, 1u) << "one record, for the width";
    EXPECT_TRUE(log.Contains("SDF Width 100000 is outside 16-256: 64 is used"));
}

TEST_F(ParticleSDFEmitterGpuTest, BirthsFillTheBoxInsideOnlyVoxelByVoxel)
{
    // Sides 16 (a power of two) and 20 (not one: masks would skip x = 4..15).
    for (int32_t width : {16, 20}) {
        SCOPED_TRACE(width);
        m_emitter->SetVolumeSize(width, 16, 16);
        m_emitter->m_worldMatrix.m[3][0] = 2.0f; // the emitter's own transform comes last
        const int32_t size[3] = {width, 16, 16};
        const uint32_t voxels = uint32_t(width * 16 * 16);
        // The volume's cube: 1.05 x the largest half extent + 0.1 around the box.
        const float half = 1.05f * 1.0f + 0.1f;
        const float voxelSize = 2.0f * half / 16.0f;
        std::set<std::tuple<int, int, int>> born;
        for (uint32_t first = 0; first < voxels; first += kSDFParticles) {
            const auto positions = EmitStep(first > 0);
            for (const BirthFloat4& p : positions) {
                if (p.w <= 0.0f) continue;
                EXPECT_FLOAT_EQ(p.w, 50.0f);
                int v[3];
                const float world[3] = {p.x - 2.0f, p.y, p.z};
                for (int k = 0; k < 3; ++k) {
                    const float f = ((world[k] - m_centre[k]) / half + 1.0f) * 0.5f * float(size[k]);
                    v[k] = int(std::lround(f));
                    ASSERT_NEAR(f, float(v[k]), 1e-3f) << "a birth lies on a voxel corner";
                }
                const uint32_t serial = uint32_t(v[0] + size[0] * (v[1] + 16 * v[2]));
                EXPECT_GE(serial, first);
                EXPECT_LT(serial, first + kSDFParticles) << "the step's serials only";
                EXPECT_TRUE(born.insert({v[0], v[1], v[2]}).second) << "one birth per voxel";
            }
        }
        uint32_t mustBeBorn = 0;
        for (int z = 0; z < 16; ++z)
            for (int y = 0; y < 16; ++y)
                for (int x = 0; x < width; ++x) {
                    const int v[3] = {x, y, z};
                    float p[3];
                    for (int k = 0; k < 3; ++k) p[k] = m_centre[k] + half * (2.0f * v[k] / size[k] - 1.0f);
                    const float d = SDFBoxDistance(p, m_centre, m_half);
                    const bool wasBorn = born.count({x, y, z}) > 0;
                    if (d < -voxelSize) {
                        ++mustBeBorn;
                        EXPECT_TRUE(wasBorn) << x << "," << y << "," << z << " is inside by " << -d;
                    } else if (d > voxelSize) {
                        EXPECT_FALSE(wasBorn) << x << "," << y << "," << z << " is outside by " << d;
                    }
                }
        EXPECT_GT(mustBeBorn, 500u);
    }
}

TEST_F(ParticleSDFEmitterGpuTest, RespawnDisabledEmitsTheBudgetOnce)
{
    m_emitter->SetVolumeSize(16, 16, 16);
    m_emitter->m_maxParticleCount.SetValue(64.0f);
    for (uint32_t respawn : {1u, 0u}) {
        SCOPED_TRACE(respawn);
        m_emitter->m_respawn = respawn;
        uint32_t total = 0;
        // Serials 0 to 1,023 lie on the cube's first layers, outside the box:
        // start deeper by stepping through them first.
        for (int step = 0; step < 24; ++step) total += Born(EmitStep(step > 0));
        EXPECT_EQ(total > 64u, respawn != 0u) << total << ": without respawn the budget is emitted once";
    }
}

} // namespace
} // namespace TessTest
