// "Voronoi Post Process" on the GPU: the two-level nearest-seed search per
// pixel against a brute-force CPU search over sparse seeds (exact wherever
// the competing seeds lie more than a pixel apart), the seeds made from
// particles (screen positions, warp offsets from the integer hash, dead
// particles parked off screen and never nearest, entries past the seeds
// off screen), the seeds made from object vertices, the seed capacity in groups of 64, and no source leaving
// the image alone.
#include "PostEffectTestSupport.h"

#include "d3d11/ShaderParam.h"
#include "d3d11/StructuredBuffer.h"
#include "fwd/familybase/ObjectComputePass.h"
#include "fwd/postfx/VoronoiPostProcess.h"
#include "fwd/render/BaseShader.h"
#include "fwd/render/RenderContext.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <memory>
#include <random>
#include <vector>

using namespace TessTest;

namespace {

namespace OC = Tessarine::Fwd::ObjectCompute;
using Fwd::VoronoiPostProcess;

using VoronoiSeed = std::array<float, 2>;

// One element of the buffer that the search shader fills, read back byte for byte in Search. Index
// and distance alternate, nearest seed first and second nearest after it, so the order of the
// fields matters as much as their size.
struct VoronoiRecord {
    uint32_t index1;
    float distance1;
    uint32_t index2;
    float distance2;
};
// Guards the size only: swapping two fields would still compile and make the tests read distances
// as indices.
static_assert(sizeof(VoronoiRecord) == VoronoiPostProcess::kRecordBytes);

// The brute-force answer for one point: the three nearest seeds.
struct VoronoiNearest {
    // With fewer than three seeds the unfilled slots keep index 0 and distance 1e9, so the gap to
    // a missing seed is huge and counts as well separated.
    uint32_t index[3] = {0, 0, 0};
    float distance[3] = {1e9f, 1e9f, 1e9f};
};

// Keeps a sorted list of three by insertion. Distances 0.5, 0.2, 0.3 give {0.5}, then {0.2, 0.5},
// then {0.2, 0.3, 0.5}. The strict comparison leaves the lower index in front on a tie. Only the
// first count entries are read, so off-screen padding behind them plays no part.
VoronoiNearest VoronoiBruteForce(const std::vector<VoronoiSeed>& seeds, uint32_t count, float x, float y)
{
    VoronoiNearest n;
    for (uint32_t k = 0; k < count; ++k) {
        const float d = std::hypot(seeds[k][0] - x, seeds[k][1] - y);
        for (int slot = 0; slot < 3; ++slot)
            if (d < n.distance[slot]) {
                // Shifts from the far end down, so that each entry is copied before it is
                // overwritten; the old third place drops out.
                for (int move = 2; move > slot; --move) {
                    n.distance[move] = n.distance[move - 1];
                    n.index[move] = n.index[move - 1];
                }
                n.distance[slot] = d;
                n.index[slot] = k;
                // Without this the same seed would also be put into the following slots, since
                // whatever was pushed down is farther away than d.
                break;
            }
    }
    return n;
}

// Returns the bits of a 16-bit float, where 0x3C00 is 1.0. Any input other than exactly 1 becomes
// 0, so a new test with alpha 0.5 would need a real conversion here.
uint16_t VoronoiHalf(float value)
{
    // The few values the tests use: 0 and 1.
    return value == 1.0f ? 0x3C00 : 0;
}

class VoronoiPostProcessGpuTest : public PostEffectGpuFixture {
protected:
    void SetUp() override
    {
        // Must run first, because the lines below already use m_context.
        PostEffectGpuFixture::SetUp();
        m_context->BeginFrame();
        // With identity view and projection a point on the z = 0 plane keeps its x and y in clip
        // space, which lets the tests work out screen positions by hand. The derived matrices are
        // refreshed only after both are set.
        m_context->m_view = Tessarine::Core::Matrix44();
        m_context->m_projection = Tessarine::Core::Matrix44();
        m_context->UpdateViewMatrices();
        m_node = std::make_unique<VoronoiPostProcess>();
    }

    void TearDown() override
    {
        // Lets go of the node and the buffers before the base class tears down, the reverse of the
        // order in SetUp.
        m_node.reset();
        m_buffers.clear();
        PostEffectGpuFixture::TearDown();
    }

    // The fixture keeps the reference, so the returned pointer is borrowed and stays good until
    // TearDown clears m_buffers. Null data is passed for buffers that a shader is to fill. A
    // failed Create marks the test as failed but does not stop it.
    D3D11::StructuredBuffer* MakeBuffer(uint32_t count, uint32_t size, const void* data, bool writable)
    {
        auto* buffer = new D3D11::StructuredBuffer();
        EXPECT_TRUE(buffer->Create(count, size, false, writable, data));
        m_buffers.emplace_back(buffer);
        return buffer;
    }

    Fwd::BaseShader* Effect()
    {
        // A null effect fails the test here but is still returned, so each caller has to check it
        // before use.
        Fwd::BaseShader* effect = m_node->GetOwnEffect();
        EXPECT_NE(effect, nullptr);
        return effect;
    }

    // The search over seed positions (scale 1) for a w x h image.
    std::vector<VoronoiRecord> Search(D3D11::StructuredBuffer* positions, uint32_t count, uint32_t w, uint32_t h)
    {
        Fwd::BaseShader* effect = Effect();
        // The empty result then trips the size assertion in the calling test before any record is
        // indexed.
        if (!effect) return {};
        const uint32_t entries = positions->GetElementCount();
        // Two floats per entry, sized from the buffer and not from count, so the padding entries
        // have a scale as well.
        std::vector<float> ones(2 * entries, 1.0f);
        D3D11::StructuredBuffer* scales = MakeBuffer(entries, 8, ones.data(), false);
        // One record per pixel, row by row: pixel (x, y) is at y * w + x.
        D3D11::StructuredBuffer* records = MakeBuffer(w * h, 16, nullptr, true);
        OC::Bind(effect, "PARTICLE2DPOSITIONS", positions);
        OC::Bind(effect, "PARTICLESCALES", scales);
        OC::Bind(effect, "RWCLOSESTPARTICLEBUFFER", records);
        // May be smaller than the number of entries in the buffer; the tests rely on entries from
        // count onwards not being reported as nearest.
        OC::BindUInt(effect, "NUMPARTICLES", count);
        effect->SetInt("INPUTWIDTH", int32_t(w));
        effect->SetInt("INPUTHEIGHT", int32_t(h));
        // Distortion would move the point that is searched from, and the results could no longer
        // be compared with plain distances from x / w and y / h.
        effect->SetFloat("NOISEDISTORTION", 0.0f);
        if (D3D11::ShaderParam* p = effect->GetVariableBySemantic("INVINPUTSIZE")) {
            const float inv[2] = {1.0f / float(w), 1.0f / float(h)};
            p->SetRawValue(inv, sizeof(inv));
        }
        EXPECT_TRUE(effect->SetTechnique(effect->GetTechnique("FindClosestParticle")));
        // Rounds up to whole groups of 8 by 8 pixels, so an edge that is not a multiple of 8 is
        // still covered: 96 gives 12 groups, 97 would give 13.
        effect->DispatchAllPasses(*m_context, (w + 7) / 8, (h + 7) / 8, 1);
        // Takes the output binding off the effect before the records are read back.
        OC::Bind(effect, "RWCLOSESTPARTICLEBUFFER", nullptr);
        return ReadStructuredBuffer<VoronoiRecord>(records);
    }

    // Makes seeds from particles: positions on the z = 0 plane (the
    // identity camera maps them straight to clip space), life, life span
    // and alpha per particle.
    struct VoronoiParticle {
        float x, y, life, span, alpha;
    };
    // Packs the particles into the three input layouts, runs the pass over all entries and reads
    // the results back. The return value holds the seed positions and offsets the warps, while
    // positionsOut hands out the GPU buffer itself, still owned by the fixture, so that it can be
    // fed straight into Search. Without an effect it returns early and leaves both outputs
    // untouched.
    std::vector<VoronoiSeed> Generate(const std::vector<VoronoiParticle>& particles, uint32_t entries, float warp,
                                      std::vector<VoronoiSeed>& offsets, D3D11::StructuredBuffer*& positionsOut)
    {
        Fwd::BaseShader* effect = Effect();
        if (!effect) return {};
        std::vector<float> positionLife, velocityTime;
        std::vector<uint32_t> colours;
        for (const VoronoiParticle& p : particles) {
            // Life travels in the fourth component of the position, and the life span in the
            // fourth component of the velocity below.
            positionLife.insert(positionLife.end(), {p.x, p.y, 0.0f, p.life});
            velocityTime.insert(velocityTime.end(), {0.0f, 0.0f, 0.0f, p.span});
            // Four 16-bit floats in two words, with alpha in the upper half of the second: alpha 1
            // is stored as 0x3C000000. The colour channels stay 0.
            colours.insert(colours.end(), {0u, uint32_t(VoronoiHalf(p.alpha)) << 16});
        }
        const uint32_t n = uint32_t(particles.size());
        // The outputs have room for all entries, whereas the inputs below hold just n particles;
        // NUMPARTICLES tells the shader where the real ones end.
        D3D11::StructuredBuffer* positions = MakeBuffer(entries, 8, nullptr, true);
        D3D11::StructuredBuffer* warps = MakeBuffer(entries, 8, nullptr, true);
        D3D11::StructuredBuffer* scales = MakeBuffer(entries, 8, nullptr, true);
        OC::Bind(effect, "PARTICLEPOSITIONLIFEBUFFER", MakeBuffer(n, 16, positionLife.data(), false));
        OC::Bind(effect, "PARTICLEVELOCITYTIMEBUFFER", MakeBuffer(n, 16, velocityTime.data(), false));
        OC::Bind(effect, "PARTICLESHADEDCOLOURBUFFER", MakeBuffer(n, 8, colours.data(), false));
        OC::Bind(effect, "RWPARTICLE2DPOSTIIONBUFFER", positions);
        OC::Bind(effect, "RWPARTICLEWARPOFFSETS", warps);
        OC::Bind(effect, "RWPARTICLESCALES", scales);
        OC::BindUInt(effect, "NUMPARTICLES", n);
        effect->SetFloat("WARPAMOUNT", warp);
        EXPECT_TRUE(OC::Run(effect, "Generate2DParticles", entries, m_context.get()));
        offsets = ReadStructuredBuffer<VoronoiSeed>(warps);
        positionsOut = positions;
        // Covers the padding entries too. Scales of 1 are also what Search supplies by itself, so
        // the two helpers agree.
        for (const VoronoiSeed& s : ReadStructuredBuffer<VoronoiSeed>(scales)) {
            EXPECT_EQ(s[0], 1.0f);
            EXPECT_EQ(s[1], 1.0f);
        }
        return ReadStructuredBuffer<VoronoiSeed>(positions);
    }

    std::unique_ptr<VoronoiPostProcess> m_node;
    // Holds a reference to each buffer made during a test, as the raw pointers passed around do
    // not keep them alive.
    std::vector<Tessarine::Core::Ref<D3D11::StructuredBuffer>> m_buffers;
};

TEST(VoronoiPostSeedTest, CapacityRoundsUpToGroupsOf64AndTheHashIsTheIntegerHash)
{
    struct Case {
        uint32_t n, entries;
    };
    // Values on both sides of a group's edge: 64 still fits one group, 65 needs a second, and 129
    // a third.
    for (const Case& c : {Case{1, 64}, Case{63, 64}, Case{64, 64}, Case{65, 128}, Case{100, 128}, Case{129, 192}})
        EXPECT_EQ(VoronoiPostProcess::SeedCapacity(c.n), c.entries) << c.n;
    // The hash worked by hand: m = 0 gives 1376312589; m = 1 gives
    // k = 8193, k (k^2 15731 + 789221) + 1376312589 wrapped to 32 bits.
    EXPECT_EQ(VoronoiPostProcess::SeedHash(0), 1376312589u);
    // 1 xor 8192 is 8193. The products below wrap in unsigned arithmetic, which is well defined,
    // and the mask then clears the top bit, so the expected hash lies below 2^31.
    const uint32_t k = 1u ^ (1u << 13);
    EXPECT_EQ(VoronoiPostProcess::SeedHash(1), (k * (k * k * 15731u + 789221u) + 1376312589u) & 0x7FFFFFFFu);
    // Takes in the arguments used by the tests below, which go up to 2 * 99 + 1 = 199. The upper
    // bound is exclusive.
    for (uint32_t m = 0; m < 1000; ++m) {
        const float r = VoronoiPostProcess::SeedRandom(m);
        EXPECT_GE(r, -1.0f);
        EXPECT_LT(r, 1.0f);
    }
}

TEST_F(VoronoiPostProcessGpuTest, NearestSeedsMatchABruteForceSearch)
{
    constexpr uint32_t kW = 96, kH = 96;
    struct Case {
        const char* what;
        uint32_t seeds;
        uint32_t seed;
    };
    for (const Case& c : {Case{"a few seeds", 5, 7}, Case{"sparse seeds", 24, 11}, Case{"more seeds", 48, 23}}) {
        // A fixed seed per case repeats the same layout on each run with a given standard library;
        // another library may turn the same numbers into other positions.
        std::mt19937 random(c.seed);
        std::uniform_real_distribution<float> place(0.02f, 0.98f);
        // All three cases round up to 64 entries. The unused ones are parked far to the right, as
        // the generating passes do.
        std::vector<VoronoiSeed> seeds(VoronoiPostProcess::SeedCapacity(c.seeds), VoronoiSeed{10000.0f, 0.0f});
        for (uint32_t k = 0; k < c.seeds; ++k) seeds[k] = {place(random), place(random)};
        D3D11::StructuredBuffer* positions = MakeBuffer(uint32_t(seeds.size()), 8, seeds.data(), false);
        const std::vector<VoronoiRecord> records = Search(positions, c.seeds, kW, kH);
        ASSERT_EQ(records.size(), size_t(kW * kH)) << c.what;
        // The width of a pixel in the 0 to 1 units of the seeds. One value serves both axes
        // because the image is square.
        const float pixel = 1.0f / float(kW);
        int checked1 = 0, wrong1 = 0, checked2 = 0, wrong2 = 0;
        for (uint32_t y = 0; y < kH; ++y)
            for (uint32_t x = 0; x < kW; ++x) {
                const VoronoiRecord& r = records[y * kW + x];
                // The point is the pixel's corner, x / 96, not its centre. A half-pixel offset
                // here would shift the distances beyond the tolerance.
                const VoronoiNearest n = VoronoiBruteForce(seeds, c.seeds, float(x) / float(kW), float(y) / float(kH));
                // Stops at once if a padding entry or a garbage index comes back.
                ASSERT_LT(r.index1, c.seeds) << c.what;
                // Pixels near a cell border are skipped. With a pixel of about 0.0104, distances
                // 0.100 and 0.105 are too close to judge, while 0.100 and 0.120 are checked.
                if (n.distance[1] - n.distance[0] > pixel) {
                    ++checked1;
                    // Mismatches are counted and reported once per case, instead of up to 9216
                    // separate failures.
                    if (r.index1 != n.index[0]) ++wrong1;
                    else EXPECT_NEAR(r.distance1, n.distance[0], 1e-5f) << c.what << " " << x << "," << y;
                }
                // Second place can be confused with first or third, so both gaps have to be wide
                // enough.
                if (c.seeds > 1 && n.distance[1] - n.distance[0] > pixel && n.distance[2] - n.distance[1] > pixel) {
                    ++checked2;
                    if (r.index2 != n.index[1]) ++wrong2;
                    else EXPECT_NEAR(r.distance2, n.distance[1], 1e-5f) << c.what << " " << x << "," << y;
                }
            }
        // More than 4608 of the 9216 pixels must have been compared; otherwise zero mismatches
        // could simply mean that nearly all were skipped.
        EXPECT_GT(checked1, int(kW * kH) / 2) << c.what;
        EXPECT_EQ(wrong1, 0) << c.what << ": nearest seeds differ";
        EXPECT_EQ(wrong2, 0) << c.what << ": second-nearest seeds differ (of " << checked2 << ")";
    }
}

TEST_F(VoronoiPostProcessGpuTest, ParticlesBecomeSeedsAndDeadOnesNeverWin)
{
    // 100 particles over the screen on a 10 x 10 grid; every third is dead
    // (no alpha, or no life). 128 entries are made, the last 28 unused.
    std::vector<VoronoiParticle> particles;
    for (int i = 0; i < 100; ++i) {
        const float x = -0.9f + 0.2f * float(i % 10), y = 0.9f - 0.2f * float(i / 10);
        // Both ways of being dead occur: i = 3 has life 0 with alpha 1, and i = 6 has alpha 0 with
        // life 1. Living particles are halfway through their span of 2.
        const bool dead = i % 3 == 0;
        particles.push_back({x, y, dead && i % 2 ? 0.0f : 1.0f, 2.0f, dead && i % 2 == 0 ? 0.0f : 1.0f});
    }
    const uint32_t entries = VoronoiPostProcess::SeedCapacity(100);
    ASSERT_EQ(entries, 128u);
    std::vector<VoronoiSeed> offsets;
    D3D11::StructuredBuffer* positions = nullptr;
    const float warp = 0.3f;
    const std::vector<VoronoiSeed> seeds = Generate(particles, entries, warp, offsets, positions);
    ASSERT_EQ(seeds.size(), size_t(entries));
    for (uint32_t i = 0; i < entries; ++i) {
        // Only x is tested, as being far off to the side is enough to keep an entry from being
        // nearest.
        if (i >= 100) {
            EXPECT_GT(seeds[i][0], 1000.0f) << "unused entry " << i;
            continue;
        }
        const VoronoiParticle& p = particles[i];
        // Worked out from the particle's own values, with small thresholds in place of exact
        // zeros.
        const bool dead = p.life < 0.0001f || p.alpha < 0.001f;
        // Clip x of -0.9 becomes 0.05, or 5000.05 for a dead particle. Neighbouring floats near
        // 5000 are about 0.0005 apart, hence the wider tolerance than for y.
        EXPECT_NEAR(seeds[i][0], 0.5f * p.x + 0.5f + (dead ? 5000.0f : 0.0f), 1e-3f) << i;
        // The sign turns because clip space points up and screen space down: y = 0.9 becomes 0.05,
        // near the top.
        EXPECT_NEAR(seeds[i][1], 0.5f - 0.5f * p.y, 1e-5f) << i;
        // A living particle gets 1 * (1 / 2) * 0.3 = 0.15; a dead one gets 0 and so no offset at
        // all.
        const float scale = p.alpha * (p.life / p.span) * warp;
        // Each seed takes two numbers of its own, 2i for x and 2i + 1 for y.
        EXPECT_NEAR(offsets[i][0], VoronoiPostProcess::SeedRandom(2 * i) * scale, 1e-5f) << i;
        EXPECT_NEAR(offsets[i][1], VoronoiPostProcess::SeedRandom(2 * i + 1) * scale, 1e-5f) << i;
    }

    constexpr uint32_t kW = 64, kH = 64;
    const std::vector<VoronoiRecord> records = Search(positions, 100, kW, kH);
    ASSERT_EQ(records.size(), size_t(kW * kH));
    for (const VoronoiRecord& r : records) {
        ASSERT_LT(r.index1, 100u);
        // The dead particles are exactly those whose index is a multiple of 3, so the remainder
        // alone identifies them.
        EXPECT_NE(r.index1 % 3, 0u) << "a dead particle won";
    }
}

TEST_F(VoronoiPostProcessGpuTest, ObjectVerticesBecomeSeedsWithTimeVaryingWarps)
{
    // Three vertices on the z = 0 plane under an identity camera and world;
    // 64 entries, the ones past the vertices off screen.
    const std::vector<float> vertices = {-0.5f, 0.5f, 0.0f, 1.0f, 0.25f, -0.75f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 1.0f};
    Fwd::BaseShader* effect = Effect();
    ASSERT_NE(effect, nullptr);
    const float time = 12.5f, warp = 0.5f;
    // The expected warps below depend on this time, so it has to be set before the pass runs.
    m_context->m_time = m_context->m_absoluteTime = time;
    m_context->m_world = Tessarine::Core::Matrix44();
    m_context->UpdateWorldMatrices();
    const uint32_t entries = VoronoiPostProcess::SeedCapacity(3);
    D3D11::StructuredBuffer* positions = MakeBuffer(entries, 8, nullptr, true);
    D3D11::StructuredBuffer* warps = MakeBuffer(entries, 8, nullptr, true);
    D3D11::StructuredBuffer* scales = MakeBuffer(entries, 8, nullptr, true);
    // Vertices use the slot of the particle positions, with 1 in the fourth component. No velocity
    // or colour buffer is bound for this pass.
    OC::Bind(effect, "PARTICLEPOSITIONLIFEBUFFER", MakeBuffer(3, 16, vertices.data(), false));
    OC::Bind(effect, "RWPARTICLE2DPOSTIIONBUFFER", positions);
    OC::Bind(effect, "RWPARTICLEWARPOFFSETS", warps);
    OC::Bind(effect, "RWPARTICLESCALES", scales);
    OC::BindUInt(effect, "NUMPARTICLES", 3);
    effect->SetFloat("WARPAMOUNT", warp);
    ASSERT_TRUE(OC::Run(effect, "GenerateObject2DParticles", entries, m_context.get()));
    const std::vector<VoronoiSeed> seeds = ReadStructuredBuffer<VoronoiSeed>(positions);
    const std::vector<VoronoiSeed> offsets = ReadStructuredBuffer<VoronoiSeed>(warps);
    ASSERT_EQ(seeds.size(), size_t(entries));
    for (uint32_t i = 0; i < entries; ++i) {
        if (i >= 3) {
            EXPECT_GT(seeds[i][0], 1000.0f) << "unused entry " << i;
            continue;
        }
        // The first vertex, (-0.5, 0.5), lands at (0.25, 0.25) and the second, (0.25, -0.75), at
        // (0.625, 0.875).
        EXPECT_NEAR(seeds[i][0], 0.5f * vertices[4 * i] + 0.5f, 1e-5f) << i;
        EXPECT_NEAR(seeds[i][1], 0.5f - 0.5f * vertices[4 * i + 1], 1e-5f) << i;
        // The hash is below 2^31, so u, the speed, lies from 0.5 up to 1.5 and v, the phase, from
        // 0 up to 0.5. Each vertex thus swings at its own pace.
        const double u = double(VoronoiPostProcess::SeedHash(13 * i + 17)) / 2147483648.0 + 0.5;
        const double v = double(VoronoiPostProcess::SeedHash(93 * i + 1337)) / 4294967296.0;
        // The absolute value keeps the scale between 0 and warp; the direction comes from
        // SeedRandom alone.
        const float scale = float(std::fabs(std::sin(u * time * 0.01 + v))) * warp;
        EXPECT_NEAR(offsets[i][0], VoronoiPostProcess::SeedRandom(2 * i) * scale, 1e-4f) << i;
        EXPECT_NEAR(offsets[i][1], VoronoiPostProcess::SeedRandom(2 * i + 1) * scale, 1e-4f) << i;
    }
}

TEST_F(VoronoiPostProcessGpuTest, WithoutASeedSourceTheImageStaysAsItIs)
{
    // Both amounts are turned fully up, so an unchanged image cannot be put down to an effect of
    // zero strength.
    m_node->m_amount.SetValue(1.0f);
    m_node->m_crackAmount.SetValue(1.0f);
    const std::vector<PostTexel> input(16 * 16, PostTexel{0.25f, 0.5f, 0.75f, 1.0f});
    // Starts as true, so the check below passes only if RunFloat really reports that nothing was
    // replaced.
    bool replaced = true;
    const std::vector<PostTexel> out = RunFloat(*m_node, input, 16, 16, &replaced);
    EXPECT_FALSE(replaced);
    ASSERT_EQ(out.size(), input.size());
    // One texel stands for the image, as the input is uniform: index 37 is column 5 of row 2.
    EXPECT_EQ(out[37], input[37]);
    EXPECT_EQ(m_node->GetSeedCount(), 0u);
}

} // namespace
