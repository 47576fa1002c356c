/*
 * Keeps a flow field's three sides on the document side and brings them within limits when they
 * are applied. The preview switch skips that step, as its row copies straight into the run-time
 * node.
 */
#include "fwdfx/fields/FwdFlowFieldNode.h"

#include "fwdfx/fields/FieldSides.h"
#include "fxbase/application/PropertyRequest.h"
#include "fxbase/effect/PropertyRows.h"
#include "fxbase/effect/SceneNodeOf.h"

namespace Tessarine::FwdFX {

namespace {

constexpr const char* kFlowAttributes = "Attributes";
using FlowFieldRow = FXBase::PropertyRow<Fwd::FlowFieldNode, FwdFlowFieldNode>;

} // namespace

FwdFlowFieldNode::FwdFlowFieldNode() : FwdBaseNode("Flow Field")
{
    BindSceneNode(&m_node);
    SetName("Flow Field");
    m_node.SetName("Flow Field");
    using T = FwdFlowFieldNode;
    // The sides are kept rather than copied because their limits can be applied only once all
    // three are known.
    static const FlowFieldRow kRows[] = {
            FlowFieldRow{kFlowAttributes, kFieldWidth, "256"}.Keeps(&T::m_width),
            FlowFieldRow{kFlowAttributes, kFieldHeight, "256"}.Keeps(&T::m_height),
            FlowFieldRow{kFlowAttributes, kFieldDepth, "1"}.Keeps(&T::m_depth),
            FlowFieldRow{kFlowAttributes, "Visualise Flow Field", "1"}
                    .Copies(&Fwd::FlowFieldNode::m_visualise)
                    .Widget(FXBase::PropertyRequest::WIDGET_CHECKBOX),
    };
    FXBase::AddPropertyRows(*this, kRows, m_node);
}

FwdFlowFieldNode::~FwdFlowFieldNode()
{
    BindSceneNode(nullptr);
}

void FwdFlowFieldNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBaseNode::ApplyProperties(target);
    Fwd::FlowFieldNode& node = FXBase::ApplyTargetOf<Fwd::FlowFieldNode>(target, m_node);
    // Both the 2D and the 3D limit go in, with the depth beside the width and height, so the sides
    // are limited as a set. Only the result in sides reaches the node.
    const FieldSides sides = ClampFieldSides(*this, m_width, m_height, m_depth, Fwd::FlowFieldNode::kMaxSize2D, Fwd::FlowFieldNode::kMaxSize3D);
    node.m_width = sides.m_width;
    node.m_height = sides.m_height;
    node.m_depth = sides.m_depth;
}

} // namespace Tessarine::FwdFX
