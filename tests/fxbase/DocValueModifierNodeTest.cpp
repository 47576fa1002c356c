/*
 * Exercises the document-side value modifier nodes together with the run-time nodes they drive. A
 * node is created, its properties are set as text or keyed, and the outcome is read either through
 * GetRuntime() or from the member a property is bound to. Setting an option reaches the node's own
 * run-time node at once, while Update copies output back or resolves links, and EvaluateProperties
 * fills the bound members for a given time. Tests that evaluate keyed tracks call Activate first.
 * Document times here are a hundred times the run-time ones, so 50 on one side matches 0.5 on the
 * other.
 */
#include "BuiltInNodeSupport.h"
#include "core/math/Keyframe.h"
#include "fxbase/application/Event.h"
#include "fxbase/application/UpdateContext.h"
#include "fxbase/effect/AccumulatorModifierNode.h"
#include "fxbase/effect/CombinerModifierNode.h"
#include "fxbase/effect/ConditionModifierNode.h"
#include "fxbase/effect/ContinuousModifierNode.h"
#include "fxbase/effect/DelayModifierNode.h"
#include "fxbase/effect/ExtractorModifierNode.h"
#include "fxbase/effect/GradientRemapModifierNode.h"
#include "fxbase/effect/InputSelectorModifierNode.h"
#include "fxbase/effect/LimiterModifierNode.h"
#include "fxbase/effect/QuantiseModifierNode.h"
#include "fxbase/effect/RangeRemapModifierNode.h"
#include "fxbase/effect/RuntimeNodeBinding.h"
#include "fxbase/effect/TriggerNode.h"
#include "fxbase/property/PropertyNumber.h"
#include "scenegraph/modifiers/CombinerModifierNode.h"
#include "scenegraph/modifiers/LimiterModifierNode.h"
#include "scenegraph/Node.h"

#include <functional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

using namespace BuiltInTest;

// Compares name, property list, shape and colour of eight node types with a table. PropertyNames
// yields "group/property" strings and the vectors are compared whole, so moving a property to
// another group or changing the order of creation fails as surely as renaming it.
TEST(DocValueModifierNodeTest, NamesShapesAndVocabulary)
{
    // One row of expectations; create returns a new node that the caller has to release.
    struct Case {
        std::function<Effect*()> create;
        std::string name;
        std::string typeName;
        std::vector<std::string> properties;
    };
    // Order inside the property lists counts. Range Remap, for instance, lists
    // "Attributes/Modifier Operation" before its "In" and "Out" groups.
    const std::vector<Case> cases = {
        {[] { return new CombinerModifierNode(); }, "Combiner", "Combiner",
         {"Attributes/Current Value", "Attributes/Value 1", "Attributes/Value 2", "Attributes/Combiner Operation",
          "Attributes/Modifier Operation"}},
        {[] { return new QuantiseModifierNode(); }, "Quantise Modifier", "Quantise",
         {"Attributes/Current Value", "Attributes/Value", "Attributes/Quantise Scale", "Attributes/Modifier Operation"}},
        {[] { return new DelayModifierNode(); }, "Delay Value", "Delay Value",
         {"Attributes/Current Value", "Attributes/Value", "Attributes/Delay Time", "Attributes/Scale",
          "Attributes/Modifier Operation"}},
        {[] { return new AccumulatorModifierNode(); }, "Accumulator", "Accumulator",
         {"Attributes/Current Value", "Attributes/Value", "Attributes/Accumulator Mode", "Attributes/Wrap Mode",
          "Attributes/Attack", "Attributes/Change Threshold", "Attributes/Scale", "Attributes/Modifier Operation",
          "Attributes/Max Value"}},
        {[] { return new RangeRemapModifierNode(); }, "Range Remap", "Range Remap",
         {"Attributes/Current Value", "Attributes/Value", "Attributes/Modifier Operation", "In/In Lower",
          "In/In Upper", "Out/Out Lower", "Out/Out Upper"}},
        {[] { return new ExtractorModifierNode(); }, "Extractor", "Extractor",
         {"Attributes/Current Value", "Attributes/Source Envelope", "Attributes/Modifier Operation",
          "Attributes/Scale", "Attributes/Offset"}},
        {[] { return new TriggerNode(); }, "Trigger", "Trigger",
         {"Attributes/Condition", "Attributes/Condition Threshold", "Attributes/Retrigger Time",
          "Attributes/Trigger Action"}},
        {[] { return new GradientRemapModifierNode(); }, "Gradient Remap", "Gradient Remap",
         {"Attributes/Current Value", "Attributes/Value", "Attributes/Gradient", "Attributes/Modifier Operation"}},
    };
    for (const Case& c : cases) {
        // The factory hands over a raw pointer, so the Release at the end of the loop body
        // balances it. The checks between are EXPECT, not ASSERT, so a mismatch still reaches that
        // Release.
        Effect* node = c.create();
        EXPECT_EQ(node->GetName(), c.name);
        EXPECT_EQ(PropertyNames(*node), c.properties) << c.name;
        // The trigger is the one row that departs from the shared look: shape -1 instead of 5, and
        // its own colour.
        const bool trigger = c.name == "Trigger";
        EXPECT_EQ(node->GetNodeShape(), trigger ? -1 : 5) << c.name;
        EXPECT_EQ(node->GetColour(), trigger ? 0x6464DC : 0xFFFFAA) << c.name;
        node->Release();
    }
    // Quantise is the row where display name and type name differ: "Quantise Modifier" against
    // "Quantise".
    Held<QuantiseModifierNode> quantise;
    EXPECT_STREQ(quantise->GetTypeName(), "Quantise");
}

// A freshly activated remap must act as the identity, so that inserting the node leaves a value as
// it was. The combiner is checked by its defaults: second operand material 0 and operation 0.
TEST(DocValueModifierNodeTest, DefaultsPassValuesThrough)
{
    // All three are activated before their run-time side is read.
    Held<RangeRemapModifierNode> remap;
    Held<GradientRemapModifierNode> gradient;
    Held<CombinerModifierNode> combiner;
    for (Effect* node : std::initializer_list<Effect*>{remap.get(), gradient.get(), combiner.get()})
        ASSERT_TRUE(node->Activate());
    // The four limits are envelopes, so they are evaluated at time 0 to give them a current value
    // before Remap is called.
    remap->GetRuntime().m_inLower.Evaluate(0.0f);
    remap->GetRuntime().m_inUpper.Evaluate(0.0f);
    remap->GetRuntime().m_outLower.Evaluate(0.0f);
    remap->GetRuntime().m_outUpper.Evaluate(0.0f);
    // With input and output ranges both 0 to 1, 0.3 must come back as 0.3, within rounding.
    for (float x : {0.0f, 0.3f, 0.75f, 1.0f}) EXPECT_NEAR(remap->GetRuntime().Remap(x), x, 1e-6f);
    // The curve from (0, 0) to (1, 1) eases between its points.
    for (float x : {0.0f, 0.5f, 1.0f}) EXPECT_NEAR(gradient->GetRuntime().Remap(x), x, 1e-6f);
    EXPECT_EQ(gradient->GetRuntime().m_gradient.m_numKeys, 2u);
    EXPECT_FLOAT_EQ(combiner->GetRuntime().m_value1.GetDefaultValue(), 0.0f);
    EXPECT_EQ(combiner->GetRuntime().m_combinerOperation, 0);

    // The text is a flat list of time and value pairs: (0, 1), (0.5, 0), (1, 1). Six numbers
    // therefore make three keys, and the middle one, m_keys[1], has the value 0. It replaces the
    // two default keys rather than adding to them.
    Set(*gradient, "Gradient", "0,1,0.5,0,1,1");
    EXPECT_EQ(gradient->GetRuntime().m_gradient.m_numKeys, 3u);
    EXPECT_FLOAT_EQ(gradient->GetRuntime().m_gradient.m_keys[1].value, 0.0f);
}

// Follows options from their text form into the run-time node, then checks which nodes
// ApplyProperties may write to: the node's own one whatever binding is passed, and a bound node
// when its class matches.
TEST(DocValueModifierNodeTest, OptionsAndOperationsReachTheRunTimeNode)
{
    Held<ConditionModifierNode> condition;
    // Four different values are used so that two options landing in each other's field would show.
    Set(*condition, "Trigger Mode", "2");
    Set(*condition, "Trigger Condition", "1");
    Set(*condition, "Modifier Operation", "3");
    Set(*condition, "Threshold", "0.75");
    EXPECT_EQ(condition->GetRuntime().m_triggerMode, 2);
    EXPECT_EQ(condition->GetRuntime().m_triggerCondition, 1);
    EXPECT_EQ(condition->GetRuntime().m_operation, 3);
    // The threshold is an envelope on the run-time side, so its unkeyed value is read as the
    // envelope's default.
    EXPECT_FLOAT_EQ(condition->GetRuntime().m_threshold.GetDefaultValue(), 0.75f);

    Held<TriggerNode> trigger;
    Set(*trigger, "Trigger Action", "1");
    EXPECT_EQ(trigger->GetRuntime().m_keepChildTime, 1);

    Held<LimiterModifierNode> limiter;
    Set(*limiter, "Upper Limit", "4");
    // Another kind of run-time node gets nothing; the own one gets the push.
    Tessarine::Scenegraph::Node other;
    // The binding wraps a plain scene graph node, which has no limiter fields to write.
    RuntimeNodeBinding binding(&other);
    limiter->ApplyProperties(&binding);
    EXPECT_FLOAT_EQ(limiter->GetRuntime().m_upperLimit.GetDefaultValue(), 4.0f);
    // A null binding is a valid call and still leaves the own run-time node up to date.
    limiter->ApplyProperties(nullptr);
    EXPECT_FLOAT_EQ(limiter->GetRuntime().m_upperLimit.GetDefaultValue(), 4.0f);
    // A modifier of another class is not written as if it were a limiter.
    Tessarine::Scenegraph::CombinerModifierNode combiner;
    // The combiner also has an m_operation member, so a push that ignored the class would turn its
    // 0 into the 2 set on the next line.
    RuntimeNodeBinding combinerBinding(&combiner);
    Set(*limiter, "Modifier Operation", "2");
    limiter->ApplyProperties(&combinerBinding);
    EXPECT_EQ(combiner.m_operation, 0);
    EXPECT_EQ(limiter->GetRuntime().m_operation, 2);
    // Its own class takes the push: an instance's copy.
    Tessarine::Scenegraph::LimiterModifierNode copy;
    // The copy starts as a separate run-time limiter; after the push it carries both the operation
    // 2 and the upper limit 4 set earlier.
    RuntimeNodeBinding copyBinding(&copy);
    limiter->ApplyProperties(&copyBinding);
    EXPECT_EQ(copy.m_operation, 2);
    EXPECT_FLOAT_EQ(copy.m_upperLimit.GetDefaultValue(), 4.0f);
}

// Sends property requests by name and reads the answer from the request that Ask returns.
TEST(DocValueModifierNodeTest, DescribesOptionsByExactName)
{
    Held<AccumulatorModifierNode> accumulator;
    EXPECT_EQ(ListTexts(Ask(*accumulator, PropertyRequest::REQUEST_LIST_ENTRIES, "Wrap Mode")),
              (std::vector<std::string>{"None", "Clamp To Max", "Wrap"}));
    EXPECT_EQ(Ask(*accumulator, PropertyRequest::REQUEST_WIDGET_KIND, "Modifier Operation").m_widgetKind,
              PropertyRequest::WIDGET_DROPDOWN);
    // A false m_animatable alone could not tell "not animatable" from a request nobody handled, so
    // the answered flag is checked as well.
    bool answered = false;
    EXPECT_FALSE(Ask(*accumulator, PropertyRequest::REQUEST_ANIMATABLE, "Modifier Operation", "Attributes", &answered)
                     .m_animatable);
    EXPECT_TRUE(answered);
    EXPECT_TRUE(Ask(*accumulator, PropertyRequest::REQUEST_READ_ONLY, "Current Value").m_readOnly);
    Held<CombinerModifierNode> combiner;
    EXPECT_EQ(Ask(*combiner, PropertyRequest::REQUEST_LIST_ENTRIES, "Combiner Operation").m_listEntries.size(), 8u);
    Held<GradientRemapModifierNode> gradient;
    EXPECT_EQ(Ask(*gradient, PropertyRequest::REQUEST_WIDGET_KIND, "Gradient").m_widgetKind,
              PropertyRequest::WIDGET_GRADIENT);
}

// "Current Value" is an output: Update copies the run-time m_value into m_currentValue, replacing
// whatever text was set before.
TEST(DocValueModifierNodeTest, CurrentValueFollowsTheRunTimeOutput)
{
    Held<CombinerModifierNode> combiner;
    Set(*combiner, "Current Value", "9"); // a saved value has no effect
    // Written directly, so the test does not depend on the combiner's own arithmetic.
    combiner->GetRuntime().m_value = 0.5f;
    UpdateContext context;
    combiner->Update(context);
    EXPECT_FLOAT_EQ(combiner->m_currentValue, 0.5f);
    EXPECT_EQ(Text(*combiner, "Current Value"), "0.500000");
}

// Seeds four nodes with state, sends an unrelated event and then a reset, and checks who forgets.
// A reset has to drop sums and delayed samples but must not disturb a node that accumulates
// nothing.
TEST(DocValueModifierNodeTest, ResetStateClearsOnlyAccumulatingNodes)
{
    Held<ContinuousModifierNode> continuous;
    Held<DelayModifierNode> delay;
    Held<AccumulatorModifierNode> accumulator;
    Held<QuantiseModifierNode> quantise;
    continuous->GetRuntime().m_sum = 3.0;
    // The delay keeps both a queue of samples and its last output; the reset has to clear the two
    // together.
    delay->GetRuntime().m_samples.push_back({1.0f, 0.5});
    delay->GetRuntime().m_output = 1.0f;
    accumulator->GetRuntime().m_sum = 2.0;
    // Quantise is the control case: its value 4 must survive the reset.
    quantise->GetRuntime().m_value = 4.0f;

    LayerChangeEvent change; // not a reset
    continuous->OnEvent(change);
    EXPECT_DOUBLE_EQ(continuous->GetRuntime().m_sum, 3.0);

    ResetStateEvent reset;
    // The explicit list of base pointers lets four different node types go through one loop.
    for (Effect* node : std::initializer_list<Effect*>{continuous.get(), delay.get(), accumulator.get(), quantise.get()})
        node->OnEvent(reset);
    EXPECT_DOUBLE_EQ(continuous->GetRuntime().m_sum, 0.0);
    EXPECT_TRUE(delay->GetRuntime().m_samples.empty());
    EXPECT_FLOAT_EQ(delay->GetRuntime().m_output, 0.0f);
    EXPECT_DOUBLE_EQ(accumulator->GetRuntime().m_sum, 0.0);
    EXPECT_FLOAT_EQ(quantise->GetRuntime().m_value, 4.0f);
}

// The extractor finds its source envelope by exact name, once a node with
// such an envelope is linked, without any property change.
TEST(DocValueModifierNodeTest, ExtractorResolvesItsSourceByExactName)
{
    Held<ExtractorModifierNode> extractor;
    ASSERT_TRUE(extractor->Activate());
    EXPECT_EQ(extractor->GetDescription(), ": <None>");
    // -1 means that no envelope is resolved.
    EXPECT_EQ(extractor->GetRuntime().m_envelopeIndex, -1);

    // Nothing is linked yet, so the name can only be stored; the description shows it all the
    // same.
    Set(*extractor, "Source Envelope", "Position Y");
    EXPECT_EQ(extractor->GetDescription(), ": Position Y");
    Tessarine::Scenegraph::Node source;
    extractor->GetRuntime().m_sourceNode.AddLink(&source);
    UpdateContext context;
    // Update does the lookup here, since the link was added without touching a property.
    extractor->Update(context);
    EXPECT_EQ(extractor->GetRuntime().m_envelopeIndex, 1);

    const PropertyRequest list = Ask(*extractor, PropertyRequest::REQUEST_LIST_ENTRIES, "Source Envelope");
    // Entry 0 is "<None>", so list positions run one ahead of envelope indices: "Position Y" is
    // entry 2 but envelope index 1. The ten entries are therefore "<None>" and nine names.
    ASSERT_EQ(list.m_listEntries.size(), 10u);
    EXPECT_EQ(list.m_listEntries[0].m_text, "<None>");
    EXPECT_EQ(list.m_listEntries[2].m_displayText, "Position Y");
    EXPECT_EQ(list.m_listEntries[2].m_text, "Position Y");

    Set(*extractor, "Source Envelope", "position y"); // letter case counts
    // The failed match resets the index from 1 to -1 at once, without another Update; a stale
    // index would keep reading the former envelope.
    EXPECT_EQ(extractor->GetRuntime().m_envelopeIndex, -1);
    Set(*extractor, "Source Envelope", "");
    EXPECT_EQ(extractor->GetDescription(), "");
}

// Keys the property linearly from `from` at time 0 to `to` at time 100.
bool KeyValueModifierPropertyLinearly(PropertyNumber* number, float from, float to)
{
    // Null is accepted and reported as false, so callers can pass the result of a lookup straight
    // in.
    if (!number || !number->CreateKeyframes(false)) return false;
    // Both pairs need the same type for the braced list to be deduced, which is why from and to
    // share the type float.
    for (auto [time, value] : {std::pair{0, from}, std::pair{100, to}}) {
        auto* key = number->GetKeyframe()->CreateKey();
        key->SetTime(time);
        key->m_interpolation = 3;
        key->m_values[0] = value;
        number->GetKeyframe()->AddKey(key, false);
    }
    // Sorting is done once, after both keys are in.
    number->GetKeyframe()->SortKeys();
    return true;
}

// Every property of the twelve types keeps its value in a member of the node:
// after an evaluation at a keyed time the bound member holds the keyed value
// (float, int or text as the property's kind), the one curve property
// ("Gradient") alone is bound to nothing.
TEST(DocValueModifierNodeTest, EveryPropertyWritesItsBoundMember)
{
    // The names serve as failure messages; they are not compared with the nodes.
    const std::vector<std::pair<std::string, std::function<Effect*()>>> types = {
        {"Combiner", [] { return new CombinerModifierNode(); }},
        {"Trigger", [] { return new TriggerNode(); }},
        {"Extractor", [] { return new ExtractorModifierNode(); }},
        {"Range Remap", [] { return new RangeRemapModifierNode(); }},
        {"Continuous Modifier", [] { return new ContinuousModifierNode(); }},
        {"Quantise", [] { return new QuantiseModifierNode(); }},
        {"Conditional", [] { return new ConditionModifierNode(); }},
        {"Gradient Remap", [] { return new GradientRemapModifierNode(); }},
        {"Limiter", [] { return new LimiterModifierNode(); }},
        {"Input Selector Modifier", [] { return new InputSelectorModifierNode(); }},
        {"Delay Value", [] { return new DelayModifierNode(); }},
        {"Accumulator", [] { return new AccumulatorModifierNode(); }},
    };
    for (const auto& [typeName, create] : types) {
        Effect* node = create();
        ASSERT_TRUE(node->Activate()) << typeName;
        // Property k is keyed from 0 at time 0 to 2 (k + 1) at time 100.
        std::vector<PropertyNumber*> keyed;
        for (int32_t g = 0; g < node->GetNumGroups(); ++g) {
            PropertyGroup* group = node->GetGroup(g);
            for (int32_t p = 0; p < group->GetNumProperties(); ++p) {
                Property* property = group->GetProperty(p);
                const std::string where = typeName + ": " + group->GetName() + "/" + property->GetName();
                if (property->GetName() == "Gradient") {
                    EXPECT_EQ(property->GetBoundField(), nullptr) << where;
                    continue;
                }
                // Text properties must be bound too, though the next line leaves them out of the
                // keying.
                ASSERT_NE(property->GetBoundField(), nullptr) << where;
                if (property->GetPropertyType() != Property::KIND_NUMBER) continue;
                auto* number = static_cast<PropertyNumber*>(property);
                // The end value depends on the position in keyed, read before the push_back. At
                // time 50 the first property gives 1 (0 to 2), the fourth gives 4 (0 to 8). Since
                // the values differ, a property bound to its neighbour's member is caught.
                ASSERT_TRUE(KeyValueModifierPropertyLinearly(number, 0.0f, 2.0f * float(keyed.size() + 1))) << where;
                keyed.push_back(number);
            }
        }
        node->EvaluateProperties(50.0f, 0.0f);
        // Checked after all properties have been evaluated, so two properties sharing one member
        // cannot both pass.
        for (size_t k = 0; k < keyed.size(); ++k) {
            const std::string where = typeName + ": " + keyed[k]->GetName();
            const float expected = float(k + 1);
            // GetBoundField returns an untyped pointer, so the cast has to follow the property's
            // kind: reading an int member as a float would compare unrelated bits.
            if (keyed[k]->IsInt())
                EXPECT_EQ(*static_cast<const int32_t*>(keyed[k]->GetBoundField()), int32_t(expected)) << where;
            else
                EXPECT_FLOAT_EQ(*static_cast<const float*>(keyed[k]->GetBoundField()), expected) << where;
        }
        // FindProperty gives null for the types without this property. It is text and cannot be
        // keyed here, so it is set and then evaluated to reach its member.
        if (Property* source = node->FindProperty("Attributes", "Source Envelope")) {
            source->FromString("Scale");
            source->Evaluate(0.0f, true);
            EXPECT_EQ(*static_cast<const std::string*>(source->GetBoundField()), "Scale");
        }
        node->Release();
    }
}

// A keyed range remap: the members and the run-time envelopes read the same
// tracks, so the member values give the run-time mapping at that time.
TEST(DocValueModifierNodeTest, KeyedRangeRemapMembersMatchItsMapping)
{
    Held<RangeRemapModifierNode> remap;
    ASSERT_TRUE(remap->Activate());
    // The ranges are chosen so that the five midpoints differ: 0.5, 0.25, 1.5, 5 and 15.5.
    const std::vector<std::tuple<std::string, std::string, float, float>> keys = {
        {"Attributes", "Value", 0.0f, 1.0f}, {"In", "In Lower", 0.0f, 0.5f}, {"In", "In Upper", 1.0f, 2.0f},
        {"Out", "Out Lower", 0.0f, 10.0f}, {"Out", "Out Upper", 1.0f, 30.0f}};
    for (const auto& [group, name, from, to] : keys) {
        ASSERT_TRUE(KeyValueModifierPropertyLinearly(static_cast<PropertyNumber*>(remap->FindProperty(group, name)), from, to)) << name;
    }
    // Brings the keyed tracks to the node's own run-time envelopes; EvaluateProperties then fills
    // the members.
    remap->ApplyProperties(nullptr);
    remap->EvaluateProperties(50.0f, 0.0f);
    // Looks the property up by group and name and reads the float it is bound to.
    auto member = [&](const char* group, const char* name) {
        return *static_cast<const float*>(remap->FindProperty(group, name)->GetBoundField());
    };
    EXPECT_FLOAT_EQ(member("Attributes", "Value"), 0.5f);
    EXPECT_FLOAT_EQ(member("In", "In Lower"), 0.25f);
    EXPECT_FLOAT_EQ(member("In", "In Upper"), 1.5f);
    EXPECT_FLOAT_EQ(member("Out", "Out Lower"), 5.0f);
    // Halfway from 1 to 30 is 1 + 29 / 2 = 15.5.
    EXPECT_FLOAT_EQ(member("Out", "Out Upper"), 15.5f);
    auto& runtime = remap->GetRuntime();
    // The run-time envelopes count in seconds, so 0.5 here is the same moment as 50 above.
    for (Tessarine::Scenegraph::Envelope* e :
         {&runtime.m_valueEnvelope, &runtime.m_inLower, &runtime.m_inUpper, &runtime.m_outLower, &runtime.m_outUpper})
        e->Evaluate(0.5f);
    EXPECT_FLOAT_EQ(runtime.m_inLower.GetValue(), member("In", "In Lower"));
    EXPECT_FLOAT_EQ(runtime.m_outUpper.GetValue(), member("Out", "Out Upper"));
}
