/*
 * Parses date and time text by a strptime-style format into a struct tm. ParseDateTime checks its
 * arguments and gives a fresh DateParser the caller's tm; Parse walks the format, Convert handles
 * one conversion and calls Parse again for composites such as %T. The helpers that read text share
 * one convention: they return the position after what they matched, or null for no match, and null
 * ends the whole parse. Fields are stored as they are read, so a failed parse can leave the tm
 * partly changed, and fields the format does not name keep their values.
 */
#include "core/system/StringUtils.h"

#include "core/system/LogMessage.h"

#include <cstring>

namespace Tessarine::Core {

namespace {

const char* const kSource = "System\\DateTime";

// The index is the tm_wday value, Sunday being 0. MatchName relies on the first three letters
// being unique within each table.
const char* const kWeekdays[7] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};
const char* const kMonths[12] = {"January", "February", "March",     "April",   "May",      "June",
                                 "July",    "August",   "September", "October", "November", "December"};

inline bool IsSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
inline bool IsDigit(char c) { return c >= '0' && c <= '9'; }
inline char FoldLower(char c) { return (c >= 'A' && c <= 'Z') ? char(c + 32) : c; }

const char* SkipSpace(const char* text)
{
    while (IsSpace(*text)) ++text;
    return text;
}

// The first n characters of word at text, ignoring ASCII case; the position after them.
const char* MatchNoCase(const char* text, const char* word, size_t n)
{
    for (size_t i = 0; i < n; ++i)
        if (text[i] == '\0' || FoldLower(text[i]) != FoldLower(word[i])) return nullptr;
    return text + n;
}

// Full names first, then their three-letter forms.
const char* MatchName(const char* text, const char* const* names, int count, int& index)
{
    // Length 0 stands for the whole name. Trying "Mon" before "Monday" would stop after three
    // letters and leave "day" to fail against the format.
    for (size_t length : {size_t(0), size_t(3)}) {
        for (int i = 0; i < count; ++i) {
            const char* end = MatchNoCase(text, names[i], length ? length : std::strlen(names[i]));
            if (end) {
                index = i;
                return end;
            }
        }
    }
    return nullptr;
}

// Reads at most as many digits as the maximum has; fails outside [low, high].
const char* ReadNumber(const char* text, int low, int high, int& value)
{
    // The digit limit comes from high: 31 gives two digits and 9999 four, so "20240131" under
    // %Y%m%d splits into 2024, 01 and 31 without separators.
    int digits = 1;
    for (int m = high; m >= 10; m /= 10) ++digits;
    if (!IsDigit(*text)) return nullptr;
    int v = 0;
    for (int n = 0; n < digits && IsDigit(*text); ++n) v = v * 10 + (*text++ - '0');
    if (v < low || v > high) return nullptr;
    value = v;
    return text;
}

const char* MatchExact(const char* text, const char* word)
{
    const size_t n = std::strlen(word);
    return std::strncmp(text, word, n) == 0 ? text + n : nullptr;
}

class DateParser {
public:
    explicit DateParser(struct tm* time) : m_time(time) {}

    const char* Parse(const char* text, const char* format)
    {
        while (*format != '\0') {
            const char f = *format;
            // White space in the format matches a run of any length in the text, even none.
            if (IsSpace(f)) {
                text = SkipSpace(text);
                ++format;
                continue;
            }
            if (f != '%') {
                if (*text != f) return nullptr;
                ++text;
                ++format;
                continue;
            }
            ++format;
            // The E and O modifiers are accepted and ignored: %Ey reads as %y.
            if (*format == 'E' || *format == 'O') ++format;
            if (*format == '\0') return nullptr;
            text = Convert(text, *format++);
            if (!text) return nullptr;
        }
        return text;
    }

private:
    const char* Convert(const char* text, char conversion)
    {
        tm& t = *m_time;
        int v = 0;
        switch (conversion) {
        case '%': return *text == '%' ? text + 1 : nullptr;
        case 'a':
        case 'A': return Name(text, kWeekdays, 7, t.tm_wday);
        case 'b':
        case 'B':
        case 'h': return Name(text, kMonths, 12, t.tm_mon);
        case 'd':
        case 'e': return Number(text, 1, 31, t.tm_mday);
        case 'H':
        case 'k': return Number(text, 0, 23, t.tm_hour);
        case 'I':
        case 'l':
            text = Number(text, 1, 12, t.tm_hour);
            // 12 becomes 0 so that %p can add 12 for PM: 12 AM ends as 0, 12 PM as 12 and 3 PM as
            // 15.
            if (text && t.tm_hour == 12) t.tm_hour = 0;
            return text;
        case 'M': return Number(text, 0, 59, t.tm_min);
        case 'S': return Number(text, 0, 61, t.tm_sec);
        case 'm': return Number(text, 1, 12, t.tm_mon, -1);
        case 'j': return Number(text, 1, 366, t.tm_yday, -1);
        case 'Y': return Number(text, 0, 9999, t.tm_year, -1900);
        case 'w': return Number(text, 0, 6, t.tm_wday);
        case 'u':
            text = Number(text, 1, 7, t.tm_wday);
            if (text && t.tm_wday == 7) t.tm_wday = 0;
            return text;
        case 'y':
            if (!(text = ReadNumber(text, 0, 99, v))) return nullptr;
            m_yearInCentury = v;
            // Without %C, 68 means 2068 and 69 means 1969. With %C read before as 19, 85 gives
            // 1985, stored as 85 because tm_year counts from 1900.
            t.tm_year = (m_century >= 0 ? m_century * 100 + v : (v < 69 ? 2000 + v : 1900 + v)) - 1900;
            return text;
        case 'C':
            if (!(text = ReadNumber(text, 0, 99, v))) return nullptr;
            m_century = v;
            // %C and %y work in either order by way of the two remembered halves; alone, 20 gives
            // the year 2000, stored as 100.
            t.tm_year = v * 100 + (m_yearInCentury >= 0 ? m_yearInCentury : 0) - 1900;
            return text;
        case 'p': {
            const char* end = MatchNoCase(text, "AM", 2);
            const bool pm = !end && (end = MatchNoCase(text, "PM", 2)) != nullptr;
            if (!end || t.tm_hour > 11) return nullptr;
            if (pm) t.tm_hour += 12;
            return end;
        }
        case 'D':
        case 'x': return Parse(text, "%m/%d/%y");
        case 'F': return Parse(text, "%Y-%m-%d");
        case 'R': return Parse(text, "%H:%M");
        case 'T':
        case 'X': return Parse(text, "%H:%M:%S");
        case 'r': return Parse(text, "%I:%M:%S %p");
        case 'c': return Parse(text, "%x %X");
        case 'U':
        case 'W':
        // Week numbers and, below, week-based years are checked for range and then dropped.
        case 'V': return ReadNumber(text, 0, 53, v);
        case 'g': return ReadNumber(text, 0, 99, v);
        case 'G': return ReadNumber(text, 0, 9999, v);
        case 'n':
        case 't': return SkipSpace(text);
        case 'Z':
            if (const char* end = MatchExact(text, "GMT")) {
                t.tm_isdst = 0;
                return end;
            }
            // Any other zone name is left unread and the conversion still succeeds.
            return text;
        case 'z': return Zone(SkipSpace(text));
        default: return nullptr;
        }
    }

    // The offset turns the written number into the tm's own count: month 1 is stored as 0, year
    // 2024 as 124.
    static const char* Number(const char* text, int low, int high, int& field, int offset = 0)
    {
        int value = 0;
        if ((text = ReadNumber(text, low, high, value))) field = value + offset;
        return text;
    }

    static const char* Name(const char* text, const char* const* names, int count, int& field)
    {
        int index = 0;
        if ((text = MatchName(text, names, count, index))) field = index;
        return text;
    }

    // A numeric offset or a zone name; the offset itself is not kept.
    const char* Zone(const char* text)
    {
        if (*text == '+' || *text == '-') {
            ++text;
            if (!IsDigit(text[0]) || !IsDigit(text[1])) return nullptr;
            text += 2;
            // Minutes may follow directly, after a colon or not at all: "+0530", "+05:30" and
            // "+05" all pass.
            const char* minutes = text[0] == ':' ? text + 1 : text;
            if (!IsDigit(minutes[0])) return text;
            if (!IsDigit(minutes[1])) return nullptr;
            if ((minutes[0] - '0') * 10 + (minutes[1] - '0') >= 60) return nullptr;
            return minutes + 2;
        }
        // Names come before single letters: otherwise "EST" would be taken as E with "ST" left
        // over.
        for (const char* name : {"GMT", "UT", "Z"})
            if (const char* end = MatchExact(text, name)) return end;
        static const char* const kZones[8] = {"EST", "CST", "MST", "PST", "EDT", "CDT", "MDT", "PDT"};
        for (int i = 0; i < 8; ++i) {
            if (const char* end = MatchExact(text, kZones[i])) {
                // The last four entries are the daylight-saving zones.
                m_time->tm_isdst = i >= 4;
                return end;
            }
        }
        const char c = *text;
        if ((c >= 'A' && c <= 'I') || (c >= 'L' && c <= 'Y')) return text + 1;
        return nullptr;
    }

    struct tm* m_time;
    int m_century = -1;      // from %C, -1 when none yet
    int m_yearInCentury = -1; // from %y, -1 when none yet
};

} // namespace

const char* ParseDateTime(const char* text, const char* format, struct tm* time)
{
    if (!text || !format || !time) {
        TESS_LOG(2, kSource, "text != 0 && format != 0 && time != 0") << "ParseDateTime: missing argument";
        return nullptr;
    }
    return DateParser(time).Parse(text, format);
}

} // namespace Tessarine::Core
