#include "fwdfx/postfx/FwdNoisePostProcess.h"

#include "fwdfx/base/PropertyAnswers.h"
#include "fxbase/application/PropertyRequest.h"
#include "fxbase/property/Property.h"
#include "fxbase/property/PropertyNumber.h"

#include "fxbase/effect/PropertyRows.h"

#include <string>

namespace Tessarine::FwdFX {

namespace {

using R = FXBase::PropertyRequest;
using N = Fwd::NoisePostProcess;

constexpr const char* kAttributes = "Attributes";

constexpr const char* kMode = "Mode";
constexpr const char* kAttack = "Attack";
constexpr const char* kDecay = "Decay";
constexpr PropertyChoice kNoiseModes[] = {{0, "Points"}, {1, "Lines"}, {2, "Time Filtered Points"}};

using Row = FXBase::PropertyRow<N>;
const Row kBindings[] = {
        {kAttributes, "Intensity", "1", &N::m_intensity},
        {kAttributes, "Amount", "0.2", &N::m_amount},
        {kAttributes, "Scale", "1", &N::m_scale},
        {kAttributes, "Animation Rate", "1000", &N::m_animationRate},
        {kAttributes, kAttack, "0.1", &N::m_attack},
        {kAttributes, kDecay, "0.8", &N::m_decay},
        Row{kAttributes, "RGB Noise", "0"}.Copies(&N::m_whiteDots).Widget(R::WIDGET_CHECKBOX),
        Row{kAttributes, kMode, "0"}.Copies(&N::m_mode).NumberedChoices(kNoiseModes),
        Row{kAttributes, "Interpolation", "0"}.Copies(&N::m_crossFade).Widget(R::WIDGET_CHECKBOX),
};

} // namespace

FwdNoisePostProcess::FwdNoisePostProcess() : FwdBasePostProcessNode("Noise Post Process", true, true)
{
    BindSceneNode(&m_node);
    AddActiveProperty();
    FXBase::AddPropertyRows(*this, kBindings, m_node);
    AddShaderProperty();
}

FwdNoisePostProcess::~FwdNoisePostProcess() { BindSceneNode(nullptr); }

void FwdNoisePostProcess::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBasePostProcessNode::ApplyProperties(target);
    Fwd::NoisePostProcess& node = OwnTarget(target, m_node);
    BindActive(node);
    HandOverShader(node);
}

bool FwdNoisePostProcess::DescribeProperty(FXBase::PropertyRequest& request)
{
    if (request.m_code == R::REQUEST_ENABLED && request.m_property) {
        const std::string& name = request.m_property->GetName();
        if (name == kAttack || name == kDecay) {
            const auto* mode = dynamic_cast<const FXBase::PropertyNumber*>(FindProperty(kAttributes, kMode));
            request.m_enabled = mode && int32_t(mode->GetChannelValue(0)) == Fwd::NoisePostProcess::kModeTimeFiltered;
            return true;
        }
    }
    return FwdBasePostProcessNode::DescribeProperty(request);
}

} // namespace Tessarine::FwdFX
