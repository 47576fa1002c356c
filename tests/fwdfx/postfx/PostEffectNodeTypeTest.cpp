// The post-effect node types' common frame and "Invert": the properties
// each flag combination registers, what the apply step pushes into the
// run-time post-process node (the "Blend Amount" and "Active" envelopes,
// both blend modes, the channel mask, the changed mark), the rule that a
// type writes its own values only into a node of its own class, and the
// changed mark after a change of the time bar.
#include "fwd/familybase/BasePostProcessNode.h"
#include "fwd/postfx/InvertPostProcess.h"
#include "fwdfx/postfx/FwdBasePostProcessNode.h"
#include "fwdfx/postfx/FwdInvertPostProcess.h"
#include "fxbase/application/PropertyRequest.h"
#include "fxbase/application/UpdateContext.h"
#include "fxbase/effect/RuntimeNodeBinding.h"
#include "fxbase/property/PropertyNumber.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <memory>
#include <utility>

using namespace Tessarine;
using namespace Tessarine::FwdFX;

namespace {

// Lets unique_ptr give up a node by calling Release(), the way a node's owner lets go of it, in
// place of delete.
struct ReleaseNode {
    void operator()(FXBase::Node* node) const { node->Release(); }
};
template <class T> using Held = std::unique_ptr<T, ReleaseNode>;

// A post-effect type with any flag combination, embedding an Invert node.
class FlagsNode : public FwdBasePostProcessNode {
public:
    // The base class is constructed before m_node, so the node cannot be handed to the base
    // constructor as a finished object. The body runs once both exist, which makes it the place to
    // bind.
    FlagsNode(bool blend, bool channels) : FwdBasePostProcessNode("Flags", blend, channels) { BindSceneNode(&m_node); }
    // Members are destroyed before the base class. Unbinding in the body, while m_node is still
    // alive, keeps the base from holding a pointer to a dead node during its own destruction.
    ~FlagsNode() override { BindSceneNode(nullptr); }
    using FwdBasePostProcessNode::SetDefaultColourBlendMode;
    Fwd::InvertPostProcess m_node;
};

// Also null when the property exists but is not a number, so a null result alone does not prove
// that nothing is registered.
FXBase::PropertyNumber* Number(FXBase::Node& node, const char* group, const char* name)
{
    return dynamic_cast<FXBase::PropertyNumber*>(node.FindProperty(group, name));
}

// Writes channel 0 and then notifies the node, as an edit would. A missing property ends only this
// helper, not the test that called it.
void Set(FXBase::Node& node, const char* group, const char* name, float value)
{
    FXBase::PropertyNumber* number = Number(node, group, name);
    ASSERT_NE(number, nullptr) << name;
    number->SetChannelValue(value, 0);
    node.OnPropertyChanged(number);
}

// Evaluates at time 0 before reading, because GetValue() takes no time of its own.
float EnvelopeValue(Scenegraph::Envelope& envelope)
{
    envelope.Evaluate(0.0f);
    return envelope.GetValue();
}

TEST(PostEffectNodeType, EachFlagCombinationRegistersItsBasePropertiesAndStillPushesTheMembers)
{
    // The alpha blend mode goes with the channels flag, not with the blend flag: the row {true,
    // false} expects a colour blend mode but no alpha one.
    struct Case {
        bool blend, channels;
        bool hasBlend, hasAlphaMode, hasChannels;
    } cases[] = {
        {true, true, true, true, true},
        {true, false, true, false, false},
        {false, false, false, false, false},
    };
    for (const Case& c : cases) {
        Held<FlagsNode> node(new FlagsNode(c.blend, c.channels));
        EXPECT_EQ(Number(*node, "Attributes", "Blend Amount") != nullptr, c.hasBlend);
        EXPECT_EQ(Number(*node, "Attributes", "Blend Mode (RGB)") != nullptr, c.hasBlend);
        EXPECT_EQ(Number(*node, "Attributes", "Blend Mode (Alpha)") != nullptr, c.hasAlphaMode);
        EXPECT_EQ(Number(*node, "Affected Channels", "Red") != nullptr, c.hasChannels);
        EXPECT_EQ(Number(*node, "Affected Channels", "Alpha") != nullptr, c.hasChannels);
        // Cleared just before activation, so a true mark afterwards can only come from the apply
        // step.
        node->m_node.m_changed = false;
        node->Activate();
        // The members' initial values reach the node whatever was registered.
        EXPECT_EQ(node->m_node.m_blendModeColour, 1);
        EXPECT_EQ(node->m_node.m_blendModeAlpha, 1);
        // The mask has one bit per channel. Alpha is worth 8, as the Invert test shows, so 7 means
        // red, green and blue on and alpha off.
        EXPECT_EQ(node->m_node.m_blendChannels, 7);
        EXPECT_FLOAT_EQ(EnvelopeValue(node->m_node.m_blendAmount), 1.0f);
        EXPECT_TRUE(node->m_node.m_changed) << "every apply marks the node";
        EXPECT_EQ(node->GetNodeShape(), 7);
    }
}

TEST(PostEffectNodeType, ATypesOwnDefaultColourBlendModeReachesThePropertyOrIsLoggedWithoutIt)
{
    for (const bool blend : {true, false}) {
        Held<FlagsNode> node(new FlagsNode(blend, blend));
        // The capture has to exist before the default is set, since that call is the one expected
        // to log.
        TessTest::LogCapture log(true);
        // The second argument is the name under which a failure is logged; it comes back below as
        // the file of the record.
        node->SetDefaultColourBlendMode(4, "FwdTintPostProcess");
        node->Activate();
        // The value must arrive with and without the property. A missing property costs a log
        // record, not the blend mode.
        EXPECT_EQ(node->m_node.m_blendModeColour, 4) << blend;
        if (blend) {
            EXPECT_FLOAT_EQ(Number(*node, "Attributes", "Blend Mode (RGB)")->GetChannelValue(0), 4.0f);
            EXPECT_TRUE(log.Records().empty());
        } else {
            // Stops the test when the count is wrong, so that reading record 0 below stays within
            // the list.
            ASSERT_EQ(log.Records().size(), 1u);
            EXPECT_EQ(log.Records()[0].condition, "colourBlendModeProperty != 0");
            EXPECT_EQ(log.Records()[0].file, "FwdTintPostProcess");
            EXPECT_EQ(log.Records()[0].level, 2);
        }
    }
}

TEST(PostEffectNodeType, InvertPushesItsBlendChannelsAndEnvelopesAtEveryChange)
{
    Held<FwdInvertPostProcess> node(new FwdInvertPostProcess());
    EXPECT_EQ(node->GetName(), "Invert");
    EXPECT_STREQ(node->GetTypeName(), "Invert");
    EXPECT_EQ(node->FindProperty("Attributes", "Shader"), nullptr);
    node->Activate();
    Fwd::InvertPostProcess& runtime = node->GetPostProcess();
    // The scene node of the type must be the embedded node itself, not a copy, or the values read
    // through this reference would prove nothing.
    EXPECT_EQ(FXBase::SceneNodeOf(node->GetSceneNode()), &runtime);

    Set(*node, "Attributes", "Blend Amount", 0.25f);
    // A fraction shows that "Active" travels as an envelope value and is not reduced to on or off.
    Set(*node, "Attributes", "Active", 0.05f);
    Set(*node, "Attributes", "Blend Mode (RGB)", 7);
    Set(*node, "Attributes", "Blend Mode (Alpha)", 2);
    Set(*node, "Affected Channels", "Red", 0);
    Set(*node, "Affected Channels", "Green", 0);
    Set(*node, "Affected Channels", "Blue", 0);
    Set(*node, "Affected Channels", "Alpha", 1);
    EXPECT_FLOAT_EQ(EnvelopeValue(runtime.m_blendAmount), 0.25f);
    EXPECT_FLOAT_EQ(EnvelopeValue(runtime.m_active), 0.05f);
    EXPECT_EQ(runtime.m_blendModeColour, 7);
    EXPECT_EQ(runtime.m_blendModeAlpha, 2);
    // The mask starts at 7. Switching off red, green and blue leaves 0, and switching alpha on
    // adds 8.
    EXPECT_EQ(runtime.m_blendChannels, 8);
    EXPECT_EQ(runtime.GetShader(), nullptr) << "Invert always draws with its own effect";

    // With only alpha on, the colour blend mode is disabled and the alpha one enabled.
    for (const auto& [name, enabled] : {std::pair{"Blend Mode (RGB)", false}, std::pair{"Blend Mode (Alpha)", true}}) {
        FXBase::PropertyRequest request(FXBase::PropertyRequest::REQUEST_ENABLED, node->FindProperty("Attributes", name));
        ASSERT_TRUE(node->DescribeProperty(request)) << name;
        EXPECT_EQ(request.m_enabled, enabled) << name;
    }
}

TEST(PostEffectNodeType, ATargetOfAnotherClassGetsTheBlendButTheTypesOwnValuesGoToTheEmbeddedNode)
{
    Held<FwdInvertPostProcess> node(new FwdInvertPostProcess());
    node->Activate();
    Set(*node, "Attributes", "Active", 0.5f);
    Set(*node, "Attributes", "Blend Mode (RGB)", 4);
    Fwd::BasePostProcessNode other;
    FXBase::RuntimeNodeBinding binding;
    binding.SetNode(&other);
    // This edit runs before anything is applied to the bound node, so 0.75 goes to the embedded
    // node. The next call then offers the values to the other class.
    Set(*node, "Attributes", "Active", 0.75f);
    node->ApplyProperties(&binding);
    // The mode was set before the binding existed. An apply therefore pushes all current common
    // values, not just the latest change.
    EXPECT_EQ(other.m_blendModeColour, 4);
    EXPECT_TRUE(other.m_changed);
    EXPECT_FLOAT_EQ(EnvelopeValue(other.m_active), 1.0f) << "not an Invert node: its \"Active\" stays";
    EXPECT_FLOAT_EQ(EnvelopeValue(node->GetPostProcess().m_active), 0.75f);
}

TEST(PostEffectNodeType, AChangedTimeBarOrActiveFlagMarksTheRuntimeNode)
{
    Held<FwdInvertPostProcess> node(new FwdInvertPostProcess());
    node->Activate();
    FXBase::UpdateContext context;
    // The first update takes in whatever is new after activation. Only then is the mark cleared,
    // so that the second update with the same context really has nothing to report.
    node->Update(context);
    Fwd::InvertPostProcess& runtime = node->GetPostProcess();
    runtime.m_changed = false;
    node->Update(context);
    EXPECT_FALSE(runtime.m_changed) << "nothing changed";
    // The context stays the same, so the change of visibility is the only reason left for the mark
    // to return.
    node->SetVisible(false);
    node->Update(context);
    EXPECT_TRUE(runtime.m_changed);
}

} // namespace
