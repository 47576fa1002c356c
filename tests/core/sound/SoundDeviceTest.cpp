/*
 * Drives SoundDevice through loading, playback control, decoding, device selection and shutdown,
 * and checks the results against sox and soxi as independent references. The fixture tests share a
 * short generated tone and open outputs that are advanced by calling Render directly, so positions
 * and written frames can be checked as exact counts. The last test uses SDL's environment variable
 * instead of real hardware, and sets it before SDL audio is used. Log captures are part of the
 * checks, because several refusals differ only in what they record.
 */
#include "core/sound/SoundDevice.h"
#include "platform/audio/NullAudioOutput.h"
#include "platform/audio/WavFileAudioOutput.h"
#include "support/Command.h"
#include "support/LogCapture.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

using namespace Tessarine::Core;
using Tessarine::Platform::NullAudioOutput;
using Tessarine::Platform::WavFileAudioOutput;

namespace {

// A sound device on the silent output with a file made by sox.
class SoundDevicePeerTest : public ::testing::Test {
protected:
    // Runs before each fixture test, so none depends on a sound left by another. The length is
    // given in samples per channel: 1000s means 1,000 stereo frames, the number behind the later
    // position, size and loop checks. A missing or failing sox stops the test here.
    void SetUp() override
    {
        ASSERT_EQ(TessTest::RunCommand("sox -r 44100 -n -c 2 -b 16 " + m_folder.Disk("tone.wav") +
                                       " synth 1000s sine 440 sine 880"),
                  0);
    }

    // Disk gives the path handed to external tools and to the WAV writer, Engine the path handed
    // to LoadSound; both reach the same file.
    TessTest::TempFolder m_folder;
};

} // namespace

TEST_F(SoundDevicePeerTest, LoadsControlsAndDecodesSounds)
{
    SoundDevice device;
    // The output is handed over with new and never deleted by the test.
    ASSERT_TRUE(device.Create(new NullAudioOutput(), 44100));
    EXPECT_EQ(g_soundDevice, &device);

    SoundHandle sound;
    ASSERT_TRUE(device.LoadSound(&sound, m_folder.Engine("tone.wav"), false));
    EXPECT_NE(sound.m_handle, 0u);
    EXPECT_EQ(sound.m_frequency, 44100);
    EXPECT_EQ(sound.m_channels, 2);
    // The data size is that of the whole file as stored, header included, not of the decoded
    // samples.
    EXPECT_EQ(size_t(sound.m_dataSize), m_folder.Read("tone.wav").size());

    {
        TessTest::LogCapture log(true);
        // A handle that already holds a sound is refused, and the refusal must leave it intact:
        // the rest of the test goes on using it.
        EXPECT_FALSE(device.LoadSound(&sound, m_folder.Engine("tone.wav"), false));
        EXPECT_TRUE(log.Contains("Already loaded"));
        SoundHandle missing;
        EXPECT_FALSE(device.LoadSound(&missing, m_folder.Engine("missing.wav"), false));
        EXPECT_TRUE(log.Contains("unable to open soundStream: " + m_folder.Engine("missing.wav")));
        // A file that cannot be opened leaves no data behind, unlike one that opens but is no
        // sound, whose copy stays until it is unloaded.
        EXPECT_EQ(missing.m_data, nullptr);
    }

    EXPECT_EQ(device.GetSoundState(&sound), BaseSoundDevice::STATE_STOPPED);
    device.ControlSound(&sound, BaseSoundDevice::SOUND_PLAY, true);
    EXPECT_EQ(device.GetSoundState(&sound), BaseSoundDevice::STATE_PLAYING);
    device.GetOutput()->Render(441);
    // 441 frames at 44,100 per second are 0.01 s.
    EXPECT_NEAR(device.GetSoundPosition(&sound), 0.01f, 1e-6f);
    device.ControlSound(&sound, BaseSoundDevice::SOUND_PAUSE, false);
    EXPECT_EQ(device.GetSoundState(&sound), BaseSoundDevice::STATE_PAUSED);
    // 1,000 frames last 0.02268 s: positions past the end wrap.
    device.SetSoundPosition(&sound, 1000.0f / 44100 + 0.01f);
    EXPECT_NEAR(device.GetSoundPosition(&sound), 0.01f, 1e-4f);
    device.SetSoundVolume(&sound, 0.25f);
    EXPECT_FLOAT_EQ(device.GetSoundVolume(&sound), 0.25f);
    device.ControlSound(&sound, BaseSoundDevice::SOUND_STOP, false);
    EXPECT_EQ(device.GetSoundState(&sound), BaseSoundDevice::STATE_STOPPED);

    float* samples = nullptr;
    int32_t size = 0, channels = 0, rate = 0;
    // The return value counts frames while size counts bytes: 1,000 frames x 2 channels x 4 bytes
    // per float = 8,000. The caller receives the array and frees it with delete[].
    EXPECT_EQ(device.DecodeSound(&sound, &samples, &size, &channels, &rate), 1000);
    EXPECT_EQ(size, 8000);
    EXPECT_EQ(channels, 2);
    EXPECT_EQ(rate, 44100);
    std::vector<float> reference(2000);
    const std::string raw = TessTest::Capture("sox " + m_folder.Disk("tone.wav") + " -t f32 -");
    ASSERT_EQ(raw.size(), 8000u);
    std::memcpy(reference.data(), raw.data(), raw.size());
    // The tolerance of 0.0001 is about three 16-bit steps of 1/32768. The assertion stops at the
    // first mismatch rather than reporting up to 2,000.
    for (size_t i = 0; i < reference.size(); ++i) ASSERT_NEAR(samples[i], reference[i], 1e-4f) << i;
    delete[] samples;

    EXPECT_TRUE(device.UnloadSound(&sound));
    EXPECT_EQ(sound.m_handle, 0u);
    EXPECT_EQ(sound.m_data, nullptr);
    // Without a channel every operation does nothing.
    device.ControlSound(&sound, BaseSoundDevice::SOUND_PLAY, true);
    EXPECT_EQ(device.GetSoundState(&sound), BaseSoundDevice::STATE_STOPPED);
    EXPECT_EQ(device.GetSoundPosition(&sound), 0.0f);
    EXPECT_EQ(device.DecodeSound(&sound, &samples, &size, &channels, &rate), 0);
}

TEST_F(SoundDevicePeerTest, WithoutAnOutputTheFileIsKeptButNothingPlays)
{
    SoundDevice device;
    SoundHandle sound;
    ASSERT_TRUE(device.LoadSound(&sound, m_folder.Engine("tone.wav"), false));
    EXPECT_NE(sound.m_data, nullptr);
    EXPECT_EQ(sound.m_handle, 0u);
    float* samples = nullptr;
    // The size, channel and rate results are optional here: null is passed for all three.
    EXPECT_EQ(device.DecodeSound(&sound, &samples, nullptr, nullptr, nullptr), 0);
    device.UnloadSound(&sound);

    // A file that is no sound: the copy stays, no channel, false.
    m_folder.Write("text.wav", "not a sound");
    // Capturing starts before the second device is constructed, so messages from both its
    // construction and Create are seen. The first device is still in scope, which is what brings
    // up the singleton message; Create succeeds regardless.
    TessTest::LogCapture log(true);
    SoundDevice created;
    ASSERT_TRUE(created.Create(new NullAudioOutput(), 44100));
    SoundHandle text;
    EXPECT_FALSE(created.LoadSound(&text, m_folder.Engine("text.wav"), false));
    EXPECT_EQ(text.m_handle, 0u);
    EXPECT_TRUE(log.Contains("soundDevice singleton already initialised"));
    created.UnloadSound(&text);
}

TEST_F(SoundDevicePeerTest, TheWavOutputWritesWhatWasPlayed)
{
    SoundDevice device;
    ASSERT_TRUE(device.Create(new WavFileAudioOutput(m_folder.Disk("played.wav")), 44100));
    SoundHandle sound;
    ASSERT_TRUE(device.LoadSound(&sound, m_folder.Engine("tone.wav"), true));
    device.ControlSound(&sound, BaseSoundDevice::SOUND_PLAY, true);
    device.GetOutput()->Render(2500);   // loops: 2.5 times the sound
    // Closing comes before soxi and sox read the file, so that they see the finished recording.
    device.Close();

    const std::string played = m_folder.Disk("played.wav");
    EXPECT_EQ(TessTest::Capture("soxi -s " + played), "2500\n");
    EXPECT_EQ(TessTest::Capture("soxi -c " + played), "2\n");
    // Played = the source three times over, cut at 2,500 frames.
    const std::string source = TessTest::Capture("sox " + m_folder.Disk("tone.wav") + " -t s16 -");
    const std::string output = TessTest::Capture("sox " + played + " -t s16 -");
    // 2,500 frames x 2 channels x 2 bytes = 10,000 bytes. Three copies of the source make 12,000,
    // enough to cut the same length from.
    ASSERT_EQ(output.size(), 10000u);
    const std::string expected = (source + source + source).substr(0, 10000);
    std::vector<int16_t> a(5000), b(5000);
    std::memcpy(a.data(), output.data(), 10000);
    std::memcpy(b.data(), expected.data(), 10000);
    // One step of difference is allowed for rounding between 16-bit and float samples.
    for (size_t i = 0; i < a.size(); ++i) ASSERT_NEAR(a[i], b[i], 1) << i;
    device.UnloadSound(&sound);
}

// Outputs and capture devices by number; SDL's dummy driver stands for a
// machine with one output and one capture device.
TEST(SoundDeviceTest, CreateOpensTheNumberedDevicesOrFallsSilent)
{
    ::setenv("SDL_AUDIODRIVER", "dummy", 1);
    // The lists supply the expected names, so the cases do not depend on what SDL calls its dummy
    // devices.
    std::vector<std::string> outputs, captures;
    ASSERT_TRUE(SoundDevice::EnumerateDevices(outputs));
    ASSERT_TRUE(SoundDevice::EnumerateCaptureDevices(captures));
    ASSERT_EQ(outputs.size(), 1u);
    ASSERT_EQ(captures.size(), 1u);

    // Device numbers start at 1, and 0 asks for none. For outputs, 2 is past the single entry and
    // warns, whereas -3 falls silent without a warning; Create succeeds in every case.
    struct Case {
        int32_t device;
        int32_t capture;
        int32_t outputId;     // as opened
        std::string outputName;
        int32_t captureId;
        bool warned;
    } cases[] = {
        {1, 1, 1, outputs[0], 1, false},
        {0, 0, 0, "No Sound", 0, false},
        {2, 0, 0, "No Sound", 0, true},     // past the list: silent
        {-3, 5, 0, "No Sound", 1, false},   // a capture past the list opens the first
    };
    // A new log and device per case keep one case's messages from satisfying the next.
    for (const Case& c : cases) {
        TessTest::LogCapture log(true);
        SoundDevice device;
        ASSERT_TRUE(device.Create(c.device, 44100, c.capture)) << c.device;
        EXPECT_EQ(device.GetOutputDeviceId(), c.outputId) << c.device;
        EXPECT_EQ(device.GetOutputDeviceName(), c.outputName) << c.device;
        EXPECT_TRUE(device.GetOutput()->IsStarted()) << c.device;
        EXPECT_EQ(device.GetCaptureDeviceId(), c.captureId) << c.device;
        EXPECT_EQ(device.GetCapture() != nullptr, c.captureId != 0) << c.device;
        if (c.captureId != 0) {
            EXPECT_EQ(device.GetCaptureDeviceName(), captures[0]);
        }
        // Comparing with the flag also fails when a warning appears where none is expected.
        EXPECT_EQ(log.Contains("unable to init soundDevice: Invalid device"), c.warned) << c.device;
        EXPECT_TRUE(log.Contains("Using sound device: " + c.outputName)) << c.device;
    }

    // Without any audio driver: the silent output, no capture, no warning
    // about the missing input.
    ::setenv("SDL_AUDIODRIVER", "none", 1);
    TessTest::LogCapture log(true);
    SoundDevice device;
    ASSERT_TRUE(device.Create(0, 44100, 1));
    EXPECT_EQ(device.GetCapture(), nullptr);
    EXPECT_EQ(device.GetCaptureDeviceId(), 0);
    // Any record of level 1 or above fails the test and prints its message.
    for (const auto& record : log.Records()) EXPECT_LT(record.level, 1) << record.message;
    ::unsetenv("SDL_AUDIODRIVER");
}
