// Particle caches played on a headless device: raw and LZF-compressed
// frames loaded by the prefetch worker into the eight slots' GPU buffers,
// frame numbers wrapping at the frame count, evicted frames loaded again,
// damaged frames that are never handed out, and the frames a playback time
// falls between.
#include "d3d11/StructuredBuffer.h"
#include "fwd/particles/ParticleCacheStream.h"

#include "d3d11/TextureTestSupport.h"
#include "support/DataFiles.h"
#include "support/LogCapture.h"
#include "support/TempFolder.h"
#include "support/gpu/ReadBack.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

using namespace TessTest;
using Tessarine::Fwd::ParticleCacheSlot;
using Tessarine::Fwd::ParticleCacheStream;

namespace {

constexpr uint32_t kStreamParticles = 64;

// Frame table entry i's fields: offset at 0, flags at 8, position size at
// 16, colour size at 24.
size_t EntryField(uint32_t frame, size_t field)
{
    return 24 + size_t(frame) * 32 + field;
}

template <class T> T ReadAt(const std::string& bytes, size_t offset)
{
    T value;
    std::memcpy(&value, bytes.data() + offset, sizeof(T));
    return value;
}

template <class T> void WriteAt(std::string& bytes, size_t offset, T value)
{
    std::memcpy(bytes.data() + offset, &value, sizeof(T));
}

class ParticleCacheStreamGpuTest : public TextureGpuFixture {
protected:
    bool Open(ParticleCacheStream& stream, const std::string& bytes)
    {
        m_folder.Write("sparks.pcache", bytes);
        return stream.Open(m_folder.Engine("sparks.pcache"), true);
    }

    // Fetches the frame and compares both GPU buffers with what was recorded.
    void ExpectFrame(ParticleCacheStream& stream, uint32_t frame, uint32_t recorded)
    {
        const int32_t index = stream.Fetch(frame);
        ASSERT_GE(index, 0) << frame;
        ASSERT_LT(index, 8);
        ParticleCacheSlot* slot = stream.GetSlot(index);
        ASSERT_NE(slot, nullptr);
        const std::vector<float> positions = ReadBuffer<float>(m_gpu, m_gpuContext, slot->GetPositionBuffer()->GetBuffer());
        const std::vector<uint32_t> colours = ReadBuffer<uint32_t>(m_gpu, m_gpuContext, slot->GetColourBuffer()->GetBuffer());
        ASSERT_EQ(positions.size(), size_t(kStreamParticles) * 4);
        ASSERT_EQ(colours.size(), size_t(kStreamParticles) * 2);
        for (uint32_t k = 0; k < kStreamParticles; ++k) {
            float position[4];
            uint32_t colour[2];
            PlayableParticle(recorded, k, position, colour);
            for (uint32_t c = 0; c < 4; ++c) ASSERT_EQ(positions[k * 4 + c], position[c]) << frame << " " << k;
            for (uint32_t c = 0; c < 2; ++c) ASSERT_EQ(colours[k * 2 + c], colour[c]) << frame << " " << k;
        }
    }

    TempFolder m_folder;
};

TEST_F(ParticleCacheStreamGpuTest, RawAndCompressedFramesPlayFromTheirSlots)
{
    for (bool compress : {false, true}) {
        SCOPED_TRACE(compress ? "compressed" : "raw");
        const std::string bytes = PlayableParticleCache(kStreamParticles, 3, compress);
        // The recorder's rule compresses these blocks when allowed.
        EXPECT_EQ(ReadAt<uint32_t>(bytes, EntryField(1, 8)), compress ? 3u : 0u);
        ParticleCacheStream stream;
        ASSERT_TRUE(Open(stream, bytes));
        EXPECT_TRUE(stream.IsPlaying());
        for (uint32_t frame : {0u, 1u, 2u, 1u}) ExpectFrame(stream, frame, frame);
        // Frame numbers wrap at the frame count.
        ExpectFrame(stream, 3, 0);
        ExpectFrame(stream, 7, 1);
    }
}

TEST_F(ParticleCacheStreamGpuTest, EightSlotsServeLongerCachesAndEvictedFramesLoadAgain)
{
    ParticleCacheStream stream;
    ASSERT_TRUE(Open(stream, PlayableParticleCache(kStreamParticles, 20)));
    std::vector<ParticleCacheSlot*> seen;
    for (uint32_t frame = 0; frame < 20; ++frame) {
        stream.Prefetch(frame, 4);
        ExpectFrame(stream, frame, frame);
        ParticleCacheSlot* slot = stream.GetSlot(stream.Fetch(frame));
        if (std::find(seen.begin(), seen.end(), slot) == seen.end()) seen.push_back(slot);
    }
    EXPECT_EQ(seen.size(), size_t(ParticleCacheStream::kSlots));
    // Asking ahead for more frames than there are slots takes as many as
    // there are slots; frame 0 was evicted and is loaded again.
    stream.Prefetch(5, 12);
    for (uint32_t frame = 5; frame < 13; ++frame) ExpectFrame(stream, frame, frame);
    ExpectFrame(stream, 0, 0);
    ExpectFrame(stream, 16, 16);
    EXPECT_EQ(stream.GetSlot(-1), nullptr);
    EXPECT_EQ(stream.GetSlot(8), nullptr);
}

TEST_F(ParticleCacheStreamGpuTest, DamagedFramesAreNeverHandedOut)
{
    // Room after the last frame, so that only the entry is wrong.
    const std::string good = PlayableParticleCache(kStreamParticles, 3) + std::string(4096, '\0');
    const struct {
        const char* name;
        size_t field;
        uint64_t value;
        const char* message;
    } cases[] = {
        {"offset beyond the file", EntryField(1, 0), uint64_t(1) << 40, "lies beyond the end of the file"},
        {"block sizes beyond the file", EntryField(1, 16), ~uint64_t(0) - 8, "lies beyond the end of the file"},
        {"raw block of the wrong size", EntryField(1, 8), 0, "position bytes for"},
        {"compressed block cut short", EntryField(1, 16), 3, "position block that does not decompress"},
        {"compressed block longer than its particles", EntryField(1, 16), uint64_t(kStreamParticles) * 16 + 1,
         "longer than its particles"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string bytes = good;
        if (c.field == EntryField(1, 8))
            WriteAt<uint32_t>(bytes, c.field, uint32_t(c.value));
        else
            WriteAt<uint64_t>(bytes, c.field, c.value);
        LogCapture log;
        ParticleCacheStream stream;
        ASSERT_TRUE(Open(stream, bytes));
        EXPECT_EQ(stream.Fetch(1), -1);
        EXPECT_TRUE(log.Contains(c.message)) << log.Output();
        ExpectFrame(stream, 0, 0);
        ExpectFrame(stream, 2, 2);
    }
}

TEST_F(ParticleCacheStreamGpuTest, CachesWithoutFramesOrParticlesOpenButNeverPlay)
{
    for (const std::string& bytes : {ParticleCacheFile(0, 2), ParticleCacheFile(4, 0)}) {
        ParticleCacheStream stream;
        ASSERT_TRUE(Open(stream, bytes));
        EXPECT_FALSE(stream.IsPlaying());
        EXPECT_EQ(stream.Fetch(0), -1);
        stream.Prefetch(0, 4);
    }
    std::string huge = ParticleCacheFile(4, 1);
    WriteAt<uint32_t>(huge, 4, ParticleCacheStream::kMaxParticles + 1);
    LogCapture log;
    ParticleCacheStream stream;
    EXPECT_FALSE(Open(stream, huge));
    EXPECT_TRUE(log.Contains("cannot be played"));
}

TEST_F(ParticleCacheStreamGpuTest, AStreamClosedWhileFramesAreQueuedEndsItsWorker)
{
    for (int round = 0; round < 20; ++round) {
        auto stream = std::make_unique<ParticleCacheStream>();
        ASSERT_TRUE(Open(*stream, PlayableParticleCache(kStreamParticles, 20)));
        stream->Prefetch(uint32_t(round), ParticleCacheStream::kSlots);
        if (round % 2) stream->Close();
        stream.reset();
    }
}

TEST(ParticleCacheStreamTest, TheFramesAPlaybackTimeFallsBetween)
{
    const struct {
        float seconds;
        uint32_t count, a, b;
        float lerp;
    } cases[] = {
        {1.0f, 100, 30, 31, 0.0f},     // 30 frames a second, the rate caches are recorded at
        {0.025f, 100, 0, 1, 0.75f},
        {-2.0f, 100, 0, 1, 0.0f},      // before the start: frame 0
        {1.0f, 31, 30, 0, 0.0f},       // the last frame leads back to frame 0
        {4.0f, 50, 20, 21, 0.0f},      // 120 wraps to 20
        {NAN, 10, 0, 1, 0.0f},
        {1e30f, 7, 1, 2, 0.0f},       // held at 10^18 frames
    };
    for (const auto& c : cases) {
        uint32_t a = 99, b = 99;
        float lerp = -1.0f;
        EXPECT_TRUE(ParticleCacheStream::FramesAt(c.seconds, c.count, a, b, lerp)) << c.seconds;
        EXPECT_EQ(a, c.a) << c.seconds;
        EXPECT_EQ(b, c.b) << c.seconds;
        EXPECT_NEAR(lerp, c.lerp, 1e-4f) << c.seconds;
    }
    uint32_t a = 9, b = 9;
    float lerp = 9.0f;
    EXPECT_FALSE(ParticleCacheStream::FramesAt(1.0f, 0, a, b, lerp));
    EXPECT_EQ(a + b, 0u);
    EXPECT_EQ(lerp, 0.0f);
}

} // namespace
