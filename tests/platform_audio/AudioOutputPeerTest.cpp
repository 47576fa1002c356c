// Decoding files made by sox, and the WAV-file output's files read by sox.

#include "platform/audio/AudioDecoder.h"
#include "platform/audio/AudioMixer.h"
#include "platform/audio/NullAudioOutput.h"
#include "platform/audio/SdlAudioOutput.h"
#include "platform/audio/WavFileAudioOutput.h"
#include "support/Command.h"
#include "support/TempFolder.h"
#include "support/TinyModule.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

using namespace Tessarine::Platform;

namespace {

// Reads raw floats in the machine's own byte order. The division drops an incomplete float at the
// end, and copying the bytes avoids reading floats from a buffer not aligned for them.
std::vector<float> FloatsOf(const std::string& bytes)
{
    std::vector<float> out(bytes.size() / sizeof(float));
    std::memcpy(out.data(), bytes.data(), out.size() * sizeof(float));
    return out;
}

std::vector<int16_t> ShortsOf(const std::string& bytes)
{
    std::vector<int16_t> out(bytes.size() / 2);
    std::memcpy(out.data(), bytes.data(), out.size() * 2);
    return out;
}

} // namespace

TEST(AudioDecoderPeerTest, DecodesWhatSoxWrites)
{
    TessTest::TempFolder folder;
    struct Case {
        const char* file;
        // A format string whose %s takes the output path. The path stands before "synth" because
        // sox expects the output file ahead of its effects.
        const char* synth;
        int rate;
        int channels;
        double tolerance;   // lossy formats differ from sox's own decoding
    } cases[] = {
        {"tone.wav", "-r 22050 -c 1 -b 16 %s synth 0.5 sine 1000", 22050, 1, 1e-4},
        {"tone.ogg", "-r 44100 -c 2 %s synth 1 sine 440 sine 660", 44100, 2, 0.02},
        {"tone.flac", "-r 48000 -c 2 -b 24 %s synth 0.25 square 300", 48000, 2, 1e-4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const std::string path = folder.Disk(c.file);
        char synth[256];
        // The options and the path together must fit into 256 bytes, or the command is cut short.
        std::snprintf(synth, sizeof(synth), c.synth, path.c_str());
        ASSERT_EQ(TessTest::RunCommand(std::string("sox -n ") + synth), 0);

        const std::string bytes = folder.Read(c.file);
        DecodedAudio decoded;
        ASSERT_TRUE(AudioDecoder::Decode(bytes.data(), bytes.size(), decoded));
        EXPECT_EQ(decoded.sampleRate, c.rate);
        EXPECT_EQ(decoded.channels, c.channels);
        // soxi -s counts samples per channel, which is what frames means here, and its output ends
        // in a newline.
        EXPECT_EQ(std::to_string(decoded.frames) + "\n", TessTest::Capture("soxi -s " + path));

        // sox's own decoding as raw floats.
        const std::vector<float> reference =
            FloatsOf(TessTest::Capture("sox " + path + " -t f32 -e floating-point -"));
        // Both lists are interleaved, so equal sizes mean equal frames and channels. This has to
        // stop the test on failure, since the loop below indexes both lists by the reference's
        // length.
        ASSERT_EQ(reference.size(), decoded.samples.size());
        double worst = 0.0;
        // Only the largest difference is kept, so a bad file gives one failure and not one per
        // sample.
        for (size_t i = 0; i < reference.size(); ++i)
            worst = std::max(worst, std::fabs(double(reference[i]) - decoded.samples[i]));
        EXPECT_LT(worst, c.tolerance);
    }
}

TEST(AudioDecoderTest, RefusesWhatIsNoSound)
{
    DecodedAudio decoded;
    std::string error;
    const std::string text = "this is no sound file at all, only text";
    EXPECT_FALSE(AudioDecoder::Decode(text.data(), text.size(), decoded, &error));
    EXPECT_FALSE(error.empty());
    // A null pointer is refused even though the size claims 10 bytes.
    EXPECT_FALSE(AudioDecoder::Decode(nullptr, 10, decoded));
    EXPECT_TRUE(decoded.samples.empty());
    // A WAV header that claims data it does not have.
    std::string header("RIFF\xff\xff\xff\x7fWAVEfmt \x10\0\0\0\x01\0\x02\0\x44\xac\0\0\x10\xb1\x02\0\x04\0\x10\0"
                       "data\xff\xff\xff\x7f",
                       44);
    // The header is the whole input, so the decoder has to go by the size it is passed and not by
    // the one written in the header.
    EXPECT_FALSE(AudioDecoder::Decode(header.data(), header.size(), decoded));
}

TEST(AudioDecoderTest, RendersTrackerModules)
{
    const std::string module = TessTest::MakeTinyModule();
    DecodedAudio decoded;
    std::string error;
    ASSERT_TRUE(AudioDecoder::Decode(module.data(), module.size(), decoded, &error)) << error;
    EXPECT_EQ(decoded.channels, 2);
    EXPECT_EQ(decoded.sampleRate, 48000);
    // One pattern of 64 rows at speed 6 and 125 BPM lasts 7.68 seconds (and
    // the renderer lets the last note ring out briefly).
    EXPECT_GE(double(decoded.frames) / 48000.0, 7.68);
    // A tick lasts 2.5 / 125 = 0.02 s, so 64 rows of 6 ticks take 64 * 6 * 0.02 = 7.68 s. The
    // upper bound leaves 0.32 s for the ringing out and would catch a module that is played twice.
    EXPECT_LT(double(decoded.frames) / 48000.0, 8.0);
    ASSERT_EQ(decoded.samples.size(), size_t(decoded.frames) * 2);
    // The first second: loud, and a square wave of about 129 Hz (the
    // sample's 64 bytes played at period 428).
    double energy = 0.0;
    int crossings = 0;
    for (int64_t i = 0; i < 48000; ++i) {
        const float left = decoded.samples[size_t(i) * 2];
        energy += double(left) * left;
        // Counts sign changes on the left side. A square wave has two per period, so over this one
        // second half the count is the frequency in Hz.
        if (i > 0 && (decoded.samples[size_t(i - 1) * 2] < 0.0f) != (left < 0.0f)) ++crossings;
    }
    EXPECT_GT(std::sqrt(energy / 48000.0), 0.05);
    EXPECT_NEAR(crossings / 2.0, 129.5, 10.0);

    // A module cut short is no module.
    EXPECT_FALSE(AudioDecoder::Decode(module.data(), 600, decoded, &error));
    // The samples of the successful decode above must be gone: a refusal empties the result it was
    // given.
    EXPECT_TRUE(decoded.samples.empty());
}

TEST(WavFileAudioOutputPeerTest, WritesWhatWasPlayed)
{
    TessTest::TempFolder folder;
    AudioMixer mixer;
    // A mono source at half the output rate, and a stereo one.
    std::vector<float> mono;
    for (int i = 0; i < 1000; ++i) mono.push_back(0.5f * std::sin(float(i) * 0.05f));
    std::vector<float> stereo;
    for (int i = 0; i < 3000; ++i) {
        stereo.push_back(0.25f);
        stereo.push_back(-0.25f);
    }
    const uint32_t a = mixer.CreateChannel(mono, 1, 22050, false);
    const uint32_t b = mixer.CreateChannel(stereo, 2, 44100, false);
    mixer.Play(a, true);
    mixer.Play(b, true);

    WavFileAudioOutput output(folder.Disk("out.wav"));
    ASSERT_TRUE(output.Open(&mixer, 44100, 2));
    // This call must not move the mixer on either: the comparison below expects the file to begin
    // at source frame 0, and 100 lost frames would shift all of it.
    EXPECT_EQ(output.Render(100), 0) << "an output renders only once started";
    ASSERT_TRUE(output.Start());
    for (int i = 0; i < 5; ++i) EXPECT_EQ(output.Render(1000), 1000);
    // Closed before sox looks at the file, so that what it reads is finished.
    output.Close();

    const std::string path = folder.Disk("out.wav");
    EXPECT_EQ(TessTest::Capture("soxi -r " + path), "44100\n");
    EXPECT_EQ(TessTest::Capture("soxi -c " + path), "2\n");
    EXPECT_EQ(TessTest::Capture("soxi -s " + path), "5000\n");
    EXPECT_EQ(TessTest::Capture("soxi -b " + path), "16\n");

    const std::vector<int16_t> pcm = ShortsOf(TessTest::Capture("sox " + path + " -t s16 -"));
    ASSERT_EQ(pcm.size(), 10000u);
    // The step is odd, so k alternates between even and odd, and both whole and halfway source
    // positions are checked: k = 37 gives s = 18.5, the middle between frames 18 and 19.
    for (int k = 0; k < 5000; k += 37) {
        // The mono source at frame k / 2 (linear between frames), both sides.
        const double s = k / 2.0;
        const int i = int(s);
        double m = 0.0;
        // The mono source's 1000 frames last 2000 output frames at half the rate. The stereo one
        // ends at 3000, so the last 2000 frames of the file must be silent.
        if (i < 1000) {
            // The last source frame has no successor and is its own neighbour, as in the mixer's
            // resampling.
            const double next = i + 1 < 1000 ? mono[size_t(i + 1)] : mono[size_t(i)];
            m = mono[size_t(i)] + (next - mono[size_t(i)]) * (s - i);
        }
        const double bothSides = k < 3000 ? 0.25 : 0.0;
        // The stereo source is +0.25 on the left and -0.25 on the right, so swapped sides would
        // show. The sum stays within 0.75 and never clips, and the tolerance is about six and a
        // half steps of 1 / 32768, room for rounding to 16 bits.
        EXPECT_NEAR(pcm[size_t(2 * k)] / 32768.0, m + bothSides, 2e-4) << k;
        EXPECT_NEAR(pcm[size_t(2 * k + 1)] / 32768.0, m - bothSides, 2e-4) << k;
    }
}

TEST(AudioOutputTest, NullOutputAndSdlDummyDriver)
{
    AudioMixer mixer;
    NullAudioOutput null;
    EXPECT_FALSE(null.Open(nullptr, 44100, 2));
    EXPECT_FALSE(null.Open(&mixer, 0, 2));
    ASSERT_TRUE(null.Open(&mixer, 44100, 2));
    EXPECT_FALSE(null.IsStarted());
    EXPECT_TRUE(null.Start());
    // A started null output reports the frames as rendered although no device takes them; once
    // closed it reports 0.
    EXPECT_EQ(null.Render(64), 64);
    null.Close();
    EXPECT_EQ(null.Render(64), 0);

    // SDL's dummy driver stands for a machine with a sound card.
    ::setenv("SDL_AUDIODRIVER", "dummy", 1);
    // Created after the variable is set, because SDL picks its driver from it when its audio
    // starts up.
    SdlAudioOutput sdl;
    ASSERT_TRUE(sdl.Open(&mixer, 44100, 2));
    EXPECT_EQ(sdl.GetSampleRate(), 44100);
    EXPECT_EQ(sdl.GetChannels(), 2);
    EXPECT_EQ(sdl.GetName(), "dummy");
    EXPECT_TRUE(sdl.Start());
    EXPECT_TRUE(sdl.IsStarted());
    sdl.Close();
    // A closed output can't simply be started again.
    EXPECT_FALSE(sdl.Start());
    ::unsetenv("SDL_AUDIODRIVER");
}
