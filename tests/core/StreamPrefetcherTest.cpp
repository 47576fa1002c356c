// The stream prefetcher's worker, request queue and fetch with a decoder
// that writes the frame index into a CPU "staging" word and can be told to
// fail or to hold back.

#include "core/system/BaseStreamCacheFrame.h"
#include "core/system/StreamPrefetcher.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <set>
#include <vector>

using namespace Tessarine::Core;
using TessTest::LogCapture;

namespace {

struct CountingFrame : BaseStreamCacheFrame {
    bool Map() override
    {
        ++maps;
        return true;
    }
    bool Upload() override
    {
        ++uploads;
        shown = staging;
        return true;
    }
    int32_t staging = -1; // what the decoder wrote
    int32_t shown = -1;   // what the last upload handed on
    int maps = 0, uploads = 0;
};

class TestPrefetcher : public StreamPrefetcher {
public:
    TestPrefetcher(int32_t frames, int cacheFrames)
    {
        m_frameCount = frames;
        for (int i = 0; i < cacheFrames; ++i) m_cacheFrames.PushBack(new CountingFrame());
    }
    ~TestPrefetcher() override { Stop(); }

    bool DecodeFrame(BaseStreamCacheFrame* cacheFrame, int32_t frame) override
    {
        while (hold.load()) {}
        decodes.fetch_add(1);
        if (frame == failing.load()) return false;
        static_cast<CountingFrame*>(cacheFrame)->staging = frame;
        return true;
    }
    void FinishFrame(BaseStreamCacheFrame*) override { ++finished; }

    CountingFrame* Frame(int32_t slot) { return static_cast<CountingFrame*>(GetCacheFrame(uint32_t(slot))); }

    std::atomic<int32_t> failing{-1};
    std::atomic<bool> hold{false};
    std::atomic<int> decodes{0};
    int finished = 0;
};

} // namespace

TEST(StreamPrefetcherTest, FetchedFramesAreDecodedUploadedOnceAndFinished)
{
    TestPrefetcher prefetcher(10, 4);
    ASSERT_TRUE(prefetcher.Start());
    for (uint32_t frame : {0u, 1u, 2u, 7u}) {
        prefetcher.RequestFrames(frame, 2);
        const int32_t slot = prefetcher.FetchFrame(frame, true);
        ASSERT_GE(slot, 0) << frame;
        EXPECT_EQ(prefetcher.Frame(slot)->shown, int32_t(frame));
        EXPECT_EQ(prefetcher.Frame(slot)->m_state, BaseStreamCacheFrame::StateIdle);
    }
    EXPECT_EQ(prefetcher.finished, 4);
    // Fetching a frame again hands out the same cache frame without a second
    // decode or upload.
    const int32_t slot = prefetcher.FetchFrame(7, true);
    ASSERT_GE(slot, 0);
    const int uploads = prefetcher.Frame(slot)->uploads;
    const int decodes = prefetcher.decodes.load();
    EXPECT_EQ(prefetcher.FetchFrame(7, true), slot);
    EXPECT_EQ(prefetcher.Frame(slot)->uploads, uploads);
    EXPECT_EQ(prefetcher.decodes.load(), decodes);
}

TEST(StreamPrefetcherTest, RequestsPastTheEndWrapAndTakeTheOldestCacheFrame)
{
    TestPrefetcher prefetcher(5, 3);
    ASSERT_TRUE(prefetcher.Start());
    prefetcher.RequestFrames(4, 3); // 4, 0, 1
    std::set<int32_t> held;
    for (uint32_t i = 0; i < prefetcher.GetCacheFrameCount(); ++i) held.insert(prefetcher.Frame(int32_t(i))->m_frameIndex);
    EXPECT_EQ(held, (std::set<int32_t>{4, 0, 1}));
    for (uint32_t frame : {4u, 0u, 1u}) ASSERT_GE(prefetcher.FetchFrame(frame, true), 0);

    // Frames 0 and 1 are asked for again; the one new frame takes the cache
    // frame of 4, the one left out.
    prefetcher.RequestFrames(0, 2);
    prefetcher.RequestFrames(2, 1);
    held.clear();
    for (uint32_t i = 0; i < prefetcher.GetCacheFrameCount(); ++i) held.insert(prefetcher.Frame(int32_t(i))->m_frameIndex);
    EXPECT_EQ(held, (std::set<int32_t>{0, 1, 2}));

    // More frames than cache frames: only as many as there are cache frames.
    prefetcher.RequestFrames(0, 100);
    for (uint32_t i = 0; i < prefetcher.GetCacheFrameCount(); ++i) EXPECT_LT(prefetcher.Frame(int32_t(i))->m_frameIndex, 3);
}

TEST(StreamPrefetcherTest, AFrameWhoseDecodeFailsIsNotHandedOutAndIsTriedAgain)
{
    TestPrefetcher prefetcher(6, 2);
    ASSERT_TRUE(prefetcher.Start());
    ASSERT_GE(prefetcher.FetchFrame(2, true), 0);

    prefetcher.failing = 3;
    LogCapture log(true);
    EXPECT_EQ(prefetcher.FetchFrame(3, true), -1);
    for (uint32_t i = 0; i < prefetcher.GetCacheFrameCount(); ++i) {
        EXPECT_NE(prefetcher.Frame(int32_t(i))->m_frameIndex, 3);
        EXPECT_NE(prefetcher.Frame(int32_t(i))->shown, 3);
    }
    // Once the frame reads again it is decoded again.
    prefetcher.failing = -1;
    const int32_t slot = prefetcher.FetchFrame(3, true);
    ASSERT_GE(slot, 0);
    EXPECT_EQ(prefetcher.Frame(slot)->shown, 3);
}

TEST(StreamPrefetcherTest, FetchWithoutWaitingAndFramesNoCacheFrameHolds)
{
    TestPrefetcher prefetcher(4, 2);
    // Without a worker nothing is requested or fetched.
    prefetcher.RequestFrames(0, 2);
    EXPECT_EQ(prefetcher.Frame(0)->m_frameIndex, -1);
    EXPECT_EQ(prefetcher.FetchFrame(0, true), -1);

    ASSERT_TRUE(prefetcher.Start());
    prefetcher.hold = true;
    EXPECT_EQ(prefetcher.FetchFrame(1, false), -1); // queued or decoding
    prefetcher.hold = false;
    EXPECT_GE(prefetcher.FetchFrame(1, true), 0);

    // A frame index past the count is requested modulo the count but looked
    // up exactly: no cache frame holds it.
    LogCapture log(true);
    EXPECT_EQ(prefetcher.FetchFrame(5, true), -1);
    ASSERT_EQ(log.Records().size(), 1u);
    EXPECT_EQ(log.Records()[0].level, 1);
    EXPECT_EQ(log.Records()[0].file, "System\\StreamPrefetcher");
    EXPECT_EQ(log.Records()[0].message, "couldnt fetch");
}

TEST(StreamPrefetcherTest, HeldFramesStayYoungAndAgesStopAtTheLimit)
{
    TestPrefetcher prefetcher(10, 4);
    ASSERT_TRUE(prefetcher.Start());
    prefetcher.RequestFrames(8, 4); // 8, 9, 0, 1
    std::set<int32_t> held;
    for (uint32_t i = 0; i < prefetcher.GetCacheFrameCount(); ++i) held.insert(prefetcher.Frame(int32_t(i))->m_frameIndex);
    EXPECT_EQ(held, (std::set<int32_t>{8, 9, 0, 1}));
    for (uint32_t frame : {8u, 9u, 0u, 1u}) ASSERT_GE(prefetcher.FetchFrame(frame, true), 0);
    const int decodes = prefetcher.decodes.load();

    // Asking for frame 0 over and over decodes nothing new; the other cache
    // frames age up to the limit and no further, frame 0's stays young.
    for (int turn = 0; turn < 1200; ++turn) prefetcher.RequestFrames(0, 1);
    EXPECT_EQ(prefetcher.decodes.load(), decodes);
    for (uint32_t i = 0; i < prefetcher.GetCacheFrameCount(); ++i) {
        const BaseStreamCacheFrame* frame = prefetcher.Frame(int32_t(i));
        EXPECT_EQ(frame->m_age, frame->m_frameIndex == 0 ? 1 : BaseStreamCacheFrame::MaxAge) << frame->m_frameIndex;
    }
    // A new frame evicts one of the old ones, never frame 0.
    prefetcher.RequestFrames(5, 1);
    held.clear();
    for (uint32_t i = 0; i < prefetcher.GetCacheFrameCount(); ++i) held.insert(prefetcher.Frame(int32_t(i))->m_frameIndex);
    EXPECT_TRUE(held.count(0));
    EXPECT_TRUE(held.count(5));
}
