/*
 * Answers the widget question for properties in a group named "Colour" with the colour widget and
 * passes other requests to the base class.
 */
#include "fwdfx/fields/FwdFieldRenderNode.h"

#include "fxbase/property/Property.h"
#include "fxbase/property/PropertyGroup.h"

namespace Tessarine::FwdFX {

bool FwdFieldRenderNode::DescribeProperty(FXBase::PropertyRequest& request)
{
    // The parent group can be null, so it is tested before its name.
    if (request.m_code == FXBase::PropertyRequest::REQUEST_WIDGET_KIND && request.m_property
        && request.m_property->GetParentGroup() && request.m_property->GetParentGroup()->GetName() == "Colour") {
        request.m_widgetKind = FXBase::PropertyRequest::WIDGET_COLOUR;
        return true;
    }
    return FwdBaseNode::DescribeProperty(request);
}

} // namespace Tessarine::FwdFX
