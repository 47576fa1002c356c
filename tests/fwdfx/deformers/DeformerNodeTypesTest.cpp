// The "Spline Deformer", "Subdivision Particle Deformer" and "Morph
// Controller" node types: what each hands its run-time node, their editor
// answers, and how the morph controller's weight properties come from
// "Morph Names" before the object's morphs are known and follow the
// run-time targets afterwards.
#include "fwdfx/deformers/FwdMorphNode.h"
#include "fwdfx/deformers/FwdSplineDeformerNode.h"
#include "fwdfx/particles/FwdSubdivisionParticleDeformerNode.h"
#include "fxbase/application/PropertyRequest.h"
#include "fxbase/property/PropertyNumber.h"
#include "fxbase/property/PropertyString.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace Tessarine;
using namespace Tessarine::FwdFX;
using FXBase::PropertyRequest;

namespace {

// Nodes are given up through Release, not delete, so the smart pointer needs this deleter to drop
// the test's reference.
struct ReleaseNode {
    void operator()(FXBase::Node* node) const { node->Release(); }
};
template <class T> using Held = std::unique_ptr<T, ReleaseNode>;

// Writes channel 0 of a number property. The cast gives null both for a missing property and for
// one of another type, so a single check covers the two. A failed ASSERT leaves only this helper,
// and the calling test goes on. The run-time node is not touched here; tests call ApplyProperties
// for that.
void Set(FXBase::Node& node, const char* group, const char* name, float value)
{
    auto* property = dynamic_cast<FXBase::PropertyNumber*>(node.FindProperty(group, name));
    ASSERT_NE(property, nullptr) << group << "/" << name;
    property->SetChannelValue(value, 0);
}

TEST(DeformerNodeTypes, TheSplineDeformerPushesItsSettings)
{
    Held<FwdSplineDeformerNode> node(new FwdSplineDeformerNode());
    EXPECT_STREQ(node->GetTypeName(), "Spline Deformer");
    Fwd::SplineDeformerNode& runtime = node->GetDeformerNode();
    Set(*node, "Attributes", "Deformation Length Mode", 1);
    Set(*node, "Attributes", "Show Spline", 1);
    Set(*node, "Attributes", "Subdivision Order", 1);
    Set(*node, "Attributes", "Subdivision Level", 3);
    // The pushed fields are read only after this call, which carries the property values over to
    // the run-time deformer.
    node->ApplyProperties(node->GetSceneNode());
    EXPECT_EQ(runtime.m_lengthMode, 1);
    EXPECT_TRUE(runtime.m_showSpline);
    EXPECT_EQ(runtime.m_subdivisionOrder, 1);
    EXPECT_EQ(runtime.m_subdivisionLevel, 3);
    // Only the presence of the creation settings is checked. They sit in a group of their own, so
    // looking them up under "Attributes" would not test the same thing.
    for (const char* name : {"Initial Point Spacing", "Num Points", "Create Points"})
        EXPECT_NE(node->FindProperty("Spline Creation", name), nullptr) << name;

    struct Case {
        const char* name;
        int32_t widget;
    } cases[] = {
        {"Deformation Length Mode", PropertyRequest::WIDGET_DROPDOWN},
        {"Subdivision Order", PropertyRequest::WIDGET_DROPDOWN},
        {"Show Spline", PropertyRequest::WIDGET_CHECKBOX},
    };
    for (const Case& c : cases) {
        PropertyRequest request(PropertyRequest::REQUEST_WIDGET_KIND, node->FindProperty("Attributes", c.name));
        // DescribeProperty returns whether the node answered. Asserting on it keeps an unanswered
        // request from being judged by the widget kind it started with.
        ASSERT_TRUE(node->DescribeProperty(request)) << c.name;
        EXPECT_EQ(request.m_widgetKind, c.widget) << c.name;
    }
    PropertyRequest modes(PropertyRequest::REQUEST_LIST_ENTRIES,
                          node->FindProperty("Attributes", "Deformation Length Mode"));
    ASSERT_TRUE(node->DescribeProperty(modes));
    // The size is asserted first because the next line indexes into the list.
    ASSERT_EQ(modes.m_listEntries.size(), 3u);
    EXPECT_EQ(modes.m_listEntries[1].m_displayText, "Fixed Length");
}

TEST(DeformerNodeTypes, MorphWeightsComeFromTheNamesThenFollowTheTargets)
{
    Held<FwdMorphNode> node(new FwdMorphNode());
    EXPECT_STREQ(node->GetTypeName(), "Morph Controller");
    EXPECT_TRUE(node->GetWeightNames().empty());

    // Before the object's morphs are known: one weight per listed name.
    auto* names = dynamic_cast<FXBase::PropertyString*>(node->FindProperty("Attributes", "Morph Names"));
    ASSERT_NE(names, nullptr);
    // The text is split at semicolons and empty pieces are dropped: "Smile;;Blink;" has a gap in
    // the middle and a trailing separator, yet yields just "Smile" and "Blink".
    names->FromString("Smile;;Blink;");
    // The change is announced by hand, and the weight properties are expected right after it,
    // without a call to RebuildWeightProperties.
    node->OnPropertyChanged(names);
    EXPECT_EQ(node->GetWeightNames(), (std::vector<std::string>{"Smile", "Blink"}));
    EXPECT_NE(node->FindProperty("Attributes", "Smile : Weight"), nullptr);
    // A value other than the default is stored now so that the rebuild below can be seen to
    // preserve it.
    Set(*node, "Attributes", "Smile : Weight", 0.25f);

    // The run-time node learns the object's morphs: "Smile" keeps its
    // property (and value), "Blink" goes, "Frown" comes with weight 0.
    node->GetMorphNode().AddMorphTarget("Frown");
    // "Frown" was added before "Smile", so the expected order afterwards is that of the run-time
    // targets and not that of the typed list.
    node->GetMorphNode().AddMorphTarget("Smile");
    // The targets were added on the run-time node directly, so the rebuild is requested explicitly
    // before the properties are compared with them.
    node->RebuildWeightProperties();
    EXPECT_EQ(node->GetWeightNames(), (std::vector<std::string>{"Frown", "Smile"}));
    EXPECT_EQ(node->FindProperty("Attributes", "Blink : Weight"), nullptr);
    // The property is looked up again after the rebuild instead of relying on an earlier pointer.
    // Its 0.25 must have survived, although "Smile" has moved from first to second place.
    auto* smile = dynamic_cast<FXBase::PropertyNumber*>(node->FindProperty("Attributes", "Smile : Weight"));
    ASSERT_NE(smile, nullptr);
    EXPECT_FLOAT_EQ(smile->GetChannelValue(0), 0.25f);
    EXPECT_EQ(node->GetMorphNames(), "Frown;Smile;");
    // The rebuild also writes the target names back into "Morph Names", each closed by a
    // semicolon, so "Smile;;Blink;" has become "Frown;Smile;". The string property itself stays in
    // place, which is why the pointer fetched at the start still serves.
    EXPECT_EQ(names->GetValue(), "Frown;Smile;");
}

TEST(DeformerNodeTypes, TheMorphShaderTakesShaderResourcesAndReachesTheRunTimeNode)
{
    Held<FwdMorphNode> node(new FwdMorphNode());
    PropertyRequest types(PropertyRequest::REQUEST_RESOURCE_TYPES, node->FindProperty("Attributes", "Shader"));
    ASSERT_TRUE(node->DescribeProperty(types));
    EXPECT_EQ(types.m_allowedResourceTypes, (std::vector<std::string>{"758CADC4-212C-43dc-BC58-25A46F00C252"}));
    // No shader resource: the object's own effect morphs.
    node->ApplyProperties(nullptr);
    // "Shader" was left unset in this test, so applying the properties must leave the run-time
    // node without a morph effect.
    EXPECT_EQ(node->GetMorphNode().GetMorphEffect(), nullptr);
}

TEST(DeformerNodeTypes, TheSubdivisionParticleDeformerPushesItsOrderLevelAndDistance)
{
    Held<FwdSubdivisionParticleDeformerNode> node(new FwdSubdivisionParticleDeformerNode());
    EXPECT_STREQ(node->GetTypeName(), "Subdivision Particle Deformer");
    Fwd::SubdivisionParticleDeformerNode& runtime = node->GetDeformerNode();
    // Read before any property is applied: a freshly built run-time node has level 100 and works
    // before subdivision. Both values differ from those pushed below, so the later checks cannot
    // pass by accident.
    EXPECT_EQ(runtime.GetSubdivisionLevel(), 100);
    EXPECT_FALSE(runtime.IsAfterSubdivision());

    Set(*node, "Attributes", "Subdivision Order", 1);
    Set(*node, "Attributes", "Subdivision Level", 2);
    Set(*node, "Attributes", "Max Particle Polygon Distance", 0.25f);
    node->ApplyProperties(node->GetSceneNode());
    EXPECT_TRUE(runtime.IsAfterSubdivision());
    EXPECT_EQ(runtime.GetSubdivisionLevel(), 2);
    EXPECT_TRUE(runtime.WorksOnLevels());
    // The distance is an envelope, so it has to be evaluated at a time before GetValue gives a
    // meaningful result.
    runtime.m_maxParticlePolygonDistance.Evaluate(0.0f);
    EXPECT_FLOAT_EQ(runtime.m_maxParticlePolygonDistance.GetValue(), 0.25f);

    Scenegraph::EnvelopeList envelopes;
    // Exactly one envelope and one input are expected, so the deformer adds nothing else to either
    // list.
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
    // The list positions line up with the stored value: "Subdivision Order" 1, set above, made the
    // run-time node report that it works after subdivision, and entry 1 carries that text.
    ASSERT_EQ(orders.m_listEntries.size(), 2u);
    EXPECT_EQ(orders.m_listEntries[0].m_displayText, "Before Subdivision");
    EXPECT_EQ(orders.m_listEntries[1].m_displayText, "After Subdivision");
}

} // namespace
