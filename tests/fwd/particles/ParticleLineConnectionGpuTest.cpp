// The line connection renderer over hand-placed particles: the pairs an
// update joins are compared with the CPU rules (ParticleLineReference.h)
// for a table of settings, with and without the locality grid; lines
// persist and age over updates and break when a slot is respawned; the
// line list is sized by the clamped lines-per-particle; what the renderer
// borrows goes back to the cache; a thick line is drawn where its two
// particles project; and thick lines fade against the layer's opaque depth.

#include "ParticleLineTestSupport.h"

#include "d3d11/DepthStencil.h"
#include "d3d11/RenderTarget.h"
#include "fwd/particles/ParticleGPUEmitterNode.h"
#include "fwd/particles/ParticleGPULineConnectionRenderNode.h"
#include "scenegraph/Node.h"

#include <cmath>
#include <map>
#include <set>
#include <utility>
#include <vector>

using namespace TessTest;
namespace LcRef = TessTest::LineReference;

namespace {

using LcPair = std::pair<uint32_t, uint32_t>;

struct LineConnectionRecord {
    uint32_t a, b, life, spawn;
};

float LineConnectionHalf(uint32_t h)
{
    const uint32_t sign = (h >> 15) & 1u, exponent = (h >> 10) & 31u, mantissa = h & 1023u;
    float v =
            exponent == 0 ? std::ldexp(float(mantissa), -24) : std::ldexp(float(mantissa | 1024u), int(exponent) - 25);
    return sign ? -v : v;
}

// A 5 x 4 x 3 lattice of spacing 0.25 from the origin, slot by slot, with a
// few dead slots and one of emitter 2.
std::vector<LcRef::ConnectionParticle> LineConnectionLattice()
{
    std::vector<LcRef::ConnectionParticle> out;
    for (int z = 0; z < 3; ++z)
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 5; ++x) {
                LcRef::ConnectionParticle p;
                p.position = {0.25f * float(x) - 0.5f, 0.25f * float(y) - 0.4f, 0.25f * float(z)};
                out.push_back(p);
            }
    out[7].remaining = -1.0f;
    out[22].remaining = 0.01f; // below the step of the aged updates
    out[31].emitter = 2;
    out[32].emitter = 2;
    return out;
}

class LineConnectionEmitter : public Fwd::ParticleGPUEmitterNode {
public:
    explicit LineConnectionEmitter(uint32_t index)
    {
        m_materialIndex = index;
        m_flags = 1;
    }
    void Emit(Fwd::RenderContext*, Fwd::ParticleGPUBufferSet*) override {}
};

class ParticleLineConnectionGpuTest : public FwdGpuFixture {
protected:
    static constexpr uint32_t kSlots = 64;

    void SetUp() override
    {
        FwdGpuFixture::SetUp();
        const float black[4] = {0, 0, 0, 1};
        BeginFrame({-7, 0, 1}, black);
        m_particles = LineConnectionLattice();
        m_buffers.Load(m_particles, kSlots);
        m_renderer = std::make_unique<Fwd::ParticleGPULineConnectionRenderNode>();
        m_renderer->m_flags |= 1;
        m_box.m_worldMatrix.SetIdentity();
        for (int k = 0; k < 3; ++k) m_box.m_worldMatrix.m[k][k] = 20.0f;
    }
    void TearDown() override
    {
        m_renderer.reset();
        m_buffers.Clear();
        FwdGpuFixture::TearDown();
    }

    // One update with the given step (the step Render would have stored).
    void Update(float step)
    {
        m_renderer->m_updateTimeStep = step;
        m_renderer->SetParticleBuffers(m_context.get(), &m_buffers.m_set);
        m_renderer->UpdateLineConnections(m_context.get(), m_manager);
    }

    // The lines each particle owns now.
    std::vector<LineConnectionRecord> Lines()
    {
        std::vector<LineConnectionRecord> out;
        if (!m_renderer->GetLineList()) return out;
        const auto lines = ReadStructuredBuffer<LineConnectionRecord>(m_renderer->GetLineList());
        const auto counts = ReadStructuredBuffer<uint32_t>(m_renderer->GetLineParticleCounts());
        for (uint32_t i = 0; i < kSlots; ++i) {
            const uint32_t first = counts[2 * i], n = counts[2 * i + 1];
            EXPECT_LE(n, m_renderer->GetLinesPerParticle()) << "slot " << i;
            for (uint32_t k = 0; k < n && first + k < lines.size(); ++k) {
                EXPECT_EQ(lines[first + k].a, i);
                out.push_back(lines[first + k]);
            }
        }
        return out;
    }

    static std::set<LcPair> PairsOf(const std::vector<LineConnectionRecord>& lines)
    {
        std::set<LcPair> out;
        for (const LineConnectionRecord& l : lines) EXPECT_TRUE(out.insert({l.a, l.b}).second) << "a pair joined twice";
        return out;
    }

    std::vector<LcRef::ConnectionParticle> m_particles;
    ParticleLineBuffers m_buffers;
    std::unique_ptr<Fwd::ParticleGPULineConnectionRenderNode> m_renderer;
    // Scales the locality grid's box to 40 units a side.
    Tessarine::Scenegraph::Node m_box;
};

TEST_F(ParticleLineConnectionGpuTest, UpdatesJoinThePairsInsideTheBand)
{
    struct Case {
        const char* name;
        int grid;
        float minDistance, maxDistance;
        uint32_t maxLines;
        float useAmount;
        float maxX;
        uint32_t parentEmitter; // 0: none
        bool joins;             // some pair lies inside the band
    };
    const Case cases[] = {
            // 0.25 is the lattice spacing: the band is strict at both ends.
            {"nearest, no grid", 0, 0.0f, 0.26f, 16, 1.0f, 1000.0f, 0, true},
            {"nearest, grid", 1, 0.0f, 0.26f, 16, 1.0f, 1000.0f, 0, true},
            {"spacing excluded", 1, 0.0f, 0.25f, 16, 1.0f, 1000.0f, 0, false},
            {"diagonals only", 0, 0.25f, 0.36f, 16, 1.0f, 1000.0f, 0, true},
            {"capped at two", 1, 0.0f, 0.6f, 2, 1.0f, 1000.0f, 0, true},
            {"zero acts as one", 0, 0.0f, 0.6f, 0, 1.0f, 1000.0f, 0, true},
            {"x differences limited", 1, 0.0f, 0.6f, 16, 1.0f, 0.1f, 0, true},
            {"half the slots", 0, 0.0f, 0.26f, 16, 0.0625f, 1000.0f, 0, true},
            {"below emitter 2", 0, 0.0f, 0.6f, 16, 1.0f, 1000.0f, 2, true},
    };
    // The grid spans the linked box, 40 units a side: cells 0.625 wide, so
    // every pair inside the band lies in neighbouring cells.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_renderer = std::make_unique<Fwd::ParticleGPULineConnectionRenderNode>();
        m_renderer->m_useLocalityGrid = c.grid;
        if (c.grid) m_renderer->m_boundingBox.AddLink(&m_box);
        m_renderer->m_minDistanceThreshold.SetValue(c.minDistance);
        m_renderer->m_distanceThreshold.SetValue(c.maxDistance);
        m_renderer->m_maxLinesPerParticle = c.maxLines;
        m_renderer->m_particleUseAmount.SetValue(c.useAmount);
        m_renderer->m_maxDifference[0].SetValue(c.maxX);
        LineConnectionEmitter emitter(c.parentEmitter);
        if (c.parentEmitter) m_renderer->SetParentEmitter(&emitter);
        Update(0.0f);
        LcRef::ConnectionSettings s;
        s.minDistance = c.minDistance;
        s.maxDistance = c.maxDistance;
        s.useAmount = c.useAmount;
        s.maxAxis[0] = c.maxX;
        if (c.parentEmitter) s.emitterMask = uint64_t(1) << c.parentEmitter;
        const std::set<LcPair> candidates = LcRef::CandidatePairs(m_particles, s);
        const std::vector<LineConnectionRecord> lines = Lines();
        const std::set<LcPair> joined = PairsOf(lines);
        // Every line is a candidate; a particle joins min(M, its candidates
        // of higher slots), so without a binding cap all candidates join.
        const uint32_t m = m_renderer->GetLinesPerParticle();
        std::map<uint32_t, uint32_t> offered, made;
        for (const LcPair& p : candidates) ++offered[p.first];
        for (const LcPair& p : joined) {
            EXPECT_TRUE(candidates.count(p)) << p.first << "-" << p.second;
            ++made[p.first];
        }
        for (const auto& [a, n] : offered) EXPECT_EQ(made[a], std::min(n, m)) << "slot " << a;
        EXPECT_EQ(!candidates.empty(), c.joins);
        for (const LineConnectionRecord& l : lines) {
            // A new line lives r x lifetime, r in [0.7, 1), within both lives
            // (slot 22 has 0.01 s left).
            const float life = LineConnectionHalf(l.life & 0xFFFFu);
            if (l.a == 22 || l.b == 22) {
                EXPECT_NEAR(life, 0.01f, 1e-4f);
            } else {
                EXPECT_GE(life, 0.69f);
                EXPECT_LT(life, 1.0f);
            }
            EXPECT_EQ(LineConnectionHalf(l.life >> 16), life);
            EXPECT_EQ(l.spawn, 1u | (1u << 16));
        }
        m_renderer.reset();
    }
}

TEST_F(ParticleLineConnectionGpuTest, LinesAgeAcrossUpdatesAndBreakOnRespawn)
{
    m_renderer->m_useLocalityGrid = 1;
    m_renderer->m_boundingBox.AddLink(&m_box);
    m_renderer->m_distanceThreshold.SetValue(0.26f);
    m_renderer->m_lineConnectionLifetime.SetValue(4.0f);
    Update(0.0f);
    std::map<LcPair, LineConnectionRecord> first;
    for (const LineConnectionRecord& l : Lines()) first[{l.a, l.b}] = l;
    ASSERT_FALSE(first.empty());

    size_t of22 = 0;
    for (const auto& [pair, line] : first) of22 += pair.first == 22 || pair.second == 22 ? 1 : 0;
    EXPECT_EQ(of22, 5u) << "slot 22 has five lattice neighbours";
    Update(0.5f);
    const std::vector<LineConnectionRecord> aged = Lines();
    ASSERT_EQ(aged.size(), first.size() - of22) << "slot 22 (life 0.01) loses its lines to the step";
    for (const LineConnectionRecord& l : aged) {
        ASSERT_TRUE(first.count({l.a, l.b}));
        const LineConnectionRecord& before = first[{l.a, l.b}];
        EXPECT_NEAR(LineConnectionHalf(l.life & 0xFFFFu), LineConnectionHalf(before.life & 0xFFFFu) - 0.5f, 0.004f);
        EXPECT_EQ(l.life >> 16, before.life >> 16) << "the full life stays";
        EXPECT_NE(l.a, 22u);
        EXPECT_NE(l.b, 22u);
    }

    // Slot 6 respawns in place: its old lines break, new ones form.
    m_particles[6].spawnCount = 2;
    m_particles[22].remaining = 10.0f;
    m_buffers.Load(m_particles, kSlots);
    Update(0.5f);
    int renewed = 0;
    for (const LineConnectionRecord& l : Lines()) {
        const bool touches6 = l.a == 6 || l.b == 6;
        const uint32_t spawnA = l.spawn & 0xFFFFu, spawnB = l.spawn >> 16;
        EXPECT_EQ(spawnA, l.a == 6 ? 2u : 1u);
        EXPECT_EQ(spawnB, l.b == 6 ? 2u : 1u);
        if (touches6) {
            ++renewed;
            EXPECT_GE(LineConnectionHalf(l.life & 0xFFFFu), 0.7f * 4.0f - 0.01f) << "a fresh line";
        }
    }
    EXPECT_EQ(renewed, 4) << "slot 6 has four lattice neighbours";
}

TEST_F(ParticleLineConnectionGpuTest, LineListIsSizedByTheClampedCount)
{
    const std::pair<uint32_t, uint32_t> cases[] = {{0, 8}, {5, 8}, {12, 12}, {16, 16}, {40, 16}, {100000, 16}};
    for (const auto& [requested, block] : cases) {
        m_renderer->m_maxLinesPerParticle = requested;
        Update(0.0f);
        ASSERT_NE(m_renderer->GetLineList(), nullptr);
        EXPECT_EQ(m_renderer->GetLineList()->GetElementCount(), kSlots * block) << requested;
    }
}

TEST_F(ParticleLineConnectionGpuTest, BorrowedBuffersGoBackToTheCache)
{
    const int before = LentStructuredBuffers();
    m_renderer->m_useLocalityGrid = 1;
    for (int frame = 0; frame < 3; ++frame) {
        Update(0.1f);
        // Kept between updates: the line list, the counts, the counter, the active list.
        EXPECT_EQ(LentStructuredBuffers(), before + 4) << "frame " << frame;
    }
    m_renderer->ReleaseFrameResources();
    EXPECT_EQ(LentStructuredBuffers(), before + 1) << "the line counter stays";
    Update(0.1f);
    EXPECT_EQ(LentStructuredBuffers(), before + 4);
    m_renderer.reset();
    EXPECT_EQ(LentStructuredBuffers(), before);
}

TEST_F(ParticleLineConnectionGpuTest, ThickLinesAreDrawnBetweenTheirParticles)
{
    // Two particles at x = -0.5 and 0.5 on the centre row of the orthographic
    // view: one horizontal line.
    std::vector<LcRef::ConnectionParticle> two(2);
    two[0].position = {-0.5f, 0.0f, 1.0f};
    two[1].position = {0.5f, 0.0f, 1.0f};
    m_buffers.Load(two, kSlots);
    m_renderer->m_distanceThreshold.SetValue(10.0f);
    m_renderer->m_useThickLines = 1;
    m_renderer->m_lineThickness.SetValue(20.0f);
    m_renderer->m_blendMode = 1; // additive
    Update(0.0f);
    ASSERT_EQ(Lines().size(), 1u);

    m_target->Clear(0, 0, 0, 1);
    D3D11::RenderTarget* output = m_target;
    m_device->PushRenderTargets(&output, 1, nullptr, false);
    m_renderer->DrawPass(m_context.get(), 1);
    m_device->PopRenderTargets();
    const std::vector<Rgba> pixels = ReadPixels();
    auto red = [&](int x, int y) { return Pixel(pixels, uint32_t(x), uint32_t(y)).r; };
    const int mid = int(kSize) / 2;
    // Inside the line (half a unit each side of the centre), nothing beyond
    // its ends nor well above it.
    EXPECT_GT(red(mid, mid), 100) << "centre";
    EXPECT_GT(red(mid - int(kSize) / 5, mid), 100) << "left part";
    EXPECT_EQ(red(2, mid), 0) << "left of the line's end";
    EXPECT_EQ(red(int(kSize) - 3, mid), 0) << "right of the line's end";
    EXPECT_EQ(red(mid, mid - int(kSize) / 4), 0) << "above";
}

TEST_F(ParticleLineConnectionGpuTest, ThickLinesFadeAgainstTheLayersDepth)
{
    // One horizontal line across the middle of the orthographic view (depth
    // z / 10), drawn additively while the layer's depth buffer is the bound
    // depth target, as in the layer's pass. A wall fills that depth: the
    // line fades as it nears the wall, 10,000 x the depth difference, and
    // is gone behind it.
    struct Case {
        const char* name;
        float zLeft, zRight; // the line's ends
        float wall;          // the wall's depth; < 0: the layer has none
        float left, right;   // the line's strength left and right of the middle
        float tolerance;     // of the strength
    };
    // A line slanted in depth turns its quad away from the view: it shows
    // narrower, so its middle row is less bright.
    const Case cases[] = {
            {"no depth buffer", 5.0f, 5.0f, -1.0f, 1.0f, 1.0f, 0.1f},
            {"far wall", 5.0f, 5.0f, 1.0f, 1.0f, 1.0f, 0.1f},
            {"just in front of the wall", 4.9995f, 4.9995f, 0.5f, 0.5f, 0.5f, 0.1f},
            {"behind the wall", 6.0f, 6.0f, 0.5f, 0.0f, 0.0f, 0.0f},
            {"passing behind the wall", 3.0f, 7.0f, 0.5f, 0.6f, 0.0f, 0.3f},
    };
    m_renderer->m_distanceThreshold.SetValue(10.0f);
    m_renderer->m_useThickLines = 1;
    m_renderer->m_lineThickness.SetValue(20.0f);
    m_renderer->m_blendMode = 1; // additive
    const int mid = int(kSize) / 2, quarter = int(kSize) / 8;
    int full = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<LcRef::ConnectionParticle> two(2);
        two[0].position = {-0.5f, 0.0f, c.zLeft};
        two[1].position = {0.5f, 0.0f, c.zRight};
        m_buffers.Load(two, kSlots);
        m_renderer->ReleaseFrameResources();
        Update(0.0f);
        ASSERT_EQ(Lines().size(), 1u);
        Tessarine::Core::Ref<D3D11::DepthStencil> depth;
        if (c.wall >= 0.0f) {
            depth = Tessarine::Core::Ref<D3D11::DepthStencil>(new D3D11::DepthStencil());
            ASSERT_TRUE(depth->Create(kSize, kSize, Tessarine::Platform::Gpu::FORMAT_D24_UNORM_S8_UINT, 1));
            depth->Clear(c.wall);
        }
        m_layer->m_depthStencil = depth.Get();
        m_target->Clear(0, 0, 0, 1);
        D3D11::RenderTarget* output = m_target;
        m_device->PushRenderTargets(&output, 1, depth.Get(), false);
        m_renderer->DrawPass(m_context.get(), 1);
        m_device->PopRenderTargets();
        m_layer->m_depthStencil = nullptr;
        const std::vector<Rgba> pixels = ReadPixels();
        const int left = Pixel(pixels, uint32_t(mid - quarter), uint32_t(mid)).r;
        const int right = Pixel(pixels, uint32_t(mid + quarter), uint32_t(mid)).r;
        if (full == 0) {
            full = left;
            ASSERT_GT(full, 100) << "the line at full strength";
        }
        EXPECT_NEAR(left, c.left * float(full), c.tolerance * float(full) + 1.0f) << "left";
        EXPECT_NEAR(right, c.right * float(full), c.tolerance * float(full) + 1.0f) << "right";
    }
}

} // namespace
