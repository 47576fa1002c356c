// The stereo video node types "Depth From Stereo Pair" and "Stereo Image
// Rectification": their rows, defaults, the clamped counts, the flags and
// envelopes applying them pushes into the run-time node.
#include "fwdfx/RegisterPlugin.h"
#include "fwdfx/video/FwdVideoStereoNodes.h"
#include "fxbase/application/Factory.h"
#include "fxbase/application/PropertyRequest.h"
#include "fxbase/property/PropertyNumber.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace Tessarine;
using namespace Tessarine::FwdFX;

namespace {

// Each stereo node is built by its GUID through the plug-in's registration, driven as a document
// would drive it, and then read back from the run-time node behind it. A value travels from a
// property's channel through evaluation and application into a run-time field or envelope, and the
// small helpers wrap that route so the tests can work from tables. Expectations depend on order:
// values seen before Activate() are the run-time node's own, and those seen afterwards come from
// the document. Every test makes its own node, so nothing carries over between tests.
constexpr const char* kDepthFromStereoId = "160F2366-A5F0-45AE-989F-EF85DA671DB0";
constexpr const char* kRectificationId = "392D7CC8-13C2-434A-AC75-CB0E5F615964";

// A unique_ptr would otherwise call delete. With this deleter the node is given back through
// Release() when the test's scope ends, also when a failed ASSERT leaves the test early.
struct StereoTypesRelease {
    void operator()(FXBase::Node* node) const
    {
        if (node) node->Release();
    }
};
using StereoTypesHeld = std::unique_ptr<FXBase::Node, StereoTypesRelease>;

// The factory lives only for this call, so the node returned has to work after the factory that
// made it is gone. Ownership passes to the caller through the holder.
StereoTypesHeld StereoTypesCreate(const char* classId)
{
    FXBase::Factory factory;
    RegisterPlugin(&factory);
    return StereoTypesHeld(factory.CreateEffect(classId));
}

// The return type must stay void, because a failing ASSERT_NE returns without a value. It leaves
// only this helper, so the calling test carries on with its next line.
void StereoTypesSet(FXBase::Node& node, const char* group, const char* name, float value)
{
    auto* number = dynamic_cast<FXBase::PropertyNumber*>(node.FindProperty(group, name));
    ASSERT_NE(number, nullptr) << name;
    number->SetChannelValue(value, 0);
    // Evaluation comes between the write and the apply, so that what is applied is the value just
    // set on channel 0 and not an earlier result.
    node.EvaluateProperties(0.0f, 0.0f);
    node.ApplyProperties(node.GetSceneNode());
}

// Evaluates at time 0 before reading, so the number reflects the envelope's present content and
// not whatever an earlier evaluation left in it.
float StereoTypesValue(Scenegraph::Envelope& envelope)
{
    envelope.Evaluate(0.0f);
    return envelope.GetValue();
}

TEST(VideoStereoTypes, BothTypesAreMadeByTheirGuidsWithTheirRowsAndRuntimeNodes)
{
    struct Row {
        const char* classId;
        const char* name;
        const char* typeName;
        int envelopes;
    };
    // The name and the type name are separate columns because they can differ: the second row has
    // "Video" in front of its type name, while the first uses one text for both.
    for (const Row& row : {Row{kDepthFromStereoId, "Depth From Stereo Pair", "Depth From Stereo Pair", 11},
                           Row{kRectificationId, "Stereo Image Rectification", "Video Stereo Image Rectification", 7}}) {
        SCOPED_TRACE(row.name);
        StereoTypesHeld node = StereoTypesCreate(row.classId);
        // A dynamic_cast of null gives null, so the one assertion below covers both a failed
        // creation and a node of an unrelated class.
        auto* type = dynamic_cast<FwdBaseVideoProcessingNode*>(node.get());
        ASSERT_NE(type, nullptr);
        EXPECT_EQ(type->GetDescriptor().m_name, row.name);
        EXPECT_EQ(type->GetDescriptor().m_group, "Video Processing::Depth Processing");
        EXPECT_EQ(type->GetDescriptor().m_colour, 0xD5CA97);
        // Compared by characters, since EXPECT_EQ on two C strings would compare their addresses.
        EXPECT_STREQ(type->GetTypeName(), row.typeName);
        Scenegraph::BaseNode* runtime = type->GetRuntimeNode();
        ASSERT_NE(runtime, nullptr);
        // Both run-time nodes report the type id of the common video processing base and not one
        // of their own.
        EXPECT_EQ(runtime->GetTypeId(), Fwd::VideoProcessingBaseNode::kTypeId);
        Scenegraph::EnvelopeList envelopes;
        EXPECT_EQ(runtime->GetEnvelopes(envelopes), row.envelopes);
    }
}

TEST(VideoStereoTypes, DepthFromStereoTakesTheDocumentDefaultsClampsItsCountsAndCopiesItsFlags)
{
    StereoTypesHeld held = StereoTypesCreate(kDepthFromStereoId);
    // The cast is unchecked and relies on this GUID producing exactly this class, so the id and
    // the class have to be changed together.
    auto& type = static_cast<FwdVideoDepthFromStereoNode&>(*held);
    Fwd::VideoDepthFromStereoNode& node = type.GetRuntimeNode();
    // Before the document applies anything the node keeps its own defaults.
    EXPECT_FLOAT_EQ(StereoTypesValue(node.m_edgeThreshold), 0.2f);
    EXPECT_FLOAT_EQ(StereoTypesValue(node.m_lumaMaskApplyRange), 0.2f);
    // Activate() brings in the document's values. The edge threshold shows it: 0.2 just before
    // this call, 0.1 after it.
    type.Activate();
    EXPECT_FLOAT_EQ(StereoTypesValue(node.m_maxSeparation), 0.1f);
    EXPECT_FLOAT_EQ(StereoTypesValue(node.m_edgeThreshold), 0.1f);
    EXPECT_FLOAT_EQ(StereoTypesValue(node.m_farClip), 1.0f);
    EXPECT_FLOAT_EQ(StereoTypesValue(node.m_lumaMaskHardness), 5.0f);
    EXPECT_FLOAT_EQ(StereoTypesValue(node.m_lumaMaskApplyThreshold), 0.8f);
    EXPECT_EQ(node.m_numDisparityLevels, 16);
    EXPECT_EQ(node.m_numBlurIterations, 15);

    struct Clamp {
        const char* group;
        const char* name;
        float value;
        int32_t expected;
        int32_t Fwd::VideoDepthFromStereoNode::*member;
    };
    // The rows pin the ranges 1 to 16 for disparity levels and 1 to 30 for blur iterations: 0
    // becomes 1, 40 becomes 16, 50 becomes 30 and -3 becomes 1. All rows run on one node, so the 8
    // that follows 40 also shows that a clamped value does not stick.
    const Clamp clamps[] = {
            {"Attributes", "Num Disparity Levels", 0, 1, &Fwd::VideoDepthFromStereoNode::m_numDisparityLevels},
            {"Attributes", "Num Disparity Levels", 40, 16, &Fwd::VideoDepthFromStereoNode::m_numDisparityLevels},
            {"Attributes", "Num Disparity Levels", 8, 8, &Fwd::VideoDepthFromStereoNode::m_numDisparityLevels},
            {"Luma Mask", "Num Blur Iterations", 50, 30, &Fwd::VideoDepthFromStereoNode::m_numBlurIterations},
            {"Luma Mask", "Num Blur Iterations", -3, 1, &Fwd::VideoDepthFromStereoNode::m_numBlurIterations},
    };
    for (const Clamp& c : clamps) {
        StereoTypesSet(type, c.group, c.name, c.value);
        EXPECT_EQ(node.*c.member, c.expected) << c.name << " " << c.value;
    }

    // The pointer to member lets one loop check every flag, which requires the run-time fields to
    // share the type uint8_t.
    struct Flag {
        const char* group;
        const char* name;
        uint8_t Fwd::VideoDepthFromStereoNode::*member;
    };
    const Flag flags[] = {
            {"Attributes", "Output Mask", &Fwd::VideoDepthFromStereoNode::m_outputMask},
            {"Attributes", "Visualise Disparities", &Fwd::VideoDepthFromStereoNode::m_visualiseDisparities},
            {"Attributes", "Show Right Eye", &Fwd::VideoDepthFromStereoNode::m_showRightEye},
            {"Luma Mask", "Show Luma Mask", &Fwd::VideoDepthFromStereoNode::m_showLumaMask},
            {"Luma Mask", "Apply Luma Mask", &Fwd::VideoDepthFromStereoNode::m_applyLumaMask},
    };
    for (const Flag& f : flags) {
        // Cleared first, so that the 1 expected below must come from this apply and not from an
        // earlier row.
        node.m_needsProcessing = 0;
        // 5 and not 1, to show that a non-zero number is reduced to exactly 1 and is not copied as
        // it stands.
        StereoTypesSet(type, f.group, f.name, 5);
        EXPECT_EQ(node.*f.member, 1) << f.name;
        EXPECT_EQ(node.m_needsProcessing, 1) << f.name;
        // The request names the question and the property; DescribeProperty() returns true when it
        // has answered and leaves the answer in m_widgetKind.
        FXBase::PropertyRequest checkbox(FXBase::PropertyRequest::REQUEST_WIDGET_KIND, type.FindProperty(f.group, f.name));
        ASSERT_TRUE(type.DescribeProperty(checkbox)) << f.name;
        EXPECT_EQ(checkbox.m_widgetKind, FXBase::PropertyRequest::WIDGET_CHECKBOX) << f.name;
        // Setting 0 proves the flag follows the property back down and is not merely switched on
        // once.
        StereoTypesSet(type, f.group, f.name, 0);
        EXPECT_EQ(node.*f.member, 0) << f.name;
    }
    StereoTypesSet(type, "Attributes", "Near Clip", 0.25f);
    EXPECT_FLOAT_EQ(StereoTypesValue(node.m_nearClip), 0.25f);
    EXPECT_NE(type.FindProperty("Attributes", "Shader"), nullptr);
}

TEST(VideoStereoTypes, RectificationDrivesItsTransformEnvelopesAndTheLineupFlag)
{
    StereoTypesHeld held = StereoTypesCreate(kRectificationId);
    auto& type = static_cast<FwdVideoStereoRectificationNode&>(*held);
    type.Activate();
    Fwd::VideoStereoRectificationNode& node = type.GetRuntimeNode();
    EXPECT_FLOAT_EQ(StereoTypesValue(node.m_scaleX), 1.0f);
    // The pointers lead into the run-time node, so they hold only as long as the node held above
    // is alive.
    struct Case {
        const char* name;
        Scenegraph::Envelope* envelope;
    };
    for (const Case& c : {Case{"Position X", &node.m_translateX}, Case{"Position Y", &node.m_translateY},
                          Case{"Rotation", &node.m_rotate}, Case{"Scale X", &node.m_scaleX},
                          Case{"Scale Y", &node.m_scaleY}}) {
        // Every row uses 0.5, so the check must follow its own set at once. After the whole loop,
        // two swapped envelopes would both hold 0.5 and look right.
        StereoTypesSet(type, "Transform", c.name, 0.5f);
        EXPECT_FLOAT_EQ(StereoTypesValue(*c.envelope), 0.5f) << c.name;
    }
    StereoTypesSet(type, "Attributes", "Show Lineup", 1);
    EXPECT_EQ(node.m_showLineup, 1);
    FXBase::PropertyRequest checkbox(FXBase::PropertyRequest::REQUEST_WIDGET_KIND,
                                     type.FindProperty("Attributes", "Show Lineup"));
    ASSERT_TRUE(type.DescribeProperty(checkbox));
    EXPECT_EQ(checkbox.m_widgetKind, FXBase::PropertyRequest::WIDGET_CHECKBOX);
}

} // namespace
