// The sound spectrum generator ("FFT Texture") in a played document: its
// "Sound" is a tone made by sox, and its preview fills the view with the
// spectrum's history. The tone's band, newest at the left edge, rises at
// the slow attack from frame to frame while bands far from it stay dark.
// Without a "Sound" of its own the generator follows the tone that a "Play
// Sound" node of the scene plays.
// The MIDI keyboard generator ("MIDI Keyboard Texture") in a played
// document: a keyboard on a JACK server of the test's own holds a note on
// the generator's channel and another on a second channel; only the first
// shows in the previewed history.
#include "PlayerTestSupport.h"

#include "core/sound/AudioAnalysisBuffer.h"
#include "core/system/MIDIOutputDevice.h"
#include "support/JackServer.h"
#include "support/NoDisplay.h"
#include "support/ScopedEnv.h"
#include "support/Shell.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

using namespace Tessarine;
using namespace TessTest;

namespace {

constexpr double kLevelToneFrequency = 1000.0;

// The band in which the analysis puts a steady tone of the frequency.
int32_t LevelToneBand(double frequency)
{
    const int32_t rate = 44100, frames = rate;
    std::vector<float> samples(size_t(frames) * 2);
    for (int32_t i = 0; i < frames; ++i)
        samples[size_t(i) * 2] = samples[size_t(i) * 2 + 1] = float(0.9 * std::sin(2.0 * M_PI * frequency * i / rate));
    Core::AudioAnalysisBuffer analysis;
    if (!analysis.AnalyseSound(samples.data(), 2, int32_t(samples.size() * sizeof(float)), rate, 16)) return -1;
    int32_t best = -1;
    double bestSum = 0.0;
    for (int32_t band = 0; band < 16; ++band) {
        double sum = 0.0;
        for (int32_t block = 0; block < analysis.GetTrackLength(); ++block) sum += analysis.GetBand(0, band, block);
        if (sum > bestSum) {
            bestSum = sum;
            best = band;
        }
    }
    return best;
}

// The frame's pixel row at which the preview shows history row t + 1
// (the centre of a pixel row of the 64 x 64 image, stretched over the
// frame's height).
int LevelFrameRow(int32_t historyRow, int height)
{
    return std::clamp(int(std::lround((historyRow + 1.0) / 128.0 * height - 0.5)), 0, height - 1);
}

int LevelFrameHeight(const std::string& png)
{
    return std::atoi(ShellOutput("identify -format %h " + ShellQuote(png)).c_str());
}

class PlayerLevelTexturePeerGpuTest : public ::testing::Test {
protected:
    // The document with "tone.wav", a 3 s sox tone of the frequency, played
    // to frame 30 (the frame's file, "" on failure).
    std::string PlayTone(const std::string& name, const std::string& document, std::string& output,
                         const std::string& options = "")
    {
        const std::string wav = m_folder.Disk("tone.wav");
        EXPECT_EQ(RunCommand("sox -r 44100 -n -c 2 -b 16 " + ShellQuote(wav) + " synth 3 sine "
                             + std::to_string(int(kLevelToneFrequency)) + " gain -1"),
                  0);
        const std::string png = PlayFilesToFrame(
                m_folder, name, {{"Tessarine.script", document}, {"tone.wav", m_folder.Read("tone.wav")}}, 30, output,
                options);
        EXPECT_EQ(output.find("ERROR"), std::string::npos) << output;
        return png;
    }

    NoDisplay m_noDisplay;
    TempFolder m_folder;
};

TEST_F(PlayerLevelTexturePeerGpuTest, TheBandOfASoxToneRisesInTheSpectrumHistory)
{
    const int32_t band = LevelToneBand(kLevelToneFrequency);
    ASSERT_GE(band, 0);
    std::string output;
    const std::string png =
            PlayTone("spectrum", ReadPlayerData("generators/fft-texture.script"), output, " +automatedtestingalso 3");
    ASSERT_FALSE(png.empty()) << output;
    const std::string early = m_folder.Disk("out-spectrum/spectrum-3.png");

    // The preview stretches the 64 x 64 image over the frame. History row
    // 8 x band + 1 (the band's own level at the centre of a pixel row of the
    // image) is at v = (8 x band + 1) / 128 of the frame's height; the
    // newest time is at the left edge.
    const int height = LevelFrameHeight(png);
    ASSERT_GT(height, 8);
    const auto rowOf = [&](int32_t b) { return LevelFrameRow(8 * b, height); };
    const int32_t far = band >= 8 ? band - 6 : band + 6;
    const int toneEarly = PixelRgb(early, 0, rowOf(band)).r, toneLate = PixelRgb(png, 0, rowOf(band)).r;
    const int farLate = PixelRgb(png, 0, rowOf(far)).r;
    // The attack of 0.003 reaches about a fifth in the first tenth of a
    // second and about nine tenths in the first second; the shimmer scales a
    // level by 0.5 to 1.5.
    EXPECT_GT(toneLate, 40) << "band " << band;
    EXPECT_GT(toneLate, 2 * toneEarly) << "band " << band << ": " << toneEarly << " then " << toneLate;
    EXPECT_LT(farLate, toneLate / 3) << "band " << band << " against band " << far;
    // The view is the generator's grey image, not the blue background.
    const Rgb corner = PixelRgb(png, 63, height - 1);
    EXPECT_EQ(corner.r, corner.b);
    EXPECT_LT(corner.b, 60);
}

TEST_F(PlayerLevelTexturePeerGpuTest, WithoutASoundOfItsOwnTheGeneratorFollowsThePlaySoundNode)
{
    // The generator names no sound; a "Play Sound" node of the layer plays
    // the tone, and the generator reads the first sound the scene plays.
    const int32_t band = LevelToneBand(kLevelToneFrequency);
    ASSERT_GE(band, 0);
    std::string document = Replace(ReadPlayerData("generators/fft-texture.script"),
                                   "<PRP name=\"Sound\" propertyType=\"2\" value=\"1\"/>",
                                   "<PRP name=\"Sound\" propertyType=\"2\" value=\"0\"/>");
    document =
            Replace(document, "\t\t</Layer>",
                    "\t\t\t<Effect classId=\"8B4DFFEE-2744-4b60-B682-2B03CD3CCE4E\" name=\"Play Sound\" "
                    "guid=\"7e4f6a82-9c0d-4e1f-8a2b-3c4d5e6f7a03\" rect=\"160 40 290 62\"><Time><Segment start=\"0\" "
                    "end=\"1000\"/></Time><PropertyManager><GRP name=\"Attributes\"><PRP name=\"Sound\" "
                    "propertyType=\"2\" value=\"1\"/></GRP></PropertyManager></Effect>\n\t\t</Layer>");
    std::string output;
    const std::string png = PlayTone("played", document, output);
    ASSERT_FALSE(png.empty()) << output;
    const int height = LevelFrameHeight(png);
    ASSERT_GT(height, 8);
    const int32_t far = band >= 8 ? band - 6 : band + 6;
    const int tone = PixelRgb(png, 0, LevelFrameRow(8 * band, height)).r;
    const int other = PixelRgb(png, 0, LevelFrameRow(8 * far, height)).r;
    EXPECT_GT(tone, 40) << "band " << band;
    EXPECT_LT(other, tone / 3) << "band " << band << " against band " << far;
}

TEST_F(PlayerLevelTexturePeerGpuTest, AHeldNoteOnTheChannelShowsAndOneOnAnotherChannelDoesNot)
{
    if (JackServer::FindJackd().empty()) GTEST_SKIP() << "jackd (jackd2) is not installed";
    JackServer server("player-keys");
    ASSERT_TRUE(server.IsReady());
    Core::MIDIOutputDevice keyboard;
    ASSERT_TRUE(keyboard.OpenVirtual(Core::MIDISystem::Jack, "keys", "out"));
    // Note 8 on channel 0 and note 4 on channel 1, struck again every 10 ms
    // while the player runs (it opens the port as it starts).
    std::atomic<bool> playing{true};
    std::thread keys([&] {
        while (playing.load()) {
            keyboard.SendShortMessage(0x90u | 8u << 8 | 127u << 16);
            keyboard.SendShortMessage(0x91u | 4u << 8 | 127u << 16);
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    });
    std::string output;
    // The level rises with the frames the player draws while the keys are
    // struck: it renders with the driver's own threads, as a user's does,
    // not on its one thread as the other tests' players do.
    ScopedEnv rasteriserThreads("LP_NUM_THREADS", nullptr);
    const std::string png =
            PlayToFrame(m_folder, "keyboard", ReadPlayerData("generators/midi-keyboard.script"), 30, output);
    playing = false;
    keys.join();
    ASSERT_FALSE(png.empty()) << output;
    EXPECT_NE(output.find("Inited 1 MIDI Devices."), std::string::npos) << output;
    EXPECT_EQ(output.find("ERROR"), std::string::npos) << output;
    const int height = LevelFrameHeight(png);
    ASSERT_GT(height, 8);
    // History row 8 x note is the note's own level; newest at the left edge.
    const int held = PixelRgb(png, 0, LevelFrameRow(64, height)).r;
    const int other = PixelRgb(png, 0, LevelFrameRow(32, height)).r;
    // How far the attack has risen depends on how many frames the player got
    // through while the keys were struck (the machine may be busy), so this
    // asks only that the held note clearly shows and the other stays dark.
    EXPECT_GT(held, 32);
    EXPECT_GT(held, 4 * other + 8);
    EXPECT_LT(other, 8) << "a note on another channel";
}

} // namespace
