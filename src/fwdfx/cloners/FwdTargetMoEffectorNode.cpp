#include "fwdfx/cloners/FwdTargetMoEffectorNode.h"

#include "fwdfx/base/PropertyAnswers.h"
#include "fxbase/application/PropertyRequest.h"
#include "fxbase/effect/SceneNodeOf.h"

namespace Tessarine::FwdFX {

namespace {

using Request = FXBase::PropertyRequest;

const std::vector<PropertyAnswer>& Answers()
{
    static const std::vector<PropertyChoice> applyModes = {{0, "Add"}, {1, "Blend"}, {2, "Replace"}};
    static const std::vector<PropertyAnswer> answers = {
        {"Target Source", Request::WIDGET_DROPDOWN, {{0, "Node"}, {1, "Current Camera"}}, {}},
        {"Position Apply Mode", Request::WIDGET_DROPDOWN, applyModes, {}},
        {"Rotation Apply Mode", Request::WIDGET_DROPDOWN, applyModes, {}},
        {"Scale Apply Mode", Request::WIDGET_DROPDOWN, applyModes, {}},
        {"Affect Heading", Request::WIDGET_CHECKBOX, {}, {}},
        {"Affect Pitch", Request::WIDGET_CHECKBOX, {}, {}},
        {"Affect Bank", Request::WIDGET_CHECKBOX, {}, {}},
        {"Invert Direction", Request::WIDGET_CHECKBOX, {}, {}},
    };
    return answers;
}

} // namespace

FwdTargetMoEffectorNode::FwdTargetMoEffectorNode() : FwdBaseMoEffectorNode("Target Effector", false)
{
    BindSceneNode(&m_node);
    AddIntProperty("Attributes", "Target Source", "0", &m_targetSource);
    AddIntProperty("Attributes", "Affect Heading", "1", &m_affectHeading);
    AddIntProperty("Attributes", "Affect Pitch", "1", &m_affectPitch);
    AddIntProperty("Attributes", "Invert Direction", "0", &m_invertDirection);
    AddIntProperty("Effector Transform", "Rotation Apply Mode", "1", &m_rotationApplyMode);
}

FwdTargetMoEffectorNode::~FwdTargetMoEffectorNode()
{
    BindSceneNode(nullptr);
}

void FwdTargetMoEffectorNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBaseMoEffectorNode::ApplyProperties(target);
    auto& node = FXBase::ApplyTargetOf<Scenegraph::TargetMoEffectorNode>(target, m_node);
    node.m_invertDirection = m_invertDirection;
    // Active-channel bit 0 turns the pitch, bit 1 the heading.
    node.m_activeChannels = (m_affectHeading ? 2 : 0) + (m_affectPitch ? 1 : 0);
    node.m_applyModePosition = 0;
    node.m_applyModeScale = 0;
    node.m_applyModeRotation = m_rotationApplyMode;
    node.m_targetSource = m_targetSource;
}

bool FwdTargetMoEffectorNode::DescribeProperty(FXBase::PropertyRequest& request)
{
    if (AnswerFromTable(request, Answers())) return true;
    return FwdBaseMoEffectorNode::DescribeProperty(request);
}

} // namespace Tessarine::FwdFX
