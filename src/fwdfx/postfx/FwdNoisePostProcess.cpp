#include "fwdfx/postfx/FwdNoisePostProcess.h"

#include "fwdfx/base/PropertyAnswers.h"
#include "fxbase/application/PropertyRequest.h"
#include "fxbase/property/Property.h"
#include "fxbase/property/PropertyNumber.h"

#include "fxbase/effect/PropertyRows.h"

#include <string>

namespace Tessarine::FwdFX {

namespace {

using NoiseR = FXBase::PropertyRequest;
using NoiseN = Fwd::NoisePostProcess;

constexpr const char* kNoiseAttributes = "Attributes";

constexpr const char* kMode = "Mode";
constexpr const char* kAttack = "Attack";
constexpr const char* kDecay = "Decay";
constexpr PropertyChoice kNoiseModes[] = {{0, "Points"}, {1, "Lines"}, {2, "Time Filtered Points"}};

using NoiseRow = FXBase::PropertyRow<NoiseN>;
const NoiseRow kBindings[] = {
        {kNoiseAttributes, "Intensity", "1", &NoiseN::m_intensity},
        {kNoiseAttributes, "Amount", "0.2", &NoiseN::m_amount},
        {kNoiseAttributes, "Scale", "1", &NoiseN::m_scale},
        {kNoiseAttributes, "Animation Rate", "1000", &NoiseN::m_animationRate},
        {kNoiseAttributes, kAttack, "0.1", &NoiseN::m_attack},
        {kNoiseAttributes, kDecay, "0.8", &NoiseN::m_decay},
        NoiseRow{kNoiseAttributes, "RGB Noise", "0"}.Copies(&NoiseN::m_whiteDots).Widget(NoiseR::WIDGET_CHECKBOX),
        NoiseRow{kNoiseAttributes, kMode, "0"}.Copies(&NoiseN::m_mode).NumberedChoices(kNoiseModes),
        NoiseRow{kNoiseAttributes, "Interpolation", "0"}.Copies(&NoiseN::m_crossFade).Widget(NoiseR::WIDGET_CHECKBOX),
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
    if (request.m_code == NoiseR::REQUEST_ENABLED && request.m_property) {
        const std::string& name = request.m_property->GetName();
        if (name == kAttack || name == kDecay) {
            const auto* mode = dynamic_cast<const FXBase::PropertyNumber*>(FindProperty(kNoiseAttributes, kMode));
            request.m_enabled = mode && int32_t(mode->GetChannelValue(0)) == Fwd::NoisePostProcess::kModeTimeFiltered;
            return true;
        }
    }
    return FwdBasePostProcessNode::DescribeProperty(request);
}

} // namespace Tessarine::FwdFX
