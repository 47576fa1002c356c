// What every deformer shares, checked through the displacement deformer
// against the CPU references of ObjectDeformReference.h on a 4 x 4 grid
// and 64 particles: the falloff (inner range, range kept 0.001 beyond it,
// power kept at 0.001, inversion, switched off, blend), the weight-map
// factor (ignored with chunks), chunks moving rigidly by their centre's
// move, the clock ("Reset Time" resets once per rising edge; locked to the
// timecode it follows the time), the four operations (vertices along
// their normals, particles along +Y in half floats, 2D textures and
// volumes resampled at the moved coordinate), and the displacement's own
// terms and direction modes.
#include "ImageWarpTestSupport.h"
#include "support/LogCapture.h"
#include "ObjectDeformReference.h"

#include "d3d11/DrawIndirectArgumentBuffer.h"
#include "d3d11/StructuredBuffer.h"
#include "fwd/deformers/DisplacementDeformerNode.h"
#include "fwd/familybase/ObjectComputePass.h"
#include "fwd/particlebase/ParticleGPUBufferSet.h"
#include "scenegraph/RenderContext.h"

#include <cmath>
#include <cstring>
#include <vector>

using namespace TessTest;
namespace DR = TessTest::DeformReference;
namespace OC = Tessarine::Fwd::ObjectCompute;
using Tessarine::Fwd::DisplacementDeformerNode;

namespace {

using DR::F3;
using DR::F4;

Tessarine::Core::Ref<D3D11::StructuredBuffer> BaseDeformerBuffer(const void* data, uint32_t count, uint32_t size,
                                                                 bool writable = false)
{
    return Tessarine::Core::Ref<D3D11::StructuredBuffer>(OC::Make(count, size, data, writable));
}

// A displacement deformer moving every point by "Noise Amount" x the point
// hash along its direction (the other terms 0), falloff off.
void BaseDeformerNoiseOnly(DisplacementDeformerNode& d, float noise = 1.0f)
{
    d.m_displacementAmount.SetDefault(1.0f);
    d.m_noiseAmount.SetDefault(noise);
    d.m_falloffEnabled = 0;
    WarpEnvelopeDefaults(d);
}

// The move of a point with the noise term only: its hash times the
// amounts, the falloff and the weight along the direction, clamped.
F3 BaseDeformerNoiseMove(uint32_t seed, const F3& direction, float factor, float amount = 1.0f, float max = 10.0f)
{
    const float m = std::fmax(-max, std::fmin(max, DR::PointHashUnit(seed) * amount * factor));
    return DR::Scale(direction, m);
}

class DeformerBaseGpuTest : public ImageWarpGpuFixture {
protected:
    // The grid deformed once (normals +y): the positions read back.
    std::vector<F4> DeformGrid(DisplacementDeformerNode& d, Tessarine::Fwd::DeformerBuffers extra = {},
                               const std::vector<F4>& points = DR::GridPoints())
    {
        std::vector<F4> normals(points.size(), F4{0, 1, 0, 0});
        auto positions = BaseDeformerBuffer(points.data(), uint32_t(points.size()), 16, true);
        auto normalBuffer = BaseDeformerBuffer(normals.data(), uint32_t(normals.size()), 16);
        extra.m_positions = positions.Get();
        extra.m_normals = normalBuffer.Get();
        d.DeformMesh(m_context.get(), extra);
        return ReadStructuredBuffer<F4>(positions.Get());
    }

    static void ExpectPoints(const std::vector<F4>& got, const std::vector<F4>& want, const char* name)
    {
        ASSERT_EQ(got.size(), want.size()) << name;
        for (size_t i = 0; i < got.size(); ++i)
            for (int c = 0; c < 4; ++c) EXPECT_NEAR(got[i][c], want[i][c], 2e-5f) << name << " point " << i << "." << c;
    }
};

TEST_F(DeformerBaseGpuTest, TheFalloffShapesTheMoveAsTheReferenceDoes)
{
    struct Case {
        const char* name;
        int enabled;
        float inner, range, power;
        int invert;
        float blend;
    } cases[] = {
        {"inner 0.5, range 2", 1, 0.5f, 2.0f, 1.0f, 0, 1.0f},
        {"power 2, blend 0.5", 1, 0.0f, 2.5f, 2.0f, 0, 0.5f},
        {"range = inner: a step at the inner range", 1, 1.0f, 1.0f, 1.0f, 0, 1.0f},
        {"power 0 counts as 0.001", 1, 0.0f, 2.0f, 0.0f, 0, 1.0f},
        {"negative power counts as 0.001", 1, 0.0f, 2.0f, -3.0f, 0, 1.0f},
        {"inverted: growing outwards", 1, 0.5f, 2.0f, 1.0f, 1, 1.0f},
        {"off: full effect times the blend", 0, 0.5f, 2.0f, 1.0f, 0, 0.25f},
    };
    for (const Case& c : cases) {
        DisplacementDeformerNode d;
        BaseDeformerNoiseOnly(d);
        d.m_falloffEnabled = c.enabled;
        d.m_falloffInnerRange.SetDefault(c.inner);
        d.m_falloffRange.SetDefault(c.range);
        d.m_falloffCurvePower.SetDefault(c.power);
        d.m_invertFalloff = c.invert;
        d.m_blendAmount.SetDefault(c.blend);
        WarpEnvelopeDefaults(d);
        DR::Falloff f;
        f.enabled = c.enabled != 0;
        f.inner = c.inner;
        f.range = d.GetEffectiveFalloffRange();
        f.power = d.GetEffectivePower();
        f.invert = c.invert != 0;
        f.blend = c.blend;
        EXPECT_GE(f.range, c.inner + 0.001f) << c.name;
        EXPECT_GE(f.power, 0.001f) << c.name;
        std::vector<F4> want = DR::GridPoints();
        for (uint32_t i = 0; i < want.size(); ++i) {
            const F3 move = BaseDeformerNoiseMove(i, {0, 1, 0}, DR::FalloffFactor(f, DR::Xyz(want[i])));
            for (int k = 0; k < 3; ++k) want[i][k] += move[size_t(k)];
        }
        ExpectPoints(DeformGrid(d), want, c.name);
    }
}

TEST_F(DeformerBaseGpuTest, AFalloffNodeCentresTheFalloff)
{
    DisplacementDeformerNode d;
    BaseDeformerNoiseOnly(d);
    d.m_falloffEnabled = 1;
    d.m_falloffRange.SetDefault(1.5f);
    WarpEnvelopeDefaults(d);
    Tessarine::Scenegraph::Node centre;
    centre.SetEndTime(100000);
    centre.m_worldMatrix.SetTranslation(1.5f, 0.0f, 1.5f);
    d.m_falloffNode.AddLink(&centre);
    DR::Falloff f;
    f.transform = DR::Translation4(-1.5f, 0.0f, -1.5f);
    f.range = 1.5f;
    std::vector<F4> want = DR::GridPoints();
    for (uint32_t i = 0; i < want.size(); ++i)
        want[i][1] += BaseDeformerNoiseMove(i, {0, 1, 0}, DR::FalloffFactor(f, DR::Xyz(want[i])))[1];
    ExpectPoints(DeformGrid(d), want, "around the falloff node");
    // Out of its time range the node is passed over: the deformer's own
    // matrix centres the falloff.
    centre.SetEndTime(0);
    centre.SetStartTime(100000);
    f.transform = DR::Identity4();
    want = DR::GridPoints();
    for (uint32_t i = 0; i < want.size(); ++i)
        want[i][1] += BaseDeformerNoiseMove(i, {0, 1, 0}, DR::FalloffFactor(f, DR::Xyz(want[i])))[1];
    ExpectPoints(DeformGrid(d), want, "the falloff node out of range");
    d.m_falloffNode.RemoveLink(&centre);
}

TEST_F(DeformerBaseGpuTest, AWeightMapHoldsWeightedPointsAndChunksIgnoreIt)
{
    // Map 1 (selected as 2) weights point i by i / 15; map 0 weights every
    // point 1 and must be passed over. Point 3 has no entries.
    std::vector<int32_t> countOffset, entries;
    for (int32_t i = 0; i < 16; ++i) {
        const bool none = i == 3;
        countOffset.insert(countOffset.end(), {none ? 0 : 2, none ? 0 : int32_t(entries.size() / 2)});
        if (none) continue;
        const float one = 1.0f, w = float(i) / 15.0f;
        int32_t oneBits, wBits;
        std::memcpy(&oneBits, &one, 4);
        std::memcpy(&wBits, &w, 4);
        entries.insert(entries.end(), {0, oneBits, 1, wBits});
    }
    auto offsets = BaseDeformerBuffer(countOffset.data(), 16, 8);
    auto values = BaseDeformerBuffer(entries.data(), uint32_t(entries.size() / 2), 8);
    m_context->m_objectDeformContext.m_weightMapOffsetBuffer = offsets.Get();
    m_context->m_objectDeformContext.m_weightMapEntryBuffer = values.Get();

    DisplacementDeformerNode d;
    BaseDeformerNoiseOnly(d);
    d.m_weightMap = 2;
    std::vector<F4> want = DR::GridPoints();
    for (uint32_t i = 0; i < want.size(); ++i)
        want[i][1] += BaseDeformerNoiseMove(i, {0, 1, 0}, DR::WeightFactor(countOffset, entries, 2, i))[1];
    ExpectPoints(DeformGrid(d), want, "weight map 2");
    EXPECT_NEAR(DR::WeightFactor(countOffset, entries, 2, 15), 0.0f, 1e-6f);

    // Chunks: each row of the grid is a chunk; its centre's move (seed: the
    // bits of its w, direction: the centre's own) carries every point of
    // the row, whatever the weight map says.
    std::vector<F4> centres;
    std::vector<uint32_t> chunkOf;
    for (int z = 0; z < 4; ++z) {
        const uint32_t seedBits = 1000u + uint32_t(z) * 77u;
        float w;
        std::memcpy(&w, &seedBits, 4);
        centres.push_back({0.5f, 1.0f, float(z) - 1.5f, w});
        for (int x = 0; x < 4; ++x) chunkOf.push_back(uint32_t(z));
    }
    auto chunkIndex = BaseDeformerBuffer(chunkOf.data(), 16, 4);
    auto chunkCentres = BaseDeformerBuffer(centres.data(), 4, 16);
    d.m_vertexSourceMode = 1;
    Tessarine::Fwd::DeformerBuffers chunks;
    chunks.m_chunkIndex = chunkIndex.Get();
    chunks.m_chunkCentres = chunkCentres.Get();
    want = DR::GridPoints();
    for (uint32_t i = 0; i < want.size(); ++i) {
        const F4& c = centres[chunkOf[i]];
        uint32_t seed;
        std::memcpy(&seed, &c[3], 4);
        const F3 move = BaseDeformerNoiseMove(seed, DR::Normalize(DR::Xyz(c)), 1.0f);
        for (int k = 0; k < 3; ++k) want[i][k] += move[size_t(k)];
    }
    const std::vector<F4> got = DeformGrid(d, chunks);
    ExpectPoints(got, want, "chunks");
    // Rigid: the four points of a row moved alike.
    for (uint32_t i = 0; i < 16; ++i)
        for (int k = 0; k < 3; ++k)
            EXPECT_NEAR(got[i][k] - DR::GridPoints()[i][k], got[i - i % 4][k] - DR::GridPoints()[i - i % 4][k], 1e-5f);
    m_context->m_objectDeformContext.m_weightMapOffsetBuffer = nullptr;
    m_context->m_objectDeformContext.m_weightMapEntryBuffer = nullptr;
}

TEST_F(DeformerBaseGpuTest, DisplacementTermsAndDirections)
{
    // Spherical and planar directions come from the inverse of the
    // deformer's world matrix; any mode beyond 2 is the normal's.
    Tessarine::Core::Matrix44 world;
    world.SetTranslation(0.0f, -2.0f, 0.0f);
    const DR::M4 inverse = DR::Translation4(0.0f, 2.0f, 0.0f);
    struct Case {
        const char* name;
        int mode;
        float maxDisplacement;
    } cases[] = {{"spherical", 1, 10.0f}, {"planar: the Z axis", 2, 10.0f}, {"mode 3 is normal", 3, 10.0f},
                 {"clamped", 0, 0.2f}, {"max 0 moves nothing", 0, 0.0f}};
    for (const Case& c : cases) {
        DisplacementDeformerNode d;
        BaseDeformerNoiseOnly(d);
        d.m_displacementDirectionMode = c.mode;
        d.m_maxDisplacement.SetDefault(c.maxDisplacement);
        d.m_worldMatrix = world;
        d.m_localMatrix = Tessarine::Core::Matrix44();
        d.m_transformSpace = 0; // the computation in the identity local space
        WarpEnvelopeDefaults(d);
        std::vector<F4> want = DR::GridPoints();
        for (uint32_t i = 0; i < want.size(); ++i) {
            F3 direction{0, 1, 0};
            if (c.mode == 1) direction = DR::Normalize(DR::MulPoint(DR::Xyz(want[i]), inverse));
            if (c.mode == 2) direction = {0, 0, 1};
            const F3 move = BaseDeformerNoiseMove(i, direction, 1.0f, 1.0f, c.maxDisplacement);
            for (int k = 0; k < 3; ++k) want[i][k] += move[size_t(k)];
        }
        ExpectPoints(DeformGrid(d), want, c.name);
    }
}

TEST_F(DeformerBaseGpuTest, NoiseIsFixedAcrossFramesAndTheFractalFrozenAtRateZero)
{
    Tessarine::Scenegraph::RenderContext step;
    step.m_deltaTime = 0.5f;
    step.m_time = 3.0f;
    // The noise term alone: the same every frame, the clock running.
    DisplacementDeformerNode noise;
    BaseDeformerNoiseOnly(noise);
    const std::vector<F4> first = DeformGrid(noise);
    noise.AdvanceTime(&step);
    ExpectPoints(DeformGrid(noise), first, "the next frame");
    // The fractal term at "Animation Rate" 0 stays put; it moves with a rate.
    DisplacementDeformerNode fractal;
    fractal.m_displacementAmount.SetDefault(1.0f);
    fractal.m_fractalNoiseAmount.SetDefault(1.0f);
    fractal.m_fractalNoiseScale.SetDefault(0.37f);
    fractal.m_animationRate.SetDefault(0.0f);
    WarpEnvelopeDefaults(fractal);
    const std::vector<F4> still = DeformGrid(fractal);
    EXPECT_NE(still[5][1], 0.0f);
    fractal.AdvanceTime(&step);
    ExpectPoints(DeformGrid(fractal), still, "frozen fractal");
    fractal.m_animationRate.SetDefault(1.0f);
    WarpEnvelopeDefaults(fractal);
    fractal.AdvanceTime(&step);
    const std::vector<F4> moved = DeformGrid(fractal);
    float change = 0.0f;
    for (size_t i = 0; i < moved.size(); ++i) change = std::fmax(change, std::fabs(moved[i][1] - still[i][1]));
    EXPECT_GT(change, 1e-3f) << "animated through the fourth coordinate";
    // A threshold of 1 or more leaves nothing of the fractal term.
    fractal.m_fractalNoiseThreshold.SetDefault(1.0f);
    WarpEnvelopeDefaults(fractal);
    ExpectPoints(DeformGrid(fractal), DR::GridPoints(), "threshold 1");
}

TEST_F(DeformerBaseGpuTest, SettingsThatAreNotNumbersLeaveThePointsWithOneWarning)
{
    DisplacementDeformerNode d;
    d.SetName("Rough");
    BaseDeformerNoiseOnly(d);
    LogCapture log;
    for (Tessarine::Scenegraph::Envelope* bad : {&d.m_displacementAmount, &d.m_falloffRange, &d.m_blendAmount}) {
        const float kept = bad->GetValue();
        bad->SetDefault(NAN);
        WarpEnvelopeDefaults(d);
        ExpectPoints(DeformGrid(d), DR::GridPoints(), bad->GetName());
        ExpectPoints(DeformGrid(d), DR::GridPoints(), bad->GetName());
        bad->SetDefault(kept);
        WarpEnvelopeDefaults(d);
        EXPECT_NE(DeformGrid(d)[5][1], 0.0f) << "whole again after " << bad->GetName();
    }
    size_t warnings = 0;
    for (const auto& r : log.Records()) warnings += r.message.find("\"Rough\" has") != std::string::npos;
    EXPECT_EQ(warnings, 3u) << "one per spell of bad values";
    // Huge amounts stay within "Max Displacement"; an empty falloff span
    // (range = inner = 0) leaves only the centre inside, which no grid point is.
    d.m_displacementAmount.SetDefault(1e30f);
    d.m_maxDisplacement.SetDefault(0.25f);
    WarpEnvelopeDefaults(d);
    for (const F4& p : DeformGrid(d)) EXPECT_NEAR(p[1], 0.25f, 1e-6f);
    d.m_falloffEnabled = 1;
    d.m_falloffRange.SetDefault(0.0f);
    d.m_falloffInnerRange.SetDefault(0.0f);
    WarpEnvelopeDefaults(d);
    ExpectPoints(DeformGrid(d), DR::GridPoints(), "an empty falloff");
}

TEST_F(DeformerBaseGpuTest, IndirectArgumentsSetTheGroupsThatRun)
{
    // 100 points, one group of 64 in the arguments: the rest stay.
    std::vector<F4> points(100, F4{0, 0, 0, 1});
    std::vector<F4> normals(100, F4{0, 1, 0, 0});
    auto positions = BaseDeformerBuffer(points.data(), 100, 16, true);
    auto normalBuffer = BaseDeformerBuffer(normals.data(), 100, 16);
    Tessarine::Core::Ref<D3D11::DrawIndirectArgumentBuffer> arguments(new D3D11::DrawIndirectArgumentBuffer());
    const uint32_t words[4] = {1, 1, 1, 0};
    ASSERT_TRUE(arguments->Create(D3D11::DrawIndirectArgumentBuffer::kDispatch, words));
    DisplacementDeformerNode d;
    BaseDeformerNoiseOnly(d);
    Tessarine::Fwd::DeformerBuffers buffers;
    buffers.m_positions = positions.Get();
    buffers.m_normals = normalBuffer.Get();
    d.DeformMeshIndirect(m_context.get(), buffers, arguments.Get());
    const std::vector<F4> got = ReadStructuredBuffer<F4>(positions.Get());
    for (uint32_t i = 0; i < 100; ++i)
        EXPECT_NEAR(got[i][1], i < 64 ? DR::PointHashUnit(i) : 0.0f, 1e-6f) << "point " << i;
}

TEST(DeformerBaseClock, ResetTimeAndTimecode)
{
    DisplacementDeformerNode d;
    Tessarine::Scenegraph::RenderContext frame;
    frame.m_deltaTime = 0.25f;
    d.m_animationRate.SetDefault(2.0f);
    WarpEnvelopeDefaults(d);
    // Running: 2 x 0.25 per frame; "Reset Time" held at 1 resets once.
    struct Step {
        float reset;
        double time;
    } steps[] = {{0.0f, 0.5}, {0.0f, 1.0}, {1.0f, 0.0}, {1.0f, 0.5}, {0.2f, 1.0}, {0.5f, 0.0}, {0.7f, 0.5}};
    for (const Step& s : steps) {
        d.m_resetTime.SetDefault(s.reset);
        d.m_resetTime.Evaluate(0.0f);
        d.AdvanceTime(&frame);
        EXPECT_DOUBLE_EQ(d.GetAnimationTime(), s.time) << "reset " << s.reset;
    }
    // Locked to the timecode: rate x time, the same on the way back.
    d.m_updateTimeMode = DisplacementDeformerNode::kLockedToTimecode;
    for (float t : {3.0f, 1.0f, 3.0f, -0.5f}) {
        frame.m_time = t;
        d.AdvanceTime(&frame);
        EXPECT_DOUBLE_EQ(d.GetAnimationTime(), 2.0 * t);
    }
}

TEST_F(DeformerBaseGpuTest, ParticlesMoveAlongYInHalfFloats)
{
    constexpr uint32_t kCount = 64;
    std::vector<F4> positions;
    std::vector<uint32_t> displacement;
    for (uint32_t i = 0; i < kCount; ++i) {
        positions.push_back({float(i % 8) - 3.5f, 0.0f, float(i / 8) - 3.5f, 1.0f});
        // x 0.5, y 0, z 0, w 1 as halves: 0x3800, 0, 0, 0x3C00.
        displacement.insert(displacement.end(), {0x3800u, 0x3C000000u});
    }
    auto positionLife = BaseDeformerBuffer(positions.data(), kCount, 16);
    auto moves = BaseDeformerBuffer(displacement.data(), kCount, 8, true);
    Tessarine::Fwd::ParticleGPUBufferSet set;
    set.m_positionLife = positionLife.Get();
    set.m_displacement = moves.Get();
    set.m_particleCount = kCount;
    DisplacementDeformerNode d;
    BaseDeformerNoiseOnly(d, 0.5f);
    d.m_falloffEnabled = 1;
    d.m_falloffRange.SetDefault(4.0f);
    WarpEnvelopeDefaults(d);
    d.DeformParticles(m_context.get(), &set);
    const std::vector<uint32_t> got = ReadStructuredBuffer<uint32_t>(moves.Get());
    set.m_positionLife = nullptr;
    set.m_displacement = nullptr;
    DR::Falloff f;
    f.range = 4.0f;
    ASSERT_EQ(got.size(), 2 * kCount);
    for (uint32_t i = 0; i < kCount; ++i) {
        const F3 q = {positions[i][0] + 0.5f, 0.0f, positions[i][2]};
        const float y = BaseDeformerNoiseMove(i, {0, 1, 0}, DR::FalloffFactor(f, q), 0.5f)[1];
        EXPECT_EQ(got[2 * i] & 0xFFFFu, 0x3800u) << "x kept";
        EXPECT_EQ(got[2 * i] >> 16, 0u) << "z kept";
        EXPECT_EQ(got[2 * i + 1] >> 16, 0x3C00u) << "w carried through";
        EXPECT_NEAR(Tessarine::Core::HalfToFloat(uint16_t(got[2 * i + 1] & 0xFFFFu)), y, 1e-3f + y * 1e-3f) << "particle " << i;
    }
}

TEST_F(DeformerBaseGpuTest, TexturesAndVolumesAreResampledAtTheMovedCoordinate)
{
    // Noise only, spherical: each pixel reads the source at its uv plus the
    // hash of its index times the amount along its direction from the centre.
    DisplacementDeformerNode d;
    BaseDeformerNoiseOnly(d, 0.1f);
    d.m_displacementDirectionMode = 1;
    const WarpReference::Image source = WarpReference::SmoothPicture(16, 16);
    D3D11::RenderTarget* texture = UploadFloat(source.texels, 16, 16);
    D3D11::RenderTarget* const input = texture;
    d.Deform2D(m_context.get(), texture);
    ASSERT_NE(texture, input);
    const std::vector<PostTexel> got = ReadFloat(texture);
    Cache().UnlockRenderTarget(texture);
    float worst = 0.0f;
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            const float u = (x + 0.5f) / 16.0f, v = (y + 0.5f) / 16.0f;
            const F3 q = {2 * u - 1, 2 * v - 1, 0};
            const F3 move = BaseDeformerNoiseMove(uint32_t(y * 16 + x), DR::Normalize(q), 1.0f, 0.1f);
            const auto want = WarpReference::Sample(source, u + move[0], v + move[1], WarpReference::Address::Wrap);
            for (int c = 0; c < 4; ++c) worst = std::fmax(worst, std::fabs(got[size_t(y * 16 + x)][c] - want[size_t(c)]));
        }
    EXPECT_LT(worst, 2e-3f);

    // A volume of 8 x 8 x 8 moved by a constant: the fractal term at scale
    // 0 and threshold -1 is 1 everywhere; planar along the inverse world's
    // Z row, here +x: a shift of two voxels.
    DisplacementDeformerNode shift;
    shift.m_displacementAmount.SetDefault(0.25f);
    shift.m_fractalNoiseAmount.SetDefault(1.0f);
    shift.m_fractalNoiseThreshold.SetDefault(-1.0f);
    shift.m_displacementDirectionMode = 2;
    shift.m_transformSpace = 0;
    shift.m_worldMatrix.SetRotationY(-1.5707963f);
    WarpEnvelopeDefaults(shift);
    const Tessarine::Core::Matrix44 inverse = Tessarine::Core::MatrixInverse(nullptr, shift.m_worldMatrix);
    ASSERT_NEAR(inverse.m[2][0], 1.0f, 1e-5f) << "the inverse's Z row is +x";
    const WarpReference::Volume volume = SmoothVolume(8);
    const std::vector<WarpReference::Texel> moved =
        RunVolumeWith(volume, [&](D3D11::VolumeTexture*& v) { shift.Deform3D(m_context.get(), v); });
    ASSERT_FALSE(moved.empty());
    const auto want = ResampleVolume(volume, [](float, float, float) { return std::array<float, 3>{0.25f, 0, 0}; });
    EXPECT_LT(WarpReference::MaxDifference(moved, want), 2e-3f);
}

} // namespace
