/*
 * Answers widget-kind requests for the two bone switches with a checkbox and leaves other requests
 * to the base modifier.
 */
#include "fwdfx/rigs/FwdIKChainNode.h"

#include "fxbase/application/PropertyRequest.h"
#include "fxbase/property/Property.h"

namespace Tessarine::FwdFX {

bool FwdIKChainNode::DescribeProperty(FXBase::PropertyRequest& request)
{
    // The switches the bones carry show as checkboxes here too.
    if (request.m_code == FXBase::PropertyRequest::REQUEST_WIDGET_KIND && request.m_property &&
        (request.m_property->GetName() == "Active" || request.m_property->GetName() == "Weightmap Only")) {
        request.m_widgetKind = FXBase::PropertyRequest::WIDGET_CHECKBOX;
        return true;
    }
    // Also reached when the request carries no property, as the null test precedes the name test.
    return FwdBaseModifier::DescribeProperty(request);
}

} // namespace Tessarine::FwdFX
