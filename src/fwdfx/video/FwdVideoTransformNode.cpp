#include "fwdfx/video/FwdVideoTransformNode.h"

#include "fxbase/application/PropertyRequest.h"
#include "fxbase/property/Property.h"

namespace Tessarine::FwdFX {

bool FwdVideoTransformNode::DescribeProperty(FXBase::PropertyRequest& request)
{
    if (request.m_property && request.m_code == FXBase::PropertyRequest::REQUEST_ANGLE
        && request.m_property->GetName() == "Rotation") {
        request.m_angle = true;
        return true;
    }
    return VideoTypeOf::DescribeProperty(request);
}

} // namespace Tessarine::FwdFX
