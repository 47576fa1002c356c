// "Primitive Emitter" and "Field Renderer": made from their catalogue
// classes, the values and envelopes they push into their run-time nodes,
// and the drop-down lists and widgets they describe.
#include "fwd/fields/FieldPrimitiveEmitterNode.h"
#include "fwd/fields/FieldRenderNode.h"
#include "fwdfx/base/NodeTypeRegistry.h"
#include "fwdfx/fields/FwdFieldPrimitiveEmitterNode.h"
#include "fwdfx/fields/FwdFieldRenderNode.h"
#include "fxbase/application/PropertyRequest.h"
#include "fxbase/property/PropertyNumber.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

using namespace Tessarine;
using namespace Tessarine::FwdFX;

namespace {

// Returns a node through Release instead of delete. It takes the base type, so the same deleter
// serves both node classes below.
struct FieldTypeRelease {
    void operator()(FXBase::Node* node) const { node->Release(); }
};

// The channel selects one component of a property with several, such as "Colour"; single values
// use channel 0. The node is notified after the write. If the name is not found, this helper ends
// but the calling test goes on.
void SetFieldTypeProperty(FXBase::Node& node, const char* name, float value, int32_t channel = 0)
{
    auto* number = dynamic_cast<FXBase::PropertyNumber*>(node.FindProperty("Attributes", name));
    ASSERT_NE(number, nullptr) << name;
    number->SetChannelValue(value, channel);
    node.OnPropertyChanged(number);
}

// Returns -1 when the node does not answer, which keeps that case apart from an answered but empty
// list, which gives 0.
int32_t FieldTypeListSize(FXBase::Node& node, const char* name)
{
    FXBase::PropertyRequest request(FXBase::PropertyRequest::REQUEST_LIST_ENTRIES, node.FindProperty("Attributes", name));
    return node.DescribeProperty(request) ? int32_t(request.m_listEntries.size()) : -1;
}

// Uses -1 for an unanswered request, as the list helper above does.
int32_t FieldTypeWidget(FXBase::Node& node, const char* name)
{
    FXBase::PropertyRequest request(FXBase::PropertyRequest::REQUEST_WIDGET_KIND, node.FindProperty("Attributes", name));
    return node.DescribeProperty(request) ? request.m_widgetKind : -1;
}

TEST(FieldPrimitiveEmitterNode, PushesItsShapeColourEnvelopesAndSwitches)
{
    std::unique_ptr<FwdFieldPrimitiveEmitterNode, FieldTypeRelease> node(
        dynamic_cast<FwdFieldPrimitiveEmitterNode*>(CreateBuiltNode("FwdFieldPrimitiveEmitterNode")));
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->GetName(), "Primitive Emitter");
    EXPECT_STREQ(node->GetTypeName(), "Field Primitive Emitter");
    ASSERT_TRUE(node->Activate());
    Fwd::FieldPrimitiveEmitterNode& emitter = node->GetEmitterNode();
    EXPECT_EQ(emitter.GetTypeId(), 3u * 1499u);

    SetFieldTypeProperty(*node, "Shape Type", 7);
    SetFieldTypeProperty(*node, "Blend Mode", 3);
    SetFieldTypeProperty(*node, "Emit Once", 1);
    // Channel 2 should land in m_colour[2], so a push that filled the colour from channel 0 alone
    // would fail the check below.
    SetFieldTypeProperty(*node, "Colour", 0.25f, 2);
    // Names each envelope by pointer to member, so the loop that writes and the loop that checks
    // share one table. A new envelope property needs just a row here.
    const struct {
        const char* name;
        float value;
        Scenegraph::Envelope Fwd::FieldPrimitiveEmitterNode::*envelope;
    } envelopes[] = {
        {"Amount", 0.5f, &Fwd::FieldPrimitiveEmitterNode::m_amount},
        {"Hardness", 2.0f, &Fwd::FieldPrimitiveEmitterNode::m_hardness},
        {"Radius Outer", 0.75f, &Fwd::FieldPrimitiveEmitterNode::m_radiusOuter},
        {"Radius Inner", 0.125f, &Fwd::FieldPrimitiveEmitterNode::m_radiusInner},
        {"Angle", 7.0f, &Fwd::FieldPrimitiveEmitterNode::m_angle},
        {"Fan Blade Width", 0.3f, &Fwd::FieldPrimitiveEmitterNode::m_fanBladeWidth},
        {"Colour Ramp Angle Scale", 2.0f, &Fwd::FieldPrimitiveEmitterNode::m_colourRampAngleScale},
    };
    for (const auto& e : envelopes) SetFieldTypeProperty(*node, e.name, e.value);
    // One call after all the writes, so the checks see the combined result.
    node->ApplyProperties(nullptr);
    EXPECT_EQ(emitter.m_shapeType, 7);
    EXPECT_EQ(emitter.m_blendMode, 3);
    EXPECT_EQ(emitter.m_emitOnce, 1);
    EXPECT_FLOAT_EQ(emitter.m_colour[2], 0.25f);
    // No shader resource has been set, and the pointer is expected to stay null.
    EXPECT_EQ(emitter.m_shaderInUse, nullptr);
    for (const auto& e : envelopes) {
        (emitter.*e.envelope).Evaluate(0.0f);
        EXPECT_FLOAT_EQ((emitter.*e.envelope).GetValue(), e.value) << e.name;
    }
    // Nine entries match the nine rows of the shape table below, numbered 0 to 8. A new shape
    // needs both places changed.
    EXPECT_EQ(FieldTypeListSize(*node, "Shape Type"), 9);
    EXPECT_EQ(FieldTypeListSize(*node, "Blend Mode"), 4);
    EXPECT_EQ(FieldTypeWidget(*node, "Colour"), FXBase::PropertyRequest::WIDGET_COLOUR);
    EXPECT_EQ(FieldTypeWidget(*node, "Emit Once"), FXBase::PropertyRequest::WIDGET_CHECKBOX);
    // In 2D the sphere, torus and plane draw as circle, ring and box.
    const int32_t remapped[9][2] = {{0, 0}, {1, 0}, {2, 2}, {3, 2}, {4, 4}, {5, 4}, {6, 6}, {7, 7}, {8, 8}};
    // Called on the class, without a node. Shapes 1, 3 and 5 step down to 0, 2 and 4, while the
    // other six map to themselves, so passing a result through again changes nothing.
    for (const auto& r : remapped) EXPECT_EQ(Fwd::FieldPrimitiveEmitterNode::ShapeIn2D(r[0]), r[1]) << r[0];
}

TEST(FieldRenderNode, PushesItsSwitchesAndEnvelopesAndClampsTheSliceCount)
{
    std::unique_ptr<FwdFieldRenderNode, FieldTypeRelease> node(
        dynamic_cast<FwdFieldRenderNode*>(CreateBuiltNode("FwdFieldRenderNode")));
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->GetName(), "Field Renderer");
    ASSERT_TRUE(node->Activate());
    Fwd::FieldRenderNode& renderer = node->GetRenderNode();
    // 3 * 1511 is 4533, one of the ids the level-set root accepts as an input in its own test.
    EXPECT_EQ(renderer.GetTypeId(), 3u * 1511u);

    // Has a separate expected column because a stored value can differ from the one written: 5000
    // slices are cut to 1024. "Blend Mode" shows the opposite, with 12 expected back unchanged.
    const struct {
        const char* name;
        float value;
        int32_t Fwd::FieldRenderNode::*member;
        int32_t expected;
    } switches[] = {
        {"Raymarch 3D Fields", 1, &Fwd::FieldRenderNode::m_raymarch, 1},
        {"Blend Mode", 12, &Fwd::FieldRenderNode::m_blendMode, 12},
        {"Velocity To Alpha", 1, &Fwd::FieldRenderNode::m_velocityToAlpha, 1},
        {"Volumetric", 1, &Fwd::FieldRenderNode::m_volumetric, 1},
        {"Num Slices", 5000, &Fwd::FieldRenderNode::m_numSlices, 1024},
        {"Show Velocities", 1, &Fwd::FieldRenderNode::m_showVelocities, 1},
    };
    for (const auto& s : switches) SetFieldTypeProperty(*node, s.name, s.value);
    // "Visible" belongs in this table and not with the switches: it reaches the renderer as an
    // envelope, here with the value 0.
    const struct {
        const char* name;
        float value;
        Scenegraph::Envelope Fwd::FieldRenderNode::*envelope;
    } envelopes[] = {
        {"Alpha", 0.5f, &Fwd::FieldRenderNode::m_alpha},
        {"Brightness", 2.0f, &Fwd::FieldRenderNode::m_brightness},
        {"Visible", 0.0f, &Fwd::FieldRenderNode::m_visible},
        {"Sort Bias", 3.0f, &Fwd::FieldRenderNode::m_sortBias},
        {"Velocity Alpha Scale", 4.0f, &Fwd::FieldRenderNode::m_velocityAlphaScale},
        {"Alpha Height Scale", 0.25f, &Fwd::FieldRenderNode::m_alphaHeightScale},
    };
    for (const auto& e : envelopes) SetFieldTypeProperty(*node, e.name, e.value);
    // Both tables are written before this single apply, so switches and envelopes are checked as
    // one combined push.
    node->ApplyProperties(nullptr);
    for (const auto& s : switches) EXPECT_EQ(renderer.*s.member, s.expected) << s.name;
    for (const auto& e : envelopes) {
        (renderer.*e.envelope).Evaluate(0.0f);
        EXPECT_FLOAT_EQ((renderer.*e.envelope).GetValue(), e.value) << e.name;
    }
    // The lower end of the slice range needs a second write and apply, since the table holds one
    // value per property. -3 becomes 1, not 0, so at least one slice remains.
    SetFieldTypeProperty(*node, "Num Slices", -3);
    node->ApplyProperties(nullptr);
    EXPECT_EQ(renderer.m_numSlices, 1);
    // Ten entries, yet 12 was stored unchanged above: the stored mode is not confined to positions
    // in this list.
    EXPECT_EQ(FieldTypeListSize(*node, "Blend Mode"), 10);
    EXPECT_EQ(FieldTypeWidget(*node, "Raymarch 3D Fields"), FXBase::PropertyRequest::WIDGET_CHECKBOX);
}

} // namespace
