// "FFT Texture" and "MIDI Keyboard Texture": their properties after the
// generator base's, what they push into and bind to their run-time nodes,
// their answers to the property panel (lists, widgets, the preview curve of
// the follower) and the follower's reset on a jump back to the start.
#include "core/sound/AudioAnalysisBuffer.h"
#include "core/system/MIDIHandler.h"
#include "fwd/generators/FFTTextureGeneratorNode.h"
#include "fwd/generators/MIDITextureGeneratorNode.h"
#include "fwd/render/RenderContext.h"
#include "fwdfx/generators/FwdFFTTextureGeneratorNode.h"
#include "fwdfx/generators/FwdMIDITextureGeneratorNode.h"
#include "fxbase/application/Event.h"
#include "fxbase/application/PropertyRequest.h"
#include "fxbase/property/PropertyGroup.h"
#include "fxbase/property/PropertyNumber.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

using namespace Tessarine;
using namespace Tessarine::FwdFX;

namespace {

// Exercises two texture nodes whose level followers turn sound bands or keyboard notes into output
// values. Edits go through the property and a change notice into the run-time node, as plain
// fields or as envelopes that must be evaluated before their values can be read. The follower uses
// those evaluated values when it updates, so the tests edit, evaluate and then update or ask for
// samples, in that order. Panel answers are collected through request objects that the node fills
// in. Nodes are released, not deleted, when their holders go out of scope.
struct LevelNodeRelease {
    void operator()(FXBase::Node* node) const { node->Release(); }
};
template <class T>
using LevelHeld = std::unique_ptr<T, LevelNodeRelease>;

// Sets one channel and then sends the notice that carries the value on to the run-time node. The
// cast gives null both for a missing name and for a property that is not numeric, and the
// assertion then ends this helper but not the calling test.
void LevelSet(FXBase::Node& node, const char* name, float value, int32_t channel = 0)
{
    auto* number = dynamic_cast<FXBase::PropertyNumber*>(node.FindProperty("Attributes", name));
    ASSERT_NE(number, nullptr) << name;
    number->SetChannelValue(value, channel);
    node.OnPropertyChanged(number);
}

// The "Attributes" properties from the first named one on: "name=default".
std::vector<std::string> LevelPropertiesFrom(FXBase::Node& node, const std::string& first)
{
    std::vector<std::string> out;
    const FXBase::PropertyGroup* group = node.FindGroup("Attributes");
    if (!group) return out;
    bool on = false;
    for (int32_t i = 0; i < group->GetNumProperties(); ++i) {
        const FXBase::Property* p = group->GetProperty(i);
        // Once the first name has matched, the flag stays on, so everything after it is listed,
        // including properties added later. A name that never matches gives an empty list, which
        // fails the comparison in the test.
        on = on || p->GetName() == first;
        if (on) out.push_back(p->GetName() + "=" + p->GetDefaultText());
    }
    return out;
}

// The envelopes at time 0, as the scene walk evaluates them before a frame.
void LevelEvaluate(Scenegraph::BaseNode& node)
{
    Scenegraph::EnvelopeList list;
    node.GetEnvelopes(list);
    for (uint32_t i = 0; i < list.GetCount(); ++i) list[i]->Evaluate(0.0f);
}

// Skips the first envelopes by index, so the caller has to know how many the base contributes. A
// start at or past the count gives an empty list.
std::vector<std::string> LevelEnvelopeNames(Scenegraph::BaseNode& node, size_t from)
{
    Scenegraph::EnvelopeList list;
    node.GetEnvelopes(list);
    std::vector<std::string> names;
    for (uint32_t i = uint32_t(from); i < list.GetCount(); ++i) names.push_back(list[i]->GetName());
    return names;
}

TEST(LevelTextureNodes, PropertiesFollowTheBaseInTheirOrderWithTheirDefaults)
{
    LevelHeld<FwdFFTTextureGeneratorNode> fft(new FwdFFTTextureGeneratorNode());
    EXPECT_EQ(fft->GetName(), "FFT Texture");
    EXPECT_STREQ(fft->GetTypeName(), "FFT Texture");
    // The whole tail is compared, so a property that is added, removed, moved or given another
    // default after "Sound" fails here. What the base places before it is left open.
    EXPECT_EQ(
            LevelPropertiesFrom(*fft, "Sound"),
            (std::vector<std::string>{"Sound=0", "Looping=1", "Channel=0", "Band EQ=1,1,1,1, 1,1,1,1, 1,1,1,1, 1,1,1,1",
                                      "Time Offset=0.0", "Change Threshold=0", "Attack=0.5", "Decay=0.5", "Min Value=0",
                                      "Max Value=1", "Max Clamp=100", "Spikiness=1.0", "Scale=1", "Offset=0",
                                      "Smoothness=0", "Falloff Range=0.3", "Waveform=0"}));
    // One channel for each of the sixteen ones in the default text above.
    EXPECT_EQ(fft->FindProperty("Attributes", "Band EQ")->GetNumChannels(), 16);
    EXPECT_EQ(dynamic_cast<FXBase::PropertyNumber*>(fft->FindProperty("Attributes", "Time Offset"))->GetMinValue(),
              -1.0f);

    LevelHeld<FwdMIDITextureGeneratorNode> midi(new FwdMIDITextureGeneratorNode());
    EXPECT_EQ(midi->GetName(), "MIDI Keyboard");
    EXPECT_STREQ(midi->GetTypeName(), "MIDI Keyboard Texture");
    EXPECT_EQ(LevelPropertiesFrom(*midi, "Device"),
              (std::vector<std::string>{"Device=0", "Channel=0", "Attack=0.5", "Decay=0.5", "Min Value=0",
                                        "Max Value=1", "Max Clamp=100", "Spikiness=1.0", "Scale=1", "Offset=0",
                                        "Smoothness=0", "Falloff Range=0.3"}));

    // The run-time nodes' envelopes after the base's (transform, "Active",
    // "Blend Amount") and the spectrum's "Sound" input first.
    Fwd::FFTTextureGeneratorNode runFFT;
    Fwd::MIDITextureGeneratorNode runMIDI;
    // The envelope order is not the property order: "Scale" leads here, while in the property list
    // it comes after "Spikiness". Code that finds envelopes by index depends on this order.
    EXPECT_EQ(LevelEnvelopeNames(runFFT, 11),
              (std::vector<std::string>{"Scale", "Offset", "Attack", "Decay", "Smoothness", "Min Value", "Max Value",
                                        "Max Clamp", "Change Threshold", "Spikiness", "Time Offset", "Falloff Range"}));
    EXPECT_EQ(LevelEnvelopeNames(runMIDI, 11),
              (std::vector<std::string>{"Scale", "Offset", "Attack", "Decay", "Smoothness", "Min Value", "Max Value",
                                        "Max Clamp", "Spikiness", "Falloff Range"}));
    Scenegraph::NodeInputList inputs;
    runFFT.GetNodeInputs(inputs);
    // Asserted first because the next two lines read inputs 0 and 1.
    ASSERT_GT(inputs.GetCount(), 1u);
    EXPECT_STREQ(inputs[0]->GetName(), "Sound");
    EXPECT_STREQ(inputs[1]->GetName(), "Colour Ramp");
}

TEST(LevelTextureNodes, ValuesArePushedAndEnvelopesBound)
{
    LevelHeld<FwdFFTTextureGeneratorNode> fft(new FwdFFTTextureGeneratorNode());
    ASSERT_TRUE(fft->Activate());
    Fwd::FFTTextureGeneratorNode& node = fft->GetGeneratorNode();
    // Nothing has been edited yet, so this weight of 1 is the property's default, pushed during
    // activation.
    EXPECT_EQ(node.m_bandWeights[15], 1.0f);
    LevelSet(*fft, "Channel", 2);
    // Channel 15 is the last of the sixteen. Weight 0 is checked further down and must still be 1,
    // which shows that the edit stayed in its own channel.
    LevelSet(*fft, "Band EQ", 0.25f, 15);
    LevelSet(*fft, "Looping", 0);
    // Pairs each property name with the envelope it should drive. The values all differ, so two
    // properties bound to each other's envelopes would show up as wrong numbers.
    const struct {
        const char* name;
        Scenegraph::Envelope* envelope;
        float value;
    } fftEnvelopes[] = {
            {"Scale", &node.m_scale, 2.0f},
            {"Offset", &node.m_offset, 0.125f},
            {"Smoothness", &node.m_smoothness, 0.3f},
            {"Attack", &node.m_attack, 0.7f},
            {"Decay", &node.m_decay, 0.2f},
            {"Min Value", &node.m_minValue, 0.1f},
            {"Max Value", &node.m_maxValue, 0.9f},
            {"Max Clamp", &node.m_maxClamp, 50.0f},
            {"Change Threshold", &node.m_changeThreshold, 0.05f},
            {"Spikiness", &node.m_spikiness, 3.0f},
            {"Time Offset", &node.m_timeOffset, -0.5f},
            {"Falloff Range", &node.m_falloffRange, 0.6f},
    };
    // All edits are made before any value is checked, so an edit that disturbed another property's
    // envelope would be noticed too.
    for (const auto& e : fftEnvelopes) LevelSet(*fft, e.name, e.value);
    EXPECT_EQ(node.m_channel, 2);
    EXPECT_EQ(node.m_bandWeights[15], 0.25f);
    EXPECT_EQ(node.m_bandWeights[0], 1.0f);
    EXPECT_EQ(node.m_looping, 0);
    for (const auto& e : fftEnvelopes) {
        // GetValue returns the result of the last evaluation, so without this call the edited
        // value would not be seen.
        e.envelope->Evaluate(0.0f);
        EXPECT_FLOAT_EQ(e.envelope->GetValue(), e.value) << e.name;
    }

    LevelHeld<FwdMIDITextureGeneratorNode> midi(new FwdMIDITextureGeneratorNode());
    ASSERT_TRUE(midi->Activate());
    Fwd::MIDITextureGeneratorNode& keys = midi->GetGeneratorNode();
    // 65535 is the value of the "<Default>" entry in the device list. It must arrive unchanged
    // although it lies far above the numbered devices.
    LevelSet(*midi, "Device", 65535);
    LevelSet(*midi, "Channel", 9);
    LevelSet(*midi, "Attack", 0.05f);
    LevelSet(*midi, "Falloff Range", 1.0f);
    EXPECT_EQ(keys.m_device, 65535);
    EXPECT_EQ(keys.m_channel, 9);
    keys.m_attack.Evaluate(0.0f);
    keys.m_falloffRange.Evaluate(0.0f);
    EXPECT_FLOAT_EQ(keys.m_attack.GetValue(), 0.05f);
    EXPECT_FLOAT_EQ(keys.m_falloffRange.GetValue(), 1.0f);
}

TEST(LevelTextureNodes, ThePanelsListsWidgetsAndTheFollowersPreviewCurve)
{
    using Request = FXBase::PropertyRequest;
    LevelHeld<FwdFFTTextureGeneratorNode> fft(new FwdFFTTextureGeneratorNode());
    ASSERT_TRUE(fft->Activate());
    // Builds a request, has the node fill it in and hands it back, so the caller can read
    // whichever answer field belongs to the code. It also expects the node to report that it
    // answered, so a request passed over fails here with its name and code. The node is a
    // parameter because both node types are asked.
    auto ask = [&](FXBase::Node& node, int32_t code, const char* name) {
        auto request = std::make_unique<Request>(code, node.FindProperty("Attributes", name));
        EXPECT_TRUE(node.DescribeProperty(*request)) << name << " " << code;
        return request;
    };
    const auto channel = ask(*fft, Request::REQUEST_LIST_ENTRIES, "Channel");
    // The size is asserted so that reading entry 2 below stays within the list.
    ASSERT_EQ(channel->m_listEntries.size(), 3u);
    EXPECT_EQ(channel->m_listEntries[2].m_value, 2);
    EXPECT_EQ(channel->m_listEntries[2].m_displayText, "Right");
    const struct {
        const char* name;
        int32_t widget;
    } widgets[] = {{"Channel", Request::WIDGET_DROPDOWN},
                   {"Waveform", Request::WIDGET_WAVEFORM},
                   {"Band EQ", Request::WIDGET_EQUALISER},
                   {"Looping", Request::WIDGET_CHECKBOX}};
    for (const auto& w : widgets) EXPECT_EQ(ask(*fft, Request::REQUEST_WIDGET_KIND, w.name)->m_widgetKind, w.widget);
    // The equaliser weights and the preview curve must not be offered for animation, unlike the
    // values that are bound to envelopes.
    for (const char* name : {"Band EQ", "Waveform"}) {
        EXPECT_FALSE(ask(*fft, Request::REQUEST_ANIMATABLE, name)->m_animatable) << name;
        EXPECT_FALSE(ask(*fft, Request::REQUEST_FLAG15, name)->m_flag15) << name;
    }
    EXPECT_EQ(ask(*fft, Request::REQUEST_RESOURCE_TYPES, "Sound")->m_allowedResourceTypes,
              std::vector<std::string>{"16C5111F-1E64-483f-9D96-159B8041E2E9"});

    // Without a sound the follower's output is the offset in every band.
    LevelSet(*fft, "Offset", 0.5f);
    // The edit reaches the envelope, but the follower works with evaluated values, so the 0.5
    // counts only after this step.
    LevelEvaluate(fft->GetGeneratorNode());
    auto curve = std::make_unique<Request>(Request::REQUEST_SAMPLES, fft->FindProperty("Attributes", "Waveform"));
    curve->m_sampleStart = 0.0;
    curve->m_sampleEnd = 1000.0;
    ASSERT_TRUE(fft->DescribeProperty(*curve));
    ASSERT_EQ(curve->m_samples.size(), 1000u);
    // The curve sums the bands: sixteen bands at the offset of 0.5 give 16 * 0.5 = 8. The first
    // and the last sample agree because a constant offset needs no time to build up.
    EXPECT_FLOAT_EQ(curve->m_samples.front(), 8.0f);
    EXPECT_FLOAT_EQ(curve->m_samples.back(), 8.0f);
    // The reported peak stays at 0 although the samples are 8, so it does not include the offset.
    EXPECT_EQ(curve->m_rangeMax, 0.0f);

    // A steady tone: the summed curve rises towards its level, and its peak
    // is that of the shaped bands.
    Core::AudioAnalysisBuffer analysis;
    const int32_t rate = 44100;
    // Two seconds of interleaved stereo: 44100 frames * 2 channels * 2 seconds = 176400 floats.
    // Dividing the index by two in the loop gives both channels of a frame the same value.
    std::vector<float> samples(size_t(rate) * 4);
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = float(0.8 * std::sin(2.0 * M_PI * 1000.0 * double(i / 2) / rate));
    // The length is passed in bytes, hence four for each float, and the last argument asks for the
    // same sixteen bands that the node weights.
    ASSERT_TRUE(analysis.AnalyseSound(samples.data(), 2, int32_t(samples.size() * 4), rate, 16));
    // Takes away the constant 8 of the first curve, which would otherwise hide the rise. The
    // envelopes are evaluated again below so that this and the shorter attack take effect.
    LevelSet(*fft, "Offset", 0.0f);
    LevelSet(*fft, "Attack", 0.01f);
    LevelEvaluate(fft->GetGeneratorNode());
    // The analysed sound is handed straight to the run-time node, bypassing the "Sound" property.
    fft->GetGeneratorNode().m_soundBuffer = &analysis;
    // The request is used a second time, so the earlier samples are dropped and the count below
    // belongs to the new answer.
    curve->m_samples.clear();
    curve->m_sampleEnd = 150.0;
    ASSERT_TRUE(fft->DescribeProperty(*curve));
    // The count is again 1000 for a range of 150 instead of 1000, so the range sets the spacing of
    // the samples and not their number.
    ASSERT_EQ(curve->m_samples.size(), 1000u);
    // Sample 100 lies a tenth of the way along and sample 999 at the end. Comparing the two tests
    // the rise without fixing exact levels.
    EXPECT_GT(curve->m_samples[999], 2.0f * curve->m_samples[100]);
    EXPECT_GT(curve->m_rangeMax, 0.1f);
    EXPECT_LE(curve->m_rangeMax, 1.0f);

    // "<Default>" first, then the handler's devices, then "<Unknown>" up to 15.
    LevelHeld<FwdMIDITextureGeneratorNode> midi(new FwdMIDITextureGeneratorNode());
    EXPECT_EQ(ask(*midi, Request::REQUEST_WIDGET_KIND, "Device")->m_widgetKind, Request::WIDGET_DROPDOWN);
    const auto none = ask(*midi, Request::REQUEST_LIST_ENTRIES, "Device");
    // One "<Default>" entry and sixteen numbered ones, 0 to 15, make 17. Entry 0 carries 65535, so
    // from then on the value is the index minus one.
    ASSERT_EQ(none->m_listEntries.size(), 17u);
    EXPECT_EQ(none->m_listEntries[0].m_value, 65535);
    EXPECT_EQ(none->m_listEntries[0].m_displayText, "<Default>");
    EXPECT_EQ(none->m_listEntries[1].m_displayText, "<Unknown>");
    // The handler is not passed to the node; creating it is enough for the next request to find
    // its devices.
    Core::MIDIHandler handler;
    handler.AddDevice();
    handler.AddDevice();
    const auto two = ask(*midi, Request::REQUEST_LIST_ENTRIES, "Device");
    // Devices take over numbered places instead of lengthening the list. With two of them, values
    // 0 and 1 sit in entries 1 and 2, and "<Unknown>" starts at entry 3 with value 2.
    ASSERT_EQ(two->m_listEntries.size(), 17u);
    EXPECT_EQ(two->m_listEntries[2].m_value, 1);
    EXPECT_EQ(two->m_listEntries[2].m_displayText, ""); // a device without a port has no name
    EXPECT_EQ(two->m_listEntries[3].m_value, 2);
    EXPECT_EQ(two->m_listEntries[3].m_displayText, "<Unknown>");
    EXPECT_EQ(two->m_listEntries[16].m_value, 15);
}

TEST(LevelTextureNodes, AJumpBackToTheStartResetsTheFollowerAndALaterOneDoesNot)
{
    LevelHeld<FwdFFTTextureGeneratorNode> fft(new FwdFFTTextureGeneratorNode());
    LevelHeld<FwdMIDITextureGeneratorNode> midi(new FwdMIDITextureGeneratorNode());
    ASSERT_TRUE(fft->Activate());
    ASSERT_TRUE(midi->Activate());
    // The offset serves as a marker: a follower that has run shows 0.5 in its outputs, and one
    // that was just reset shows 0.
    LevelSet(*fft, "Offset", 0.5f);
    LevelSet(*midi, "Offset", 0.5f);
    // Evaluating once is enough for the whole loop, since the offsets are not edited again.
    LevelEvaluate(fft->GetGeneratorNode());
    LevelEvaluate(midi->GetGeneratorNode());
    Fwd::RenderContext context;
    // The limit for a time event lies between 19 and 20 hundredths. The last two events carry 500,
    // a time at which a time event leaves the state alone, so there it is the kind of event that
    // causes the reset.
    const struct {
        const char* what;
        int type;
        double time; // hundredths
        bool reset;
    } events[] = {
            {"a jump to 5 s", FXBase::EVENT_TIME, 500.0, false},
            {"a jump to 0.19 s", FXBase::EVENT_TIME, 19.0, true},
            {"a jump to 0.2 s", FXBase::EVENT_TIME, 20.0, false},
            {"out of range", FXBase::EVENT_OUTOFRANGE, 500.0, true},
            {"reset state", FXBase::EVENT_RESETSTATE, 500.0, true},
    };
    for (const auto& e : events) {
        // Without a device the follower still runs: the outputs are the offset.
        context.m_deltaTime = 1.0f / 60.0f;
        // Runs in every pass because the event before may have cleared the outputs; a single
        // update brings them back to the offset.
        fft->GetGeneratorNode().UpdateBands(&context);
        midi->GetGeneratorNode().UpdateNotes(&context);
        // These assertions fix the starting point. Without them a 0 left over from an earlier pass
        // could be taken for a reset.
        ASSERT_FLOAT_EQ(fft->GetGeneratorNode().GetBandState().output[3], 0.5f);
        ASSERT_FLOAT_EQ(midi->GetGeneratorNode().GetNoteState().output[100], 0.5f);
        std::unique_ptr<FXBase::Event> event;
        // The handlers receive an event object of the matching class, so the table's number has to
        // be turned into one here.
        if (e.type == FXBase::EVENT_TIME) event = std::make_unique<FXBase::TimeEvent>();
        else if (e.type == FXBase::EVENT_OUTOFRANGE) event = std::make_unique<FXBase::OutOfRangeEvent>();
        else event = std::make_unique<FXBase::ResetStateEvent>();
        event->SetTime(e.time);
        fft->OnEvent(*event);
        midi->OnEvent(*event);
        // Compared exactly: a reset must leave a true zero, and an event without a reset must not
        // touch the output at all.
        EXPECT_EQ(fft->GetGeneratorNode().GetBandState().output[3], e.reset ? 0.0f : 0.5f) << e.what;
        EXPECT_EQ(midi->GetGeneratorNode().GetNoteState().output[100], e.reset ? 0.0f : 0.5f) << e.what;
    }
}

} // namespace
