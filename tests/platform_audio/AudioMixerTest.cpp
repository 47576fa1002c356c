/*
 * Drives the mixer by hand with short sample lists, so time advances only by the frames each
 * Render call asks for. Ramp gives every source frame its own value, so the output shows which
 * frame was played, and looping, pausing, seeking and gain can be read from it. The calls within a
 * test build on each other: a position or volume left by one step is the starting point of the
 * next.
 */
#include "platform/audio/AudioMixer.h"

#include <gtest/gtest.h>

#include <vector>

using Tessarine::Platform::AudioMixer;

namespace {

// A ramp: frame i of channel c holds i + 1000 c, scaled into [-1, 1].
std::vector<float> Ramp(int frames, int channels)
{
    std::vector<float> samples;
    for (int i = 0; i < frames; ++i)
        for (int c = 0; c < channels; ++c) samples.push_back(float(i + 1000 * c) / 10000.0f);
    return samples;
}

std::vector<float> Render(AudioMixer& mixer, int frames, int channels, int rate)
{
    // Filled with -5, a value outside [-1, 1], so a sample the mixer leaves unwritten can't pass
    // for silence.
    std::vector<float> out(size_t(frames * channels), -5.0f);
    mixer.Render(out.data(), frames, channels, rate);
    return out;
}

} // namespace

TEST(AudioMixerTest, ChannelsPlayOnlyWhenStartedAndStopAtTheirEnd)
{
    AudioMixer mixer;
    // Without samples or without channels nothing is created, and 0 is the id that says so.
    EXPECT_EQ(mixer.CreateChannel({}, 1, 44100, false), 0u);
    EXPECT_EQ(mixer.CreateChannel(Ramp(4, 1), 0, 44100, false), 0u);
    const uint32_t id = mixer.CreateChannel(Ramp(4, 2), 2, 100, false);
    ASSERT_NE(id, 0u);

    std::vector<float> out = Render(mixer, 2, 2, 100);
    EXPECT_EQ(out, std::vector<float>(4, 0.0f)) << "stopped channels are silent, the buffer cleared";

    ASSERT_TRUE(mixer.Play(id, true));
    EXPECT_EQ(mixer.GetState(id), AudioMixer::PLAYING);
    out = Render(mixer, 6, 2, 100);
    const std::vector<float> expected = {0.0f, 0.1f, 0.0001f, 0.1001f, 0.0002f, 0.1002f, 0.0003f, 0.1003f, 0, 0, 0, 0};
    for (size_t i = 0; i < expected.size(); ++i) EXPECT_NEAR(out[i], expected[i], 1e-6f) << i;
    EXPECT_EQ(mixer.GetState(id), AudioMixer::STOPPED) << "the end stops a channel that does not loop";

    // Play without restart after the end starts over.
    mixer.Play(id, false);
    // Element 1 is the right side of frame 0, 1000 / 10000 = 0.1; a channel still at its end would
    // give 0.
    out = Render(mixer, 1, 2, 100);
    EXPECT_NEAR(out[1], 0.1f, 1e-6f);
}

TEST(AudioMixerTest, LoopPauseVolumeAndPositions)
{
    AudioMixer mixer;
    const uint32_t id = mixer.CreateChannel(Ramp(4, 1), 1, 100, true);
    mixer.Play(id, true);
    std::vector<float> out = Render(mixer, 6, 2, 100);
    const float frames[] = {0, 1, 2, 3, 0, 1};
    for (int k = 0; k < 6; ++k) {
        EXPECT_NEAR(out[size_t(2 * k)], frames[k] / 10000.0f, 1e-7f) << "mono feeds both sides";
        EXPECT_NEAR(out[size_t(2 * k + 1)], frames[k] / 10000.0f, 1e-7f);
    }
    // Six frames over a loop of four leave the position at frame 2, and 2 / 100 Hz = 0.02 s.
    EXPECT_NEAR(mixer.GetPosition(id), 0.02, 1e-9);

    mixer.Pause(id);
    EXPECT_EQ(mixer.GetState(id), AudioMixer::PAUSED);
    EXPECT_EQ(Render(mixer, 2, 1, 100), std::vector<float>(2, 0.0f));
    mixer.Play(id, false);
    EXPECT_NEAR(Render(mixer, 1, 1, 100)[0], 2.0f / 10000.0f, 1e-7f) << "resuming keeps the position";

    // Positions past the end wrap around the length (0.04 s).
    mixer.SetPosition(id, 0.05);
    EXPECT_NEAR(mixer.GetPosition(id), 0.01, 1e-9);
    mixer.SetPosition(id, -0.01);
    // Negative positions wrap too: -0.01 + 0.04 = 0.03.
    EXPECT_NEAR(mixer.GetPosition(id), 0.03, 1e-9);

    mixer.SetVolume(id, 0.5f);
    mixer.SetMasterVolume(0.5f);
    mixer.SetPosition(id, 0.03);
    // Position 0.03 is frame 3, and the two volumes multiply: 0.5 * 0.5 = 0.25.
    EXPECT_NEAR(Render(mixer, 1, 1, 100)[0], 0.25f * 3.0f / 10000.0f, 1e-8f);
    EXPECT_FLOAT_EQ(mixer.GetVolume(id), 0.5f);

    EXPECT_TRUE(mixer.FreeChannel(id));
    EXPECT_FALSE(mixer.Play(id, true));
    EXPECT_EQ(mixer.GetState(id), AudioMixer::STOPPED);
    EXPECT_EQ(mixer.GetPosition(id), 0.0);
}

TEST(AudioMixerTest, OtherRatesAreResampledLinearly)
{
    AudioMixer mixer;
    const uint32_t id = mixer.CreateChannel({0.0f, 0.4f, 0.8f}, 1, 50, false);
    mixer.Play(id, true);
    // Output at twice the rate: halfway values between the frames.
    const std::vector<float> out = Render(mixer, 6, 1, 100);
    // Each output frame moves 50 / 100 = 0.5 source frames. The sixth falls at 2.5, past the last
    // frame, which is held at 0.8 instead of being blended towards silence.
    const float expected[] = {0.0f, 0.2f, 0.4f, 0.6f, 0.8f, 0.8f};
    for (int k = 0; k < 6; ++k) EXPECT_NEAR(out[size_t(k)], expected[k], 1e-6f) << k;
}
