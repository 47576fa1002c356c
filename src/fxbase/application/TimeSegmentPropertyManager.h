#pragma once
// The property manager of a time segment's editable times: every property
// asks for the time widget.

#include "fxbase/property/PropertyManager.h"

namespace Tessarine::FXBase {

class TimeSegmentPropertyManager : public PropertyManager {
public:
    bool DescribeProperty(PropertyRequest& request) override;
};

} // namespace Tessarine::FXBase
