#include "core/sound/AudioAnalysisBuffer.h"
#include "core/sound/SoundDevice.h"
#include "core/sound/SoundWaveIn.h"
#include "platform/audio/AudioCapture.h"
#include "support/Command.h"
#include "support/LogCapture.h"
#include "support/TempFolder.h"
#include "support/TestPaths.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <sstream>
#include <vector>

using namespace Tessarine::Core;
using Tessarine::Platform::WavFileAudioCapture;

namespace {

// Band values of the first block of 512 samples, as the analysis defines
// them, computed by numpy (tests/tools/analysis_bands.py): the edge taper,
// a 2,048-point transform scaled by 1/2048 as the engine's forward
// transform is, the magnitudes of each band's bins summed and scaled by 10.
std::vector<double> PeerBands(const std::vector<float>& samples, const AudioAnalysisBuffer& analysis,
                              const TessTest::TempFolder& folder)
{
    const std::string raw(reinterpret_cast<const char*>(samples.data()), samples.size() * sizeof(float));
    folder.Write("samples.f32", raw);
    std::string command = "/usr/bin/python3 " + TessTest::SourceDir() + "/tests/tools/analysis_bands.py "
                          + folder.Disk("samples.f32");
    for (int j = 0; j < analysis.GetBandCount(); ++j)
        command += " " + std::to_string(analysis.GetFirstBin(j)) + "-" + std::to_string(analysis.GetLastBin(j));
    std::istringstream printed(TessTest::Capture(command));
    std::vector<double> bands;
    for (double value = 0.0; printed >> value;) bands.push_back(value);
    return bands;
}

std::vector<float> DecodeWithSox(const std::string& path)
{
    const std::string raw = TessTest::Capture("sox " + path + " -t f32 -");
    std::vector<float> samples(raw.size() / sizeof(float));
    std::memcpy(samples.data(), raw.data(), samples.size() * sizeof(float));
    return samples;
}

} // namespace

// A file captured as live input, in integer and float sample formats: the
// analysis holds the bands FFTW gives for the first block (the history is
// still empty, so the normaliser is its floor of 0.0001), and every block
// the whole-sound analysis of the same samples gives.
TEST(SoundCaptureTest, AFileCapturedFillsTheAnalysisWithTheTransformsBands)
{
    TessTest::TempFolder folder;
    const int frames = 512 * 10 + 300;   // ten blocks and a part block that waits
    for (const char* format : {"-b 16 -e signed-integer", "-b 24 -e signed-integer", "-b 32 -e floating-point"}) {
        SCOPED_TRACE(format);
        const std::string path = folder.Disk("tone.wav");
        ASSERT_EQ(TessTest::RunCommand("sox -r 44100 -n -c 1 " + std::string(format) + " " + path + " synth " +
                                       std::to_string(frames) + "s sine 1000 sine 3100 vol 0.5"),
                  0);
        const std::vector<float> samples = DecodeWithSox(path);
        ASSERT_EQ(samples.size(), size_t(frames));

        TessTest::LogCapture log(true);
        SoundDevice device;
        ASSERT_TRUE(device.OpenCapture(new WavFileAudioCapture(path), 1));
        EXPECT_EQ(device.GetCaptureDeviceId(), 1);
        EXPECT_EQ(device.GetCaptureDeviceName(), "WAV File");
        SoundWaveIn* input = device.GetCapture();
        ASSERT_NE(input, nullptr);
        const AudioAnalysisBuffer& live = *input->GetAnalysis();
        // Readers on this thread while the capture thread writes.
        float sink = 0.0f;
        for (int i = 0; i < 200; ++i) sink += live.GetLevel(0, 4, 0.5f, 0, 0, 1u, true);
        EXPECT_GE(sink, 0.0f);
        input->WaitUntilExhausted();

        ASSERT_TRUE(live.IsLive());
        EXPECT_EQ(live.GetTrackLength(), 1048576 / 512);
        EXPECT_EQ(live.GetAnalysedChannels(), 1);
        EXPECT_EQ(live.GetLivePosition(), 10);

        const std::vector<double> peer = PeerBands(samples, live, folder);
        ASSERT_EQ(peer.size(), size_t(live.GetBandCount()));
        const double peak = *std::max_element(peer.begin(), peer.end());
        for (int j = 0; j < 16; ++j)
            EXPECT_NEAR(live.GetBand(0, j, 0), peer[size_t(j)] / 0.0001, 1e-4 * peak / 0.0001) << "band " << j;
        double level = 0.0;
        for (int k = 0; k < 512; ++k) level += std::fabs(samples[size_t(k)]);
        EXPECT_NEAR(live.GetLevel(0, 0), level / 512 / 0.05, 1e-4);

        AudioAnalysisBuffer whole;
        ASSERT_TRUE(whole.AnalyseSound(samples.data(), 1, 512 * 10 * 4, 44100, 16));
        for (int b = 0; b < 10; ++b) {
            EXPECT_FLOAT_EQ(live.GetLevel(0, b), whole.GetLevel(0, b)) << b;
            for (int j = 0; j < 16; ++j) EXPECT_FLOAT_EQ(live.GetBand(0, j, b), whole.GetBand(0, j, b)) << b;
        }
        EXPECT_EQ(live.GetBand(0, 0, 10), 0.0f);
        // Live readers ignore their frame: one block back from the live
        // position is block 9, whatever frame is asked for.
        const float gate = std::min(2.0f * live.GetLevel(0, 9) + 0.1f, 1.0f);
        for (int frame : {0, 3, 500})
            EXPECT_FLOAT_EQ(live.GetLevel(2, 1, 0.0f, 0, frame, 1u, false),
                            std::min(live.GetBand(0, 2, 9) * gate, 1.0f));
    }
}

// Left and right are analysed apart; odd packet sizes carry their partial
// blocks over to the next call.
TEST(SoundCaptureTest, LiveInputKeepsChannelsApartAndCarriesPartBlocks)
{
    const int frames = 512 * 6;
    std::vector<float> stereo(size_t(frames) * 2);
    for (int i = 0; i < frames; ++i) {
        stereo[size_t(i) * 2] = 0.5f * float(std::sin(2.0 * M_PI * 300.0 * i / 44100));
        stereo[size_t(i) * 2 + 1] = 0.5f * float(std::sin(2.0 * M_PI * 5000.0 * i / 44100));
    }
    AudioAnalysisBuffer whole;
    ASSERT_TRUE(whole.AnalyseSound(stereo.data(), 2, int32_t(stereo.size() * 4), 44100, 16));

    AudioAnalysisBuffer live;
    ASSERT_TRUE(live.Init(16, 2, 512 * 8, 44100));
    EXPECT_EQ(live.GetTrackLength(), 8);
    for (int at = 0; at < frames;) {
        const int packet = std::min(333, frames - at);
        live.AddSamples(stereo.data() + size_t(at) * 2, packet * 2);
        at += packet;
    }
    EXPECT_EQ(live.GetLivePosition(), 6);
    // The block counter is shared by the channels, so only the first block
    // (empty history) compares exactly with the whole-sound analysis.
    for (int c = 0; c < 2; ++c)
        for (int j = 0; j < 16; ++j) EXPECT_FLOAT_EQ(live.GetBand(c, j, 0), whole.GetBand(c, j, 0)) << c << " " << j;
    auto loudest = [&](int channel) {
        int best = 0;
        for (int j = 1; j < 16; ++j)
            if (live.GetBand(channel, j, 5) > live.GetBand(channel, best, 5)) best = j;
        return best;
    };
    // The band layout counts bins at half the transform's spacing, so a tone
    // lands in the band laid out for half its frequency: 300 Hz in the
    // bands around 150 Hz, 5 kHz in those around 2.5 kHz.
    EXPECT_LT(loudest(0), 6);
    EXPECT_GE(loudest(1), 11);
}

TEST(SoundCaptureTest, CaptureIdsAndRefusals)
{
    TessTest::LogCapture log(true);
    SoundDevice device;
    EXPECT_TRUE(device.OpenCapture(nullptr, 0));   // no input asked for
    EXPECT_EQ(device.GetCapture(), nullptr);
    EXPECT_FALSE(device.OpenCapture(new WavFileAudioCapture("/nonexistent/x.wav"), 1));
    EXPECT_EQ(device.GetCapture(), nullptr);
    EXPECT_EQ(device.GetCaptureDeviceId(), 0);
    AudioAnalysisBuffer buffer;
    EXPECT_FALSE(buffer.Init(16, 0, 1024, 44100));
    buffer.AddSamples(nullptr, 100);   // not live: ignored
    EXPECT_FALSE(buffer.HasData());
}
