// The "Track Features" run-time node over a few frames of a moving
// checkerboard square: without a linked finder it outputs nothing; with
// one it seeds from the finder's corners on the first frame (drawn in
// green) and follows them on the next; records are kept while the record
// flag is set; the start of the timeline and a release of the frame
// resources drop the points and the history, and the next frame seeds
// again.
#include "FwdTestSupport.h"

#include "d3d11/RawBuffer.h"
#include "d3d11/RenderTarget.h"
#include "d3d11/StructuredBuffer.h"
#include "d3d11/Texture.h"
#include "fwd/render/RenderContext.h"
#include "fwd/video/VideoFindFeaturesNode.h"
#include "fwd/video/VideoSourceChain.h"
#include "fwd/video/VideoTrackFeaturesNode.h"
#include "support/gpu/ReadBack.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace TessTest;

namespace {

constexpr uint32_t kTrackFeaturesSide = 64;

class VideoTrackFeaturesGpuTest : public FwdGpuFixture {
protected:
    D3D11::RenderTargetCache& Cache() { return *m_device->GetRenderTargetCache(); }

    // A borrowed frame: black with a 24 x 24 square of 6 x 6 checks at (left, top).
    D3D11::RenderTarget* Board(int32_t left, int32_t top)
    {
        std::vector<uint8_t> bytes(kTrackFeaturesSide * kTrackFeaturesSide * 4, 0);
        for (uint32_t y = 0; y < kTrackFeaturesSide; ++y) {
            for (uint32_t x = 0; x < kTrackFeaturesSide; ++x) {
                const int32_t u = int32_t(x) - left, v = int32_t(y) - top;
                uint8_t* p = &bytes[(y * kTrackFeaturesSide + x) * 4];
                p[3] = 255;
                if (u < 0 || v < 0 || u >= 24 || v >= 24) continue;
                const bool light = ((u / 6) + (v / 6)) % 2 == 0;
                p[0] = p[1] = p[2] = uint8_t((light ? 200 : 70) + (u * 7 + v * 13) % 31);
            }
        }
        D3D11::RenderTarget* target =
                Cache().GetRenderTarget(kTrackFeaturesSide, kTrackFeaturesSide, Gpu::FORMAT_R8G8B8A8_UNORM, 1);
        Context()->UpdateSubresource(target->GetTexture()->GetTexture(), 0, nullptr, bytes.data(),
                                     kTrackFeaturesSide * 4, 0);
        return target;
    }

    // The tracker reads the finder; the defaults evaluated as the scene would.
    static void Link(Fwd::VideoFindFeaturesNode& finder, Fwd::VideoTrackFeaturesNode& tracker)
    {
        tracker.m_featureSource.AddLink(&finder);
        for (Tessarine::Scenegraph::Envelope* e : {&finder.m_threshold, &finder.m_minimumDistance,
                                                   &tracker.m_distanceBias, &tracker.m_maxError, &tracker.m_maxMove})
            e->Evaluate(0.0f);
    }

    // One frame through the finder then the tracker; true when the tracker
    // gave an image (which is given back).
    bool Frame(Fwd::VideoFindFeaturesNode& finder, Fwd::VideoTrackFeaturesNode& tracker, int32_t shift)
    {
        D3D11::RenderTarget* frame = Board(16 + shift, 16 + shift);
        D3D11::RenderTarget* found = nullptr;
        finder.ProcessImage(m_context.get(), found, frame);
        Fwd::ReturnVideoTarget(found);
        D3D11::RenderTarget* drawn = nullptr;
        tracker.ProcessImage(m_context.get(), drawn, frame);
        const bool output = drawn != nullptr;
        if (drawn) {
            m_lastGreen = 0;
            const std::vector<uint8_t> bytes =
                    ReadTexture(m_device->GetDevice(), Context(), drawn->GetTexture()->GetTexture());
            for (size_t i = 0; i < bytes.size(); i += 4) m_lastGreen += bytes[i + 1] > 200 && bytes[i + 2] < 40;
            Fwd::ReturnVideoTarget(drawn);
        }
        Cache().UnlockRenderTarget(frame);
        return output;
    }

    // The first n points (x, y) of a buffer, n from a count word.
    static std::vector<float> Points(D3D11::StructuredBuffer* points, uint32_t n)
    {
        std::vector<float> xy = ReadBack<float>(points);
        xy.resize(std::min<size_t>(xy.size(), size_t(n) * 2));
        return xy;
    }

    static uint32_t CountOf(D3D11::RawBuffer* count)
    {
        const auto* words = count ? static_cast<const uint32_t*>(count->LockDebugBuffer()) : nullptr;
        const uint32_t n = words ? words[0] : 0;
        if (words) count->GetDebugBuffer()->Unlock();
        return n;
    }

    int m_lastGreen = 0;
};

TEST_F(VideoTrackFeaturesGpuTest, WithoutAFinderOutputsNothing)
{
    Fwd::VideoFindFeaturesNode finder; // not linked
    Fwd::VideoTrackFeaturesNode tracker;
    for (int k = 0; k < 2; ++k) EXPECT_FALSE(Frame(finder, tracker, k));
    EXPECT_EQ(tracker.GetCurrentPoints(), nullptr);
}

TEST_F(VideoTrackFeaturesGpuTest, SeedsTracksRecordsAndResets)
{
    Fwd::VideoFindFeaturesNode finder;
    Fwd::VideoTrackFeaturesNode tracker;
    Link(finder, tracker);

    // Seeding: the finder's points, drawn.
    ASSERT_TRUE(Frame(finder, tracker, 0));
    EXPECT_GT(m_lastGreen, 0);
    const uint32_t n = CountOf(tracker.GetPointCount());
    const std::vector<uint32_t> found = ReadBack<uint32_t>(finder.GetFeatureCount());
    ASSERT_FALSE(found.empty());
    EXPECT_EQ(n, found[0]);
    ASSERT_GE(n, 4u); // the board's inner corners at least
    const std::vector<float> seeded = Points(tracker.GetCurrentPoints(), n);

    // Tracking: every point moves with the board, recorded in normalised
    // units once a reader asks for the features.
    Fwd::TrackedFeatureSource& source = tracker;
    EXPECT_EQ(source.GetRecordedFrameCount(), 0);
    source.SetFeaturesInUse(true);
    EXPECT_EQ(tracker.m_record, 1);
    for (int32_t step = 1; step <= 2; ++step) {
        ASSERT_TRUE(Frame(finder, tracker, 2 * step));
        const std::vector<float> tracked = Points(tracker.GetCurrentPoints(), n);
        ASSERT_EQ(tracked.size(), seeded.size());
        for (size_t i = 0; i < tracked.size(); ++i) EXPECT_NEAR(tracked[i], seeded[i] + 2.0f * step, 1.0f) << i;
        ASSERT_EQ(source.GetRecordedFrameCount(), step);
        int32_t count = 0;
        const Tessarine::Core::Vector2* record = source.GetFramePoints(step - 1, count);
        ASSERT_NE(record, nullptr);
        ASSERT_EQ(count, int32_t(n));
        EXPECT_NEAR(record[0].x, 2.0f * tracked[0] / kTrackFeaturesSide - 1.0f, 1e-5f);
        EXPECT_NEAR(record[0].y, 1.0f - 2.0f * tracked[1] / kTrackFeaturesSide, 1e-5f);
        EXPECT_EQ(source.GetFramePoints(step, count), nullptr);
        EXPECT_EQ(count, 0);
    }

    // The start of the timeline drops the points and the history; the
    // next frame seeds again from where the board is now.
    for (int reset = 0; reset < 2; ++reset) {
        SCOPED_TRACE(reset ? "release" : "time zero");
        if (reset) {
            tracker.ReleaseFrameResources();
            EXPECT_EQ(tracker.GetPointCount(), nullptr);
        } else {
            m_context->m_time = 0.0f;
            tracker.Render(m_context.get(), nullptr);
        }
        EXPECT_EQ(tracker.GetCurrentPoints(), nullptr);
        EXPECT_TRUE(tracker.GetTrackHistory().empty());
        tracker.m_record = 0;
        ASSERT_TRUE(Frame(finder, tracker, 10));
        const uint32_t again = CountOf(tracker.GetPointCount());
        const std::vector<float> reseeded = Points(tracker.GetCurrentPoints(), again);
        EXPECT_EQ(reseeded, Points(finder.GetFeatureList(), again));
        EXPECT_TRUE(tracker.GetTrackHistory().empty());
    }
}

TEST_F(VideoTrackFeaturesGpuTest, MatchingNewFeaturesSnapsToTheFinderOfTheFrame)
{
    Fwd::VideoFindFeaturesNode finder;
    Fwd::VideoTrackFeaturesNode tracker;
    Link(finder, tracker);
    tracker.m_matchNewFeatures = 1;
    ASSERT_TRUE(Frame(finder, tracker, 0));
    ASSERT_TRUE(Frame(finder, tracker, 3));
    const uint32_t n = CountOf(tracker.GetPointCount());
    const std::vector<float> tracked = Points(tracker.GetCurrentPoints(), n);
    const std::vector<uint32_t> found = ReadBack<uint32_t>(finder.GetFeatureCount());
    ASSERT_FALSE(found.empty());
    const std::vector<float> fresh = Points(finder.GetFeatureList(), found[0]);
    // Block matching alone lands on whole pixels; every point now sits
    // exactly on one of this frame's features (at pixel centres).
    for (size_t i = 0; i + 1 < tracked.size(); i += 2) {
        bool onFeature = false;
        for (size_t j = 0; j + 1 < fresh.size() && !onFeature; j += 2)
            onFeature = tracked[i] == fresh[j] && tracked[i + 1] == fresh[j + 1];
        EXPECT_TRUE(onFeature) << tracked[i] << ", " << tracked[i + 1];
    }
}

} // namespace
