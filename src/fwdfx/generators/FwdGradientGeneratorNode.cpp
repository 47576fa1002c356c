#include "fwdfx/generators/FwdGradientGeneratorNode.h"

#include "fwdfx/base/PropertyAnswers.h"
#include "fxbase/application/PropertyRequest.h"
#include "fxbase/effect/SceneNodeOf.h"

namespace Tessarine::FwdFX {

const char* const FwdGradientGeneratorNode::kClassId = "B111470D-5C2F-40C1-8BD6-8A9139FF804D";

FwdGradientGeneratorNode::FwdGradientGeneratorNode() : FwdBaseGeneratorNode("Gradient")
{
    AddIntProperty("Attributes", "Mode", "0", &m_mode);
    AddIntProperty("Attributes", "Inverted", "0", &m_inverted);
    AddFloatProperty("Attributes", "Inner Range", "0", &m_inner);
    AddFloatProperty("Attributes", "Outer Range", "1", &m_outer);
    AddFloatProperty("Attributes", "Falloff Power", "1", &m_power);
    BindSceneNode(&m_node);
    SetName("Gradient");
    m_node.SetName("Gradient");
}

FwdGradientGeneratorNode::~FwdGradientGeneratorNode()
{
    BindSceneNode(nullptr);
}

void FwdGradientGeneratorNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBaseGeneratorNode::ApplyProperties(target);
    auto* generator = dynamic_cast<Fwd::GradientGeneratorNode*>(
        Fwd::BaseGeneratorNode::FromNode(FXBase::SceneNodeOf(target ? target : GetSceneNode())));
    if (!generator) return;
    BindEnvelope("Attributes", "Inner Range", 0, &generator->m_innerRange);
    BindEnvelope("Attributes", "Outer Range", 0, &generator->m_outerRange);
    BindEnvelope("Attributes", "Falloff Power", 0, &generator->m_falloffPower);
    generator->m_gradientMode = m_mode;
    generator->m_invert = m_inverted;
}

bool FwdGradientGeneratorNode::DescribeProperty(FXBase::PropertyRequest& request)
{
    using Request = FXBase::PropertyRequest;
    static const std::vector<PropertyAnswer> kAnswers = {
        {"Mode", Request::WIDGET_DROPDOWN, {{0, "Linear"}, {1, "Radial"}, {2, "Linear Clamped"}, {3, "Angular"}}, {}},
        {"Inverted", Request::WIDGET_CHECKBOX, {}, {}},
    };
    return AnswerFromTable(request, kAnswers) || FwdBaseGeneratorNode::DescribeProperty(request);
}

} // namespace Tessarine::FwdFX
