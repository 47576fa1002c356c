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
using KeyedRequest = FXBase::PropertyRequest;

namespace {

// The class ids by which a document names the node types. The tests create nodes only by loading
// text with one of these in its classId attribute.
constexpr const char* kKeyedSpeed = "7A53E78C-99A4-4BEB-AF90-1B1CFA131AD4";
constexpr const char* kKeyedWeighted = "107DB63C-31AD-4853-AAA0-8951FAB21C7B";
constexpr const char* kKeyedProximity = "51453988-3402-4B4D-A9FF-FBE48FA6E378";
constexpr const char* kKeyedFollower = "2BEBD1A9-8B65-458F-BB67-571FCF95F7B4";
constexpr const char* kKeyedPredictor = "6B5E31FC-2A9F-4E45-AD87-D0119CEFBAAE";
constexpr const char* kKeyedSampler = "A043E3AF-FFAB-4A5F-AEDE-3A0BCB21EFA0";
constexpr const char* kKeyedFps = "24205EA0-C468-45CF-9D6F-58DB12D9F3BF";
constexpr const char* kKeyedColour = "95989942-468F-464A-AFAE-7B2E27B536E8";
constexpr const char* kKeyedCorrect = "9CD4016F-6B82-47A9-A602-C0C287BFD219";
constexpr const char* kKeyedWheel = "B3051613-68CA-488f-B276-D13C3C383357";
constexpr const char* kKeyedKeyboard = "27D82072-E52B-447D-8F19-B57FAEE5E54D";

constexpr const char* kKeyedAttributes = "Attributes";
constexpr const char* kKeyedTransform = "Transform";

// Writes one property element. Kind 1 is used for numbers and 0 for strings; several channels go
// into one value, separated by commas. The text is inserted without escaping, so a name or value
// must not contain quotes or markup.
std::string KeyedPrp(const std::string& name, const std::string& value, int kind = 1, int channels = 1)
{
    return "<PRP name=\"" + name + "\" propertyType=\"" + std::to_string(kind) + "\" numChannels=\"" +
           std::to_string(channels) + "\" value=\"" + value + "\"/>";
}

std::string KeyedGroup(const char* name, const std::string& properties)
{
    return std::string("<GRP name=\"") + name + "\">" + properties + "</GRP>";
}

// Wraps the groups in a single effect called "Driver" that runs from 0 to 1000, inside a layer.
// With no groups the property manager is empty and the node keeps its defaults.
std::string KeyedDocument(const char* classId, const std::string& groups)
{
    return TessTest::LayerDocument(std::string("<Effect classId=\"") + classId +
                                   "\" name=\"Driver\" guid=\"MOD\" rect=\"0 0 130 22\">\n<Time><Segment start=\"0\" "
                                   "end=\"1000\"/></Time>\n<PropertyManager>" +
                                   groups + "</PropertyManager>\n</Effect>\n");
}

// Local and global time are set to the same value, as if the node's layer began at 0. Times are in
// hundredths of a second: 15 means 0.15 s.
void KeyedUpdate(FXBase::Node& node, double hundredths)
{
    FXBase::UpdateContext context;
    context.m_localTime = context.m_globalTime = hundredths;
    node.Update(context);
}

class KeyedModifierInDocument : public TessTest::NodeTypeDocumentTest {
protected:
    // Loads a node into the document last opened and updates it once at time 0, so tests start
    // from a node that has run. It returns null if loading fails or the type is wrong; callers
    // must assert. Open() has to come before it.
    FwdBaseModifier* Load(const char* classId, const std::string& groups = "")
    {
        auto* node = LoadNode<FwdBaseModifier>(KeyedDocument(classId, groups));
        if (node) KeyedUpdate(*node, 0.0);
        return node;
    }
};

// --- property sets -----------------------------------------------------------

struct KeyedProperty {
    const char* group;
    const char* name;
    const char* value; // the default as text: a number, "1,1,1,1" or a string
};

// What one type is expected to register. The catalogue's name and the type's own name are separate
// because they can differ: "Colour Correction Modifier" is listed for a type that calls itself
// "Colour Correct Modifier".
struct KeyedType {
    const char* classId;
    const char* name;     // the catalogue's
    const char* typeName; // the node type's own
    const char* group;
    std::vector<KeyedProperty> properties; // registration order, group by group
};

// The table is built on the first call and kept, so the reference stays valid. Within a row the
// order of the properties counts, as they are compared by position; the follower's list is empty
// because it registers none in the groups examined.
const std::vector<KeyedType>& KeyedTypes()
{
    static const std::vector<KeyedType> types = {
        {kKeyedSpeed, "Speed Tracking Modifier", "Speed Tracking Modifier", "Modifiers",
         {{kKeyedAttributes, "Scale", "1"}, {kKeyedAttributes, "Smoothing", "0.7"}, {kKeyedAttributes, "Decay", "1"},
          {kKeyedAttributes, "Max Speed", "1"}, {kKeyedAttributes, "Operation", "0"},
          {kKeyedAttributes, "Restore Values", "1"}}},
        {kKeyedWeighted, "Direction-Weighted Motion Modifier", "Direction-Weighted Motion Modifier", "Modifiers",
         {{kKeyedAttributes, "Cone Angle", "90"}, {kKeyedAttributes, "Scale", "1"}, {kKeyedAttributes, "Smoothing", "0.7"},
          {kKeyedAttributes, "Decay", "1"}, {kKeyedAttributes, "Max Speed", "1"}, {kKeyedAttributes, "Operation", "0"}}},
        {kKeyedProximity, "Proximity Modifier", "Proximity Modifier", "Modifiers",
         {{kKeyedAttributes, "Current Value", "0"}, {kKeyedAttributes, "Blend Amount", "1"},
          {kKeyedAttributes, "Scale", "1"}, {kKeyedAttributes, "Operation", "0"},
          {kKeyedAttributes, "Inner Distance", "0"}, {kKeyedAttributes, "Outer Distance", "10"},
          {kKeyedTransform, "Position X", "0"}, {kKeyedTransform, "Position Y", "0"},
          {kKeyedTransform, "Position Z", "0"}}},
        {kKeyedFollower, "Motion Direction Follower", "Motion Direction Follower", "Nodes", {}},
        {kKeyedPredictor, "Motion Predictor", "Motion Predictor", "Nodes",
         {{kKeyedAttributes, "Prediction Amount", "1"}, {kKeyedAttributes, "Smoothing", "0.5"},
          {kKeyedAttributes, "Max Step Size", "0.2"}}},
        {kKeyedSampler, "Video Sampler Modifier", "Video Sampler Modifier", "Modifiers",
         {{kKeyedAttributes, "Sample Location U", "0.5"}, {kKeyedAttributes, "Sample Location V", "0.5"},
          {kKeyedAttributes, "Smoothing", "0"}, {kKeyedAttributes, "Scale", "1"}, {kKeyedAttributes, "Operation", "0"},
          {kKeyedAttributes, "Latency Mode", "0"}, {kKeyedAttributes, "Location In Pixels", "0"}}},
        {kKeyedFps, "FPS Counter Value", "FPS Counter Value", "Modifiers", {{kKeyedAttributes, "Counter Mode", "0"}}},
        {kKeyedColour, "Colour", "Colour", "WIP",
         {{kKeyedAttributes, "Colour", "1,1,1,1"}, {kKeyedAttributes, "Brightness", "1"}}},
        {kKeyedCorrect, "Colour Correction Modifier", "Colour Correct Modifier", "Test",
         {{kKeyedAttributes, "Amount", "1"}, {kKeyedAttributes, "Brightness", "1"}, {kKeyedAttributes, "Contrast", "1"},
          {kKeyedAttributes, "Saturation", "1"}, {kKeyedAttributes, "Hue", "0"}}},
        {kKeyedWheel, "Wheel Controller", "Wheel Controller", "Test", {{kKeyedAttributes, "Spin Rate", "1"}}},
        {kKeyedKeyboard, "Keyboard Modifier", "Keyboard Modifier", "Interactive",
         {{kKeyedAttributes, "Key", "b"}, {kKeyedAttributes, "Scale", "1"}, {kKeyedAttributes, "Attack", "1"},
          {kKeyedAttributes, "Decay", "0.1"}, {kKeyedAttributes, "Operation", "0"},
          {kKeyedAttributes, "Behaviour", "0"}}},
    };
    return types;
}

// The property's value as text: the string, or the channels joined by ","
// with the shortest exact form of each.
std::string KeyedValueText(FXBase::Property* property)
{
    // Strings are tried first and returned as they are, so an empty string stays distinguishable
    // from a property of an unknown kind.
    if (auto* text = dynamic_cast<FXBase::PropertyString*>(property)) return text->GetValue();
    auto* number = dynamic_cast<FXBase::PropertyNumber*>(property);
    // Stands for a missing property or one that is neither string nor number; it equals none of
    // the expected texts and so makes the comparison fail.
    if (!number) return "?";
    std::string joined;
    for (int32_t c = 0; c < number->GetNumChannels(); ++c) {
        char value[32];
        // Six significant digits are enough to hide the float's rounding: 0.7f is about 0.69999999
        // and prints as "0.7", and 1 prints as "1" without decimals.
        std::snprintf(value, sizeof(value), "%g", double(number->GetChannelValue(c)));
        // The comma goes before all channels but the first, so white comes out as "1,1,1,1".
        joined += (c ? "," : "") + std::string(value);
    }
    return joined;
}

// Walks the groups of a freshly loaded node next to the expected list. Order, names, defaults and
// the number of properties all have to agree.
TEST_F(KeyedModifierInDocument, EachTypeRegistersItsPropertiesInOrderWithTheirDefaults)
{
    for (const KeyedType& type : KeyedTypes()) {
        SCOPED_TRACE(type.name);
        // A new document for each type, so a node from the previous pass cannot affect this one.
        Open();
        FwdBaseModifier* node = Load(type.classId);
        ASSERT_NE(node, nullptr);
        EXPECT_EQ(node->GetDescriptor().m_name, type.name);
        EXPECT_EQ(node->GetDescriptor().m_group, type.group);
        EXPECT_STREQ(node->GetTypeName(), type.typeName);
        // The name comes from the document and not from the type, so it is the same for all of
        // them.
        EXPECT_EQ(node->GetName(), "Driver");
        // Counts on across both groups and is not reset between them; the expected list is one
        // sequence with the attributes first and the transform after them.
        size_t index = 0;
        for (const char* groupName : {kKeyedAttributes, kKeyedTransform}) {
            FXBase::PropertyGroup* group = node->FindGroup(groupName);
            // Most types have no "Transform" group. If a group that should exist is missing, the
            // count after the loop falls short and reports it.
            if (!group) continue;
            for (int32_t i = 0; i < group->GetNumProperties(); ++i, ++index) {
                // Catches a property too many before the table is indexed past its end, and names
                // the surplus one.
                ASSERT_LT(index, type.properties.size()) << group->GetProperty(i)->GetName();
                const KeyedProperty& e = type.properties[index];
                EXPECT_STREQ(groupName, e.group) << e.name;
                EXPECT_EQ(group->GetProperty(i)->GetName(), e.name);
                EXPECT_EQ(KeyedValueText(group->GetProperty(i)), e.value) << e.name;
            }
        }
        // The other direction: a property too few leaves the index below the size of the list.
        EXPECT_EQ(index, type.properties.size());
        // Only the proximity modifier shows its value in "Current Value".
        EXPECT_EQ(node->IsOutputProperty(node->FindProperty(kKeyedAttributes, "Current Value")),
                  std::string(type.classId) == kKeyedProximity);
    }
}

// Every float set away from its default reaches the run-time envelope it
// names (after a save and a read back); the options reach their fields.
TEST_F(KeyedModifierInDocument, SavedValuesComeBackAndReachTheRuntimeNodes)
{
    // One property to write. The property's name and its envelope's name are given separately
    // because they can differ: the predictor's "Prediction Amount" drives "Predict Amount" and its
    // "Max Step Size" drives "Max Step Distance".
    struct Value {
        const char* group;
        const char* name;
        float value;
        const char* envelope; // the run-time envelope; null for an option
        int32_t channels = 1;
    };
    // The options function checks what has no envelope, such as operations and modes, directly on
    // the run-time node. It does nothing where a type has no such field to compare.
    struct Case {
        const char* classId;
        std::vector<Value> values;
        std::function<void(SG::BaseNode&)> options;
    };
    const std::vector<Case> cases = {
        {kKeyedSpeed,
         {{kKeyedAttributes, "Scale", 2, "Scale"}, {kKeyedAttributes, "Smoothing", 0.25f, "Smoothing"},
          {kKeyedAttributes, "Decay", 3, "Decay"}, {kKeyedAttributes, "Max Speed", 4, "Max Speed"},
          {kKeyedAttributes, "Operation", 2, nullptr}, {kKeyedAttributes, "Restore Values", 0, nullptr}},
         [](SG::BaseNode& n) {
             // A cast to a reference throws if the run-time node has another class, so no null
             // check is needed before the fields are read.
             auto& r = dynamic_cast<SG::SpeedTrackingModifierNode&>(n);
             EXPECT_EQ(r.m_operation, 2);
             // "Restore Values" was set to 0, away from its default of 1, and arrives in this
             // field.
             EXPECT_EQ(r.m_outputMode, 0);
         }},
        {kKeyedWeighted,
         {{kKeyedAttributes, "Cone Angle", 45, "Cone Angle"}, {kKeyedAttributes, "Scale", 2, "Scale"},
          {kKeyedAttributes, "Smoothing", 0.25f, "Smoothing"}, {kKeyedAttributes, "Decay", 3, "Decay"},
          {kKeyedAttributes, "Max Speed", 4, "Max Speed"}, {kKeyedAttributes, "Operation", 3, nullptr}},
         [](SG::BaseNode& n) { EXPECT_EQ(dynamic_cast<SG::BaseModifierNode&>(n).m_operation, 3); }},
        {kKeyedProximity,
         {{kKeyedAttributes, "Blend Amount", 0.5f, "Blend Amount"}, {kKeyedAttributes, "Scale", 2, "Scale"},
          {kKeyedAttributes, "Operation", 1, nullptr}, {kKeyedTransform, "Position X", 1, "Position X"},
          {kKeyedTransform, "Position Y", 2, "Position Y"}, {kKeyedTransform, "Position Z", 3, "Position Z"},
          {kKeyedAttributes, "Inner Distance", 0.5f, "Inner Distance"},
          {kKeyedAttributes, "Outer Distance", 4, "Outer Distance"}},
         [](SG::BaseNode& n) { EXPECT_EQ(dynamic_cast<SG::BaseModifierNode&>(n).m_operation, 1); }},
        {kKeyedPredictor,
         {{kKeyedAttributes, "Prediction Amount", 2, "Predict Amount"}, {kKeyedAttributes, "Smoothing", 0.25f, "Smoothing"},
          {kKeyedAttributes, "Max Step Size", 0.5f, "Max Step Distance"}},
         [](SG::BaseNode&) {}},
        {kKeyedSampler,
         {{kKeyedAttributes, "Sample Location U", 960, "Sample Location U"},
          {kKeyedAttributes, "Sample Location V", 540, "Sample Location V"},
          {kKeyedAttributes, "Smoothing", 0.5f, "Smoothing"}, {kKeyedAttributes, "Scale", 2, "Scale"},
          {kKeyedAttributes, "Operation", 2, nullptr}, {kKeyedAttributes, "Latency Mode", 1, nullptr},
          {kKeyedAttributes, "Location In Pixels", 1, nullptr}},
         [](SG::BaseNode& n) {
             // Both locations in this row lie far above 1 and "Location In Pixels" is on; the
             // envelopes must receive 960 and 540 unscaled.
             auto& r = dynamic_cast<Fwd::VideoSamplerModifierNode&>(n);
             EXPECT_EQ(r.m_operation, 2);
             EXPECT_EQ(r.m_latencyMode, 1);
             EXPECT_EQ(r.m_locationInPixels, 1);
         }},
        {kKeyedFps, {{kKeyedAttributes, "Counter Mode", 2, nullptr}},
         [](SG::BaseNode& n) {
             auto& r = dynamic_cast<Fwd::FPSValueModifierNode&>(n);
             EXPECT_EQ(r.m_counterMode, 2);
             // No operation property: the base's "Add" and a blend of 1.
             EXPECT_EQ(r.m_operation, 0);
         }},
        {kKeyedColour, {{kKeyedAttributes, "Brightness", 0.5f, "Brightness"}}, [](SG::BaseNode&) {}},
        {kKeyedCorrect,
         {{kKeyedAttributes, "Amount", 0.5f, "Amount"}, {kKeyedAttributes, "Brightness", 2, "Brightness"},
          {kKeyedAttributes, "Contrast", 3, "Contrast"}, {kKeyedAttributes, "Saturation", 0.25f, "Saturation"},
          {kKeyedAttributes, "Hue", 0.75f, "Hue"}},
         [](SG::BaseNode&) {}},
        {kKeyedWheel, {{kKeyedAttributes, "Spin Rate", 3, "Spin Rate"}}, [](SG::BaseNode&) {}},
        {kKeyedKeyboard,
         {{kKeyedAttributes, "Scale", 2, "Scale"}, {kKeyedAttributes, "Attack", 0.5f, "Attack"},
          {kKeyedAttributes, "Decay", 0.25f, "Decay"}, {kKeyedAttributes, "Operation", 3, nullptr},
          {kKeyedAttributes, "Behaviour", 1, nullptr}},
         [](SG::BaseNode& n) {
             auto& r = dynamic_cast<SG::KeyboardModifierNode&>(n);
             EXPECT_EQ(r.m_operation, 3);
             // "Behaviour" 1 is the second entry of its list, "Toggle", and has to match the
             // run-time constant of that meaning.
             EXPECT_EQ(r.m_mode, SG::KeyboardModifierNode::kToggle);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.classId);
        // The table mixes the two groups, while the document needs each group's properties
        // together, so they are collected in two strings. std::to_string writes six decimals, 0.25
        // as "0.250000".
        std::string attributes, transform;
        for (const Value& v : c.values)
            (std::string(v.group) == kKeyedTransform ? transform : attributes) += KeyedPrp(v.name, std::to_string(v.value));
        Open();
        // The transform group is written only if a row needs it; otherwise the document contains
        // the attributes alone.
        FwdBaseModifier* loaded = Load(c.classId, KeyedGroup(kKeyedAttributes, attributes) +
                                                          (transform.empty() ? "" : KeyedGroup(kKeyedTransform, transform)));
        ASSERT_NE(loaded, nullptr);
        // The text is copied out before the next Open(). From there on only this string is used
        // and the first node is left alone.
        const std::string saved = Save(*loaded);
        Open();
        // Loads by LoadNode() and not by Load(), so the extra update at time 0 is not made here;
        // the values must have reached the run-time node without it.
        auto* node = LoadNode<FwdBaseModifier>(TessTest::LayerDocument(saved));
        ASSERT_NE(node, nullptr) << saved;
        // Goes from the effect to its node in the scene graph. BaseNode is enough here, since the
        // envelopes are looked up by name.
        auto* runtime = dynamic_cast<SG::BaseNode*>(FXBase::SceneNodeOf(node->GetSceneNode()));
        ASSERT_NE(runtime, nullptr);
        for (const Value& v : c.values) {
            auto* property = dynamic_cast<FXBase::PropertyNumber*>(node->FindProperty(v.group, v.name));
            ASSERT_NE(property, nullptr) << v.name;
            // A small tolerance, since the value went through decimal text twice: once when this
            // test wrote it and once when the node was saved.
            EXPECT_NEAR(property->GetChannelValue(0), v.value, 1e-5) << v.name;
            // Options have no envelope; their property is compared above and their run-time field
            // in the options function.
            if (!v.envelope) continue;
            SG::Envelope* envelope = runtime->FindEnvelope(v.envelope);
            ASSERT_NE(envelope, nullptr) << v.envelope;
            // The value is taken at time 0, after an evaluation, so that what is read comes from
            // the loaded property.
            envelope->Evaluate(0.0f);
            EXPECT_NEAR(envelope->GetValue(), v.value, 1e-5) << v.envelope;
        }
        c.options(*runtime);
    }
}

// A new "Colour" node gives opaque white at brightness 1; its four channels
// reach the colour node's channel envelopes.
TEST_F(KeyedModifierInDocument, TheColourChannelsReachTheColourNode)
{
    // The empty text stands for a document without the property, which leaves the default; the
    // other gives four values. Alpha equals green in it, while red, green and blue all differ, so
    // a swap among those three would show.
    for (const char* colour : {"", "0.25,0.5,0.75,0.5"}) {
        SCOPED_TRACE(colour);
        Open();
        auto* node = dynamic_cast<FwdColourNode*>(
                Load(kKeyedColour, *colour ? KeyedGroup(kKeyedAttributes, KeyedPrp("Colour", colour, 1, 4)) : ""));
        ASSERT_NE(node, nullptr);
        SG::ColourNode& r = node->GetColourNode();
        // Without a colour in the document all four channels are 1, else they repeat the numbers
        // of the text in the order red, green, blue, alpha.
        const float expected[4] = {*colour ? 0.25f : 1.0f, *colour ? 0.5f : 1.0f, *colour ? 0.75f : 1.0f,
                                   *colour ? 0.5f : 1.0f};
        SG::Envelope* channels[4] = {&r.m_red, &r.m_green, &r.m_blue, &r.m_alpha};
        for (int c = 0; c < 4; ++c) {
            channels[c]->Evaluate(0.0f);
            EXPECT_FLOAT_EQ(channels[c]->GetValue(), expected[c]) << c;
        }
        // Brightness is not written in either pass and must stay 1, which shows that the colour
        // does not leak into it.
        r.m_brightness.Evaluate(0.0f);
        EXPECT_FLOAT_EQ(r.m_brightness.GetValue(), 1.0f);
    }
}

// Sends one request per row to a loaded node with default values and lets the row's function
// inspect the answer.
TEST_F(KeyedModifierInDocument, AnswersAboutTheirProperties)
{
    // The code selects the question and the check function reads the field of the request that
    // belongs to it; the two must be chosen to match.
    struct Row {
        const char* classId;
        int32_t code;
        const char* group;
        const char* name;
        std::function<void(const KeyedRequest&)> check;
    };
    // The kind is captured by value because the returned function is stored in the table and runs
    // after this call has ended.
    auto widget = [](int32_t kind) { return [kind](const KeyedRequest& r) { EXPECT_EQ(r.m_widgetKind, kind); }; };
    // Keeps its own copy of the texts for the later call. An entry's value must equal its
    // position, so "Replace" is 3 in the operations list, the number saved in the document.
    auto list = [](std::vector<std::string> texts) {
        return [texts](const KeyedRequest& r) {
            // Checked before the loop, which indexes both lists. A failed ASSERT leaves only this
            // function, and the next row still runs.
            ASSERT_EQ(r.m_listEntries.size(), texts.size());
            for (size_t i = 0; i < texts.size(); ++i) {
                EXPECT_EQ(r.m_listEntries[i].m_value, int32_t(i));
                EXPECT_EQ(r.m_listEntries[i].m_displayText, texts[i]);
            }
        };
    };
    // Options such as the operation are choices from a list and must be reported as not
    // animatable.
    auto fixed = [](const KeyedRequest& r) { EXPECT_FALSE(r.m_animatable); };
    auto readOnly = [](const KeyedRequest& r) { EXPECT_TRUE(r.m_readOnly); };
    auto step = [](const KeyedRequest& r) { EXPECT_FLOAT_EQ(r.m_dragStep, 0.01f); };
    const std::vector<std::string> operations = {"Add", "Subtract", "Multiply", "Replace"};
    const std::vector<Row> rows = {
        {kKeyedSpeed, KeyedRequest::REQUEST_LIST_ENTRIES, kKeyedAttributes, "Operation", list(operations)},
        {kKeyedSpeed, KeyedRequest::REQUEST_LIST_ENTRIES, kKeyedAttributes, "Restore Values", list({"No", "Yes"})},
        {kKeyedSpeed, KeyedRequest::REQUEST_WIDGET_KIND, kKeyedAttributes, "Restore Values", widget(7)},
        {kKeyedSpeed, KeyedRequest::REQUEST_WIDGET_KIND, kKeyedAttributes, "Operation", widget(3)},
        {kKeyedSpeed, KeyedRequest::REQUEST_ANIMATABLE, kKeyedAttributes, "Operation", fixed},
        {kKeyedWeighted, KeyedRequest::REQUEST_LIST_ENTRIES, kKeyedAttributes, "Operation", list(operations)},
        {kKeyedWeighted, KeyedRequest::REQUEST_ANIMATABLE, kKeyedAttributes, "Operation", fixed},
        {kKeyedProximity, KeyedRequest::REQUEST_WIDGET_KIND, kKeyedAttributes, "Operation", widget(3)},
        {kKeyedProximity, KeyedRequest::REQUEST_READ_ONLY, kKeyedAttributes, "Current Value", readOnly},
        {kKeyedProximity, KeyedRequest::REQUEST_DRAG_STEP, kKeyedTransform, "Position Y", step},
        {kKeyedProximity, KeyedRequest::REQUEST_DRAG_STEP, kKeyedAttributes, "Outer Distance", step},
        {kKeyedSampler, KeyedRequest::REQUEST_LIST_ENTRIES, kKeyedAttributes, "Latency Mode",
         list({"Performance", "Low Latency (Slower)"})},
        {kKeyedSampler, KeyedRequest::REQUEST_WIDGET_KIND, kKeyedAttributes, "Latency Mode", widget(3)},
        {kKeyedSampler, KeyedRequest::REQUEST_WIDGET_KIND, kKeyedAttributes, "Location In Pixels", widget(7)},
        {kKeyedSampler, KeyedRequest::REQUEST_ANIMATABLE, kKeyedAttributes, "Operation", fixed},
        {kKeyedFps, KeyedRequest::REQUEST_LIST_ENTRIES, kKeyedAttributes, "Counter Mode",
         list({"FPS", "CPU Milliseconds", "GPU Milliseconds"})},
        {kKeyedFps, KeyedRequest::REQUEST_WIDGET_KIND, kKeyedAttributes, "Counter Mode", widget(3)},
        {kKeyedColour, KeyedRequest::REQUEST_WIDGET_KIND, kKeyedAttributes, "Colour", widget(1)},
        {kKeyedKeyboard, KeyedRequest::REQUEST_LIST_ENTRIES, kKeyedAttributes, "Behaviour", list({"Hold", "Toggle"})},
        {kKeyedKeyboard, KeyedRequest::REQUEST_WIDGET_KIND, kKeyedAttributes, "Behaviour", widget(3)},
        {kKeyedKeyboard, KeyedRequest::REQUEST_WIDGET_KIND, kKeyedAttributes, "Operation", widget(3)},
        {kKeyedKeyboard, KeyedRequest::REQUEST_ANIMATABLE, kKeyedAttributes, "Operation", fixed},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.classId) + " " + row.name + " request " + std::to_string(row.code));
        Open();
        FwdBaseModifier* node = Load(row.classId);
        ASSERT_NE(node, nullptr);
        KeyedRequest request(row.code, node->FindProperty(row.group, row.name));
        // A wrong group or name in a row ends the test here and does not reach the node as a null
        // property.
        ASSERT_NE(request.m_property, nullptr);
        // A true result means the node answered the question itself; without it the fields checked
        // next would only show what the request was constructed with.
        EXPECT_TRUE(node->DescribeProperty(request));
        row.check(request);
    }
}

// --- events --------------------------------------------------------------------

TEST_F(KeyedModifierInDocument, SpeedTrackingRestartsOnEarlyTimeOutOfRangeAndResetEvents)
{
    // One event and whether it should clear the tracker's state. The two time events lie on either
    // side of the limit: 0.15 s resets and 0.25 s does not. The exact limit between them is not
    // fixed by this test.
    struct Case {
        const char* name;
        std::function<void(FXBase::Node&)> send;
        bool resets;
    };
    // Returns a sender for a time event. The time is captured by value, since the sender is kept
    // in the table and called later.
    auto time = [](double hundredths) {
        return [hundredths](FXBase::Node& n) {
            FXBase::TimeEvent e;
            e.m_time = hundredths;
            n.OnEvent(e);
        };
    };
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
        auto* node = dynamic_cast<FwdSpeedTrackingModifierNode*>(Load(kKeyedSpeed));
        ASSERT_NE(node, nullptr);
        SG::SpeedTrackingModifierNode& r = node->GetModifierNode();
        // Both fields get values other than 0 by hand after the loading update, so a reset can be
        // told from a state that was merely never filled.
        r.m_speed = 5.0f;
        r.m_distance = 3.0f;
        c.send(*node);
        // An event that does not reset has to leave both numbers exactly as they were, which also
        // covers an event of an unrelated kind.
        EXPECT_FLOAT_EQ(r.m_speed, c.resets ? 0.0f : 5.0f);
        EXPECT_FLOAT_EQ(r.m_distance, c.resets ? 0.0f : 3.0f);
    }
}

// Our keyboard layout: the key in the low byte, Shift (1) in the high byte.
TEST(KeyedKeyboardLayoutTest, CharactersTranslateToTheKeyAndTheShiftThatTypeThem)
{
    struct Case {
        char character;
        // The key's code plus 0x100 if Shift is needed: 'b' is 0x42, and 'B' is the same key with
        // Shift, 0x142. A digit key and its symbol share a code in the same way, '1' with 0x31 and
        // '!' with 0x131. Characters no key types give -1.
        int16_t translation;
    } cases[] = {
            {'a', 0x41},  {'b', 0x42},   {'z', 0x5A},  {'A', 0x141},        {'B', 0x142},        {'0', 0x30},
            {'9', 0x39},  {')', 0x130},  {'!', 0x131}, {'@', 0x132},        {' ', 32},           {';', 186},
            {':', 0x1BA}, {'=', 187},    {'+', 0x1BB}, {'/', 191},          {'?', 0x1BF},        {'\'', 222},
            {'"', 0x1DE}, {'\t', 9},     {'\n', 13},   {char(0xE9), -1},    {char(1), -1},       {char(0x7F), -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Platform::CharacterToVirtualKey(c.character), c.translation) << int(static_cast<unsigned char>(c.character));
}

// A key fires when it and the Shift state type the first character of
// "Key": "b" on B alone, "B" only on Shift+B (the other modifiers are not
// compared); an empty "Key" never fires.
TEST_F(KeyedModifierInDocument, AKeyFiresWhenItsKeyAndShiftStateTypeTheCharacter)
{
    // Text of the property, then the key and modifiers of the event. Modifier 1 is Shift and
    // decides; modifier 2 is another one, and "b" fires in spite of it. "Bee" behaves like "B",
    // since only the first character counts.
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
        // The rule is tested on its own first, without a node. An empty text has no first
        // character to ask about, so the left side gives false and the function is not called.
        EXPECT_EQ(*c.key && FwdKeyboardModifierNode::TypesCharacter(c.key[0], c.keyCode, c.modifiers), c.fires);
        Open();
        // The key is written as a string property, kind 0; the remaining properties keep their
        // defaults, among them "Behaviour" 0, which is "Hold".
        auto* node = dynamic_cast<FwdKeyboardModifierNode*>(
                Load(kKeyedKeyboard, KeyedGroup(kKeyedAttributes, KeyedPrp("Key", c.key, 0))));
        ASSERT_NE(node, nullptr);
        FXBase::KeyboardEvent event;
        event.m_keyCode = c.keyCode;
        event.m_modifiers = c.modifiers;
        node->OnEvent(event);
        // A press that fires sets the pressed state and also flips the toggle state from 0 to 1,
        // although the node is in "Hold" mode. A press that does not fire leaves both at 0.
        EXPECT_EQ(node->GetModifierNode().m_pressed, c.fires ? 1 : 0);
        EXPECT_EQ(node->GetModifierNode().m_toggle, c.fires ? 1 : 0);
    }
}

// --- descriptions and bad values ---------------------------------------------------

TEST_F(KeyedModifierInDocument, TheValueNodesDescribeTheirOutput)
{
    for (const char* classId : {kKeyedFps, kKeyedSampler}) {
        SCOPED_TRACE(classId);
        Open();
        FwdBaseModifier* node = Load(classId);
        ASSERT_NE(node, nullptr);
        auto* runtime = dynamic_cast<SG::BaseModifierNode*>(FXBase::SceneNodeOf(node->GetSceneNode()));
        ASSERT_NE(runtime, nullptr);
        // Written straight into the run-time node. No update follows before the description is
        // read, so nothing computes a new value over it.
        runtime->m_value = 0.5f;
        EXPECT_EQ(node->GetDescription(), " : 0.5000");
        runtime->m_value = -12.34567f;
        // Four decimals, rounded and not cut off: -12.34567 becomes -12.3457. The first value
        // shows that zeros are kept at the end.
        EXPECT_EQ(node->GetDescription(), " : -12.3457");
    }
}

// Options out of their lists, an empty key and the like load and run.
TEST_F(KeyedModifierInDocument, BadValuesLoadAndRun)
{
    // Only attributes are needed. The rows go for list indices outside their lists and for numbers
    // that leave nothing to divide by: equal inner and outer distances give a span of 4 - 4 = 0,
    // and a cone angle or step size of 0 is similar.
    struct Case {
        const char* classId;
        std::string attributes;
    } cases[] = {
            {kKeyedSpeed, KeyedPrp("Operation", "9") + KeyedPrp("Smoothing", "-3") + KeyedPrp("Restore Values", "7")},
            {kKeyedWeighted, KeyedPrp("Cone Angle", "0") + KeyedPrp("Operation", "-1")},
            {kKeyedProximity, KeyedPrp("Inner Distance", "4") + KeyedPrp("Outer Distance", "4") + KeyedPrp("Operation", "9")},
            {kKeyedSampler, KeyedPrp("Latency Mode", "7") + KeyedPrp("Sample Location U", "-5") + KeyedPrp("Operation", "9")},
            {kKeyedFps, KeyedPrp("Counter Mode", "9")},
            {kKeyedKeyboard, KeyedPrp("Key", "", 0) + KeyedPrp("Behaviour", "5") + KeyedPrp("Operation", "9")},
            {kKeyedPredictor, KeyedPrp("Max Step Size", "0")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.classId);
        Open();
        FwdBaseModifier* node = Load(c.classId, KeyedGroup(kKeyedAttributes, c.attributes));
        ASSERT_NE(node, nullptr);
        // A key press and a time event go to all the types, whether they act on them or not; an
        // empty "Key" has to get through the press as well.
        FXBase::KeyboardEvent key;
        key.m_keyCode = 'B';
        node->OnEvent(key);
        FXBase::TimeEvent time;
        node->OnEvent(time);
        // Three updates 3.3 hundredths apart, close to the 1/30 s given to the render context
        // below, so state carried from one frame to the next is used too.
        for (double t : {0.0, 3.3, 6.6}) KeyedUpdate(*node, t);
        auto* runtime = dynamic_cast<SG::BaseModifierNode*>(FXBase::SceneNodeOf(node->GetSceneNode()));
        // A type whose run-time node is not a modifier has no value to apply to an envelope; for
        // it, loading, events and updates are the whole test.
        if (!runtime) continue;
        Fwd::RenderContext context;
        context.m_deltaTime = 1.0f / 30.0f;
        // The node is evaluated and its frame processed before the result is applied, so the
        // target receives a value computed from the bad settings and not the initial one.
        runtime->Evaluate(nullptr, &context);
        runtime->ProcessFrame(&context, nullptr);
        // Starts at 1 and is evaluated once, so the modifier has an ordinary finite number to work
        // on and an infinity or NaN afterwards can only come from applying it.
        SG::Envelope target("Target", 1.0f);
        target.Evaluate(0.0f);
        runtime->ApplyToEnvelope(&context, nullptr, &target, 0.0f, false);
        // No particular result is demanded of bad settings, only a finite one: a NaN here would be
        // passed on to whatever the modified envelope drives.
        EXPECT_TRUE(std::isfinite(target.GetValue()));
    }
}

} // namespace
