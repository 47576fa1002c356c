// The node types of the family that follow live sources and motion:
// "Speed Tracking Modifier", "Direction-Weighted Motion Modifier",
// "Proximity Modifier", "Motion Direction Follower", "Motion Predictor",
// "Video Sampler Modifier", "FPS Counter Value", "Colour", "Colour Correct
// Modifier", "Wheel Controller" and "Keyboard Modifier". Their property
// sets through a document, what reaches the run-time nodes, their answers
// about their properties, the events they act on (the keyboard's key with
// its Shift state, the speed tracker's resets) and bad values.
#include "NodeTypeDocumentTest.h"

#include "fwd/render/RenderContext.h"
#include "fwdfx/modifiers/FwdColourModifierNodes.h"
#include "fwdfx/modifiers/FwdFPSValueModifierNode.h"
#include "fwdfx/modifiers/FwdKeyboardModifierNode.h"
#include "fwdfx/modifiers/FwdMotionModifierNodes.h"
#include "fwdfx/modifiers/FwdVideoSamplerModifierNode.h"
#include "fxbase/application/BaseInputEvent.h"
#include "fxbase/application/Document.h"
#include "fxbase/application/Event.h"
#include "fxbase/application/PropertyRequest.h"
#include "fxbase/application/UpdateContext.h"
#include "fxbase/effect/SceneNodeOf.h"
#include "fxbase/property/PropertyGroup.h"
#include "fxbase/property/PropertyNumber.h"
#include "fxbase/property/PropertyString.h"
#include "platform/window/KeyboardLayout.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

using namespace Tessarine;
using namespace Tessarine::FwdFX;
namespace SG = Tessarine::Scenegraph;
using LiveRequest = FXBase::PropertyRequest;

namespace {

// Loads one modifier at a time from a small XML text built in memory and compares the document
// node with the scene-graph node behind it. The string helpers build the text, the fixture's Load
// parses it and runs a first update, and FXBase::SceneNodeOf or the node's own accessor leads to
// the run-time object whose envelopes and fields are then read. The class ids below choose the
// type to load and key the tables of expected properties, values and answers. The loops call Open
// before loading the next node, so a case does not work on the node of the case before it.
constexpr const char* kLiveSpeed = "7A53E78C-99A4-4BEB-AF90-1B1CFA131AD4";
constexpr const char* kLiveWeighted = "107DB63C-31AD-4853-AAA0-8951FAB21C7B";
constexpr const char* kLiveProximity = "51453988-3402-4B4D-A9FF-FBE48FA6E378";
constexpr const char* kLiveFollower = "2BEBD1A9-8B65-458F-BB67-571FCF95F7B4";
constexpr const char* kLivePredictor = "6B5E31FC-2A9F-4E45-AD87-D0119CEFBAAE";
constexpr const char* kLiveSampler = "A043E3AF-FFAB-4A5F-AEDE-3A0BCB21EFA0";
constexpr const char* kLiveFps = "24205EA0-C468-45CF-9D6F-58DB12D9F3BF";
constexpr const char* kLiveColour = "95989942-468F-464A-AFAE-7B2E27B536E8";
constexpr const char* kLiveCorrect = "9CD4016F-6B82-47A9-A602-C0C287BFD219";
constexpr const char* kLiveWheel = "B3051613-68CA-488f-B276-D13C3C383357";
constexpr const char* kLiveKeyboard = "27D82072-E52B-447D-8F19-B57FAEE5E54D";

constexpr const char* kLiveAttributes = "Attributes";
constexpr const char* kLiveTransform = "Transform";

// Kind 1 with one channel is the usual number; the "Key" text passes kind 0 and a colour passes
// kind 1 with 4 channels, which gives numChannels="4" and a comma-joined value. Name and value go
// into the attribute unescaped, so a caller must not pass quotes, ampersands or angle brackets.
std::string LivePrp(const std::string& name, const std::string& value, int kind = 1, int channels = 1)
{
    return "<PRP name=\"" + name + "\" propertyType=\"" + std::to_string(kind) + "\" numChannels=\"" +
           std::to_string(channels) + "\" value=\"" + value + "\"/>";
}

// The properties argument is finished markup, normally several LivePrp results joined together,
// and is placed between the tags unchanged. An empty string gives a group element with nothing in
// it.
std::string LiveGroup(const char* name, const std::string& properties)
{
    return std::string("<GRP name=\"") + name + "\">" + properties + "</GRP>";
}

// The groups argument may be empty, which leaves an empty PropertyManager, so the node keeps the
// defaults it registered. The name "Driver" is fixed here and checked again by the registration
// test, so the two must change together.
std::string LiveDocument(const char* classId, const std::string& groups)
{
    return TessTest::LayerDocument(std::string("<Effect classId=\"") + classId +
                                   "\" name=\"Driver\" guid=\"MOD\" rect=\"0 0 130 22\">\n<Time><Segment start=\"0\" "
                                   "end=\"1000\"/></Time>\n<PropertyManager>" +
                                   groups + "</PropertyManager>\n</Effect>\n");
}

// Local and global time are given the same value, so the node sees no offset between its own time
// and the document's. The unit is hundredths of a second: 3.3 is about one frame at 30 frames a
// second.
void LiveUpdate(FXBase::Node& node, double hundredths)
{
    FXBase::UpdateContext context;
    context.m_localTime = context.m_globalTime = hundredths;
    node.Update(context);
}

class LiveModifierInDocument : public TessTest::NodeTypeDocumentTest {
protected:
    // A failed load comes back as null without being updated, so callers assert on the result
    // before using it. Otherwise the node has had one update at time 0 when the test first sees
    // it. GoogleTest sets the fixture up once per test and not once per loop pass, which is why
    // the tests call Open themselves before this.
    FwdBaseModifier* Load(const char* classId, const std::string& groups = "")
    {
        auto* node = LoadNode<FwdBaseModifier>(LiveDocument(classId, groups));
        if (node) LiveUpdate(*node, 0.0);
        return node;
    }
};

// --- property sets -----------------------------------------------------------

struct LiveProperty {
    const char* group;
    const char* name;
    const char* value; // the default as text: a number, "1,1,1,1" or a string
};

struct LiveType {
    const char* classId;
    // Compared with the descriptor's name, while typeName is compared with GetTypeName. The two
    // differ for one entry: the catalogue has "Colour Correction Modifier" where the node answers
    // "Colour Correct Modifier".
    const char* name;     // the catalogue's
    const char* typeName; // the node type's own
    // The catalogue group from the descriptor, such as "Modifiers" or "Nodes"; it is unrelated to
    // the property group held in LiveProperty.
    const char* group;
    std::vector<LiveProperty> properties; // registration order, group by group
};

// The table is built on the first call and lives until the program ends, so the returned reference
// stays valid. Defaults are compared as text and must be written just as LiveValueText prints
// them: "1" and not "1.0". An empty property list, as for the follower, is itself an expectation,
// because the test then fails on the first property it finds.
const std::vector<LiveType>& LiveTypes()
{
    static const std::vector<LiveType> types = {
        {kLiveSpeed, "Speed Tracking Modifier", "Speed Tracking Modifier", "Modifiers",
         {{kLiveAttributes, "Scale", "1"}, {kLiveAttributes, "Smoothing", "0.7"}, {kLiveAttributes, "Decay", "1"},
          {kLiveAttributes, "Max Speed", "1"}, {kLiveAttributes, "Operation", "0"},
          {kLiveAttributes, "Restore Values", "1"}}},
        {kLiveWeighted, "Direction-Weighted Motion Modifier", "Direction-Weighted Motion Modifier", "Modifiers",
         {{kLiveAttributes, "Cone Angle", "90"}, {kLiveAttributes, "Scale", "1"}, {kLiveAttributes, "Smoothing", "0.7"},
          {kLiveAttributes, "Decay", "1"}, {kLiveAttributes, "Max Speed", "1"}, {kLiveAttributes, "Operation", "0"}}},
        {kLiveProximity, "Proximity Modifier", "Proximity Modifier", "Modifiers",
         {{kLiveAttributes, "Current Value", "0"}, {kLiveAttributes, "Blend Amount", "1"},
          {kLiveAttributes, "Scale", "1"}, {kLiveAttributes, "Operation", "0"},
          {kLiveAttributes, "Inner Distance", "0"}, {kLiveAttributes, "Outer Distance", "10"},
          {kLiveTransform, "Position X", "0"}, {kLiveTransform, "Position Y", "0"},
          {kLiveTransform, "Position Z", "0"}}},
        {kLiveFollower, "Motion Direction Follower", "Motion Direction Follower", "Nodes", {}},
        {kLivePredictor, "Motion Predictor", "Motion Predictor", "Nodes",
         {{kLiveAttributes, "Prediction Amount", "1"}, {kLiveAttributes, "Smoothing", "0.5"},
          {kLiveAttributes, "Max Step Size", "0.2"}}},
        {kLiveSampler, "Video Sampler Modifier", "Video Sampler Modifier", "Modifiers",
         {{kLiveAttributes, "Sample Location U", "0.5"}, {kLiveAttributes, "Sample Location V", "0.5"},
          {kLiveAttributes, "Smoothing", "0"}, {kLiveAttributes, "Scale", "1"}, {kLiveAttributes, "Operation", "0"},
          {kLiveAttributes, "Latency Mode", "0"}, {kLiveAttributes, "Location In Pixels", "0"}}},
        {kLiveFps, "FPS Counter Value", "FPS Counter Value", "Modifiers", {{kLiveAttributes, "Counter Mode", "0"}}},
        {kLiveColour, "Colour", "Colour", "WIP",
         {{kLiveAttributes, "Colour", "1,1,1,1"}, {kLiveAttributes, "Brightness", "1"}}},
        {kLiveCorrect, "Colour Correction Modifier", "Colour Correct Modifier", "Test",
         {{kLiveAttributes, "Amount", "1"}, {kLiveAttributes, "Brightness", "1"}, {kLiveAttributes, "Contrast", "1"},
          {kLiveAttributes, "Saturation", "1"}, {kLiveAttributes, "Hue", "0"}}},
        {kLiveWheel, "Wheel Controller", "Wheel Controller", "Test", {{kLiveAttributes, "Spin Rate", "1"}}},
        {kLiveKeyboard, "Keyboard Modifier", "Keyboard Modifier", "Interactive",
         {{kLiveAttributes, "Key", "b"}, {kLiveAttributes, "Scale", "1"}, {kLiveAttributes, "Attack", "1"},
          {kLiveAttributes, "Decay", "0.1"}, {kLiveAttributes, "Operation", "0"},
          {kLiveAttributes, "Behaviour", "0"}}},
    };
    return types;
}

// The property's value as text: the string, or the channels joined by ","
// with the shortest exact form of each.
std::string LiveValueText(FXBase::Property* property)
{
    // A text property is tried first, then a number. Anything else, a null pointer included, gives
    // "?", which equals no default in the table, so the comparison fails with a readable message
    // instead of a crash.
    if (auto* text = dynamic_cast<FXBase::PropertyString*>(property)) return text->GetValue();
    auto* number = dynamic_cast<FXBase::PropertyNumber*>(property);
    if (!number) return "?";
    std::string joined;
    for (int32_t c = 0; c < number->GetNumChannels(); ++c) {
        char value[32];
        // "%g" keeps six significant digits and drops trailing zeros. The float nearest to 0.7 is
        // about 0.69999999 as a double and still prints as "0.7", and 1.0 prints as "1", which
        // lets the table hold plain short numbers.
        std::snprintf(value, sizeof(value), "%g", double(number->GetChannelValue(c)));
        // The comma goes before a channel, except for channel 0, so four channels of 1 become
        // "1,1,1,1" with none left at the end.
        joined += (c ? "," : "") + std::string(value);
    }
    return joined;
}

TEST_F(LiveModifierInDocument, EachTypeRegistersItsPropertiesInOrderWithTheirDefaults)
{
    for (const LiveType& type : LiveTypes()) {
        SCOPED_TRACE(type.name);
        Open();
        FwdBaseModifier* node = Load(type.classId);
        ASSERT_NE(node, nullptr);
        EXPECT_EQ(node->GetDescriptor().m_name, type.name);
        EXPECT_EQ(node->GetDescriptor().m_group, type.group);
        EXPECT_STREQ(node->GetTypeName(), type.typeName);
        EXPECT_EQ(node->GetName(), "Driver");
        // The index runs on across both groups and is not reset between them, so the table must
        // list "Attributes" before "Transform". For the proximity modifier, entries 0 to 5 are
        // attributes and entry 6 is "Position X", the first of the transform group.
        size_t index = 0;
        for (const char* groupName : {kLiveAttributes, kLiveTransform}) {
            FXBase::PropertyGroup* group = node->FindGroup(groupName);
            // A type need not have both groups. A missing group is passed over here, and any
            // properties the table expected in it are caught by the count after the loops.
            if (!group) continue;
            for (int32_t i = 0; i < group->GetNumProperties(); ++i, ++index) {
                // Stops before the table is read past its end when the node has more properties
                // than expected, and prints the name of the first extra one.
                ASSERT_LT(index, type.properties.size()) << group->GetProperty(i)->GetName();
                const LiveProperty& e = type.properties[index];
                EXPECT_STREQ(groupName, e.group) << e.name;
                EXPECT_EQ(group->GetProperty(i)->GetName(), e.name);
                EXPECT_EQ(LiveValueText(group->GetProperty(i)), e.value) << e.name;
            }
        }
        // Catches the opposite case, a node with fewer properties than the table, which the loops
        // alone would pass without complaint.
        EXPECT_EQ(index, type.properties.size());
        // Only the proximity modifier shows its value in "Current Value".
        EXPECT_EQ(node->IsOutputProperty(node->FindProperty(kLiveAttributes, "Current Value")),
                  std::string(type.classId) == kLiveProximity);
    }
}

// Every float set away from its default reaches the run-time envelope it
// names (after a save and a read back); the options reach their fields.
TEST_F(LiveModifierInDocument, SavedValuesComeBackAndReachTheRuntimeNodes)
{
    struct Value {
        const char* group;
        const char* name;
        float value;
        const char* envelope; // the run-time envelope; null for an option
        int32_t channels = 1;
    };
    struct Case {
        const char* classId;
        std::vector<Value> values;
        // Checks the values that have no envelope, by casting to the concrete run-time type and
        // reading its fields. The casts are to references, so a node of the wrong type throws
        // std::bad_cast and fails the test instead of giving a null pointer.
        std::function<void(SG::BaseNode&)> options;
    };
    // The values differ from the registered defaults, so a property lost on the way shows up as
    // its default. Property and envelope names are listed separately because they can differ:
    // "Prediction Amount" feeds "Predict Amount", and "Max Step Size" feeds "Max Step Distance".
    // The follower is absent as it has no properties, "Current Value" is absent as it is an
    // output, and the keyboard's "Key" is text, which this float table cannot hold.
    const std::vector<Case> cases = {
        {kLiveSpeed,
         {{kLiveAttributes, "Scale", 2, "Scale"}, {kLiveAttributes, "Smoothing", 0.25f, "Smoothing"},
          {kLiveAttributes, "Decay", 3, "Decay"}, {kLiveAttributes, "Max Speed", 4, "Max Speed"},
          {kLiveAttributes, "Operation", 2, nullptr}, {kLiveAttributes, "Restore Values", 0, nullptr}},
         [](SG::BaseNode& n) {
             auto& r = dynamic_cast<SG::SpeedTrackingModifierNode&>(n);
             EXPECT_EQ(r.m_operation, 2);
             // "Restore Values" arrives in m_outputMode. The document sets it to 0 against a
             // default of 1, so a value that never got through would show.
             EXPECT_EQ(r.m_outputMode, 0);
         }},
        {kLiveWeighted,
         {{kLiveAttributes, "Cone Angle", 45, "Cone Angle"}, {kLiveAttributes, "Scale", 2, "Scale"},
          {kLiveAttributes, "Smoothing", 0.25f, "Smoothing"}, {kLiveAttributes, "Decay", 3, "Decay"},
          {kLiveAttributes, "Max Speed", 4, "Max Speed"}, {kLiveAttributes, "Operation", 3, nullptr}},
         [](SG::BaseNode& n) { EXPECT_EQ(dynamic_cast<SG::BaseModifierNode&>(n).m_operation, 3); }},
        {kLiveProximity,
         {{kLiveAttributes, "Blend Amount", 0.5f, "Blend Amount"}, {kLiveAttributes, "Scale", 2, "Scale"},
          {kLiveAttributes, "Operation", 1, nullptr}, {kLiveTransform, "Position X", 1, "Position X"},
          {kLiveTransform, "Position Y", 2, "Position Y"}, {kLiveTransform, "Position Z", 3, "Position Z"},
          {kLiveAttributes, "Inner Distance", 0.5f, "Inner Distance"},
          {kLiveAttributes, "Outer Distance", 4, "Outer Distance"}},
         [](SG::BaseNode& n) { EXPECT_EQ(dynamic_cast<SG::BaseModifierNode&>(n).m_operation, 1); }},
        {kLivePredictor,
         {{kLiveAttributes, "Prediction Amount", 2, "Predict Amount"}, {kLiveAttributes, "Smoothing", 0.25f, "Smoothing"},
          {kLiveAttributes, "Max Step Size", 0.5f, "Max Step Distance"}},
         [](SG::BaseNode&) {}},
        {kLiveSampler,
         {{kLiveAttributes, "Sample Location U", 960, "Sample Location U"},
          {kLiveAttributes, "Sample Location V", 540, "Sample Location V"},
          {kLiveAttributes, "Smoothing", 0.5f, "Smoothing"}, {kLiveAttributes, "Scale", 2, "Scale"},
          {kLiveAttributes, "Operation", 2, nullptr}, {kLiveAttributes, "Latency Mode", 1, nullptr},
          {kLiveAttributes, "Location In Pixels", 1, nullptr}},
         [](SG::BaseNode& n) {
             // The positions 960 and 540 are expected in their envelopes as written, with no
             // scaling to the 0 to 1 range, even though m_locationInPixels is 1.
             auto& r = dynamic_cast<Fwd::VideoSamplerModifierNode&>(n);
             EXPECT_EQ(r.m_operation, 2);
             EXPECT_EQ(r.m_latencyMode, 1);
             EXPECT_EQ(r.m_locationInPixels, 1);
         }},
        {kLiveFps, {{kLiveAttributes, "Counter Mode", 2, nullptr}},
         [](SG::BaseNode& n) {
             auto& r = dynamic_cast<Fwd::FPSValueModifierNode&>(n);
             EXPECT_EQ(r.m_counterMode, 2);
             // No operation property: the base's "Add" and a blend of 1.
             EXPECT_EQ(r.m_operation, 0);
         }},
        {kLiveColour, {{kLiveAttributes, "Brightness", 0.5f, "Brightness"}}, [](SG::BaseNode&) {}},
        {kLiveCorrect,
         {{kLiveAttributes, "Amount", 0.5f, "Amount"}, {kLiveAttributes, "Brightness", 2, "Brightness"},
          {kLiveAttributes, "Contrast", 3, "Contrast"}, {kLiveAttributes, "Saturation", 0.25f, "Saturation"},
          {kLiveAttributes, "Hue", 0.75f, "Hue"}},
         [](SG::BaseNode&) {}},
        {kLiveWheel, {{kLiveAttributes, "Spin Rate", 3, "Spin Rate"}}, [](SG::BaseNode&) {}},
        {kLiveKeyboard,
         {{kLiveAttributes, "Scale", 2, "Scale"}, {kLiveAttributes, "Attack", 0.5f, "Attack"},
          {kLiveAttributes, "Decay", 0.25f, "Decay"}, {kLiveAttributes, "Operation", 3, nullptr},
          {kLiveAttributes, "Behaviour", 1, nullptr}},
         [](SG::BaseNode& n) {
             auto& r = dynamic_cast<SG::KeyboardModifierNode&>(n);
             EXPECT_EQ(r.m_operation, 3);
             // "Behaviour" 1 is the second entry of its list, "Toggle", so the list order offered
             // to the user and the run-time mode constant have to stay in step.
             EXPECT_EQ(r.m_mode, SG::KeyboardModifierNode::kToggle);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.classId);
        std::string attributes, transform;
        // Sorts the values into the text of the group they belong to. std::to_string writes six
        // decimals, so 0.25 becomes "0.250000", well within the 1e-5 tolerance used further down.
        for (const Value& v : c.values)
            (std::string(v.group) == kLiveTransform ? transform : attributes) += LivePrp(v.name, std::to_string(v.value));
        Open();
        FwdBaseModifier* loaded = Load(c.classId, LiveGroup(kLiveAttributes, attributes) +
                                                          (transform.empty() ? "" : LiveGroup(kLiveTransform, transform)));
        ASSERT_NE(loaded, nullptr);
        // The saved text is taken before the second Open, and the first node is not touched after
        // that. From here on the checks see only what saving wrote out.
        const std::string saved = Save(*loaded);
        Open();
        // Loaded without the fixture's Load, so no update has run: the values must have reached
        // the run-time node through loading alone.
        auto* node = LoadNode<FwdBaseModifier>(TessTest::LayerDocument(saved));
        ASSERT_NE(node, nullptr) << saved;
        // The cast goes to the general BaseNode and not to BaseModifierNode, because the table
        // also holds nodes that need not be modifiers; finding an envelope by name needs no more
        // than this.
        auto* runtime = dynamic_cast<SG::BaseNode*>(FXBase::SceneNodeOf(node->GetSceneNode()));
        ASSERT_NE(runtime, nullptr);
        for (const Value& v : c.values) {
            auto* property = dynamic_cast<FXBase::PropertyNumber*>(node->FindProperty(v.group, v.name));
            ASSERT_NE(property, nullptr) << v.name;
            EXPECT_NEAR(property->GetChannelValue(0), v.value, 1e-5) << v.name;
            if (!v.envelope) continue;
            SG::Envelope* envelope = runtime->FindEnvelope(v.envelope);
            ASSERT_NE(envelope, nullptr) << v.envelope;
            // The envelope is evaluated at time 0 before its value is read, so that GetValue
            // reflects the stored value at that time and not an earlier result.
            envelope->Evaluate(0.0f);
            EXPECT_NEAR(envelope->GetValue(), v.value, 1e-5) << v.envelope;
        }
        c.options(*runtime);
    }
}

// A new "Colour" node gives opaque white at brightness 1; its four channels
// reach the colour node's channel envelopes.
TEST_F(LiveModifierInDocument, TheColourChannelsReachTheColourNode)
{
    // The empty string stands for a document that does not mention the colour, which tests the
    // default; the tests on its first character below pick the matching expectation. In the other
    // pass red, green and blue are all different, so an exchange among those three would be
    // noticed.
    for (const char* colour : {"", "0.25,0.5,0.75,0.5"}) {
        SCOPED_TRACE(colour);
        Open();
        auto* node = dynamic_cast<FwdColourNode*>(
                Load(kLiveColour, *colour ? LiveGroup(kLiveAttributes, LivePrp("Colour", colour, 1, 4)) : ""));
        ASSERT_NE(node, nullptr);
        SG::ColourNode& r = node->GetColourNode();
        const float expected[4] = {*colour ? 0.25f : 1.0f, *colour ? 0.5f : 1.0f, *colour ? 0.75f : 1.0f,
                                   *colour ? 0.5f : 1.0f};
        SG::Envelope* channels[4] = {&r.m_red, &r.m_green, &r.m_blue, &r.m_alpha};
        for (int c = 0; c < 4; ++c) {
            channels[c]->Evaluate(0.0f);
            EXPECT_FLOAT_EQ(channels[c]->GetValue(), expected[c]) << c;
        }
        // Neither document sets "Brightness", so it must stay at 1 in both passes, whatever the
        // colour is.
        r.m_brightness.Evaluate(0.0f);
        EXPECT_FLOAT_EQ(r.m_brightness.GetValue(), 1.0f);
    }
}

TEST_F(LiveModifierInDocument, AnswersAboutTheirProperties)
{
    struct Row {
        const char* classId;
        int32_t code;
        const char* group;
        const char* name;
        std::function<void(const LiveRequest&)> check;
    };
    // These helpers return a checking function for the row table. They capture their arguments by
    // value because the returned function is called long after the helper itself has finished.
    auto widget = [](int32_t kind) { return [kind](const LiveRequest& r) { EXPECT_EQ(r.m_widgetKind, kind); }; };
    auto list = [](std::vector<std::string> texts) {
        return [texts](const LiveRequest& r) {
            ASSERT_EQ(r.m_listEntries.size(), texts.size());
            for (size_t i = 0; i < texts.size(); ++i) {
                // The entry's value must equal its position, since that number is what the
                // property stores. "Replace" is entry 3 of the operations, the same 3 that the
                // saved-values test expects in m_operation.
                EXPECT_EQ(r.m_listEntries[i].m_value, int32_t(i));
                EXPECT_EQ(r.m_listEntries[i].m_displayText, texts[i]);
            }
        };
    };
    auto fixed = [](const LiveRequest& r) { EXPECT_FALSE(r.m_animatable); };
    auto readOnly = [](const LiveRequest& r) { EXPECT_TRUE(r.m_readOnly); };
    auto step = [](const LiveRequest& r) { EXPECT_FLOAT_EQ(r.m_dragStep, 0.01f); };
    const std::vector<std::string> operations = {"Add", "Subtract", "Multiply", "Replace"};
    const std::vector<Row> rows = {
        {kLiveSpeed, LiveRequest::REQUEST_LIST_ENTRIES, kLiveAttributes, "Operation", list(operations)},
        {kLiveSpeed, LiveRequest::REQUEST_LIST_ENTRIES, kLiveAttributes, "Restore Values", list({"No", "Yes"})},
        {kLiveSpeed, LiveRequest::REQUEST_WIDGET_KIND, kLiveAttributes, "Restore Values", widget(7)},
        {kLiveSpeed, LiveRequest::REQUEST_WIDGET_KIND, kLiveAttributes, "Operation", widget(3)},
        {kLiveSpeed, LiveRequest::REQUEST_ANIMATABLE, kLiveAttributes, "Operation", fixed},
        {kLiveWeighted, LiveRequest::REQUEST_LIST_ENTRIES, kLiveAttributes, "Operation", list(operations)},
        {kLiveWeighted, LiveRequest::REQUEST_ANIMATABLE, kLiveAttributes, "Operation", fixed},
        {kLiveProximity, LiveRequest::REQUEST_WIDGET_KIND, kLiveAttributes, "Operation", widget(3)},
        {kLiveProximity, LiveRequest::REQUEST_READ_ONLY, kLiveAttributes, "Current Value", readOnly},
        {kLiveProximity, LiveRequest::REQUEST_DRAG_STEP, kLiveTransform, "Position Y", step},
        {kLiveProximity, LiveRequest::REQUEST_DRAG_STEP, kLiveAttributes, "Outer Distance", step},
        {kLiveSampler, LiveRequest::REQUEST_LIST_ENTRIES, kLiveAttributes, "Latency Mode",
         list({"Performance", "Low Latency (Slower)"})},
        {kLiveSampler, LiveRequest::REQUEST_WIDGET_KIND, kLiveAttributes, "Latency Mode", widget(3)},
        {kLiveSampler, LiveRequest::REQUEST_WIDGET_KIND, kLiveAttributes, "Location In Pixels", widget(7)},
        {kLiveSampler, LiveRequest::REQUEST_ANIMATABLE, kLiveAttributes, "Operation", fixed},
        {kLiveFps, LiveRequest::REQUEST_LIST_ENTRIES, kLiveAttributes, "Counter Mode",
         list({"FPS", "CPU Milliseconds", "GPU Milliseconds"})},
        {kLiveFps, LiveRequest::REQUEST_WIDGET_KIND, kLiveAttributes, "Counter Mode", widget(3)},
        {kLiveColour, LiveRequest::REQUEST_WIDGET_KIND, kLiveAttributes, "Colour", widget(1)},
        {kLiveKeyboard, LiveRequest::REQUEST_LIST_ENTRIES, kLiveAttributes, "Behaviour", list({"Hold", "Toggle"})},
        {kLiveKeyboard, LiveRequest::REQUEST_WIDGET_KIND, kLiveAttributes, "Behaviour", widget(3)},
        {kLiveKeyboard, LiveRequest::REQUEST_WIDGET_KIND, kLiveAttributes, "Operation", widget(3)},
        {kLiveKeyboard, LiveRequest::REQUEST_ANIMATABLE, kLiveAttributes, "Operation", fixed},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.classId) + " " + row.name + " request " + std::to_string(row.code));
        Open();
        FwdBaseModifier* node = Load(row.classId);
        ASSERT_NE(node, nullptr);
        LiveRequest request(row.code, node->FindProperty(row.group, row.name));
        // A property name that no longer exists stops the row here, before the node is asked about
        // nothing.
        ASSERT_NE(request.m_property, nullptr);
        // The true result says that the node answered this request, and the row's check then reads
        // the field that belongs to the request code. A new request is built for each row, so no
        // answer carries over from another.
        EXPECT_TRUE(node->DescribeProperty(request));
        row.check(request);
    }
}

// --- events --------------------------------------------------------------------

TEST_F(LiveModifierInDocument, SpeedTrackingRestartsOnEarlyTimeOutOfRangeAndResetEvents)
{
    struct Case {
        const char* name;
        std::function<void(FXBase::Node&)> send;
        bool resets;
    };
    // Builds a sender for a time in hundredths of a second, so 15 means 0.15 s. The event lives on
    // the stack for the length of the OnEvent call.
    auto time = [](double hundredths) {
        return [hundredths](FXBase::Node& n) {
            FXBase::TimeEvent e;
            e.m_time = hundredths;
            n.OnEvent(e);
        };
    };
    // The two time events lie on either side of the limit for a restart: 0.15 s clears the tracker
    // and 0.25 s does not. The exact limit between them is not fixed by this test. The key event
    // shows that an unrelated event leaves the state alone.
    const Case cases[] = {
        {"a time event at 0.15 s", time(15), true},
        {"a time event at 0.25 s", time(25), false},
        {"out of range", [](FXBase::Node& n) { FXBase::OutOfRangeEvent e; n.OnEvent(e); }, true},
        {"reset state", [](FXBase::Node& n) { FXBase::ResetStateEvent e; n.OnEvent(e); }, true},
        {"a key", [](FXBase::Node& n) { FXBase::KeyboardEvent e; e.m_keyCode = 'B'; n.OnEvent(e); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Open();
        auto* node = dynamic_cast<FwdSpeedTrackingModifierNode*>(Load(kLiveSpeed));
        ASSERT_NE(node, nullptr);
        SG::SpeedTrackingModifierNode& r = node->GetModifierNode();
        // Non-zero values are planted after loading, so the update inside Load cannot disturb
        // them. A reset shows as 0 in both fields, and no reset as the untouched 5 and 3.
        r.m_speed = 5.0f;
        r.m_distance = 3.0f;
        c.send(*node);
        EXPECT_FLOAT_EQ(r.m_speed, c.resets ? 0.0f : 5.0f);
        EXPECT_FLOAT_EQ(r.m_distance, c.resets ? 0.0f : 3.0f);
    }
}

// Our keyboard layout: the key in the low byte, Shift (1) in the high byte.
TEST(LiveKeyboardLayoutTest, CharactersTranslateToTheKeyAndTheShiftThatTypeThem)
{
    // The expected number is the key plus 256 when Shift is needed: ';' is 186 and ':' on the same
    // key is 0x1BA, which is 256 + 186. Both cases of a letter share the upper-case code, so 'a'
    // is 0x41 and 'A' is 0x141. Shifted digits follow the US layout, with ')' on 0 and '@' on 2.
    // Characters that no key types, such as 0xE9, give -1.
    struct Case {
        char character;
        int16_t translation;
    } cases[] = {
            {'a', 0x41},  {'b', 0x42},   {'z', 0x5A},  {'A', 0x141},        {'B', 0x142},        {'0', 0x30},
            {'9', 0x39},  {')', 0x130},  {'!', 0x131}, {'@', 0x132},        {' ', 32},           {';', 186},
            {':', 0x1BA}, {'=', 187},    {'+', 0x1BB}, {'/', 191},          {'?', 0x1BF},        {'\'', 222},
            {'"', 0x1DE}, {'\t', 9},     {'\n', 13},   {char(0xE9), -1},    {char(1), -1},       {char(0x7F), -1},
    };
    // The character is printed through unsigned char, so a failure on 0xE9 reports 233 and not a
    // negative number where char is signed.
    for (const Case& c : cases)
        EXPECT_EQ(Platform::CharacterToVirtualKey(c.character), c.translation) << int(static_cast<unsigned char>(c.character));
}

// A key fires when it and the Shift state type the first character of
// "Key": "b" on B alone, "B" only on Shift+B (the other modifiers are not
// compared); an empty "Key" never fires.
TEST_F(LiveModifierInDocument, AKeyFiresWhenItsKeyAndShiftStateTypeTheCharacter)
{
    // A modifier value of 1 is Shift. The value 2 has the Shift bit clear, so "b" still fires with
    // it. "Bee" shows that the text after the first character is ignored. The last case sends a
    // key code equal to the character's own byte, 0xE9, and still must not fire, because that
    // character has no translation.
    struct Case {
        const char* key;
        int32_t keyCode;
        int32_t modifiers;
        bool fires;
    } cases[] = {
            {"b", 'B', 0, true},     {"b", 'B', 1, false},  {"b", 'B', 2, true},  {"b", 'C', 0, false},
            {"B", 'B', 1, true},     {"B", 'B', 0, false},  {"Bee", 'B', 1, true}, {"!", '1', 1, true},
            {"1", '1', 0, true},     {"", 'B', 0, false},   {"", 0, 0, false},     {"\xE9", 0xE9, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("\"") + c.key + "\" key " + std::to_string(c.keyCode) + " modifiers " +
                     std::to_string(c.modifiers));
        // The first operand handles the empty text, so TypesCharacter is never called with the
        // terminating zero. This tests the rule by itself; the rest of the loop tests it again
        // through a loaded node and a real event.
        EXPECT_EQ(*c.key && FwdKeyboardModifierNode::TypesCharacter(c.key[0], c.keyCode, c.modifiers), c.fires);
        Open();
        auto* node = dynamic_cast<FwdKeyboardModifierNode*>(
                Load(kLiveKeyboard, LiveGroup(kLiveAttributes, LivePrp("Key", c.key, 0))));
        ASSERT_NE(node, nullptr);
        FXBase::KeyboardEvent event;
        event.m_keyCode = c.keyCode;
        event.m_modifiers = c.modifiers;
        node->OnEvent(event);
        // The handler sets both fields directly, as no update runs between the event and these
        // checks. "Behaviour" is left at its default, "Hold", yet m_toggle is expected to change
        // as well. Loading a new node for each case matters here, since a toggle left over from an
        // earlier case would turn back to 0.
        EXPECT_EQ(node->GetModifierNode().m_pressed, c.fires ? 1 : 0);
        EXPECT_EQ(node->GetModifierNode().m_toggle, c.fires ? 1 : 0);
    }
}

// --- descriptions and bad values ---------------------------------------------------

TEST_F(LiveModifierInDocument, TheValueNodesDescribeTheirOutput)
{
    for (const char* classId : {kLiveFps, kLiveSampler}) {
        SCOPED_TRACE(classId);
        Open();
        FwdBaseModifier* node = Load(classId);
        ASSERT_NE(node, nullptr);
        auto* runtime = dynamic_cast<SG::BaseModifierNode*>(FXBase::SceneNodeOf(node->GetSceneNode()));
        ASSERT_NE(runtime, nullptr);
        // The value is written straight into the run-time node, so the text does not depend on a
        // measured frame rate or a sampled picture. The description has four decimals, rounded:
        // -12.34567 becomes -12.3457.
        runtime->m_value = 0.5f;
        EXPECT_EQ(node->GetDescription(), " : 0.5000");
        runtime->m_value = -12.34567f;
        EXPECT_EQ(node->GetDescription(), " : -12.3457");
    }
}

// Options out of their lists, an empty key and the like load and run.
TEST_F(LiveModifierInDocument, BadValuesLoadAndRun)
{
    // The numbers sit outside the lists or on the edge of a range: operations run from 0 to 3, so
    // 9 and -1 name none of them, and counter modes stop at 2. Equal inner and outer distances of
    // 4 leave a span of 4 - 4 = 0, where a division by the span would not give a finite result.
    struct Case {
        const char* classId;
        std::string attributes;
    } cases[] = {
            {kLiveSpeed, LivePrp("Operation", "9") + LivePrp("Smoothing", "-3") + LivePrp("Restore Values", "7")},
            {kLiveWeighted, LivePrp("Cone Angle", "0") + LivePrp("Operation", "-1")},
            {kLiveProximity, LivePrp("Inner Distance", "4") + LivePrp("Outer Distance", "4") + LivePrp("Operation", "9")},
            {kLiveSampler, LivePrp("Latency Mode", "7") + LivePrp("Sample Location U", "-5") + LivePrp("Operation", "9")},
            {kLiveFps, LivePrp("Counter Mode", "9")},
            {kLiveKeyboard, LivePrp("Key", "", 0) + LivePrp("Behaviour", "5") + LivePrp("Operation", "9")},
            {kLivePredictor, LivePrp("Max Step Size", "0")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.classId);
        Open();
        FwdBaseModifier* node = Load(c.classId, LiveGroup(kLiveAttributes, c.attributes));
        ASSERT_NE(node, nullptr);
        // The same key and time events go to all of these types, whether or not they react to
        // them. For the keyboard modifier, with its empty "Key", the key event must be harmless.
        FXBase::KeyboardEvent key;
        key.m_keyCode = 'B';
        node->OnEvent(key);
        FXBase::TimeEvent time;
        node->OnEvent(time);
        // Three updates about a thirtieth of a second apart, in line with the frame time of 1/30 s
        // given to the render context below.
        for (double t : {0.0, 3.3, 6.6}) LiveUpdate(*node, t);
        auto* runtime = dynamic_cast<SG::BaseModifierNode*>(FXBase::SceneNodeOf(node->GetSceneNode()));
        // A type whose scene node is not a BaseModifierNode is finished at this point: it has only
        // to load and to take the events and updates.
        if (!runtime) continue;
        Fwd::RenderContext context;
        context.m_deltaTime = 1.0f / 30.0f;
        runtime->Evaluate(nullptr, &context);
        runtime->ProcessFrame(&context, nullptr);
        // The target starts at 1 and is evaluated first, so the modifier has a finite value to
        // work on. It is applied last, after the modifier's own Evaluate and ProcessFrame have run
        // with the bad settings.
        SG::Envelope target("Target", 1.0f);
        target.Evaluate(0.0f);
        runtime->ApplyToEnvelope(&context, nullptr, &target, 0.0f, false);
        // Only NaN and infinity count as failures. The test sets no particular result for an
        // option outside its list.
        EXPECT_TRUE(std::isfinite(target.GetValue()));
    }
}

} // namespace
