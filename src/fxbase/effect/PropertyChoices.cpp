/*
 * Shared helpers with which node types answer the editor's questions about a property. IsFor and
 * Asks match a request to a property, and the Answer functions fill in the request and return true
 * only when they handled its code. A false result leaves the request untouched, so the caller can
 * go on to its base class.
 */
#include "fxbase/effect/PropertyChoices.h"

#include "fxbase/property/Property.h"

#include <string>

namespace Tessarine::FXBase {

bool PropertyChoices::IsFor(const PropertyRequest& request, const char* name)
{
    // A request without a property matches no name.
    return request.m_property && request.m_property->GetName() == name;
}

bool PropertyChoices::Asks(const PropertyRequest& request, int32_t code, const char* name)
{
    return request.m_code == code && IsFor(request, name);
}

void PropertyChoices::Append(PropertyRequest& request, const PropertyChoice* choices, size_t count, bool numbered)
{
    for (size_t i = 0; i < count; ++i) {
        PropertyListEntry entry;
        entry.m_value = choices[i].m_value;
        // Without numbering, m_text keeps its default and only the display text is filled.
        if (numbered) entry.m_text = std::to_string(choices[i].m_value);
        entry.m_displayText = choices[i].m_text;
        request.m_listEntries.push_back(entry);
    }
}

bool PropertyChoices::AnswerDropDown(PropertyRequest& request, const PropertyChoice* choices, size_t count)
{
    if (request.m_code == PropertyRequest::REQUEST_LIST_ENTRIES) {
        Append(request, choices, count);
        return true;
    }
    // A drop-down takes two requests, one for the entries and one for the widget kind; other codes
    // return false.
    return AnswerWidget(request, PropertyRequest::WIDGET_DROPDOWN);
}

bool PropertyChoices::AnswerWidget(PropertyRequest& request, int32_t widgetKind)
{
    if (request.m_code != PropertyRequest::REQUEST_WIDGET_KIND) return false;
    request.m_widgetKind = widgetKind;
    return true;
}

} // namespace Tessarine::FXBase
