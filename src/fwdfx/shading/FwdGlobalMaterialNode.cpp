/*
 * Tells the property editor which resource kinds the material list's shader and texture properties
 * take, and leaves all other requests to the base.
 */
#include "fwdfx/shading/FwdGlobalMaterialNode.h"

#include "fxbase/application/PropertyRequest.h"
#include "fxbase/property/Property.h"

namespace Tessarine::FwdFX {

FwdGlobalMaterialNode::FwdGlobalMaterialNode()
{
    SetColour(0x808080);
}

FwdGlobalMaterialNode::~FwdGlobalMaterialNode() = default;

bool FwdGlobalMaterialNode::DescribeProperty(FXBase::PropertyRequest& request)
{
    if (request.m_code == FXBase::PropertyRequest::REQUEST_RESOURCE_TYPES && request.m_property) {
        const std::string& name = request.m_property->GetName();
        // Both shader properties share one resource type. Returning true ends the request here, so
        // the base adds nothing to the list.
        if (name == "Shader" || name == "Line Shader") {
            request.m_allowedResourceTypes.push_back(kUberShaderResourceType);
            return true;
        }
        if (name == "Colour Texture") {
            request.m_allowedResourceTypes.push_back(kImageResourceType);
            return true;
        }
    }
    return FXBase::GlobalMaterialNode::DescribeProperty(request);
}

} // namespace Tessarine::FwdFX
