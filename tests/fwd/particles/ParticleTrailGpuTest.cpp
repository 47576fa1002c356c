// The trail renderer over hand-placed particles: ring lengths and index
// counts as tables; the rings grow as particles move, hold still when they
// do not, restart on respawn and add nothing without time passing; the
// drawable segments and their index patterns (lines, quads, tubes) match
// the CPU walk (ParticleLineReference.h); sorted quads run back to front;
// children act on the rings; thick trails and points are drawn where the
// particles went; and what the renderer borrows goes back to the cache.

#include "ParticleLineTestSupport.h"

#include "d3d11/DrawIndirectArgumentBuffer.h"
#include "d3d11/RenderTarget.h"
#include "fwd/fields/BaseObjectDeformerNode.h"
#include "fwd/particles/ParticleGPUAffectorNode.h"
#include "fwd/particles/ParticleGPUTrailRenderNode.h"

#include <algorithm>
#include <cstring>
#include <cmath>
#include <map>
#include <vector>

using namespace TessTest;
namespace TrRef = TessTest::LineReference;

namespace {

using Trail = Fwd::ParticleGPUTrailRenderNode;

// One record per particle slot: the ring position of its newest point and the spawn count that
// point was written with.
struct TrailInfoRecord {
    uint32_t lastPos, lastSpawn;
    float lastTime;
    uint32_t pad;
};
// The spawn count is kept with each point, so that points of an earlier life can be told from
// those of the present one in the same ring.
struct TrailPointRecord {
    uint32_t colour, spawn;
};
// time is the trail's clock when the point was written. Slot s owns the entries from s * length up
// to the next slot's, and an entry not yet written reads as NaN.
struct TrailPositionRecord {
    float x, y, z, time;
};

// Leaves the rings as they are and notes which buffers it was handed and how often, so the test
// can compare them with the trail's own.
class TrailRecordingAffector : public Fwd::ParticleGPUAffectorNode {
public:
    void ApplyAffector(Fwd::RenderContext*, Fwd::ParticleGPUBufferSet*) override {}
    void ApplyToTrails(Fwd::RenderContext*, D3D11::StructuredBuffer* positions,
                       D3D11::StructuredBuffer* points) override
    {
        m_positions = positions;
        m_points = points;
        ++m_calls;
    }
    D3D11::StructuredBuffer* m_positions = nullptr;
    D3D11::StructuredBuffer* m_points = nullptr;
    int m_calls = 0;
};

// Deforms nothing, which lets the test expect an unchanged copy, and notes whether it was offered
// anything besides positions.
class TrailRecordingDeformer : public Fwd::BaseObjectDeformerNode {
public:
    void DeformMesh(Fwd::RenderContext*, const Fwd::DeformerBuffers& buffers) override
    {
        m_positions = buffers.m_positions;
        m_others = buffers.m_normals || buffers.m_uvs || buffers.m_colours;
        ++m_calls;
    }
    D3D11::StructuredBuffer* m_positions = nullptr;
    bool m_others = false;
    int m_calls = 0;
};

// Three particles in 64 slots, moved by hand. Settings are made on m_trail before Update, and each
// Update is one simulation step whose results are then read back from the GPU.
class ParticleTrailGpuTest : public FwdGpuFixture {
protected:
    static constexpr uint32_t kSlots = 64;
    static constexpr float kStep = 0.1f;

    void SetUp() override
    {
        FwdGpuFixture::SetUp();
        const float black[4] = {0, 0, 0, 1};
        BeginFrame({-7, 0, 1}, black);
        m_trail = std::make_unique<Trail>();
        m_trail->m_flags |= 1;
        m_trail->m_trailVertices = 8;
        m_trail->m_sort = 0;
        m_trail->m_trailDecay.SetValue(1.0f); // no decay
        m_particles.assign(3, TrRef::ConnectionParticle{});
    }
    // The trail was given a pointer to the set inside m_buffers, so it is destroyed before those
    // buffers are cleared.
    void TearDown() override
    {
        m_trail.reset();
        m_buffers.Clear();
        FwdGpuFixture::TearDown();
    }

    // Particle 0 moves 0.1 along x per update, 1 stays, 2 moves along y.
    void Place(int update)
    {
        // Update 0 puts it at x = -0.8 and update 8 at x = 0.
        m_particles[0].position = {-0.8f + 0.1f * float(update), 0.2f, 1.0f};
        m_particles[1].position = {0.0f, -0.5f, 1.0f};
        m_particles[2].position = {0.5f, -0.6f + 0.1f * float(update), 1.0f};
    }

    // The particles are loaded and handed over before UpdateTrails, which reads them together with
    // the step set in the context. A step of 0 stands for a frame in which no time passes.
    void Update(int update, float step = kStep)
    {
        Place(update);
        m_buffers.Load(m_particles, kSlots);
        m_context->m_deltaTime = step;
        m_trail->SetParticleBuffers(m_context.get(), &m_buffers.m_set);
        m_trail->UpdateTrails(m_context.get(), m_manager);
    }

    std::vector<TrailInfoRecord> Info() { return ReadStructuredBuffer<TrailInfoRecord>(m_trail->GetInfo()); }
    std::vector<TrailPointRecord> Points() { return ReadStructuredBuffer<TrailPointRecord>(m_trail->GetPoints()); }
    std::vector<TrailPositionRecord> Positions()
    {
        return ReadStructuredBuffer<TrailPositionRecord>(m_trail->GetPointPositions());
    }
    // Indices the last update's draw takes (its indexed draw arguments).
    std::vector<uint32_t> DrawnIndices()
    {
        // Word 0 of the arguments is the index count. The output buffer is larger than what is
        // drawn, so the list is cut to that count, and the minimum keeps the resize from adding
        // made-up zeros.
        const auto words = ReadStructuredBuffer<uint32_t>(m_trail->GetIndexedDrawArguments()->GetTwin());
        auto all = ReadStructuredBuffer<uint32_t>(m_trail->GetOutputIndices());
        all.resize(std::min<size_t>(words[0], all.size()));
        return all;
    }

    std::vector<TrRef::ConnectionParticle> m_particles;
    ParticleLineBuffers m_buffers;
    std::unique_ptr<Trail> m_trail;
};

TEST(ParticleTrailRules, RingLengthsAndIndexCounts)
{
    struct Case {
        uint32_t capacity;
        int32_t requested;
        uint32_t length;
    };
    // The rows agree with a total of 4194304 points: 65536 slots leave 64 each, 1048576 leave 4.
    // The lower bound of 4 wins over that total, as the two largest capacities show, and it also
    // catches zero and negative requests.
    const Case rings[] = {
            {64, 32, 32},     {64, 4, 4},       {64, 3, 4},       {64, 0, 4},       {64, -7, 4},
            {65536, 100, 64}, {1048576, 32, 4}, {4194304, 32, 4}, {8388608, 32, 4},
    };
    for (const Case& c : rings)
        EXPECT_EQ(Trail::RingLength(c.capacity, c.requested), c.length) << c.capacity << " " << c.requested;
    struct Indices {
        int32_t type;
        uint32_t radial;
        uint32_t perSegment;
    };
    // Type 4 takes six indices per side, with the sides held to 2..64: 4 sides give 24, 0 and 2
    // both give 12, and 1000 gives 64 * 6 = 384. The other types don't depend on the sides in
    // these rows.
    const Indices indices[] = {{0, 4, 2},  {1, 4, 6},  {2, 4, 6},  {3, 4, 6},
                               {4, 4, 24}, {4, 0, 12}, {4, 2, 12}, {4, 1000, 384}};
    for (const Indices& c : indices)
        EXPECT_EQ(Trail::IndicesPerSegment(c.type, c.radial), c.perSegment) << c.type << " " << c.radial;
}

TEST_F(ParticleTrailGpuTest, RingsGrowFollowAndRestart)
{
    for (int update = 0; update < 5; ++update) Update(update);
    const uint32_t length = m_trail->GetTrailLength();
    ASSERT_EQ(length, 8u);
    auto info = Info();
    auto positions = Positions();
    // The moving particle added a point each update: ring positions 0..4.
    EXPECT_EQ(info[0].lastPos, 4u);
    for (uint32_t k = 0; k < 5; ++k) EXPECT_NEAR(positions[k].x, -0.8f + 0.1f * float(k), 1e-5f) << k;
    // An all-ones word is a NaN when read as a float, so an unwritten point can be recognised by
    // its time.
    EXPECT_TRUE(std::isnan(positions[5].time)) << "cleared entries are all-ones words";
    // The still one keeps overwriting its first point.
    EXPECT_EQ(info[1].lastPos, 0u);
    // Slot 1's ring begins at entry length. Its one point is written again at each update, so its
    // time keeps up with the trail's clock although the particle rests.
    EXPECT_NEAR(positions[length + 0].time, m_trail->GetTrailTime(), 1e-5f);

    // A zero step adds nothing.
    Update(5, 0.0f);
    EXPECT_EQ(Info()[0].lastPos, 4u);

    // Particle 2 respawns: its next point starts the new life.
    m_particles[2].spawnCount = 7;
    Update(6);
    info = Info();
    const auto points = Points();
    EXPECT_EQ(info[2].lastSpawn, 7u);
    EXPECT_EQ(points[2 * length + info[2].lastPos].spawn, 7u);
    // Adding length - 1 before the modulo steps back by one without the unsigned value going below
    // zero at position 0. The point before the respawn still carries the old life's count of 1.
    EXPECT_EQ(points[2 * length + (info[2].lastPos + length - 1) % length].spawn, 1u);

    // The ring wraps after L points.
    for (int update = 7; update < 12; ++update) Update(update);
    // Position 4 after the first five updates, 5 after update 6, and five more updates make 10,
    // which wraps to 2 in a ring of 8.
    EXPECT_EQ(Info()[0].lastPos, (5u + 5u) % length);

    // A new ring length clears every trail.
    m_trail->m_trailVertices = 16;
    Update(12);
    EXPECT_EQ(m_trail->GetTrailLength(), 16u);
    // The rings start over, so the first update at the new length writes position 0.
    EXPECT_EQ(Info()[0].lastPos, 0u);
}

TEST_F(ParticleTrailGpuTest, SegmentsAndIndexPatternsFollowTheWalk)
{
    struct Case {
        int type;
        uint32_t radial;
    };
    const Case cases[] = {{Trail::kLines, 4}, {Trail::kThickLines, 4}, {Trail::kExtruded, 3}, {Trail::kExtruded, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type * 100 + int(c.radial));
        // A new renderer for each case starts with empty rings, so five updates leave exactly five
        // points for each moving particle.
        m_trail = std::make_unique<Trail>();
        m_trail->m_trailVertices = 8;
        m_trail->m_sort = 0;
        m_trail->m_trailDecay.SetValue(1.0f);
        m_trail->m_primitiveType = c.type;
        m_trail->m_radialSegments = c.radial;
        for (int update = 0; update < 5; ++update) Update(update);
        const uint32_t length = m_trail->GetTrailLength();
        const auto info = Info();
        // Expected: particle 0 and 2 have 5 points each; the newest point is
        // 0 s old (alpha 0), so 3 segments each; particle 1 has one point.
        std::map<std::vector<uint32_t>, int> expected;
        for (uint32_t slot : {0u, 2u}) {
            const auto segments = TrRef::RingSegments(info[slot].lastPos, length, 5);
            // Starts at 1 because the walk begins with the newest segment, the one that is not
            // drawn. Five points make four segments, of which three remain.
            for (size_t k = 1; k < segments.size(); ++k)
                ++expected[TrRef::SegmentIndices(c.type, slot * length + segments[k].first,
                                                 slot * length + segments[k].second, c.radial)];
        }
        const uint32_t perSegment = Trail::IndicesPerSegment(c.type, c.radial);
        const auto drawn = DrawnIndices();
        // Three segments from each of slots 0 and 2. A tube of 3 sides has 18 indices per segment,
        // so 108 are expected.
        ASSERT_EQ(drawn.size(), 6u * perSegment);
        // Unsorted segments may come out in any order, so whole index patterns are counted and
        // compared. A segment drawn twice or left out changes a count.
        std::map<std::vector<uint32_t>, int> found;
        for (size_t k = 0; k < drawn.size(); k += perSegment)
            ++found[std::vector<uint32_t>(drawn.begin() + long(k), drawn.begin() + long(k + perSegment))];
        EXPECT_EQ(found, expected);
    }
}

TEST_F(ParticleTrailGpuTest, SortedQuadsRunBackToFront)
{
    m_trail->m_primitiveType = Trail::kThickLines;
    m_trail->m_sort = 1;
    for (int update = 0; update < 6; ++update) {
        Place(update);
        // Particle 0 moves away from the camera (at z = -5), 2 stays near.
        m_particles[0].position = {0.0f, 0.0f, 1.0f + 0.5f * float(update)};
        // Does the work of Update by hand, because Update would call Place again and overwrite
        // particle 0's position.
        m_buffers.Load(m_particles, kSlots);
        m_context->m_deltaTime = kStep;
        m_trail->SetParticleBuffers(m_context.get(), &m_buffers.m_set);
        m_trail->UpdateTrails(m_context.get(), m_manager);
    }
    const uint32_t length = m_trail->GetTrailLength();
    const auto positions = Positions();
    const auto drawn = DrawnIndices();
    // Six points give five segments, less the newest, so four for each of the two moving
    // particles.
    ASSERT_EQ(drawn.size(), 8u * 6u);
    float previous = 1e9f;
    for (size_t k = 0; k < drawn.size(); k += 6) {
        // The older end of the segment (index 2b of the quad).
        const uint32_t older = drawn[k + 2] / 2;
        const TrailPositionRecord& p = positions[older];
        const float d = std::sqrt(p.x * p.x + p.y * p.y + (p.z + 5.0f) * (p.z + 5.0f));
        // Particle 0's points lie 6 to 8.5 from the camera. Particle 2's are all between about
        // 6.02 and 6.05, closer together than the tolerance, so their order among themselves is
        // left open.
        EXPECT_LE(d, previous + 0.05f) << "segment " << k / 6 << " of slot " << older / length;
        previous = d;
    }
}

TEST_F(ParticleTrailGpuTest, ChildrenActOnTheRings)
{
    TrailRecordingAffector affector;
    TrailRecordingDeformer deformer;
    for (Tessarine::Scenegraph::Node* node :
         {static_cast<Tessarine::Scenegraph::Node*>(&affector), static_cast<Tessarine::Scenegraph::Node*>(&deformer)})
        node->m_endTime = 100000; // in range for 1000 s
    affector.m_flags |= 1;
    m_trail->AddChild(&affector);
    Update(0);
    EXPECT_EQ(affector.m_calls, 1);
    EXPECT_EQ(affector.m_positions, m_trail->GetPointPositions());
    EXPECT_EQ(affector.m_points, m_trail->GetPoints());
    EXPECT_EQ(m_trail->GetPointPositionsCopy(), nullptr) << "no copies without deformers or shading";

    deformer.m_flags |= 1;
    m_trail->AddChild(&deformer);
    Update(1);
    ASSERT_NE(m_trail->GetPointPositionsCopy(), nullptr);
    EXPECT_EQ(deformer.m_calls, 1);
    // The deformer gets the copy, not the ring itself; otherwise its changes would stay in the
    // history and add up from update to update.
    EXPECT_EQ(deformer.m_positions, m_trail->GetPointPositionsCopy());
    EXPECT_FALSE(deformer.m_others);
    const auto kept = ReadStructuredBuffer<float>(m_trail->GetPointPositions());
    const auto copy = ReadStructuredBuffer<float>(m_trail->GetPointPositionsCopy());
    // Compared as bytes, because unwritten entries are NaN and a float comparison would call them
    // unequal even when they match.
    EXPECT_EQ(std::memcmp(kept.data(), copy.data(), kept.size() * sizeof(float)), 0);
    // Both children live on the stack and the trail outlives them, so they are taken out before
    // the test returns.
    m_trail->RemoveChild(&deformer);
    m_trail->RemoveChild(&affector);
}

TEST_F(ParticleTrailGpuTest, ThickTrailsAndPointsAreDrawnWhereTheParticlesWent)
{
    for (int type : {Trail::kThickLines, Trail::kPoints}) {
        SCOPED_TRACE(type);
        m_trail->m_primitiveType = type;
        m_trail->m_lineThickness.SetValue(18.0f); // half a width of 0.05
        m_trail->m_blendMode = 1;
        // Nine updates take particle 0 from x = -0.8 to 0 and wrap its ring of 8 once.
        for (int update = 0; update < 9; ++update) Update(update);
        m_target->Clear(0, 0, 0, 1);
        D3D11::RenderTarget* output = m_target;
        m_device->PushRenderTargets(&output, 1, nullptr, false);
        m_trail->DrawPass(m_context.get(), 1);
        m_device->PopRenderTargets();
        const std::vector<Rgba> pixels = ReadPixels();
        // Particle 0's trail runs along y = 0.2 from x = -0.8 to 0.0 (pixel
        // rows are y down, orthographic -1..1).
        const uint32_t row = uint32_t((1.0f - 0.2f) * 0.5f * float(kSize));
        int lit = 0;
        // Counts lit pixels over three rows, so a line that falls a pixel above or below still
        // counts. Points leave gaps between the dots, hence the lower demand of 5.
        for (uint32_t x = 0; x < kSize; ++x)
            for (uint32_t y = row - 1; y <= row + 1; ++y) lit += Pixel(pixels, x, y).r > 0 ? 1 : 0;
        EXPECT_GE(lit, type == Trail::kPoints ? 5 : 15);
        int stray = 0;
        // Row 2 is almost at y = 1, while no particle gets higher than y = 0.2, so light here
        // would come from misplaced vertices.
        for (uint32_t x = 0; x < kSize; ++x) stray += Pixel(pixels, x, 2).r > 0 ? 1 : 0;
        EXPECT_EQ(stray, 0) << "nothing at the top";
        m_trail->ExecutePostRender(m_context.get(), m_manager);
        EXPECT_EQ(m_trail->GetOutputVertices(), nullptr);
        // Drops the rings too, so the next primitive type starts a trail of its own.
        m_trail->ReleaseFrameResources();
    }
}

// Counts the index buffers now locked in the shared cache. Others may hold some as well, so the
// result is useful only against a count taken earlier.
int TrailLentIndexBuffers()
{
    D3D11::RenderTargetCache* cache = D3D11::RenderDevice::GetInstance()->GetRenderTargetCache();
    int lent = 0;
    for (const D3D11::RenderTargetCache::CacheEntry* e : cache->GetIndexBufferList()) lent += e->IsLocked() ? 1 : 0;
    return lent;
}

TEST_F(ParticleTrailGpuTest, BorrowedBuffersGoBackToTheCache)
{
    const int before = LentStructuredBuffers();
    const int indexBuffersBefore = TrailLentIndexBuffers();
    for (int type : {Trail::kThickLines, Trail::kExtruded}) {
        m_trail->m_primitiveType = type;
        for (int update = 0; update < 3; ++update) {
            Update(update);
            m_trail->ExecutePostRender(m_context.get(), m_manager);
        }
        m_trail->ReleaseFrameResources();
        // One buffer may stay with the renderer between frames; it has to come back when the
        // renderer is destroyed, which the exact comparison at the end checks.
        EXPECT_LE(LentStructuredBuffers(), before + 1) << "at most the extruded index count stays";
        EXPECT_EQ(TrailLentIndexBuffers(), indexBuffersBefore);
        // The trail's clock starts again from 0 along with its buffers.
        EXPECT_EQ(m_trail->GetTrailTime(), 0.0f);
    }
    m_trail.reset();
    EXPECT_EQ(LentStructuredBuffers(), before);
}

} // namespace
