/*
 * Looks a property up by name in a table of rows and copies the part the request asks for, be it
 * widget, choices or resource types, from the matching row into the request.
 */
#include "fwdfx/base/PropertyAnswers.h"

#include "fxbase/application/PropertyRequest.h"
#include "fxbase/property/Property.h"

#include <iterator>
#include <string>

namespace Tessarine::FwdFX {

// Built at start-up, so a static table in another source file must not count on these being filled
// before it.
const std::vector<PropertyChoice> kBlendModeChoices(std::begin(kBlendModes), std::end(kBlendModes));
const std::vector<PropertyChoice> kUpdateTimeModeChoices(std::begin(kUpdateTimeModes), std::end(kUpdateTimeModes));

bool AnswerFromTable(FXBase::PropertyRequest& request, const std::vector<PropertyAnswer>& table)
{
    using FXBase::PropertyRequest;
    if (!request.m_property) return false;
    const std::string& name = request.m_property->GetName();
    for (const PropertyAnswer& answer : table) {
        // The first row with the name decides: when its field for this request is empty, the
        // answer is false and the request stays untouched, even if a later row repeats the name.
        if (name != answer.m_name) continue;
        switch (request.m_code) {
        case PropertyRequest::REQUEST_WIDGET_KIND:
            if (answer.m_widgetKind == PropertyRequest::WIDGET_NONE) return false;
            request.m_widgetKind = answer.m_widgetKind;
            return true;
        case PropertyRequest::REQUEST_LIST_ENTRIES:
            if (answer.m_choices.empty()) return false;
            request.m_listEntries.clear();
            FXBase::PropertyChoices::Append(request, answer.m_choices.data(), answer.m_choices.size(), true);
            return true;
        case PropertyRequest::REQUEST_RESOURCE_TYPES:
            if (answer.m_resourceTypes.empty()) return false;
            request.m_allowedResourceTypes.assign(answer.m_resourceTypes.begin(), answer.m_resourceTypes.end());
            return true;
        default: return false;
        }
    }
    return false;
}

} // namespace Tessarine::FwdFX
