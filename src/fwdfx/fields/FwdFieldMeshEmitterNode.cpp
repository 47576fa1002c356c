/*
 * Answers whether the properties that depend on filled mode can be edited, and leaves other
 * questions to the base class.
 */
#include "fwdfx/fields/FwdFieldMeshEmitterNode.h"

#include "fxbase/property/Property.h"

#include <string>

namespace Tessarine::FwdFX {

bool FwdFieldMeshEmitterNode::DescribeProperty(FXBase::PropertyRequest& request)
{
    if (request.m_code == FXBase::PropertyRequest::REQUEST_ENABLED && request.m_property) {
        const std::string& name = request.m_property->GetName();
        if (name == "Object Colours" || name == "Object Lighting" || name == "Wireframe" || name == "Threshold") {
            // With "Filled" at 1, "Threshold" is answered as disabled; at 0 it is enabled.
            request.m_enabled = m_filled == 0;
            return true;
        }
    }
    return FwdBaseNode::DescribeProperty(request);
}

} // namespace Tessarine::FwdFX
