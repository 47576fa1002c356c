// "Voronoi 2D": the properties it registers with their defaults and order,
// what the apply step pushes into its run-time node (the eight envelopes,
// the skip count clamped at 0, the two flags, no effect overrides without
// resources), the rule that a run-time node of another class gets none of
// it, and the answers about the drop-downs and shader resources.
#include "fwd/postfx/Voronoi2DNode.h"
#include "fwdfx/base/NodeTypeRegistry.h"
#include "fwdfx/postfx/FwdVoronoi2DNode.h"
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

namespace {

// Nodes are given up through Release, so the unique_ptr must not fall back on delete. Taking the
// base class is enough, since the derived pointer converts.
struct VoronoiReleaseNode {
    void operator()(FXBase::Node* node) const { node->Release(); }
};
using VoronoiHeld = std::unique_ptr<FwdVoronoi2DNode, VoronoiReleaseNode>;

// Writes channel 0 and then notifies the node, in that order, so the values it pushes include the
// new one. A missing property and one that isn't a number both stop at the ASSERT, which leaves
// this helper but not the calling test.
void VoronoiSet(FXBase::Node& node, const char* name, float value)
{
    auto* number = dynamic_cast<FXBase::PropertyNumber*>(node.FindProperty("Attributes", name));
    ASSERT_NE(number, nullptr) << name;
    number->SetChannelValue(value, 0);
    node.OnPropertyChanged(number);
}

// GetValue takes no time, so the envelope has to be evaluated first for the result to reflect what
// was just pushed. Time 0 is used throughout.
float VoronoiValue(Scenegraph::Envelope& envelope)
{
    envelope.Evaluate(0.0f);
    return envelope.GetValue();
}

TEST(Voronoi2DNodeType, RegistersItsAttributesInOrderWithTheirDefaults)
{
    VoronoiHeld node(new FwdVoronoi2DNode());
    EXPECT_STREQ(node->GetTypeName(), "Voronoi 2D");
    EXPECT_EQ(node->GetName(), "Voronoi 2D");
    const FXBase::PropertyGroup* attributes = nullptr;
    // The group is found by name, so its position among the node's groups is free to change. Only
    // the order inside "Attributes" is fixed by this test.
    for (int32_t g = 0; g < node->GetNumGroups(); ++g)
        if (node->GetGroup(g)->GetName() == "Attributes") attributes = node->GetGroup(g);
    ASSERT_NE(attributes, nullptr);
    // Defaults are compared as text, not as numbers, so "1000" would not match "1000.0". The order
    // of the rows is the order of registration.
    const struct {
        const char* name;
        const char* defaultText;
    } expected[] = {{"Shader", "0"},
                    {"Render Shader", "0"},
                    {"Edge Length Threshold", "1000"},
                    {"Update Tessellation Time", "0"},
                    {"Subdivision Amount", "0"},
                    {"Alpha Threshold", "-1"},
                    {"Line Alpha", "0.05"},
                    {"Constant Colour Blend", "0"},
                    {"Depth Displace Amount", "0.1"},
                    {"Optical Flow Amount", "1"},
                    {"Particles To Skip", "0"},
                    {"Colour Source", "0"},
                    {"Cull Triangles By Alpha", "0"}};
    // The count is asserted before the loop, which keeps expected[i] in range. It also makes a
    // newly registered property fail here until it gets a row.
    ASSERT_EQ(attributes->GetNumProperties(), int32_t(std::size(expected)));
    for (int32_t i = 0; i < attributes->GetNumProperties(); ++i) {
        EXPECT_EQ(attributes->GetProperty(i)->GetName(), expected[i].name) << i;
        EXPECT_EQ(attributes->GetProperty(i)->GetDefaultText(), expected[i].defaultText) << expected[i].name;
    }
    // The type must also be creatable from its class name alone. The cast below shows that the
    // name leads to this class and not merely to some node.
    Core::Ref<FXBase::Node> built(CreateBuiltNode("FwdVoronoi2DNode"));
    ASSERT_NE(built.Get(), nullptr);
    EXPECT_NE(dynamic_cast<FwdVoronoi2DNode*>(built.Get()), nullptr);
}

// Edits go through the properties and are read back from the run-time side. The values stay set
// from one block to the next, and the binding checks at the end rely on that.
TEST(Voronoi2DNodeType, ApplyPushesTheValuesIntoItsOwnNodeOnly)
{
    VoronoiHeld node(new FwdVoronoi2DNode());
    node->Activate();
    // This is the run-time node embedded in the type, so it is valid only while the holder above
    // is alive.
    Fwd::Voronoi2DNode& runtime = node->GetVoronoiNode();
    // The document's defaults reach the run-time node.
    EXPECT_FLOAT_EQ(VoronoiValue(runtime.m_alphaThreshold), -1.0f);
    EXPECT_FLOAT_EQ(VoronoiValue(runtime.m_lineAlpha), 0.05f);
    EXPECT_FLOAT_EQ(VoronoiValue(runtime.m_edgeLengthThreshold), 1000.0f);

    // Each value differs from the default of its property, so one that never arrives is noticed.
    // The pointer to member ties the property name to the envelope it must land in, which catches
    // two that are swapped.
    const struct {
        const char* name;
        float value;
        Scenegraph::Envelope Fwd::Voronoi2DNode::*envelope;
    } envelopes[] = {{"Edge Length Threshold", 0.3f, &Fwd::Voronoi2DNode::m_edgeLengthThreshold},
                     {"Update Tessellation Time", 2.0f, &Fwd::Voronoi2DNode::m_updateTessellationTime},
                     {"Subdivision Amount", 1.5f, &Fwd::Voronoi2DNode::m_subdivisionAmount},
                     {"Alpha Threshold", 0.5f, &Fwd::Voronoi2DNode::m_alphaThreshold},
                     {"Line Alpha", 0.2f, &Fwd::Voronoi2DNode::m_lineAlpha},
                     {"Constant Colour Blend", 0.25f, &Fwd::Voronoi2DNode::m_constantColourBlend},
                     {"Depth Displace Amount", 0.7f, &Fwd::Voronoi2DNode::m_depthDisplaceAmount},
                     {"Optical Flow Amount", 3.0f, &Fwd::Voronoi2DNode::m_opticalFlowAmount}};
    for (const auto& e : envelopes) {
        VoronoiSet(*node, e.name, e.value);
        EXPECT_FLOAT_EQ(VoronoiValue(runtime.*e.envelope), e.value) << e.name;
    }
    // The order of the skip rows matters: 3 goes in first, so the 0 expected for -4 shows a
    // clamped value replacing it and not a member that was never written.
    const struct {
        const char* name;
        float value;
        int32_t Fwd::Voronoi2DNode::*member;
        int32_t expected;
    } integers[] = {{"Particles To Skip", 3, &Fwd::Voronoi2DNode::m_particlesToSkip, 3},
                    {"Particles To Skip", -4, &Fwd::Voronoi2DNode::m_particlesToSkip, 0},
                    {"Colour Source", 1, &Fwd::Voronoi2DNode::m_colourSource, 1},
                    {"Cull Triangles By Alpha", 1, &Fwd::Voronoi2DNode::m_cullAlphaTriangles, 1}};
    for (const auto& i : integers) {
        VoronoiSet(*node, i.name, i.value);
        EXPECT_EQ(runtime.*i.member, i.expected) << i.name << " " << i.value;
    }

    // Another Voronoi node takes the values; a node of another class none.
    Fwd::Voronoi2DNode other;
    FXBase::RuntimeNodeBinding binding;
    binding.SetNode(&other);
    // Nothing is set for this node in particular. It receives what the tables above left behind:
    // 0.2 for "Line Alpha" and 1 for "Colour Source".
    node->ApplyProperties(&binding);
    EXPECT_FLOAT_EQ(VoronoiValue(other.m_lineAlpha), 0.2f);
    EXPECT_EQ(other.m_colourSource, 1);
    Scenegraph::Node foreign;
    // The binding now points at a plain scene graph node, which has none of the Voronoi members,
    // so applying must notice the class before it writes.
    binding.SetNode(&foreign);
    // A value other than 0.2 is needed here. With 0.9 set after the binding moved on, the other
    // node still reading 0.2 shows that it is no longer reached.
    VoronoiSet(*node, "Line Alpha", 0.9f);
    node->ApplyProperties(&binding);
    EXPECT_FLOAT_EQ(VoronoiValue(runtime.m_lineAlpha), 0.9f) << "the embedded node takes them instead";
    EXPECT_FLOAT_EQ(VoronoiValue(other.m_lineAlpha), 0.2f);
}

TEST(Voronoi2DNodeType, DescribesItsDropDownsAndShaderResources)
{
    VoronoiHeld node(new FwdVoronoi2DNode());
    using Request = FXBase::PropertyRequest;
    // Each question uses a fresh request: the node fills it in and the caller gets it by value.
    // The checks are EXPECT because the lambda returns a value, and gtest's ASSERT macros work
    // only in functions returning void.
    auto ask = [&](int32_t code, const char* name) {
        Request request(code, node->FindProperty("Attributes", name));
        EXPECT_NE(request.m_property, nullptr) << name;
        EXPECT_TRUE(node->DescribeProperty(request)) << name;
        return request;
    };
    for (const char* name : {"Shader", "Render Shader"}) {
        const Request answer = ask(Request::REQUEST_RESOURCE_TYPES, name);
        // Exactly one type is allowed, and the count is asserted because entry 0 is read next.
        ASSERT_EQ(answer.m_allowedResourceTypes.size(), 1u) << name;
        EXPECT_EQ(answer.m_allowedResourceTypes[0], "758CADC4-212C-43dc-BC58-25A46F00C252") << name;
    }
    // The position of an entry in its list is also the number the property stores. "Colour Source"
    // 1, as set in the test above, therefore means "Video Texture".
    const struct {
        const char* name;
        std::vector<std::string> entries;
    } lists[] = {{"Cull Triangles By Alpha", {"No", "Yes"}}, {"Colour Source", {"Source Points", "Video Texture"}}};
    for (const auto& l : lists) {
        EXPECT_EQ(ask(Request::REQUEST_WIDGET_KIND, l.name).m_widgetKind, Request::WIDGET_DROPDOWN) << l.name;
        const Request answer = ask(Request::REQUEST_LIST_ENTRIES, l.name);
        // The count must match before the loop indexes the answer by the expected entries, and it
        // also rules out extra entries at the end.
        ASSERT_EQ(answer.m_listEntries.size(), l.entries.size()) << l.name;
        for (size_t i = 0; i < l.entries.size(); ++i) {
            // The stored value is checked as well as the text, because reordering the entries
            // would change what a saved number selects.
            EXPECT_EQ(answer.m_listEntries[i].m_value, int32_t(i)) << l.name;
            EXPECT_EQ(answer.m_listEntries[i].m_displayText, l.entries[i]) << l.name;
        }
    }
}

} // namespace
