#pragma once
// Reading the small time and date texts of the built-in node types
// ("hh:mm:ss", "day.month.year"): fields split at a separator and the
// leading decimal integer of a field.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace Tessarine::FXBase {

class Property;

class TextFields {
public:
    // A string property's value as it stands (other kinds: their text).
    static std::string PropertyText(const Property* property);
    // At most maxFields fields; an empty text has none. Empty fields between
    // separators count.
    static std::vector<std::string> Split(const std::string& text, char separator, size_t maxFields);
    // The field's leading decimal integer with an optional sign after
    // leading blanks, 0 when there is none; very long numbers saturate at
    // +-999,999,999 so that the callers' products cannot overflow.
    static int64_t LeadingInteger(const std::string& field);
    // Field index of the list as an integer, 0 when missing.
    static int64_t IntegerAt(const std::vector<std::string>& fields, size_t index);
};

} // namespace Tessarine::FXBase
