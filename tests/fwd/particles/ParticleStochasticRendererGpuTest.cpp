// The stochastic cell renderer over a source density volume the test
// makes (handed in directly, or offered by a linked field node), drawn
// into the fixture's 64 x 64 target under the orthographic camera over
// (-1, -1)..(1, 1).
//
// Births of the first step and the particles stored by it against a CPU
// evaluation of the allocation rule (read back through the show-metrics
// counters); the caps on slots and listed cells; grids that are no
// multiple of the kernels' group sizes; what the cloud borrows from the
// render-target cache (kept across frames, returned on release, on a grid
// size change and on destruction); the drawn cells where the cloud is;
// which linked field, flow-field and source nodes feed the velocity field
// and the source.

#include "FwdTestSupport.h"

#include "core/renderer/ExrDecoder.h"
#include "core/renderer/ExrWriter.h"
#include "core/system/Ref.h"
#include "d3d11/VolumeTexture.h"
#include "fwd/fields/FieldNode.h"
#include "fwd/fields/FieldVelocityAffectorNode.h"
#include "fwd/fields/FlowFieldNode.h"
#include "fwd/particlebase/ParticleGPUBufferSet.h"
#include "fwd/particles/ParticleGPUCurlNoiseAffectorNode.h"
#include "fwd/particles/ParticleGPUStochasticRenderNode.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

using namespace Tessarine;
using namespace TessTest;

namespace {

namespace Core = Tessarine::Core;
using Stochastic = Fwd::ParticleGPUStochasticRenderNode;

// Everything the cache lends out now, volume textures included.
int StochasticLent(D3D11::RenderTargetCache& cache)
{
    int n = CountLent(cache);
    for (auto* entry : cache.GetVolumeTextureList()) n += entry->IsLocked();
    return n;
}

// A density volume of size n: 1 inside the box [lo, hi) of texels, else 0.
struct StochasticSource {
    uint32_t n = 64;
    uint32_t lo = 16, hi = 48;
    float At(int x, int y, int z) const
    {
        auto inside = [&](int v) { return v >= int(lo) && v < int(hi); };
        auto clampTexel = [&](int v) { return std::clamp(v, 0, int(n) - 1); };
        return inside(clampTexel(x)) && inside(clampTexel(y)) && inside(clampTexel(z)) ? 1.0f : 0.0f;
    }
    // Linear sampling at a cell corner of a grid of the volume's size: the
    // mean of the eight texels around it.
    float AtCorner(int x, int y, int z) const
    {
        float sum = 0.0f;
        for (int k = 0; k < 8; ++k) sum += At(x - 1 + (k & 1), y - 1 + ((k >> 1) & 1), z - 1 + ((k >> 2) & 1));
        return sum / 8.0f;
    }
};

class ParticleStochasticRendererGpuTest : public FwdDirectDrawFixture {
protected:
    void SetUp() override
    {
        FwdDirectDrawFixture::SetUp();
        m_context->m_world.SetIdentity();
        m_context->m_deltaTime = 0.125f;
        m_context->m_time = 1.0f;
        m_buffers.m_systemTransform.SetIdentity();
        std::vector<float> positions(64 * 4, 0.0f);
        m_positions = Core::Ref<D3D11::StructuredBuffer>(new D3D11::StructuredBuffer());
        ASSERT_TRUE(m_positions->Create(64, 16, false, true, positions.data()));
        m_buffers.m_positionLife = m_positions.Get();
        m_buffers.m_particleCount = 64;
    }
    void TearDown() override
    {
        m_buffers.m_positionLife = nullptr;
        m_positions.Reset();
        m_source.Reset();
        FwdDirectDrawFixture::TearDown();
    }

    // A volume of size n holding one value everywhere.
    Core::Ref<D3D11::VolumeTexture> MakeUniformVolume(uint32_t n, const std::array<float, 4>& value)
    {
        std::vector<uint16_t> texels(size_t(n) * n * n * 4);
        for (size_t i = 0; i < texels.size(); ++i) texels[i] = Core::FloatToHalf(value[i % 4]);
        Core::Ref<D3D11::VolumeTexture> volume(new D3D11::VolumeTexture());
        EXPECT_TRUE(volume->Create(n, n, n, 1, Platform::Gpu::FORMAT_R16G16B16A16_FLOAT, 0, texels.data(), n * 8,
                                   Platform::Gpu::FORMAT_R16G16B16A16_FLOAT, false));
        return volume;
    }

    // The texel of a half-float volume at the middle.
    std::array<float, 4> CentreTexel(D3D11::VolumeTexture* volume)
    {
        const uint32_t n = volume->GetDesc().Width;
        const std::vector<uint8_t> bytes = ReadTexture(m_device->GetDevice(), Context(), volume->GetTexture(), 0);
        const size_t at = ((size_t(n / 2) * n + n / 2) * n + n / 2) * 4;
        std::array<float, 4> v{};
        for (size_t a = 0; a < 4 && (at + a) * 2 + 2 <= bytes.size(); ++a) {
            uint16_t half = 0;
            std::memcpy(&half, &bytes[(at + a) * 2], 2);
            v[a] = Core::HalfToFloat(half);
        }
        return v;
    }

    void MakeSource(const StochasticSource& s)
    {
        std::vector<uint16_t> texels(size_t(s.n) * s.n * s.n * 4, 0);
        for (uint32_t z = 0; z < s.n; ++z)
            for (uint32_t y = 0; y < s.n; ++y)
                for (uint32_t x = 0; x < s.n; ++x)
                    texels[((size_t(z) * s.n + y) * s.n + x) * 4 + 3] = Core::FloatToHalf(s.At(int(x), int(y), int(z)));
        m_source = Core::Ref<D3D11::VolumeTexture>(new D3D11::VolumeTexture());
        ASSERT_TRUE(m_source->Create(s.n, s.n, s.n, 1, Platform::Gpu::FORMAT_R16G16B16A16_FLOAT, 0, texels.data(),
                                     s.n * 8, Platform::Gpu::FORMAT_R16G16B16A16_FLOAT, false));
    }

    // A renderer with births of rate x dt = 8 per unit density, no decay.
    std::unique_ptr<Stochastic> MakeRenderer(uint32_t grid)
    {
        auto r = std::make_unique<Stochastic>();
        r->SetGridSize(int32_t(grid), int32_t(grid), int32_t(grid));
        r->SetStateLimits(1u << 22, 256);
        r->SetSourceVolume(m_source.Get());
        r->m_emissionRate.SetValue(64.0f);
        r->m_alpha.SetValue(5.0f);
        r->m_shadowAlpha.SetValue(1.0f);
        return r;
    }

    std::array<uint32_t, 4> Step(Stochastic& r)
    {
        r.SetParticleBuffers(m_context.get(), &m_buffers);
        r.ExecutePostLighting(m_context.get(), nullptr);
        const uint32_t* c = r.GetLastCounters();
        return {c[0], c[1], c[2], c[3]};
    }

    Fwd::ParticleGPUBufferSet m_buffers;
    Core::Ref<D3D11::StructuredBuffer> m_positions;
    Core::Ref<D3D11::VolumeTexture> m_source;
};

TEST_F(ParticleStochasticRendererGpuTest, BirthsFromTheSourceVolumeMatchTheAllocationRule)
{
    const StochasticSource source;
    MakeSource(source);
    // The first step has no state: every cell's room is its births,
    // uint(density at the corner x 8); interior cells (the whole 3 x 3 x 3
    // texel neighbourhood inside the box) see density 1 wherever a
    // candidate lands, so all their births are made.
    uint64_t allocated = 0, interiorBirths = 0;
    uint32_t spawnCells = 0, interiorCells = 0;
    for (int z = 0; z < int(source.n); ++z)
        for (int y = 0; y < int(source.n); ++y)
            for (int x = 0; x < int(source.n); ++x) {
                const uint32_t births = uint32_t(std::clamp(source.AtCorner(x, y, z), 0.0f, 1.0f) * 8.0f);
                allocated += births;
                spawnCells += births > 0;
                const bool interior = x >= int(source.lo) + 1 && x < int(source.hi) - 1 && y >= int(source.lo) + 1 &&
                                      y < int(source.hi) - 1 && z >= int(source.lo) + 1 && z < int(source.hi) - 1;
                if (interior) {
                    interiorBirths += births;
                    ++interiorCells;
                }
            }
    auto renderer = MakeRenderer(source.n);
    EXPECT_EQ(renderer->m_showMetrics, 1) << "the run-time renderer reads its counters back by default";
    const auto first = Step(*renderer);
    EXPECT_EQ(first[0], allocated) << "slots handed out";
    EXPECT_EQ(first[1], 0u) << "no cell is active before the first step";
    EXPECT_EQ(first[2], 0u);
    EXPECT_EQ(first[3], spawnCells);
    EXPECT_DOUBLE_EQ(renderer->GetSimulatedTime(), 0.125);

    // The second step lists the cells the first one filled and counts
    // their particles: all interior births, at most every allocated slot.
    const auto second = Step(*renderer);
    EXPECT_GE(second[1], interiorCells);
    EXPECT_LE(second[1], spawnCells);
    EXPECT_GE(second[2], interiorBirths);
    EXPECT_LE(second[2], allocated);
}

TEST_F(ParticleStochasticRendererGpuTest, SlotsCellsAndOddGridsStayInBounds)
{
    // Density 1 everywhere: every cell wants 8 births.
    struct Case {
        const char* name;
        uint32_t grid;
        uint32_t words;
        uint32_t tilesPerSide;
        uint32_t spawnCells;   // cells given room by the first step
        uint32_t storedAtMost; // particles the second step may find
        uint32_t listedAtMost; // cells it may list
    };
    const Case cases[] = {
            {"odd grid, ample room", 66, 1u << 22, 1024, 66 * 66 * 66, 66 * 66 * 66 * 8, 66 * 66 * 66},
            // Room runs out after 1000 / 8 cells; no range reaches past the buffer.
            {"slots capped", 64, 1000, 1024, 125, 1000, 125},
            {"listed cells capped", 64, 1u << 22, 4, 64 * 64 * 64, 64 * 64 * 64 * 8, 16},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StochasticSource everywhere;
        everywhere.n = c.grid;
        everywhere.lo = 0;
        everywhere.hi = c.grid;
        MakeSource(everywhere);
        auto renderer = MakeRenderer(c.grid);
        renderer->SetStateLimits(c.words, c.tilesPerSide);
        const auto first = Step(*renderer);
        EXPECT_EQ(first[3], c.spawnCells) << "also the cells past the last whole group";
        EXPECT_EQ(first[0], c.grid * c.grid * c.grid * 8u);
        const auto second = Step(*renderer);
        EXPECT_LE(second[2], c.storedAtMost);
        EXPECT_LE(second[1], c.listedAtMost);
        // With the slots capped, cells race for the little room there is:
        // the filled cells may get none and lose their particles.
        if (c.words >= (1u << 22)) {
            EXPECT_GT(second[2], 0u);
        }
        if (c.words >= (1u << 22) && c.tilesPerSide == 1024) {
            EXPECT_EQ(second[1], c.grid * c.grid * c.grid) << "every cell was filled";
            EXPECT_EQ(second[2], c.grid * c.grid * c.grid * 8u);
        }
    }
}

TEST_F(ParticleStochasticRendererGpuTest, StateIsKeptAcrossFramesAndReturned)
{
    MakeSource(StochasticSource{});
    auto& cache = *m_device->GetRenderTargetCache();
    const int outside = StochasticLent(cache);
    auto renderer = MakeRenderer(64);
    const int before = StochasticLent(cache);
    EXPECT_FALSE(renderer->HasParticleState());
    Step(*renderer);
    ASSERT_TRUE(renderer->HasParticleState());
    // Offsets, counts, filled weight, shadow, velocity, particle data,
    // sorted cells, tiles.
    EXPECT_EQ(StochasticLent(cache), before + 8) << "the state stays borrowed";
    for (int frame = 0; frame < 3; ++frame) Step(*renderer);
    EXPECT_EQ(StochasticLent(cache), before + 8) << "each step returns the state it replaces";

    renderer->ReleaseFrameResources();
    EXPECT_EQ(StochasticLent(cache), before) << "returned on release";
    EXPECT_FALSE(renderer->HasParticleState());
    EXPECT_EQ(renderer->GetSimulatedTime(), 0.0);

    Step(*renderer);
    Step(*renderer);
    renderer->SetGridSize(72, 64, 64);
    const auto afterChange = Step(*renderer);
    EXPECT_EQ(afterChange[1], 0u) << "a new grid size starts from an empty grid";
    EXPECT_DOUBLE_EQ(renderer->GetSimulatedTime(), 0.125);
    EXPECT_EQ(StochasticLent(cache), before + 8);

    renderer.reset();
    EXPECT_EQ(StochasticLent(cache), outside) << "returned on destruction";
}

TEST_F(ParticleStochasticRendererGpuTest, DrawsTheOccupiedCellsOnly)
{
    // The box [16, 48) of a 64 grid spans -0.5..0.5 in the scene.
    MakeSource(StochasticSource{});
    auto renderer = MakeRenderer(64);
    renderer->m_showMetrics = 0; // no counter text over the frame
    m_target->Clear(0, 0, 0, 1);
    renderer->SetParticleBuffers(m_context.get(), &m_buffers);
    renderer->DrawPass(m_context.get(), 1);
    for (const Rgba& p : ReadPixels()) ASSERT_LE(p.r, 2) << "nothing before the first step";

    Step(*renderer);
    Step(*renderer);
    m_target->Clear(0, 0, 0, 1);
    renderer->DrawPass(m_context.get(), 1);
    const std::vector<Rgba> frame = ReadPixels();
    size_t inside = 0, outside = 0;
    for (uint32_t y = 0; y < kSize; ++y)
        for (uint32_t x = 0; x < kSize; ++x) {
            // Distances from the centre in pixels; the box's edge is at 16
            // (a cell is one pixel; cells at its faces take part births).
            const int dx = std::abs(int(x) * 2 + 1 - int(kSize)) / 2, dy = std::abs(int(y) * 2 + 1 - int(kSize)) / 2;
            const bool lit = Pixel(frame, x, y).r > 20;
            if (dx < 14 && dy < 14) inside += lit;
            else if (dx > 18 || dy > 18) outside += lit;
        }
    EXPECT_GT(inside, size_t(kSize * kSize / 8)) << "the cloud shows over the box";
    EXPECT_EQ(outside, 0u) << "nothing beyond it";

    // The volumetric light adds to the frame only with "Volumetric Alpha";
    // its froxel volume is borrowed for the draw alone.
    auto& cache = *m_device->GetRenderTargetCache();
    const int lent = StochasticLent(cache);
    renderer->m_volumetricBrightness.SetValue(1.0f);
    renderer->m_volumetricAlpha.SetValue(64.0f * 8.0f);
    m_target->Clear(0, 0, 0, 1);
    renderer->DrawPass(m_context.get(), 1);
    EXPECT_EQ(StochasticLent(cache), lent) << "the froxels go back after the draw";
    const std::vector<Rgba> lit = ReadPixels();
    size_t brighter = 0;
    for (size_t i = 0; i < lit.size(); ++i) brighter += lit[i].r > frame[i].r + 2;
    EXPECT_GT(brighter, 0u) << "light scattered by the cloud";
}

TEST_F(ParticleStochasticRendererGpuTest, BirthsFromParticlesNeedLiveParticlesAndRoom)
{
    // The source gives room (8 slots a cell inside the box); births come
    // from the system's particles, all at the origin (cell 32 of each axis).
    MakeSource(StochasticSource{});
    struct Case {
        const char* name;
        float life;
        bool withSource;
        bool born;
    };
    for (const Case& c : {Case{"dead particles", 0.0f, true, false}, Case{"live particles", 1.0f, true, true},
                          Case{"no room without a source", 1.0f, false, false}}) {
        SCOPED_TRACE(c.name);
        std::vector<float> positions;
        for (int i = 0; i < 64; ++i) positions.insert(positions.end(), {0.0f, 0.0f, 0.0f, c.life});
        Core::Ref<D3D11::StructuredBuffer> live(new D3D11::StructuredBuffer());
        ASSERT_TRUE(live->Create(64, 16, false, true, positions.data()));
        m_buffers.m_positionLife = live.Get();
        auto renderer = MakeRenderer(64);
        renderer->m_emitFromParticles = 1;
        if (!c.withSource) renderer->SetSourceVolume(nullptr);
        Step(*renderer);
        const auto second = Step(*renderer);
        if (c.born) {
            EXPECT_GT(second[2], 0u);
            // At most the room of the eight cells around the origin.
            EXPECT_LE(second[2], 64u);
        } else {
            EXPECT_EQ(second[2], 0u);
        }
        m_buffers.m_positionLife = m_positions.Get();
    }
}

TEST_F(ParticleStochasticRendererGpuTest, StepRulesTable)
{
    struct Axis {
        float d[3];
        uint32_t code;
    };
    for (const Axis& a : {Axis{{1, 0, 0}, 1}, Axis{{-1, 0, 0}, 0}, Axis{{0, 0.9f, 0.1f}, 3}, Axis{{0, -1, 0}, 2},
                          Axis{{0.1f, 0.2f, 0.9f}, 5}, Axis{{0, 0, -1}, 4}, Axis{{0.5f, 0.5f, 0}, 1}})
        EXPECT_EQ(Stochastic::ViewAxisCode(a.d), a.code) << a.d[0] << " " << a.d[1] << " " << a.d[2];
    struct Decay {
        float dt, rate;
        uint32_t decay;
    };
    for (const Decay& d : {Decay{0.04f, 0.0f, 0}, Decay{0.125f, 1.0f, 31}, Decay{1.0f, 1.0f, 255},
                           Decay{1.0f, 10.0f, 255}, Decay{0.125f, -1.0f, 0}})
        EXPECT_EQ(Stochastic::ParticleDecayOf(d.dt, d.rate), d.decay) << d.dt << " x " << d.rate;
    struct Grid {
        int32_t given, used;
    };
    for (const Grid& g : {Grid{-5, 64}, Grid{0, 64}, Grid{64, 64}, Grid{100, 100}, Grid{256, 256}, Grid{300, 256}})
        EXPECT_EQ(Stochastic::ClampGridSize(g.given), g.used);
}

TEST_F(ParticleStochasticRendererGpuTest, LinkedFieldsFeedTheVelocityFieldAndTheSource)
{
    // Field nodes with volumes of their own: a density box (the source of
    // the first test) and a velocity of (0.5, -0.25, 0) everywhere.
    const StochasticSource box;
    MakeSource(box);
    Core::Ref<D3D11::VolumeTexture> flow = MakeUniformVolume(32, {0.5f, -0.25f, 0.0f, 0.0f});
    Core::Ref<D3D11::VolumeTexture> empty = MakeUniformVolume(32, {0.0f, 0.0f, 0.0f, 0.0f});
    Fwd::FieldNode dense, thin, noVelocity;
    dense.m_densityVolume = m_source.Get();
    dense.m_velocityVolume = flow.Get();
    thin.m_densityVolume = empty.Get();
    thin.m_velocityVolume = empty.Get();
    noVelocity.m_densityVolume = m_source.Get();
    Fwd::FlowFieldNode flowField;
    flowField.m_flowVolume = flow.Get();

    struct Case {
        const char* name;
        std::vector<Tessarine::Scenegraph::BaseNode*> sources, velocities;
        bool disableDense;
        D3D11::VolumeTexture* source; // what the step reads births from
        float velocityX;              // the field's x velocity after one step
    };
    const Case cases[] = {
            {"no links", {}, {}, false, nullptr, 0.0f},
            {"a source field adds its velocity", {&dense}, {}, false, m_source.Get(), 0.5f},
            {"the last source with a velocity wins", {&dense, &thin, &noVelocity}, {}, false, empty.Get(), 0.5f},
            {"a disabled source gives nothing", {&dense}, {}, true, nullptr, 0.0f},
            {"velocity links: a field and a flow field", {}, {&dense, &flowField}, false, nullptr, 1.0f},
            {"a disabled velocity field adds nothing", {}, {&dense, &flowField}, true, nullptr, 0.5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto renderer = MakeRenderer(box.n);
        renderer->SetSourceVolume(nullptr);
        for (auto* node : c.sources) renderer->m_sourceField.AddLink(node);
        for (auto* node : c.velocities) renderer->m_velocityField.AddLink(node);
        dense.m_enabled = !c.disableDense;
        const auto first = Step(*renderer);
        EXPECT_EQ(renderer->GetSourceVolume(), c.source);
        EXPECT_EQ(first[3] > 0, c.source == m_source.Get()) << "births only where the box is dense";
        const std::array<float, 4> v = CentreTexel(renderer->GetVelocityVolume());
        EXPECT_NEAR(v[0], c.velocityX, 2e-3f);
        EXPECT_NEAR(v[1], -0.5f * c.velocityX, 2e-3f);
        // The next step keeps 0.9 of this one's field on top of the new.
        Step(*renderer);
        EXPECT_NEAR(CentreTexel(renderer->GetVelocityVolume())[0], 1.9f * c.velocityX, 5e-3f);
        renderer->m_sourceField.ClearLinks();
        renderer->m_velocityField.ClearLinks();
    }
    dense.m_enabled = true;

    // A field affector paints its share into the field: "Velocity Amount" 1
    // along +z with no spread, full strength near its centre, for one step.
    Fwd::FieldVelocityAffectorNode painter;
    painter.m_radius.SetValue(2.0f);
    painter.m_spreadAngle.SetValue(0.0f);
    auto renderer = MakeRenderer(box.n);
    renderer->m_velocityField.AddLink(&painter);
    Step(*renderer);
    const std::array<float, 4> painted = CentreTexel(renderer->GetVelocityVolume());
    EXPECT_NEAR(painted[2], 0.125f, 0.02f) << "dt x the amount along z";
    EXPECT_NEAR(painted[0], 0.0f, 2e-3f);
    renderer->m_velocityField.ClearLinks();

    // A particle affector draws its share too (curl noise all over the box).
    Fwd::ParticleGPUCurlNoiseAffectorNode curl;
    curl.m_radius.SetValue(10.0f);
    for (bool enabled : {true, false}) {
        SCOPED_TRACE(enabled ? "curl noise" : "curl noise disabled");
        curl.m_enabled = enabled;
        auto swirled = MakeRenderer(box.n);
        swirled->m_velocityField.AddLink(&curl);
        Step(*swirled);
        const std::vector<uint8_t> bytes =
                ReadTexture(m_device->GetDevice(), Context(), swirled->GetVelocityVolume()->GetTexture(), 0);
        double sum = 0.0;
        for (size_t i = 0; i + 2 <= bytes.size(); i += 2) {
            uint16_t half = 0;
            std::memcpy(&half, &bytes[i], 2);
            sum += std::fabs(Core::HalfToFloat(half));
        }
        EXPECT_EQ(sum > 0.0, enabled) << sum;
        swirled->m_velocityField.ClearLinks();
    }

    for (Fwd::FieldNode* field : {&dense, &thin, &noVelocity}) field->m_densityVolume = field->m_velocityVolume = nullptr;
    flowField.m_flowVolume = nullptr;
}

} // namespace
