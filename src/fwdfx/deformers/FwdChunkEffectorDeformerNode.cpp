/*
 * Hides the properties of three groups by group name and leaves other requests to the base
 * deformer.
 */
#include "fwdfx/deformers/FwdChunkEffectorDeformerNode.h"

#include "fxbase/application/PropertyRequest.h"
#include "fxbase/property/Property.h"
#include "fxbase/property/PropertyGroup.h"

namespace Tessarine::FwdFX {

bool FwdChunkEffectorDeformerNode::DescribeProperty(FXBase::PropertyRequest& request)
{
    if (request.m_code == FXBase::PropertyRequest::REQUEST_VISIBLE && request.m_property) {
        const FXBase::PropertyGroup* group = request.m_property->GetParentGroup();
        // A property without a parent group gets an empty name, matches none of the three and
        // keeps the base's answer.
        const std::string name = group ? group->GetName() : std::string();
        if (name == "Transform" || name == "Inherit Transform Channels" || name == "Falloff") {
            request.m_visible = false;
            return true;
        }
    }
    return FwdBaseObjectDeformerNode::DescribeProperty(request);
}

} // namespace Tessarine::FwdFX
