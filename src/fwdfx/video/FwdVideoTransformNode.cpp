#include "fwdfx/video/FwdVideoTransformNode.h"
#include "fwdfx/base/NodeTypeRegistry.h"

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

namespace Tessarine::FwdFX {

// The factories of this source's node types, which VideoTypes.cpp lists.
template FXBase::Node* CreateNodeOf<FwdVideoTransformNode>();

} // namespace Tessarine::FwdFX
