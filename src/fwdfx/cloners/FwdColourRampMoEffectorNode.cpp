/*
 * Answers the editor's requests about the ramp effector's properties, greying out the noise rows
 * unless the source is fractal noise.
 */
#include "fwdfx/cloners/FwdColourRampMoEffectorNode.h"

#include "fxbase/application/PropertyRequest.h"
#include "fxbase/property/Property.h"
#include "fxbase/property/PropertyNumber.h"

#include <algorithm>
#include <iterator>
#include <string>

namespace Tessarine::FwdFX {

bool FwdColourRampMoEffectorNode::DescribeProperty(FXBase::PropertyRequest& request)
{
    // The apply-to channels answer first; a request they take never reaches the noise test.
    if (DescribeAppliedChannels(request)) return true;
    if (request.m_code == FXBase::PropertyRequest::REQUEST_ENABLED && request.m_property) {
        const std::string& name = request.m_property->GetName();
        if (std::find(std::begin(kNoiseRows), std::end(kNoiseRows), name) != std::end(kNoiseRows)) {
            // Read from the property: its bound field is only refreshed when
            // the properties are evaluated.
            const auto* channel =
                    dynamic_cast<const FXBase::PropertyNumber*>(FindProperty("Attributes", kSourceChannel));
            // The channel value is cut to the choice's number, so 5 enables the four noise rows.
            // With no such number property the source counts as 0, Position X, and they are
            // disabled.
            const int32_t source = channel ? int32_t(channel->GetChannelValue(0)) : 0;
            request.m_enabled = source == N::kSourceFractalNoise;
            return true;
        }
    }
    // Requests not answered above, including those without a property, go to the base.
    return FwdBaseMoEffectorNode::DescribeProperty(request);
}

} // namespace Tessarine::FwdFX
