// The "Point Deformer", "Generate Fertilizer Times Deformer", "Chunk
// Effector Deformer" and "Face Tracking Deformer" node types: their
// properties as registered (names, groups, defaults), what they push into
// their run-time nodes, and their editor answers.
#include "fwdfx/deformers/FwdChunkEffectorDeformerNode.h"
#include "fwdfx/deformers/FwdFaceTrackingDeformerNode.h"
#include "fwdfx/deformers/FwdGenerateFertilizerTimesDeformerNode.h"
#include "fwd/cloners/BaseMoEffectorNode.h"
#include "fwdfx/deformers/FwdPointDeformerNode.h"
#include "fxbase/application/PropertyRequest.h"
#include "fxbase/property/PropertyNumber.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

using namespace Tessarine;
using namespace Tessarine::FwdFX;
using FXBase::PropertyRequest;

namespace {

// The node is handed back with Release instead of being deleted, in keeping with its reference
// counting.
struct SourcedRelease {
    void operator()(FXBase::Node* node) const { node->Release(); }
};
template <class T> using SourcedHeld = std::unique_ptr<T, SourcedRelease>;

// Sets one channel of a number property in "Attributes"; the channel matters for values such as
// "Colour" that have several. A missing property and one of another type both end in the same
// failed check, which leaves this helper but not the calling test.
void SourcedSet(FXBase::Node& node, const char* name, float value, int channel = 0)
{
    auto* property = dynamic_cast<FXBase::PropertyNumber*>(node.FindProperty("Attributes", name));
    ASSERT_NE(property, nullptr) << name;
    property->SetChannelValue(value, channel);
}

// One expected registration. The default is compared as text, so its spelling counts: "2" and not
// "2.0", and the channels of a colour joined by commas as in "1,1,1,1".
struct SourcedProperty {
    const char* group;
    const char* name;
    const char* defaultText;
};

// Checks the listed properties in turn. A missing one ends the helper at once, because the next
// step needs the pointer, and the rest of the list is then not looked at. A wrong default is only
// recorded and the loop continues. Properties that are registered but not listed go unnoticed.
void ExpectRegistered(FXBase::Node& node, std::initializer_list<SourcedProperty> properties)
{
    for (const SourcedProperty& p : properties) {
        const FXBase::Property* property = node.FindProperty(p.group, p.name);
        ASSERT_NE(property, nullptr) << p.group << "/" << p.name;
        EXPECT_EQ(property->GetDefaultText(), p.defaultText) << p.name;
    }
}

// The envelope's value at time 0.
float SourcedAtZero(Scenegraph::Envelope& envelope)
{
    // The envelope is evaluated first, because GetValue takes no time of its own and reports the
    // value for the time evaluated last.
    envelope.Evaluate(0.0f);
    return envelope.GetValue();
}

// Gives -1 when the node does not answer the request, so a missing answer appears as a mismatch in
// the caller's comparison.
int32_t SourcedWidget(FXBase::Node& node, const char* group, const char* name)
{
    PropertyRequest request(PropertyRequest::REQUEST_WIDGET_KIND, node.FindProperty(group, name));
    return node.DescribeProperty(request) ? request.m_widgetKind : -1;
}

TEST(SourcedDeformerNodeTypes, ThePointDeformerRegistersAndPushesItsSettings)
{
    SourcedHeld<FwdPointDeformerNode> node(new FwdPointDeformerNode());
    EXPECT_STREQ(node->GetTypeName(), "Point Deformer");
    ExpectRegistered(*node, {{"Attributes", "Displacement Amount", "0.05"},
                             {"Attributes", "Point Displacement Mode", "0"},
                             {"Attributes", "Point Colour Mode", "0"},
                             {"Attributes", "Point Falloff Distance", "0.5"},
                             {"Attributes", "Point Falloff Power", "2"},
                             {"Attributes", "Point Normal Direction Weight", "0"},
                             {"Attributes", "Colour Blend Amount", "1"},
                             {"Attributes", "Colour", "1,1,1,1"},
                             {"Attributes", "Find Shader", "0"},
                             {"Falloff", "Falloff Range", "10"}});
    SourcedSet(*node, "Point Displacement Mode", 2);
    SourcedSet(*node, "Point Colour Mode", 1);
    // Only channel 1 of the colour is changed. The run-time colour must then show 0.25 at index 1
    // while index 3 keeps the 1 from the default "1,1,1,1".
    SourcedSet(*node, "Colour", 0.25f, 1);
    node->ApplyProperties(node->GetSceneNode());
    Fwd::PointDeformerNode& runtime = *node->GetDeformerNode();
    EXPECT_EQ(runtime.m_displacementMode, 2);
    EXPECT_EQ(runtime.m_colourMode, 1);
    EXPECT_EQ(runtime.m_pointColour[1], 0.25f);
    EXPECT_EQ(runtime.m_pointColour[3], 1.0f);
    // These three properties were not set in this test, so their registered defaults must arrive
    // in the run-time envelopes. The small tolerance allows for float rounding.
    EXPECT_NEAR(SourcedAtZero(runtime.m_displacementAmount), 0.05f, 1e-6f) << "bound";
    EXPECT_NEAR(SourcedAtZero(runtime.m_pointFalloffDistance), 0.5f, 1e-6f);
    EXPECT_NEAR(SourcedAtZero(runtime.m_pointFalloffPower), 2.0f, 1e-6f);
    EXPECT_EQ(SourcedWidget(*node, "Attributes", "Point Displacement Mode"), PropertyRequest::WIDGET_DROPDOWN);
    EXPECT_EQ(SourcedWidget(*node, "Attributes", "Colour"), PropertyRequest::WIDGET_COLOUR);
    PropertyRequest modes(PropertyRequest::REQUEST_LIST_ENTRIES, node->FindProperty("Attributes", "Point Colour Mode"));
    ASSERT_TRUE(node->DescribeProperty(modes));
    // Asserted before entry 1 is read; the same is done for the resource types below.
    ASSERT_EQ(modes.m_listEntries.size(), 2u);
    EXPECT_EQ(modes.m_listEntries[1].m_displayText, "Distance");
    PropertyRequest kinds(PropertyRequest::REQUEST_RESOURCE_TYPES, node->FindProperty("Attributes", "Find Shader"));
    ASSERT_TRUE(node->DescribeProperty(kinds));
    ASSERT_EQ(kinds.m_allowedResourceTypes.size(), 1u);
    EXPECT_EQ(kinds.m_allowedResourceTypes[0], "758CADC4-212C-43dc-BC58-25A46F00C252");
}

TEST(SourcedDeformerNodeTypes, TheGrowthTimesTypeRegistersAndPushesItsSettings)
{
    SourcedHeld<FwdGenerateFertilizerTimesDeformerNode> node(new FwdGenerateFertilizerTimesDeformerNode());
    // The type name has no "Deformer" at its end, unlike the C++ class and the other types tested
    // here.
    EXPECT_STREQ(node->GetTypeName(), "Generate Fertilizer Times");
    ExpectRegistered(*node, {{"Attributes", "Use Amount", "0.05"},
                             {"Attributes", "Mode", "0"},
                             {"Attributes", "Seed", "0"},
                             {"Attributes", "Visualise Times", "0"}});
    // The three settings get values different from their default of 0, so a value that was not
    // pushed would show. "Use Amount" is left alone and has to arrive as its default 0.05.
    SourcedSet(*node, "Mode", 3);
    SourcedSet(*node, "Seed", 17);
    SourcedSet(*node, "Visualise Times", 1);
    node->ApplyProperties(node->GetSceneNode());
    Fwd::FertilizerTimeGeneratorDeformerNode& runtime = *node->GetDeformerNode();
    EXPECT_EQ(runtime.m_mode, 3);
    EXPECT_EQ(runtime.m_seed, 17);
    EXPECT_EQ(runtime.m_visualise, 1);
    EXPECT_NEAR(SourcedAtZero(runtime.m_useAmount), 0.05f, 1e-6f);
    EXPECT_EQ(SourcedWidget(*node, "Attributes", "Mode"), PropertyRequest::WIDGET_DROPDOWN);
    EXPECT_EQ(SourcedWidget(*node, "Attributes", "Visualise Times"), PropertyRequest::WIDGET_CHECKBOX);
    // This property belongs to the "Falloff" group, so the type must answer for it as well as for
    // those in "Attributes".
    EXPECT_EQ(SourcedWidget(*node, "Falloff", "Invert Falloff"), PropertyRequest::WIDGET_CHECKBOX);
    PropertyRequest modes(PropertyRequest::REQUEST_LIST_ENTRIES, node->FindProperty("Attributes", "Mode"));
    ASSERT_TRUE(node->DescribeProperty(modes));
    // Five modes with the last at index 4. Mode 3, pushed above, is therefore within the list.
    ASSERT_EQ(modes.m_listEntries.size(), 5u);
    EXPECT_EQ(modes.m_listEntries[4].m_displayText, "Image Direct");
    PropertyRequest blend(PropertyRequest::REQUEST_VISIBLE, node->FindProperty("Attributes", "Blend Amount"));
    ASSERT_TRUE(node->DescribeProperty(blend));
    // "Blend Amount" is hidden here, yet the node still answers for it. In the chunk effector's
    // test the same property stays visible.
    EXPECT_FALSE(blend.m_visible);
}

TEST(SourcedDeformerNodeTypes, TheChunkEffectorHidesItsTransformAndFalloff)
{
    SourcedHeld<FwdChunkEffectorDeformerNode> node(new FwdChunkEffectorDeformerNode());
    EXPECT_STREQ(node->GetTypeName(), "Chunk Effector Deformer");
    struct Case {
        const char* group;
        const char* name;
        bool visible;
    } cases[] = {{"Falloff", "Falloff Range", false}, {"Transform", "Position X", false}, {"Attributes", "Blend Amount", true}};
    // Each property must exist even when it is expected to be hidden: hiding affects the editor's
    // view and does not remove the registration. The result of DescribeProperty is not checked, so
    // for a request the node leaves unanswered, m_visible counts as the request was built.
    for (const Case& c : cases) {
        FXBase::Property* property = node->FindProperty(c.group, c.name);
        ASSERT_NE(property, nullptr) << c.name;
        PropertyRequest request(PropertyRequest::REQUEST_VISIBLE, property);
        node->DescribeProperty(request);
        EXPECT_EQ(request.m_visible, c.visible) << c.name;
    }
    // The effectors input takes effectors only.
    EXPECT_TRUE(node->GetDeformerNode()->m_effectors.AcceptsType(Scenegraph::BaseMoEffectorNode::kTypeId * 1759));
    EXPECT_FALSE(node->GetDeformerNode()->m_effectors.AcceptsType(Scenegraph::Node::kTypeId));
}

TEST(SourcedDeformerNodeTypes, TheFaceTrackingTypeHasNoPropertyOfItsOwn)
{
    SourcedHeld<FwdFaceTrackingDeformerNode> node(new FwdFaceTrackingDeformerNode());
    EXPECT_STREQ(node->GetTypeName(), "Face Tracking Deformer");
    // Both properties listed here are in "Attributes" and keep their defaults. "Displacement
    // Amount", which the point deformer does register, must be absent.
    ExpectRegistered(*node, {{"Attributes", "Blend Amount", "1"}, {"Attributes", "Shader", "0"}});
    EXPECT_EQ(node->FindProperty("Attributes", "Displacement Amount"), nullptr);
    Scenegraph::NodeInputList inputs;
    // More than one input is required before the first two are read. The tracker input comes ahead
    // of the falloff input, and further inputs may follow.
    ASSERT_GT(node->GetDeformerNode()->GetNodeInputs(inputs), 1);
    EXPECT_STREQ(inputs[0]->GetName(), "Face Tracker");
    EXPECT_STREQ(inputs[1]->GetName(), "Falloff Node");
}

} // namespace
