// The value-modifier node types built on the modifier frame: "Envelope
// Modifier", "Smooth Envelope Modifier", "Triggerable Envelope Modifier",
// "Math Modifier" and "Beat Pulse Modifier". Their property sets through a
// document (saved and read back), what reaches the run-time node, the
// output they fold into a target at known times, "Current Value", their
// answers about their properties and the preview curve.
#include "NodeTypeDocumentTest.h"

#include "fwdfx/modifiers/FwdBeatPulseModifierNode.h"
#include "fwdfx/modifiers/FwdEnvelopeModifierNodes.h"
#include "fwdfx/modifiers/FwdMathModifierNode.h"
#include "fwdfx/RegisterPlugin.h"
#include "core/system/Stream.h"
#include "fxbase/application/DocXmlInterface.h"
#include "fxbase/application/Document.h"
#include "fxbase/application/Event.h"
#include "fxbase/application/Factory.h"
#include "fxbase/application/FactoryManager.h"
#include "fxbase/application/Layer.h"
#include "fxbase/application/LoadContext.h"
#include "fxbase/application/PropertyRequest.h"
#include "fxbase/application/SaveContext.h"
#include "fxbase/application/Scene.h"
#include "fxbase/application/UpdateContext.h"
#include "fxbase/effect/SceneNodeOf.h"
#include "fxbase/property/PropertyGroup.h"
#include "fxbase/property/PropertyNumber.h"
#include "scenegraph/RenderContext.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace Tessarine;
using namespace Tessarine::FwdFX;
namespace SG = Tessarine::Scenegraph;
using Request = FXBase::PropertyRequest;

namespace {

// Builds small XML documents as strings, loads one modifier node from them and checks it from two
// sides: through its document properties, requests and events, and through the run-time scene node
// behind it. Set changes a property and reports the change; Drive then runs one run-time frame and
// returns what a target envelope became. Update is the document's own step, needed before frames
// count and again before "Current Value" shows a new output. The XML and Update take hundredths of
// a second, Drive takes seconds. Calls on one node build on each other, because running times,
// followers, sums and changed properties carry over.
constexpr const char* kEnvelopeClassId = "DFA78429-A87E-4BA3-8790-C03582DB3C70";
constexpr const char* kSmoothClassId = "F84133C8-AE0E-4036-8BBE-1948A23418E9";
constexpr const char* kTriggerableClassId = "2A4D4332-128C-495A-BB92-2F44314F7B69";
constexpr const char* kMathClassId = "0046DFE6-1618-4963-8288-FB8ABCD952AA";
constexpr const char* kBeatPulseClassId = "D5880514-73ED-4ED3-AC35-B06BC3099427";

constexpr const char* kAttributes = "Attributes";
constexpr const char* kTrigger = "Trigger Attributes";

// Name and value go into the XML unescaped, so neither may hold a quote, an ampersand or an
// opening angle bracket. The keys argument takes finished markup from Keys and becomes the
// element's content; left empty, the property is just its constant value.
std::string Prp(const std::string& name, const std::string& value, const std::string& keys = "")
{
    return "<PRP name=\"" + name + "\" propertyType=\"1\" numChannels=\"1\" value=\"" + value + "\">" + keys + "</PRP>";
}

// Linear keys (time in hundredths), held before and after.
std::string Keys(std::initializer_list<std::pair<int, float>> keys)
{
    // Keys({{0, 0}, {100, 1}}) is a ramp from 0 to 1 over the first second: 0.25 at a quarter
    // second, and still 1 at five seconds because the last key is held.
    std::string text = "<Keyframe pre=\"1\" post=\"1\">";
    for (const auto& [time, value] : keys)
        text += "<Key time=\"" + std::to_string(time) + "\" value=\"" + std::to_string(value) + "\" interp=\"3\"/>";
    return text + "</Keyframe>";
}

// Takes whole effect elements, so the same wrapper serves a freshly written modifier and the text
// that Save returned for one, which is how the round trip below loads a node a second time.
std::string LayerDocument(const std::string& effects)
{
    return "<Tessarine version=\"1\"><Scene name=\"Main\"><Layer name=\"Stage\" guid=\"LAYER\">\n" + effects +
           "</Layer></Scene></Tessarine>\n";
}

// The end of the time bar is in hundredths, so the default 1000 lasts ten seconds. Frames driven
// at or past the end leave the target as it was, so a test that needs a later frame has to pass a
// larger end.
std::string ModifierDocument(const char* classId, const std::string& groups, int end = 1000)
{
    return LayerDocument(std::string("<Effect classId=\"") + classId +
                         "\" name=\"Driver\" guid=\"MOD\" rect=\"0 0 130 22\">\n<Time><Segment start=\"0\" end=\"" +
                         std::to_string(end) + "\"/></Time>\n<PropertyManager>" + groups +
                         "</PropertyManager>\n</Effect>\n");
}

// Properties left out of a group keep the defaults of the node type, so a test writes just the
// ones it wants to change.
std::string Group(const char* name, const std::string& properties)
{
    return std::string("<GRP name=\"") + name + "\">" + properties + "</GRP>";
}

// The node's document update at a time in hundredths (time bar, active
// flag, property values, "Current Value").
void Update(FXBase::Node& node, double hundredths)
{
    FXBase::UpdateContext context;
    // Both clocks get the same value, as the effect's segment starts at 0. To match a frame driven
    // at 0.1 seconds the argument here has to be 10.
    context.m_localTime = context.m_globalTime = hundredths;
    node.Update(context);
}

// A test that loads more than one document calls Open before each further Load and does not touch
// the earlier node again after that.
class ModifierInDocument : public TessTest::NodeTypeDocumentTest {
protected:
    FwdBaseModifier* Load(const std::string& text) { return LoadNode<FwdBaseModifier>(text); }
    // The node of a one-modifier document after its first document update
    // (which gives the run-time node its time bar and switches it on).
    template <class T> T* LoadAs(const char* classId, const std::string& groups = "", int end = 1000)
    {
        // The cast gives null when the document did not load or the class id produced another
        // type. Null is passed on rather than failed here, so each caller has to check the result
        // before using it.
        T* node = dynamic_cast<T*>(Load(ModifierDocument(classId, groups, end)));
        // Without this first update the frames run by Drive would find no time bar and an inactive
        // node. It also runs before the first frame, so "Current Value" still reads zero
        // afterwards.
        if (node) Update(*node, 0.0);
        return node;
    }
};

// Gives null both for a name the group does not have and for a property that is not a number, so
// callers test the pointer instead of telling the two cases apart.
FXBase::PropertyNumber* Number(FXBase::Node& node, const char* group, const char* name)
{
    return dynamic_cast<FXBase::PropertyNumber*>(node.FindProperty(group, name));
}

void Set(FXBase::Node& node, const char* name, float value, const char* group = kAttributes)
{
    FXBase::PropertyNumber* property = Number(node, group, name);
    // A fatal assertion inside a helper leaves the helper alone: the test is marked as failed but
    // carries on after the call with the old value still in place.
    ASSERT_NE(property, nullptr) << name;
    // The value has to be stored before the change is reported, because the handler is given just
    // the property and reads the new value from there. Channel 0 is the one channel these
    // properties have.
    property->SetChannelValue(value, 0);
    node.OnPropertyChanged(property);
}

// One frame of a modifier as the scene runs it (its own evaluation and
// per-frame step), then its value folded into a target envelope of the
// given value; the target's new value. The target's own time is the
// modifier's (both start at 0).
struct Frame {
    // The order of the fields matters, because the tests fill this struct by position: {0.5f,
    // 0.1f, 2.0f} is the frame at half a second, a step of 0.1 seconds and a target of 2. Fields
    // left out are 0, and with a target of 0 "Add" and "Replace" both return the bare output at
    // full blend.
    float seconds = 0.0f;
    float step = 0.0f;
    float target = 0.0f;
    // Kept apart from the node's own time so that a test can give the two different values and see
    // which one a node reads, as the "Input Time" test does.
    float globalSeconds = 0.0f;
};

// Calling this twice with the same frame is not always the same as calling it once: nodes that add
// up the step, such as a follower, a running time or a running sum, move on with each call. A step
// of 0 holds those still.
float Drive(SG::BaseModifierNode& node, const Frame& frame)
{
    SG::RenderContext context;
    context.m_time = context.m_absoluteTime = frame.seconds;
    context.m_deltaTime = frame.step;
    context.m_time2 = frame.globalSeconds;
    node.Evaluate(nullptr, &context);
    node.ProcessFrame(&context, nullptr);
    // Set again so that the fold works at the frame's time, whatever the evaluation and the
    // per-frame step left in the context.
    context.m_time = frame.seconds;
    SG::Envelope target("Target", frame.target);
    // The target is evaluated first so that it already holds its starting value when the modifier
    // reads it and combines its own output with it.
    target.Evaluate(frame.seconds);
    node.ApplyToEnvelope(&context, nullptr, &target, frame.seconds, false);
    return target.GetValue();
}


// --- property sets -----------------------------------------------------------

struct Expected {
    // Serves two purposes: the defaults a fresh node must show, and the changed values a saved
    // node must bring back.
    const char* group;
    const char* name;
    float value;
};

struct TypeSet {
    const char* classId;
    const char* name;
    std::vector<Expected> properties; // in registration order, group by group
};

// One table for the five node types. The lists are compared by position, so adding, removing or
// moving a property in a node type means the same edit here; "Trigger Attributes" entries come
// after the "Attributes" ones because the groups are walked in that order.
const std::vector<TypeSet>& Types()
{
    static const std::vector<TypeSet> types = {
        {kEnvelopeClassId,
         "Envelope Modifier",
         {{kAttributes, "Current Value", 0}, {kAttributes, "Value", 0}, {kAttributes, "Scale", 1},
          {kAttributes, "Threshold", 0.5f}, {kAttributes, "Operation", 0}, {kAttributes, "Incoming Operation", 0}}},
        {kSmoothClassId,
         "Smooth Envelope Modifier",
         {{kAttributes, "Current Value", 0}, {kAttributes, "Value", 0}, {kAttributes, "Scale", 1},
          {kAttributes, "Attack", 0.5f}, {kAttributes, "Decay", 0.5f}, {kAttributes, "Operation", 0},
          {kAttributes, "Restore Values", 1}}},
        {kTriggerableClassId,
         "Triggerable Envelope Modifier",
         {{kAttributes, "Current Value", 0}, {kAttributes, "Value", 0}, {kAttributes, "Scale", 1},
          {kAttributes, "Operation", 0}, {kTrigger, "Trigger", 0}, {kTrigger, "Instant Retrigger", 0},
          {kTrigger, "Trigger Threshold", 0.5f}, {kTrigger, "Trigger Mode", 0}}},
        {kMathClassId,
         "Math Modifier",
         {{kAttributes, "Current Value", 0}, {kAttributes, "Math Function", 0}, {kAttributes, "Blend Amount", 1},
          {kAttributes, "Scale", 1}, {kAttributes, "Offset", 0}, {kAttributes, "Speed", 1},
          {kAttributes, "Time Offset", 0}, {kAttributes, "Time Mode", 1}, {kAttributes, "Operation", 0},
          {kAttributes, "Restore Values", 1}, {kAttributes, "Use Absolute Value (Ignore Sign)", 0},
          {kAttributes, "Perlin Noise Octaves", 4}, {kAttributes, "Modifier Values", 0}}},
        {kBeatPulseClassId,
         "Beat Pulse Modifier",
         {{kAttributes, "Current Value", 0}, {kAttributes, "Time Mode", 1}, {kAttributes, "Input Time", 1},
          {kAttributes, "Operation", 0}, {kAttributes, "BPM", 120}, {kAttributes, "Num Beats", 1},
          {kAttributes, "Num Beats Offset", 0}, {kAttributes, "Time Offset", 0}, {kAttributes, "Attack", 0.1f},
          {kAttributes, "Decay", 1}, {kAttributes, "Scale", 1}, {kAttributes, "Pulse Sharpness", 1},
          {kAttributes, "Modifier Values", 0}}},
    };
    return types;
}

TEST_F(ModifierInDocument, EachTypeRegistersItsPropertiesInOrderWithTheirDefaults)
{
    for (const TypeSet& type : Types()) {
        SCOPED_TRACE(type.name);
        Open();
        FwdBaseModifier* node = Load(ModifierDocument(type.classId, ""));
        ASSERT_NE(node, nullptr);
        EXPECT_EQ(node->GetDescriptor().m_name, type.name);
        EXPECT_EQ(node->GetDescriptor().m_group, "Modifiers");
        EXPECT_STREQ(node->GetTypeName(), type.name);
        // The document named it; a new node is named after its type.
        EXPECT_EQ(node->GetName(), "Driver");
        FXBase::Factory factory;
        RegisterPlugin(&factory);
        // The node made straight from the factory belongs to this test and is given back with
        // Release instead of being deleted, hence the custom deleter.
        std::unique_ptr<FXBase::Node, void (*)(FXBase::Node*)> fresh(factory.CreateEffect(type.classId),
                                                                      [](FXBase::Node* n) { n->Release(); });
        ASSERT_NE(fresh, nullptr);
        EXPECT_EQ(fresh->GetName(), type.name);

        // The index runs on across both groups. For the triggerable type "Attributes" fills 0 to 3
        // and "Trigger Attributes" goes on at 4, so one flat list describes both.
        size_t index = 0;
        for (const char* groupName : {kAttributes, kTrigger}) {
            FXBase::PropertyGroup* group = node->FindGroup(groupName);
            // Just the triggerable type lists properties in the second group; for the others a
            // missing group is skipped and does not count as a failure.
            if (!group) continue;
            for (int32_t i = 0; i < group->GetNumProperties(); ++i, ++index) {
                // Stops before the list is read past its end when a node has more properties than
                // expected, and names the first surplus one. Too few properties are caught by the
                // count after the loops.
                ASSERT_LT(index, type.properties.size()) << group->GetProperty(i)->GetName();
                const Expected& e = type.properties[index];
                auto* property = dynamic_cast<FXBase::PropertyNumber*>(group->GetProperty(i));
                ASSERT_NE(property, nullptr);
                EXPECT_STREQ(groupName, e.group) << e.name;
                EXPECT_EQ(property->GetName(), e.name);
                EXPECT_FLOAT_EQ(property->GetChannelValue(0), e.value) << e.name;
            }
        }
        EXPECT_EQ(index, type.properties.size());
        // "Current Value" is the node's output.
        EXPECT_TRUE(node->IsOutputProperty(node->FindProperty(kAttributes, "Current Value")));
        EXPECT_FALSE(node->IsOutputProperty(node->FindProperty(kAttributes, "Operation")));
    }
}

TEST_F(ModifierInDocument, TheDocumentsDefaultsReplaceTheRuntimeNodesOwn)
{
    // The run-time nodes start with values of their own; the documents'
    // defaults reach them on activation.
    auto* math = LoadAs<FwdMathModifierNode>(kMathClassId);
    ASSERT_NE(math, nullptr);
    // The run-time node starts with 1 here, as the test without a document shows, so a 0 proves
    // that the document's default arrived and is not just the starting value.
    EXPECT_EQ(math->GetModifierNode().m_absolute, 0);
    EXPECT_EQ(math->GetModifierNode().m_function, SG::MathModifierNode::kSine);
    EXPECT_EQ(math->GetModifierNode().m_timeMode, 1);
    EXPECT_EQ(math->GetModifierNode().m_octaves, 4);
    Open();
    auto* pulse = LoadAs<FwdBeatPulseModifierNode>(kBeatPulseClassId);
    ASSERT_NE(pulse, nullptr);
    SG::BeatPulseModifierNode& r = pulse->GetModifierNode();
    EXPECT_EQ(r.m_inputTime, 1);
    // An envelope's value is read after evaluating it at a time; since no frame has been driven
    // yet, the test does that itself.
    r.m_bpm.Evaluate(0.0f);
    r.m_numBeats.Evaluate(0.0f);
    EXPECT_FLOAT_EQ(r.m_bpm.GetValue(), 120.0f);
    EXPECT_FLOAT_EQ(r.m_numBeats.GetValue(), 1.0f);
}

// Every property of every type set away from its default, saved, read
// back: the values come back and reach the run-time node (floats through
// the envelope of the same name, options into their fields).
TEST_F(ModifierInDocument, EveryTypesPropertiesSaveReadBackAndReachTheRuntimeNode)
{
    using Check = std::function<void(SG::BaseModifierNode&)>;
    struct Case {
        const char* classId;
        std::vector<Expected> values; // Current Value is rewritten every frame: not listed
        // Options have no envelope to look up by name, so each case checks the run-time fields
        // itself. The casts to a reference throw if the run-time node is of another type, which
        // fails the test.
        Check ints;
    };
    const std::vector<Case> cases = {
        {kEnvelopeClassId,
         {{kAttributes, "Value", 0.7f}, {kAttributes, "Scale", 2}, {kAttributes, "Threshold", 0.25f},
          {kAttributes, "Operation", 3}, {kAttributes, "Incoming Operation", 6}},
         [](SG::BaseModifierNode& n) {
             auto& r = dynamic_cast<SG::EnvelopeModifierNode&>(n);
             EXPECT_EQ(r.m_operation, 3);
             EXPECT_EQ(r.m_incomingOperation, 6);
         }},
        {kSmoothClassId,
         {{kAttributes, "Value", 0.7f}, {kAttributes, "Scale", 2}, {kAttributes, "Attack", 3},
          {kAttributes, "Decay", 4}, {kAttributes, "Operation", 1}, {kAttributes, "Restore Values", 0}},
         [](SG::BaseModifierNode& n) {
             auto& r = dynamic_cast<SG::SmoothEnvelopeModifierNode&>(n);
             EXPECT_EQ(r.m_operation, 1);
             // "Restore Values" arrives in m_direct with its number unchanged: "No" is 0 and "Yes"
             // is 1. The same field is used by the math modifier.
             EXPECT_EQ(r.m_direct, 0);
         }},
        {kTriggerableClassId,
         {{kAttributes, "Value", 0.7f}, {kAttributes, "Scale", 2}, {kAttributes, "Operation", 2},
          {kTrigger, "Trigger", 0.9f}, {kTrigger, "Instant Retrigger", 1}, {kTrigger, "Trigger Threshold", 0.3f},
          {kTrigger, "Trigger Mode", 3}},
         [](SG::BaseModifierNode& n) {
             auto& r = dynamic_cast<SG::TriggerableEnvelopeModifierNode&>(n);
             EXPECT_EQ(r.m_operation, 2);
             // "Instant Retrigger" lands in m_retriggerAnytime, again as the plain number of the
             // chosen entry.
             EXPECT_EQ(r.m_retriggerAnytime, 1);
             EXPECT_EQ(r.m_triggerMode, 3);
         }},
        {kMathClassId,
         {{kAttributes, "Math Function", 8}, {kAttributes, "Blend Amount", 0.5f}, {kAttributes, "Scale", 2},
          {kAttributes, "Offset", 0.25f}, {kAttributes, "Speed", 3}, {kAttributes, "Time Offset", 0.125f},
          {kAttributes, "Time Mode", 0}, {kAttributes, "Operation", 1}, {kAttributes, "Restore Values", 0},
          {kAttributes, "Use Absolute Value (Ignore Sign)", 1}, {kAttributes, "Perlin Noise Octaves", 7},
          {kAttributes, "Modifier Values", 5}},
         [](SG::BaseModifierNode& n) {
             auto& r = dynamic_cast<SG::MathModifierNode&>(n);
             EXPECT_EQ(r.m_function, 8);
             EXPECT_EQ(r.m_timeMode, 0);
             EXPECT_EQ(r.m_operation, 1);
             EXPECT_EQ(r.m_direct, 0);
             EXPECT_EQ(r.m_absolute, 1);
             EXPECT_EQ(r.m_octaves, 7);
         }},
        {kBeatPulseClassId,
         {{kAttributes, "Time Mode", 0}, {kAttributes, "Input Time", 0}, {kAttributes, "Operation", 2},
          {kAttributes, "BPM", 90}, {kAttributes, "Num Beats", 2}, {kAttributes, "Num Beats Offset", 0.5f},
          {kAttributes, "Time Offset", 0.25f}, {kAttributes, "Attack", 0.3f}, {kAttributes, "Decay", 0.4f},
          {kAttributes, "Scale", 2}, {kAttributes, "Pulse Sharpness", 3}, {kAttributes, "Modifier Values", 5}},
         [](SG::BaseModifierNode& n) {
             auto& r = dynamic_cast<SG::BeatPulseModifierNode&>(n);
             EXPECT_EQ(r.m_timeMode, 0);
             EXPECT_EQ(r.m_inputTime, 0);
             EXPECT_EQ(r.m_operation, 2);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.classId);
        std::string attributes, trigger;
        // The conditional yields a reference to one of the two strings, so each property is
        // appended to the text of its own group. The numbers are written with six decimals, which
        // is why the comparisons further down allow 1e-5.
        for (const Expected& e : c.values)
            (std::string(e.group) == kTrigger ? trigger : attributes) += Prp(e.name, std::to_string(e.value));
        Open();
        FwdBaseModifier* loaded = Load(ModifierDocument(
            c.classId, Group(kAttributes, attributes) + (trigger.empty() ? "" : Group(kTrigger, trigger))));
        ASSERT_NE(loaded, nullptr);
        // The class id has to be in the saved text, since the second load needs it to create the
        // right node type.
        const std::string saved = Save(*loaded);
        ASSERT_NE(saved.find(c.classId), std::string::npos) << saved;

        // The second load goes into a newly opened document and uses nothing but the saved text,
        // so a value can come back only if it was written.
        Open();
        FwdBaseModifier* node = Load(LayerDocument(saved));
        ASSERT_NE(node, nullptr) << saved;
        // The scene node is reached through the document node and cast to the common modifier
        // base, which lets one loop serve all five types. No document update runs here, so the
        // values must arrive through loading alone.
        auto* runtime = dynamic_cast<SG::BaseModifierNode*>(FXBase::SceneNodeOf(node->GetSceneNode()));
        ASSERT_NE(runtime, nullptr);
        for (const Expected& e : c.values) {
            FXBase::PropertyNumber* property = Number(*node, e.group, e.name);
            ASSERT_NE(property, nullptr) << e.name;
            EXPECT_NEAR(property->GetChannelValue(0), e.value, 1e-5) << e.name;
            // Whole-number properties are options and end up in plain fields, checked by the
            // case's own function. The rest must have an envelope with exactly the property's
            // name, so renaming one side alone breaks the link.
            if (property->IsInt()) continue;
            SG::Envelope* envelope = runtime->FindEnvelope(e.name);
            ASSERT_NE(envelope, nullptr) << e.name;
            envelope->Evaluate(0.0f);
            EXPECT_NEAR(envelope->GetValue(), e.value, 1e-5) << e.name;
        }
        c.ints(*runtime);
    }
}

// --- the common frame ----------------------------------------------------------

TEST(ModifierFrame, BeforeActivationNothingReachesTheRuntimeNode)
{
    // Created without a document, so nothing has activated the node yet. It is given back with
    // Release, like the node from the factory.
    std::unique_ptr<FwdMathModifierNode, void (*)(FXBase::Node*)> node(new FwdMathModifierNode(),
                                                                        [](FXBase::Node* n) { n->Release(); });
    EXPECT_EQ(node->GetName(), "Math Modifier");
    EXPECT_FLOAT_EQ(node->GetCurrentValue(), 0.0f);
    // The run-time node keeps its own values until the node is activated.
    SG::MathModifierNode& runtime = node->GetModifierNode();
    // The document default for this option is 0. Seeing 1 here shows that the default has not been
    // pushed yet; after Activate the same field reads 0.
    EXPECT_EQ(runtime.m_absolute, 1);
    // The change is stored in the property but goes no further yet. Activate then pushes it
    // together with the defaults, so a change made early is delayed and not lost.
    Set(*node, "Math Function", 7);
    EXPECT_EQ(runtime.m_function, SG::MathModifierNode::kSine);
    ASSERT_TRUE(node->Activate());
    EXPECT_EQ(runtime.m_absolute, 0);
    EXPECT_EQ(runtime.m_function, SG::MathModifierNode::kSaw);
    // From then on every change is pushed.
    Set(*node, "Math Function", 8);
    EXPECT_EQ(runtime.m_function, SG::MathModifierNode::kTriangle);
}

// The modifier's value combined into a target of 2 by operation and blend.
TEST_F(ModifierInDocument, OperationAndBlendAmountCombineTheOutputIntoTheTarget)
{
    // Sine a quarter period ahead, halved: the output is 0.5 at time 0.
    auto* math = LoadAs<FwdMathModifierNode>(
        kMathClassId, Group(kAttributes, Prp("Time Offset", "0.25") + Prp("Scale", "0.5")), 100);
    ASSERT_NE(math, nullptr);
    // The output is 0.5 and the target 2, so at full blend the operations give 2 + 0.5, 2 - 0.5, 2
    // x 0.5 and 0.5. Numbers outside the list, such as 7 and -1, leave the target alone. Blend
    // moves from the target towards the combined value: "Replace" at 0.5 gives 2 + 0.5 x (0.5 - 2)
    // = 1.25, and a blend of 0 always gives 2.
    struct Row {
        int operation;
        float blend;
        float expected;
    } rows[] = {
        {0, 1, 2.5f}, {1, 1, 1.5f}, {2, 1, 1.0f}, {3, 1, 0.5f}, {7, 1, 2.0f}, {-1, 1, 2.0f},
        {0, 0, 2.0f}, {1, 0, 2.0f}, {2, 0, 2.0f}, {3, 0, 2.0f},
        {3, 0.5f, 1.25f}, {2, 0.5f, 1.5f}, {0, 0.5f, 2.25f},
    };
    for (const Row& row : rows) {
        Set(*math, "Operation", float(row.operation));
        Set(*math, "Blend Amount", row.blend);
        EXPECT_NEAR(Drive(math->GetModifierNode(), {0.0f, 0.0f, 2.0f}), row.expected, 1e-5)
            << "operation " << row.operation << " blend " << row.blend;
    }
    // Outside the node's time bar (one second long) the target keeps its value.
    Set(*math, "Operation", 3);
    Set(*math, "Blend Amount", 1);
    // Half a period later the sine stands at three quarters, so the output is -1 x 0.5, and
    // "Replace" hands it on unchanged.
    EXPECT_NEAR(Drive(math->GetModifierNode(), {0.5f, 0.0f, 2.0f}), -0.5f, 1e-5);
    // The end of the time bar is exclusive: with a bar of 100 hundredths, the frame at exactly one
    // second no longer changes the target.
    EXPECT_FLOAT_EQ(Drive(math->GetModifierNode(), {1.0f, 0.0f, 2.0f}), 2.0f);
    EXPECT_FLOAT_EQ(Drive(math->GetModifierNode(), {1.5f, 0.0f, 2.0f}), 2.0f);
}

TEST_F(ModifierInDocument, CurrentValueShowsTheLatestOutputWithSixDecimals)
{
    auto* envelope = LoadAs<FwdEnvelopeModifierNode>(kEnvelopeClassId, Group(kAttributes, Prp("Value", "0.25")));
    ASSERT_NE(envelope, nullptr);
    FXBase::Property* current = envelope->FindProperty(kAttributes, "Current Value");
    ASSERT_NE(current, nullptr);
    EXPECT_EQ(current->GetValueText(), "0.000000");
    // The order is fixed: the frame computes the output, and the following update shows it in the
    // property. The returned target value is of no interest here.
    Drive(envelope->GetModifierNode(), {0.1f, 0.1f});
    Update(*envelope, 10.0);
    EXPECT_EQ(current->GetValueText(), "0.250000");
    EXPECT_FLOAT_EQ(envelope->GetCurrentValue(), 0.25f);
    // "Scale" multiplies "Value", so the output becomes 0.25 x -3 = -0.75; the sign is kept in the
    // text.
    Set(*envelope, "Scale", -3);
    Drive(envelope->GetModifierNode(), {0.2f, 0.1f});
    Update(*envelope, 20.0);
    EXPECT_EQ(current->GetValueText(), "-0.750000");
    // A value with more decimals holds what its text with six reads back as.
    Set(*envelope, "Scale", 1);
    Set(*envelope, "Value", 0.12345678f);
    Drive(envelope->GetModifierNode(), {0.3f, 0.1f});
    Update(*envelope, 30.0);
    EXPECT_EQ(current->GetValueText(), "0.123457");
    const float shown = static_cast<FXBase::PropertyNumber*>(current)->GetChannelValue(0);
    // Compared exactly and not with a tolerance: the property must hold the very float that
    // parsing the shown text gives, not the more precise output behind it.
    EXPECT_EQ(shown, float(std::atof("0.123457")));
    EXPECT_NE(shown, 0.12345678f);
}

TEST_F(ModifierInDocument, AnswersAboutTheirProperties)
{
    struct Row {
        const char* classId;
        // Decides which field of the request the node fills in, so the check of a row must look at
        // the field that belongs to this code.
        int32_t code;
        const char* group;
        const char* name;
        std::function<void(const Request&)> check;
    };
    // Kinds are compared as plain numbers: in these rows 3 goes with lists such as "Operation", 7
    // with the "No"/"Yes" options and 12 with "Modifier Values".
    auto widget = [](int32_t kind) { return [kind](const Request& r) { EXPECT_EQ(r.m_widgetKind, kind); }; };
    auto list = [](std::vector<std::string> texts) {
        // The texts are captured by copy because the returned check runs long after this call and
        // its parameter are gone.
        return [texts](const Request& r) {
            ASSERT_EQ(r.m_listEntries.size(), texts.size());
            for (size_t i = 0; i < texts.size(); ++i) {
                // An entry's value must equal its position, since the value is what the property
                // stores: "Replace" is entry 3, and the other tests select it by setting
                // "Operation" to 3. Reordering a list would change the meaning of saved documents.
                EXPECT_EQ(r.m_listEntries[i].m_value, int32_t(i));
                EXPECT_EQ(r.m_listEntries[i].m_displayText, texts[i]);
            }
        };
    };
    auto fixed = [](const Request& r) { EXPECT_FALSE(r.m_animatable); };
    auto readOnly = [](const Request& r) { EXPECT_TRUE(r.m_readOnly); };
    auto step = [](const Request& r) { EXPECT_FLOAT_EQ(r.m_dragStep, 0.01f); };
    const std::vector<std::string> operations = {"Add", "Subtract", "Multiply", "Replace"};
    const std::vector<std::string> noYes = {"No", "Yes"};
    const std::vector<std::string> timeModes = {"Use Deltas (Continuous/Looping)", "Locked To Timecode"};
    const std::vector<Row> rows = {
        {kEnvelopeClassId, Request::REQUEST_LIST_ENTRIES, kAttributes, "Operation", list(operations)},
        {kEnvelopeClassId, Request::REQUEST_LIST_ENTRIES, kAttributes, "Incoming Operation",
         list({"None", "Invert", "Above Threshold", "Below Threshold", "Absolute", "Modulo (with Threshold)",
               "Positive Modulo (with Threshold)"})},
        {kEnvelopeClassId, Request::REQUEST_WIDGET_KIND, kAttributes, "Incoming Operation", widget(3)},
        {kEnvelopeClassId, Request::REQUEST_ANIMATABLE, kAttributes, "Incoming Operation", fixed},
        {kEnvelopeClassId, Request::REQUEST_READ_ONLY, kAttributes, "Current Value", readOnly},
        {kEnvelopeClassId, Request::REQUEST_DRAG_STEP, kAttributes, "Threshold", step},
        {kSmoothClassId, Request::REQUEST_WIDGET_KIND, kAttributes, "Restore Values", widget(7)},
        {kSmoothClassId, Request::REQUEST_LIST_ENTRIES, kAttributes, "Restore Values", list(noYes)},
        {kSmoothClassId, Request::REQUEST_WIDGET_KIND, kAttributes, "Operation", widget(3)},
        {kTriggerableClassId, Request::REQUEST_LIST_ENTRIES, kTrigger, "Trigger Mode",
         list({"Constant", "On Change", "On Change To True", "On Change To False"})},
        {kTriggerableClassId, Request::REQUEST_WIDGET_KIND, kTrigger, "Trigger Mode", widget(3)},
        {kTriggerableClassId, Request::REQUEST_WIDGET_KIND, kTrigger, "Instant Retrigger", widget(7)},
        {kTriggerableClassId, Request::REQUEST_ANIMATABLE, kAttributes, "Operation", fixed},
        {kMathClassId, Request::REQUEST_LIST_ENTRIES, kAttributes, "Math Function",
         list({"Sine", "Cosine", "Interpolated Noise", "Square", "Square - Inverted", "Random Noise", "Perlin Noise",
               "Saw", "Triangle"})},
        {kMathClassId, Request::REQUEST_LIST_ENTRIES, kAttributes, "Time Mode", list(timeModes)},
        {kMathClassId, Request::REQUEST_LIST_ENTRIES, kAttributes, "Use Absolute Value (Ignore Sign)", list(noYes)},
        {kMathClassId, Request::REQUEST_WIDGET_KIND, kAttributes, "Use Absolute Value (Ignore Sign)", widget(7)},
        {kMathClassId, Request::REQUEST_WIDGET_KIND, kAttributes, "Restore Values", widget(7)},
        {kMathClassId, Request::REQUEST_WIDGET_KIND, kAttributes, "Math Function", widget(3)},
        {kMathClassId, Request::REQUEST_WIDGET_KIND, kAttributes, "Modifier Values", widget(12)},
        {kMathClassId, Request::REQUEST_ANIMATABLE, kAttributes, "Operation", fixed},
        {kMathClassId, Request::REQUEST_READ_ONLY, kAttributes, "Current Value", readOnly},
        {kBeatPulseClassId, Request::REQUEST_LIST_ENTRIES, kAttributes, "Input Time", list({"Node-Local", "Global"})},
        {kBeatPulseClassId, Request::REQUEST_LIST_ENTRIES, kAttributes, "Time Mode", list(timeModes)},
        {kBeatPulseClassId, Request::REQUEST_WIDGET_KIND, kAttributes, "Input Time", widget(3)},
        {kBeatPulseClassId, Request::REQUEST_WIDGET_KIND, kAttributes, "Modifier Values", widget(12)},
        {kBeatPulseClassId, Request::REQUEST_DRAG_STEP, kAttributes, "BPM", step},
    };
    for (const Row& row : rows) {
        // Each row works on a node of its own, and the trace names the class, property and
        // request, as many rows share the same check function.
        SCOPED_TRACE(std::string(row.classId) + " " + row.name + " request " + std::to_string(row.code));
        Open();
        FwdBaseModifier* node = Load(ModifierDocument(row.classId, ""));
        ASSERT_NE(node, nullptr);
        Request request(row.code, node->FindProperty(row.group, row.name));
        ASSERT_NE(request.m_property, nullptr);
        // The return value tells whether the node answered the request, so a field that merely
        // starts with the expected content is not enough.
        EXPECT_TRUE(node->DescribeProperty(request));
        row.check(request);
    }
    // Values are not read-only and not answered as such.
    Open();
    FwdBaseModifier* node = Load(ModifierDocument(kEnvelopeClassId, ""));
    Request value(Request::REQUEST_READ_ONLY, node->FindProperty(kAttributes, "Value"));
    node->DescribeProperty(value);
    EXPECT_FALSE(value.m_readOnly);
}

// --- envelope modifiers ------------------------------------------------------------

TEST_F(ModifierInDocument, EnvelopeModifierFollowsItsKeyframedValueOverTime)
{
    // "Value" rises 0 -> 1 over the first second and "Scale" falls 2 -> 1
    // over the second; "Replace" gives the target the output itself.
    const std::string value = Prp("Value", "0", Keys({{0, 0}, {100, 1}}));
    const std::string scale = Prp("Scale", "2", Keys({{100, 2}, {200, 1}}));
    auto* node = LoadAs<FwdEnvelopeModifierNode>(kEnvelopeClassId,
                                                 Group(kAttributes, value + scale + Prp("Operation", "3")));
    ASSERT_NE(node, nullptr);
    // The output is "Value" x "Scale" at each time. At 0.25 s that is 0.25 x 2 = 0.5, at 1.5 s it
    // is 1 x 1.5, and from 2 s on both curves hold at 1. The target of 7 must not show through.
    const struct {
        float seconds, expected;
    } samples[] = {{0, 0}, {0.25f, 0.5f}, {0.5f, 1.0f}, {1.0f, 2.0f}, {1.5f, 1.5f}, {2.0f, 1.0f}, {5.0f, 1.0f}};
    for (const auto& s : samples)
        EXPECT_NEAR(Drive(node->GetModifierNode(), {s.seconds, 0.04f, 7.0f}), s.expected, 1e-4) << s.seconds;
}

TEST_F(ModifierInDocument, EnvelopeModifierIncomingOperations)
{
    auto* node = LoadAs<FwdEnvelopeModifierNode>(kEnvelopeClassId, Group(kAttributes, Prp("Operation", "3")));
    ASSERT_NE(node, nullptr);
    // "Invert" is 1 - value. The thresholds treat an equal value as above: 0.5 against 0.5 gives 1
    // for operation 2 and 0 for operation 3. Plain modulo keeps the sign (-0.25 stays -0.25 for a
    // threshold of 1), the positive one wraps it to 0.75. A threshold of 0 would mean dividing by
    // zero, so the value passes through, as it does for an unknown operation such as 9.
    struct Row {
        int operation;
        float value, threshold, expected;
    } rows[] = {
        {0, -0.3f, 0.5f, -0.3f},    {1, 0.3f, 0.5f, 0.7f},     {2, 0.5f, 0.5f, 1.0f},   {2, 0.49f, 0.5f, 0.0f},
        {3, 0.5f, 0.5f, 0.0f},      {3, 0.49f, 0.5f, 1.0f},    {4, -0.3f, 0.5f, 0.3f},  {5, 1.25f, 0.5f, 0.25f},
        {5, -0.25f, 1.0f, -0.25f},  {6, -0.25f, 1.0f, 0.75f},  {5, 0.7f, 0.0f, 0.7f},   {6, -0.7f, 0.0f, -0.7f},
        {9, -0.3f, 0.5f, -0.3f},
    };
    for (const Row& row : rows) {
        Set(*node, "Incoming Operation", float(row.operation));
        Set(*node, "Value", row.value);
        Set(*node, "Threshold", row.threshold);
        EXPECT_NEAR(Drive(node->GetModifierNode(), {0.1f, 0.04f, 9.0f}), row.expected, 1e-5)
            << "operation " << row.operation << " value " << row.value << " threshold " << row.threshold;
    }
}

TEST_F(ModifierInDocument, SmoothEnvelopeFollowsAndWithoutRestoreBuildsUpUntilReset)
{
    auto* node = LoadAs<FwdSmoothEnvelopeModifierNode>(
        kSmoothClassId, Group(kAttributes, Prp("Value", "1") + Prp("Attack", "5") + Prp("Decay", "1") +
                                               Prp("Operation", "3")));
    ASSERT_NE(node, nullptr);
    SG::SmoothEnvelopeModifierNode& runtime = node->GetModifierNode();
    // Rising at the attack rate: 1 - (1 - 0.5)^n after n steps of 0.1 s.
    float previous = 0.0f;
    // Each step closes rate x step = 5 x 0.1 = half of the remaining gap, so the follower reads
    // 0.5, 0.75, 0.875 and 0.9375. The result depends on the number of frames, so the loop must
    // not be called with extra ones.
    for (int n = 1; n <= 4; ++n) {
        const float value = Drive(runtime, {0.1f * float(n), 0.1f});
        EXPECT_NEAR(value, 1.0f - std::pow(0.5f, float(n)), 1e-5) << n;
        previous = value;
    }
    // Falling (the value's magnitude below the followed one's) at the decay rate.
    Set(*node, "Value", 0);
    // One step at the decay rate takes off 1 x 0.1 of the gap to 0: 0.9375 becomes 0.84375. Had
    // the attack rate been used, half would be gone.
    EXPECT_NEAR(Drive(runtime, {0.5f, 0.1f}), previous * 0.9f, 1e-5);

    // "Restore Values" "No": the sum keeps growing while "Value" stays positive.
    Set(*node, "Value", 1);
    Set(*node, "Restore Values", 0);
    float sum = 0.0f;
    // Just the growth is checked, as the follower climbs back towards 1 while its output is being
    // summed.
    for (int n = 0; n < 6; ++n) {
        const float value = Drive(runtime, {0.6f + 0.1f * float(n), 0.1f});
        EXPECT_GT(value, sum);
        sum = value;
    }
    // A reset-state event clears the follower and the sum.
    FXBase::ResetStateEvent reset;
    node->OnEvent(reset);
    EXPECT_FLOAT_EQ(runtime.m_follower, 0.0f);
    // A step of 0 adds nothing to the follower or the sum, so the frame shows the cleared state
    // itself.
    EXPECT_NEAR(Drive(runtime, {1.3f, 0.0f}), 0.0f, 1e-6);
    // Other events leave it alone.
    Drive(runtime, {1.4f, 0.1f});
    // The frame before this gives the follower a value other than 0, otherwise the comparison
    // after the stop event could not tell a kept value from a cleared one.
    const float kept = runtime.m_follower;
    FXBase::StopEvent stop;
    node->OnEvent(stop);
    EXPECT_FLOAT_EQ(runtime.m_follower, kept);
}

TEST_F(ModifierInDocument, TriggerableEnvelopeRestartsOnItsTriggerAndIgnoresRetriggersWhilePlaying)
{
    // "Value" plays 0 -> 1 over one second from every trigger; "On Change To True".
    auto* node = LoadAs<FwdTriggerableEnvelopeModifierNode>(
        kTriggerableClassId, Group(kAttributes, Prp("Value", "0", Keys({{0, 0}, {100, 1}})) + Prp("Operation", "3")) +
                                 Group(kTrigger, Prp("Trigger Mode", "2")));
    ASSERT_NE(node, nullptr);
    SG::TriggerableEnvelopeModifierNode& runtime = node->GetModifierNode();
    float clock = 0.0f;
    // The trigger is set before the frame runs, so that frame already sees the change. The clock
    // keeps rising across triggers, which shows that the keys are read at the time since the
    // trigger and not at the node's own time.
    auto frame = [&](float trigger) {
        Set(*node, "Trigger", trigger, kTrigger);
        clock += 0.1f;
        return Drive(runtime, {clock, 0.1f});
    };
    for (int i = 0; i < 15; ++i) frame(0.0f); // the keys have played out
    // The default threshold is 0.5, so 0.2 counts as off, and 0.9 and 1 as on. The start frame and
    // the one after it both show 0, because the first step is added after the value of the start
    // frame was taken; from there the curve gains 0.1 a frame.
    struct Step {
        float trigger, expected;
        const char* what;
    } steps[] = {
        // A frame shows the keys at the time since the trigger as the
        // frame began.
        {1.0f, 0.0f, "rises: restarts"},
        {1.0f, 0.0f, "stays above: plays from the start"},
        {0.2f, 0.1f, "falls: no trigger in this mode"},
        {0.9f, 0.2f, "rises while playing: ignored"},
        {0.9f, 0.3f, "plays on"},
    };
    for (const Step& s : steps) EXPECT_NEAR(frame(s.trigger), s.expected, 1e-4) << s.what;
    // With "Instant Retrigger" the rise while playing restarts it.
    Set(*node, "Instant Retrigger", 1, kTrigger);
    // The frame with the trigger off continues the earlier run, 0.3 + 0.1, and also prepares the
    // next rise: without it the trigger would stay above the threshold and there would be no
    // change to react to.
    EXPECT_NEAR(frame(0.0f), 0.4f, 1e-4);
    EXPECT_NEAR(frame(1.0f), 0.0f, 1e-4);
    EXPECT_NEAR(frame(1.0f), 0.0f, 1e-4);
    EXPECT_NEAR(frame(1.0f), 0.1f, 1e-4);
}

// --- math and beat pulse ---------------------------------------------------------------

TEST_F(ModifierInDocument, MathModifierFunctionsAtKnownTimes)
{
    auto* node = LoadAs<FwdMathModifierNode>(kMathClassId, Group(kAttributes, Prp("Operation", "3")));
    ASSERT_NE(node, nullptr);
    // The result is wave x scale + offset, with the wave read at speed x seconds: 2 x sin(270
    // degrees) + 0.5 = -1.5. One second at speed 1 is a full period. The square (3) is 1 in the
    // first half and 0 in the second, the saw (7) is the fraction of the time, so 1.75 gives 0.75,
    // and the triangle (8) peaks at 1 halfway: 3 x 1 + 1 = 4.
    struct Row {
        int function;
        float scale, offset, speed, seconds, expected;
    } rows[] = {
        {0, 1, 0, 1, 0.25f, 1.0f},  {0, 2, 0.5f, 1, 0.75f, -1.5f}, {0, 1, 0, 2, 0.125f, 1.0f},
        {1, 1, 0, 1, 0.5f, -1.0f},  {3, 1, 0, 1, 0.25f, 1.0f},     {3, 1, 0, 1, 0.75f, 0.0f},
        {4, 1, 0, 1, 0.75f, 1.0f},  {7, 1, 0, 1, 0.25f, 0.25f},    {7, 1, 0, 1, 1.75f, 0.75f},
        {8, 1, 0, 1, 0.25f, 0.5f},  {8, 1, 0, 1, 0.75f, 0.5f},     {8, 3, 1, 1, 0.5f, 4.0f},
    };
    for (const Row& r : rows) {
        Set(*node, "Math Function", float(r.function));
        Set(*node, "Scale", r.scale);
        Set(*node, "Offset", r.offset);
        Set(*node, "Speed", r.speed);
        EXPECT_NEAR(Drive(node->GetModifierNode(), {r.seconds, 0.0f, 9.0f}), r.expected, 1e-4)
            << "function " << r.function << " at " << r.seconds;
    }
    // Ignoring the sign folds the scaled wave up (the offset is added after).
    Set(*node, "Math Function", 0);
    Set(*node, "Scale", 1);
    Set(*node, "Offset", 0.5f);
    Set(*node, "Use Absolute Value (Ignore Sign)", 1);
    // At three quarters of the period the sine is -1, so folding first gives 1 + 0.5 = 1.5. Adding
    // the offset before taking the absolute value would give 0.5.
    EXPECT_NEAR(Drive(node->GetModifierNode(), {0.75f, 0.0f, 9.0f}), 1.5f, 1e-4);
}

TEST_F(ModifierInDocument, MathModifierRunningTimeAndItsReset)
{
    // "Use Deltas": the function of the running time (Speed x steps), not of
    // the timecode; "Saw" shows the time itself.
    auto* node = LoadAs<FwdMathModifierNode>(
        kMathClassId, Group(kAttributes, Prp("Math Function", "7") + Prp("Time Mode", "0") + Prp("Speed", "0.5") +
                                             Prp("Operation", "3")));
    ASSERT_NE(node, nullptr);
    SG::MathModifierNode& runtime = node->GetModifierNode();
    float value = 0.0f;
    // The timecode stays at 3 seconds throughout, where the saw would show the fraction of 1.5.
    // Six steps of 0.1 at half speed give 0.3 instead, so the steps alone drive the curve.
    for (int i = 1; i <= 6; ++i) value = Drive(runtime, {3.0f, 0.1f});
    EXPECT_NEAR(value, 0.3f, 1e-4);
    FXBase::ResetStateEvent reset;
    node->OnEvent(reset);
    // One step after the reset already shows 0.1 x 0.5 = 0.05, so here the step is added before
    // the function is evaluated.
    EXPECT_NEAR(Drive(runtime, {3.0f, 0.1f}), 0.05f, 1e-4);
    // Locked to the timecode the reset changes nothing that shows.
    Set(*node, "Time Mode", 1);
    EXPECT_NEAR(Drive(runtime, {0.5f, 0.1f}), 0.25f, 1e-4);
    node->OnEvent(reset);
    EXPECT_NEAR(Drive(runtime, {0.5f, 0.1f}), 0.25f, 1e-4);
    // "Restore Values" "No": the running sum of value x step builds up.
    Set(*node, "Restore Values", 0);
    // The output at this time is 0.25, and one step adds 0.25 x 0.1 = 0.025, then the same again.
    // The frames before this leave nothing in the sum, as they ran with "Restore Values" at "Yes".
    EXPECT_NEAR(Drive(runtime, {0.5f, 0.1f}), 0.025f, 1e-5);
    EXPECT_NEAR(Drive(runtime, {0.5f, 0.1f}), 0.05f, 1e-5);
}

float RaisedCosine(double x)
{
    // Runs from 0 at x = 0 through 0.5 at x = 0.5 to 1 at x = 1. The falling side of a pulse is 1
    // minus this, with x the part of the fall already done.
    return float((1.0 - std::cos(3.141592653589793 * x)) / 2.0);
}

TEST_F(ModifierInDocument, BeatPulseTiming)
{
    // 120 BPM, one pulse a beat: a period of 0.5 s. The phase starts at
    // "Attack" (0.1), so the peak is on the beat; it falls over the other
    // nine tenths and rises again over the last tenth.
    auto* node = LoadAs<FwdBeatPulseModifierNode>(
        kBeatPulseClassId, Group(kAttributes, Prp("Input Time", "0") + Prp("Operation", "3")));
    ASSERT_NE(node, nullptr);
    // "Input Time" is set to node-local above because the rows leave the global time at 0; with
    // the default the pulse would never move.
    SG::BeatPulseModifierNode& runtime = node->GetModifierNode();
    // Half the fall is 0.45 / 2 = 0.225 s, where the pulse reads 0.5, which is why that time
    // recurs. At 9.725 s nineteen periods have passed and the same 0.225 s remains. At 0.6 s the
    // pulse is 0.1 s past a beat, a fifth of the period, so 0.2 / 0.9 of the fall is done.
    struct Row {
        const char* setting; // property changed before the row, or null
        float value;
        float seconds, expected;
    } rows[] = {
        {nullptr, 0, 0.0f, 1.0f},
        {nullptr, 0, 0.225f, 0.5f},
        {nullptr, 0, 0.45f, 0.0f},
        {nullptr, 0, 0.475f, 0.5f},
        {nullptr, 0, 0.5f, 1.0f},
        {nullptr, 0, 0.6f, 1.0f - RaisedCosine(0.2 / 0.9)},
        {nullptr, 0, 9.725f, 0.5f},
        // A "Decay" beyond 1 - "Attack" is limited to it.
        {"Decay", 5, 0.225f, 0.5f},
        // Twice the tempo halves the period.
        {"BPM", 240, 0.1125f, 0.5f},
        {"BPM", 120, 0.225f, 0.5f},
        // "Time Offset" moves the pulse earlier, "Num Beats Offset" later.
        {"Time Offset", 0.1f, 0.125f, 0.5f},
        {"Time Offset", 0, 0.0f, 1.0f},
        {"Num Beats Offset", 0.25f, 0.25f, 1.0f},
        {"Num Beats Offset", 0, 0.0f, 1.0f},
        // Two pulses a beat.
        {"Num Beats", 2, 0.25f, 1.0f},
        {"Num Beats", 1, 0.25f, 1.0f - RaisedCosine(0.5 / 0.9)},
        // Sharpness raises the pulse to its power; scale multiplies it.
        {"Pulse Sharpness", 2, 0.225f, 0.25f},
        {"Scale", 3, 0.225f, 0.75f},
        {"Scale", 1, 0.0f, 1.0f},
        {"Pulse Sharpness", 1, 0.0f, 1.0f},
        // "Attack" 0: an instant rise at the start of the period.
        {"Attack", 0, 0.0f, 1.0f},
        {"Attack", 0, 0.125f, 1.0f - RaisedCosine(0.25)},
        {"Attack", 0, 0.49f, 1.0f - RaisedCosine(0.98)},
        // A long attack: the rise takes half the period (the decay the other half).
        {"Attack", 0.5f, 0.0f, 1.0f},
        {"Attack", 0.5f, 0.125f, 0.5f},
        {"Attack", 0.5f, 0.25f, 0.0f},
        {"Attack", 0.5f, 0.375f, 0.5f},
    };
    for (const Row& row : rows) {
        // A setting stays in force for the rows after it, so the order of the rows matters and
        // most changes are undone by a later row. "Decay" stays at 5 to the end, which works
        // because it is limited to 1 - "Attack" for each attack used.
        if (row.setting) Set(*node, row.setting, row.value);
        EXPECT_NEAR(Drive(runtime, {row.seconds, 0.0f, 5.0f}), row.expected, 1e-4)
            << (row.setting ? row.setting : "") << " " << row.value << " at " << row.seconds;
    }
}

TEST_F(ModifierInDocument, BeatPulseTimeSources)
{
    auto* node = LoadAs<FwdBeatPulseModifierNode>(kBeatPulseClassId, Group(kAttributes, Prp("Operation", "3")));
    ASSERT_NE(node, nullptr);
    SG::BeatPulseModifierNode& runtime = node->GetModifierNode();
    // "Global" (the default) reads the global time, not the node's own.
    EXPECT_NEAR(Drive(runtime, {0.0f, 0.0f, 0.0f, 0.225f}), 0.5f, 1e-4);
    Set(*node, "Input Time", 0);
    // The same frame now reads the node's own time of 0 and stands on the beat, although the
    // global time has not changed.
    EXPECT_NEAR(Drive(runtime, {0.0f, 0.0f, 0.0f, 0.225f}), 1.0f, 1e-4);
    // "Use Deltas": its own running time, restarted by a reset-state event.
    Set(*node, "Time Mode", 0);
    FXBase::ResetStateEvent reset;
    // Puts the running time at a known 0 before the steps are counted.
    node->OnEvent(reset);
    float value = 0.0f;
    // The fixed time of 7 seconds lies on a beat and would give 1, so reaching 0.5 shows that the
    // steps are what counts.
    for (int i = 0; i < 9; ++i) value = Drive(runtime, {7.0f, 0.025f});
    EXPECT_NEAR(value, 0.5f, 1e-4); // 9 x 0.025 = 0.225 s
    node->OnEvent(reset);
    EXPECT_NEAR(Drive(runtime, {7.0f, 0.0f}), 1.0f, 1e-4);
}

TEST_F(ModifierInDocument, PreviewCurvesAreMappedIntoWholeUnitRanges)
{
    // A constant 0.3 (a pulse raised to the power 0, scaled): a span of 2
    // round it, every point in the middle.
    auto* pulse = LoadAs<FwdBeatPulseModifierNode>(
        kBeatPulseClassId, Group(kAttributes, Prp("Pulse Sharpness", "0") + Prp("Scale", "0.3")));
    ASSERT_NE(pulse, nullptr);
    // The curve is drawn with the values of the latest frame.
    Drive(pulse->GetModifierNode(), {0.0f, 0.0f});
    Request request(Request::REQUEST_SAMPLES, pulse->FindProperty(kAttributes, "Modifier Values"));
    request.m_sampleStart = 0.0;
    request.m_sampleEnd = 200.0;
    // Filled with a stray value beforehand to show that the answer replaces the list instead of
    // appending to it.
    request.m_samples = {9.0f};
    ASSERT_TRUE(pulse->DescribeProperty(request));
    ASSERT_EQ(request.m_samples.size(), 1000u);
    // Samples are handed out as a share of the reported range, (value - min) / (max - min): (0.3 +
    // 0.7) / 2 = 0.5. The range for a flat curve is one unit to each side, which also keeps the
    // division away from a zero width.
    for (float v : request.m_samples) ASSERT_NEAR(v, 0.5f, 1e-6);
    EXPECT_NEAR(request.m_rangeMin, -0.7f, 1e-6);
    EXPECT_NEAR(request.m_rangeMax, 1.3f, 1e-6);

    // A sine of scale 3 and offset 0.5 (-2.5 to 3.5): the search starts
    // from +-3.5, and the range is a whole even number of units wide.
    Open();
    auto* math =
        LoadAs<FwdMathModifierNode>(kMathClassId, Group(kAttributes, Prp("Scale", "3") + Prp("Offset", "0.5")));
    ASSERT_NE(math, nullptr);
    Drive(math->GetModifierNode(), {0.0f, 0.0f});
    Request curve(Request::REQUEST_SAMPLES, math->FindProperty(kAttributes, "Modifier Values"));
    curve.m_sampleStart = 0.0;
    // The stretch has to cover a whole period of the sine, or the lowest and highest samples would
    // miss the two extremes.
    curve.m_sampleEnd = 1.0;
    ASSERT_TRUE(math->DescribeProperty(curve));
    ASSERT_EQ(curve.m_samples.size(), 1000u);
    // The extremes -2.5 and 3.5 fit within 4 units on either side of zero, which gives a range 8
    // units wide.
    EXPECT_NEAR(curve.m_rangeMin, -4.0f, 1e-5);
    EXPECT_NEAR(curve.m_rangeMax, 4.0f, 1e-5);
    const float lowest = *std::min_element(curve.m_samples.begin(), curve.m_samples.end());
    const float highest = *std::max_element(curve.m_samples.begin(), curve.m_samples.end());
    // The tolerance is wider than for the first sample because a sample need not fall exactly on
    // the crest; the mapped extremes are 1.5 / 8 and 7.5 / 8.
    EXPECT_NEAR(lowest, (-2.5f + 4.0f) / 8.0f, 1e-3);
    EXPECT_NEAR(highest, (3.5f + 4.0f) / 8.0f, 1e-3);
    // The curve starts at time 0, where the sine is 0 and just the offset of 0.5 is left: 4.5 / 8
    // = 0.5625.
    EXPECT_NEAR(curve.m_samples.front(), (0.5f + 4.0f) / 8.0f, 1e-4);

    // The envelope types offer no curve.
    Open();
    auto* envelope = LoadAs<FwdEnvelopeModifierNode>(kEnvelopeClassId);
    Request none(Request::REQUEST_SAMPLES, envelope->FindProperty(kAttributes, "Value"));
    // A refused request returns false and leaves the sample list empty, so a caller can rely on
    // the return value.
    EXPECT_FALSE(envelope->DescribeProperty(none));
    EXPECT_TRUE(none.m_samples.empty());
}

} // namespace
