#include "fwdfx/cloners/FwdSineMoEffectorNode.h"

#include "fwdfx/base/PropertyAnswers.h"
#include "fxbase/application/PropertyRequest.h"
#include "fxbase/effect/SceneNodeOf.h"

namespace Tessarine::FwdFX {

namespace {

using Request = FXBase::PropertyRequest;
const char* const kAttributes = "Attributes";
const char* const kEffectorGroup = "Effector Transform";
const char* const kAxisScales[3] = {"Sine Axis Scale X", "Sine Axis Scale Y", "Sine Axis Scale Z"};

const std::vector<PropertyChoice> kDirectionChoices = {{0, "Linear"}, {1, "Radial"}, {2, "Spherical"}};

} // namespace

FwdSineMoEffectorNode::FwdSineMoEffectorNode() : FwdBaseMoEffectorNode("Sine Effector", false)
{
    BindSceneNode(&m_node);
    AddFloatProperty(kAttributes, "Animation Rate", "1", &m_animationRate);
    AddFloatProperty(kAttributes, kAxisScales[0], "1", &m_axisScale[0]);
    AddFloatProperty(kAttributes, kAxisScales[1], "0", &m_axisScale[1]);
    AddFloatProperty(kAttributes, kAxisScales[2], "0", &m_axisScale[2]);
    AddIntProperty(kAttributes, "Direction", "0", &m_direction);
    AddIntProperty(kAttributes, "Update Time Mode", "0", &m_updateTimeMode);
    static const char* const kDefaults[9] = {"0", "1", "0", "0", "0", "0", "0", "0", "0"};
    AddEffectorTransformValues(kDefaults);
    AddApplyToProperties();
    AddApplyModeProperties();
    AddGroupAlias(kEffectorGroup, kAttributes);
}

FwdSineMoEffectorNode::~FwdSineMoEffectorNode()
{
    BindSceneNode(nullptr);
}

void FwdSineMoEffectorNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBaseMoEffectorNode::ApplyProperties(target);
    auto& node = FXBase::ApplyTargetOf<Scenegraph::SineMoEffectorNode>(target, m_node);
    node.m_direction = m_direction;
    node.m_activeChannels = GetAppliedChannels();
    node.m_updateTimeMode = m_updateTimeMode;
    ApplyEffectorTransform(node);
    BindEnvelope(kAttributes, "Animation Rate", 0, &node.m_animationRate);
    for (int a = 0; a < 3; ++a) BindEnvelope(kAttributes, kAxisScales[a], 0, &node.m_axisScale[a]);
}

bool FwdSineMoEffectorNode::DescribeProperty(FXBase::PropertyRequest& request)
{
    static const std::vector<PropertyAnswer> answers = {{"Direction", Request::WIDGET_DROPDOWN, kDirectionChoices, {}}};
    return AnswerFromTable(request, answers) || DescribeAppliedChannels(request) ||
           FwdBaseMoEffectorNode::DescribeProperty(request);
}

FwdQuantiseMoEffectorNode::FwdQuantiseMoEffectorNode() : FwdBaseMoEffectorNode("Quantise Effector", true)
{
    BindSceneNode(&m_node);
    static const char* const kDefaults[9] = {"1",
                                             "1",
                                             "1",
                                             "1.57079632679",
                                             "1.57079632679",
                                             "1.57079632679",
                                             "0.2",
                                             "0.2",
                                             "0.2"};
    AddEffectorTransformValues(kDefaults);
    AddUniformScaleProperty();
    AddApplyToProperties();
    AddGroupAlias(kEffectorGroup, kAttributes);
}

FwdQuantiseMoEffectorNode::~FwdQuantiseMoEffectorNode()
{
    BindSceneNode(nullptr);
}

void FwdQuantiseMoEffectorNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBaseMoEffectorNode::ApplyProperties(target);
    auto& node = FXBase::ApplyTargetOf<Scenegraph::QuantiseMoEffectorNode>(target, m_node);
    node.m_activeChannels = GetAppliedChannels();
    ApplyEffectorTransform(node);
    node.m_applyModePosition = node.m_applyModeRotation = node.m_applyModeScale =
        Scenegraph::BaseMoEffectorNode::kApplyReplace;
}

bool FwdQuantiseMoEffectorNode::DescribeProperty(FXBase::PropertyRequest& request)
{
    return DescribeAppliedChannels(request) || FwdBaseMoEffectorNode::DescribeProperty(request);
}

} // namespace Tessarine::FwdFX
