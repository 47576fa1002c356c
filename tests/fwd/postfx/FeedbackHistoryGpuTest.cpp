// The effects that keep images from frame to frame, over sequences of
// frames against CPU references: Frame Feedback's stored frame (a decay of
// 1/256 per update and again in the output), its update schedule at a
// limited rate and while paused, its ghost copies (weights 1, 0.8, 0.64)
// and their bound; Feedback Blur's untouched pixels above the ramp and its
// restart at the scene's start; and every kept history given back to the
// render-target cache on ReleaseFrameResources and on destruction.
#include "BlurPostProcessReference.h"
#include "PostEffectTestSupport.h"

#include "fwd/postfx/FeedbackBlurPostProcess.h"
#include "fwd/postfx/FrameFeedbackPostProcess.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

using namespace TessTest;
using Tessarine::Fwd::FeedbackBlurPostProcess;
using Tessarine::Fwd::FrameFeedbackPostProcess;

namespace {

constexpr float kHistoryDecay = 1.0f / 256.0f;

VisionImage HistoryImage(int w, int h, bool bright)
{
    return MakeVisionImage(w, h, [&](int x, int y) {
        VisionTexel t{0.2f + 0.01f * float(x), 0.3f, 0.1f + 0.02f * float(y), 1.0f};
        if (bright && x == w / 2 && y == h / 2) t = {0.9f, 0.8f, 0.7f, 1.0f};
        return t;
    });
}

VisionImage HistoryQuantised(VisionImage image)
{
    for (VisionTexel& t : image.texels)
        for (float& c : t) c = std::round(std::clamp(c, 0.0f, 1.0f) * 255.0f) / 255.0f;
    return image;
}

// Frame Feedback without ghosts and with the identity feedback transform:
// the stored frame and the output of one frame.
struct FrameFeedbackModel {
    std::optional<VisionImage> stored;
    float lastUpdate = -1000.0f, lastInterval = 0.0f;
    float feedback = 1.0f, blend = 1.0f, rate = 1000.0f, amount = 1.0f;

    VisionImage Frame(const VisionImage& in, float t, float dt)
    {
        const float boundFeedback = stored ? feedback : 0.0f, boundBlend = stored ? blend : 0.0f;
        const float interval = 1.0f / std::max(rate, 0.00001f);
        if (std::fabs(t - lastUpdate) > lastInterval || !stored || dt < 0.00001f) {
            VisionImage next = in;
            for (size_t i = 0; i < next.texels.size(); ++i)
                for (size_t c = 0; c < 4; ++c) {
                    const float s = stored ? stored->texels[i][c] : 0.0f, v = in.texels[i][c];
                    next.texels[i][c] = std::max(v + boundFeedback * (s - v) - kHistoryDecay, 0.0f);
                }
            stored = next;
            lastUpdate = t;
        }
        lastInterval = interval;
        VisionImage out = in;
        for (size_t i = 0; i < out.texels.size(); ++i)
            for (size_t c = 0; c < 4; ++c) {
                const float v = in.texels[i][c], m = v + boundBlend * (stored->texels[i][c] - v);
                out.texels[i][c] = v + amount * (std::max(m - kHistoryDecay, 0.0f) - v);
            }
        return out;
    }
};

class FeedbackHistoryGpuTest : public PostEffectGpuFixture {
protected:
    VisionImage Frame(Tessarine::Fwd::BasePostProcessNode& node, const VisionImage& image, float t, float dt)
    {
        m_context->m_time = t;
        m_context->m_deltaTime = dt;
        std::vector<PostTexel> texels(image.texels.begin(), image.texels.end());
        const std::vector<PostTexel> out = RunFloat(node, texels, uint32_t(image.width), uint32_t(image.height));
        VisionImage result(image.width, image.height);
        for (size_t i = 0; i < out.size() && i < result.texels.size(); ++i) result.texels[i] = out[i];
        return result;
    }
};

TEST_F(FeedbackHistoryGpuTest, FrameFeedbackTrailsFadeByOneStepPerUpdateOverThirtyFrames)
{
    struct Case {
        const char* name;
        float feedback, blend, amount;
    } cases[] = {{"full feedback", 1.0f, 1.0f, 1.0f}, {"partial", 0.6f, 0.5f, 0.8f}};
    for (const Case& c : cases) {
        FrameFeedbackPostProcess node;
        node.m_previousFrameFeedback.SetValue(c.feedback);
        node.m_feedbackBlend.SetValue(c.blend);
        node.m_blendAmount.SetValue(c.amount);
        node.m_frameRate.SetValue(1000.0f);
        FrameFeedbackModel model;
        model.feedback = c.feedback;
        model.blend = c.blend;
        model.amount = c.amount;
        for (int frame = 0; frame < 30; ++frame) {
            // The bright pixel shows for five frames, then its trail fades.
            const VisionImage in = HistoryImage(12, 10, frame < 5);
            const float t = float(frame) / 60.0f;
            const VisionImage expected = model.Frame(in, t, 1.0f / 60.0f);
            // The stored frame is read through the filtering unit at pixel
            // centres: a little of a neighbour may come along.
            ExpectVisionImagesNear(Frame(node, in, t, 1.0f / 60.0f), expected, 1.5f / 255.0f,
                                   std::string(c.name) + " frame " + std::to_string(frame));
        }
    }
    // With full feedback the trail loses 1/256 per update, and 1/256 more in the output.
    FrameFeedbackModel model;
    for (int frame = 0; frame < 12; ++frame) model.Frame(HistoryImage(12, 10, frame < 5), float(frame) / 60.0f, 0.02f);
    EXPECT_NEAR(model.stored->at(6, 5)[0], 0.9f - 12.0f / 256.0f, 1e-5f);
}

TEST_F(FeedbackHistoryGpuTest, FrameFeedbackReprojectsThroughAStillCameraOntoTheSamePixels)
{
    // A perspective camera that does not move: the stored frame comes back
    // where it was, from the first reprojected update on. The second camera
    // stands elsewhere and its products on the context are stale (those of
    // another camera): the effect makes them again from view and projection.
    Tessarine::Core::Matrix44 projection;
    projection.SetRows(2.0f, 0, 0, 0, 0, 1.5f, 0, 0, 0, 0, 1.0f, 1.0f, 0, 0, -0.1f, 0);
    Tessarine::Core::Matrix44 moved, stale;
    moved.SetRows(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 3.0f, -2.0f, 5.0f, 1);
    stale.SetRows(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 60.0f, 0, 0, 1);
    struct Case {
        const char* name;
        Tessarine::Core::Matrix44 view, viewInverse;
    } cases[2];
    cases[0].name = "at the origin";
    cases[0].view.SetIdentity();
    cases[0].viewInverse.SetIdentity();
    cases[1].name = "moved, stale products";
    cases[1].view = moved;
    cases[1].viewInverse = stale;
    for (const Case& c : cases) {
        m_context->m_projection = projection;
        m_context->m_view = c.view;
        m_context->m_viewInverse = c.viewInverse;
        m_context->m_viewProjection = projection;
        FrameFeedbackPostProcess node;
        node.m_reproject = 1;
        node.m_reprojectionDepth = 40.0f;
        node.m_previousFrameFeedback.SetValue(1.0f);
        node.m_frameRate.SetValue(1000.0f);
        FrameFeedbackModel model;
        for (int frame = 0; frame < 6; ++frame) {
            const VisionImage in = HistoryImage(12, 10, frame < 2);
            const float t = float(frame) / 60.0f;
            ExpectVisionImagesNear(Frame(node, in, t, 1.0f / 60.0f), model.Frame(in, t, 1.0f / 60.0f),
                                   1.5f / 255.0f, std::string(c.name) + " frame " + std::to_string(frame));
        }
    }
}

TEST_F(FeedbackHistoryGpuTest, FrameFeedbackUpdatesAtItsRateAndWhilePaused)
{
    FrameFeedbackPostProcess node;
    node.m_frameRate.SetValue(10.0f);
    node.m_previousFrameFeedback.SetValue(1.0f);
    const VisionImage in = HistoryImage(8, 8, true);
    std::vector<int> updates;
    float last = node.GetLastPreviousFrameUpdate();
    for (int frame = 0; frame < 30; ++frame) {
        Frame(node, in, float(frame) / 60.0f, 1.0f / 60.0f);
        if (node.GetLastPreviousFrameUpdate() != last) updates.push_back(frame);
        last = node.GetLastPreviousFrameUpdate();
    }
    ASSERT_GE(updates.size(), 4u);
    EXPECT_EQ(updates[0], 0);
    for (size_t i = 1; i < updates.size(); ++i) {
        const int gap = updates[i] - updates[i - 1];
        EXPECT_TRUE(gap == 6 || gap == 7) << "gap " << gap << " before frame " << updates[i];
    }
    // Paused: the time stands still and every frame updates, so the trail
    // keeps fading.
    const float paused = 1.0f;
    float before = Frame(node, in, paused, 0.0f).at(4, 4)[0];
    for (int frame = 0; frame < 5; ++frame) {
        const float now = Frame(node, HistoryImage(8, 8, false), paused, 0.0f).at(4, 4)[0];
        EXPECT_LT(now, before - 0.5f / 256.0f) << "paused frame " << frame;
        before = now;
    }
}

TEST_F(FeedbackHistoryGpuTest, FrameFeedbackGhostsAreTheWeightedMeanOfShiftedBlurredCopies)
{
    const int w = 24, h = 6;
    const VisionImage in = MakeVisionImage(w, h, [&](int x, int) {
        return x == 4 ? VisionTexel{1.0f, 0.9f, 0.8f, 1.0f} : VisionTexel{0.2f, 0.1f, 0.3f, 1.0f};
    });
    for (const float ghosts : {1.0f, 2.999f}) {
        FrameFeedbackPostProcess node;
        node.m_ghostAlpha.SetValue(1.0f);
        node.m_numGhosts.SetValue(ghosts);
        node.m_ghostXOffset.SetValue(2.0f / float(w));
        // Copies: each the 5 x 5 box mean of the one before, 2 pixels on, in 8 bits.
        std::vector<VisionImage> copies;
        for (int k = 0; k < FrameFeedbackPostProcess::GhostCount(ghosts); ++k) {
            const VisionImage& from = k == 0 ? in : copies.back();
            copies.push_back(HistoryQuantised(MakeVisionImage(w, h, [&](int x, int y) {
                VisionTexel sum{};
                for (int j = -2; j <= 2; ++j)
                    for (int i = -2; i <= 2; ++i) {
                        const VisionTexel s = VisionLoadClamped(from, x - 2 + i, y + j);
                        for (size_t c = 0; c < 3; ++c) sum[c] += s[c] / 25.0f;
                    }
                sum[3] = 1.0f;
                return sum;
            })));
        }
        ASSERT_EQ(copies.size(), ghosts > 2 ? 3u : 1u);
        const float weights[3] = {1.0f, 0.8f, 0.64f};
        VisionImage ghost = MakeVisionImage(w, h, [&](int x, int y) {
            VisionTexel sum{};
            float total = 0;
            for (size_t k = 0; k < copies.size(); ++k) {
                for (size_t c = 0; c < 3; ++c) sum[c] += weights[k] * copies[k].at(x, y)[c];
                total += weights[k];
            }
            return VisionTexel{sum[0] / total, sum[1] / total, sum[2] / total, 1.0f};
        });
        ghost = HistoryQuantised(ghost);
        // First frame: the stored frame has no weight yet; ghost alpha 1.
        const VisionImage expected = MakeVisionImage(w, h, [&](int x, int y) {
            VisionTexel t{};
            for (size_t c = 0; c < 4; ++c)
                t[c] = std::max((ghost.at(x, y)[c] + in.at(x, y)[c]) / 2.0f - kHistoryDecay, 0.0f);
            return t;
        });
        ExpectVisionImagesNear(Frame(node, in, 0.0f, 1.0f / 60.0f), expected, 2.0f / 255.0f,
                               "ghosts " + std::to_string(ghosts));
    }
}

TEST_F(FeedbackHistoryGpuTest, GhostCountsAreBoundedWithOneRecord)
{
    struct Case {
        float value;
        int copies;
    } cases[] = {{0.0f, 0}, {-3.0f, 0}, {0.0005f, 0}, {0.9995f, 1}, {2.999f, 3}, {64.0f, 64}, {1000.0f, 64}, {1e30f, 64}};
    for (const Case& c : cases) EXPECT_EQ(FrameFeedbackPostProcess::GhostCount(c.value), c.copies) << c.value;

    LogCapture log;
    FrameFeedbackPostProcess node;
    node.m_ghostAlpha.SetValue(0.5f);
    node.m_numGhosts.SetValue(1000.0f);
    node.m_frameRate.SetValue(1000.0f);
    const VisionImage in = HistoryImage(8, 8, true);
    for (int frame = 0; frame < 3; ++frame) Frame(node, in, float(frame) / 60.0f, 1.0f / 60.0f);
    int records = 0;
    for (const LogRecord& r : log.Records())
        if (r.message.find("Num Ghosts") != std::string::npos) ++records;
    EXPECT_EQ(records, 1);
}

TEST_F(FeedbackHistoryGpuTest, KeptImagesGoBackOnReleaseAndOnDestruction)
{
    const int base = CountLent(Cache());
    const VisionImage in = HistoryImage(8, 8, true);
    {
        FrameFeedbackPostProcess frame;
        frame.m_ghostAlpha.SetValue(1.0f);
        frame.m_numGhosts.SetValue(2.0f);
        Frame(frame, in, 0.0f, 0.02f);
        EXPECT_NE(frame.GetGhostBuffer(), nullptr);
        EXPECT_NE(frame.GetPreviousFrameBuffer(), nullptr);
        EXPECT_EQ(CountLent(Cache()), base + 2);
        frame.ReleaseFrameResources();
        EXPECT_EQ(frame.GetGhostBuffer(), nullptr);
        EXPECT_EQ(CountLent(Cache()), base);
        Frame(frame, in, 0.1f, 0.02f);
        EXPECT_EQ(CountLent(Cache()), base + 2);
    }
    EXPECT_EQ(CountLent(Cache()), base) << "frame feedback destroyed";
    {
        FeedbackBlurPostProcess blur;
        Frame(blur, in, 0.5f, 0.02f);
        EXPECT_NE(blur.GetHistory(), nullptr);
        EXPECT_EQ(CountLent(Cache()), base + 1);
        blur.ReleaseFrameResources();
        EXPECT_EQ(CountLent(Cache()), base);
        Frame(blur, in, 0.6f, 0.02f);
        EXPECT_EQ(CountLent(Cache()), base + 1);
    }
    EXPECT_EQ(CountLent(Cache()), base) << "feedback blur destroyed";
}

TEST_F(FeedbackHistoryGpuTest, FeedbackBlurKeepsThePixelsAboveItsRampAndRestartsAtTheStart)
{
    const int w = 16, h = 16;
    const VisionImage bright = MakeVisionImage(w, h, [&](int x, int y) {
        return VisionTexel{0.1f + 0.05f * float(x), 0.8f, 0.05f * float(y), 1.0f};
    });
    const VisionImage black = VisionFilled(w, h, {0, 0, 0, 1});
    FeedbackBlurPostProcess node;
    node.m_stretchPosition.SetValue(0.6f);
    node.m_stretchFalloff.SetValue(0.2f);
    node.m_blurScale.SetValue(1.0f);
    node.m_previousFrameFeedback.SetValue(1.0f);
    const VisionImage first = Frame(node, bright, 0.5f, 0.02f);
    // Rows whose centre lies above the ramp's start (0.4) are the input's own.
    for (int y = 0; y < h && BlurReference::Centre(y, h) <= 0.4f; ++y)
        for (int x = 0; x < w; ++x)
            for (size_t c = 0; c < 4; ++c) ASSERT_NEAR(first.at(x, y)[c], bright.at(x, y)[c], 1e-5f) << x << "," << y;
    // Below the band the green of the band's row comes down.
    EXPECT_NEAR(first.at(w / 2, h - 1)[1], 0.8f, 0.02f);
    // The next frame of black keeps a trail of the bright one...
    const VisionImage trail = Frame(node, black, 0.52f, 0.02f);
    EXPECT_GT(trail.at(w / 2, h - 1)[1], 0.3f);
    // ...unless the scene starts again: no trail, black.
    Frame(node, bright, 0.5f, 0.02f);
    const VisionImage restarted = Frame(node, black, 0.0f, 0.02f);
    for (const VisionTexel& t : restarted.texels) ASSERT_NEAR(t[1], 0.0f, 1e-5f);
}

} // namespace
