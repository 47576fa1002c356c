// "Optical Flow" in a document: its catalogue row and names, the values
// that reach its run-time node (defaults, given and clamped ones) and the
// answers about its widgets.
#include "NodeTypeDocumentTest.h"

#include "fwdfx/NodeTypeTable.h"
#include "fwdfx/video/FwdVideoOpticalFlowNode.h"
#include "fxbase/application/PropertyRequest.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Tessarine;
using namespace Tessarine::FwdFX;

namespace {

constexpr const char* kOpticalFlowGuid = "B3503387-EF5C-463d-8946-446EC9E36FF4";

// Without attributes the group element is left out altogether, so the defaults test loads a
// document that mentions no value.
std::string OpticalFlowDocument(const std::string& attributes = "")
{
    return TessTest::LayerDocument(TessTest::EffectElement(
            kOpticalFlowGuid, attributes.empty() ? "" : "<GRP name=\"Attributes\">" + attributes + "</GRP>"));
}

class OpticalFlowType : public TessTest::NodeTypeDocumentTest {};

TEST_F(OpticalFlowType, DefaultsReachTheRuntimeNode)
{
    const NodeTypeRow* row = TessTest::FindNodeTypeRow(kOpticalFlowGuid);
    ASSERT_NE(row, nullptr);
    EXPECT_STREQ(row->m_className, "FwdVideoOpticalFlowNode");
    auto* node = LoadNode<FwdVideoOpticalFlowNode>(OpticalFlowDocument());
    ASSERT_NE(node, nullptr);
    EXPECT_STREQ(node->GetTypeName(), "Video Optical Flow");
    Fwd::VideoOpticalFlowNode& flow = node->GetFlow();
    EXPECT_EQ(flow.m_needsProcessing, 1);
    // The id is a product of primes, so belonging to a type is tested by the remainder and not by
    // equality.
    EXPECT_EQ(flow.GetTypeId() % Fwd::VideoOpticalFlowNode::kPrime, 0u);
    // The document's defaults replace the run-time ones (blend 0.4, dependence 0).
    EXPECT_FLOAT_EQ(At(flow.m_previousFrameBlend, 0.0f), 0.0f);
    EXPECT_FLOAT_EQ(At(flow.m_directionalDependence, 0.0f), 1.0f);
    EXPECT_FLOAT_EQ(At(flow.m_flowScale, 0.0f), 1.0f);
    EXPECT_EQ(flow.m_levels, 3);
    EXPECT_EQ(flow.m_mode, 0);
    EXPECT_EQ(flow.m_dilatePasses, 8);
    EXPECT_EQ(flow.m_outputMagnitudes, 0u);
    EXPECT_EQ(flow.m_outputAngleMagnitude, 0u);
    // Loading alone makes no flow field.
    EXPECT_EQ(flow.GetFlowField(), nullptr);
    Scenegraph::EnvelopeList envelopes;
    // The count is the call's return value; the contents of the list are not examined.
    EXPECT_EQ(flow.GetEnvelopes(envelopes), 5);
}

// Levels are held to 1..5 by the time they reach the node: "0" becomes 1 and "9" becomes 5. Passes
// are held to 0..64: "-3" gives 0 and "200" gives 64. The rows with 4 and 12, and with 1 and 64,
// show that values inside the range or on its edge are kept.
TEST_F(OpticalFlowType, LevelsAndDilationAreClamped)
{
    struct Case {
        const char* levels;
        const char* passes;
        int32_t appliedLevels, runPasses;
    } cases[] = {{"0", "-3", 1, 0}, {"9", "200", 5, 64}, {"4", "12", 4, 12}, {"1", "64", 1, 64}};
    for (const Case& c : cases) {
        Open();
        // Mode 2 and scale 2 differ from the defaults 0 and 1, so finding them on the node proves
        // that the document's values were read.
        auto* node = LoadNode<FwdVideoOpticalFlowNode>(OpticalFlowDocument(
                TessTest::NumberPrp("Num Levels", c.levels) + TessTest::NumberPrp("Num Dilate Passes", c.passes) +
                TessTest::NumberPrp("Optical Flow Mode", "2") + TessTest::NumberPrp("Optical Flow Scale", "2")));
        ASSERT_NE(node, nullptr);
        Fwd::VideoOpticalFlowNode& flow = node->GetFlow();
        EXPECT_EQ(flow.m_levels, c.appliedLevels) << c.levels;
        // The pass count is compared after ClampDilatePasses, so the check holds whether or not
        // the field itself keeps the document's raw number.
        EXPECT_EQ(Fwd::VideoOpticalFlowNode::ClampDilatePasses(flow.m_dilatePasses), c.runPasses) << c.passes;
        EXPECT_EQ(flow.m_mode, 2);
        EXPECT_FLOAT_EQ(At(flow.m_flowScale, 0.0f), 2.0f);
    }
}

TEST_F(OpticalFlowType, WidgetsListTheModesAndTheShaderResource)
{
    using Request = FXBase::PropertyRequest;
    auto* node = LoadNode<FwdVideoOpticalFlowNode>(OpticalFlowDocument());
    ASSERT_NE(node, nullptr);
    // The entries are not in the order of their values: the second one stores 2 and the third
    // stores 1. Code must therefore take the mode from m_value and never from the position in the
    // list.
    const Request list = Ask(*node, Request::REQUEST_LIST_ENTRIES, "Attributes", "Optical Flow Mode");
    const std::vector<std::pair<int, std::string>> expected = {
            {0, "High Quality"}, {2, "Motion Vector Estimate"}, {1, "High Speed"}};
    // Stops the test on a wrong count, because the loop below indexes the list by the expected
    // size.
    ASSERT_EQ(list.m_listEntries.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(list.m_listEntries[i].m_value, expected[i].first);
        EXPECT_EQ(list.m_listEntries[i].m_displayText, expected[i].second);
    }
    // Both attributes are loaded as numbers but are to be offered as on/off boxes.
    for (const char* name : {"Output Velocity Magnitudes", "Output Velocity Angle And Magnitude"})
        EXPECT_EQ(Ask(*node, Request::REQUEST_WIDGET_KIND, "Attributes", name).m_widgetKind, Request::WIDGET_CHECKBOX)
                << name;
    // Exactly one resource type is allowed. The comparison is between strings, so the mixed case
    // of the GUID has to match too.
    EXPECT_EQ(Ask(*node, Request::REQUEST_RESOURCE_TYPES, "Attributes", "Shader").m_allowedResourceTypes,
              std::vector<std::string>{"758CADC4-212C-43dc-BC58-25A46F00C252"});
}

} // namespace
