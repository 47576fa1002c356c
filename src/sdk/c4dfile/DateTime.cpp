/*
 * Converts calendar dates to and from a fractional day number, shifts them between UTC and local
 * time, and formats them. A whole day number is midnight and the fraction is the time of day, so
 * 2440588.5 is noon on 1 January 1970. UtcToLocal calculates with that number, while LocalToUtc
 * only checks its range with it and leaves the conversion to mktime and gmtime_r. The time zone is
 * process-wide state that tzset loads.
 */
#include "sdk/c4dfile/DateTime.h"

#include "sdk/c4dfile/ValueSupport.h"

#include <cmath>
#include <cstring>
#include <ctime>
#include <new>
#include <uuid/uuid.h>

namespace Tessarine::c4dfile {

namespace {

using detail::TruncateToInt32;

constexpr double kTenthOfSecond = 1.1574074074074074e-6;
// Limits for LocalToUtc on the scale of ToDayNumber: about 02:00:01 on 1 January 1970, and below
// it 19:00 on 18 January 2038.
constexpr double kFirstUtcDay = 2440588.0833449075;
constexpr double kLastUtcDay = 2465442.7916666665;

DateTimeValue ConvertDayNumber(double dayNumber)
{
    DateTimeValue out;
    const std::int32_t z = TruncateToInt32(dayNumber);
    const double f = dayNumber - z;
    double a = z;
    // From 15 October 1582 on, the century leap days the Gregorian calendar drops are added back,
    // so the steps below can count in years of 365.25 days. For 2440588, alpha is 15 and a is
    // 2440588 + 1 + 15 - 3 = 2440601.
    if (dayNumber >= 2299161.0) {
        const std::int32_t alpha = TruncateToInt32((dayNumber - 1867216.0 - 0.25) / 36524.25);
        a = static_cast<double>(z) + 1 + alpha - TruncateToInt32(alpha * 0.25);
    }
    const double b = a + 1524;
    // Continuing with 2440588: b is 2442125, c 6685, d 2441696 and e 14. b - d is 429, less 428
    // leaves day 1; month 13 wraps to 1, and the year is 6685 - 4715 = 1970.
    const std::int32_t c = TruncateToInt32((b - 2439870 - 122.1) / 365.25 + 6680);
    const double d = 365.0 * c + TruncateToInt32(0.25 * c);
    const std::int32_t e = TruncateToInt32((b - d) / 30.6001);
    out.day = TruncateToInt32(b - d - TruncateToInt32(30.6001 * e));
    out.month = e - 1;
    if (out.month > 12) out.month -= 12;
    out.year = c - 4715;
    if (out.month > 2) out.year -= 1;
    // There is no year 0: the year before 1 is -1, which ToDayNumber undoes by adding 1.
    if (out.year <= 0) out.year -= 1;
    out.hour = TruncateToInt32(f * 24);
    out.minute = TruncateToInt32((f * 24 - out.hour) * 60);
    out.second = TruncateToInt32(((f * 24 - out.hour) * 60 - out.minute) * 60 + 0.5);
    return out;
}

// A daylight value of -1 lets mktime determine whether daylight time holds, while 0 and 1 assert
// it.
std::tm ToTimeRecord(const DateTimeValue& value, int daylight)
{
    std::tm record{};
    record.tm_year = value.year - 1900;
    record.tm_mon = value.month - 1;
    record.tm_mday = value.day;
    record.tm_hour = value.hour;
    record.tm_min = value.minute;
    record.tm_sec = value.second;
    record.tm_isdst = daylight;
    return record;
}

} // namespace

double DateTimeValue::ToDayNumber(const DateTimeValue& value)
{
    double jy = value.year;
    if (value.year < 0) jy += 1;
    double jm = 0;
    // January and February count as the last months of the year before, which puts the leap day at
    // the end of the counted year.
    if (value.month > 2) {
        jm = static_cast<double>(value.month) + 1;
    } else {
        jy -= 1;
        jm = static_cast<double>(value.month) + 13;
    }
    double jul = TruncateToInt32(std::floor(365.25 * jy) + std::floor(30.6001 * jm) + value.day + 1720995.0);
    // Grows with the date: 15 October 1582 gives 15 + 31 * (10 + 12 * 1582) = 588829, the first
    // date to get the Gregorian correction.
    const double gregorianTest = value.day + 31.0 * (value.month + 12.0 * value.year);
    if (gregorianTest >= 588829.0) {
        const std::int32_t ja = TruncateToInt32(0.01 * jy);
        jul += 2 - static_cast<double>(ja) + TruncateToInt32(0.25 * ja);
    }
    return jul + ((value.second / 60.0 + value.minute) / 60.0 + value.hour) / 24.0;
}

DateTimeValue DateTimeValue::FromDayNumber(double dayNumber)
{
    if (!std::isfinite(dayNumber)) return DateTimeValue();
    DateTimeValue out = ConvertDayNumber(dayNumber);
    // Rounding can give second 60. Adding 0.1 s carries 59.95 s into the next minute, whereas 59.7
    // s still rounds to 60 and is held at 59.
    if (out.second >= 60) {
        out = ConvertDayNumber(dayNumber + kTenthOfSecond);
        if (out.second > 59) out.second = 59;
    }
    return out;
}

bool DateTimeValue::IsDifferent(const DateTimeValue* a, const DateTimeValue* b)
{
    if (!a || !b) return false;
    return a->year != b->year || a->month != b->month || a->day != b->day || a->hour != b->hour
           || a->minute != b->minute || a->second != b->second;
}

void DateTimeValue::CopyParts(const DateTimeValue& source, bool copyDate, bool copyTime)
{
    if (copyDate) {
        year = source.year;
        month = source.month;
        day = source.day;
    }
    if (copyTime) {
        hour = source.hour;
        minute = source.minute;
        second = source.second;
    }
}

bool UtcToLocal(const DateTimeValue& utc, DateTimeValue& local)
{
    tzset();
    const double dayNumber = DateTimeValue::ToDayNumber(utc);
    double hours = static_cast<double>(timezone) / 3600.0;
    // mktime takes the UTC fields as local time here; apart from the failure check, only the
    // daylight flag and offset it fills in are used.
    std::tm record = ToTimeRecord(utc, -1);
    if (std::mktime(&record) == static_cast<std::time_t>(-1)) {
        detail::ReportValueFailure(484, detail::kTimeSource);
        local = utc;
        return false;
    }
    // Daylight time: the record's own offset east of UTC replaces the
    // standard one.
    if (record.tm_isdst > 0) hours += (-static_cast<double>(record.tm_gmtoff) - static_cast<double>(timezone)) / 3600.0;
    // hours counts west of UTC, hence the subtraction. One hour east in daylight time, timezone is
    // -3600 and tm_gmtoff 7200, so hours goes from -1 to -2 and two hours are added.
    local = DateTimeValue::FromDayNumber(dayNumber - hours / 24.0);
    return true;
}

bool LocalToUtc(const DateTimeValue& local, DateTimeValue& utc)
{
    tzset();
    const double dayNumber = DateTimeValue::ToDayNumber(local);
    if (!(dayNumber >= kFirstUtcDay && dayNumber <= kLastUtcDay)) {
        utc = local;
        return false;
    }
    // Daylight time is tried first, so an hour that occurs twice in autumn is read as daylight
    // time. If mktime moves the hour, standard time is tried on a fresh record, because mktime
    // rewrites its argument.
    std::tm record = ToTimeRecord(local, 1);
    std::time_t seconds = std::mktime(&record);
    if (record.tm_hour != local.hour || seconds < 0) {
        record = ToTimeRecord(local, 0);
        seconds = std::mktime(&record);
    }
    std::tm broken{};
    if (seconds == static_cast<std::time_t>(-1) || !gmtime_r(&seconds, &broken)) {
        detail::ReportValueFailure(417, detail::kTimeSource);
        utc = local;
        return false;
    }
    utc.year = broken.tm_year + 1900;
    utc.month = broken.tm_mon + 1;
    utc.day = broken.tm_mday;
    utc.hour = broken.tm_hour;
    utc.minute = broken.tm_min;
    utc.second = broken.tm_sec;
    return true;
}

void CurrentLocalDateTime(DateTimeValue* out)
{
    if (!out) return;
    tzset();
    const std::time_t now = std::time(nullptr);
    std::tm record{};
    if (!localtime_r(&now, &record)) return;
    out->year = record.tm_year + 1900;
    out->month = record.tm_mon + 1;
    out->day = record.tm_mday;
    out->hour = record.tm_hour;
    out->minute = record.tm_min;
    out->second = record.tm_sec;
}

bool CurrentUtcDateTime(DateTimeValue& out)
{
    // Going through local time subjects the result to LocalToUtc's limits; on false, out holds the
    // local time.
    DateTimeValue local;
    CurrentLocalDateTime(&local);
    return LocalToUtc(local, out);
}

bool IsLeapYear(std::int32_t year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

// Gives 0 for Monday to 6 for Sunday, and -1 for a month outside 1 to 12 or a year outside 1700 to
// 2299. For 1 January 2000, f is 6 + 1 - 1 = 6, and (6 + 6) % 7 = 5, a Saturday.
std::int32_t DayOfWeek(std::int32_t year, std::int32_t month, std::int32_t day)
{
    static constexpr std::int32_t kMonthTerms[12] = {6, 2, 2, 5, 0, 3, 5, 1, 4, 6, 2, 4};
    if (month < 1 || month > 12) return -1;
    std::int32_t century = 0;
    if (year >= 1700 && year <= 1799) century = 5;
    else if (year >= 1800 && year <= 1899) century = 3;
    else if (year >= 1900 && year <= 1999) century = 1;
    else if (year >= 2000 && year <= 2099) century = 0;
    else if (year >= 2100 && year <= 2199) century = -2;
    else if (year >= 2200 && year <= 2299) century = -4;
    else return -1;
    // Within a century weekdays repeat every 28 years, since 28 + 28 / 4 = 35 is a multiple of 7.
    const std::int32_t y = (year % 100) % 28;
    // The day comes from a file: keep the sum in range.
    const std::int64_t dayTerm = day % 7;
    std::int64_t f = y + kMonthTerms[month - 1] + y / 4 + dayTerm;
    if (IsLeapYear(year) && month <= 2) f -= 1;
    f += century;
    return static_cast<std::int32_t>(((f % 7 + 7) % 7 + 6) % 7);
}

GeString FormatDateTime(const DateTimeValue& value, const char* format)
{
    if (!format) return GeString();
    std::tm record = ToTimeRecord(value, 0);
    // strftime counts from Sunday as 0, so 6 becomes 0; the -1 of an unsupported date also becomes
    // 0.
    record.tm_wday = (DayOfWeek(value.year, value.month, value.day) + 1) % 7;
    char text[512];
    const std::size_t written = std::strftime(text, sizeof text, format, &record);
    // strftime returns 0 when the text does not fit, and terminating at index 0 then yields an
    // empty string.
    text[written < sizeof text ? written : sizeof text - 1] = 0;
    return GeString(text, EncodingCodePage);
}

void NewUniqueId(std::uint8_t id[16])
{
    std::memset(id, 0, 16);
    uuid_t fresh;
    uuid_generate(fresh);
    std::memcpy(id, fresh, 16);
}

DateTimeValue* NewDateTimeValue() { return detail::NewValueObject<DateTimeValue>(); }

void DeleteDateTimeValue(DateTimeValue* value) { detail::DeleteValueObject(value); }

bool CopyDateTimeValue(const DateTimeValue* source, DateTimeValue* destination)
{
    if (!source || !destination) return false;
    *destination = *source;
    return true;
}

} // namespace Tessarine::c4dfile
