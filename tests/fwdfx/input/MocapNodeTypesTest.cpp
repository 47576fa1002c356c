// The mocap node types read from a document: their properties reach the
// run-time nodes (strings and integers directly, numbers through their
// envelopes), their pages offer the check boxes and drop-downs, and the
// hot zone's source is its test points.
#include "fwdfx/input/FwdMocapNodes.h"
#include "fwdfx/resources/SensorRecordingResources.h"
#include "fxbase/application/PropertyRequest.h"
#include "fxbase/effect/NodeAction.h"

#include "NodeTypeDocumentTest.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace MocapNodeTypesTests {

using namespace Tessarine;
using namespace Tessarine::FwdFX;
using MocapRequest = FXBase::PropertyRequest;

// Builds the smallest document that holds one node: scene, layer, effect and an "Attributes"
// group. The class id picks the node type. The properties text goes in as it stands, so it must
// already be PRP elements, usually several MocapPrp results joined together.
std::string MocapTypeDocument(const char* classId, const std::string& properties)
{
    return std::string("<Tessarine version=\"1\"><Scene name=\"Main\"><Layer name=\"Stage\" guid=\"LAYER\">\n"
                       "<Effect classId=\"") +
           classId +
           "\" name=\"Node\" guid=\"NODE\" rect=\"0 0 130 22\">\n<Time><Segment start=\"0\" end=\"1000\"/></Time>\n"
           "<PropertyManager><GRP name=\"Attributes\">" +
           properties + "</GRP></PropertyManager>\n</Effect>\n</Layer></Scene></Tessarine>\n";
}

// Type 1, the default, is what the number settings below use, while the server address passes 0
// because it is a string. Name and value are not escaped, so neither may hold a quote or an
// ampersand.
std::string MocapPrp(const char* name, const char* value, int type = 1)
{
    return std::string("<PRP name=\"") + name + "\" propertyType=\"" + std::to_string(type) +
           "\" numChannels=\"1\" value=\"" + value + "\"/>";
}

// Evaluates at time 0 before reading, so the value belongs to that time and not to an earlier
// evaluation.
float EnvelopeAtZero(Scenegraph::Envelope& e)
{
    e.Evaluate(0.0f);
    return e.GetValue();
}

// Gives -1 when the property is missing or the node does not answer. m_property is tested first,
// so a misspelt name fails the comparison instead of reaching DescribeProperty.
int32_t WidgetOf(FXBase::Effect* node, const char* name)
{
    MocapRequest kind(MocapRequest::REQUEST_WIDGET_KIND, node->FindProperty("Attributes", name));
    return kind.m_property && node->DescribeProperty(kind) ? kind.m_widgetKind : -1;
}

class MocapTypesInDocument : public TessTest::NodeTypeDocumentTest {};

TEST_F(MocapTypesInDocument, SkeletonSettingsReachTheRuntimeNode)
{
    auto* node = LoadNode<FwdPerceptionNeuronSkeletonNode>(MocapTypeDocument(
            "3B97A1A7-A822-47BB-BC98-F60C54B63FEC",
            MocapPrp("Axis Neuron Server Address", "10.0.0.5", 0) + MocapPrp("Axis Neuron Server Port", "7010") +
                    MocapPrp("Avatar Index", "3") + MocapPrp("Mirrored", "1") +
                    MocapPrp("Input Skeleton Scale", "0.5")));
    ASSERT_NE(node, nullptr);
    Scenegraph::PerceptionNeuronSkeletonNode& skeleton = node->GetSkeletonNode();
    EXPECT_EQ(skeleton.m_serverAddress, "10.0.0.5");
    EXPECT_EQ(skeleton.m_serverPort, 7010);
    EXPECT_EQ(skeleton.m_avatarIndex, 3);
    EXPECT_EQ(skeleton.m_mirrored, 1);
    // The document does not mention this setting, so the 0 is the default and not a value that was
    // read.
    EXPECT_EQ(skeleton.m_rotateBindPose, 0);
    EXPECT_FLOAT_EQ(EnvelopeAtZero(skeleton.m_inputSkeletonScale), 0.5f);
    EXPECT_EQ(WidgetOf(node, "Mirrored"), MocapRequest::WIDGET_CHECKBOX);
    EXPECT_EQ(WidgetOf(node, "Rotate Bind Pose Joints By Facing Direction"), MocapRequest::WIDGET_CHECKBOX);
    EXPECT_FALSE(node->IsSourceAvailable()) << "no render device, no manager";
    std::vector<FXBase::NodeAction> actions;
    node->ListActions(actions);
    // Fatal, because the next line indexes the first entry.
    ASSERT_EQ(actions.size(), 1u);
    EXPECT_EQ(actions[0].m_name, "Set Initial Pose");

    // Comes before the second load in this test. The first node and the skeleton reference taken
    // from it are not used after this point.
    Open();
    auto* enliven = LoadNode<FwdEnlivenSkeletonNode>(
            MocapTypeDocument("6874DCBD-1C21-4567-87A7-A1270BED30FE", MocapPrp("Server Port", "9000")));
    ASSERT_NE(enliven, nullptr);
    // Only the port was given, so the address must be the type's own default, while the port must
    // be the document's 9000.
    EXPECT_EQ(enliven->GetSkeletonNode().m_serverAddress, "127.0.0.1");
    EXPECT_EQ(enliven->GetSkeletonNode().m_serverPort, 9000);
}

TEST_F(MocapTypesInDocument, StreamZoneAndSensorSettings)
{
    auto* stream = LoadNode<FwdMocapStreamNode>(MocapTypeDocument(
            "2D940946-51E3-4E8F-83D2-6BEBC756A917",
            MocapPrp("Time Mode", "2") + MocapPrp("Playback Rate", "0.5") + MocapPrp("Time Offset", "1.5")));
    ASSERT_NE(stream, nullptr);
    EXPECT_STREQ(stream->GetTypeName(), "Mocap Stream Source");
    EXPECT_EQ(stream->GetStreamNode().m_timeMode, 2);
    // The document names no "Mocap Stream", so there is no recording, and the source is reported
    // as unavailable below.
    EXPECT_EQ(stream->GetStreamNode().m_recording, nullptr);
    EXPECT_FLOAT_EQ(EnvelopeAtZero(stream->GetStreamNode().m_playbackRate), 0.5f);
    EXPECT_FLOAT_EQ(EnvelopeAtZero(stream->GetStreamNode().m_timeOffset), 1.5f);
    EXPECT_FALSE(stream->IsSourceAvailable());
    EXPECT_EQ(WidgetOf(stream, "Time Mode"), MocapRequest::WIDGET_DROPDOWN);
    // Asks which resource types the property accepts. The answer must be exactly one, the mocap
    // stream's type id.
    MocapRequest types(MocapRequest::REQUEST_RESOURCE_TYPES, stream->FindProperty("Attributes", "Mocap Stream"));
    ASSERT_TRUE(stream->DescribeProperty(types));
    ASSERT_EQ(types.m_allowedResourceTypes.size(), 1u);
    EXPECT_EQ(types.m_allowedResourceTypes[0], FwdPNMocapStreamResource::kTypeId);

    Open();
    auto* zone = LoadNode<FwdHotZoneNode>(MocapTypeDocument("F546F4E7-14CD-47C3-A04D-8DA5988F46BA", MocapPrp("Shape", "3")));
    ASSERT_NE(zone, nullptr);
    EXPECT_EQ(zone->GetZoneNode().m_shape, 3);
    EXPECT_EQ(WidgetOf(zone, "Shape"), MocapRequest::WIDGET_DROPDOWN);
    // "Any Zone Hit" is a result of the node, so it must be reported as read-only.
    MocapRequest readOnly(MocapRequest::REQUEST_READ_ONLY, zone->FindProperty("Attributes", "Any Zone Hit"));
    ASSERT_TRUE(zone->DescribeProperty(readOnly));
    EXPECT_TRUE(readOnly.m_readOnly);
    // With no test points the zone has no source. Linking a single node is enough to turn the
    // answer to true.
    EXPECT_FALSE(zone->IsSourceAvailable());
    Scenegraph::Node point;
    zone->GetZoneNode().m_testPoints.AddLink(&point);
    EXPECT_TRUE(zone->IsSourceAvailable());
    // The point is a local that ends with this test body, so its link is taken out first. The
    // check before it is not fatal, so this line runs even when that check fails.
    zone->GetZoneNode().m_testPoints.RemoveLink(&point);

    Open();
    auto* sensor = LoadNode<FwdMocapSensorNode>(MocapTypeDocument(
            "38B0EA16-5E08-4DA4-A9FE-18633A8726BF", MocapPrp("Sensor Id", "4") + MocapPrp("Max Step Size", "0.3")));
    ASSERT_NE(sensor, nullptr);
    EXPECT_EQ(sensor->GetSensorNode().m_sensorId, 4);
    // The property "Max Step Size" feeds the member m_maxStepDistance; the two names differ.
    EXPECT_FLOAT_EQ(EnvelopeAtZero(sensor->GetSensorNode().m_maxStepDistance), 0.3f);
    // Smoothing is absent from the document, so 0.5 is its default.
    EXPECT_FLOAT_EQ(EnvelopeAtZero(sensor->GetSensorNode().m_smoothing), 0.5f);
}

} // namespace MocapNodeTypesTests
