// The video node types "Transform", "Mirror", "Resize" and "Composite
// Sources": made by class GUID through the plug-in's factory, their rows,
// names and properties, and what applying them pushes into the run-time
// node.
#include "fwdfx/RegisterPlugin.h"
#include "fwdfx/video/FwdVideoCompositeNode.h"
#include "fwdfx/video/FwdVideoMirrorNode.h"
#include "fwdfx/video/FwdVideoResizeNode.h"
#include "fwdfx/video/FwdVideoTransformNode.h"
#include "fxbase/application/Factory.h"
#include "fxbase/application/PropertyRequest.h"
#include "fxbase/effect/RuntimeNodeBinding.h"
#include "fxbase/property/PropertyNumber.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace Tessarine;
using namespace Tessarine::FwdFX;

namespace {

// Makes video types by class GUID through the plug-in's factory, or directly with new, and checks
// what their property edits do to the run-time nodes. GeometricTypesCreate returns an owning
// pointer that ends in Release, GeometricTypesSet plays the part of an edit by writing channels
// and then evaluating and applying, and GeometricTypesValue reads an envelope at time 0. Tests
// that look at defaults call Activate first, because until then a run-time node may still hold its
// own initial values. The static size and blend mode functions are checked with plain numbers,
// without a node.
struct GeometricTypesRelease {
    void operator()(FXBase::Node* node) const
    {
        if (node) node->Release();
    }
};
using GeometricTypesHeld = std::unique_ptr<FXBase::Node, GeometricTypesRelease>;

// The factory is local and is gone when this returns, so the node handed out outlives it and
// belongs to the caller alone.
GeometricTypesHeld GeometricTypesCreate(const char* classId)
{
    FXBase::Factory factory;
    RegisterPlugin(&factory);
    return GeometricTypesHeld(factory.CreateEffect(classId));
}

// Sets a number property's channels and lets the node react, as an edit would.
void GeometricTypesSet(FXBase::Node& node, const char* group, const char* name, std::vector<float> values)
{
    // The cast gives null both for an unknown name and for a property that is not a number. The
    // assertion then leaves only this helper, with the failure recorded, and the calling test goes
    // on to its own checks.
    auto* number = dynamic_cast<FXBase::PropertyNumber*>(node.FindProperty(group, name));
    ASSERT_NE(number, nullptr) << name;
    // Channels follow the order of the values, so four values fill channels 0 to 3 of a colour.
    // Channels beyond the given values are left alone.
    for (size_t i = 0; i < values.size(); ++i) number->SetChannelValue(values[i], int32_t(i));
    // Evaluation comes before applying, so that the edited value is what gets applied.
    node.EvaluateProperties(0.0f, 0.0f);
    node.ApplyProperties(node.GetSceneNode());
}

// Evaluates at time 0 before reading, so the result reflects the latest edit and not a value left
// by an earlier evaluation.
float GeometricTypesValue(Scenegraph::Envelope& envelope)
{
    envelope.Evaluate(0.0f);
    return envelope.GetValue();
}

TEST(VideoGeometricTypes, EachTypeIsMadeByItsGuidWithItsRowNameAndRuntimeNode)
{
    struct Row {
        const char* classId;
        const char* name;
        const char* group;
        const char* typeName;
    };
    const Row rows[] = {
        {"B6425DC7-7371-4400-9646-61FDEF869288", "Transform", "Deprecated", "Video Transform"},
        {"F3DEFD39-90BE-40D8-B32D-D195CA6A52F1", "Mirror", "Video Processing::Image Processing", "Video Mirror"},
        {"18B5CB3A-315F-4EB0-BD85-3594EDF7AD07", "Resize", "Video Processing::Image Processing", "Video Resize"},
        {"13901B25-597F-4ea1-9CB9-B98800B92D8E", "Composite Sources", "Video Processing::Image Processing",
         "Video Composite"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        GeometricTypesHeld node = GeometricTypesCreate(row.classId);
        // Null if the factory made nothing or the node is not a video type, so the one assertion
        // below covers both.
        auto* type = dynamic_cast<FwdBaseVideoProcessingNode*>(node.get());
        ASSERT_NE(type, nullptr);
        EXPECT_EQ(type->GetDescriptor().m_name, row.name);
        EXPECT_EQ(type->GetDescriptor().m_group, row.group);
        EXPECT_EQ(type->GetDescriptor().m_colour, 0xD5CA97);
        EXPECT_STREQ(type->GetTypeName(), row.typeName);
        Scenegraph::BaseNode* runtime = type->GetRuntimeNode();
        ASSERT_NE(runtime, nullptr);
        EXPECT_TRUE(runtime->IsKindOf(Fwd::VideoProcessingBaseNode::kTypeId));
        // Every video type has the two preview switches.
        EXPECT_NE(type->FindProperty("Attributes", "Preview In Viewport"), nullptr);
        // Only the transform is edited flat on the layer.
        EXPECT_EQ(type->GetTransformKind(), std::string(row.name) == "Transform" ? 2 : 0);
    }
}

TEST(VideoGeometricTypes, ANewNodeIsNamedAfterItsType)
{
    // The factory names it after its row instead.
    EXPECT_EQ(GeometricTypesHeld(new FwdVideoTransformNode())->GetName(), "Video Transform");
    // The temporary holder owns the new node and releases it at the end of the statement, after
    // the name has been compared.
    EXPECT_EQ(GeometricTypesHeld(new FwdVideoMirrorNode())->GetName(), "Video Mirror");
    EXPECT_EQ(GeometricTypesHeld(new FwdVideoResizeNode())->GetName(), "Video Resize");
    EXPECT_EQ(GeometricTypesHeld(new FwdVideoCompositeNode())->GetName(), "Video Composite");
}

TEST(VideoGeometricTypes, TransformAndMirrorDriveTheirEnvelopesAndTheWrapModesReachTheNode)
{
    GeometricTypesHeld held = GeometricTypesCreate("B6425DC7-7371-4400-9646-61FDEF869288");
    // The cast is unchecked and relies on this GUID giving a FwdVideoTransformNode. The references
    // taken from it, and the envelope pointers below, are valid only as long as the holder lives.
    auto& transform = static_cast<FwdVideoTransformNode&>(*held);
    transform.Activate();
    Fwd::VideoTransformNode& t = transform.GetRuntimeNode();
    EXPECT_FLOAT_EQ(GeometricTypesValue(t.m_scaleX), 1.0f);
    EXPECT_FLOAT_EQ(GeometricTypesValue(t.m_scaleY), 1.0f);
    struct Case {
        const char* name;
        Scenegraph::Envelope* envelope;
    };
    // 0.75 differs from the scale default of 1 checked above, so an edit that never reached its
    // envelope would show. The edits stay in place from one pass to the next.
    for (const Case& c : {Case{"Position X", &t.m_positionX}, Case{"Position Y", &t.m_positionY},
                          Case{"Rotation", &t.m_rotation}, Case{"Scale X", &t.m_scaleX}, Case{"Scale Y", &t.m_scaleY}}) {
        GeometricTypesSet(transform, "Transform", c.name, {0.75f});
        EXPECT_FLOAT_EQ(GeometricTypesValue(*c.envelope), 0.75f) << c.name;
    }
    // "Repeat" on x and "Clip" on y reach the node as 1 and 2.
    t.m_needsProcessing = 0;
    // The flag was cleared just before, so the 1 found below can only come from these two edits.
    GeometricTypesSet(transform, "Attributes", "Wrap Mode X", {1});
    GeometricTypesSet(transform, "Attributes", "Wrap Mode Y", {2});
    EXPECT_EQ(t.m_wrapModeX, 1);
    EXPECT_EQ(t.m_wrapModeY, 2);
    EXPECT_EQ(t.m_needsProcessing, 1);
    Scenegraph::EnvelopeList envelopes;
    // The returned count is checked, not the length of the list, and the same list object is
    // passed again for the mirror further down.
    EXPECT_EQ(t.GetEnvelopes(envelopes), 7);

    FXBase::PropertyRequest list(FXBase::PropertyRequest::REQUEST_LIST_ENTRIES,
                                 transform.FindProperty("Attributes", "Wrap Mode Y"));
    ASSERT_TRUE(transform.DescribeProperty(list));
    ASSERT_EQ(list.m_listEntries.size(), 3u);
    // Index 2 is the value written to "Wrap Mode Y" above, so the list's order and the number
    // stored in the node agree on "Clip".
    EXPECT_EQ(list.m_listEntries[2].m_displayText, "Clip");
    FXBase::PropertyRequest angle(FXBase::PropertyRequest::REQUEST_ANGLE, transform.FindProperty("Transform", "Rotation"));
    EXPECT_TRUE(transform.DescribeProperty(angle));
    EXPECT_TRUE(angle.m_angle);

    GeometricTypesHeld mirrorHeld = GeometricTypesCreate("F3DEFD39-90BE-40D8-B32D-D195CA6A52F1");
    auto& mirror = static_cast<FwdVideoMirrorNode&>(*mirrorHeld);
    mirror.Activate();
    GeometricTypesSet(mirror, "Transform", "Rotation", {0.5f});
    GeometricTypesSet(mirror, "Transform", "Position Y", {-0.25f});
    EXPECT_FLOAT_EQ(GeometricTypesValue(mirror.GetRuntimeNode().m_rotation), 0.5f);
    EXPECT_FLOAT_EQ(GeometricTypesValue(mirror.GetRuntimeNode().m_positionY), -0.25f);
    EXPECT_EQ(mirror.GetRuntimeNode().GetEnvelopes(envelopes), 5);
}

TEST(VideoGeometricTypes, ResizeWritesTheSourceRectangleAndOutputSizeAndClampsTheDrawnSize)
{
    GeometricTypesHeld held = GeometricTypesCreate("18B5CB3A-315F-4EB0-BD85-3594EDF7AD07");
    auto& resize = static_cast<FwdVideoResizeNode&>(*held);
    // Before the document applies anything the node keeps its own defaults.
    EXPECT_EQ(resize.GetRuntimeNode().m_outputWidth, 1280);
    EXPECT_EQ(resize.GetRuntimeNode().m_sourceRect[3], 720);
    resize.Activate();
    const Fwd::VideoResizeNode& r = resize.GetRuntimeNode();
    // Activate applies the properties' defaults, which replace the 1280 seen a moment ago with 0.
    EXPECT_EQ(r.m_outputWidth, 0);
    EXPECT_EQ(r.m_sourceRect[2], 0);
    // The four source edits give a position and a size, but the node stores corners: the right
    // edge is 100 + 640 = 740 and the bottom edge is 50 + 360 = 410.
    GeometricTypesSet(resize, "Source", "Source X", {100});
    GeometricTypesSet(resize, "Source", "Source Y", {50});
    GeometricTypesSet(resize, "Source", "Source Width", {640});
    GeometricTypesSet(resize, "Source", "Source Height", {360});
    GeometricTypesSet(resize, "Destination", "Destination Width", {10000});
    GeometricTypesSet(resize, "Destination", "Destination Height", {2});
    EXPECT_EQ(std::vector<int32_t>(r.m_sourceRect, r.m_sourceRect + 4), (std::vector<int32_t>{100, 50, 740, 410}));
    // The sizes are stored as entered, even outside the range that can be drawn. The limits are
    // applied by OutputSide, checked next.
    EXPECT_EQ(r.m_outputWidth, 10000);
    EXPECT_EQ(r.m_outputHeight, 2);
    // What the node draws: 10000 x 2 becomes 8192 x 4; sides below 4 are 4.
    EXPECT_EQ(Fwd::VideoResizeNode::OutputSide(10000), 8192);
    EXPECT_EQ(Fwd::VideoResizeNode::OutputSide(2), 4);
    EXPECT_EQ(Fwd::VideoResizeNode::OutputSide(0), 4);
    EXPECT_EQ(Fwd::VideoResizeNode::OutputSide(-7), 4);
    // Both limits are inclusive, so 4 and 8192 come back unchanged.
    EXPECT_EQ(Fwd::VideoResizeNode::OutputSide(4), 4);
    EXPECT_EQ(Fwd::VideoResizeNode::OutputSide(8192), 8192);
}

TEST(VideoGeometricTypes, CompositeCopiesItsSettingsAndMapsEveryBlendModeToOnePass)
{
    GeometricTypesHeld held = GeometricTypesCreate("13901B25-597F-4ea1-9CB9-B98800B92D8E");
    auto& composite = static_cast<FwdVideoCompositeNode&>(*held);
    composite.Activate();
    Fwd::VideoCompositeNode& c = composite.GetRuntimeNode();
    // Defaults after Activate. The edits below move each of these three away from its default, so
    // a setting that is not copied would show.
    EXPECT_EQ(c.m_useAlphaChannel, 1);
    EXPECT_EQ(c.m_copyToAlphaChannel, 0);
    EXPECT_FLOAT_EQ(GeometricTypesValue(c.m_blendAmount), 1.0f);
    GeometricTypesSet(composite, "Attributes", "Blend Amount", {0.3f});
    GeometricTypesSet(composite, "Attributes", "Use Alpha Channel", {0});
    GeometricTypesSet(composite, "Attributes", "Copy To Alpha Channel", {1});
    // By the rule given further down, list value 11 stands for formula 11 - 9 = 2. The node stores
    // the list value itself and not the mapped one.
    GeometricTypesSet(composite, "Attributes", "Blend Mode", {11});
    GeometricTypesSet(composite, "Attributes", "Colour 0", {0.1f, 0.2f, 0.3f, 0.4f});
    GeometricTypesSet(composite, "Attributes", "Colour 1", {0.5f, 0.6f, 0.7f, 0.8f});
    // The checks come after the last edit, so they also show that applying one setting does not
    // disturb those made before it.
    EXPECT_FLOAT_EQ(GeometricTypesValue(c.m_blendAmount), 0.3f);
    EXPECT_EQ(c.m_useAlphaChannel, 0);
    EXPECT_EQ(c.m_copyToAlphaChannel, 1);
    EXPECT_EQ(c.m_blendMode, 11);
    EXPECT_FLOAT_EQ(c.m_colour0[2], 0.3f);
    EXPECT_FLOAT_EQ(c.m_colour1[3], 0.8f);
    Scenegraph::NodeInputList inputs;
    c.GetNodeInputs(inputs);
    ASSERT_GE(inputs.GetCount(), 1u);
    // Compares addresses: the first input has to be the node's own composite source member, not
    // merely one with the same name.
    EXPECT_EQ(inputs[0], &c.m_compositeSource);

    // List value v: BlendTarget v for 1 to 3, BlendWithMode v + 1 for 4 to
    // 8 and v - 9 from 9; nothing for 0 and out-of-range values.
    struct Mode {
        // For each list value, the expected results of BlendTargetMode and BlendWithModeFormula,
        // where -1 means that the function has no mode for it. No row has both set, so a value
        // selects one way of blending or none.
        int32_t value, engine, formula;
    };
    // The rows sit at the edges of the ranges: 3 is the last engine mode, 4 to 8 give formulas 5
    // to 9, and 9 starts again at formula 0. 14 and -1 lie just outside and give nothing.
    const Mode modes[] = {{0, -1, -1}, {1, 1, -1}, {2, 2, -1}, {3, 3, -1}, {4, -1, 5},  {5, -1, 6},
                          {8, -1, 9},  {9, -1, 0}, {10, -1, 1}, {13, -1, 4}, {14, -1, -1}, {-1, -1, -1}};
    for (const Mode& m : modes) {
        EXPECT_EQ(Fwd::VideoCompositeNode::BlendTargetMode(m.value), m.engine) << m.value;
        EXPECT_EQ(Fwd::VideoCompositeNode::BlendWithModeFormula(m.value), m.formula) << m.value;
    }
    FXBase::PropertyRequest list(FXBase::PropertyRequest::REQUEST_LIST_ENTRIES,
                                 composite.FindProperty("Attributes", "Blend Mode"));
    ASSERT_TRUE(composite.DescribeProperty(list));
    // Fourteen entries make 13 the last valid value, in line with the table above, where 13 still
    // has a formula and 14 has none.
    ASSERT_EQ(list.m_listEntries.size(), 14u);
    EXPECT_EQ(list.m_listEntries[13].m_displayText, "Negate");
}

} // namespace
