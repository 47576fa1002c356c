// The sound spectrum generator ("FFT Texture") in a played document: its
// "Sound" is a tone made by sox, and its preview fills the view with the
// spectrum's history. The tone's band, newest at the left edge, rises at
// the slow attack from frame to frame while bands far from it stay dark;
// the keyframed "Scale" holds the whole spectrum dark for the first half
// second.
// Without a "Sound" of its own the generator follows the tone that a "Play
// Sound" node of the scene plays.
// The MIDI keyboard generator ("MIDI Keyboard Texture") in a document the
// player plays in the test's process: a keyboard on a JACK server of the
// test's own holds a note on the generator's channel and another on a
// second channel, struck again before every frame; only the first shows in
// the previewed history.
#include "PlayerTestSupport.h"

#include "core/sound/AudioAnalysisBuffer.h"
#include "core/system/LogMessage.h"
#include "core/system/MIDIHandler.h"
#include "core/system/MIDIListener.h"
#include "core/system/MIDIOutputDevice.h"
#include "player/Client.h"
#include "player/DocumentPlayer.h"
#include "support/JackServer.h"
#include "support/NoDisplay.h"
#include "support/Shell.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <string>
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
    // At a tenth of a second the keyframed scale is still 0 (unkeyed, the
    // attack would already show about a fifth of the level).
    EXPECT_LT(toneEarly, 5) << "band " << band;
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

// Strikes the keyboard's two notes and waits until the player's MIDI
// input (on its own thread, as a listener of the handler) has heard both:
// a strike the JACK server lost is struck again, as a held key repeats.
class HeldNoteEars : public Core::MIDIListener {
public:
    void OnMIDIMessage(int32_t, int32_t channel, int32_t data1, int32_t data2) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (channel == 0 && data1 == 8 && data2 == 127) m_held = true;
        if (channel == 1 && data1 == 4 && data2 == 127) m_other = true;
        m_heard.notify_all();
    }
    // False when a strike fails or the player hears nothing for a long
    // while (a deadline for failing only).
    bool StrikeAndWait(Core::MIDIOutputDevice& keyboard)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_held = m_other = false;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!(m_held && m_other)) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            lock.unlock();
            const bool struck = keyboard.SendShortMessage(0x90u | 8u << 8 | 127u << 16) &&
                                keyboard.SendShortMessage(0x91u | 4u << 8 | 127u << 16);
            lock.lock();
            if (!struck) return false;
            m_heard.wait_for(lock, std::chrono::milliseconds(250), [&] { return m_held && m_other; });
        }
        return true;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_heard;
    bool m_held = false, m_other = false;
};

// The errors the engine logs while the in-process player runs: records of
// the error level and any record that says "ERROR", as the program's
// output would show them.
std::mutex g_heldNoteLogMutex;
std::string g_heldNoteErrors;

bool HeldNoteLogErrors(int level, const std::string&, int, const std::string&, const std::string& message)
{
    if (level >= Core::LogLevel::Error || message.find("ERROR") != std::string::npos) {
        std::lock_guard<std::mutex> lock(g_heldNoteLogMutex);
        g_heldNoteErrors += message + "\n";
    }
    return false;
}

TEST_F(PlayerLevelTexturePeerGpuTest, AHeldNoteOnTheChannelShowsAndOneOnAnotherChannelDoesNot)
{
    if (JackServer::FindJackd().empty()) GTEST_SKIP() << "jackd (jackd2) is not installed";
    JackServer server("player-keys");
    ASSERT_TRUE(server.IsReady());
    Core::MIDIOutputDevice keyboard;
    ASSERT_TRUE(keyboard.OpenVirtual(Core::MIDISystem::Jack, "keys", "out"));
    // The player plays in this process, one frame at a time as its program
    // does (MIDI input, clock, frame), to its frame 30. Note 8 on channel 0
    // and note 4 on channel 1 are struck before every frame, and the frame
    // waits until the player's input has heard both: the keys are held
    // through every frame however busy the machine is.
    const std::string archive =
            ZipPlayerProject(m_folder, "keyboard.zip", {{"Tessarine.script", ReadPlayerData("generators/midi-keyboard.script")}});
    Core::RegisterLogCallback(&HeldNoteLogErrors);
    // The listener outlives the player, whose input calls it until it goes.
    HeldNoteEars ears;
    Corvel::Client client;
    ASSERT_TRUE(StartClientInProcess(client, archive, m_folder.Disk("out-keyboard"), 30));
    Core::MIDIHandler* midi = Core::MIDIHandler::m_instance;
    ASSERT_NE(midi, nullptr);
    EXPECT_EQ(midi->GetNumDevices(), 1);
    midi->AddListener(&ears);
    FXApplication::DocumentPlayer* player = client.FindPlayer(1);
    ASSERT_NE(player, nullptr);
    player->WarmUp();
    for (int frame = 0; frame <= 30 && !player->m_quit; ++frame) {
        ASSERT_TRUE(ears.StrikeAndWait(keyboard)) << "the player did not hear the keys before frame " << frame;
        midi->Update();
        player->AdvanceClock();
        player->UpdateAndRender();
    }
    midi->RemoveListener(&ears);
    EXPECT_TRUE(player->m_automatedTestingFrameSaved);
    client.Shutdown();
    Core::UnregisterLogCallback(&HeldNoteLogErrors);
    {
        std::lock_guard<std::mutex> lock(g_heldNoteLogMutex);
        EXPECT_EQ(g_heldNoteErrors, "");
    }
    const std::string png = m_folder.Disk("out-keyboard/keyboard.png");
    ASSERT_TRUE(m_folder.Exists("out-keyboard/keyboard.png"));
    const int height = LevelFrameHeight(png);
    ASSERT_GT(height, 8);
    // History row 8 x note is the note's own level; newest at the left edge.
    const int held = PixelRgb(png, 0, LevelFrameRow(64, height)).r;
    const int other = PixelRgb(png, 0, LevelFrameRow(32, height)).r;
    EXPECT_GT(held, 32);
    EXPECT_GT(held, 4 * other + 8);
    EXPECT_LT(other, 8) << "a note on another channel";
}

} // namespace
