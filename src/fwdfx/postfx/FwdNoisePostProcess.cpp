/*
 * Decides from the current value of "Mode" whether "Attack" and "Decay" can be edited, and passes
 * every other request on to the base class.
 */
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

constexpr const char* kNoiseAttributes = "Attributes";

constexpr const char* kNoiseMode = "Mode";
constexpr const char* kAttack = "Attack";
constexpr const char* kDecay = "Decay";
} // namespace

bool FwdNoisePostProcess::DescribeProperty(FXBase::PropertyRequest& request)
{
    if (request.m_code == NoiseR::REQUEST_ENABLED && request.m_property) {
        const std::string& name = request.m_property->GetName();
        if (name == kAttack || name == kDecay) {
            const auto* mode = dynamic_cast<const FXBase::PropertyNumber*>(FindProperty(kNoiseAttributes, kNoiseMode));
            // The channel value is cut to an integer before the comparison, so a fraction is
            // ignored. If "Mode" is not found or is not a PropertyNumber, the pointer is null and
            // both properties are disabled.
            request.m_enabled = mode && int32_t(mode->GetChannelValue(0)) == Fwd::NoisePostProcess::kModeTimeFiltered;
            return true;
        }
    }
    return FwdBasePostProcessNode::DescribeProperty(request);
}

} // namespace Tessarine::FwdFX
