#include "core/sound/AudioAnalysisBuffer.h"
#include "support/LogCapture.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <initializer_list>
#include <iterator>
#include <string>
#include <vector>

using Tessarine::Core::AudioAnalysisBuffer;

namespace {

std::vector<float> Tone(int frames, int channels, double frequency, int rate, float amplitude)
{
    std::vector<float> out;
    for (int i = 0; i < frames; ++i)
        for (int c = 0; c < channels; ++c)
            out.push_back(amplitude * float(std::sin(2.0 * M_PI * frequency * i / rate)));
    return out;
}

int32_t Bytes(const std::vector<float>& samples)
{
    return int32_t(samples.size() * sizeof(float));
}

} // namespace

TEST(AudioAnalysisBufferTest, BandsAreHalfAnOctaveApartAndShareTheirEdgeBins)
{
    AudioAnalysisBuffer buffer;
    const std::vector<float> samples = Tone(512, 1, 440.0, 44100, 0.5f);
    ASSERT_TRUE(buffer.AnalyseSound(samples.data(), 1, Bytes(samples), 44100, 16));
    // Centres 1000 x 2^((i - 9) / 2) Hz; bins counted in steps of rate / 4096.
    const double delta = 44100.0 / 4096.0;
    for (int i = 0; i < 16; ++i) {
        const double upper = 1000.0 * std::pow(2.0, (i - 9) / 2.0) * std::sqrt(2.0);
        EXPECT_GT(buffer.GetLastBin(i) * delta, upper) << i;
        EXPECT_LE((buffer.GetLastBin(i) - 1) * delta, upper) << i;
        if (i > 0) {
            EXPECT_EQ(buffer.GetFirstBin(i), buffer.GetLastBin(i - 1)) << i;
        }
    }
    EXPECT_EQ(buffer.GetFirstBin(0), 3);   // 44.2 Hz / sqrt(2) = 31.25 Hz: bin 3
}

TEST(AudioAnalysisBufferTest, TracksHoldOneEntryPerStartedBlock)
{
    AudioAnalysisBuffer buffer;
    std::vector<float> samples(size_t(441000) * 2, 0.0f);
    ASSERT_TRUE(buffer.AnalyseSound(samples.data(), 2, Bytes(samples), 44100, 16));
    EXPECT_EQ(buffer.GetTrackLength(), 862);
    EXPECT_EQ(buffer.GetAnalysedChannels(), 2);
    // Silence: zero everywhere, the floors keep the divisions finite.
    for (int b : {0, 400, 861}) {
        EXPECT_EQ(buffer.GetLevel(1, b), 0.0f);
        EXPECT_EQ(buffer.GetBand(1, 7, b), 0.0f);
    }

    // More than two channels: only the first two are analysed.
    std::vector<float> four(size_t(1024) * 4, 0.25f);
    ASSERT_TRUE(buffer.AnalyseSound(four.data(), 4, Bytes(four), 44100, 16));
    EXPECT_EQ(buffer.GetAnalysedChannels(), 2);
    EXPECT_EQ(buffer.GetTrackLength(), 2);

    TessTest::LogCapture log(true);
    EXPECT_FALSE(buffer.AnalyseSound(nullptr, 2, 100, 44100, 16));
    EXPECT_FALSE(buffer.AnalyseSound(four.data(), 0, Bytes(four), 44100, 16));
}

TEST(AudioAnalysisBufferTest, ASteadyToneSettlesNearOneInItsBand)
{
    AudioAnalysisBuffer buffer;
    // 1,000 Hz lies at transform bin 46.4; the band table, counted in steps
    // of half a bin, puts bins 24 to 47 in band 6 (its 250-500 Hz).
    const std::vector<float> samples = Tone(512 * 200, 1, 1000.0, 44100, 0.5f);
    ASSERT_TRUE(buffer.AnalyseSound(samples.data(), 1, Bytes(samples), 44100, 16));
    int loudest = 0;
    for (int j = 1; j < 16; ++j)
        if (buffer.GetBand(0, j, 150) > buffer.GetBand(0, loudest, 150)) loudest = j;
    EXPECT_EQ(loudest, 6);
    for (int b : {100, 150, 199}) {
        EXPECT_GT(buffer.GetBand(0, 6, b), 0.8f) << b;
        EXPECT_LT(buffer.GetBand(0, 6, b), 1.6f) << b;
        EXPECT_NEAR(buffer.GetLevel(0, b), 1.0f, 0.05f) << "a steady level normalises to 1";
    }
    EXPECT_EQ(buffer.GetBand(0, 6, 200), 0.0f) << "past the track";
    EXPECT_EQ(buffer.GetBand(1, 6, 10), 0.0f) << "no second channel";
}

TEST(AudioAnalysisBufferTest, CacheRoundTripAndRefusals)
{
    TessTest::TempFolder folder;
    AudioAnalysisBuffer buffer;
    const std::vector<float> samples = Tone(512 * 20 + 100, 2, 3000.0, 44100, 0.3f);
    ASSERT_TRUE(buffer.AnalyseSound(samples.data(), 2, Bytes(samples), 44100, 16));
    ASSERT_TRUE(buffer.SaveCache(folder.Engine("a.fft")));
    // A sound in a subfolder keeps its cache beside it; the folder is made.
    ASSERT_TRUE(buffer.SaveCache(folder.Engine("sounds/deeper/a.fft")));
    EXPECT_EQ(folder.Read("sounds/deeper/a.fft"), folder.Read("a.fft"));
    const std::string bytes = folder.Read("a.fft");
    ASSERT_EQ(bytes.size(), 24u + 2u * 17u * 21u * 2u);
    const int32_t* header = reinterpret_cast<const int32_t*>(bytes.data());
    EXPECT_EQ(header[0], 3);
    EXPECT_EQ(header[1], 2);
    EXPECT_EQ(header[2], 16);
    EXPECT_EQ(header[3], 512);
    EXPECT_EQ(header[4], 21);
    EXPECT_EQ(header[5], 44100);

    AudioAnalysisBuffer loaded;
    ASSERT_TRUE(loaded.LoadCache(folder.Engine("a.fft")));
    EXPECT_EQ(loaded.GetTrackLength(), 21);
    EXPECT_EQ(loaded.GetAnalysedChannels(), 2);
    for (int c = 0; c < 2; ++c)
        for (int b = 0; b < 21; ++b) {
            EXPECT_NEAR(loaded.GetLevel(c, b), std::min(buffer.GetLevel(c, b), 1.0f), 1.0f / 32767) << b;
            for (int j = 0; j < 16; ++j)
                EXPECT_NEAR(loaded.GetBand(c, j, b), std::min(buffer.GetBand(c, j, b), 1.0f), 1.0f / 32767);
        }

    struct Bad {
        const char* name;
        int field;
        int32_t value;
    } bad[] = {{"version 2", 0, 2}, {"three channels", 1, 3}, {"seventeen bands", 2, 17},
               {"blocks of 1024", 3, 1024}, {"negative length", 4, -1}, {"longer than the file", 4, 22}};
    TessTest::LogCapture log(true);
    for (const Bad& b : bad) {
        std::string copy = bytes;
        reinterpret_cast<int32_t*>(copy.data())[b.field] = b.value;
        folder.Write("bad.fft", copy);
        AudioAnalysisBuffer refused;
        EXPECT_FALSE(refused.LoadCache(folder.Engine("bad.fft"))) << b.name;
        EXPECT_FALSE(refused.HasData()) << b.name;
    }
    folder.Write("short.fft", bytes.substr(0, 10));
    EXPECT_FALSE(loaded.LoadCache(folder.Engine("short.fft")));
    EXPECT_FALSE(loaded.LoadCache(folder.Engine("missing.fft")));
}

namespace {

// Peak resident memory of this process, in kilobytes.
long PeakKilobytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// A cache header (version, channels, bands, block frames, blocks, rate)
// followed by the given number of zero bytes.
std::string CacheBytes(std::initializer_list<int32_t> header, size_t bodyBytes)
{
    std::string bytes(reinterpret_cast<const char*>(std::data(header)), header.size() * 4);
    return bytes + std::string(bodyBytes, '\0');
}

} // namespace

TEST(AudioAnalysisBufferTest, CountsAreCheckedBeforeAnythingIsAllocated)
{
    // Without channels the counts asked for nothing, so the file's size
    // held any track length; each track was then made for both channels.
    const int32_t tooLong = AudioAnalysisBuffer::kMaxTrackLength + 1;
    struct Hostile {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"no channels, 2^30 blocks, 26 bytes", CacheBytes({3, 0, 0, 512, 1 << 30, 44100}, 2)},
        {"no channels, sixteen bands, the longest length", CacheBytes({3, 0, 16, 512, INT32_MAX, 44100}, 0)},
        {"one channel, the file holding a track over the limit", CacheBytes({3, 1, 0, 512, tooLong, 44100},
                                                                          size_t(tooLong) * 2)},
        {"one channel, a length the file does not hold", CacheBytes({3, 1, 16, 512, 1 << 20, 44100}, 64)},
    };
    TessTest::TempFolder folder;
    const long before = PeakKilobytes();
    for (const Hostile& c : cases) {
        folder.Write("hostile.fft", c.bytes);
        TessTest::LogCapture log(true);
        AudioAnalysisBuffer buffer;
        EXPECT_FALSE(buffer.LoadCache(folder.Engine("hostile.fft"))) << c.name;
        EXPECT_FALSE(buffer.HasData()) << c.name;
        EXPECT_TRUE(log.Contains("invalid analysis file: " + folder.Engine("hostile.fft"))) << c.name;
    }
    // Refused before their tracks were made: next to nothing was allocated
    // (the old reading asked for 8 GiB on the first file).
    EXPECT_LT(PeakKilobytes() - before, 32 * 1024);

    // The live set-up has the same limit: a history of 2^31 samples would
    // be over four million blocks.
    TessTest::LogCapture log(true);
    AudioAnalysisBuffer live;
    EXPECT_FALSE(live.Init(16, 2, INT32_MAX, 44100));
    EXPECT_FALSE(live.IsLive());
    EXPECT_TRUE(log.Contains("refused")) << "no record of the refused history";
    EXPECT_TRUE(live.Init(16, 2, 512 * AudioAnalysisBuffer::kMaxTrackLength, 44100));
    EXPECT_EQ(live.GetTrackLength(), AudioAnalysisBuffer::kMaxTrackLength);
}

TEST(AudioAnalysisBufferTest, MarkersGiveTempoAndBeatGrid)
{
    AudioAnalysisBuffer buffer;
    std::vector<float> samples(size_t(512) * 1000, 0.0f);
    ASSERT_TRUE(buffer.AnalyseSound(samples.data(), 1, Bytes(samples), 44100, 16));

    buffer.AddMarker(100);
    buffer.FinishMarkers();
    EXPECT_EQ(buffer.GetTempo(), 0.0) << "one marker: no tempo";
    EXPECT_EQ(buffer.GetNumBeats(), 0);

    // 43 blocks apart: 44100 x 60 / (43 x 512) = 120.2 beats per minute.
    buffer.AddMarker(186);
    buffer.AddMarker(143);
    buffer.FinishMarkers();
    ASSERT_EQ(buffer.GetNumMarkers(), 3);
    EXPECT_EQ(buffer.GetMarker(0), 100);
    EXPECT_EQ(buffer.GetMarker(1), 143);
    EXPECT_EQ(buffer.GetMarker(2), 186);
    EXPECT_NEAR(buffer.GetTempo(), 44100.0 * 60 / (43 * 512), 1e-9);
    ASSERT_GT(buffer.GetNumBeats(), 10);
    EXPECT_EQ(buffer.GetBeat(0), 143);
    EXPECT_EQ(buffer.GetBeat(1), 186);
    EXPECT_LT(buffer.GetBeat(buffer.GetNumBeats() - 1), 1000);
    EXPECT_GE(buffer.GetBeat(buffer.GetNumBeats() - 1) + 43, 1000);

    // A slow distance is doubled up into range: 172 blocks (30 bpm) counts as 120.
    AudioAnalysisBuffer slow;
    slow.AnalyseSound(samples.data(), 1, Bytes(samples), 44100, 16);
    slow.AddMarker(0);
    slow.AddMarker(172);
    slow.FinishMarkers();
    EXPECT_NEAR(slow.GetTempo(), 44100.0 * 60 / (43 * 512), 1e-9);

    // A marker before the start still leaves a finite grid.
    AudioAnalysisBuffer early;
    early.AnalyseSound(samples.data(), 1, Bytes(samples), 44100, 16);
    early.AddMarker(-100000);
    early.AddMarker(-99957);
    early.FinishMarkers();
    EXPECT_GT(early.GetTempo(), 0.0);
    EXPECT_LT(early.GetNumBeats(), 1000);
}

namespace {

// Two identical channels whose loudness changes from block to block.
void AnalyseSwell(AudioAnalysisBuffer& buffer, int32_t blocks)
{
    std::vector<float> samples;
    for (int32_t b = 0; b < blocks; ++b) {
        const float amplitude = 0.05f + 0.9f * float((b * 37) % 23) / 23.0f;
        for (int32_t k = 0; k < 512; ++k) {
            const float v = amplitude * float(std::sin(2.0 * M_PI * 1000.0 * (b * 512 + k) / 44100.0));
            samples.push_back(v);
            samples.push_back(v);
        }
    }
    ASSERT_TRUE(buffer.AnalyseSound(samples.data(), 2, Bytes(samples), 44100, 16));
}

} // namespace

TEST(AudioAnalysisBufferTest, ValuesAtATimeReadTheBlockOfThatTime)
{
    AudioAnalysisBuffer buffer;
    AnalyseSwell(buffer, 200);
    ASSERT_EQ(buffer.GetTrackLength(), 200);
    // Block = hundredths x 44,100 / 51,200 + 4.
    struct Case {
        int64_t time;
        bool wrap;
        int32_t block;   // -1: nothing there
    } cases[] = {
        {0, false, 4},     {100, false, 90},  {227, false, 199}, {228, false, -1},
        {228, true, 0},    {1000, true, 865 % 200},              {-500, false, -1},
        {-1000, true, -1},   // before the start even with wrap
    };
    for (const Case& c : cases)
        for (int32_t channel = 0; channel < 2; ++channel) {
            const float level = c.block < 0 ? 0.0f : buffer.GetLevel(channel, c.block);
            const float band = c.block < 0 ? 0.0f : buffer.GetBand(channel, 7, c.block);
            EXPECT_EQ(buffer.GetLevelAtTime(channel, c.time, c.wrap), level) << c.time;
            EXPECT_EQ(buffer.GetBandAtTime(7, channel, c.time, c.wrap), band) << c.time;
        }
    EXPECT_GT(buffer.GetLevelAtTime(0, 100, false), 0.0f);
    EXPECT_EQ(buffer.GetLevelAtTime(2, 100, false), 0.0f);
    EXPECT_EQ(buffer.GetLevelAtTime(-1, 100, false), 0.0f);
    EXPECT_EQ(buffer.GetBandAtTime(16, 0, 100, false), 0.0f);
    EXPECT_EQ(buffer.GetBandAtTime(-1, 0, 100, false), 0.0f);

    buffer.AddMarkerAtTime(100);
    buffer.AddMarkerAtTime(0);
    ASSERT_EQ(buffer.GetNumMarkers(), 2);
    EXPECT_EQ(buffer.GetMarker(0), 90);
    EXPECT_EQ(buffer.GetMarker(1), 4);
    EXPECT_FALSE(buffer.RemoveMarker(2));
    EXPECT_FALSE(buffer.RemoveMarker(-1));
    EXPECT_TRUE(buffer.RemoveMarker(0));
    ASSERT_EQ(buffer.GetNumMarkers(), 1);
    EXPECT_EQ(buffer.GetMarker(0), 4);
}

TEST(AudioAnalysisBufferTest, HistoryReadsWeighBlocksAndDivideByTheAnalysedChannels)
{
    AudioAnalysisBuffer buffer;
    AnalyseSwell(buffer, 200);
    const int32_t length = buffer.GetTrackLength();
    auto level = [&](int32_t block) { return buffer.GetLevel(0, block); };

    // One block, no decay: the block before the frame.
    EXPECT_FLOAT_EQ(buffer.GetLevel(-1, 1, 0.0f, 0, 120, 3u, false), level(119));
    // One channel of two counts half.
    EXPECT_FLOAT_EQ(buffer.GetLevel(-1, 1, 0.0f, 0, 120, 1u, false), level(119) / 2);
    EXPECT_FLOAT_EQ(buffer.GetLevel(-1, 1, 0.0f, 0, 120, 2u, false), level(119) / 2);
    // Decay 0.5 weighs the older block 0.85.
    EXPECT_NEAR(buffer.GetLevel(-1, 2, 0.5f, 0, 120, 3u, false), (level(119) + 0.85f * level(118)) / 1.85f, 1e-6f);
    // A block before the start is counted from the track's end.
    EXPECT_FLOAT_EQ(buffer.GetLevel(-1, 1, 0.0f, 0, 0, 3u, false), level(length - 1));
    // Without wrap a block past the end adds nothing but its weight counts.
    EXPECT_FLOAT_EQ(buffer.GetLevel(-1, 2, 0.0f, 0, length + 1, 3u, false), level(length - 1) / 2);
    EXPECT_FLOAT_EQ(buffer.GetLevel(-1, 2, 0.0f, 0, length + 1, 3u, true), (level(0) + level(length - 1)) / 2);

    // Smoothed bands: each band as the weighted read of that band alone,
    // always wrapping, divided by the frame count.
    float all[16];
    for (float& w : all) w = 1.0f;
    float out[16];
    for (const int32_t frame : {120, length + 7}) {
        buffer.GetSmoothedBands(out, 3, 0.2f, 1, frame, 1u, all);
        for (int32_t j = 0; j < 16; ++j) {
            float one[16] = {};
            one[j] = 1.0f;
            EXPECT_NEAR(out[j], buffer.GetWeightedBandLevel(3, 0.2f, 1, frame, 1u, one, true) / 3, 1e-6f)
                << frame << " band " << j;
        }
    }
    EXPECT_GT(*std::max_element(out, out + 16), 0.0f);
    buffer.GetSmoothedBands(out, 3, 0.2f, 1, 120, 1u, nullptr);
    for (float v : out) EXPECT_EQ(v, 0.0f);
    AudioAnalysisBuffer empty;
    out[0] = 5.0f;
    empty.GetSmoothedBands(out, 3, 0.2f, 1, 120, 3u, all);
    EXPECT_EQ(out[0], 0.0f);
}
