#include "fwdfx/postfx/FwdNoisePostProcess.h"

#include "fwdfx/base/PropertyAnswers.h"
#include "fxbase/application/PropertyRequest.h"
#include "fxbase/property/Property.h"
#include "fxbase/property/PropertyNumber.h"

#include <string>

#include "fxbase/effect/PropertyRows.h"

namespace Tessarine::FwdFX {

namespace {

using R = FXBase::PropertyRequest;
using N = Fwd::NoisePostProcess;

const char* const kAttributes = "Attributes";

const FXBase::PropertyRow<N> kBindings[] = {
        {kAttributes, "Intensity", "1", &N::m_intensity}, {kAttributes, "Amount", "0.2", &N::m_amount},
        {kAttributes, "Scale", "1", &N::m_scale},         {kAttributes, "Animation Rate", "1000", &N::m_animationRate},
        {kAttributes, "Attack", "0.1", &N::m_attack},     {kAttributes, "Decay", "0.8", &N::m_decay},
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
    FXBase::AddPropertyRows(*this, kBindings, m_node);
    AddIntProperty(kAttributes, "RGB Noise", "0", &m_whiteDots);
    AddIntProperty(kAttributes, "Mode", "0", &m_mode);
    AddIntProperty(kAttributes, "Interpolation", "0", &m_crossFade);
    AddShaderProperty();
}

FwdNoisePostProcess::~FwdNoisePostProcess() { BindSceneNode(nullptr); }

void FwdNoisePostProcess::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBasePostProcessNode::ApplyProperties(target);
    Fwd::NoisePostProcess& node = OwnTarget(target, m_node);
    BindActive(node);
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
