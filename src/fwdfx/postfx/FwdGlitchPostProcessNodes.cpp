/*
 * Answers whether one property is enabled from the current value of another, and passes other
 * requests to the base.
 */
#include "fwdfx/postfx/FwdGlitchPostProcessNodes.h"

#include "fxbase/property/Property.h"
#include "fxbase/property/PropertyNumber.h"

namespace Tessarine::FwdFX {

bool FwdDigitalChromaGlitchPostProcess::DescribeProperty(FXBase::PropertyRequest& request)
{
    if (request.m_code == FXBase::PropertyRequest::REQUEST_ENABLED && request.m_property
        && request.m_property->GetName() == "Glitch Level Blend") {
        const auto* mode =
                dynamic_cast<const FXBase::PropertyNumber*>(FindProperty("Attributes", "Colour Channel Mode"));
        // Read from the property, not from m_mode; a missing or non-numeric property leaves the
        // blend disabled.
        request.m_enabled = mode && int32_t(mode->GetChannelValue(0)) == 1;
        return true;
    }
    return FwdBasePostProcessNode::DescribeProperty(request);
}

} // namespace Tessarine::FwdFX
