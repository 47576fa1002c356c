// The ripple, sine, turbulence, distortion and displacement-map deformers
// on the 4 x 4 grid (normals +y) and on small textures, against the CPU
// references of ObjectDeformReference.h: ripple waves before the start and
// later, a speed of 0 kept finite, particles moved by negative waves too;
// sine with its axis scales and along the deformer's Y axis; the
// distortion tables bit for bit and no move at amount 0; turbulence kept
// within "Max Displacement" and its 2D warp on a texture that is not
// square; the displacement map reading 1 without an image, an image's grey,
// and its 2D pass moving only off the normal.
#include "ImageWarpTestSupport.h"
#include "ObjectDeformReference.h"

#include "d3d11/StructuredBuffer.h"
#include "fwd/deformers/DisplacementMapNode.h"
#include "fwd/deformers/DistortionDeformerNode.h"
#include "fwd/deformers/RippleDeformerNode.h"
#include "fwd/deformers/SineDeformerNode.h"
#include "fwd/deformers/TurbulenceDeformerNode.h"
#include "fwd/familybase/ObjectComputePass.h"
#include "fwd/particlebase/ParticleGPUBufferSet.h"

#include <cmath>
#include <cstring>
#include <vector>

using namespace TessTest;
namespace DR = TessTest::DeformReference;
namespace OC = Tessarine::Fwd::ObjectCompute;

namespace {

using DR::F3;
using DR::F4;

class WaveDeformersGpuTest : public ImageWarpGpuFixture {
protected:
    // Runs the mesh pass on a fresh copy of the grid with all normals +y, so along the normal a
    // move shows in y alone and the calls do not build on each other's positions.
    std::vector<F4> DeformGrid(Tessarine::Fwd::BaseObjectDeformerNode& d)
    {
        const std::vector<F4> points = DR::GridPoints();
        std::vector<F4> normals(points.size(), F4{0, 1, 0, 0});
        Tessarine::Core::Ref<D3D11::StructuredBuffer> positions(OC::Make(16, 16, points.data(), true));
        Tessarine::Core::Ref<D3D11::StructuredBuffer> normalBuffer(OC::Make(16, 16, normals.data()));
        Tessarine::Fwd::DeformerBuffers buffers;
        buffers.m_positions = positions.Get();
        buffers.m_normals = normalBuffer.Get();
        d.DeformMesh(m_context.get(), buffers);
        return ReadStructuredBuffer<F4>(positions.Get());
    }
    // 16 particles at (x, 0, z) with no displacement yet: the y of each
    // displacement afterwards.
    std::vector<float> DeformParticles(Tessarine::Fwd::BaseObjectDeformerNode& d, const std::vector<F4>& at)
    {
        std::vector<uint32_t> zero(2 * at.size(), 0u);
        Tessarine::Core::Ref<D3D11::StructuredBuffer> positions(OC::Make(uint32_t(at.size()), 16, at.data()));
        Tessarine::Core::Ref<D3D11::StructuredBuffer> moves(OC::Make(uint32_t(at.size()), 8, zero.data(), true));
        Tessarine::Fwd::ParticleGPUBufferSet set;
        set.m_positionLife = positions.Get();
        set.m_displacement = moves.Get();
        set.m_particleCount = uint32_t(at.size());
        d.DeformParticles(m_context.get(), &set);
        // Taken off the set again before it is destroyed: the two Refs above hold these buffers,
        // the set did not make them.
        set.m_positionLife = nullptr;
        set.m_displacement = nullptr;
        const std::vector<uint32_t> words = ReadStructuredBuffer<uint32_t>(moves.Get());
        std::vector<float> y;
        // Y is the lower half of a particle's second word.
        for (size_t i = 0; i < at.size(); ++i) y.push_back(Tessarine::Core::HalfToFloat(uint16_t(words[2 * i + 1] & 0xFFFFu)));
        return y;
    }
    // The picture through the deformer's 2D pass, read back.
    std::vector<PostTexel> Deform2DOf(Tessarine::Fwd::BaseObjectDeformerNode& d, const WarpReference::Image& source)
    {
        D3D11::RenderTarget* texture = UploadFloat(source.texels, uint32_t(source.width), uint32_t(source.height));
        // Deform2D may put another target in place of the one it is given, so it is the pointer it
        // leaves that gets read and unlocked. Without a target the result is empty and the
        // callers' size checks fail.
        d.Deform2D(m_context.get(), texture);
        std::vector<PostTexel> got = texture ? ReadFloat(texture) : std::vector<PostTexel>{};
        if (texture) Cache().UnlockRenderTarget(texture);
        return got;
    }
    // Compares x, y and z; the fourth component is not looked at.
    static void ExpectNear(const std::vector<F4>& got, const std::vector<F4>& want, float tolerance, const std::string& name)
    {
        ASSERT_EQ(got.size(), want.size()) << name;
        for (size_t i = 0; i < got.size(); ++i)
            for (int c = 0; c < 3; ++c)
                EXPECT_NEAR(got[i][c], want[i][c], tolerance) << name << " point " << i << "." << c;
    }
};

TEST_F(WaveDeformersGpuTest, EveryEffectHasItsTechniques)
{
    Tessarine::Fwd::RippleDeformerNode ripple;
    Tessarine::Fwd::SineDeformerNode sine;
    Tessarine::Fwd::TurbulenceDeformerNode turbulence;
    Tessarine::Fwd::DistortionDeformerNode distortion;
    Tessarine::Fwd::DisplacementMapNode map;
    // Ripple and distortion list no 2D or 3D technique and the map no 3D one; the check is that
    // the named ones exist, not that there are no others.
    const struct {
        Tessarine::Fwd::BaseObjectDeformerNode* node;
        std::vector<const char*> techniques;
    } cases[] = {
        {&ripple, {"ApplyDisplacement", "ApplyParticleDisplacement"}},
        {&sine, {"ApplyDisplacement", "ApplyParticleDisplacement", "ApplyDisplacement2D", "ApplyDisplacement3D"}},
        {&turbulence,
         {"ApplyDisplacement", "ApplyParticleDisplacement", "GenerateNoise2D", "ApplyDisplacement2D", "ApplyDisplacement3D"}},
        {&distortion, {"ApplyDisplacement", "ApplyParticleDisplacement"}},
        {&map, {"ApplyDisplacement", "ApplyParticleDisplacement", "ApplyDisplacement2D"}},
    };
    for (const auto& c : cases) {
        Tessarine::Fwd::BaseShader* effect = c.node->EffectInUse();
        ASSERT_NE(effect, nullptr);
        for (const char* t : c.techniques) EXPECT_TRUE(OC::HasTechnique(effect, t)) << effect->GetName() << " " << t;
    }
}

TEST_F(WaveDeformersGpuTest, RippleWavesFollowTheReference)
{
    struct Case {
        const char* name;
        float time, speed, repeat;
        int mode;
    } cases[] = {
        {"before the start: every wave at t = 0", -1.0f, 1.0f, 5.0f, 0},
        {"at 0.1 the echoes stand", 0.1f, 1.0f, 5.0f, 0},
        {"later, all four waves", 1.3f, 0.8f, 3.0f, 0},
        {"planar: the Z axis", 0.6f, 1.0f, 5.0f, 2},
        {"speed 0: the period kept at 1e-4", 0.6f, 0.0f, 5.0f, 0},
    };
    for (const Case& c : cases) {
        Tessarine::Fwd::RippleDeformerNode d;
        d.m_displacementAmount.SetDefault(0.2f);
        d.m_rippleSpeed.SetDefault(c.speed);
        d.m_rippleRepeatRate.SetDefault(c.repeat);
        d.m_displacementDirectionMode = c.mode;
        d.m_falloffEnabled = 1;
        d.m_falloffRange.SetDefault(3.0f);
        // Comes after the SetDefault calls and is repeated in later tests when a default changes,
        // so that the pass sees the new values.
        WarpEnvelopeDefaults(d);
        d.SetAnimationTime(c.time);
        // The reference takes the period from the node, so this test compares the waves for a
        // given period; of the period itself it checks that its size stays at 1e-4 or above, at a
        // speed of 0 too.
        const float period = d.GetWavePeriod();
        EXPECT_GE(std::fabs(period), 1e-4f);
        DR::Falloff f;
        f.range = 3.0f;
        std::vector<F4> want = DR::GridPoints();
        for (F4& p : want) {
            const F3 q = DR::Xyz(p);
            const float sum = DR::RippleSum(DR::Length(q), c.time, c.speed, 1.0f, period, 2.0f);
            // The sum is scaled by amount and falloff first and limited to 10 either way last.
            const float amount = std::fmax(-10.0f, std::fmin(10.0f, sum * 0.2f * DR::FalloffCurve(f, q)));
            // Mode 2 pushes along z, mode 0 along the normals, which are +y in DeformGrid.
            p[c.mode == 2 ? 2 : 1] += amount;
        }
        const std::vector<F4> got = DeformGrid(d);
        for (const F4& p : got) EXPECT_TRUE(std::isfinite(p[0]) && std::isfinite(p[1]) && std::isfinite(p[2])) << c.name;
        ExpectNear(got, want, 2e-4f, c.name);
    }
}

TEST_F(WaveDeformersGpuTest, RippleParticlesFollowNegativeWavesToo)
{
    Tessarine::Fwd::RippleDeformerNode d;
    d.m_displacementAmount.SetDefault(0.3f);
    WarpEnvelopeDefaults(d);
    d.SetAnimationTime(0.4);
    std::vector<F4> at;
    // The particles stand on a line from the origin, about 0.14 apart, so their distances run from
    // 0 to about 2.1 and cut across the wave.
    for (int i = 0; i < 16; ++i) at.push_back({0.13f * float(i), 0.0f, 0.05f * float(i), 1.0f});
    const std::vector<float> y = DeformParticles(d, at);
    int negative = 0;
    for (size_t i = 0; i < at.size(); ++i) {
        // The constants repeat what the node uses when little more than the amount is set; a
        // changed default there has to be changed here too.
        const float want = DR::RippleSum(DR::Length(DR::Xyz(at[i])), 0.4f, 1.0f, 1.0f, 5.0f, 2.0f) * 0.3f;
        negative += want < -0.01f;
        // A wave below 1e-5 counts as no move, and the tolerance leaves room for the
        // displacement's storage in halves.
        EXPECT_NEAR(y[i], std::fabs(want) > 1e-5f ? want : 0.0f, 2e-3f) << "particle " << i;
    }
    // Without a trough among the particles the comparison would say nothing about negative waves.
    EXPECT_GT(negative, 0) << "the fixture has particles in a trough";
}

TEST_F(WaveDeformersGpuTest, SineMovesAlongTheDeformersYAxis)
{
    struct Case {
        const char* name;
        float major, minor, time;
    } cases[] = {{"axis scales 0: a uniform pulse sin(time)", 0.0f, 0.0f, 0.7f}, {"across z and x", 1.3f, 0.7f, 0.2f}};
    for (const Case& c : cases) {
        Tessarine::Fwd::SineDeformerNode d;
        d.m_displacementAmount.SetDefault(0.25f);
        d.m_sineScaleMajorAxis.SetDefault(c.major);
        d.m_sineScaleMinorAxis.SetDefault(c.minor);
        d.m_displacementDirectionMode = 2;
        // Turned a quarter about z: the deformer's Y axis is the world's -x.
        d.m_worldMatrix.SetRotationZ(1.5707963f);
        d.m_transformSpace = 0; // its local space is the identity
        WarpEnvelopeDefaults(d);
        d.SetAnimationTime(c.time);
        const Tessarine::Core::Matrix44 inverse = Tessarine::Core::MatrixInverse(nullptr, d.m_worldMatrix);
        // The move follows row 1 of the inverse world matrix, not of the world matrix: for a
        // quarter turn the two point in opposite directions, so a mix-up shows as a wrong sign.
        const F3 axis = DR::Normalize({inverse.m[1][0], inverse.m[1][1], inverse.m[1][2]});
        std::vector<F4> want = DR::GridPoints();
        for (F4& p : want) {
            // The major scale goes with z and the minor with x. With both at 0 every point gets
            // sin(0.7) * 0.25, about 0.161.
            const float s = std::sin(p[2] * c.major + p[0] * c.minor + c.time) * 0.25f;
            for (int k = 0; k < 3; ++k) p[k] += axis[size_t(k)] * s;
        }
        ExpectNear(DeformGrid(d), want, 2e-5f, c.name);
    }
}

TEST_F(WaveDeformersGpuTest, SineWarpsTexturesAndVolumes)
{
    // 2D: in world space (identity here), a linear falloff over the range
    // 10, the wave across x and y lifting the lookup; mixed by the blend.
    Tessarine::Fwd::SineDeformerNode d;
    d.m_displacementAmount.SetDefault(0.1f);
    d.m_sineScaleMajorAxis.SetDefault(2.0f);
    d.m_sineScaleMinorAxis.SetDefault(1.0f);
    d.m_blendAmount.SetDefault(0.75f);
    WarpEnvelopeDefaults(d);
    d.SetAnimationTime(0.4);
    const WarpReference::Image source = WarpReference::SmoothPicture(16, 16);
    const std::vector<PostTexel> got = Deform2DOf(d, source);
    ASSERT_EQ(got.size(), 256u);
    float worst = 0.0f;
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            // Texel centres, so an unmoved lookup returns the texel itself; below, the same point
            // is mapped to the range -1 to 1, where the falloff and the wave are taken.
            const float u = (x + 0.5f) / 16.0f, v = (y + 0.5f) / 16.0f;
            const float px = 2 * u - 1, py = 2 * v - 1;
            const float f = std::fmax(1.0f - std::sqrt(px * px + py * py) / 10.0f, 0.0f);
            // Here the major scale goes with x and the minor with y, unlike the mesh pass. At the
            // corner texels the falloff is still about 0.87.
            const float lift = std::sin(px * 2.0f + py * 1.0f + 0.4f) * 0.1f * f;
            const auto here = WarpReference::Sample(source, u, v, WarpReference::Address::Wrap);
            // The lift is added to v alone and wraps at the border. The blend amount then mixes
            // the two lookups; it does not shorten the lift.
            const auto there = WarpReference::Sample(source, u, v + lift, WarpReference::Address::Wrap);
            for (int c = 0; c < 4; ++c)
                worst = std::fmax(worst, std::fabs(got[size_t(y * 16 + x)][c] -
                                                   (here[size_t(c)] + 0.75f * (there[size_t(c)] - here[size_t(c)]))));
        }
    EXPECT_LT(worst, 2e-3f);

    // Volume: axis scales 0 and time pi / 2 give a uniform push of the
    // amount along +Z, here two slices of eight.
    Tessarine::Fwd::SineDeformerNode pulse;
    pulse.m_displacementAmount.SetDefault(0.25f);
    pulse.m_sineScaleMajorAxis.SetDefault(0.0f);
    pulse.m_sineScaleMinorAxis.SetDefault(0.0f);
    pulse.m_displacementDirectionMode = 0;
    WarpEnvelopeDefaults(pulse);
    pulse.SetAnimationTime(1.5707963);
    const WarpReference::Volume volume = SmoothVolume(8);
    const std::vector<WarpReference::Texel> moved =
        RunVolumeWith(volume, [&](D3D11::VolumeTexture*& v) { pulse.Deform3D(m_context.get(), v); });
    ASSERT_FALSE(moved.empty());
    const auto want = ResampleVolume(volume, [](float, float, float) { return std::array<float, 3>{0, 0, 0.25f}; });
    EXPECT_LT(WarpReference::MaxDifference(moved, want), 2e-3f);
}

TEST_F(WaveDeformersGpuTest, DistortionTablesAndAmountZero)
{
    Tessarine::Fwd::DistortionDeformerNode d;
    for (uint32_t k = 0; k < 2; ++k) {
        D3D11::Texture* table = d.GetRandomTable(k);
        ASSERT_NE(table, nullptr);
        const std::vector<uint8_t> bytes = ReadTexture(m_device->GetDevice(), Context(), table->GetTexture());
        // One 4-byte float per entry. Values are compared by their bits, so even 0 and -0 would
        // count as different.
        ASSERT_EQ(bytes.size(), 1024u * 4u);
        for (uint32_t i = 0; i < 1024; ++i) {
            float value;
            std::memcpy(&value, &bytes[i * 4], 4);
            const float want = DR::DistortionTableEntry(i, Tessarine::Fwd::DistortionDeformerNode::kTableOffsets[k]);
            ASSERT_EQ(std::memcmp(&value, &want, 4), 0) << "table " << k << " entry " << i;
        }
    }
    // At amount 0 the scale of every move is 0: nothing is written.
    d.m_displacementAmount.SetDefault(0.0f);
    // The Y scale is set to show that it cannot move anything by itself at amount 0; the tolerance
    // of 0 asks for untouched positions.
    d.m_distortYScale.SetDefault(3.0f);
    WarpEnvelopeDefaults(d);
    d.SetAnimationTime(2.3);
    ExpectNear(DeformGrid(d), DR::GridPoints(), 0.0f, "amount 0");
    d.m_displacementAmount.SetDefault(0.5f);
    WarpEnvelopeDefaults(d);
    const std::vector<F4> moved = DeformGrid(d);
    // The counterpart of the check above: with the amount raised, the same node has to move the
    // points, here along x.
    float change = 0.0f;
    for (size_t i = 0; i < moved.size(); ++i)
        change = std::fmax(change, std::fabs(moved[i][0] - DR::GridPoints()[i][0]));
    EXPECT_GT(change, 1e-3f);
}

TEST_F(WaveDeformersGpuTest, TurbulenceStaysWithinItsLimitAndWarpsOblongTextures)
{
    Tessarine::Fwd::TurbulenceDeformerNode d;
    // An amount this large drives the noise into the limit. The bound is checked on each axis by
    // itself, not on the length of the move.
    d.m_displacementAmount.SetDefault(1e6f);
    d.m_maxDisplacement.SetDefault(0.3f);
    WarpEnvelopeDefaults(d);
    d.SetAnimationTime(0.35);
    const std::vector<F4> moved = DeformGrid(d);
    float largest = 0.0f;
    for (size_t i = 0; i < moved.size(); ++i)
        for (int k = 0; k < 3; ++k) {
            const float m = std::fabs(moved[i][k] - DR::GridPoints()[i][k]);
            // Checked before fmax, which would pass over a NaN.
            ASSERT_TRUE(std::isfinite(m));
            largest = std::fmax(largest, m);
            EXPECT_LE(m, 0.3f + 1e-5f);
        }
    // Without a lower bound a deformer that moved nothing would meet the limit too.
    EXPECT_GT(largest, 0.29f) << "the limit reached";

    // A 16 x 8 texture: the warp's horizontal offset is divided by the
    // aspect 2, so every result is a finite mix of the source.
    Tessarine::Fwd::TurbulenceDeformerNode warp;
    warp.m_displacementAmount.SetDefault(0.2f);
    WarpEnvelopeDefaults(warp);
    warp.SetAnimationTime(0.6);
    const WarpReference::Image source = WarpReference::SmoothPicture(16, 8);
    D3D11::RenderTarget* texture = UploadFloat(source.texels, 16, 8);
    // Kept to show that the pass hands back another target than the one it was given, which is why
    // Deform2DOf is not used here.
    D3D11::RenderTarget* const input = texture;
    warp.Deform2D(m_context.get(), texture);
    ASSERT_NE(texture, input);
    const std::vector<PostTexel> got = ReadFloat(texture);
    Cache().UnlockRenderTarget(texture);
    ASSERT_EQ(got.size(), 16u * 8u);
    for (const PostTexel& t : got)
        for (float v : t) EXPECT_TRUE(std::isfinite(v));
    EXPECT_GT(WarpReference::MaxDifference(got, source.texels), 0.01f);
}

TEST_F(WaveDeformersGpuTest, TurbulenceLacunarityAndGainShapeOnlyThe2DWarp)
{
    const WarpReference::Image source = WarpReference::SmoothPicture(16, 16);
    // Makes a new node for each run, with the time and all settings but the lacunarity equal, so
    // any difference comes from the lacunarity.
    const auto run = [&](float lacunarity, std::vector<F4>& mesh, std::vector<PostTexel>& image) {
        Tessarine::Fwd::TurbulenceDeformerNode d;
        d.m_displacementAmount.SetDefault(0.2f);
        d.m_lacunarity.SetDefault(lacunarity);
        d.m_gain.SetDefault(0.8f);
        WarpEnvelopeDefaults(d);
        d.SetAnimationTime(0.3);
        mesh = DeformGrid(d);
        image = Deform2DOf(d, source);
    };
    std::vector<F4> meshA, meshB;
    std::vector<PostTexel> imageA, imageB;
    run(2.0f, meshA, imageA);
    run(3.1f, meshB, imageB);
    // Tolerance 0: the two meshes have to agree exactly.
    ExpectNear(meshB, meshA, 0.0f, "the mesh kernel has one octave");
    EXPECT_GT(WarpReference::MaxDifference(imageA, imageB), 1e-3f) << "the 2D warp's octaves follow the lacunarity";
}

TEST_F(WaveDeformersGpuTest, DisplacementMapReadsOneWithoutAnImageAndTheGreyOfOne)
{
    Tessarine::Fwd::DisplacementMapNode d;
    d.m_displacementAmount.SetDefault(0.3f);
    d.m_falloffEnabled = 1;
    d.m_falloffRange.SetDefault(3.0f);
    WarpEnvelopeDefaults(d);
    DR::Falloff f;
    f.range = 3.0f;
    // Works on the node as it stands at the call, so the image set between the two calls is what
    // changes the result. s is the value the map is expected to read at every point.
    const auto expectMoved = [&](float s, const char* name) {
        std::vector<F4> want = DR::GridPoints();
        for (F4& p : want) p[1] += s * 0.3f * DR::FalloffFactor(f, DR::Xyz(p));
        ExpectNear(DeformGrid(d), want, 2e-4f, name);
    };
    expectMoved(1.0f, "no image: 1 everywhere");
    // A plain picture of grey 0.6 (alpha 1): every point reads 0.6.
    WarpImageSource picture;
    std::vector<uint8_t> grey;
    // 153 / 255 is 0.6.
    for (int i = 0; i < 16; ++i) grey.insert(grey.end(), {153, 153, 153, 255});
    ASSERT_TRUE(picture.Fill(4, 4, grey));
    d.SetImageTexture(picture.m_texture.Get());
    // The factor 0.9999 lowers the expected 0.6 to 0.59994. At an amount of 0.3 that is a
    // difference of less than 2e-5 in the position.
    expectMoved(0.6f * 0.9999f, "a grey picture");

    // The 2D pass: along the normal nothing moves; planar along +x (the
    // inverse world's Z row) by the amount of 2 texels of 16.
    const WarpReference::Image source = WarpReference::SmoothPicture(16, 16);
    // Without an image the map reads 1 everywhere, and with the falloff off the push is the same
    // at every texel: 0.125 of the width, 2 texels of 16.
    d.SetImageTexture(nullptr);
    d.m_falloffEnabled = 0;
    d.m_displacementAmount.SetDefault(0.125f);
    WarpEnvelopeDefaults(d);
    for (int mode : {0, 2}) {
        d.m_displacementDirectionMode = mode;
        d.m_worldMatrix.SetRotationY(-1.5707963f);
        const std::vector<PostTexel> got = Deform2DOf(d, source);
        ASSERT_EQ(got.size(), 256u);
        float worst = 0.0f;
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x) {
                // Mode 2 expects each texel to show the one 2 to its right, wrapping at the edge:
                // at x = 15 that is x = 1. Mode 0 expects the picture unchanged.
                const auto want = source.texels[size_t(y * 16 + (mode == 2 ? (x + 2) % 16 : x))];
                for (int c = 0; c < 4; ++c) worst = std::fmax(worst, std::fabs(got[size_t(y * 16 + x)][c] - want[size_t(c)]));
            }
        EXPECT_LT(worst, 2e-3f) << "mode " << mode;
    }
}

} // namespace
