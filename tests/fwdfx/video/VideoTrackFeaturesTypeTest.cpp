// "Track Features" in a document: its catalogue row and names, the values
// that reach its run-time node (the checkbox among them), its inputs and
// envelopes, and its own type id. "Track Points"' action "Bake Tracks":
// listed, and stepping the node's range every 4 hundredths within the
// layer.
#include "NodeTypeDocumentTest.h"

#include "fwdfx/NodeTypeTable.h"
#include "fwdfx/video/FwdVideoTrackFeaturesNode.h"
#include "fwdfx/video/FwdVideoTrackPointsNode.h"
#include "fxbase/application/PropertyRequest.h"
#include "fxbase/effect/NodeAction.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

using namespace Tessarine;
using namespace Tessarine::FwdFX;

namespace {

// Nodes are loaded here from document text and not set property by property, so the path under
// test runs from XML through the property rows to the run-time node. The first test loads one type
// with and without attributes and checks its values, inputs, envelopes and type id. The second
// builds a document whose node is shorter than its layer and records the steps that baking reports
// through a callback.
constexpr const char* kTrackFeaturesGuid = "E98DBE57-36F4-4DF2-81EA-A3760DAE0166";

// Adds nothing to the fixture; the subclass gives these tests a suite name of their own.
class TrackFeaturesType : public TessTest::NodeTypeDocumentTest {};

TEST_F(TrackFeaturesType, PropertiesReachTheRuntimeNode)
{
    const NodeTypeRow* row = TessTest::FindNodeTypeRow(kTrackFeaturesGuid);
    ASSERT_NE(row, nullptr);
    EXPECT_STREQ(row->m_className, "FwdVideoTrackFeaturesNode");
    // The first case has no attributes and pins the defaults 0, 1, 100 and 0. The second gives all
    // four properties values that differ from those, so a property that is not passed on shows up.
    const struct {
        std::string attributes;
        float bias, maxError, maxMove;
        int32_t match;
    } cases[] = {
            {"", 0.0f, 1.0f, 100.0f, 0},
            {TessTest::NumberPrp("Tracking Distance Bias", "0.5") + TessTest::NumberPrp("Tracking Max Error", "0.25") +
                     TessTest::NumberPrp("Tracking Max Distance Per Frame", "7") +
                     TessTest::NumberPrp("Match New Feature Points", "1"),
             0.5f, 0.25f, 7.0f, 1},
    };
    for (const auto& c : cases) {
        Open();
        // With no attributes the "Attributes" group is left out altogether, not written empty, so
        // the defaults must hold even when the group is absent.
        auto* node = LoadNode<FwdVideoTrackFeaturesNode>(TessTest::LayerDocument(TessTest::EffectElement(
                kTrackFeaturesGuid, c.attributes.empty() ? "" : TessTest::GroupElement("Attributes", c.attributes))));
        ASSERT_NE(node, nullptr);
        EXPECT_STREQ(node->GetTypeName(), "Video Track Features");
        Fwd::VideoTrackFeaturesNode& tracker = node->GetRuntimeNode();
        EXPECT_EQ(tracker.m_needsProcessing, 1);
        EXPECT_FLOAT_EQ(At(tracker.m_distanceBias, 0.0f), c.bias);
        EXPECT_FLOAT_EQ(At(tracker.m_maxError, 0.0f), c.maxError);
        EXPECT_FLOAT_EQ(At(tracker.m_maxMove, 0.0f), c.maxMove);
        EXPECT_EQ(tracker.m_matchNewFeatures, c.match);
        // Loading alone must not switch recording on, whatever the attributes say.
        EXPECT_EQ(tracker.m_record, 0);
        EXPECT_EQ(Ask(*node, FXBase::PropertyRequest::REQUEST_WIDGET_KIND, "Attributes", "Match New Feature Points")
                          .m_widgetKind,
                  FXBase::PropertyRequest::WIDGET_CHECKBOX);

        Scenegraph::NodeInputList inputs;
        tracker.GetNodeInputs(inputs);
        // Three is a minimum that makes the indexing below valid; the order of those three is
        // fixed by the checks.
        ASSERT_GE(inputs.GetCount(), 3u);
        EXPECT_STREQ(inputs[0]->GetName(), "Feature Source");
        EXPECT_STREQ(inputs[1]->GetName(), "Effect Mask");
        EXPECT_STREQ(inputs[2]->GetName(), "Alpha Image");
        Scenegraph::EnvelopeList envelopes;
        // An ASSERT, because envelope 4 exists only if there are five.
        ASSERT_EQ(tracker.GetEnvelopes(envelopes), 5);
        // The envelope's name contains "Movement" and the property's does not, so one cannot be
        // used to look up the other.
        EXPECT_STREQ(envelopes[4]->GetName(), "Tracking Max Movement Distance Per Frame");
        EXPECT_TRUE(tracker.IsKindOf(Fwd::VideoProcessingBaseNode::kTypeId));
        // The node has its own type id but still counts as a kind of the base. Code that looks for
        // video processing nodes by comparing ids for equality would miss it; IsKindOf() finds it.
        EXPECT_NE(tracker.GetTypeId(), Fwd::VideoProcessingBaseNode::kTypeId);
        EXPECT_TRUE(tracker.GetTrackHistory().empty());
    }
}

class BakeTracksAction : public TessTest::NodeTypeDocumentTest {};

TEST_F(BakeTracksAction, StepsTheRangeEveryFourHundredths)
{
    // A node of 0 to 2 s in a layer of 10 s: 50 steps, 0 to 196.
    std::string node = TessTest::EffectElement("9315FEB2-49B4-414A-B112-1B2B5ECE55F7", "");
    // 10 is the length of end="1000", quotes included, and must change with that text. If the text
    // is not found, replace() throws out_of_range, so the test cannot go on with the wrong range.
    node.replace(node.find("end=\"1000\""), 10, "end=\"200\"");
    const std::string document =
            "<Tessarine version=\"1\"><Scene name=\"Main\"><Layer name=\"Stage\" guid=\"LAYER\">\n"
            "<Time><Segment start=\"0\" end=\"1000\" localOffset=\"0\" anchors=\"0\"/></Time>\n" +
            node + "</Layer></Scene></Tessarine>\n";
    auto* points = LoadNode<FwdVideoTrackPointsNode>(document);
    ASSERT_NE(points, nullptr);
    std::vector<FXBase::NodeAction> actions;
    points->ListActions(actions);
    ASSERT_EQ(actions.size(), 1u);
    EXPECT_EQ(actions[0].m_name, "Bake Tracks");
    // Baking twice shows that a second run starts again at time 0 and index 0 and does not
    // continue from the first.
    for (int bake = 0; bake < 2; ++bake) {
        std::vector<std::pair<int32_t, int32_t>> steps;
        points->BakeTracks([&](int32_t time, int32_t index) { steps.emplace_back(time, index); });
        // 200 hundredths in steps of 4 make 50 steps. The last has index 49 and time 196; the end,
        // 200, is not visited. The layer's 1000 would give 250, so the node's own range is what
        // counts.
        ASSERT_EQ(steps.size(), 50u);
        for (size_t i = 0; i < steps.size(); ++i) {
            EXPECT_EQ(steps[i].first, int32_t(4 * i));
            EXPECT_EQ(steps[i].second, int32_t(i));
        }
        // Nothing was tracked without a device: no tracks, whichever bake.
        EXPECT_TRUE(points->GetTracker().GetBakedTracks().empty());
    }
    // Another action's name does nothing.
    points->RunAction("Something Else", nullptr);
}

} // namespace
