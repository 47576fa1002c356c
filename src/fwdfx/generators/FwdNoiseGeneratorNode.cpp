#include "fwdfx/generators/FwdNoiseGeneratorNode.h"

#include "fwdfx/base/PropertyAnswers.h"
#include "fxbase/application/PropertyRequest.h"
#include "fxbase/effect/SceneNodeOf.h"
#include "fxbase/property/Property.h"

namespace Tessarine::FwdFX {

const char* const FwdNoiseGeneratorNode::kClassId = "7350573A-5B66-4580-94E0-6F463CCCFAC5";

FwdNoiseGeneratorNode::FwdNoiseGeneratorNode() : FwdBaseGeneratorNode("Noise")
{
    AddFloatProperty("Attributes", "Intensity", "1", &m_intensity);
    AddFloatProperty("Attributes", "Amount", "0.2", &m_amount);
    AddFloatProperty("Attributes", "Scale", "1", &m_scale);
    AddFloatProperty("Attributes", "Animation Rate", "1000", &m_rate);
    AddFloatProperty("Attributes", "Attack", "0.1", &m_attack);
    AddFloatProperty("Attributes", "Decay", "0.8", &m_decay);
    AddIntProperty("Attributes", "RGB Noise", "0", &m_rgbNoise);
    AddIntProperty("Attributes", "Mode", "0", &m_mode);
    BindSceneNode(&m_node);
    SetName("Noise");
    m_node.SetName("Noise");
}

FwdNoiseGeneratorNode::~FwdNoiseGeneratorNode()
{
    BindSceneNode(nullptr);
}

void FwdNoiseGeneratorNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBaseGeneratorNode::ApplyProperties(target);
    auto* generator = dynamic_cast<Fwd::NoiseGeneratorNode*>(
        Fwd::BaseGeneratorNode::FromNode(FXBase::SceneNodeOf(target ? target : GetSceneNode())));
    if (!generator) return;
    BindEnvelope("Attributes", "Intensity", 0, &generator->m_intensity);
    BindEnvelope("Attributes", "Amount", 0, &generator->m_amount);
    BindEnvelope("Attributes", "Scale", 0, &generator->m_noiseScale);
    BindEnvelope("Attributes", "Animation Rate", 0, &generator->m_animationRate);
    BindEnvelope("Attributes", "Attack", 0, &generator->m_attack);
    BindEnvelope("Attributes", "Decay", 0, &generator->m_decay);
    generator->m_rgbNoise = uint32_t(m_rgbNoise);
    generator->m_mode = m_mode;
}

bool FwdNoiseGeneratorNode::DescribeProperty(FXBase::PropertyRequest& request)
{
    using Request = FXBase::PropertyRequest;
    static const std::vector<PropertyAnswer> kAnswers = {
        {"RGB Noise", Request::WIDGET_CHECKBOX, {}, {}},
        {"Mode", Request::WIDGET_DROPDOWN, {{0, "Points"}, {1, "Lines"}, {2, "Time Filtered Points"}}, {}},
    };
    // The fades only matter to the time-filtered points.
    if (request.m_code == Request::REQUEST_ENABLED && request.m_property &&
        (request.m_property->GetName() == "Attack" || request.m_property->GetName() == "Decay")) {
        request.m_enabled = m_mode == 2;
        return true;
    }
    return AnswerFromTable(request, kAnswers) || FwdBaseGeneratorNode::DescribeProperty(request);
}

} // namespace Tessarine::FwdFX
