// The modifier node types fed by live sources: "Sound Modifier" (band
// presets, the events that restart its analysis, its answers), "OSC
// Modifier" and "OSC Text String" (fed through the OSC handler as its
// listener feeds it) and "MIDI Modifier" (the device slots, learning from a
// message announced on another thread, recording and playing back).
#include "NodeTypeDocumentTest.h"

#include "core/math/Keyframe.h"
#include "core/system/MIDIHandler.h"
#include "core/system/MIDIOutputDevice.h"
#include "core/system/MIDIPorts.h"
#include "core/system/OscHandler.h"
#include "core/system/Ref.h"
#include "fwdfx/modifiers/FwdBeatModifierNode.h"
#include "fwdfx/modifiers/FwdMIDIModifierNode.h"
#include "fwdfx/modifiers/FwdOSCModifierNode.h"
#include "fwdfx/modifiers/FwdOSCTextStringNode.h"
#include "fwdfx/RegisterPlugin.h"
#include "fxbase/application/Document.h"
#include "fxbase/application/Event.h"
#include "fxbase/application/Factory.h"
#include "fxbase/application/PropertyRequest.h"
#include "fxbase/application/UpdateContext.h"
#include "fxbase/property/PropertyGroup.h"
#include "fxbase/property/PropertyNumber.h"
#include "scenegraph/RenderContext.h"
#include "support/JackServer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

using namespace Tessarine;
using namespace Tessarine::FwdFX;
namespace SG = Tessarine::Scenegraph;
using Request = FXBase::PropertyRequest;

namespace {

// The same id string serves two ways in: the plugin factory's CreateEffect, and the effect element
// of a document that LoadLive loads.
constexpr const char* kLiveSoundClassId = "5CE1279E-84B8-4647-A833-2FCD83D5A410";
constexpr const char* kLiveOscClassId = "8209A501-5B80-4f56-9F7B-048C8EEBD21D";
constexpr const char* kLiveOscTextClassId = "14E4B04F-D83F-45F2-B1BD-8BE60BE0798E";
constexpr const char* kLiveMidiClassId = "D65B201A-6C39-4121-8ABF-D1B907FE801A";
constexpr const char* kLiveAttributes = "Attributes";

// The value is given as text because it goes straight into the document's markup; numbers reach
// the node by way of the document loader, not by a setter.
std::string LivePrp(const std::string& name, const std::string& value, int channels = 1)
{
    return TessTest::NumberPrp(name, value, channels);
}

// The name and value go into the markup unescaped, so a quote, an ampersand or an angle bracket in
// either would break the element.
std::string LiveTextPrp(const std::string& name, const std::string& value)
{
    return "<PRP name=\"" + name + "\" propertyType=\"0\" numChannels=\"1\" value=\"" + value + "\"/>";
}

// With no properties the Attributes group is written empty, and the node keeps the defaults it was
// constructed with.
std::string LiveDocument(const char* classId, const std::string& properties = "")
{
    return TessTest::LayerDocument(
        TessTest::EffectElement(classId, "<GRP name=\"Attributes\">" + properties + "</GRP>"));
}

// Null both when the group has no such property and when the property is not a number, since the
// cast then fails. Most callers dereference the result directly, so the name must match the
// registered one exactly.
FXBase::PropertyNumber* LiveNumber(FXBase::Node& node, const char* name)
{
    return dynamic_cast<FXBase::PropertyNumber*>(node.FindProperty(kLiveAttributes, name));
}

// Setting the channel is followed by an explicit OnPropertyChanged, because that notification is
// what the tests rely on to make the node act. A failed ASSERT leaves only this helper: the
// calling test records the failure and goes on.
void LiveSet(FXBase::Node& node, const char* name, float value)
{
    FXBase::PropertyNumber* property = LiveNumber(node, name);
    ASSERT_NE(property, nullptr) << name;
    property->SetChannelValue(value, 0);
    node.OnPropertyChanged(property);
}

// Takes hundredths of a second, while LiveDrive takes seconds: an update at 10.0 and a drive at
// 0.1f mean the same moment. Updating is what refreshes "Current Value", takes over a learned MIDI
// message and writes recorded keys.
void LiveUpdate(FXBase::Node& node, double hundredths)
{
    FXBase::UpdateContext context;
    context.m_localTime = context.m_globalTime = hundredths;
    node.Update(context);
}

// The modifier's value folded into a target of the given value by its
// operation at a time (seconds), as the scene does it.
float LiveDrive(SG::BaseModifierNode& node, float seconds, float target = 0.0f)
{
    // All the context's times get the same value, so the result does not depend on which of them a
    // node reads.
    SG::RenderContext context;
    context.m_time = context.m_absoluteTime = context.m_time2 = seconds;
    node.Evaluate(nullptr, &context);
    SG::Envelope envelope("Target", target);
    // The envelope is evaluated first so that it holds the target value when the modifier is
    // folded in. With "Operation" 3 the target is replaced, so 7.0 leaves no trace in the result;
    // with the default 0 and a silent modifier, a target of 2.0 stays 2.0.
    envelope.Evaluate(seconds);
    node.ApplyToEnvelope(&context, nullptr, &envelope, seconds, false);
    return envelope.GetValue();
}

// Base of the fixtures below: those for OSC and MIDI add a handler to it, and the sound tests use
// it as it is.
class LiveModifierTest : public TessTest::NodeTypeDocumentTest {
protected:
    // The document's only node after its first update (time bar, switch on).
    template <class T> T* LoadLive(const char* classId, const std::string& properties = "")
    {
        // A failed load comes back as null without an update, so each caller asserts on the
        // pointer before using it.
        T* node = LoadNode<T>(LiveDocument(classId, properties));
        if (node) LiveUpdate(*node, 0.0);
        return node;
    }
};

// --- the types' property sets ---------------------------------------------------

TEST_F(LiveModifierTest, EachTypeRegistersItsPropertiesInOrderAndIsCreatable)
{
    // Comparing text checks the kind of a property along with its default: a float prints with six
    // decimals ("1.000000"), a whole number or switch without any ("1").
    struct Expected {
        const char* name;
        std::string value; // as text
    };
    struct Type {
        const char* classId;
        const char* name;
        std::vector<Expected> properties;
    };
    // The order inside each list is part of the expectation, as entry i is compared with the
    // group's property i. The default "Band EQ" has its weight on band 0 alone, which agrees with
    // the default "Frequency Band" of 0.
    const std::vector<Type> types = {
        {kLiveSoundClassId,
         "Sound Modifier",
         {{"Current Value", "0.000000"},     {"Blend Amount", "1.000000"},   {"Sound", "0"},
          {"Looping", "1"},                  {"Operation", "0"},             {"Restore Values", "1"},
          {"Channel", "0"},
          {"Band EQ", "1.000000,0.000000,0.000000,0.000000,0.000000,0.000000,0.000000,0.000000,0.000000,0.000000,"
                      "0.000000,0.000000,0.000000,0.000000,0.000000,0.000000"},
          {"Frequency Band", "0"},           {"Time Offset", "0.000000"},    {"Change Threshold", "0.000000"},
          {"Attack", "0.500000"},            {"Decay", "0.500000"},          {"Min Value", "0.000000"},
          {"Max Value", "1.000000"},         {"Max Clamp", "100.000000"},    {"Spikiness", "1.000000"},
          {"Scale", "1.000000"},             {"Offset", "0.000000"},         {"Smoothness", "0.000000"},
          {"Waveform", "0"}}},
        {kLiveOscClassId,
         "OSC Modifier",
         {{"Current Value", "0.000000"}, {"OSC Channel Name", ""}, {"OSC Channel Value Index", "0"},
          {"Scale", "1.000000"}, {"Offset", "0.000000"}, {"Operation", "0"}}},
        {kLiveOscTextClassId, "OSC Text String", {{"OSC Channel Name", ""}}},
        {kLiveMidiClassId,
         "MIDI Modifier",
         {{"Current Value", "0.000000"}, {"Device", "0"}, {"Channel", "0"}, {"CC", "0"},
          {"Use Recorded Value", "0"}, {"Listen For Channel/CC", "0"}, {"Recording..", "0"},
          {"Scale", "1.000000"}, {"Offset", "0.000000"}, {"Operation", "0"}, {"Recorded Value", "0.000000"}}},
    };
    // The nodes come from the factory alone, with no document and no Activate call, so the values
    // compared are those set at construction.
    FXBase::Factory factory;
    RegisterPlugin(&factory);
    for (const Type& type : types) {
        SCOPED_TRACE(type.name);
        Core::Ref<FXBase::Node> node(factory.CreateEffect(type.classId));
        ASSERT_NE(node.Get(), nullptr);
        EXPECT_EQ(node->GetName(), type.name);
        auto* modifier = dynamic_cast<FwdBaseModifier*>(node.Get());
        ASSERT_NE(modifier, nullptr);
        EXPECT_STREQ(modifier->GetTypeName(), type.name);
        EXPECT_EQ(modifier->GetDescriptor().m_group, "Modifiers");
        FXBase::PropertyGroup* group = node->FindGroup(kLiveAttributes);
        ASSERT_NE(group, nullptr);
        // This must stop the test on a mismatch: the loop below indexes the group by the length of
        // the expected list.
        ASSERT_EQ(size_t(group->GetNumProperties()), type.properties.size());
        for (size_t i = 0; i < type.properties.size(); ++i) {
            FXBase::Property* property = group->GetProperty(int32_t(i));
            EXPECT_EQ(property->GetName(), type.properties[i].name);
            std::string text;
            property->ToString(text);
            EXPECT_EQ(text, type.properties[i].value) << type.properties[i].name;
        }
        // "OSC Text String" has no "Current Value", so for that type the lookup finds nothing and
        // IsOutputProperty has to answer false for a null property.
        const bool hasOutput = std::string(type.name) != "OSC Text String";
        EXPECT_EQ(modifier->IsOutputProperty(node->FindProperty(kLiveAttributes, "Current Value")), hasOutput);
    }
}

// --- sound --------------------------------------------------------------------------

TEST_F(LiveModifierTest, SoundFrequencyBandWritesItsPresetIntoBandEQAndTheRuntimeNode)
{
    struct Case {
        int band;
        std::vector<float> weights;
    };
    // Bands 0 to 15 put a single weight of 1 on their own index. 16 to 18 are groups with soft
    // edges: 17 has full weight on 6 to 8, then 0.5 on 5 and 9, and 0.2 on 4 and 10.
    const std::vector<Case> cases = {
        {0, {1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {7, {0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0}},
        {15, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1}},
        {16, {1, 1, 1, 0.5f, 0.2f, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {17, {0, 0, 0, 0, 0.2f, 0.5f, 1, 1, 1, 0.5f, 0.2f, 0, 0, 0, 0, 0}},
        {18, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0.2f, 0.5f, 1, 1, 1, 1}},
        // The waveform, and values outside the list, clear every weight.
        {-1, std::vector<float>(16, 0.0f)},
        {40, std::vector<float>(16, 0.0f)},
        {-9, std::vector<float>(16, 0.0f)},
        {19, std::vector<float>(16, 0.0f)},
    };
    auto* node = LoadLive<FwdBeatModifierNode>(kLiveSoundClassId);
    ASSERT_NE(node, nullptr);
    FXBase::PropertyNumber* bands = LiveNumber(*node, "Band EQ");
    ASSERT_NE(bands, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE("band " + std::to_string(c.band));
        // From a hand-drawn curve: every weight is rewritten.
        for (int i = 0; i < 16; ++i) bands->SetChannelValue(0.7f, i);
        // One notification has to update both copies of the curve, the editable "Band EQ" property
        // and the weights the run-time node works with; the loop below compares them separately.
        LiveSet(*node, "Frequency Band", float(c.band));
        for (int i = 0; i < 16; ++i) {
            EXPECT_FLOAT_EQ(bands->GetChannelValue(i), c.weights[size_t(i)]) << "weight " << i;
            EXPECT_FLOAT_EQ(node->GetModifierNode().m_bandWeights[i], c.weights[size_t(i)]) << "weight " << i;
        }
        // The band number itself is handed on unclamped: 40 and -9 arrive as they are, and only
        // the weights show that they select nothing.
        EXPECT_EQ(node->GetModifierNode().m_band, c.band);
    }
    // The run-time node reads the level of nothing: a band of 40 plays.
    EXPECT_FLOAT_EQ(LiveDrive(node->GetModifierNode(), 0.5f, 2.0f), 2.0f);
}

// The node is built directly, so the test decides when Activate runs. A band change before that
// leaves "Band EQ" alone, which keeps a curve that was set earlier from being overwritten.
TEST_F(LiveModifierTest, SoundBandPresetIsWrittenOnlyOnceTheNodeIsInitialised)
{
    Core::Ref<FwdBeatModifierNode> node(new FwdBeatModifierNode());
    LiveSet(*node, "Frequency Band", 17);
    // Still the default curve, 1 on weight 0. Had preset 17 been written, weight 0 would be 0 and
    // weight 6 would be 1.
    EXPECT_FLOAT_EQ(LiveNumber(*node, "Band EQ")->GetChannelValue(0), 1.0f);
    EXPECT_FLOAT_EQ(LiveNumber(*node, "Band EQ")->GetChannelValue(6), 0.0f);
    ASSERT_TRUE(node->Activate());
    // Activation carries the band over to the run-time node, though the preset has not been
    // written at this point.
    EXPECT_EQ(node->GetModifierNode().m_band, 17);
    // The value is the same as before; it is the notification, now on an activated node, that
    // writes the preset, not a difference in value.
    LiveSet(*node, "Frequency Band", 17);
    EXPECT_FLOAT_EQ(LiveNumber(*node, "Band EQ")->GetChannelValue(0), 0.0f);
    EXPECT_FLOAT_EQ(LiveNumber(*node, "Band EQ")->GetChannelValue(6), 1.0f);
}

TEST_F(LiveModifierTest, SoundAnalysisRestartsNearTheStartOutOfRangeAndOnReset)
{
    auto* node = LoadLive<FwdBeatModifierNode>(kLiveSoundClassId);
    ASSERT_NE(node, nullptr);
    FXBase::TimeEvent early, late;
    // Event times are in hundredths of a second. 15.0 restarts the analysis and 25.0 does not, so
    // the limit for "near the start" lies between the two.
    early.SetTime(15.0);
    late.SetTime(25.0);
    FXBase::OutOfRangeEvent outOfRange;
    FXBase::ResetStateEvent reset;
    FXBase::StopEvent stop;
    FXBase::TimeLoopedEvent looped;
    // The table keeps pointers to the events above, which live on the stack for the whole test.
    const struct {
        const char* what;
        FXBase::Event* event;
        bool resets;
    } cases[] = {
        {"time 0.15 s", &early, true}, {"time 0.25 s", &late, false}, {"out of range", &outOfRange, true},
        {"reset state", &reset, true}, {"stop", &stop, false},        {"time looped", &looped, false},
    };
    for (const auto& c : cases) {
        SG::FFTModifierNode& runtime = node->GetModifierNode();
        // The state is filled again before each event, so that a reset caused by an earlier row
        // cannot make a later one look like a reset.
        runtime.m_state.accumulatedMotion = 3.0f;
        runtime.m_state.follower = 0.5f;
        runtime.m_state.output = 3.0f;
        node->OnEvent(*c.event);
        // A restart counts only when both the output and the follower are back at zero. For the
        // rows that must not reset, at least one of them has to keep its value.
        EXPECT_EQ(runtime.m_state.output == 0.0f && runtime.m_state.follower == 0.0f, c.resets) << c.what;
    }
}

TEST_F(LiveModifierTest, SoundAnswersAboutItsProperties)
{
    auto* node = LoadLive<FwdBeatModifierNode>(kLiveSoundClassId);
    ASSERT_NE(node, nullptr);
    // Expectations are used here rather than assertions, since a GoogleTest ASSERT cannot appear
    // in a function that returns a value. The request is both question and answer:
    // DescribeProperty fills its fields, and the filled copy is returned for checking.
    auto ask = [&](int32_t code, const char* name) {
        Request request(code, node->FindProperty(kLiveAttributes, name));
        EXPECT_NE(request.m_property, nullptr) << name;
        EXPECT_TRUE(node->DescribeProperty(request)) << name << " request " << code;
        return request;
    };
    const Request bands = ask(Request::REQUEST_LIST_ENTRIES, "Frequency Band");
    // One entry for the waveform, sixteen single bands and three groups make 20. As the list
    // starts at -1, an entry's index is its value plus one: "Band 15" sits at 16 and "Bass Bands",
    // value 16, at 17.
    ASSERT_EQ(bands.m_listEntries.size(), 20u);
    EXPECT_EQ(bands.m_listEntries.front().m_value, -1);
    EXPECT_EQ(bands.m_listEntries.front().m_displayText, "Waveform");
    EXPECT_EQ(bands.m_listEntries[16].m_displayText, "Band 15");
    EXPECT_EQ(bands.m_listEntries[17].m_value, 16);
    EXPECT_EQ(bands.m_listEntries[17].m_displayText, "Bass Bands");
    EXPECT_EQ(bands.m_listEntries[19].m_displayText, "Treble Bands");
    const Request channels = ask(Request::REQUEST_LIST_ENTRIES, "Channel");
    ASSERT_EQ(channels.m_listEntries.size(), 3u);
    EXPECT_EQ(channels.m_listEntries[2].m_displayText, "Right");

    // Each kind of request fills its own field of the answer, so every row brings a check that
    // reads just the field belonging to its code.
    const struct {
        int32_t code;
        const char* name;
        std::function<void(const Request&)> check;
    } rows[] = {
        {Request::REQUEST_WIDGET_KIND, "Waveform", [](const Request& r) { EXPECT_EQ(r.m_widgetKind, 10); }},
        {Request::REQUEST_WIDGET_KIND, "Band EQ", [](const Request& r) { EXPECT_EQ(r.m_widgetKind, 11); }},
        {Request::REQUEST_WIDGET_KIND, "Frequency Band", [](const Request& r) { EXPECT_EQ(r.m_widgetKind, 3); }},
        {Request::REQUEST_WIDGET_KIND, "Looping", [](const Request& r) { EXPECT_EQ(r.m_widgetKind, 7); }},
        {Request::REQUEST_ANIMATABLE, "Band EQ", [](const Request& r) { EXPECT_FALSE(r.m_animatable); }},
        {Request::REQUEST_ANIMATABLE, "Operation", [](const Request& r) { EXPECT_FALSE(r.m_animatable); }},
        {Request::REQUEST_RANGE, "Frequency Band",
         [](const Request& r) {
             EXPECT_FLOAT_EQ(r.m_rangeMin, 0.0f);
             EXPECT_FLOAT_EQ(r.m_rangeMax, 28.0f);
         }},
        {Request::REQUEST_RESOURCE_TYPES, "Sound",
         [](const Request& r) {
             ASSERT_EQ(r.m_allowedResourceTypes.size(), 1u);
             EXPECT_EQ(r.m_allowedResourceTypes[0], "16C5111F-1E64-483f-9D96-159B8041E2E9");
         }},
        {Request::REQUEST_READ_ONLY, "Current Value", [](const Request& r) { EXPECT_TRUE(r.m_readOnly); }},
        {Request::REQUEST_ENABLED, "Band EQ", [](const Request& r) { EXPECT_TRUE(r.m_enabled); }},
    };
    // The rows run with "Frequency Band" still at its default 0. The row expecting "Band EQ" to be
    // enabled depends on that, and so has to run before the band is set to -1 below.
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(row.name) + " request " + std::to_string(row.code));
        row.check(ask(row.code, row.name));
    }
    // The equaliser is greyed out while the waveform is followed.
    LiveSet(*node, "Frequency Band", -1);
    // The same question was answered with true in the table above; the answer follows the current
    // band and is not fixed per property.
    EXPECT_FALSE(ask(Request::REQUEST_ENABLED, "Band EQ").m_enabled);
    // Without a sound the preview is flat at the offset.
    Request preview(Request::REQUEST_SAMPLES, node->FindProperty(kLiveAttributes, "Waveform"));
    // The time window is an input and must be filled in before the request is made, which is why
    // this request is built by hand instead of through ask.
    preview.m_sampleStart = 0.0;
    preview.m_sampleEnd = 2.0;
    ASSERT_TRUE(node->DescribeProperty(preview));
    // The size is asserted first because back() on an empty vector is undefined. The last sample
    // is then compared with the default "Offset" of 0.
    ASSERT_EQ(preview.m_samples.size(), 1000u);
    EXPECT_FLOAT_EQ(preview.m_samples.back(), 0.0f);
}

// --- OSC ------------------------------------------------------------------------------

// The handler as its listener thread feeds it: a message (or a text) at
// an address arrives, and the frame's swap makes it readable.
class LiveOscTest : public LiveModifierTest {
protected:
    // The base fixture is set up first; the handler is switched on before any test loads a node.
    void SetUp() override
    {
        LiveModifierTest::SetUp();
        m_osc.SetActive(true);
    }
    // Both steps are needed for a node to see the message: receiving stores it, and only the swap
    // puts it on the side that nodes read.
    void Arrive(const char* address, std::vector<Core::OscHandler::Argument> arguments)
    {
        m_osc.ReceiveMessage(address, arguments.data(), int32_t(arguments.size()));
        m_osc.SwapBuffers();
    }
    // A frame in which nothing arrived: the buffers are swapped without a message received before.
    void Quiet() { m_osc.SwapBuffers(); }

    // The tests never pass the handler to a node; nodes find it by themselves. It therefore has to
    // exist before a node is loaded or given a name, which holds because it is a member of the
    // fixture.
    Core::OscHandler m_osc;
};

// The steps run on one node and build on each other, since several of them check what remains of
// an earlier message.
TEST_F(LiveOscTest, OscModifierTakesTheIndexedArgumentScaledAndOffset)
{
    auto* node = LoadLive<FwdOSCModifierNode>(
        kLiveOscClassId, LiveTextPrp("OSC Channel Name", "/tess/box") + LivePrp("Operation", "3"));
    ASSERT_NE(node, nullptr);
    // Loading the document is enough to register the address; no message or drive has happened
    // yet.
    EXPECT_TRUE(m_osc.IsRegistered("/tess/box"));
    SG::OSCModifierNode& runtime = node->GetModifierNode();
    using H = Core::OscHandler;
    // The result is the argument times scale plus offset, with integers first divided by 127: 127
    // gives 1.0, and 1.0 * 2 + 0.25 = 2.25. What is kept between messages is the unscaled
    // argument: in the sixth row, scale 1 and offset 0 turn the kept value back into 1.0, not
    // 2.25.
    const struct {
        const char* what;
        int index;
        std::vector<H::Argument> arguments; // empty: no message this frame
        float scale, offset, expected;
    } steps[] = {
        {"float", 0, {H::Float(0.5f), H::Int(127)}, 1, 0, 0.5f},
        {"integer over 127", 1, {H::Float(0.5f), H::Int(127)}, 1, 0, 1.0f},
        {"scaled and offset", 1, {H::Float(0.5f), H::Int(127)}, 2, 0.25f, 2.25f},
        {"index past the arguments keeps the value", 2, {H::Float(0.1f), H::Int(3)}, 2, 0.25f, 2.25f},
        {"negative index keeps it too", -1, {H::Float(0.1f)}, 2, 0.25f, 2.25f},
        {"no message keeps it", 0, {}, 1, 0, 1.0f},
        {"negative integer", 0, {H::Int(-127)}, 1, 0, -1.0f},
    };
    for (const auto& s : steps) {
        // Index, scale and offset are set before the message arrives, so each message is read with
        // its own row's settings.
        LiveSet(*node, "OSC Channel Value Index", float(s.index));
        LiveSet(*node, "Scale", s.scale);
        LiveSet(*node, "Offset", s.offset);
        if (s.arguments.empty())
            Quiet();
        else
            Arrive("/tess/box", s.arguments);
        EXPECT_FLOAT_EQ(LiveDrive(runtime, 0.1f, 7.0f), s.expected) << s.what;
    }
    // "Current Value" is written by the update, not by the drive. It shows the last row's -127 /
    // 127 = -1.
    LiveUpdate(*node, 10.0);
    EXPECT_EQ(node->FindProperty(kLiveAttributes, "Current Value")->GetValueText(), "-1.000000");

    // Another name takes effect at once; an empty one gives the offset.
    FXBase::Property* name = node->FindProperty(kLiveAttributes, "OSC Channel Name");
    // FromString changes only the property; the registration asserted below follows from the
    // notification after it.
    name->FromString("/tess/other");
    node->OnPropertyChanged(name);
    EXPECT_TRUE(m_osc.IsRegistered("/tess/other"));
    Arrive("/tess/other", {H::Float(0.75f)});
    EXPECT_FLOAT_EQ(LiveDrive(runtime, 0.1f), 0.75f);
    name->FromString("");
    node->OnPropertyChanged(name);
    LiveSet(*node, "Offset", 0.5f);
    // The message goes to the first address on purpose: 0.9 must not show up, as the node has left
    // that name. With no address the source counts as 0, and 0 * 1 + 0.5 leaves the offset.
    Arrive("/tess/box", {H::Float(0.9f)});
    EXPECT_FLOAT_EQ(LiveDrive(runtime, 0.1f), 0.5f);
}

TEST_F(LiveOscTest, OscNamesReachTheRuntimeNodesBeforeActivation)
{
    // Unlike the sound node's band preset, an OSC name does not wait for activation: the
    // notification alone registers it, for both OSC types.
    for (const char* classId : {kLiveOscClassId, kLiveOscTextClassId}) {
        SCOPED_TRACE(classId);
        FXBase::Factory factory;
        RegisterPlugin(&factory);
        Core::Ref<FXBase::Node> node(factory.CreateEffect(classId));
        ASSERT_NE(node.Get(), nullptr);
        // The class id makes the address different for each type, so the second pass cannot
        // succeed on the registration left by the first.
        const std::string address = std::string("/early/") + classId;
        FXBase::Property* name = node->FindProperty(kLiveAttributes, "OSC Channel Name");
        ASSERT_NE(name, nullptr);
        name->FromString(address);
        node->OnPropertyChanged(name);
        EXPECT_TRUE(m_osc.IsRegistered(address.c_str()));
    }
}

TEST_F(LiveOscTest, OscTextStringShowsTheLatestTextAtItsAddress)
{
    auto* node = LoadLive<FwdOSCTextStringNode>(kLiveOscTextClassId, LiveTextPrp("OSC Channel Name", "/tess/text"));
    ASSERT_NE(node, nullptr);
    SG::OSCTextStringNode& runtime = node->GetTextNode();
    // Before any text has arrived the node gives an empty string.
    EXPECT_EQ(std::u16string(runtime.GetText()), u"");
    // Texts have their own entry point next to ReceiveMessage, but become readable through the
    // same swap. They go in as narrow characters and are read back as UTF-16.
    m_osc.ReceiveString("/tess/text", "HELLO");
    m_osc.SwapBuffers();
    EXPECT_EQ(std::u16string(runtime.GetText()), u"HELLO");
    // It persists over frames without messages.
    m_osc.SwapBuffers();
    m_osc.SwapBuffers();
    EXPECT_EQ(std::u16string(runtime.GetText()), u"HELLO");
    // The new text is shorter than the old one, so this also shows that the text is replaced as a
    // whole and nothing of "HELLO" trails behind "BYE".
    m_osc.ReceiveString("/tess/text", "BYE");
    m_osc.SwapBuffers();
    EXPECT_EQ(std::u16string(runtime.GetText()), u"BYE");
}

// --- MIDI -----------------------------------------------------------------------------

class LiveMidiTest : public LiveModifierTest {
protected:
    void SetUp() override
    {
        LiveModifierTest::SetUp();
        // Gives the handler devices 0 to 3 without opening any port; the tests then write
        // controller values and announce messages for them directly.
        for (int i = 0; i < 4; ++i) m_midi.AddDevice();
    }
    // Must run before LoadLive: the map belongs to the settings of the opened document, and the
    // node's slot is translated through it.
    void OpenMapped()
    {
        Open();
        // Slots 0 to 3 hold devices 3, 2, 1, 0; the others device 9 (none).
        int32_t* map = m_engine->Get().GetSettings().m_midiMap;
        // The reversed order gives no slot the device of the same number (0 to 3, 1 to 2, 2 to 1,
        // 3 to 0), so taking a slot for a device, or the reverse, changes the result.
        for (int32_t slot = 0; slot < FwdMIDIModifierNode::kNumSlots; ++slot) map[slot] = slot < 4 ? 3 - slot : 9;
    }
    // A message announced as the input's thread does.
    void AnnounceFromInputThread(int32_t device, uint8_t status, uint8_t data1, uint8_t data2)
    {
        // Only the channel is kept from the status byte: 0xB5 & 0x0F is 5. Joining at once means
        // the announcement is complete before the test continues, while the listener has still
        // been called on a thread other than the one that updates the node.
        std::thread input([&] { m_midi.NotifyListeners(device, status & 0x0F, data1, data2); });
        input.join();
    }
    // Collects time and first channel of each key by following the track's linked list, so the
    // order is the track's own. Times are whole hundredths. A property without a track yields no
    // keys, and the vector is cleared first so that it can be reused.
    size_t RecordedKeys(FXBase::Node& node, std::vector<std::pair<int32_t, float>>& keys)
    {
        keys.clear();
        FXBase::Property* recorded = node.FindProperty(kLiveAttributes, "Recorded Value");
        Core::Keyframe* track = recorded ? recorded->GetKeyframe() : nullptr;
        for (Core::KeyframeKey* key = track ? track->GetFirstKey() : nullptr; key; key = key->GetNext())
            keys.emplace_back(key->GetTime(), key->m_values[0]);
        return keys.size();
    }

    // As with the OSC handler, nodes find this one without being given it, so it has to be there
    // before they are loaded.
    Core::MIDIHandler m_midi;
};

TEST_F(LiveMidiTest, DeviceSlotsReadTheDocumentsMapAndEverythingElseTheDefault)
{
    OpenMapped();
    // Slots 0 to 7 answer with whatever the map holds, even the 9 that belongs to no device. Any
    // other number, negative or huge, gives the default device 0 without reaching into the map.
    const struct {
        int32_t slot, device;
    } cases[] = {
        {0, 3},      {3, 0},       {4, 9},        {7, 9},       {8, FwdMIDIModifierNode::kDefaultDevice},
        {65535, 0},  {-1, 0},      {-8, 0},       {INT_MIN, 0}, {INT_MAX, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FwdMIDIModifierNode::DeviceIndexOfSlot(c.slot), c.device) << "slot " << c.slot;

    // In a document: a controller on the default device reads through
    // "Device" -1 and 65535; slot 4 maps to no device and reads 0.
    m_midi.SetControllerValue(0, 2, 7, 0.25f);
    // The same channel and controller carry a different value on device 3, so the value read tells
    // which device was chosen: "0" goes through slot 0 to device 3 and gives 0.75, "3" goes to
    // device 0 and gives 0.25.
    m_midi.SetControllerValue(3, 2, 7, 0.75f);
    const struct {
        const char* device;
        float expected;
    } values[] = {{"-1", 0.25f}, {"65535", 0.25f}, {"0", 0.75f}, {"3", 0.25f}, {"4", 0.0f}, {"40", 0.25f}};
    // Each row starts from a newly opened document, because LoadLive works with the only node in
    // it, and the map has to be written again after each opening.
    for (const auto& v : values) {
        OpenMapped();
        // Guards the precondition: if the map had not taken effect, the rows below would fail for
        // a reason unrelated to the node.
        for (int32_t i = 0; i < FwdMIDIModifierNode::kNumSlots; ++i)
            ASSERT_EQ(m_engine->Get().GetSettings().m_midiMap[i], i < 4 ? 3 - i : 9);
        auto* node = LoadLive<FwdMIDIModifierNode>(
            kLiveMidiClassId, LivePrp("Device", v.device) + LivePrp("Channel", "2") + LivePrp("CC", "7") +
                                  LivePrp("Operation", "3"));
        ASSERT_NE(node, nullptr);
        EXPECT_FLOAT_EQ(LiveDrive(node->GetModifierNode(), 0.1f, 5.0f), v.expected) << "device " << v.device;
    }
}

TEST_F(LiveMidiTest, ControllerOutsideTheTablesReadsZero)
{
    // Channel 15 and controller 127 are the last valid pair. It holds a value, so the rows one
    // step outside in either direction must give 0 and not this entry.
    m_midi.SetControllerValue(0, 15, 127, 0.5f);
    const struct {
        const char* channel;
        const char* controller;
        float expected;
    } cases[] = {{"15", "127", 0.5f}, {"16", "127", 0}, {"-1", "0", 0}, {"15", "128", 0}, {"0", "-5", 0}};
    for (const auto& c : cases) {
        Open();
        auto* node = LoadLive<FwdMIDIModifierNode>(
            kLiveMidiClassId,
            LivePrp("Channel", c.channel) + LivePrp("CC", c.controller) + LivePrp("Operation", "3"));
        ASSERT_NE(node, nullptr);
        EXPECT_FLOAT_EQ(LiveDrive(node->GetModifierNode(), 0.1f, 5.0f), c.expected)
            << c.channel << " " << c.controller;
    }
}

TEST_F(LiveMidiTest, CurrentValueShowsTheControllerBeforeScaleAndOffset)
{
    auto* node = LoadLive<FwdMIDIModifierNode>(
        kLiveMidiClassId, LivePrp("Channel", "1") + LivePrp("CC", "64") + LivePrp("Scale", "2") +
                              LivePrp("Offset", "0.5") + LivePrp("Operation", "3"));
    ASSERT_NE(node, nullptr);
    m_midi.SetControllerValue(0, 1, 64, 0.25f);
    // 0.25 * 2 + 0.5 = 1.0 is what drives the target, while the property read below shows the bare
    // 0.25.
    EXPECT_FLOAT_EQ(LiveDrive(node->GetModifierNode(), 0.1f), 1.0f);
    LiveUpdate(*node, 10.0);
    EXPECT_EQ(node->FindProperty(kLiveAttributes, "Current Value")->GetValueText(), "0.250000");
}

TEST_F(LiveMidiTest, ListeningLearnsSlotChannelAndControllerFromTheNextMessageAndStops)
{
    OpenMapped();
    auto* node = LoadLive<FwdMIDIModifierNode>(kLiveMidiClassId, LivePrp("Operation", "3"));
    ASSERT_NE(node, nullptr);
    // Before the button nothing is learned.
    AnnounceFromInputThread(1, 0xB5, 0x10, 0x7F);
    LiveUpdate(*node, 1.0);
    // Had the message been learned, the channel would be 5.
    EXPECT_EQ(LiveNumber(*node, "Channel")->GetChannelValue(0), 0.0f);

    LiveSet(*node, "Listen For Channel/CC", 1);
    // Controller 7 at 0x40 on channel 3 of handler device 2 (slot 1).
    AnnounceFromInputThread(2, 0xB3, 0x07, 0x40);
    // The message came in on another thread; the test looks at the properties only after this
    // update, which is where the learned values are taken over.
    LiveUpdate(*node, 2.0);
    // The message names a handler device, but the property holds a slot. Device 2 is found in slot
    // 1, as 3 - 1 = 2.
    EXPECT_EQ(LiveNumber(*node, "Device")->GetChannelValue(0), 1.0f);
    EXPECT_EQ(LiveNumber(*node, "Channel")->GetChannelValue(0), 3.0f);
    EXPECT_EQ(LiveNumber(*node, "CC")->GetChannelValue(0), 7.0f);
    // The run-time node gets the handler's device number, so it holds 2 where the property holds
    // 1.
    EXPECT_EQ(node->GetModifierNode().m_device, 2);
    EXPECT_EQ(node->GetModifierNode().m_channel, 3);
    EXPECT_EQ(node->GetModifierNode().m_controller, 7);
    // Announcing a message informs the listeners only; the value the node reads comes from the
    // handler's tables and is set separately here.
    m_midi.SetControllerValue(2, 3, 7, 0x40 / 127.0f);
    EXPECT_FLOAT_EQ(LiveDrive(node->GetModifierNode(), 0.1f), 0x40 / 127.0f);

    // Learning ended: a later message changes nothing.
    AnnounceFromInputThread(0, 0xB9, 0x01, 0x00);
    // The update would have taken over channel 9 if the node were still listening.
    LiveUpdate(*node, 3.0);
    EXPECT_EQ(LiveNumber(*node, "Channel")->GetChannelValue(0), 3.0f);

    // A device no slot holds is learned as its handler index.
    LiveSet(*node, "Listen For Channel/CC", 1);
    // The button had to be set again, since the first learned message ended listening. The map
    // holds only 0 to 3 and 9, so no slot leads to device 7.
    AnnounceFromInputThread(7, 0xB0, 0x02, 0x01);
    LiveUpdate(*node, 4.0);
    EXPECT_EQ(LiveNumber(*node, "Device")->GetChannelValue(0), 7.0f);
    EXPECT_EQ(LiveNumber(*node, "CC")->GetChannelValue(0), 2.0f);
}

// The message is the one that is learned in the test above; here Activate is never called, so the
// switch has no effect and "CC" stays 0.
TEST_F(LiveMidiTest, ListeningNeedsAnActivatedNode)
{
    Core::Ref<FwdMIDIModifierNode> node(new FwdMIDIModifierNode());
    LiveSet(*node, "Listen For Channel/CC", 1);
    AnnounceFromInputThread(2, 0xB3, 0x07, 0x40);
    LiveUpdate(*node, 1.0);
    EXPECT_EQ(LiveNumber(*node, "CC")->GetChannelValue(0), 0.0f);
}

TEST_F(LiveMidiTest, RecordingKeysEveryMoveOnceAHundredthAndPlaysItBack)
{
    auto* node = LoadLive<FwdMIDIModifierNode>(
        kLiveMidiClassId, LivePrp("CC", "7") + LivePrp("Operation", "3") + LivePrp("Scale", "2"));
    ASSERT_NE(node, nullptr);
    std::vector<std::pair<int32_t, float>> keys;
    LiveSet(*node, "Recording..", 1);
    // The key time is the update time cut down to whole hundredths: 40.2 and 40.7 both give 40, so
    // the later value replaces the earlier. Rounding would have put the second at 41.
    const struct {
        double time; // hundredths
        float controller;
        std::vector<std::pair<int32_t, float>> keys; // after the frame
        const char* what;
    } frames[] = {
        {10.0, 0.0f, {{10, 0.0f}}, "the first reading is a key"},
        {20.0, 0.0f, {{10, 0.0f}}, "no move, no key"},
        {30.0, 0.00005f, {{10, 0.0f}}, "a move within a ten-thousandth is none"},
        {40.2, 0.5f, {{10, 0.0f}, {40, 0.5f}}, "a move"},
        {40.7, 0.75f, {{10, 0.0f}, {40, 0.75f}}, "in the same hundredth: the key is overwritten"},
        {60.0, 0.25f, {{10, 0.0f}, {40, 0.75f}, {60, 0.25f}}, "another"},
    };
    for (const auto& f : frames) {
        // The controller is set before the update because recording samples it there. The keys
        // hold the bare controller value: "Scale" is 2, yet 0.5 is stored as 0.5.
        m_midi.SetControllerValue(0, 0, 7, f.controller);
        LiveUpdate(*node, f.time);
        RecordedKeys(*node, keys);
        EXPECT_EQ(keys.size(), f.keys.size()) << f.what;
        // The size check above does not stop the test, so the loop runs only over the keys that
        // both lists have.
        for (size_t i = 0; i < std::min(keys.size(), f.keys.size()); ++i) {
            EXPECT_EQ(keys[i].first, f.keys[i].first) << f.what;
            EXPECT_FLOAT_EQ(keys[i].second, f.keys[i].second) << f.what;
        }
    }
    LiveSet(*node, "Recording..", 0);

    // Playback follows the keys (linear between them), whatever the controller says.
    m_midi.SetControllerValue(0, 0, 7, 1.0f);
    LiveSet(*node, "Use Recorded Value", 1);
    // Scale is applied on playback. 0.25 s lies halfway between the keys at 10 and 40: (0 + 0.75)
    // / 2 * 2 = 0.75. 0.5 s lies halfway between 40 and 60: (0.75 + 0.25) / 2 * 2 = 1.0. After the
    // last key its value holds: 0.25 * 2 = 0.5.
    const struct {
        float seconds, expected;
    } playback[] = {{0.1f, 0.0f}, {0.25f, 0.75f}, {0.4f, 1.5f}, {0.5f, 1.0f}, {0.6f, 0.5f}, {2.0f, 0.5f}};
    for (const auto& p : playback)
        EXPECT_NEAR(LiveDrive(node->GetModifierNode(), p.seconds), p.expected, 1e-4) << p.seconds;
    LiveSet(*node, "Use Recorded Value", 0);
    // Back on the live controller, which was set to 1.0 before playback: 1.0 * 2 = 2.0. The
    // recording would have given 1.5 at this time.
    EXPECT_FLOAT_EQ(LiveDrive(node->GetModifierNode(), 0.4f), 2.0f);

    // A new recording drops the old one, and its first reading is a key again.
    LiveSet(*node, "Recording..", 1);
    // The old keys go as soon as the switch is set, before any update has run.
    EXPECT_EQ(RecordedKeys(*node, keys), 0u);
    LiveSet(*node, "Use Recorded Value", 1);
    // Playing back an empty recording gives 0, not the live controller's 1.0.
    EXPECT_FLOAT_EQ(LiveDrive(node->GetModifierNode(), 0.4f), 0.0f);
    LiveUpdate(*node, 70.0);
    // The controller has not moved since before the recording began, but the first reading is
    // stored regardless, so the track has a value to start from.
    EXPECT_EQ(RecordedKeys(*node, keys), 1u);
    EXPECT_FLOAT_EQ(LiveDrive(node->GetModifierNode(), 0.7f), 2.0f);
}

TEST_F(LiveMidiTest, DeviceListNamesEachSlotsDevice)
{
    OpenMapped();
    auto* node = LoadLive<FwdMIDIModifierNode>(kLiveMidiClassId);
    ASSERT_NE(node, nullptr);
    Request list(Request::REQUEST_LIST_ENTRIES, node->FindProperty(kLiveAttributes, "Device"));
    ASSERT_TRUE(node->DescribeProperty(list));
    // The default entry comes first and is followed by the eight slots, so slot n is found at
    // index n + 1.
    ASSERT_EQ(list.m_listEntries.size(), 9u);
    EXPECT_EQ(list.m_listEntries[0].m_value, 65535);
    EXPECT_EQ(list.m_listEntries[0].m_displayText, "<Default>");
    // Devices without a port have no name; slots 4 to 7 map to device 9.
    for (int32_t slot = 0; slot < 8; ++slot) {
        EXPECT_EQ(list.m_listEntries[size_t(slot) + 1].m_value, slot);
        EXPECT_EQ(list.m_listEntries[size_t(slot) + 1].m_displayText, slot < 4 ? "" : "<None>") << slot;
    }
    const struct {
        int32_t code;
        const char* name;
        int32_t widget;
    } widgets[] = {{Request::REQUEST_WIDGET_KIND, "Device", 3},
                   {Request::REQUEST_WIDGET_KIND, "Listen For Channel/CC", 8},
                   {Request::REQUEST_WIDGET_KIND, "Recording..", 7},
                   {Request::REQUEST_WIDGET_KIND, "Use Recorded Value", 7},
                   {Request::REQUEST_WIDGET_KIND, "Operation", 3}};
    for (const auto& w : widgets) {
        // Each answer is read from a request of its own, so a kind left over from the row before
        // cannot satisfy the check.
        Request request(w.code, node->FindProperty(kLiveAttributes, w.name));
        ASSERT_TRUE(node->DescribeProperty(request)) << w.name;
        EXPECT_EQ(request.m_widgetKind, w.widget) << w.name;
    }
}

// A keyboard of the test's own, a virtual port of the ALSA sequencer (or,
// where the machine has none, of a JACK server of the test's own): the
// bytes 0xB3 0x07 0x40 travel the handler's whole input path.
class LiveMidiPeerTest : public LiveModifierTest {
protected:
    // Sets up the sender before the test creates its handler. ALSA is preferred and JACK is used
    // only where ALSA is absent.
    void SetUp() override
    {
        LiveModifierTest::SetUp();
        if (!Core::MIDIPorts::IsSystemPresent(Core::MIDISystem::Alsa)) {
            // A machine with neither system skips the test, whereas a jackd that is installed but
            // does not start counts as a failure.
            if (TessTest::JackServer::FindJackd().empty())
                GTEST_SKIP() << "no ALSA sequencer and no jackd: no MIDI system to send through";
            m_jack = std::make_unique<TessTest::JackServer>("live-midi");
            ASSERT_TRUE(m_jack->IsReady()) << "jackd -d dummy did not start";
            m_system = Core::MIDISystem::Jack;
        }
        // The port has to be open before the test calls the handler's Init, as it is looked up
        // among the inputs found there.
        ASSERT_TRUE(m_keyboard.OpenVirtual(m_system, "tess-live-keys", "out"));
    }

    // Members are destroyed in reverse order, so the keyboard closes its port before the server it
    // may be connected to goes away.
    std::unique_ptr<TessTest::JackServer> m_jack;
    Core::MIDISystem m_system = Core::MIDISystem::Alsa;
    Core::MIDIOutputDevice m_keyboard;
};

TEST_F(LiveMidiPeerTest, ListeningLearnsFromAControllerMessageOfAVirtualPort)
{
    Core::MIDIHandler handler;
    // At least one input must be found, namely the virtual keyboard opened in SetUp; there may be
    // others.
    ASSERT_GE(handler.Init(), 1);
    int32_t device = -1;
    // The name is searched for as a part of the device name, since the system may add to it. If
    // several inputs match, the last one is taken.
    for (int32_t i = 0; i < handler.GetNumDevices(); ++i)
        if (handler.GetDeviceName(i).find("tess-live-keys") != std::string::npos) device = i;
    ASSERT_GE(device, 0) << "the keyboard's port is not among the inputs";
    // "Device" holds a slot number, and the check below expects it to equal the handler's index,
    // so that index has to lie within the slots. The document's map is left as it was opened.
    ASSERT_LT(device, FwdMIDIModifierNode::kNumSlots);

    auto* node = LoadLive<FwdMIDIModifierNode>(kLiveMidiClassId, LivePrp("Operation", "3"));
    ASSERT_NE(node, nullptr);
    LiveSet(*node, "Listen For Channel/CC", 1);
    // The handler's new connection carries messages from one of the
    // server's next cycles on: the message is sent again until it is heard.
    double time = 0.0;
    // Waits for at most 500 passes of 10 ms, about five seconds, and leaves as soon as controller
    // 7 is learned. The message goes out on every tenth pass; repeats are harmless because they
    // carry the same bytes.
    for (int i = 0; i < 500 && LiveNumber(*node, "CC")->GetChannelValue(0) != 7.0f; ++i) {
        if (i % 10 == 0) {
            // The three bytes are packed with the status lowest: 0xB3 | 0x07 << 8 | 0x40 << 16 is
            // 0x4007B3. The shifts bind tighter than the bitwise or, so no parentheses are needed.
            ASSERT_TRUE(m_keyboard.SendShortMessage(0xB3 | 0x07 << 8 | 0x40 << 16));
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        LiveUpdate(*node, time += 1.0);
    }
    EXPECT_EQ(LiveNumber(*node, "CC")->GetChannelValue(0), 7.0f);
    EXPECT_EQ(LiveNumber(*node, "Channel")->GetChannelValue(0), 3.0f);
    EXPECT_EQ(LiveNumber(*node, "Device")->GetChannelValue(0), float(device));

    // The tables have it a frame after it arrived; the node reads it.
    handler.Update();
    handler.Update();
    EXPECT_FLOAT_EQ(LiveDrive(node->GetModifierNode(), 0.1f), 0x40 / 127.0f);

    // Learning has stopped: the next controller reaches the tables only.
    ASSERT_TRUE(m_keyboard.SendShortMessage(0xB5 | 0x09 << 8 | 0x7F << 16));
    // Waiting on the handler's table proves that the message really arrived; without it, an
    // unchanged node could simply mean that nothing had been delivered yet.
    for (int i = 0; i < 500 && handler.GetControllerValue(device, 5, 9) == 0.0f; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        handler.Update();
    }
    // 0x7F is 127, and 127 / 127 gives 1.0.
    ASSERT_FLOAT_EQ(handler.GetControllerValue(device, 5, 9), 1.0f);
    // Gives the node one more update in which to take over the message; if it were still
    // listening, the checks below would find controller 9 and channel 5.
    LiveUpdate(*node, time + 1.0);
    EXPECT_EQ(LiveNumber(*node, "CC")->GetChannelValue(0), 7.0f);
    EXPECT_EQ(LiveNumber(*node, "Channel")->GetChannelValue(0), 3.0f);
}

} // namespace
