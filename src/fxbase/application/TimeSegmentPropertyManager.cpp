#include "fxbase/application/TimeSegmentPropertyManager.h"

#include "fxbase/application/PropertyRequest.h"

namespace Tessarine::FXBase {

bool TimeSegmentPropertyManager::DescribeProperty(PropertyRequest& request)
{
    if (request.m_request != PropertyRequest::REQUEST_WIDGET) return PropertyManager::DescribeProperty(request);
    request.m_widget = PropertyRequest::WIDGET_TIME;
    return true;
}

} // namespace Tessarine::FXBase
