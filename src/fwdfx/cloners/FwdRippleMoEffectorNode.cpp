#include "fwdfx/cloners/FwdRippleMoEffectorNode.h"

#include "fwdfx/base/PropertyAnswers.h"
#include "fxbase/application/PropertyRequest.h"
#include "fxbase/effect/SceneNodeOf.h"

namespace Tessarine::FwdFX {

namespace {

using Request = FXBase::PropertyRequest;
const char* const kAttributes = "Attributes";
// The effector transform starts at nothing.
const char* const kRippleEffectorDefaults[9] = {"0", "0", "0", "0", "0", "0", "0", "0", "0"};

const std::vector<PropertyAnswer>& RippleAnswers()
{
    static const std::vector<PropertyAnswer> answers = {
        {"Direction", Request::WIDGET_DROPDOWN, {{0, "Linear"}, {1, "Radial"}, {2, "Spherical"}}, {}},
    };
    return answers;
}

} // namespace

FwdRippleMoEffectorNode::FwdRippleMoEffectorNode() : FwdBaseMoEffectorNode("Ripple Effector", false)
{
    BindSceneNode(&m_node);
    AddFloatProperty(kAttributes, "Animation Rate", "1", &m_animationRate);
    AddFloatProperty(kAttributes, "Ripple Speed", "1", &m_rippleSpeed);
    AddFloatProperty(kAttributes, "Ripple Peak Sharpness", "2", &m_ripplePeakSharpness);
    AddFloatProperty(kAttributes, "Ripple Scale", "1", &m_rippleScale);
    AddFloatProperty(kAttributes, "Ripple Repeat Rate", "5", &m_rippleRepeatRate);
    AddIntProperty(kAttributes, "Direction", "0", &m_direction);
    AddIntProperty(kAttributes, "Update Time Mode", "0", &m_updateTimeMode);
    AddEffectorTransformValues(kRippleEffectorDefaults);
    AddApplyToProperties();
    AddApplyModeProperties();
    AddGroupAlias("Effector Transform", kAttributes);
}

FwdRippleMoEffectorNode::~FwdRippleMoEffectorNode()
{
    BindSceneNode(nullptr);
}

void FwdRippleMoEffectorNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBaseMoEffectorNode::ApplyProperties(target);
    auto& node =
        FXBase::ApplyTargetOf<Fwd::RippleMoEffectorNode>(target, m_node, Scenegraph::BaseMoEffectorNode::kTypeId);
    node.m_direction = m_direction;
    node.m_activeChannels = GetAppliedChannels();
    node.m_updateTimeMode = m_updateTimeMode;
    BindEnvelope(kAttributes, "Animation Rate", 0, &node.m_animationRate);
    BindEnvelope(kAttributes, "Ripple Speed", 0, &node.m_rippleSpeed);
    BindEnvelope(kAttributes, "Ripple Peak Sharpness", 0, &node.m_ripplePeakSharpness);
    BindEnvelope(kAttributes, "Ripple Scale", 0, &node.m_rippleScale);
    BindEnvelope(kAttributes, "Ripple Repeat Rate", 0, &node.m_rippleRepeatRate);
    ApplyEffectorTransform(node);
}

bool FwdRippleMoEffectorNode::DescribeProperty(FXBase::PropertyRequest& request)
{
    return AnswerFromTable(request, RippleAnswers()) || DescribeAppliedChannels(request) ||
           FwdBaseMoEffectorNode::DescribeProperty(request);
}

} // namespace Tessarine::FwdFX
