// "Kinect Mesh", its five modifier types and "Kinect1 Skeleton": their
// properties read from a document and pushed into the run-time nodes, what
// their pages offer, the OBJ text of a depth mesh, and the skeleton's
// source, which this platform never has.
#include "fwdfx/geometry/FwdKinectMeshNodes.h"
#include "fxbase/application/PropertyRequest.h"
#include "fxbase/effect/NodeAction.h"
#include "fxbase/property/PropertyNumber.h"

#include "NodeTypeDocumentTest.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Tessarine;
using namespace Tessarine::FwdFX;
using KinectRequest = FXBase::PropertyRequest;

namespace {

// Builds a document with one effect whose properties all sit in a single "Attributes" group, so
// what it sets is looked up under that group name. The arguments are pasted in without escaping,
// so they have to be well-formed XML already. An empty properties string leaves the group empty,
// which is how the tests read defaults.
std::string KinectTypeDocument(const char* classId, const std::string& properties)
{
    return std::string("<Tessarine version=\"1\"><Scene name=\"Main\"><Layer name=\"Stage\" guid=\"LAYER\">\n"
                       "<Effect classId=\"") +
           classId +
           "\" name=\"Node\" guid=\"NODE\" rect=\"0 0 130 22\">\n<Time><Segment start=\"0\" end=\"1000\"/></Time>\n"
           "<PropertyManager><GRP name=\"Attributes\">" +
           properties + "</GRP></PropertyManager>\n</Effect>\n</Layer></Scene></Tessarine>\n";
}

// The channel count is written as given and is not derived from the value, so a caller passing
// several numbers has to pass the matching count: "0.1,0.2,0.3,0.4" goes with 4.
std::string KinectTypePrp(const char* name, const char* value, int channels = 1)
{
    return std::string("<PRP name=\"") + name + "\" propertyType=\"1\" numChannels=\"" + std::to_string(channels) +
           "\" value=\"" + value + "\"/>";
}

// GetValue takes no time, so the envelope is evaluated at time 0 first. Without that call the
// result would depend on whatever was evaluated before.
float KinectTypeValue(Scenegraph::Envelope& e)
{
    e.Evaluate(0.0f);
    return e.GetValue();
}

// Collects the values a list property offers, in the order the node gives them, so comparing the
// result also checks the order. A missing property and an unanswered request both give an empty
// vector, which then fails against the expected list.
std::vector<int32_t> ListValues(FXBase::Effect* node, const char* name)
{
    KinectRequest entries(KinectRequest::REQUEST_LIST_ENTRIES, node->FindProperty("Attributes", name));
    std::vector<int32_t> values;
    // The property is tested first, so DescribeProperty is not reached with a request that holds
    // no property.
    if (!entries.m_property || !node->DescribeProperty(entries)) return values;
    for (const auto& entry : entries.m_listEntries) values.push_back(entry.m_value);
    return values;
}

// Adds nothing to the base fixture, which supplies LoadNode; it gives the document tests a name of
// their own.
class KinectMeshTypesInDocument : public TessTest::NodeTypeDocumentTest {};

TEST_F(KinectMeshTypesInDocument, MeshSettingsReachTheRuntimeNodeAndNothingIsSavedBeforeAMesh)
{
    // The document names some of the settings and leaves out others, so one load shows both the
    // pushed values and the defaults that remain.
    const std::string properties = KinectTypePrp("Max Edge Length", "2.5") + KinectTypePrp("Pivot Distance", "1") +
                                   KinectTypePrp("Invert Mask Enabled", "0.7") + KinectTypePrp("Flatten Depth", "1") +
                                   KinectTypePrp("Constant Colour", "0.1,0.2,0.3,0.4", 4);
    auto* node = LoadNode<FwdKinectMeshNode>(KinectTypeDocument("FC30B2DA-6283-4AB4-93D9-85A85403F7E1", properties));
    // Stops the test here on a failed load, because the lines below dereference the node.
    ASSERT_NE(node, nullptr);
    EXPECT_STREQ(node->GetTypeName(), "Kinect Mesh");
    Fwd::KinectMeshNode& mesh = node->GetMeshNode();
    EXPECT_FLOAT_EQ(KinectTypeValue(mesh.m_maxEdgeLength), 2.5f);
    EXPECT_FLOAT_EQ(KinectTypeValue(mesh.m_pivotDistance), 1.0f);
    // The 0.7 has to arrive unrounded, which fits the number widget checked further down: a check
    // box would know just on and off.
    EXPECT_FLOAT_EQ(KinectTypeValue(mesh.m_invertEnabled), 0.7f);
    // "Max Cameras Active" is not in the document, so 4 is the default. The same goes for the line
    // alpha of 1 and the line colour's 0.5 below.
    EXPECT_FLOAT_EQ(KinectTypeValue(mesh.m_maxCamerasActive), 4.0f);
    EXPECT_FLOAT_EQ(KinectTypeValue(mesh.m_lineAlpha), 1.0f);
    EXPECT_EQ(mesh.m_flattenDepth, 1);
    // Index 2 is the third number of "0.1,0.2,0.3,0.4". The four differ, so a shifted or swapped
    // channel would show.
    EXPECT_FLOAT_EQ(mesh.m_constantColour[2], 0.3f);
    EXPECT_FLOAT_EQ(mesh.m_lineColour[0], 0.5f);
    // The document has no "Material" group, so the node has to create this property itself.
    EXPECT_NE(node->FindProperty("Material", "Line Colour"), nullptr);
    // "Invert Mask Enabled" is a number, not a check box.
    KinectRequest kind(KinectRequest::REQUEST_WIDGET_KIND, node->FindProperty("Attributes", "Invert Mask Enabled"));
    // The widget kind is worth comparing just when the node has answered the request, hence the
    // assertion before it.
    ASSERT_TRUE(node->DescribeProperty(kind));
    EXPECT_EQ(kind.m_widgetKind, KinectRequest::WIDGET_NUMBER);

    std::vector<FXBase::NodeAction> actions;
    node->ListActions(actions);
    // The size is asserted before actions[0] is read, since indexing an empty vector would be
    // undefined.
    ASSERT_EQ(actions.size(), 1u);
    EXPECT_EQ(actions[0].m_name, "Save Mesh As Wavefront OBJ");
    // The path lies in a folder that is not expected to exist, so the test leaves no file behind.
    EXPECT_FALSE(node->SaveMeshAsObj("/nonexistent/never.obj")) << "a node that never drew has no mesh";
}

TEST_F(KinectMeshTypesInDocument, ExtrudeSettingsArePushed)
{
    auto* extrude = LoadNode<FwdKinectMeshExtrudeModifierNode>(KinectTypeDocument(
        "D2011A30-AC82-4529-99AC-24FDDE756C82", KinectTypePrp("Extrude Distance", "-0.5") +
                                                    KinectTypePrp("Extrude Points", "1") +
                                                    KinectTypePrp("Extrude Colour", "1,0,0,1", 4)));
    ASSERT_NE(extrude, nullptr);
    EXPECT_STREQ(extrude->GetTypeName(), "Kinect Mesh Extrude Modifier");
    // A negative distance has to come through with its sign, not held to 0.
    EXPECT_FLOAT_EQ(KinectTypeValue(extrude->GetModifierNode().m_extrudeDistance), -0.5f);
    EXPECT_EQ(extrude->GetModifierNode().m_extrudePoints, 1);
    // Index 1 is the green of "1,0,0,1".
    EXPECT_FLOAT_EQ(extrude->GetModifierNode().m_extrudeColour[1], 0.0f);
}

TEST_F(KinectMeshTypesInDocument, ProjectImageModesAndBlendModes)
{
    auto* project = LoadNode<FwdKinectMeshProjectImageModifierNode>(
        KinectTypeDocument("94C923BE-76DE-49E0-9CF7-AE6054979F9F", KinectTypePrp("Mode", "1") +
                                                                       KinectTypePrp("Blend Mode", "3")));
    ASSERT_NE(project, nullptr);
    // Mode 1 and blend mode 3 are the highest values that the two lists below offer.
    EXPECT_EQ(project->GetModifierNode().m_projectMode, 1);
    EXPECT_EQ(project->GetModifierNode().m_blendMode, 3);
    EXPECT_EQ(ListValues(project, "Mode"), (std::vector<int32_t>{0, 1}));
    EXPECT_EQ(ListValues(project, "Blend Mode"), (std::vector<int32_t>{0, 1, 2, 3}));
}

TEST_F(KinectMeshTypesInDocument, CloneDefaults)
{
    // With no properties given, the values checked below are the node's own defaults.
    auto* clone = LoadNode<FwdKinectMeshCloneModifierNode>(KinectTypeDocument("08DF6114-EE5B-485C-A25B-53990A03BA57", ""));
    ASSERT_NE(clone, nullptr);
    EXPECT_FLOAT_EQ(KinectTypeValue(clone->GetModifierNode().m_timeOffset), 1.0f);
    EXPECT_FLOAT_EQ(KinectTypeValue(clone->GetModifierNode().m_active), 1.0f);
}

TEST_F(KinectMeshTypesInDocument, SmoothDefaults)
{
    auto* smooth = LoadNode<FwdKinectMeshSmoothModifierNode>(KinectTypeDocument("960B2100-3FF2-417F-B0C4-F2AE197D9AE2", ""));
    ASSERT_NE(smooth, nullptr);
    EXPECT_FLOAT_EQ(KinectTypeValue(smooth->GetModifierNode().m_iterations), 1.0f);
}

TEST_F(KinectMeshTypesInDocument, TheSkeletonHidesTheAvatarIndexAndHasNoSourceHere)
{
    auto* skeleton = LoadNode<FwdKinectSkeletonNode>(KinectTypeDocument("FABF0440-FA89-49c4-96BD-A330C68BD6A1", ""));
    ASSERT_NE(skeleton, nullptr);
    EXPECT_STREQ(skeleton->GetTypeName(), "Kinect Mocap Skeleton");
    // Nothing is set in the document, so 1 is the default, and the visibility of "Avatar Index" is
    // asked for in that state.
    EXPECT_EQ(skeleton->GetSkeletonNode().m_useActiveSkeleton, 1);
    KinectRequest visible(KinectRequest::REQUEST_VISIBLE, skeleton->FindProperty("Attributes", "Avatar Index"));
    ASSERT_TRUE(skeleton->DescribeProperty(visible));
    EXPECT_FALSE(visible.m_visible);
    // The node loads and describes its page even though it has no source, so a document holding it
    // still opens here.
    EXPECT_FALSE(skeleton->IsSourceAvailable());
}

TEST(KinectMeshObj, FacesKeepTheirCornersOneBasedAndShortFacesAreLeftOut)
{
    // The corners of a unit square as x, y, z triples: (0,0,0), (1,0,0), (1,1,0) and (0,1,0). The
    // texture coordinates below are pairs in the same vertex order.
    const std::vector<float> positions = {0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0};
    const std::vector<float> uvs = {0, 0, 1, 0, 1, 1, 0, 1};
    const uint32_t none = 0xFFFFFFFFu;
    // Each face takes four slots, with unused ones set to none: the quad 0 1 2 3, the triangle 0 2
    // 3, and a face with two corners that is too short to be written.
    const std::vector<uint32_t> faces = {0, 1, 2, 3, 0, 2, 3, none, 0, 1, none, none};
    // The last two arguments are the vertex count, 4, and the face count, 3.
    const std::string text = KinectMeshObj("Kinect Mesh", positions, uvs, faces, 4, 3).GetText();
    EXPECT_NE(text.find("o Kinect Mesh"), std::string::npos);
    EXPECT_NE(text.find("g layer"), std::string::npos);
    EXPECT_NE(text.find("v 1.000000 1.000000 0.000000"), std::string::npos);
    // OBJ indices start at 1, so vertex 0 becomes 1. The position and the texture coordinate of a
    // corner share one index, giving 1/1 to 4/4.
    EXPECT_NE(text.find("f 1/1 2/2 3/3 4/4"), std::string::npos);
    // The carriage return pins the end of the line: the triangle stops after its third corner and
    // its unused slot leaves no trace.
    EXPECT_NE(text.find("f 1/1 3/3 4/4\r"), std::string::npos);
    // The carriage return matters here too, since the quad's line also begins with "f 1/1 2/2" and
    // would match without it.
    EXPECT_EQ(text.find("f 1/1 2/2\r"), std::string::npos);
    // Counts beyond the arrays are clamped to them.
    const std::string clamped = KinectMeshObj("Kinect Mesh", positions, {}, faces, 400, 300).GetText();
    // No texture coordinates were passed, so a corner is the position index alone, without a
    // slash.
    EXPECT_NE(clamped.find("f 1 2 3 4"), std::string::npos);
}

} // namespace
