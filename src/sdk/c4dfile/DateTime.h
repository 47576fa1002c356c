#pragma once

#include "sdk/c4dfile/GeString.h"

#include <cstdint>

namespace Tessarine::c4dfile {

class HyperFile;

// A calendar date and time of day. There is no year 0: year -1 directly
// precedes year 1. A new value is 2000-01-01 00:00:00.
struct DateTimeValue {
    std::int32_t year = 2000;
    std::int32_t month = 1;
    std::int32_t day = 1;
    std::int32_t hour = 0;
    std::int32_t minute = 0;
    std::int32_t second = 0;

    // Julian-style day number (2440588.0 is 1970-01-01 00:00:00), the
    // fraction the time of day; Gregorian from 1582-10-15, Julian before.
    static double ToDayNumber(const DateTimeValue& value);
    static DateTimeValue FromDayNumber(double dayNumber);

    // True when any field differs; a null operand counts as not different.
    static bool IsDifferent(const DateTimeValue* a, const DateTimeValue* b);
    // The date part and/or the time part of the source.
    void CopyParts(const DateTimeValue& source, bool copyDate, bool copyTime);
};

using DateRecord = DateTimeValue;

bool UtcToLocal(const DateTimeValue& utc, DateTimeValue& local);
bool LocalToUtc(const DateTimeValue& local, DateTimeValue& utc);
void CurrentLocalDateTime(DateTimeValue* out);
bool CurrentUtcDateTime(DateTimeValue& out);
bool IsLeapYear(std::int32_t year);
// 0 Monday ... 6 Sunday; -1 for a month outside 1..12 or a year outside 1700..2299.
std::int32_t DayOfWeek(std::int32_t year, std::int32_t month, std::int32_t day);
GeString FormatDateTime(const DateTimeValue& value, const char* format);
// Cleared, then filled by the system's generator (left zero on failure).
void NewUniqueId(std::uint8_t id[16]);

// The date-time custom data (id 1009398) of a document parameter.
DateTimeValue* NewDateTimeValue();
void DeleteDateTimeValue(DateTimeValue* value);
bool CopyDateTimeValue(const DateTimeValue* source, DateTimeValue* destination);
bool ReadDateTimeValue(DateTimeValue& value, HyperFile& file);
bool WriteDateTimeValue(const DateTimeValue& value, HyperFile& file);

inline constexpr std::int32_t kDateTimeDataId = 1009398;

} // namespace Tessarine::c4dfile
