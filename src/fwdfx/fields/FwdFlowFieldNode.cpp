#include "fwdfx/fields/FwdFlowFieldNode.h"

#include "fwdfx/base/PropertyAnswers.h"
#include "fwdfx/fields/FieldSides.h"
#include "fxbase/application/PropertyRequest.h"
#include "fxbase/effect/SceneNodeOf.h"

namespace Tessarine::FwdFX {

namespace {

const char* const kFlowAttributes = "Attributes";

} // namespace

FwdFlowFieldNode::FwdFlowFieldNode() : FwdBaseNode("Flow Field")
{
    BindSceneNode(&m_node);
    SetName("Flow Field");
    m_node.SetName("Flow Field");
    AddIntProperty(kFlowAttributes, "Width", "256", &m_width);
    AddIntProperty(kFlowAttributes, "Height", "256", &m_height);
    AddIntProperty(kFlowAttributes, "Depth", "1", &m_depth);
    AddIntProperty(kFlowAttributes, "Visualise Flow Field", "1", &m_visualise);
}

FwdFlowFieldNode::~FwdFlowFieldNode()
{
    BindSceneNode(nullptr);
}

void FwdFlowFieldNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBaseNode::ApplyProperties(target);
    Fwd::FlowFieldNode& node = FXBase::ApplyTargetOf<Fwd::FlowFieldNode>(target, m_node);
    const FieldSides sides = ClampFieldSides(*this, m_width, m_height, m_depth, Fwd::FlowFieldNode::kMaxSize2D, Fwd::FlowFieldNode::kMaxSize3D);
    node.m_width = sides.m_width;
    node.m_height = sides.m_height;
    node.m_depth = sides.m_depth;
    node.m_visualise = m_visualise;
}

bool FwdFlowFieldNode::DescribeProperty(FXBase::PropertyRequest& request)
{
    static const std::vector<PropertyAnswer> answers = {
        {"Visualise Flow Field", FXBase::PropertyRequest::WIDGET_CHECKBOX, {}, {}},
    };
    return AnswerFromTable(request, answers) || FwdBaseNode::DescribeProperty(request);
}

} // namespace Tessarine::FwdFX
