/*
 * Answers property requests for wide-angle cameras from three sources: a fixed table of clip
 * ranges, the caller's enable rules, and the caller's answer table for other request codes. A true
 * result means the request was filled in; false leaves it to the caller.
 */
#include "fwdfx/cameras/WideAngleCameraAnswers.h"

#include "fwdfx/base/FwdBaseNode.h"
#include "fxbase/application/PropertyRequest.h"
#include "fxbase/property/Property.h"
#include "fxbase/property/PropertyGroup.h"
#include "fxbase/property/PropertyNumber.h"

#include <cmath>
#include <string>

namespace Tessarine::FwdFX {

namespace {

struct Range {
    const char* m_name;
    float m_min, m_max;
};
const Range kRanges[] = {{"Near Clip", 0.0001f, 10000.0f}, {"Far Clip", 0.0001f, 100000.0f}};

} // namespace

bool DescribeWideAngleProperty(FwdBaseNode& node, FXBase::PropertyRequest& request,
                               const std::vector<PropertyAnswer>& table,
                               const std::vector<WideAngleEnableRule>& rules)
{
    using FXBase::PropertyRequest;
    const FXBase::Property* property = request.m_property;
    const FXBase::PropertyGroup* group = property ? property->GetParentGroup() : nullptr;
    // Only properties in the "Attributes" group are answered, so one of the same name elsewhere
    // gets false.
    if (!property || !group || group->GetName() != "Attributes") return false;
    const std::string& name = property->GetName();
    switch (request.m_code) {
    case PropertyRequest::REQUEST_RANGE:
        for (const Range& range : kRanges) {
            if (name != range.m_name) continue;
            request.m_rangeMin = range.m_min;
            request.m_rangeMax = range.m_max;
            return true;
        }
        // Range and enabled requests that find no match end here or below without consulting the
        // answer table.
        return false;
    case PropertyRequest::REQUEST_ENABLED:
        for (const WideAngleEnableRule& rule : rules) {
            if (name != rule.m_name) continue;
            // Read from the property: its bound field is only refreshed when
            // the properties are evaluated.
            const auto* on = dynamic_cast<const FXBase::PropertyNumber*>(node.FindProperty("Attributes", rule.m_switch));
            // A switch that is missing or not a number property counts as 0, which disables a
            // property whose rule value is negative.
            const float value = on ? on->GetChannelValue(0) : 0.0f;
            // Rounding makes the comparison whole: 4.6 matches a rule value of 5, while 5.5
            // becomes 6 and does not.
            request.m_enabled = rule.m_value < 0 ? value != 0.0f : std::lround(value) == rule.m_value;
            return true;
        }
        return false;
    default: return AnswerFromTable(request, table);
    }
}

} // namespace Tessarine::FwdFX
