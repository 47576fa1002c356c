#include "fwdfx/postfx/FwdNoisePostProcess.h"

#include "fwdfx/base/PropertyAnswers.h"
#include "fxbase/application/PropertyRequest.h"
#include "fxbase/property/Property.h"
#include "fxbase/property/PropertyNumber.h"

#include <string>

namespace Tessarine::FwdFX {

namespace {

using R = FXBase::PropertyRequest;
using N = Fwd::NoisePostProcess;

const char* const kAttributes = "Attributes";

struct Binding {
    const char* m_name;
    const char* m_default;
    Scenegraph::Envelope N::*m_envelope;
};

const Binding kBindings[] = {
    {"Intensity", "1", &N::m_intensity},          {"Amount", "0.2", &N::m_amount},
    {"Scale", "1", &N::m_scale},                  {"Animation Rate", "1000", &N::m_animationRate},
    {"Attack", "0.1", &N::m_attack},              {"Decay", "0.8", &N::m_decay},
};

const std::vector<PropertyAnswer>& Answers()
{
    static const std::vector<PropertyAnswer> table = {
        {"RGB Noise", R::WIDGET_CHECKBOX, {}, {}},
        {"Interpolation", R::WIDGET_CHECKBOX, {}, {}},
        {"Mode", R::WIDGET_DROPDOWN, {{0, "Points"}, {1, "Lines"}, {2, "Time Filtered Points"}}, {}},
    };
    return table;
}

} // namespace

FwdNoisePostProcess::FwdNoisePostProcess() : FwdBasePostProcessNode("Noise Post Process", true, true)
{
    BindSceneNode(&m_node);
    AddActiveProperty();
    for (const Binding& b : kBindings) AddFloatProperty(kAttributes, b.m_name, b.m_default, nullptr);
    AddIntProperty(kAttributes, "RGB Noise", "0", &m_whiteDots);
    AddIntProperty(kAttributes, "Mode", "0", &m_mode);
    AddIntProperty(kAttributes, "Interpolation", "0", &m_crossFade);
    AddShaderProperty();
}

FwdNoisePostProcess::~FwdNoisePostProcess()
{
    BindSceneNode(nullptr);
}

void FwdNoisePostProcess::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBasePostProcessNode::ApplyProperties(target);
    Fwd::NoisePostProcess& node = OwnTarget(target, m_node);
    BindActive(node);
    for (const Binding& b : kBindings) BindEnvelope(kAttributes, b.m_name, 0, &(node.*b.m_envelope));
    node.m_whiteDots = m_whiteDots;
    node.m_mode = m_mode;
    node.m_crossFade = m_crossFade;
    HandOverShader(node);
}

bool FwdNoisePostProcess::DescribeProperty(FXBase::PropertyRequest& request)
{
    if (request.m_code == R::REQUEST_ENABLED && request.m_property) {
        const std::string& name = request.m_property->GetName();
        if (name == "Attack" || name == "Decay") {
            const auto* mode = dynamic_cast<const FXBase::PropertyNumber*>(FindProperty(kAttributes, "Mode"));
            request.m_enabled = mode && int32_t(mode->GetChannelValue(0)) == Fwd::NoisePostProcess::kModeTimeFiltered;
            return true;
        }
    }
    return AnswerFromTable(request, Answers()) || FwdBasePostProcessNode::DescribeProperty(request);
}

} // namespace Tessarine::FwdFX
