/*
 * Turns interleaved float samples into per-channel tables of band magnitudes, one row for each
 * started stretch of 2,048 frames, and checks how those tables are read by time, marked, saved and
 * loaded. The input is mostly synthetic cosines, because a tone at a whole bin lands in one known
 * band. Build or Load has to succeed before a table is read, and a refused call must leave the
 * earlier table in place. Exact comparisons use ComputeSpectrumBands on a hand-filled window, or
 * the table that was saved.
 */
#include "core/sound/SoundSpectrumData.h"
#include "core/sound/SpectrumBands.h"
#include "support/LogCapture.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace Tessarine::Core;

namespace {

// Interleaved samples: channel c is a cosine at the given bin of a 2,048-point
// window (bin 0: a constant of 0.25).
std::vector<float> Tones(const std::vector<int>& bins, size_t frames)
{
    // The list of bins sets the channel count, so an empty list gives an empty buffer.
    const size_t channels = bins.size();
    std::vector<float> samples(frames * channels);
    // The frame index runs on across windows. A whole bin completes whole cycles in 2,048 frames,
    // so each full block of a tone holds the same wave.
    for (size_t f = 0; f < frames; ++f)
        for (size_t c = 0; c < channels; ++c)
            samples[f * channels + c] =
                bins[c] == 0 ? 0.25f : float(std::cos(2.0 * M_PI * bins[c] * double(f) / 2048.0));
    return samples;
}

// Build takes the size in bytes over all channels, not in frames: 4,097 stereo frames are 4097 * 2
// * 4 = 32,776 bytes.
uint32_t Bytes(const std::vector<float>& samples) { return uint32_t(samples.size() * sizeof(float)); }

// The band that holds the most, and the total of all others.
void ExpectOnlyBand(const float* bands, int band, float magnitude)
{
    // The other bands are summed, so a little leakage into many of them fails the check as surely
    // as a lot in one.
    double rest = 0.0;
    for (int b = 0; b < kSpectrumBands; ++b)
        if (b != band) rest += bands[b];
    EXPECT_NEAR(bands[band], magnitude, 1e-4f);
    EXPECT_LT(rest, 1e-3);
}

TEST(SoundSpectrumDataTest, ConstructionAndSampleBuffer)
{
    SoundSpectrumData data;
    EXPECT_EQ(data.GetSampleRate(), 44100u);
    EXPECT_EQ(data.GetChannelCount(), 0u);
    EXPECT_FALSE(data.HasSamples());
    EXPECT_EQ(data.GetBlocks(0), nullptr);
    // Asking for a channel that does not exist gives zero blocks.
    EXPECT_EQ(data.GetBlockCount(5), 0u);

    EXPECT_TRUE(data.AllocateSamples(123, 2, 1000));
    EXPECT_TRUE(data.HasSamples());
    EXPECT_EQ(data.GetFrames(), 1000u);
    EXPECT_EQ(data.GetChannelCount(), 2u);
    // 1,000 frames of 2 channels make 2,000 samples, and a new buffer must start silent.
    for (int i = 0; i < 2000; ++i) ASSERT_EQ(data.GetSamples()[i], 0) << i;
}

TEST(SoundSpectrumDataTest, OneBlockPerStartedStretchOf2048Frames)
{
    // The block count rounds up: 4,097 frames give (4097 + 2047) / 2048 = 3. Zero frames still
    // build successfully, with two channels and no blocks.
    struct Case {
        size_t frames;
        uint32_t channels;
        uint32_t blocks;
    } cases[] = {{4096, 2, 2}, {4097, 2, 3}, {2048, 1, 1}, {1, 1, 1}, {0, 2, 0}, {6000, 1, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.frames << " frames, " << c.channels << " channels");
        const std::vector<float> samples = Tones(std::vector<int>(c.channels, 40), c.frames);
        SoundSpectrumData data;
        ASSERT_TRUE(data.Build(samples.data(), c.channels, Bytes(samples), 48000));
        EXPECT_EQ(data.GetChannelCount(), c.channels);
        EXPECT_EQ(data.GetSampleRate(), 48000u);
        for (uint32_t ch = 0; ch < c.channels; ++ch) EXPECT_EQ(data.GetBlockCount(ch), c.blocks);
    }

    // The third block of 4,097 stereo frames holds one sample and 2,047 zeros.
    std::vector<float> samples = Tones({40, 40}, 4097);
    // Frame 4,096 is the first of the third block; times two channels plus one gives the right
    // channel's sample.
    samples[4096 * 2 + 1] = 0.8f;
    SoundSpectrumData data;
    ASSERT_TRUE(data.Build(samples.data(), 2, Bytes(samples), 44100));
    std::vector<float> window(kSpectrumWindow, 0.0f);
    window[0] = 0.8f;
    float expected[kSpectrumBands];
    ComputeSpectrumBands(expected, window.data());
    // Rows of 64 bands follow one another, so the third row starts at 128. Equality is exact:
    // Build must zero-pad the last window and compute it just as the direct call does.
    for (int b = 0; b < kSpectrumBands; ++b) EXPECT_EQ(data.GetBlocks(1)[2 * kSpectrumBands + b], expected[b]);
    // One sample of 0.8 spreads 0.8 / 2048 over every bin: 15 bins in band 0.
    EXPECT_NEAR(expected[0], 15 * 0.8f / 2048, 1e-6f);
    // Band 0 has one bin fewer because DC is left out: 12 / 2048 is about 0.00586, against 12.8 /
    // 2048 = 0.00625 here.
    EXPECT_NEAR(expected[5], 16 * 0.8f / 2048, 1e-6f);
}

TEST(SoundSpectrumDataTest, BandsFollowTheChannelsTones)
{
    // Left: the DC bin only, which is not counted. Right: bin 40, band 2.
    const std::vector<float> samples = Tones({0, 40}, 2048);
    SoundSpectrumData data;
    ASSERT_TRUE(data.Build(samples.data(), 2, Bytes(samples), 44100));
    for (int b = 0; b < kSpectrumBands; ++b) EXPECT_NEAR(data.GetBlocks(0)[b], 0.0f, 1e-5f) << b;
    // A cosine of amplitude 1 shows as 0.5, since half of its magnitude lies in the mirrored upper
    // bins, which are not counted.
    ExpectOnlyBand(data.GetBlocks(1), 2, 0.5f);

    // The band edges: bins 15 and 16 fall either side of the first edge,
    // bin 1023 is the last one counted.
    for (auto [bin, band] : {std::pair{1, 0}, {15, 0}, {16, 1}, {600, 37}, {1023, 63}}) {
        SCOPED_TRACE(bin);
        const std::vector<float> tone = Tones({bin}, 2048);
        float bands[kSpectrumBands];
        // The band is the bin divided by 16, rounded down: 600 / 16 gives 37 and 1023 / 16 gives
        // 63.
        ComputeSpectrumBands(bands, tone.data());
        ExpectOnlyBand(bands, band, 0.5f);
    }
}

TEST(SoundSpectrumDataTest, UnsupportedChannelCountsAreRefused)
{
    TessTest::LogCapture log(true);
    const std::vector<float> stereo = Tones({40, 40}, 3000);
    SoundSpectrumData data;
    // 3,000 frames make two blocks. The rate differs from the 48,000 used below, so a refused
    // Build that overwrote it would show.
    ASSERT_TRUE(data.Build(stereo.data(), 2, Bytes(stereo), 22050));

    for (uint32_t channels : {0u, 3u, 8u}) {
        // Clearing first makes the single record checked below belong to this refusal.
        log.Clear();
        const std::vector<float> samples = Tones(std::vector<int>(channels, 16), 5000);
        EXPECT_FALSE(data.Build(samples.data(), channels, Bytes(samples), 48000));
        ASSERT_EQ(log.Records().size(), 1u);
        EXPECT_EQ(log.Records()[0].level, 2);
        EXPECT_EQ(log.Records()[0].file, "Sound\\SoundSpectrumData");
        // What was built before is kept.
        EXPECT_EQ(data.GetChannelCount(), 2u);
        EXPECT_EQ(data.GetSampleRate(), 22050u);
        EXPECT_EQ(data.GetBlockCount(0), 2u);
        ExpectOnlyBand(data.GetBlocks(1), 2, 0.5f);
    }
}

} // namespace

TEST(SoundSpectrumDataTest, BandsByTimeStartAtRowOne)
{
    SoundSpectrumData data;
    // Block k of channel 0 holds a tone at bin 16 (band 1) scaled by k + 1.
    std::vector<float> samples(2048 * 3);
    // The integer division steps the amplitude through 1, 2 and 3, so the three rows differ and a
    // read from the wrong row is noticed.
    for (size_t f = 0; f < samples.size(); ++f)
        samples[f] = float((f / 2048 + 1) * std::cos(2.0 * M_PI * 16 * double(f) / 2048.0));
    ASSERT_TRUE(data.Build(samples.data(), 1, Bytes(samples), 44100));
    // Row 1, band 1. Time 0 reads this row and not row 0, because the lookup adds one: time 5
    // gives 2205 / 2048 = 1, hence row 2.
    const float row1 = data.GetBlocks(0)[64 + 1];
    ASSERT_GT(row1, 0.0f);
    EXPECT_FLOAT_EQ(data.GetBand(0, 1, 0), row1);
    struct Case {
        int32_t channel, band, time;
        float expected;
    } cases[] = {{0, 1, 0, row1},
                 {0, 1, 4, row1},                         // 4 x 441 / 2048 = 0: still row 1
                 {0, 1, 5, data.GetBlocks(0)[128 + 1]},   // row 2
                 {0, 1, 10, 0.0f},                        // row 3: past the table
                 {0, -1, 0, 0.0f}, {0, 64, 0, 0.0f}, {1, 1, 0, 0.0f}, {-1, 1, 0, 0.0f},
                 {0, 1, -100, 0.0f}};
    // Bands, channels and rows outside the table read as 0. Time -100 lands on a negative row and
    // must not index before the table.
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(data.GetBand(c.channel, c.band, c.time), c.expected)
            << c.channel << " " << c.band << " " << c.time;

    // Adding a mark returns its index. A time is stored as its row, so time 5 becomes row 2, while
    // rows 7 and 9 are accepted although the table has three rows.
    EXPECT_EQ(data.AddMarkAtTime(5), 0);
    EXPECT_EQ(data.AddMarkAtRow(7), 1);
    EXPECT_EQ(data.AddMarkAtRow(9), 2);
    data.RemoveMark(1);
    // Index 5 does not exist and is ignored. The removal before it took out row 7 and moved row 9
    // down to index 1.
    data.RemoveMark(5);
    ASSERT_EQ(data.GetNumMarks(), 2);
    EXPECT_EQ(data.GetMark(0), 2);
    EXPECT_EQ(data.GetMark(1), 9);
}

TEST(SoundSpectrumDataTest, FileRoundTripAndRefusals)
{
    TessTest::TempFolder folder;
    SoundSpectrumData data;
    // 4,101 frames need three blocks, and the tones fall in bands 1 and 10, so exchanged channels
    // would show.
    const std::vector<float> samples = Tones({16, 160}, 2048 * 2 + 5);
    ASSERT_TRUE(data.Build(samples.data(), 2, Bytes(samples), 22050));
    ASSERT_TRUE(data.Save(folder.Engine("a.spc")));
    const std::string bytes = folder.Read("a.spc");
    // Five 4-byte header fields, then 2 channels of 3 rows of 64 floats: 20 + 1,536 = 1,556 bytes.
    ASSERT_EQ(bytes.size(), 20u + 2u * 3u * 256u);
    const int32_t* header = reinterpret_cast<const int32_t*>(bytes.data());
    EXPECT_EQ(header[0], 2);
    EXPECT_EQ(header[1], 2);
    EXPECT_EQ(header[2], 22050);
    EXPECT_EQ(header[3], 2048);
    EXPECT_EQ(header[4], 3);

    SoundSpectrumData loaded;
    ASSERT_TRUE(loaded.Load(folder.Engine("a.spc")));
    EXPECT_EQ(loaded.GetChannelCount(), 2u);
    EXPECT_EQ(loaded.GetSampleRate(), 22050u);
    for (uint32_t c = 0; c < 2; ++c) {
        ASSERT_EQ(loaded.GetBlockCount(c), 3u);
        // The floats are stored as they are, so they come back without rounding.
        for (int i = 0; i < 3 * 64; ++i) EXPECT_EQ(loaded.GetBlocks(c)[i], data.GetBlocks(c)[i]);
    }

    // One header field, by index, and the value that must make Load refuse the file. Four rows
    // would need 20 + 2 * 4 * 256 = 2,068 bytes, more than the 1,556 present.
    struct Bad {
        const char* name;
        int field;
        int32_t value;
    } bad[] = {{"version 1", 0, 1},        {"three channels", 1, 3},       {"negative channels", 1, -1},
               {"negative rows", 4, -5}, {"2^24 rows", 4, 16777216},     {"more rows than the file", 4, 4}};
    TessTest::LogCapture log(true);
    for (const Bad& b : bad) {
        // A fresh copy for each case keeps one field wrong at a time.
        std::string copy = bytes;
        reinterpret_cast<int32_t*>(copy.data())[b.field] = b.value;
        folder.Write("bad.spc", copy);
        EXPECT_FALSE(loaded.Load(folder.Engine("bad.spc"))) << b.name;
        // The table loaded before stays as it was.
        EXPECT_EQ(loaded.GetBlockCount(1), 3u) << b.name;
    }
    // One byte less than the header.
    folder.Write("short.spc", bytes.substr(0, 19));
    EXPECT_FALSE(loaded.Load(folder.Engine("short.spc")));
    EXPECT_FALSE(loaded.Load(folder.Engine("missing.spc")));
}
