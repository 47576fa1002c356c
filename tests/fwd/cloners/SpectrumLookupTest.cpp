// The spectrum lookup that the FFT effector and the FFT deformer share, on
// the CPU: which analysis blocks its 32 rows read (a sox tone that starts
// after a second of silence shows in the newest rows only, on the
// channel that carries it), the effector's 4 ms follower steps (capped at
// one second of them for a long frame) and the deformer's single step, the
// degenerate range and the smoothing.

#include "core/sound/AudioAnalysisBuffer.h"
#include "fwd/cloners/FFTMoEffectorNode.h"
#include "fwd/cloners/SpectrumLookup.h"
#include "fwd/deformers/FFTDeformerNode.h"
#include "fwd/render/RenderContext.h"
#include "scenegraph/devices/AudioNode.h"
#include "support/Command.h"
#include "support/Shell.h"
#include "support/SoundToneBand.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <vector>

using namespace TessTest;

namespace {

namespace Fwd = Tessarine::Fwd;
using Lookup = Fwd::SpectrumLookup;

const float kSpectrumEveryBand[16] = {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1};

// The follower's settings of the node types' defaults: attack and decay
// 0.5, range 0..1, clamp 5, spikiness 1, scale 1.
void SpectrumDefaults(Lookup& lookup)
{
    lookup.m_attack.SetValue(0.5f);
    lookup.m_decay.SetValue(0.5f);
    lookup.m_maxValue.SetValue(1.0f);
    lookup.m_maxClamp.SetValue(5.0f);
    lookup.m_spikiness.SetValue(1.0f);
    lookup.m_scale.SetValue(1.0f);
}

// A stereo sox tone of 1 kHz on the left channel only, after a second of
// silence, analysed as the engine analyses a sound.
class SpectrumLookupToneTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const std::string wav = m_folder.Disk("tone.wav"), raw = m_folder.Disk("tone.raw");
        ASSERT_EQ(RunCommand("sox -r 44100 -n -c 1 -b 16 " + ShellQuote(m_folder.Disk("left.wav")) +
                             " synth 1 sine 1000 gain -1 pad 1 0"),
                  0);
        ASSERT_EQ(RunCommand("sox " + ShellQuote(m_folder.Disk("left.wav")) + " " + ShellQuote(wav) + " remix 1 0"), 0);
        ASSERT_EQ(RunCommand("sox " + ShellQuote(wav) + " -t f32 " + ShellQuote(raw)), 0);
        const std::string bytes = m_folder.Read("tone.raw");
        std::vector<float> samples(bytes.size() / sizeof(float));
        std::memcpy(samples.data(), bytes.data(), samples.size() * sizeof(float));
        ASSERT_TRUE(m_analysis.AnalyseSound(samples.data(), 2, int32_t(samples.size() * sizeof(float)), 44100, 16));
        // The tone's band: the loudest over the sounding second.
        m_band = LoudestAnalysisBand(m_analysis, 100);
    }

    TempFolder m_folder;
    Tessarine::Core::AudioAnalysisBuffer m_analysis;
    int32_t m_band = -1;
};

TEST_F(SpectrumLookupToneTest, RowsGoBackTwoBlocksEachAndReadTheChosenChannel)
{
    // At 1.3 s the newest row is block 130 x 44100 / 51200 + 4 = 115; the
    // tone starts at block 86, so rows 0..13 (blocks 115..89) hear it fully
    // and rows 15 on (blocks 85 and before) hear silence.
    float raw[Lookup::kValues];
    Lookup::ReadRows(&m_analysis, 1.3, 1, kSpectrumEveryBand, raw);
    for (int32_t row = 0; row <= 13; ++row) EXPECT_GT(raw[row * 16 + m_band], 0.2f) << "row " << row;
    for (int32_t row = 15; row < 32; ++row) EXPECT_LT(raw[row * 16 + m_band], 0.02f) << "row " << row;
    // The right channel alone hears nothing; both together hear the tone.
    float both[Lookup::kValues], right[Lookup::kValues];
    Lookup::ReadRows(&m_analysis, 1.3, 0, kSpectrumEveryBand, both);
    Lookup::ReadRows(&m_analysis, 1.3, 2, kSpectrumEveryBand, right);
    EXPECT_GT(both[m_band], 0.2f);
    for (int32_t i = 0; i < Lookup::kValues; ++i) EXPECT_LT(right[i], 0.02f) << i;
    // No analysis, NaN and far-off times read zeros.
    for (double t : {std::nan(""), 1.0e18}) {
        Lookup::ReadRows(&m_analysis, t, 1, kSpectrumEveryBand, raw);
        EXPECT_TRUE(std::all_of(raw, raw + Lookup::kValues, [](float v) { return v == 0.0f; })) << t;
    }
    Lookup::ReadRows(nullptr, 1.3, 1, kSpectrumEveryBand, raw);
    EXPECT_TRUE(std::all_of(raw, raw + Lookup::kValues, [](float v) { return v == 0.0f; }));
}

// The run-time nodes read the analysis the node type hands them, unless a
// linked audio node offers its own; the FFT effector weighs its bands only
// while "Frequency Band" is not -1.
TEST_F(SpectrumLookupToneTest, NodesReadTheirSourceOrTheLinkedAudioNodes)
{
    Fwd::RenderContext context;
    context.m_time2 = 1.3f;
    context.m_deltaTime = 0.5f;
    Fwd::FFTMoEffectorNode effector;
    SpectrumDefaults(effector.m_spectrum);
    effector.m_spectrum.m_attack.SetValue(10.0f);
    effector.m_channel = 1;
    effector.SetBandWeights(kSpectrumEveryBand, 16); // made with band 0 alone
    effector.UpdateSpectrum(&context);
    EXPECT_EQ(effector.m_spectrum.GetOutput()[m_band], 0.0f) << "no source";
    effector.m_soundSource = &m_analysis;
    effector.UpdateSpectrum(&context);
    const float heard = effector.m_spectrum.GetOutput()[m_band];
    EXPECT_GT(heard, 0.2f);
    // Weights of 0 silence the bands, unless the band choice is "Waveform".
    const float none[16] = {};
    effector.SetBandWeights(none, 16);
    effector.ClearSpectrum();
    effector.UpdateSpectrum(&context);
    EXPECT_EQ(effector.m_spectrum.GetOutput()[m_band], 0.0f);
    effector.m_frequencyBand = -1;
    effector.UpdateSpectrum(&context);
    EXPECT_GT(effector.m_spectrum.GetOutput()[m_band], 0.2f);

    // The deformer weighs every band 1; a linked audio node comes first.
    Fwd::FFTDeformerNode deformer;
    SpectrumDefaults(deformer.m_spectrum);
    deformer.m_spectrum.m_attack.SetValue(10.0f);
    deformer.m_channel = 1;
    Tessarine::Scenegraph::AudioNode audio;
    audio.m_sound = &m_analysis;
    deformer.m_sound.AddLink(&audio);
    deformer.UpdateLookupTexture(&context);
    EXPECT_GT(deformer.m_spectrum.GetOutput()[m_band], 0.2f);
    EXPECT_EQ(Lookup::ChooseSource(nullptr, deformer.m_sound), &m_analysis);
    audio.m_sound = nullptr;
    EXPECT_EQ(Lookup::ChooseSource(&m_analysis, deformer.m_sound), &m_analysis);
}

// The node type's sound starts where its "Play Sound" node starts: the
// effector hears it from there (silence before), and a node both updated
// and processed in a frame steps its follower once.
TEST_F(SpectrumLookupToneTest, TheEffectorHearsTheSoundFromItsStartOnceAFrame)
{
    Fwd::RenderContext context;
    context.m_deltaTime = 1.0f / 60.0f;
    Fwd::FFTMoEffectorNode effector, once;
    for (Fwd::FFTMoEffectorNode* node : {&effector, &once}) {
        SpectrumDefaults(node->m_spectrum);
        node->m_channel = 1;
        node->m_frequencyBand = -1;
        node->m_soundSource = &m_analysis;
        node->m_soundStart = 100; // the sound (a second of silence, then the tone) starts at 1 s
    }
    struct Case {
        float time;
        bool heard;
    } const cases[] = {{0.5f, false}, {1.3f, false}, {2.3f, true}};
    for (const Case& c : cases) {
        context.m_time2 = c.time;
        effector.ClearSpectrum();
        effector.UpdateSpectrum(&context);
        if (c.heard) EXPECT_GT(effector.m_spectrum.GetOutput()[m_band], 0.1f) << c.time;
        else EXPECT_LT(effector.m_spectrum.GetOutput()[m_band], 0.02f) << c.time;
    }

    context.m_time2 = 2.3f;
    context.m_absoluteTime = 2.3f;
    effector.ClearSpectrum();
    effector.UpdateSpectrum(&context); // one frame's steps
    once.ProcessFrame(&context, nullptr);
    once.Update(nullptr, &context, nullptr);
    once.ProcessFrame(&context, nullptr);
    EXPECT_EQ(once.m_spectrum.GetOutput()[m_band], effector.m_spectrum.GetOutput()[m_band]);
    context.m_absoluteTime += context.m_deltaTime; // the next frame steps again
    once.ProcessFrame(&context, nullptr);
    EXPECT_GT(once.m_spectrum.GetOutput()[m_band], effector.m_spectrum.GetOutput()[m_band]);
}

// The effector runs 4 ms steps over the frame: with attack 0.5 a constant
// 1 after silence reaches 1 - exp(-0.48)^4 = 0.853 in a 60th of a second.
// The deformer runs one step of the frame's length: 1 - exp(-2) = 0.865.
TEST(SpectrumLookupFollowerTest, EffectorStepsAndDeformerStep)
{
    std::vector<float> ones(Lookup::kValues, 1.0f);
    Lookup effector, deformer;
    SpectrumDefaults(effector);
    SpectrumDefaults(deformer);
    effector.StepFrame(1.0f / 60.0f, ones.data());
    deformer.Step(1.0f / 60.0f, ones.data());
    EXPECT_NEAR(effector.GetOutput()[0], 1.0f - std::pow(std::exp(-0.48f), 4.0f), 1e-4f);
    EXPECT_NEAR(effector.GetOutput()[0], 0.853f, 1e-3f);
    EXPECT_NEAR(deformer.GetOutput()[511], 1.0f - std::exp(-2.0f), 1e-4f);
    // A frame of 0 or less changes nothing on the effector's side.
    const float before = effector.GetOutput()[7];
    effector.StepFrame(0.0f, ones.data());
    effector.StepFrame(-1.0f, ones.data());
    EXPECT_EQ(effector.GetOutput()[7], before);
    // Clearing starts from silence.
    effector.Clear();
    deformer.Clear();
    EXPECT_EQ(effector.GetOutput()[0], 0.0f);
    EXPECT_EQ(deformer.GetFollower()[0], 0.0f);
}

// A jump of ten minutes runs at most one second of steps: it ends where
// 250 steps of 4 ms end, and at once.
TEST(SpectrumLookupFollowerTest, ALongFrameRunsAtMostOneSecondOfSteps)
{
    std::vector<float> raw(Lookup::kValues);
    for (int32_t i = 0; i < Lookup::kValues; ++i) raw[size_t(i)] = float(i % 16) / 15.0f;
    Lookup second, jump;
    for (Lookup* l : {&second, &jump}) {
        SpectrumDefaults(*l);
        l->m_attack.SetValue(0.01f);
    }
    for (int i = 0; i < 250; ++i) second.Step(0.004f, raw.data());
    const auto start = std::chrono::steady_clock::now();
    jump.StepFrame(600.0f, raw.data());
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
    for (int32_t i = 0; i < Lookup::kValues; ++i) EXPECT_EQ(jump.GetOutput()[i], second.GetOutput()[i]) << i;
    EXPECT_GT(jump.GetOutput()[15], 0.1f);
}

// "Min Value" = "Max Value" divides by 0.0001 (values map to 0, never NaN);
// "Smoothness" 0 shows the current frame's shaped value, a large one keeps
// the previous output; a "Spikiness" at or below 0.02 acts as 0.02.
TEST(SpectrumLookupFollowerTest, RangeSmoothingAndSpikinessLimits)
{
    std::vector<float> half(Lookup::kValues, 0.5f), zero(Lookup::kValues, 0.0f);
    Lookup equal;
    SpectrumDefaults(equal);
    equal.m_minValue.SetValue(0.5f);
    equal.m_maxValue.SetValue(0.5f);
    equal.StepFrame(0.1f, half.data());
    for (int32_t i = 0; i < Lookup::kValues; ++i) ASSERT_EQ(equal.GetOutput()[i], 0.0f) << i;

    Lookup sharp, smooth;
    for (Lookup* l : {&sharp, &smooth}) {
        SpectrumDefaults(*l);
        l->m_attack.SetValue(100.0f);
        l->m_decay.SetValue(100.0f);
    }
    smooth.m_smoothness.SetValue(1000.0f);
    sharp.Step(0.1f, half.data());
    EXPECT_NEAR(sharp.GetOutput()[3], 0.5f, 1e-4f);
    sharp.Step(0.1f, zero.data());
    EXPECT_NEAR(sharp.GetOutput()[3], 0.0f, 1e-4f);
    smooth.Step(0.1f, half.data());
    EXPECT_NEAR(smooth.GetOutput()[3], 0.0f, 1e-4f) << "frozen at the previous output";

    Lookup low, limit;
    for (Lookup* l : {&low, &limit}) {
        SpectrumDefaults(*l);
        l->m_attack.SetValue(100.0f);
    }
    low.m_spikiness.SetValue(-3.0f);
    limit.m_spikiness.SetValue(0.02f);
    low.Step(0.1f, half.data());
    limit.Step(0.1f, half.data());
    EXPECT_EQ(low.GetOutput()[9], limit.GetOutput()[9]);
    EXPECT_NEAR(limit.GetOutput()[9], std::pow(0.5f, 0.02f), 1e-3f);
}

} // namespace
