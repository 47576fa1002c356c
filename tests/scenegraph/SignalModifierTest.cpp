#include "ModifierTestSupport.h"
#include "core/sound/AudioAnalysisBuffer.h"
#include "core/system/MIDIHandler.h"
#include "core/system/OscHandler.h"
#include "scenegraph/devices/AudioNode.h"
#include "scenegraph/modifiers/FFTModifierNode.h"
#include "scenegraph/modifiers/MIDIModifierNode.h"
#include "scenegraph/modifiers/OSCModifierNode.h"

#include <algorithm>
#include <cmath>
#include <vector>

using namespace SgTest;

namespace {

// A mono sound at 51200 Hz (one analysis block per hundredth of a second):
// one second of silence, then one second of a loud tone.
void AnalyseSilenceThenTone(Core::AudioAnalysisBuffer& buffer)
{
    const int32_t rate = 51200;
    std::vector<float> samples(size_t(rate) * 2, 0.0f);
    for (size_t i = size_t(rate); i < samples.size(); ++i)
        samples[i] = 0.8f * float(std::sin(2.0 * 3.141592653589793 * 440.0 * double(i) / rate));
    ASSERT_TRUE(buffer.AnalyseSound(samples.data(), 1, int32_t(samples.size() * 4), rate, 16));
}

float ValueAfterEvaluate(BaseModifierNode& modifier, float incoming = 0.0f)
{
    Always(modifier);
    ModifierDriver driver;
    driver.EvaluateAt(modifier, 1.0f);
    return driver.Apply(modifier, incoming);
}

} // namespace

TEST(AudioAnalysisReadTest, WeightedHistoryReads)
{
    Core::AudioAnalysisBuffer empty;
    EXPECT_EQ(empty.GetLevel(-1, 2, 0.2f, 0, 10, 3, true), 0.0f);

    Core::AudioAnalysisBuffer buffer;
    AnalyseSilenceThenTone(buffer);
    const int32_t blocks = buffer.GetTrackLength();
    ASSERT_EQ(blocks, 200);
    // Two blocks back from frame - 1, weighted 1 and 1 - 0.3 x 0.2.
    const int32_t frame = 150;
    const float a = buffer.GetLevel(0, frame - 1), b = buffer.GetLevel(0, frame - 2);
    EXPECT_NEAR(buffer.GetLevel(-1, 2, 0.2f, 0, frame, 3, false), (a + 0.94f * b) / 1.94f, 1e-6f);
    EXPECT_GT(buffer.GetLevel(-1, 2, 0.2f, 0, frame, 3, false), 0.1f);
    EXPECT_EQ(buffer.GetLevel(-1, 2, 0.2f, 0, 50, 3, false), 0.0f); // silence
    EXPECT_EQ(buffer.GetLevel(-1, 2, 0.2f, 0, frame, 2, false), 0.0f); // no second channel
    // The offset moves the window back; outside the track nothing counts
    // unless it wraps.
    EXPECT_EQ(buffer.GetLevel(-1, 2, 0.2f, 60, frame, 1, false), 0.0f);
    EXPECT_EQ(buffer.GetLevel(-1, 2, 0.2f, 0, blocks + 50, 1, false), 0.0f);
    EXPECT_NEAR(buffer.GetLevel(-1, 2, 0.2f, 0, blocks + frame, 1, true),
                buffer.GetLevel(-1, 2, 0.2f, 0, frame, 1, false), 1e-6f);

    float weights[16] = {};
    weights[3] = 1.0f;
    const float single = buffer.GetLevel(3, 2, 0.2f, 0, frame, 1, false);
    // The band weights are not averaged: the frame weights' sum (1.94)
    // starts at 0.0001.
    EXPECT_NEAR(buffer.GetWeightedBandLevel(2, 0.2f, 0, frame, 1, weights, false), single * 1.94f / 1.9401f, 1e-6f);
    EXPECT_EQ(buffer.GetWeightedBandLevel(2, 0.2f, 0, frame, 1, nullptr, false), 0.0f);
    for (float& w : weights)
        w = 1.0f;
    float bands = 0.0f;
    for (int32_t j = 0; j < 16; ++j) bands += buffer.GetLevel(j, 2, 0.2f, 0, frame, 1, false);
    const float mix = buffer.GetWeightedBandLevel(2, 0.2f, 0, frame, 1, weights, false);
    EXPECT_NEAR(mix, std::min(bands * 1.94f / 1.9401f, 1.0f), 1e-5f);
}

TEST(FFTModifierTest, FollowsTheSoundLevel)
{
    Core::AudioAnalysisBuffer buffer;
    AnalyseSilenceThenTone(buffer);
    FFTModifierNode fft;
    Always(fft);
    fft.m_mode = FFTModifierNode::kLevelFollower;
    fft.m_band = -1;
    fft.m_soundAnalysis = &buffer;
    fft.m_soundStart = 100; // the sound starts at 1 s
    fft.m_attack.SetDefault(1.0f);
    fft.m_decay.SetDefault(1.0f);
    fft.m_maxValue.SetDefault(1.0f);
    fft.m_spikiness.SetDefault(1.0f);
    fft.m_offset.SetDefault(0.25f);

    EXPECT_EQ(fft.SampleLevel(50.0), 0.0f);    // before the sound's start
    EXPECT_EQ(fft.SampleLevel(150.0), 0.0f);   // its silent second
    EXPECT_GT(fft.SampleLevel(260.0), 0.1f);   // the tone
    fft.m_channelSelection = 2;                // the second channel: none
    EXPECT_EQ(fft.SampleLevel(260.0), 0.0f);
    fft.m_channelSelection = 0;

    ModifierDriver driver;
    driver.EvaluateAt(fft, 0.0f);
    std::vector<float> outputs;
    for (int i = 0; i < 180; ++i) { // three seconds at 60 Hz
        driver.Frame(fft, 1.0f / 60.0f);
        outputs.push_back(driver.Apply(fft));
    }
    EXPECT_NEAR(outputs[100], 0.25f, 1e-4f); // still silent at 1.7 s
    EXPECT_GT(outputs[150], 0.35f);          // the tone from 2 s
    EXPECT_LE(outputs[150], 1.25f);          // "Max Clamp" 1 on top of "Offset"

    // A linked audio node's start replaces the node's own.
    AudioNode audio;
    audio.m_startTime = 1000;
    fft.m_sound.AddLink(&audio);
    EXPECT_EQ(fft.SampleLevel(260.0), 0.0f);
    EXPECT_GT(fft.SampleLevel(1160.0), 0.1f);

    // Without an analysis the follower decays to "Offset".
    fft.m_soundAnalysis = nullptr;
    for (int i = 0; i < 600; ++i)
        driver.Frame(fft, 1.0f / 60.0f);
    EXPECT_NEAR(driver.Apply(fft), 0.25f, 1e-3f);
    fft.ResetState();
    EXPECT_EQ(fft.m_state.follower, 0.0f);
}

TEST(FFTModifierTest, SlicesAndOnsetMotion)
{
    FFTModifierNode fft;
    fft.m_scale.SetValue(1.0f);
    fft.m_maxValue.SetValue(1.0f);
    fft.m_smoothness.SetValue(0.5f);

    // A rise above "Change Threshold" adds to the stored energy once; the
    // motion then grows until the energy is spent.
    FFTModifierNode::SliceState state;
    fft.m_changeThreshold.SetValue(0.1f);
    fft.ProcessSlice(0.2f, 0.004f, state);
    EXPECT_NEAR(state.lastOnsetLevel, 0.2f, 1e-6f);
    fft.m_changeThreshold.SetValue(0.3f);
    const float before = state.storedEnergy;
    fft.ProcessSlice(0.6f, 0.004f, state);
    const float spent = before + 0.4f - state.storedEnergy;
    EXPECT_GT(spent, 0.0f);
    const float motion = state.accumulatedMotion;
    fft.ProcessSlice(0.6f, 0.004f, state); // no new rise
    EXPECT_GT(state.accumulatedMotion, motion);
    for (int i = 0; i < 100000 && state.storedEnergy > 1e-9f; ++i)
        fft.ProcessSlice(0.6f, 0.004f, state);
    EXPECT_LT(state.storedEnergy, 1e-9f);
    EXPECT_NEAR(state.accumulatedMotion, (0.2f + 0.4f) * 0.004f, 1e-4f);

    // A 60 Hz frame runs four slices; without an analysis the onset motion
    // keeps what it has.
    Always(fft);
    fft.m_state = FFTModifierNode::SliceState{};
    fft.m_state.storedEnergy = 5.0f;
    FFTModifierNode::SliceState expected = fft.m_state;
    for (int i = 0; i < 4; ++i)
        fft.ProcessSlice(0.0f, 0.004f, expected);
    ModifierDriver driver;
    driver.context.m_deltaTime = 1.0f / 60.0f;
    fft.Step(&driver.context);
    EXPECT_FLOAT_EQ(fft.m_state.accumulatedMotion, expected.accumulatedMotion);
    EXPECT_FLOAT_EQ(fft.m_state.storedEnergy, expected.storedEnergy);
    driver.context.m_deltaTime = 0.0f; // no time: nothing happens
    fft.Step(&driver.context);
    EXPECT_FLOAT_EQ(fft.m_state.accumulatedMotion, expected.accumulatedMotion);
    driver.context.m_deltaTime = 1.0e9f; // a jump of the clock: bounded work
    fft.Step(&driver.context);

    // Follower with "Max Value" equal to "Min Value": the range counts as
    // 0.0001 and nothing divides by zero.
    FFTModifierNode follower;
    follower.m_mode = FFTModifierNode::kLevelFollower;
    follower.m_minValue.SetValue(0.5f);
    follower.m_maxValue.SetValue(0.5f);
    follower.m_maxClamp.SetValue(1.0f);
    follower.m_scale.SetValue(1.0f);
    FFTModifierNode::SliceState f;
    follower.ProcessSlice(0.9f, 0.004f, f);
    EXPECT_TRUE(std::isfinite(f.output));
    EXPECT_EQ(f.storedEnergy, 0.0f);

    float weights[20];
    for (float& w : weights)
        w = 0.5f;
    follower.SetBandWeights(weights, 20);
    EXPECT_EQ(follower.m_bandWeights[15], 0.5f);
    std::vector<float> curve;
    follower.SampleCurve(curve, 0.0f, 1.0f, 5, 0.5f);
    EXPECT_EQ(curve.size(), 5u);
}

TEST(OSCModifierTest, NoHandlerAndHandlerPaths)
{
    ASSERT_EQ(Core::OscHandler::m_instance, nullptr);
    OSCModifierNode osc;
    osc.m_scale.SetDefault(2.0f);
    osc.m_offset.SetDefault(0.5f);
    osc.SetAddress("/fader/1");
    EXPECT_FLOAT_EQ(ValueAfterEvaluate(osc), 0.5f); // no handler: "Offset"

    Core::OscHandler handler;
    handler.SetActive(true);
    EXPECT_FLOAT_EQ(ValueAfterEvaluate(osc), 0.5f); // not registered
    osc.SetAddress("/fader/1");
    EXPECT_TRUE(handler.IsAddressRegistered("/fader/1"));

    const Core::OscHandler::Argument ints[] = {Core::OscHandler::Int(127), Core::OscHandler::Float(0.25f)};
    handler.ReceiveMessage("/fader/1", ints, 2);
    EXPECT_FLOAT_EQ(ValueAfterEvaluate(osc), 0.5f); // arrives with the next frame
    handler.SwapBuffers();
    EXPECT_NEAR(ValueAfterEvaluate(osc), 2.0f * 1.0f + 0.5f, 1e-5f);
    osc.m_argumentIndex = 1;
    EXPECT_FLOAT_EQ(ValueAfterEvaluate(osc), 2.0f * 0.25f + 0.5f);
    osc.m_argumentIndex = 2; // past the arguments: the previous value stays
    EXPECT_FLOAT_EQ(ValueAfterEvaluate(osc), 2.0f * 0.25f + 0.5f);
    handler.SwapBuffers(); // a frame without messages: kept
    osc.m_argumentIndex = 0;
    EXPECT_FLOAT_EQ(ValueAfterEvaluate(osc), 2.0f * 0.25f + 0.5f);

    handler.ReceiveMessage("/unknown", ints, 2); // dropped
    handler.SwapBuffers();
    std::vector<Core::OscHandler::Argument> out;
    EXPECT_FALSE(handler.GetLatestArguments("/unknown", out));

    osc.SetAddress("");
    EXPECT_FLOAT_EQ(ValueAfterEvaluate(osc), 0.5f);

    handler.RegisterAddress("/title");
    handler.ReceiveString("/title", "Hello");
    handler.SwapBuffers();
    std::string text;
    EXPECT_TRUE(handler.GetLatestString("/title", text));
    EXPECT_EQ(text, "Hello");
    handler.SetActive(false);
    EXPECT_FALSE(handler.GetLatestString("/title", text));
}

TEST(MIDIModifierTest, NoHandlerAndHandlerPaths)
{
    ASSERT_EQ(Core::MIDIHandler::m_instance, nullptr);
    MIDIModifierNode midi;
    midi.m_scale.SetDefault(2.0f);
    midi.m_offset.SetDefault(0.5f);
    midi.m_channel = 3;
    midi.m_controller = 7;
    EXPECT_FLOAT_EQ(ValueAfterEvaluate(midi), 0.5f);

    midi.m_useRecorded = 1;
    midi.m_recordedValue.SetDefault(0.25f);
    EXPECT_FLOAT_EQ(ValueAfterEvaluate(midi), 1.0f);
    midi.m_useRecorded = 0;

    {
        Core::MIDIHandler handler;
        EXPECT_EQ(Core::MIDIHandler::m_instance, &handler);
        EXPECT_FLOAT_EQ(ValueAfterEvaluate(midi), 0.5f); // no device
        handler.AddDevice();
        handler.SetControllerValue(0, 3, 7, 0.75f);
        EXPECT_FLOAT_EQ(ValueAfterEvaluate(midi), 2.0f);
        midi.m_device = 300; // above 256: device 0
        EXPECT_FLOAT_EQ(ValueAfterEvaluate(midi), 2.0f);
        EXPECT_EQ(midi.m_device, 0);
        midi.m_device = 5;
        EXPECT_FLOAT_EQ(ValueAfterEvaluate(midi), 0.5f);
        midi.m_device = 0;
        midi.m_channel = 16; // outside the table
        EXPECT_FLOAT_EQ(ValueAfterEvaluate(midi), 0.5f);
        midi.m_controller = -1;
        midi.m_channel = 3;
        EXPECT_FLOAT_EQ(ValueAfterEvaluate(midi), 0.5f);
    }
    EXPECT_EQ(Core::MIDIHandler::m_instance, nullptr);
}
