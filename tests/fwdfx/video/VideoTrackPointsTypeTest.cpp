// "Track Points" in a document: its catalogue row and names, the values
// that reach its run-time node, its inputs, and the conversion between
// normalised starting points and pixels.
#include "NodeTypeDocumentTest.h"

#include "fwdfx/NodeTypeTable.h"
#include "fwdfx/video/FwdVideoTrackPointsNode.h"

#include <gtest/gtest.h>

#include <string>
#include <tuple>

using namespace Tessarine;
using namespace Tessarine::FwdFX;

namespace {

constexpr const char* kTrackPointsGuid = "9315FEB2-49B4-414A-B112-1B2B5ECE55F7";

class TrackPointsType : public TessTest::NodeTypeDocumentTest {};

TEST_F(TrackPointsType, PropertiesReachTheRuntimeNode)
{
    const NodeTypeRow* row = TessTest::FindNodeTypeRow(kTrackPointsGuid);
    ASSERT_NE(row, nullptr);
    EXPECT_STREQ(row->m_className, "FwdVideoTrackPointsNode");
    for (const auto& [attributes, maxError, maxMove] :
         {std::tuple<std::string, float, float>{"", 1.0f, 100.0f},
          {"<PRP name=\"Tracking Max Error\" propertyType=\"1\" numChannels=\"1\" value=\"0.25\"/>"
           "<PRP name=\"Tracking Max Distance Per Frame\" propertyType=\"1\" numChannels=\"1\" value=\"7\"/>",
           0.25f, 7.0f}}) {
        Open();
        auto* node = LoadNode<FwdVideoTrackPointsNode>(TessTest::LayerDocument(TessTest::EffectElement(
                kTrackPointsGuid, attributes.empty() ? "" : "<GRP name=\"Attributes\">" + attributes + "</GRP>")));
        ASSERT_NE(node, nullptr);
        EXPECT_STREQ(node->GetTypeName(), "Video Track Points");
        Fwd::VideoTrackPointsNode& tracker = node->GetTracker();
        EXPECT_EQ(tracker.m_needsProcessing, 1);
        EXPECT_FLOAT_EQ(At(tracker.m_maxError, 0.0f), maxError);
        EXPECT_FLOAT_EQ(At(tracker.m_maxMove, 0.0f), maxMove);
        Scenegraph::NodeInputList inputs;
        tracker.GetNodeInputs(inputs);
        ASSERT_GE(inputs.GetCount(), 2u);
        EXPECT_STREQ(inputs[0]->GetName(), "Points");
        EXPECT_STREQ(inputs[1]->GetName(), "Optical Flow");
        // Nothing is seeded before a frame is processed.
        EXPECT_TRUE(tracker.GetSeeds().empty());
        EXPECT_EQ(tracker.GetCurrentPoints(), nullptr);
    }
}

TEST(TrackPointsConversion, NormalisedPointsAndPixelsRoundTrip)
{
    using Node = Fwd::VideoTrackPointsNode;
    const struct {
        Node::Point normalised, pixels;
    } cases[] = {{{-1, 1}, {0, 0}}, {{1, -1}, {64, 32}}, {{0, 0}, {32, 16}}, {{-0.375f, 0.375f}, {20, 10}}};
    for (const auto& c : cases) {
        const Node::Point pixels = Node::ToPixels(c.normalised, 64, 32);
        EXPECT_FLOAT_EQ(pixels[0], c.pixels[0]);
        EXPECT_FLOAT_EQ(pixels[1], c.pixels[1]);
        const Node::Point back = Node::ToNormalised(pixels, 64, 32);
        EXPECT_FLOAT_EQ(back[0], c.normalised[0]);
        EXPECT_FLOAT_EQ(back[1], c.normalised[1]);
    }
}

} // namespace
