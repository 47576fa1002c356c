/*
 * Answers the widget-kind request with the time widget, whichever property asks, and passes other
 * requests to the base manager.
 */
#include "fxbase/application/TimeSegmentPropertyManager.h"

#include "fxbase/application/PropertyRequest.h"

namespace Tessarine::FXBase {

bool TimeSegmentPropertyManager::DescribeProperty(PropertyRequest& request)
{
    if (request.m_code != PropertyRequest::REQUEST_WIDGET_KIND) return PropertyManager::DescribeProperty(request);
    request.m_widgetKind = PropertyRequest::WIDGET_TIME;
    return true;
}

} // namespace Tessarine::FXBase
