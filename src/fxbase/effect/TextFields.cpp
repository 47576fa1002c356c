/*
 * Cuts short texts into fields and reads numbers from them without ever failing: missing or
 * malformed parts count as 0.
 */
#include "fxbase/effect/TextFields.h"

#include "fxbase/property/PropertyString.h"

#include <algorithm>

namespace Tessarine::FXBase {

std::vector<std::string> TextFields::Split(const std::string& text, char separator, size_t maxFields)
{
    std::vector<std::string> fields;
    // Without this return an empty text would give one empty field instead of none.
    if (text.empty()) return fields;
    size_t start = 0;
    // Text beyond the last allowed field is dropped, not joined to it: "1:2:3:4" with a limit of 3
    // gives "1", "2", "3". A trailing separator yields an empty last field, if the limit allows.
    while (fields.size() < maxFields) {
        const size_t end = text.find(separator, start);
        fields.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return fields;
}

int64_t TextFields::LeadingInteger(const std::string& field)
{
    constexpr int64_t kLimit = 999999999;
    size_t i = 0;
    while (i < field.size() && (field[i] == ' ' || field[i] == '\t')) ++i;
    bool negative = false;
    if (i < field.size() && (field[i] == '-' || field[i] == '+')) negative = field[i++] == '-';
    int64_t value = 0;
    // Reading stops at the first other character, so " -12abc" gives -12. Once the limit is
    // reached, further digits are skipped but still consumed.
    for (; i < field.size() && field[i] >= '0' && field[i] <= '9'; ++i)
        if (value < kLimit) value = std::min<int64_t>(value * 10 + (field[i] - '0'), kLimit);
    return negative ? -value : value;
}

std::string TextFields::PropertyText(const Property* property)
{
    std::string text;
    if (!property) return text;
    // The stored string is returned directly, bypassing the text form that ToString makes for
    // other kinds.
    if (property->GetPropertyType() == Property::KIND_STRING) return static_cast<const PropertyString*>(property)->GetValue();
    property->ToString(text);
    return text;
}

int64_t TextFields::IntegerAt(const std::vector<std::string>& fields, size_t index)
{
    return index < fields.size() ? LeadingInteger(fields[index]) : 0;
}

} // namespace Tessarine::FXBase
