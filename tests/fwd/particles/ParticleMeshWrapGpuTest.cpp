// The geometry connection renderer over hand-placed particles seen by an
// orthographic camera: three particles 0.2 apart (slots 0 to 2) close into
// one triangle, a far one and two dead ones stay out; the distance band, the
// use amount and the links' lifetime decide what forms; what the renderer
// borrows goes back to the cache.

#include "ParticleLineTestSupport.h"

#include "fwd/particles/ParticleGPUMeshWrapRenderNode.h"

#include <algorithm>
#include <cmath>
#include <set>
#include <vector>

using namespace TessTest;
namespace MwRef = TessTest::LineReference;

namespace {

using MeshWrap = Fwd::ParticleGPUMeshWrapRenderNode;

// Runs the renderer one step at a time on the test device and reads its index, count, position,
// age and link buffers back to the CPU. SetUp gives it six particles, and Step hands over the
// buffers and triggers generation. Primitives then turns generated vertices back into particle
// slots, so results are compared as sets of slots, independent of the order the GPU wrote them in.
// The renderer keeps its links between steps, so a test that needs a fresh start makes a new one.
struct MeshWrapPosition {
    float x, y, z, w;
};

class ParticleMeshWrapGpuTest : public FwdGpuFixture {
protected:
    static constexpr uint32_t kSlots = 64;

    void SetUp() override
    {
        FwdGpuFixture::SetUp();
        const float black[4] = {0, 0, 0, 1};
        BeginFrame({0, 1}, black);
        m_context->m_world.SetIdentity();
        m_context->UpdateWorldProducts();
        m_particles.assign(6, MwRef::ConnectionParticle{});
        m_particles[0].position = {0.0f, 0.0f, 1.0f};
        m_particles[1].position = {0.2f, 0.0f, 1.0f};
        // 0.17320508 is 0.2 x sqrt(3) / 2, so the three sides are equal: sqrt(0.1^2 + 0.1732^2) =
        // 0.2, under the threshold of 0.3.
        m_particles[2].position = {0.1f, 0.17320508f, 1.0f};
        // Lies inside the triangle, about 0.11 from slots 0 and 1. Were dead particles not
        // skipped, this one would link and add lines to the expected sets.
        m_particles[3].position = {0.1f, 0.05f, 1.0f};
        m_particles[3].remaining = -1.0f; // dead
        m_particles[4].remaining = -1.0f;
        // The nearest live particle, slot 1, is sqrt(0.6^2 + 0.8^2) = 1.0 away, well past the
        // threshold.
        m_particles[5].position = {0.8f, -0.8f, 1.0f};
        m_buffers.Load(m_particles, kSlots);
        m_wrap = std::make_unique<MeshWrap>();
        m_wrap->m_worldMatrix.SetIdentity();
        m_wrap->m_distanceThreshold.SetValue(0.3f);
        m_wrap->m_connectionLifetime.SetValue(1.0f);
    }
    void TearDown() override
    {
        // The renderer goes first: its destructor gives borrowed buffers back to the cache, which
        // needs the device that the fixture's TearDown closes.
        m_wrap.reset();
        m_buffers.Clear();
        FwdGpuFixture::TearDown();
    }

    void Step(float delta = 0.1f)
    {
        // Set before the renderer runs, since links age by this step.
        m_context->m_deltaTime = delta;
        m_wrap->SetParticleBuffers(m_context.get(), &m_buffers.m_set);
        m_wrap->ExecutePostLighting(m_context.get(), m_manager);
    }

    // The particle a generated vertex stands for (by position).
    uint32_t SlotOfVertex(const std::vector<MeshWrapPosition>& positions, uint32_t v) const
    {
        for (uint32_t i = 0; i < m_particles.size(); ++i) {
            const auto& p = m_particles[i].position;
            if (std::fabs(positions[v].x - p[0]) < 1e-4f && std::fabs(positions[v].y - p[1]) < 1e-4f) return i;
        }
        // A vertex on no particle gets a number that is in no expected set, so it fails the
        // comparison instead of passing unnoticed.
        return 0xFFFFFFFFu;
    }

    // Unique primitives of n corners, as sorted particle slots.
    std::set<std::vector<uint32_t>> Primitives(D3D11::StructuredBuffer* indices, D3D11::StructuredBuffer* count,
                                               uint32_t corners)
    {
        std::set<std::vector<uint32_t>> out;
        if (!indices || !count) return out;
        const auto n = ReadStructuredBuffer<uint32_t>(count)[0];
        const auto list = ReadStructuredBuffer<uint32_t>(indices);
        const auto positions = ReadStructuredBuffer<MeshWrapPosition>(m_wrap->GetPositions());
        // The count buffer holds indices, not primitives: three lines give n = 6 and are read at k
        // = 0, 2 and 4. An incomplete primitive at the end is left out, and the list's own size
        // bounds the reads too.
        for (uint32_t k = 0; k + corners <= n && k + corners <= list.size(); k += corners) {
            std::vector<uint32_t> slots;
            for (uint32_t c = 0; c < corners; ++c) slots.push_back(SlotOfVertex(positions, list[k + c]));
            // Sorting makes the corner order irrelevant, so the same triangle found from different
            // particles becomes one entry of the set.
            std::sort(slots.begin(), slots.end());
            out.insert(slots);
        }
        return out;
    }

    std::vector<MwRef::ConnectionParticle> m_particles;
    ParticleLineBuffers m_buffers;
    std::unique_ptr<MeshWrap> m_wrap;
};

TEST_F(ParticleMeshWrapGpuTest, NeighboursCloseIntoLinesAndTriangles)
{
    Step();
    using Set = std::set<std::vector<uint32_t>>;
    // Slot 0 takes part like any other.
    EXPECT_EQ(Primitives(m_wrap->GetLineIndices(), m_wrap->GetLineCount(), 2), (Set{{0, 1}, {0, 2}, {1, 2}}));
    EXPECT_EQ(Primitives(m_wrap->GetTriangleIndices(), m_wrap->GetTriangleCount(), 3), (Set{{0, 1, 2}}));
    // Links kept with the lifetime as their age (less the step's nothing).
    const auto ages = ReadStructuredBuffer<float>(m_wrap->GetConnectionAges());
    EXPECT_NEAR(ages[0], 1.0f, 1e-5f);
    EXPECT_EQ(ages[5], 0.0f) << "the far particle has no link";
    const auto links = ReadStructuredBuffer<uint32_t>(m_wrap->GetConnections());
    // Ages are indexed by slot and links by slot x 4 + k, so slot 5 owns entries 20 to 23.
    for (uint32_t k = 0; k < 4; ++k) EXPECT_EQ(links[5 * 4 + k], 0xFFFFFFFFu);
    EXPECT_NE(links[0], 0xFFFFFFFFu);

    // A second step keeps the links and ages them by the step.
    Step(0.25f);
    EXPECT_NEAR(ReadStructuredBuffer<float>(m_wrap->GetConnectionAges())[0], 0.75f, 1e-5f);
    EXPECT_EQ(ReadStructuredBuffer<uint32_t>(m_wrap->GetConnections())[0], links[0]);
}

TEST_F(ParticleMeshWrapGpuTest, BandAndUseAmountDecideWhatForms)
{
    struct Case {
        const char* name;
        float minDistance, maxDistance, useAmount;
        size_t lines;
    };
    const Case cases[] = {
            {"inside", 0.0f, 0.3f, 1.0f, 3},
            {"min at max", 0.3f, 0.3f, 1.0f, 0},
            {"band below the spacing", 0.0f, 0.15f, 1.0f, 0},
            {"nothing offered", 0.0f, 0.3f, 0.0f, 0},
            {"first slot only", 0.0f, 0.3f, 1.0f / 256.0f, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Made anew for every case: with a lifetime of 1 and steps of 0.1, links of the case
        // before would live on and be counted here.
        m_wrap = std::make_unique<MeshWrap>();
        m_wrap->m_worldMatrix.SetIdentity();
        m_wrap->m_minDistanceThreshold.SetValue(c.minDistance);
        m_wrap->m_distanceThreshold.SetValue(c.maxDistance);
        m_wrap->m_particleUseAmount.SetValue(c.useAmount);
        m_wrap->m_connectionLifetime.SetValue(1.0f);
        Step();
        EXPECT_EQ(Primitives(m_wrap->GetLineIndices(), m_wrap->GetLineCount(), 2).size(), c.lines);
        if (c.lines == 0) {
            EXPECT_EQ(ReadStructuredBuffer<uint32_t>(m_wrap->GetTriangleCount())[0], 0u);
        }
    }
}

TEST_F(ParticleMeshWrapGpuTest, BorrowedBuffersGoBackToTheCache)
{
    const int before = LentStructuredBuffers();
    Step();
    const int held = LentStructuredBuffers();
    EXPECT_GT(held, before);
    // The links have to stay borrowed between steps, so the count is compared with the one after
    // the first step, not with the start.
    for (int frame = 0; frame < 3; ++frame) Step();
    EXPECT_EQ(LentStructuredBuffers(), held) << "steady steps borrow nothing more";
    m_wrap->ReleaseFrameResources();
    EXPECT_EQ(LentStructuredBuffers(), before);
    // Borrows again after the release, so that the destructor has something to give back.
    Step();
    m_wrap.reset();
    EXPECT_EQ(LentStructuredBuffers(), before);
}

} // namespace
