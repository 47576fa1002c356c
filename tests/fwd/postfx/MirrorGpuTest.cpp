// "Mirror" over a smooth, wrapping float image against the CPU lookups of
// its three modes (line, four-way fold, kaleidoscope), with rotations and
// moved centres; no mirrors at all drawn as the smallest count, a mode
// that draws nothing and "Active" below a tenth; its kaleidoscope clock locked to the scene time
// or accumulating, frozen while disabled, back at 0 on reset.
#include "PostEffectTestSupport.h"

#include "ImagePostProcessReference.h"
#include "fwd/postfx/MirrorPostProcess.h"
#include "support/ImageWarpReference.h"
#include "support/MirrorTileReference.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using namespace TessTest;
namespace MirrorRef = TessTest::MirrorTileReference;

namespace {

// The sides differ, so a lookup that mixes up width and height gives wrong pixels.
constexpr uint32_t kMirrorW = 40, kMirrorH = 24;
constexpr double kMirrorTwoPi = 6.283185307179586;

// Periodic in both axes, so that wrapped lookups stay smooth, and without
// the symmetries the modes make.
VisionImage MirrorPicture()
{
    // Red depends on x alone, green on y alone and blue on both, so a lookup wrong in one axis can
    // be told from the failing channel. The sines run through whole periods, which joins opposite
    // edges, and their phases keep the picture from being symmetric about its middle. Values stay
    // between 0.1 and 0.9, clear of any clamp to 0 or 1.
    return MakeVisionImage(int(kMirrorW), int(kMirrorH), [](int x, int y) {
        const double u = (x + 0.5) / kMirrorW, v = (y + 0.5) / kMirrorH;
        return VisionTexel{float(0.5 + 0.4 * std::sin(kMirrorTwoPi * u + 0.7)),
                           float(0.5 + 0.4 * std::cos(kMirrorTwoPi * v + 0.3)),
                           float(0.5 + 0.3 * std::sin(kMirrorTwoPi * (u + 2 * v) + 1.1)), 1.0f};
    });
}

class MirrorGpuTest : public PostEffectGpuFixture {};

TEST_F(MirrorGpuTest, EachModeLooksTheImageUpWhereTheCpuMapSays)
{
    struct Case {
        const char* name;
        // In order: mode, rotation, position X, position Y, number of mirrors and time. The same
        // settings drive both the node and the CPU reference.
        MirrorRef::MirrorSettings settings;
        float blend;
        int allowedOutliers; // pixels by a seam of the kaleidoscope's segments
    } cases[] = {
            {"line at the left edge (the default)", {0, 0.0, -1.0, 0.0, 1, 0}, 1.0f, 0},
            {"turned line off the middle", {0, 0.6, -0.6, 0.3, 1, 0}, 1.0f, 0},
            {"line through the middle, half blended", {0, 0.0, 0.0, 0.0, 1, 0}, 0.5f, 0},
            {"four-way fold", {1, 0.0, 0.0, 0.0, 1, 0}, 1.0f, 0},
            {"turned fold about a moved centre", {1, 0.4, -0.3, 0.2, 1, 0}, 1.0f, 0},
            {"kaleidoscope of six", {2, 0.0, 0.0, 0.0, 6, 0}, 1.0f, 4},
            {"turned kaleidoscope of three at a time", {2, 0.5, -0.2, 0.1, 3, 1.7}, 1.0f, 4},
    };
    const VisionImage picture = MirrorPicture();
    // The reference samples the very texels that the node receives as input.
    const WarpReference::Image wrapped{picture.width, picture.height, picture.texels};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new node for each case, so that no setting carries over from the one before.
        Fwd::MirrorPostProcess node;
        node.m_mode = c.settings.mode;
        node.m_rotation.SetValue(float(c.settings.rotation));
        node.m_positionX.SetValue(float(c.settings.positionX));
        node.m_positionY.SetValue(float(c.settings.positionY));
        node.m_numMirrors.SetValue(float(c.settings.mirrors));
        // The reference's time enters through the offset envelope, not through the node's clock,
        // which has its own test below.
        node.m_kaleidoscopeOffset.SetValue(float(c.settings.time));
        node.m_blendAmount.SetValue(c.blend);
        bool replaced = false;
        const std::vector<PostTexel> out = RunFloat(node, picture.texels, kMirrorW, kMirrorH, &replaced);
        ASSERT_TRUE(replaced);
        ASSERT_EQ(out.size(), picture.texels.size());
        int outliers = 0;
        float worst = 0;
        for (uint32_t y = 0; y < kMirrorH; ++y)
            for (uint32_t x = 0; x < kMirrorW; ++x) {
                // Pixel centres, as the rasteriser uses them: x = 0 gives u = 0.0125, not 0.
                const double u = (x + 0.5) / kMirrorW, v = (y + 0.5) / kMirrorH;
                const auto lookup = MirrorRef::MirrorLookup(c.settings, u, v);
                ASSERT_TRUE(lookup);
                // A mirrored coordinate can fall outside 0 to 1, so the reference has to wrap as
                // the pass does; clamping would differ near the edges.
                const WarpReference::Texel looked = WarpReference::Sample(
                        wrapped, float((*lookup)[0]), float((*lookup)[1]), WarpReference::Address::Wrap);
                const VisionTexel& input = picture.at(int(x), int(y));
                const PostTexel& got = out[y * kMirrorW + x];
                // A NaN in any colour channel counts as a miss too, because a comparison with NaN
                // is false. Alpha is not compared.
                bool near = std::isfinite(got[0]);
                for (size_t ch = 0; ch < 3; ++ch)
                    near = near && std::fabs(got[ch] - ImagePostReference::BlendModeChannel(input[ch], looked[ch],
                                                                                            c.blend, 1)) < 1.0f / 255.0f;
                outliers += !near;
                // Kept only for the failure message. A NaN does not replace the largest error so
                // far, since std::max keeps its first argument when the comparison is false.
                for (size_t ch = 0; ch < 3; ++ch)
                    worst = std::max(worst, std::fabs(got[ch] - ImagePostReference::BlendModeChannel(input[ch], looked[ch], c.blend, 1)));
                // Cases that allow no outliers name each bad pixel; for the kaleidoscopes a few
                // misses are expected, so only the count is judged.
                if (!near && c.allowedOutliers == 0)
                    ADD_FAILURE() << "pixel " << x << "," << y << " " << got[0] << " expected "
                                  << ImagePostReference::BlendModeChannel(input[0], looked[0], c.blend, 1);
            }
        EXPECT_LE(outliers, c.allowedOutliers) << worst;
    }
}

TEST_F(MirrorGpuTest, TheRightHalfShowsTheLeftHalfMirroredNoMirrorsDrawTheFewestAndOtherModesOrFaintNodesNothing)
{
    // A ramp in x: with the line through the middle (Position X 0) the
    // right half runs back down; with the line at the left edge (Position
    // X -1, a new node's) the whole ramp is mirrored.
    const VisionImage ramp = MakeVisionImage(int(kMirrorW), int(kMirrorH), [](int x, int) {
        // Unlike the smooth picture, the ramp jumps from 0.975 back to 0 where it wraps, and each
        // column has its own value, so a result tells which column was read.
        return VisionTexel{float(x) / kMirrorW, 0.5f, 0.25f, 1.0f};
    });
    for (const float positionX : {0.0f, -1.0f}) {
        Fwd::MirrorPostProcess node;
        node.m_positionX.SetValue(positionX);
        const std::vector<PostTexel> out = RunFloat(node, ramp.texels, kMirrorW, kMirrorH);
        ASSERT_EQ(out.size(), ramp.texels.size());
        for (uint32_t x = 0; x < kMirrorW; ++x) {
            // Mirroring takes one pixel centre onto another, hence the tight tolerance. With the
            // line in the middle, x = 10 stays 10 and x = 25 reads column 14; with the line at the
            // left edge, x = 0 reads column 39 by wrapping.
            const uint32_t mirrored = x < kMirrorW / 2 && positionX == 0.0f ? x : kMirrorW - 1 - x;
            // One row is enough, as the ramp does not change along y.
            EXPECT_NEAR(out[5 * kMirrorW + x][0], float(mirrored) / kMirrorW, 1e-5f) << positionX << ": " << x;
        }
    }
    // The values just outside the valid modes 0 to 2, one on each side.
    for (int32_t mode : {3, -1}) {
        Fwd::MirrorPostProcess other;
        other.m_mode = mode;
        // Starts true, so the check passes only if the run itself reports that nothing was drawn.
        bool replaced = true;
        RunFloat(other, ramp.texels, kMirrorW, kMirrorH, &replaced);
        EXPECT_FALSE(replaced) << mode;
    }
    // "Active" below a tenth leaves the image.
    for (const float active : {0.05f, 0.1f}) {
        Fwd::MirrorPostProcess faint;
        faint.m_active.SetValue(active);
        bool replaced = false;
        RunFloat(faint, ramp.texels, kMirrorW, kMirrorH, &replaced);
        // The threshold belongs to the drawing side: exactly 0.1 draws, 0.05 does not.
        EXPECT_EQ(replaced, active >= 0.1f) << active;
    }
    // No mirrors at all draw as the smallest count does.
    std::vector<PostTexel> kaleidoscopes[2];
    for (int i = 0; i < 2; ++i) {
        Fwd::MirrorPostProcess kaleidoscope;
        kaleidoscope.m_mode = Fwd::MirrorPostProcess::kModeKaleidoscope;
        kaleidoscope.m_numMirrors.SetValue(i == 0 ? 0.0f : Fwd::MirrorPostProcess::kMinMirrors);
        kaleidoscopes[i] = RunFloat(kaleidoscope, ramp.texels, kMirrorW, kMirrorH);
    }
    // Without this check two empty results would compare equal and the test would pass on nothing.
    ASSERT_EQ(kaleidoscopes[0].size(), ramp.texels.size());
    EXPECT_EQ(kaleidoscopes[0], kaleidoscopes[1]);
    EXPECT_EQ(Fwd::MirrorPostProcess::MirrorCountOf(0.0f), Fwd::MirrorPostProcess::kMinMirrors);
    // Only zero and NaN are replaced by the minimum; a negative count comes back as it is.
    EXPECT_EQ(Fwd::MirrorPostProcess::MirrorCountOf(-4.0f), -4.0f);
    EXPECT_EQ(Fwd::MirrorPostProcess::MirrorCountOf(std::nanf("")), Fwd::MirrorPostProcess::kMinMirrors);
}

TEST_F(MirrorGpuTest, TheKaleidoscopeClockFollowsItsTimeMode)
{
    struct Step {
        float time, step;
        bool enabled;
        float expected;
    };
    struct Case {
        const char* name;
        int32_t timeMode;
        // The steps run in order on one node, so each expectation builds on the clock left by the
        // step before. With speed 2 the running clock goes 0.2, 0.4, holds through the zero step
        // and the disabled one, then adds 2 x 0.5 to reach 1.4. The locked clock takes 2 x time,
        // but keeps 1.0 while disabled at time 3, where it would otherwise read 6.
        std::vector<Step> steps;
    } cases[] = {
            {"locked: speed x time, jumps included", 0, {{1.0f, 0.1f, true, 2.0f}, {5.0f, 0.1f, true, 10.0f},
                                                        {0.5f, 0.0f, true, 1.0f}, {3.0f, 0.1f, false, 1.0f}}},
            {"running: speed x step added, a pause freezes", 1, {{1.0f, 0.1f, true, 0.2f}, {1.1f, 0.1f, true, 0.4f},
                                                                 {1.1f, 0.0f, true, 0.4f}, {9.0f, 0.5f, false, 0.4f},
                                                                 {0.0f, 0.5f, true, 1.4f}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fwd::MirrorPostProcess node;
        node.m_kaleidoscopeSpeed.SetValue(2.0f);
        node.m_timeMode = c.timeMode;
        for (const Step& s : c.steps) {
            m_context->m_time = s.time;
            m_context->m_deltaTime = s.step;
            node.m_enabled = s.enabled ? 1 : 0;
            // The clock is moved by Render itself, so it has to be called for disabled steps as
            // well to show that they leave it alone.
            node.Render(m_context.get(), nullptr);
            EXPECT_NEAR(node.GetKaleidoscopeTime(), s.expected, 1e-5f) << s.time;
        }
        // Both cases end with the clock away from 0, so the reset has something to undo.
        node.ResetKaleidoscopeTime();
        EXPECT_EQ(node.GetKaleidoscopeTime(), 0.0f);
    }
    Fwd::MirrorPostProcess node;
    Tessarine::Scenegraph::EnvelopeList envelopes;
    // Fatal on a mismatch, since the loop below indexes eight entries.
    ASSERT_EQ(node.GetEnvelopes(envelopes), 8);
    // Order and spelling are both compared exactly, so renaming or reordering an envelope in the
    // node fails here.
    const char* names[] = {"Active",     "Blend Amount",      "Rotation",           "Position X",
                           "Position Y", "Num Mirrors",       "Kalaidoscope Speed", "Kalaidoscope Offset"};
    for (int i = 0; i < 8; ++i) EXPECT_STREQ(envelopes[uint32_t(i)]->GetName(), names[i]);
    // Read from an untouched node: this is the default speed, not the 2 set in the loop above.
    EXPECT_FLOAT_EQ(node.m_kaleidoscopeSpeed.GetValue(), 1.0f);
}

} // namespace
