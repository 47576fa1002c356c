// The video node types that work across time: "Frame Difference",
// "Temporal Filter", "Retime" and "Video Motion Blur": their rows, what
// applying them pushes into the run-time node, their envelope and input
// lists.
#include "fwdfx/RegisterPlugin.h"
#include "fwdfx/video/FwdVideoTemporalNodes.h"
#include "fxbase/application/Factory.h"
#include "fxbase/application/PropertyRequest.h"
#include "fxbase/property/PropertyNumber.h"
#include "scenegraph/NodeInput.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

using namespace Tessarine;
using namespace Tessarine::FwdFX;

namespace {

// Four node types are created by GUID and checked in two ways: a table compares their catalogue
// data and run-time lists, and a longer test follows property values into the run-time fields.
// Properties are written, evaluated and applied in that order by one helper, and envelopes are
// evaluated at time 0 by another before they are read. Where a default is read before Activate(),
// it differs from the one expected afterwards, which is how the test tells the node's own values
// from the document's.
constexpr const char* kFrameDifferenceId = "D222F75F-437A-4ECB-AE0A-3345534DF8FB";
constexpr const char* kTemporalFilterId = "BAFECAF0-38D1-4FC1-BC61-485EE8E56415";
constexpr const char* kRetimeId = "9FE99524-A669-4737-9BA0-D46B8A4EAC93";
constexpr const char* kMotionBlurId = "8A4CBD4A-0009-4664-8048-2AFA702DEF21";

// Gives the node back through Release() instead of delete when its holder goes out of scope.
struct TemporalTypesRelease {
    void operator()(FXBase::Node* node) const
    {
        if (node) node->Release();
    }
};
using TemporalTypesHeld = std::unique_ptr<FXBase::Node, TemporalTypesRelease>;

// The factory is destroyed on return, so the node must not depend on it afterwards; the holder
// takes over the reference.
TemporalTypesHeld TemporalTypesCreate(const char* classId)
{
    FXBase::Factory factory;
    RegisterPlugin(&factory);
    return TemporalTypesHeld(factory.CreateEffect(classId));
}

// The group is fixed because every property set in these tests sits under "Attributes". A name
// that is not found, or is not a number property, fails the assertion and leaves this helper
// alone, not the test that called it.
void TemporalTypesSet(FXBase::Node& node, const char* name, float value)
{
    auto* number = dynamic_cast<FXBase::PropertyNumber*>(node.FindProperty("Attributes", name));
    ASSERT_NE(number, nullptr) << name;
    number->SetChannelValue(value, 0);
    node.EvaluateProperties(0.0f, 0.0f);
    node.ApplyProperties(node.GetSceneNode());
}

// Evaluate() must precede GetValue(), or the result could date from an earlier evaluation.
float TemporalTypesValue(Scenegraph::Envelope& envelope)
{
    envelope.Evaluate(0.0f);
    return envelope.GetValue();
}

TEST(VideoTemporalTypes, EachTypeIsMadeByItsGuidWithItsRowAndListsItsEnvelopesAndInputs)
{
    struct Row {
        const char* classId;
        const char* name;
        const char* group;
        const char* typeName;
        int envelopes;
        const char* firstInput;
    };
    // The two types that list "Optical Flow Node" have it in first place, where the others have
    // "Effect Mask". Inserting an input at the front of a node's list would therefore break its
    // row.
    const Row rows[] = {
            {kFrameDifferenceId, "Frame Difference", "Deprecated", "Video Frame Difference", 1, "Effect Mask"},
            {kTemporalFilterId, "Temporal Filter", "Video Processing::Motion Processing", "Video Temporal Filter", 3,
             "Effect Mask"},
            {kRetimeId, "Retime", "Video Processing::Motion Processing", "Video Retime", 4, "Optical Flow Node"},
            {kMotionBlurId, "Video Motion Blur", "Video Processing::Motion Processing", "Video Motion Blur", 4,
             "Optical Flow Node"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        TemporalTypesHeld node = TemporalTypesCreate(row.classId);
        auto* type = dynamic_cast<FwdBaseVideoProcessingNode*>(node.get());
        ASSERT_NE(type, nullptr);
        EXPECT_EQ(type->GetDescriptor().m_name, row.name);
        EXPECT_EQ(type->GetDescriptor().m_group, row.group);
        EXPECT_STREQ(type->GetTypeName(), row.typeName);
        Scenegraph::BaseNode* runtime = type->GetRuntimeNode();
        ASSERT_NE(runtime, nullptr);
        Scenegraph::EnvelopeList envelopes;
        EXPECT_EQ(runtime->GetEnvelopes(envelopes), row.envelopes);
        Scenegraph::NodeInputList inputs;
        runtime->GetNodeInputs(inputs);
        // Guards the index on the next line. The count is a lower bound, so further inputs may be
        // added behind the first without touching the table.
        ASSERT_GE(inputs.GetCount(), 1u);
        EXPECT_STREQ(inputs[0]->GetName(), row.firstInput);
    }
}

TEST(VideoTemporalTypes, ApplyingPushesTheDocumentValuesIntoTheRuntimeNodes)
{
    TemporalTypesHeld differenceHeld = TemporalTypesCreate(kFrameDifferenceId);
    auto& difference = static_cast<FwdVideoFrameDifferenceNode&>(*differenceHeld);
    // Before the document applies anything the node keeps its own defaults.
    EXPECT_EQ(difference.GetRuntimeNode().m_historyDepth, 2);
    // The history depth drops from the node's own 2 to the document's 1, so the next check cannot
    // pass unless Activate() has applied the properties.
    difference.Activate();
    EXPECT_EQ(difference.GetRuntimeNode().m_historyDepth, 1);
    EXPECT_EQ(difference.GetRuntimeNode().m_absolute, 1);
    // All three properties are set before anything is checked, so the checks also show that
    // applying a later one does not undo the earlier ones.
    TemporalTypesSet(difference, "Use Absolute Difference", 0);
    TemporalTypesSet(difference, "Num Frames", 3);
    TemporalTypesSet(difference, "Intensity Scale", 2.5f);
    EXPECT_EQ(difference.GetRuntimeNode().m_absolute, 0);
    EXPECT_EQ(difference.GetRuntimeNode().m_historyDepth, 3);
    EXPECT_FLOAT_EQ(TemporalTypesValue(difference.GetRuntimeNode().m_intensityScale), 2.5f);

    TemporalTypesHeld filterHeld = TemporalTypesCreate(kTemporalFilterId);
    auto& filter = static_cast<FwdVideoTemporalFilterNode&>(*filterHeld);
    filter.Activate();
    TemporalTypesSet(filter, "Mode", 2);
    // The same property name reaches a different field here: "Num Frames" sets m_kernelWidth on
    // this node, but m_historyDepth on the frame difference node above.
    TemporalTypesSet(filter, "Num Frames", 3);
    EXPECT_EQ(filter.GetRuntimeNode().m_filterMode, 2);
    EXPECT_EQ(filter.GetRuntimeNode().m_kernelWidth, 3);
    FXBase::PropertyRequest modes(FXBase::PropertyRequest::REQUEST_LIST_ENTRIES, filter.FindProperty("Attributes", "Mode"));
    ASSERT_TRUE(filter.DescribeProperty(modes));
    // Must stop the test on a wrong size, since entry 2 is read next. That is the same number set
    // as "Mode" above, so 2 stands for the third entry, "Average".
    ASSERT_EQ(modes.m_listEntries.size(), 3u);
    EXPECT_EQ(modes.m_listEntries[2].m_displayText, "Average");

    TemporalTypesHeld retimeHeld = TemporalTypesCreate(kRetimeId);
    auto& retime = static_cast<FwdVideoRetimeNode&>(*retimeHeld);
    EXPECT_FLOAT_EQ(TemporalTypesValue(retime.GetRuntimeNode().m_frameRate), 30.0f);
    // Again a visible change: the frame rate goes from the node's own 30 to the document's 15.
    retime.Activate();
    EXPECT_FLOAT_EQ(TemporalTypesValue(retime.GetRuntimeNode().m_frameRate), 15.0f);
    TemporalTypesSet(retime, "Motion Blur Amount", 0.5f);
    EXPECT_FLOAT_EQ(TemporalTypesValue(retime.GetRuntimeNode().m_motionBlurAmount), 0.5f);
    EXPECT_EQ(retime.GetRuntimeNode().m_needsProcessing, 1);

    TemporalTypesHeld blurHeld = TemporalTypesCreate(kMotionBlurId);
    auto& blur = static_cast<FwdVideoMotionBlurNode&>(*blurHeld);
    blur.Activate();
    // A value above 1 is chosen and must arrive as 3, so the amount is not cut to a range of 0 to
    // 1.
    TemporalTypesSet(blur, "Motion Blur Amount", 3.0f);
    EXPECT_FLOAT_EQ(TemporalTypesValue(blur.GetRuntimeNode().m_motionBlurAmount), 3.0f);
}

} // namespace
