// The document side of the effector, deformer and generator bases: their
// property sets, their answers about properties, and what the deformer
// base hands the run-time deformer.
#include "fwdfx/generators/FwdBaseGeneratorNode.h"
#include "fwdfx/cloners/FwdBaseMoEffectorNode.h"
#include "fwdfx/deformers/FwdBaseObjectDeformerNode.h"
#include "fwdfx/video/FwdBaseVideoProcessingNode.h"
#include "fwd/fields/BaseObjectDeformerNode.h"
#include "fxbase/application/PropertyRequest.h"
#include "fxbase/effect/RuntimeNodeBinding.h"
#include "fxbase/property/PropertyGroup.h"
#include "fxbase/property/PropertyNumber.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace Tessarine;
using namespace Tessarine::FwdFX;
using Request = FXBase::PropertyRequest;

namespace {

// Gives the node up through Release() rather than delete. The operator takes the base type, so the
// same deleter also serves the unique_ptr of TestDeformerType further down. A null pointer never
// reaches it, since unique_ptr skips its deleter then.
struct ReleaseFamilyNode {
    void operator()(FXBase::Node* node) const { node->Release(); }
};
using FamilyHeld = std::unique_ptr<FXBase::Node, ReleaseFamilyNode>;

// "group/name=default" for every property after the base's two groups.
std::vector<std::string> OwnProperties(FXBase::Node& node)
{
    // Walks groups and properties in index order, so comparing the result with a list pins the
    // order of registration as well as names and defaults.
    std::vector<std::string> out;
    for (int32_t g = 0; g < node.GetNumGroups(); ++g) {
        FXBase::PropertyGroup* group = node.GetGroup(g);
        // The two groups are recognised by name alone, so a type's own group with either name
        // would be left out as well.
        if (group->GetName() == "Transform" || group->GetName() == "Inherit Transform Channels") continue;
        for (int32_t p = 0; p < group->GetNumProperties(); ++p) {
            FXBase::Property* property = group->GetProperty(p);
            std::string text = group->GetName() + "/" + property->GetName();
            // A property that is no number fails the cast and is listed without "=", as
            // "Attributes/Shader" is in the lists below.
            if (auto* number = dynamic_cast<FXBase::PropertyNumber*>(property)) {
                text += "=";
                // std::to_string() writes six decimals and substr() keeps four characters: 1 gives
                // "1.00", 10 gives "10.0" and 256 gives "256.". Defaults that differ only after
                // the fourth character therefore look the same here, such as 100 and 100.5.
                for (int32_t c = 0; c < number->GetNumChannels(); ++c)
                    text += (c ? "," : "") + std::to_string(number->GetChannelValue(c)).substr(0, 4);
            }
            out.push_back(text);
        }
    }
    return out;
}

// Puts one question to a node: the code selects it, DescribeProperty() fills in the request, and
// the caller reads the matching field of the returned copy. EXPECT_NE records an unknown group or
// name without ending the call.
Request Ask(FXBase::Node& node, int32_t code, const char* group, const char* name)
{
    Request request(code, node.FindProperty(group, name));
    EXPECT_NE(request.m_property, nullptr) << group << "/" << name;
    node.DescribeProperty(request);
    return request;
}

// Gives each list entry as "value text", in the order the node lists them, so a test checks stored
// values, labels and order together.
std::vector<std::string> ListTexts(FXBase::Node& node, const char* group, const char* name)
{
    std::vector<std::string> texts;
    // The loop binds to a data member of the returned temporary, which keeps the whole request
    // alive until the loop ends. Reaching the list through a function that returns a reference
    // would not extend its life this way before C++23.
    for (const FXBase::PropertyListEntry& entry : Ask(node, Request::REQUEST_LIST_ENTRIES, group, name).m_listEntries)
        texts.push_back(std::to_string(entry.m_value) + " " + entry.m_displayText);
    return texts;
}

// Compares whole property lists, so adding, renaming or reordering a property in one of these
// bases, or changing a default within the printed digits, has to be matched here.
TEST(FamilyBases, RegisterTheirPropertiesAfterTheTransform)
{
    FamilyHeld effector(new FwdBaseMoEffectorNode("Sine Effector", false));
    // The flag is the only constructor argument besides the name, and it changes the default of
    // "Falloff Mode": 6 for the effector above, 0 for this one.
    FamilyHeld quantise(new FwdBaseMoEffectorNode("Quantise Effector", true));
    FamilyHeld deformer(new FwdBaseObjectDeformerNode("Deformer", true));
    FamilyHeld plain(new FwdBaseObjectDeformerNode("Deformer", false));
    FamilyHeld generator(new FwdBaseGeneratorNode("Noise"));
    const std::vector<std::string> effectorProperties = {
        "Attributes/Blend Amount=1.00", "Attributes/Space=0.00", "Falloff/Falloff Mode=6.00",
        "Falloff/Linear Falloff Axis=0.00", "Falloff/Falloff=10.0", "Falloff/Inner Falloff=0.00",
        "Falloff/Falloff Power=1.00", "Falloff/Falloff Size=1.00,1.00,1.00", "Falloff/Invert Falloff=0.00"};
    EXPECT_EQ(OwnProperties(*effector), effectorProperties);
    // Index 2 is "Falloff Mode", after the two "Attributes" entries.
    EXPECT_EQ(OwnProperties(*quantise)[2], "Falloff/Falloff Mode=0.00");
    EXPECT_EQ(effector->GetName(), "Sine Effector");
    EXPECT_EQ(effector->GetColour(), 0x7DAA78);
    // The printed default does not show the range, so it is read from the property: the default of
    // 10 is also the maximum.
    auto* falloff = dynamic_cast<FXBase::PropertyNumber*>(effector->FindProperty("Falloff", "Falloff"));
    ASSERT_NE(falloff, nullptr);
    EXPECT_EQ(falloff->GetMaxValue(), 10.0f);
    EXPECT_EQ(falloff->GetMinValue(), 0.0f);

    const std::vector<std::string> deformerProperties = {
        "Attributes/Blend Amount=1.00", "Attributes/Subdivision Order=0.00", "Attributes/Subdivision Level=100.",
        "Attributes/Weightmap=0.00", "Attributes/Vertex Source Mode=0.00", "Attributes/Deformer Transform Space=1.00",
        "Attributes/Update Time Mode=1.00", "Attributes/Shader", "Falloff/Falloff Enabled=0.00",
        "Falloff/Falloff Range=10.0", "Falloff/Falloff Inner Range=0.00", "Falloff/Falloff Curve Power=1.00",
        "Falloff/Invert Falloff=0.00"};
    EXPECT_EQ(OwnProperties(*deformer), deformerProperties);
    // The flag drops the five "Falloff" entries from the thirteen above and leaves the eight under
    // "Attributes".
    EXPECT_EQ(OwnProperties(*plain).size(), 8u); // no "Falloff" group
    EXPECT_EQ(plain->FindGroup("Falloff"), nullptr);
    EXPECT_EQ(deformer->GetNodeShape(), 7);
    // Unlike the effector, the deformer base does not use its constructor's string as the node's
    // name: "Deformer" went in and the name is still "Node".
    EXPECT_EQ(deformer->GetName(), "Node");

    const std::vector<std::string> generatorProperties = {
        "Attributes/Active=1.00", "Attributes/Preview In Viewport=0.00", "Attributes/Preview Alpha In Viewport=0.00",
        "Attributes/Width=256.", "Attributes/Height=256.", "Attributes/Update Time Mode=0.00",
        "Attributes/Static Image (Process Only Once)=0.00", "Rendering/Colour=1.00,1.00,1.00,1.00",
        "Rendering/Blend Amount=1.00", "Rendering/Blend Mode=1.00", "Rendering/Shader"};
    EXPECT_EQ(OwnProperties(*generator), generatorProperties);
    EXPECT_EQ(generator->GetColour(), 0xD5CA97);
    EXPECT_EQ(generator->GetNodeShape(), 8);
}

TEST(FamilyBases, AnswerWidgetsListsAndResourceTypes)
{
    FamilyHeld effector(new FwdBaseMoEffectorNode("Effector", false));
    FamilyHeld deformer(new FwdBaseObjectDeformerNode("Deformer", true));
    FamilyHeld generator(new FwdBaseGeneratorNode("Noise"));
    // Entries come in display order, not by value: "Box" is stored as 1 yet stands last. Code that
    // takes the position in the list for the stored value would pick the wrong mode.
    EXPECT_EQ(ListTexts(*effector, "Falloff", "Falloff Mode"),
              (std::vector<std::string>{"0 Infinite", "5 Linear", "6 Sphere", "9 Procedural", "1 Box"}));
    EXPECT_EQ(ListTexts(*effector, "Attributes", "Space"),
              (std::vector<std::string>{"0 Effector - World", "1 Cloner"}));
    EXPECT_EQ(ListTexts(*deformer, "Attributes", "Weightmap"), (std::vector<std::string>{"0 <None>"}));
    EXPECT_EQ(ListTexts(*deformer, "Attributes", "Deformer Transform Space"),
              (std::vector<std::string>{"0 Local", "1 World"}));
    EXPECT_EQ(ListTexts(*generator, "Rendering", "Blend Mode").size(), 10u);
    // Here position and value do agree at the end: the tenth entry, index 9, has the value 9.
    EXPECT_EQ(ListTexts(*generator, "Rendering", "Blend Mode")[9], "9 Pre-Mul Blend");

    struct Case {
        FXBase::Node* node;
        const char* group;
        const char* name;
        int32_t widget;
    };
    // The rows borrow raw pointers from the three holders above, which outlive the table.
    const Case widgets[] = {
        {effector.get(), "Falloff", "Linear Falloff Axis", Request::WIDGET_DROPDOWN},
        {effector.get(), "Falloff", "Invert Falloff", Request::WIDGET_CHECKBOX},
        {effector.get(), "Inherit Transform Channels", "Inherit Time", Request::WIDGET_CHECKBOX},
        {deformer.get(), "Falloff", "Falloff Enabled", Request::WIDGET_CHECKBOX},
        {deformer.get(), "Attributes", "Subdivision Order", Request::WIDGET_DROPDOWN},
        {generator.get(), "Rendering", "Colour", Request::WIDGET_COLOUR},
        {generator.get(), "Attributes", "Static Image (Process Only Once)", Request::WIDGET_CHECKBOX},
        {generator.get(), "Attributes", "Width", Request::WIDGET_NUMBER}, // the document layer's answer
    };
    for (const Case& c : widgets)
        EXPECT_EQ(Ask(*c.node, Request::REQUEST_WIDGET_KIND, c.group, c.name).m_widgetKind, c.widget) << c.name;

    // Both bases accept the same resource type for "Shader" but keep the property in different
    // groups, hence the choice of group by node.
    for (FXBase::Node* node : {deformer.get(), generator.get()}) {
        const char* group = node == deformer.get() ? "Attributes" : "Rendering";
        EXPECT_EQ(Ask(*node, Request::REQUEST_RESOURCE_TYPES, group, "Shader").m_allowedResourceTypes,
                  (std::vector<std::string>{"758CADC4-212C-43dc-BC58-25A46F00C252"}));
    }
    // The base's answers still come through.
    EXPECT_FLOAT_EQ(Ask(*generator, Request::REQUEST_DRAG_STEP, "Attributes", "Width").m_dragStep, 0.01f);
}

// Which falloff controls are enabled depends on the mode's stored value, with the numbers taken
// from the "Falloff Mode" list: 0 Infinite, 5 Linear, 6 Sphere, 1 Box.
TEST(FamilyBases, EffectorFalloffControlsFollowTheMode)
{
    FamilyHeld effector(new FwdBaseMoEffectorNode("Effector", false));
    auto* mode = dynamic_cast<FXBase::PropertyNumber*>(effector->FindProperty("Falloff", "Falloff Mode"));
    ASSERT_NE(mode, nullptr);
    // The order here gives the columns of the enabled[] rows below; a control added or moved must
    // be changed in both places.
    const char* const controls[] = {"Invert Falloff", "Falloff", "Inner Falloff", "Falloff Power",
                                    "Linear Falloff Axis", "Falloff Size"};
    struct Case {
        int32_t mode;
        bool enabled[6];
    };
    // Infinite has no edge and disables all six controls. Only Linear enables the axis, while
    // "Falloff Size" is enabled for Linear and Box but not for Sphere.
    const Case cases[] = {
        {0, {false, false, false, false, false, false}},
        {6, {true, true, true, true, false, false}},
        {5, {true, true, true, true, true, true}},
        {1, {true, true, true, true, false, true}},
    };
    for (const Case& c : cases) {
        // Only the value is set and OnPropertyChanged() is not called, so the answers must follow
        // the property's current value.
        mode->SetChannelValue(c.mode, 0);
        for (int i = 0; i < 6; ++i)
            EXPECT_EQ(Ask(*effector, Request::REQUEST_ENABLED, "Falloff", controls[i]).m_enabled, c.enabled[i])
                << "mode " << c.mode << " " << controls[i];
    }
    // The mode is still 1 from the last row; a property outside the "Falloff" group stays enabled.
    EXPECT_TRUE(Ask(*effector, Request::REQUEST_ENABLED, "Attributes", "Blend Amount").m_enabled);
}

// A run-time deformer that moves nothing, and a deformer type embedding it.
class StillDeformer : public Fwd::BaseObjectDeformerNode {
public:
    // Empty because these tests only read the settings and envelopes of the deformer and never
    // render with it.
    void DeformMesh(Fwd::RenderContext*, const Fwd::DeformerBuffers&) override {}
};

// Pairs the document node with a run-time deformer it owns, the object that ApplyProperties()
// falls back to when its target is no deformer.
class TestDeformerType : public FwdBaseObjectDeformerNode {
public:
    // Binding happens in the body, by which time m_node has been constructed.
    explicit TestDeformerType(bool falloff) : FwdBaseObjectDeformerNode("Deformer", falloff) { BindSceneNode(&m_node); }
    // m_node is destroyed before the base class destructor runs, so the binding is cleared first;
    // otherwise the base would still be bound to a dead node.
    ~TestDeformerType() override { BindSceneNode(nullptr); }
    Fwd::BaseObjectDeformerNode* GetDeformerNode() override { return &m_node; }

    StillDeformer m_node;
};

// Sets channel 0 without reporting a change. ASSERT_NE needs a function returning void and leaves
// only this helper, so the calling test goes on after a failure.
void SetNumber(FXBase::Node& node, const char* group, const char* name, float value)
{
    auto* number = dynamic_cast<FXBase::PropertyNumber*>(node.FindProperty(group, name));
    ASSERT_NE(number, nullptr) << group << "/" << name;
    number->SetChannelValue(value, 0);
}

// Evaluate() leaves its result in the envelope and GetValue() reads it, so each call replaces the
// value of the previous one.
float EnvelopeAt(Scenegraph::Envelope& envelope, float seconds)
{
    envelope.Evaluate(seconds);
    return envelope.GetValue();
}

TEST(FamilyBases, TheDeformerBaseHandsItsSettingsToTheRunTimeDeformer)
{
    std::unique_ptr<TestDeformerType, ReleaseFamilyNode> held(new TestDeformerType(true));
    TestDeformerType& node = *held;
    // Each value differs from the property's default, for example level 2 against 100 and space 0
    // against 1, so a setting that is not handed over cannot pass by showing the default.
    const struct {
        const char* group;
        const char* name;
        float value;
    } settings[] = {
        {"Attributes", "Blend Amount", 0.25f},       {"Attributes", "Subdivision Order", 1},
        {"Attributes", "Subdivision Level", 2},      {"Attributes", "Weightmap", 3},
        {"Attributes", "Vertex Source Mode", 1},     {"Attributes", "Deformer Transform Space", 0},
        {"Attributes", "Update Time Mode", 0},       {"Falloff", "Falloff Enabled", 1},
        {"Falloff", "Falloff Inner Range", 2},       {"Falloff", "Falloff Curve Power", 3},
        {"Falloff", "Invert Falloff", 1},
    };
    for (const auto& s : settings) SetNumber(node, s.group, s.name, s.value);
    // "Falloff Range" runs from 4 to 8 over the first second.
    auto* range = dynamic_cast<FXBase::PropertyNumber*>(node.FindProperty("Falloff", "Falloff Range"));
    ASSERT_NE(range, nullptr);
    const float keys[2] = {4.0f, 8.0f};
    // Key times are in hundredths of a second: the key at 100 is the one read back at 1.0 seconds
    // below.
    range->SetValuesAtTime(0, &keys[0], true, 3, true);
    range->SetValuesAtTime(100, &keys[1], true, 3, true);

    // Given a deformer of another node type, the values go there; given
    // nothing, or a run-time node that is no deformer, into its own.
    StillDeformer other;
    Scenegraph::Node bare;
    FXBase::RuntimeNodeBinding otherBinding(&other), bareBinding(&bare);
    const struct {
        FXBase::RuntimeNode* target;
        StillDeformer* expected;
    } targets[] = {{&otherBinding, &other}, {nullptr, &node.m_node}, {&bareBinding, &node.m_node}};
    for (const auto& [target, d] : targets) {
        // The own deformer is the target of two passes, so these three are zeroed to keep values
        // from the earlier pass from satisfying the checks.
        d->m_weightMap = d->m_subdivisionOrder = d->m_falloffEnabled = 0;
        node.ApplyProperties(target);
        EXPECT_FLOAT_EQ(EnvelopeAt(d->m_blendAmount, 0.0f), 0.25f);
        EXPECT_EQ(d->m_subdivisionOrder, 1);
        EXPECT_EQ(d->m_subdivisionLevel, 2);
        EXPECT_EQ(d->m_weightMap, 3);
        EXPECT_EQ(d->m_vertexSourceMode, 1);
        EXPECT_EQ(d->m_transformSpace, 0);
        EXPECT_EQ(d->m_updateTimeMode, 0);
        EXPECT_EQ(d->m_falloffEnabled, 1);
        EXPECT_EQ(d->m_invertFalloff, 1);
        EXPECT_FLOAT_EQ(EnvelopeAt(d->m_falloffInnerRange, 0.5f), 2.0f);
        EXPECT_FLOAT_EQ(EnvelopeAt(d->m_falloffCurvePower, 0.5f), 3.0f);
        EXPECT_FLOAT_EQ(EnvelopeAt(d->m_falloffRange, 0.0f), 4.0f);
        // Halfway between the keys the range is 4 + (8 - 4) * 0.5 = 6, which shows that the whole
        // animation was handed over and not just one value.
        EXPECT_FLOAT_EQ(EnvelopeAt(d->m_falloffRange, 0.5f), 6.0f);
        EXPECT_FLOAT_EQ(EnvelopeAt(d->m_falloffRange, 1.0f), 8.0f);
    }

    // Without a falloff only the blend is bound and the falloff stays off.
    std::unique_ptr<TestDeformerType, ReleaseFamilyNode> heldPlain(new TestDeformerType(false));
    TestDeformerType& plain = *heldPlain;
    SetNumber(plain, "Attributes", "Blend Amount", 0.5f);
    // 7 is neither off nor on, so finding it unchanged afterwards proves that ApplyProperties()
    // did not write the field at all.
    plain.m_node.m_falloffEnabled = 7;
    plain.ApplyProperties(nullptr);
    EXPECT_FLOAT_EQ(EnvelopeAt(plain.m_node.m_blendAmount, 0.0f), 0.5f);
    EXPECT_EQ(plain.m_node.m_falloffEnabled, 7);
    EXPECT_FLOAT_EQ(EnvelopeAt(plain.m_node.m_falloffRange, 0.0f), 10.0f);
    EXPECT_EQ(plain.m_node.m_subdivisionLevel, 100);
    // The scene evaluates the falloff envelopes, the blend and the
    // animation rate every frame.
    Scenegraph::EnvelopeList deformerEnvelopes, nodeEnvelopes;
    // Subtracting the count of a bare node leaves what the deformer adds: range, inner range and
    // curve power, plus the blend and the animation rate. They are counted even though this
    // deformer has no falloff properties.
    EXPECT_EQ(plain.m_node.GetEnvelopes(deformerEnvelopes) - bare.GetEnvelopes(nodeEnvelopes), 5);
}

TEST(FamilyBases, VideoProcessingPropertiesFollowTheFlags)
{
    struct Case {
        bool video, blend, channels;
        std::vector<std::string> properties;
    };
    // The first row shows that the video flag overrides the other two: only the previews are
    // registered. The channels flag adds the alpha blend mode along with the "Affected Channels"
    // group.
    const Case cases[] = {
        {true, true, true, {"Attributes/Preview In Viewport=0.00", "Attributes/Preview Alpha In Viewport=0.00"}},
        {false, true, true,
         {"Attributes/Blend Amount=1.00", "Attributes/Blend Mode (RGB)=1.00", "Attributes/Blend Mode (Alpha)=1.00",
          "Affected Channels/Red=1.00", "Affected Channels/Green=1.00", "Affected Channels/Blue=1.00",
          "Affected Channels/Alpha=0.00"}},
        {false, true, false, {"Attributes/Blend Amount=1.00", "Attributes/Blend Mode (RGB)=1.00"}},
        {false, false, false, {}},
    };
    for (const Case& c : cases) {
        FamilyHeld node(new FwdBaseVideoProcessingNode("Effect", c.video, c.blend, c.channels));
        EXPECT_EQ(OwnProperties(*node), c.properties) << c.video << c.blend << c.channels;
        EXPECT_EQ(node->GetColour(), 0xD5CA97);
        EXPECT_EQ(node->GetNodeShape(), 8);
        // Red, green and blue make up 7 and alpha would add 8. The mask starts at 7 in every row,
        // including those that have no channel properties.
        EXPECT_EQ(static_cast<FwdBaseVideoProcessingNode&>(*node).GetChannelMask(), 7u);
    }
}

TEST(FamilyBases, PostEffectBlendModesFollowTheChannelsAndPreviewsExcludeEachOther)
{
    FamilyHeld effect(new FwdBaseVideoProcessingNode("Colour Correction", false, true, true));
    // Unlike SetNumber(), this also reports the change through OnPropertyChanged().
    auto set = [&](FXBase::Node& node, const char* group, const char* name, float value) {
        auto* number = dynamic_cast<FXBase::PropertyNumber*>(node.FindProperty(group, name));
        ASSERT_NE(number, nullptr) << name;
        number->SetChannelValue(value, 0);
        node.OnPropertyChanged(number);
    };
    EXPECT_TRUE(Ask(*effect, Request::REQUEST_ENABLED, "Attributes", "Blend Mode (RGB)").m_enabled);
    EXPECT_FALSE(Ask(*effect, Request::REQUEST_ENABLED, "Attributes", "Blend Mode (Alpha)").m_enabled);
    EXPECT_EQ(Ask(*effect, Request::REQUEST_WIDGET_KIND, "Affected Channels", "Alpha").m_widgetKind,
              Request::WIDGET_CHECKBOX);
    EXPECT_EQ(ListTexts(*effect, "Attributes", "Blend Mode (Alpha)").size(), 10u);
    set(*effect, "Affected Channels", "Alpha", 1);
    // With alpha on and all three colour channels off, the two blend modes swap their enabled
    // state.
    for (const char* channel : {"Red", "Green", "Blue"}) set(*effect, "Affected Channels", channel, 0);
    EXPECT_FALSE(Ask(*effect, Request::REQUEST_ENABLED, "Attributes", "Blend Mode (RGB)").m_enabled);
    EXPECT_TRUE(Ask(*effect, Request::REQUEST_ENABLED, "Attributes", "Blend Mode (Alpha)").m_enabled);
    effect->Activate();
    // Read after Activate(), with alpha as the only channel on: 8 in place of the initial 7.
    EXPECT_EQ(static_cast<FwdBaseVideoProcessingNode&>(*effect).GetChannelMask(), 8u);

    FamilyHeld video(new FwdBaseVideoProcessingNode("Video Source", true, true, true));
    // Looks only in "Attributes" and does not check the cast, so the name must be that of an
    // existing number property.
    auto value = [&](const char* name) {
        return dynamic_cast<FXBase::PropertyNumber*>(video->FindProperty("Attributes", name))->GetChannelValue(0);
    };
    set(*video, "Attributes", "Preview Alpha In Viewport", 1);
    set(*video, "Attributes", "Preview In Viewport", 1);
    // The preview switched on last wins: alpha was set first, and setting this one cleared it. The
    // last check does the same the other way round.
    EXPECT_EQ(value("Preview In Viewport"), 1.0f);
    EXPECT_EQ(value("Preview Alpha In Viewport"), 0.0f);
    set(*video, "Attributes", "Preview Alpha In Viewport", 1);
    EXPECT_EQ(value("Preview In Viewport"), 0.0f);
}

} // namespace
