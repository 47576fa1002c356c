/*
 * Enables the temperature fade and updraft properties only while the density mode is 2, "Densities
 * and Temperatures"; modes 0 and 1 disable them, and other requests go to the base class.
 */
#include "fwdfx/fields/FwdFieldRootNode.h"

#include "fxbase/property/Property.h"

namespace Tessarine::FwdFX {

bool FwdFieldRootNode::DescribeProperty(FXBase::PropertyRequest& request)
{
    if (request.m_code == FXBase::PropertyRequest::REQUEST_ENABLED && request.m_property) {
        const std::string& name = request.m_property->GetName();
        if (name == "Temperature Fade" || name == "Updraft Velocity") {
            request.m_enabled = m_densityFieldMode == 2;
            return true;
        }
    }
    return FieldRootTypeOf::DescribeProperty(request);
}

} // namespace Tessarine::FwdFX
