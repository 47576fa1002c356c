// "Sine Warp" and "Ripple", and through them the machinery every image
// warp shares: the displaced images against OpenCV's remap through the
// displacement map worked out here (falloff ranges 0 and negative, the
// displacement limit, a linked or a moved falloff, the "Active" threshold),
// the animation clocks, the one-sample output and the volume passes
// against a CPU resampling of the same volume.
#include "ImageWarpTestSupport.h"

#include "fwd/fields/FieldNode.h"
#include "fwd/postfx/CurlNoiseImageWarpNode.h"
#include "fwd/postfx/FieldWarpPostProcess.h"
#include "fwd/postfx/SineRippleImageWarpNodes.h"
#include "fwd/postfx/TurbulenceImageWarpNode.h"
#include "scenegraph/Node.h"
#include "support/ImageWarpReference.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using namespace TessTest;
namespace WR = TessTest::WarpReference;

namespace {

constexpr int kSineRippleSize = 48;

// Which falloff the case uses.
enum class SineRippleFalloff { Own, Linked, Moved };

// One row serves both warps. The tests treat a falloff range of 0 as the sign that the image must
// stay unchanged.
struct SineRippleCase {
    const char* name;
    float falloffRange;
    float maxDisplacement;
    SineRippleFalloff falloff;
};

// The sine warp's source coordinate for (u, v).
struct SineRippleSineMap {
    // Both matrices are applied to points: world first, then falloff to the result. The
    // initialiser in the test fills these fields by position, so their order matters.
    Tessarine::Core::Matrix44 world, falloff;
    float amount, range, limit, time, major, minor;

    std::array<float, 2> operator()(float u, float v) const
    {
        const float px = 2 * u - 1, py = 2 * v - 1;
        std::array<float, 4> q = WR::TransformPoint(world.Data(), px, py, 0);
        // The phase runs along x with the major scale and along y with the minor one, and time
        // slides it.
        const float s = std::sin(q[0] * major + q[1] * minor + time);
        const std::array<float, 4> c = WR::TransformPoint(falloff.Data(), q[0], q[1], q[2]);
        // The distance is taken after the falloff matrix, so the falloff centre is the point which
        // that matrix sends to the origin. For a translation by (0.4, -0.3) that is (-0.4, 0.3).
        const float f = WR::Falloff(std::sqrt(c[0] * c[0] + c[1] * c[1] + c[2] * c[2]), range);
        // The displacement goes along y in the node's space. The limit applies last, after amount
        // and falloff, so 0.02 caps the shift whatever the other two give.
        q[1] += std::clamp(s * amount * f, -limit, limit);
        const Tessarine::Core::Matrix44 inverse = Tessarine::Core::MatrixInverse(nullptr, world);
        const std::array<float, 4> moved = WR::TransformPoint(inverse.Data(), q[0], q[1], q[2]);
        // The movement in the -1 to 1 space is added to u and v without halving, so a displacement
        // of 0.08 shifts the source by 0.08 of the picture, almost 4 of its 48 pixels.
        return {u + moved[0] - px, v + moved[1] - py};
    }
};

// The ripple rings at distance r and time t.
float SineRippleRings(float r, float t, float speed, float repeat, float scale, float sharpness)
{
    // Four waves of falling frequency, each starting a quarter of a second after the one before.
    const float delays[4] = {0, 0.25f, 0.5f, 0.75f}, frequencies[4] = {24.92f, 12.46f, 6.23f, 3.115f},
                factors[4] = {1, 0.9f, 0.8f, 0.6f};
    float sum = 0;
    for (int j = 0; j < 4; ++j) {
        // A wave whose delay has not passed is held at its time 0 and still adds to the sum. At t
        // = 0.6 the four times are 0.6, 0.35, 0.1 and 0.
        const float tj = std::max(std::max(t, 0.0f) - delays[j], 0.0f);
        const float wave = std::cos((tj * speed * speed + r) * scale * frequencies[j]);
        // The clamp to 0 keeps the base of the power from going negative through rounding, which
        // would give NaN for a fractional exponent such as 2 * 0.9 = 1.8.
        const float envelope =
                std::pow(std::max(1 - std::fabs(std::sin((tj * speed - r) / (speed * repeat) * 3.141f)), 0.0f),
                         sharpness * factors[j]);
        sum += wave * envelope;
    }
    return sum;
}

// Runs the sine and ripple cases against the peer, with a falloff node that outlives the warp
// nodes linked to it.
class SineRippleWarpGpuPeerTest : public ImageWarpGpuFixture {
protected:
    void SetUp() override
    {
        PostEffectGpuFixture::SetUp();
        m_source = WR::SmoothPicture(kSineRippleSize, kSineRippleSize);
    }
    // Sets up the falloff of the case on the node, and returns the falloff
    // world the warp sees.
    Tessarine::Core::Matrix44 PlaceFalloff(Fwd::ImageWarpNode& node, SineRippleFalloff falloff)
    {
        // A linked node replaces the warp's own matrix as the falloff's place. The warp itself
        // stays where it was, so this case moves the falloff alone.
        if (falloff == SineRippleFalloff::Linked) {
            m_falloffNode.m_worldMatrix = WarpTranslation(0.4f, -0.3f, 0);
            node.m_falloffNode.AddLink(&m_falloffNode);
            return m_falloffNode.m_worldMatrix;
        }
        // Here the warp node moves and takes its falloff along, because its own matrix is what is
        // returned. In the Own case the matrix is returned as the node was built.
        if (falloff == SineRippleFalloff::Moved) node.m_worldMatrix = WarpTranslation(-0.35f, 0.25f, 0);
        return node.m_worldMatrix;
    }
    // The node's output against OpenCV's remap of the source through map.
    void ExpectMatchesPeer(Fwd::ImageWarpNode& node, const WR::UvMap& map, const char* name, bool expectMoved)
    {
        // The sources repeat across the border here, unlike the screen and field warps, which
        // replicate the edge.
        ExpectRemapLikePeer(node, m_source, map, WR::Address::Wrap, m_folder.Disk(), name, expectMoved);
    }

    WR::Image m_source;
    Tessarine::Scenegraph::Node m_falloffNode;
    TempFolder m_folder;
};

// Covers no falloff, both signs of the range, a limit below the sine's 0.08 amount, and the two
// ways to move the falloff away from the centre.
const SineRippleCase kSineRippleCases[] = {
        {"range 0: no change", 0.0f, 10.0f, SineRippleFalloff::Own},
        {"range 1.5", 1.5f, 10.0f, SineRippleFalloff::Own},
        {"negative range: inverted", -1.2f, 10.0f, SineRippleFalloff::Own},
        {"displacement limited", 1.5f, 0.02f, SineRippleFalloff::Own},
        {"linked falloff node", 0.8f, 10.0f, SineRippleFalloff::Linked},
        {"warp node moved", 0.8f, 10.0f, SineRippleFalloff::Moved},
};

TEST_F(SineRippleWarpGpuPeerTest, SineMatchesRemapThroughItsDisplacementMap)
{
    for (const SineRippleCase& c : kSineRippleCases) {
        // Built anew for each case, so that neither a link nor a moved matrix carries over.
        Fwd::SineImageWarpNode node;
        WarpEnvelopeDefaults(node);
        node.m_displacementAmount.SetValue(0.08f);
        node.m_falloffRange.SetValue(c.falloffRange);
        node.m_maxDisplacement.SetValue(c.maxDisplacement);
        node.m_sineScaleMajor.SetValue(5.0f);
        node.m_sineScaleMinor.SetValue(2.0f);
        node.SetAnimationTime(0.7f);
        const Tessarine::Core::Matrix44 falloff = PlaceFalloff(node, c.falloff);
        // The map repeats the numbers given to the node above; a change to one side needs the same
        // change here.
        const SineRippleSineMap map{node.m_worldMatrix, falloff, 0.08f, c.falloffRange,
                                    c.maxDisplacement,  0.7f,    5.0f,  2.0f};
        // The last argument demands a visible change in each case except range 0, so a warp that
        // did nothing could not pass against an almost unchanged picture.
        ExpectMatchesPeer(node, map, c.name, c.falloffRange != 0.0f);
    }
}

TEST_F(SineRippleWarpGpuPeerTest, RippleMatchesRemapThroughItsDisplacementMap)
{
    for (const SineRippleCase& c : kSineRippleCases) {
        Fwd::RippleImageWarpNode node;
        WarpEnvelopeDefaults(node);
        node.m_displacementAmount.SetValue(0.05f);
        node.m_falloffRange.SetValue(c.falloffRange);
        node.m_maxDisplacement.SetValue(c.maxDisplacement);
        node.m_rippleScale.SetValue(0.3f);
        // The ripple goes into the falloff's space through the inverse, where the sine applies the
        // matrix directly. A falloff at (0.4, -0.3) therefore centres the rings on that very
        // point.
        const Tessarine::Core::Matrix44 falloff =
                Tessarine::Core::MatrixInverse(nullptr, PlaceFalloff(node, c.falloff));
        // The time comes from the frame step because the ripple's clock advances with each 2D
        // pass.
        m_context->m_deltaTime = 0.6f; // one pass: the clock reads 0.6
        const float range = c.falloffRange, limit = c.maxDisplacement;
        auto map = [&](float u, float v) {
            const float px = 2 * u - 1, py = 2 * v - 1;
            const std::array<float, 4> q = WR::TransformPoint(falloff.Data(), px, py, 0);
            // The radius uses x and y, while the length below also includes z, which is 0 for
            // these flat cases.
            const float r = std::sqrt(q[0] * q[0] + q[1] * q[1]);
            const float length = std::sqrt(r * r + q[2] * q[2]);
            // Speed 1, repeat 5 and sharpness 2 are not set by this test, so they must match what
            // the node already holds. The limit again applies after amount and falloff.
            const float d =
                    std::clamp(SineRippleRings(r, 0.6f, 1, 5, 0.3f, 2) * 0.05f * WR::Falloff(r, range), -limit, limit);
            // The shift follows the unit vector away from the ring centre. At the centre there is
            // no direction, and the check on r avoids dividing 0 by 0.
            return std::array<float, 2>{u + (r > 0 ? q[0] / length : 0) * d, v + (r > 0 ? q[1] / length : 0) * d};
        };
        ExpectMatchesPeer(node, map, c.name, c.falloffRange != 0.0f);
        // Also shows that the comparison ran the pass exactly once; a second pass would leave the
        // clock at 1.2.
        EXPECT_FLOAT_EQ(node.GetAnimationTime(), 0.6f) << c.name;
    }
}

class SineRippleWarpGpuTest : public ImageWarpGpuFixture {
protected:
    std::vector<PostTexel> Picture() const { return WR::SmoothPicture(kSineRippleSize, kSineRippleSize).texels; }
};

TEST_F(SineRippleWarpGpuTest, ActiveBelowATenthLeavesTheBufferAlone)
{
    // The middle value is the threshold itself, which must run.
    const struct {
        float active;
        bool runs;
    } cases[] = {{0.05f, false}, {0.1f, true}, {1.0f, true}};
    for (const auto& c : cases) {
        Fwd::SineImageWarpNode sine;
        WarpEnvelopeDefaults(sine);
        sine.m_active.SetValue(c.active);
        // A range of 1 gives the sine something to do, so the switch is what decides the outcome.
        sine.m_falloffRange.SetValue(1.0f);
        bool replaced = false;
        RunFloat(sine, Picture(), kSineRippleSize, kSineRippleSize, &replaced);
        EXPECT_EQ(replaced, c.runs) << "sine, active " << c.active;

        // The ripple tests "Active" when applied to a layer.
        Fwd::RippleImageWarpNode ripple;
        WarpEnvelopeDefaults(ripple);
        ripple.m_active.SetValue(c.active);
        const float background[4] = {0, 0, 0, 1};
        BeginFrame({0}, background);
        D3D11::RenderTarget* buffer = UploadFloat(Picture(), kSineRippleSize, kSineRippleSize);
        // The ripple replaces the layer's buffer and not one passed in, so a changed pointer is
        // the sign that it ran.
        m_layer->m_compositionBuffer = buffer;
        ripple.ApplyPostProcess(m_context.get(), m_manager);
        EXPECT_EQ(m_layer->m_compositionBuffer != buffer, c.runs) << "ripple, active " << c.active;
        // Releases whichever buffer the layer holds now, the uploaded one after a skip or the new
        // one after a pass, and then clears the pointer so the layer does not keep a returned
        // target.
        Cache().UnlockRenderTarget(m_layer->m_compositionBuffer);
        m_layer->m_compositionBuffer = nullptr;
    }
}

TEST_F(SineRippleWarpGpuTest, TheNoiseAndFieldWarpsSkipBelowATenthOfActiveToo)
{
    D3D11::RenderTarget* values = UploadFloat(Picture(), kSineRippleSize, kSineRippleSize);
    Fwd::FieldNode field;
    field.SetEndTime(100000);
    // Without a usable field the field warp would leave the buffer alone at any "Active" value,
    // and the test could not tell the two reasons apart.
    field.m_outputTarget2D = values;
    for (const float active : {0.05f, 0.1f}) {
        Fwd::CurlNoiseImageWarpNode curl;
        Fwd::TurbulenceImageWarpNode turbulence;
        Fwd::FieldWarpPostProcess fieldWarp;
        fieldWarp.m_sourceField.AddLink(&field);
        // The list type is spelled out because pointers to three different classes have no common
        // type that a bare brace list could deduce.
        for (Fwd::ImageWarpNode* node : std::initializer_list<Fwd::ImageWarpNode*>{&curl, &turbulence, &fieldWarp}) {
            WarpEnvelopeDefaults(*node);
            node->m_active.SetValue(active);
            bool replaced = false;
            RunFloat(*node, Picture(), kSineRippleSize, kSineRippleSize, &replaced);
            EXPECT_EQ(replaced, active >= 0.1f) << active;
        }
    }
    // The field lets go of the texture before it returns to the cache.
    field.m_outputTarget2D = nullptr;
    Cache().UnlockRenderTarget(values);
}

TEST_F(SineRippleWarpGpuTest, ClocksFollowTheUpdateModeAndResetWhenReleased)
{
    Fwd::SineImageWarpNode sine;
    WarpEnvelopeDefaults(sine);
    sine.SetEndTime(100000);
    sine.m_animationRate.SetValue(2.0f);
    sine.m_falloffRange.SetValue(-1.0f);
    sine.m_displacementAmount.SetValue(0.1f);
    // With a rate of 2, one step of 0.25 moves the clock by 0.5; the sums below count in those
    // halves.
    m_context->m_deltaTime = 0.25f;

    // Mode 0: the clock is the rate times the context's time, whatever came before.
    sine.m_updateTimeMode = 0;
    m_context->m_time = 1.5f;
    sine.ProcessFrame(m_context.get(), m_manager);
    // 2 * 1.5 = 3.
    EXPECT_FLOAT_EQ(sine.GetAnimationTime(), 3.0f);
    const std::vector<PostTexel> first = RunFloat(sine, Picture(), kSineRippleSize, kSineRippleSize);
    // Jumps ahead and back again. The picture must match the first one exactly, which shows that
    // no state from the detour remains.
    m_context->m_time = 4.0f;
    sine.ProcessFrame(m_context.get(), m_manager);
    m_context->m_time = 1.5f;
    sine.ProcessFrame(m_context.get(), m_manager);
    EXPECT_EQ(WR::MaxDifference(first, RunFloat(sine, Picture(), kSineRippleSize, kSineRippleSize)), 0.0f);

    // Mode 1: every update and frame adds rate x step.
    sine.m_updateTimeMode = 1;
    // One frame and one update each add 0.5 to the 3.0 left by mode 0, so the clock reads 4.0.
    // Changing the mode does not reset it.
    sine.ProcessFrame(m_context.get(), m_manager);
    sine.Update(nullptr, m_context.get(), m_manager);
    EXPECT_FLOAT_EQ(sine.GetAnimationTime(), 3.0f + 2 * 0.5f);
    EXPECT_GT(WR::MaxDifference(first, RunFloat(sine, Picture(), kSineRippleSize, kSineRippleSize)), 0.01f);

    // Out of range (updates at a scene time before its start): every update
    // restarts the clock before its step, so it does not accumulate.
    sine.SetStartTime(500);
    m_context->m_absoluteTime = 1.0f;
    sine.Update(nullptr, m_context.get(), m_manager);
    sine.Update(nullptr, m_context.get(), m_manager);
    // Two updates would have added 1.0 if they accumulated; after each restart there is just the
    // one step of 0.5.
    EXPECT_FLOAT_EQ(sine.GetAnimationTime(), 0.5f);
    sine.SetStartTime(0);
    // Back in range, the clock goes on from 0.5 and the frame brings it to 1.0.
    sine.ProcessFrame(m_context.get(), m_manager);
    EXPECT_FLOAT_EQ(sine.GetAnimationTime(), 1.0f);
    sine.ReleaseFrameResources();
    EXPECT_EQ(sine.GetAnimationTime(), 0.0f);

    // The ripple's clock moves only with its 2D passes.
    Fwd::RippleImageWarpNode ripple;
    WarpEnvelopeDefaults(ripple);
    ripple.SetEndTime(100000);
    // For the sine in mode 1 this call moves the clock; for the ripple it must not.
    ripple.ProcessFrame(m_context.get(), m_manager);
    EXPECT_EQ(ripple.GetAnimationTime(), 0.0f);
    RunFloat(ripple, Picture(), kSineRippleSize, kSineRippleSize);
    RunFloat(ripple, Picture(), kSineRippleSize, kSineRippleSize);
    // Two passes of 0.25 each.
    EXPECT_FLOAT_EQ(ripple.GetAnimationTime(), 0.5f);
    ripple.ReleaseFrameResources();
    EXPECT_EQ(ripple.GetAnimationTime(), 0.0f);
}

TEST_F(SineRippleWarpGpuTest, OutputHasOneSampleWhateverTheInputHas)
{
    D3D11::RenderTarget* buffer =
            Cache().GetRenderTarget(kSineRippleSize, kSineRippleSize, Gpu::FORMAT_R8G8B8A8_UNORM, 4);
    ASSERT_NE(buffer, nullptr);
    // Makes sure that the input really is multisampled, since otherwise the check on the output
    // would prove nothing.
    ASSERT_EQ(buffer->GetSampleCount(), 4u);
    Fwd::SineImageWarpNode sine;
    WarpEnvelopeDefaults(sine);
    sine.m_falloffRange.SetValue(1.0f);
    // The call below takes the pointer by reference and may replace it, so the old value is kept
    // for comparison.
    D3D11::RenderTarget* input = buffer;
    sine.ProcessColourBuffer(buffer, m_context.get());
    ASSERT_NE(buffer, input);
    EXPECT_EQ(buffer->GetSampleCount(), 1u);
    EXPECT_EQ(buffer->GetWidth(), uint32_t(kSineRippleSize));
    // The pointer now names the warp's output, and that is the target given back here.
    Cache().UnlockRenderTarget(buffer);
}

// Volume passes on a 16^3 volume.
constexpr int kSineRippleDepth = 16;

// Runs the volume passes, which have formulas of their own: the sine takes its phase from z and x,
// and the ripple pushes along all three axes at once.
class SineRippleVolumeGpuTest : public ImageWarpGpuFixture {
protected:
    void SetUp() override
    {
        ImageWarpGpuFixture::SetUp();
        m_volume = SmoothVolume(kSineRippleDepth);
    }

    WR::Volume m_volume;
};

TEST_F(SineRippleVolumeGpuTest, SineAndRippleWarpVolumesEvenWhenInactive)
{
    // An "Active" of 0 must give the same result as 1, because the threshold that skips images
    // does not apply to volumes.
    for (const float active : {1.0f, 0.0f}) {
        Fwd::SineImageWarpNode sine;
        WarpEnvelopeDefaults(sine);
        sine.m_active.SetValue(active);
        sine.m_displacementAmount.SetValue(0.15f);
        // The negative range checks the inverted falloff in the volume pass; the ripple below uses
        // a positive one.
        sine.m_falloffRange.SetValue(-0.5f);
        sine.m_sineScaleMajor.SetValue(3.0f);
        sine.m_sineScaleMinor.SetValue(2.0f);
        sine.SetAnimationTime(0.4f);
        sine.m_worldMatrix = WarpTranslation(0.2f, 0, 0);
        const std::vector<WR::Texel> sineOut = RunVolume(sine, m_volume);
        // The function returns an offset for each voxel, not a source coordinate as the 2D maps
        // do.
        const std::vector<WR::Texel> sineExpected = ResampleVolume(m_volume, [](float u, float v, float w) {
            // Deformer space is the node's transform: a shift of 0.2 along x.
            const float px = 2 * u - 1, py = 2 * v - 1, pz = 2 * w - 1;
            // The major scale 3 goes with z and the minor scale 2 with the shifted x. The last
            // term is the time set above.
            const float s = std::sin(pz * 3 + (px + 0.2f) * 2 + 0.4f);
            // The distance is measured from the moved centre, so the shift along x changes the
            // falloff as well as the phase.
            const float r = std::sqrt((px + 0.2f) * (px + 0.2f) + py * py + pz * pz);
            return std::array<float, 3>{0, s * 0.15f * WR::Falloff(r, -0.5f), 0};
        });
        EXPECT_LE(WR::MaxDifference(sineOut, sineExpected), 1e-3f) << "sine, active " << active;

        Fwd::RippleImageWarpNode ripple;
        WarpEnvelopeDefaults(ripple);
        ripple.m_active.SetValue(active);
        ripple.m_displacementAmount.SetValue(0.1f);
        ripple.m_falloffRange.SetValue(1.5f);
        ripple.m_rippleScale.SetValue(0.2f);
        // The time is set directly, and the expected rings use the same 0.8 with no frame step
        // added.
        ripple.SetAnimationTime(0.8f);
        const std::vector<WR::Texel> rippleOut = RunVolume(ripple, m_volume);
        const std::vector<WR::Texel> rippleExpected = ResampleVolume(m_volume, [](float u, float v, float w) {
            const float px = 2 * u - 1, py = 2 * v - 1, pz = 2 * w - 1;
            const float r = std::sqrt(px * px + py * py + pz * pz);
            const float d = SineRippleRings(r, 0.8f, 1, 5, 0.2f, 2) * 0.1f * WR::Falloff(r, 1.5f);
            // The same offset on each axis: the rings depend on the distance from the centre, but
            // the shift follows the diagonal and not the radius.
            return std::array<float, 3>{d, d, d};
        });
        EXPECT_LE(WR::MaxDifference(rippleOut, rippleExpected), 1e-3f) << "ripple, active " << active;
        // Rules out a pass that merely copies the volume, for both values of "Active".
        EXPECT_GT(WR::MaxDifference(rippleOut, m_volume.texels), 0.01f);
    }
}

} // namespace
