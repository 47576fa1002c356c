// The "Subdivision Particle Deformer" node type: its properties in order,
// what it pushes into its run-time deformer (the order, the level and the
// distance envelope), and its editor answers.
#include "fwdfx/FwdSubdivisionParticleDeformerNode.h"
#include "fxbase/application/PropertyRequest.h"
#include "fxbase/property/PropertyNumber.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace Tessarine;
using namespace Tessarine::FwdFX;
using FXBase::PropertyRequest;

namespace {

// Deleter for the node's unique_ptr: it gives the reference back through Release instead of
// calling delete, and it also runs when a failed ASSERT leaves the test early.
struct ReleaseNode {
    void operator()(FXBase::Node* node) const { node->Release(); }
};

TEST(SubdivisionParticleDeformerNodeType, PushesItsOrderLevelAndDistanceIntoTheDeformer)
{
    std::unique_ptr<FwdSubdivisionParticleDeformerNode, ReleaseNode> node(new FwdSubdivisionParticleDeformerNode());
    EXPECT_STREQ(node->GetTypeName(), "Subdivision Particle Deformer");
    // The reference stays on one run-time object throughout, so the reads before and after
    // ApplyProperties compare the same deformer.
    Fwd::SubdivisionParticleDeformerNode& runtime = node->GetDeformerNode();
    EXPECT_EQ(runtime.GetSubdivisionLevel(), 100);
    EXPECT_FALSE(runtime.IsAfterSubdivision());

    // The order and level differ from the starting state checked above (not after subdivision,
    // level 100), so a value that is not pushed fails the checks below.
    const struct {
        const char* name;
        float value;
    } settings[] = {{"Subdivision Order", 1}, {"Subdivision Level", 2}, {"Max Particle Polygon Distance", 0.25f}};
    for (const auto& s : settings) {
        auto* property = dynamic_cast<FXBase::PropertyNumber*>(node->FindProperty("Attributes", s.name));
        ASSERT_NE(property, nullptr) << s.name;
        property->SetChannelValue(s.value, 0);
    }
    node->ApplyProperties(node->GetSceneNode());
    EXPECT_TRUE(runtime.IsAfterSubdivision());
    EXPECT_EQ(runtime.GetSubdivisionLevel(), 2);
    EXPECT_TRUE(runtime.WorksOnLevels());
    // The envelope is evaluated before it is read. The property holds a plain value without keys,
    // so time 0 is as good as another.
    runtime.m_maxParticlePolygonDistance.Evaluate(0.0f);
    EXPECT_FLOAT_EQ(runtime.m_maxParticlePolygonDistance.GetValue(), 0.25f);

    Scenegraph::EnvelopeList envelopes;
    // ASSERT rather than EXPECT, because the next line indexes the list; the same goes for the
    // inputs.
    ASSERT_EQ(runtime.GetEnvelopes(envelopes), 1);
    EXPECT_STREQ(envelopes[0]->GetName(), "Max Particle Polygon Distance");
    Scenegraph::NodeInputList inputs;
    ASSERT_EQ(runtime.GetNodeInputs(inputs), 1);
    EXPECT_STREQ(inputs[0]->GetName(), "Particle Node");

    PropertyRequest widget(PropertyRequest::REQUEST_WIDGET_KIND, node->FindProperty("Attributes", "Subdivision Order"));
    ASSERT_TRUE(node->DescribeProperty(widget));
    EXPECT_EQ(widget.m_widgetKind, PropertyRequest::WIDGET_DROPDOWN);
    PropertyRequest orders(PropertyRequest::REQUEST_LIST_ENTRIES, node->FindProperty("Attributes", "Subdivision Order"));
    ASSERT_TRUE(node->DescribeProperty(orders));
    ASSERT_EQ(orders.m_listEntries.size(), 2u);
    // An entry's index is the property's value: the 1 set for "Subdivision Order" above picks
    // entry 1, in agreement with IsAfterSubdivision being true.
    EXPECT_EQ(orders.m_listEntries[0].m_displayText, "Before Subdivision");
    EXPECT_EQ(orders.m_listEntries[1].m_displayText, "After Subdivision");
}

} // namespace
