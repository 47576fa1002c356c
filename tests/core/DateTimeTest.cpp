/*
 * Runs ParseDateTime over a table of hand-written cases, then side by side with the platform's
 * strptime on generated and fixed texts. Both ways start from a tm whose nine int members hold one
 * marker value, so in the table a field written by mistake shows as plainly as a wrong one. The
 * comparison with strptime looks at the end pointers first and then at just the members listed for
 * the format, because the two parsers need not agree on the rest.
 */
#include "core/system/StringUtils.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <ctime>
#include <vector>

using namespace Tessarine::Core;

namespace {

using Field = int tm::*;
// One member and the raw number it should end up with. The numbers follow tm's own counting:
// months from 0 and years from 1900, so June 2003 is tm_mon 5 and tm_year 103.
struct Set {
    Field field;
    int value;
};

// Same order as kFieldNames: one index walks both arrays, so a member added or moved here needs
// its name added or moved there.
const Field kFields[] = {&tm::tm_sec,  &tm::tm_min,  &tm::tm_hour, &tm::tm_mday, &tm::tm_mon,
                         &tm::tm_year, &tm::tm_wday, &tm::tm_yday, &tm::tm_isdst};
const char* const kFieldNames[] = {"sec", "min", "hour", "mday", "mon", "year", "wday", "yday", "isdst"};
// No row of kDateCases expects 77, so a member that still holds it there was not written.
constexpr int kUntouched = 77;

tm Untouched()
{
    // The braces clear whatever tm holds beyond kFields, such as glibc's zone members, which the
    // loop does not reach.
    tm t{};
    for (Field f : kFields) t.*f = kUntouched;
    return t;
}

// A text may run on past its match, since consumed is the distance from its start to the returned
// pointer: "Thu," under %A gives 3. The fields are checked for failing rows too.
struct DateCase {
    const char* text;
    const char* format;
    int consumed; // -1: no match
    std::vector<Set> fields; // every other field keeps its value
};

// Each row lists the state at the end of the parse, whatever order the conversions came in. "0519"
// under "%y%C" must join both halves: 19 * 100 + 5 - 1900 = 5. A two-digit year alone turns over
// between 68 (2068, so 168) and 69 (1969, so 69). Numeric zones are read without a trace in the
// fields, so "+0200" moves no hour, while "EST" and "PDT" do set tm_isdst.
const DateCase kDateCases[] = {
    // The feed date form.
    {"Tue, 10 Jun 2003 04:00:00", "%a, %d %b %Y %H:%M:%S", 25,
     {{&tm::tm_wday, 2}, {&tm::tm_mday, 10}, {&tm::tm_mon, 5}, {&tm::tm_year, 103},
      {&tm::tm_hour, 4}, {&tm::tm_min, 0}, {&tm::tm_sec, 0}}},
    {"Tue, 10 Jun 2003 04:00:00 +0200 rest", "%a, %d %b %Y %H:%M:%S %z", 31,
     {{&tm::tm_wday, 2}, {&tm::tm_mday, 10}, {&tm::tm_mon, 5}, {&tm::tm_year, 103},
      {&tm::tm_hour, 4}, {&tm::tm_min, 0}, {&tm::tm_sec, 0}}},
    // Names: full first, then three letters, any case; English only.
    {"Thursday", "%a", 8, {{&tm::tm_wday, 4}}},
    {"Thu,", "%A", 3, {{&tm::tm_wday, 4}}},
    {"tUESDAY jUNE", "%a %B", 12, {{&tm::tm_wday, 2}, {&tm::tm_mon, 5}}},
    {"Sept", "%b", 3, {{&tm::tm_mon, 8}}},
    {"may", "%h", 3, {{&tm::tm_mon, 4}}},
    {"Dezember", "%b", -1, {}},
    {"Th", "%a", -1, {}},
    // White space in the format takes any run, none included.
    {"10   \t Jun", "%d %b", 10, {{&tm::tm_mday, 10}, {&tm::tm_mon, 5}}},
    {"10Jun", "%d %b", 5, {{&tm::tm_mday, 10}, {&tm::tm_mon, 5}}},
    {"a \t\nb", "a%nb", 5, {}},
    {"ab", "a%tb", 2, {}},
    {"50%", "%M%%", 3, {{&tm::tm_min, 50}}},
    {"50$", "%M%%", -1, {{&tm::tm_min, 50}}},
    {"10-06", "%d/%m", -1, {{&tm::tm_mday, 10}}}, // fields before a mismatch keep their new values
    {"anything", "", 0, {}},
    // Modifiers E and O are ignored.
    {"2003 07", "%EY %Od", 7, {{&tm::tm_year, 103}, {&tm::tm_mday, 7}}},
    // Numbers: at most the digits of the maximum, the range is checked.
    {"45", "%d", -1, {}},
    {"5x", "%e", 1, {{&tm::tm_mday, 5}}},
    {"0", "%d", -1, {}},
    {" 5", "%d", -1, {}},
    {"200306", "%Y%m", 6, {{&tm::tm_year, 103}, {&tm::tm_mon, 5}}},
    {"12345", "%Y", 4, {{&tm::tm_year, 1234 - 1900}}},
    {"0", "%Y", 1, {{&tm::tm_year, -1900}}},
    {"040506", "%H%M%S", 6, {{&tm::tm_hour, 4}, {&tm::tm_min, 5}, {&tm::tm_sec, 6}}},
    {"23", "%k", 2, {{&tm::tm_hour, 23}}},
    {"24", "%H", -1, {}},
    {"61", "%S", 2, {{&tm::tm_sec, 61}}},
    {"62", "%S", -1, {}},
    {"60", "%M", -1, {}},
    {"366", "%j", 3, {{&tm::tm_yday, 365}}},
    {"367", "%j", -1, {}},
    {"000", "%j", -1, {}},
    {"12", "%m", 2, {{&tm::tm_mon, 11}}},
    {"13", "%m", -1, {}},
    {"6", "%w", 1, {{&tm::tm_wday, 6}}},
    {"7", "%w", -1, {}},
    {"7", "%u", 1, {{&tm::tm_wday, 0}}},
    {"1", "%u", 1, {{&tm::tm_wday, 1}}},
    {"0", "%u", -1, {}},
    // 12-hour clock.
    {"12:30:00 AM", "%r", 11, {{&tm::tm_hour, 0}, {&tm::tm_min, 30}, {&tm::tm_sec, 0}}},
    {"12:30:00 PM", "%r", 11, {{&tm::tm_hour, 12}, {&tm::tm_min, 30}, {&tm::tm_sec, 0}}},
    {"01:05:09 pm", "%r", 11, {{&tm::tm_hour, 13}, {&tm::tm_min, 5}, {&tm::tm_sec, 9}}},
    {"7 am", "%l %p", 4, {{&tm::tm_hour, 7}}},
    {"11 PM", "%H %p", 5, {{&tm::tm_hour, 23}}},
    {"13 PM", "%H %p", -1, {{&tm::tm_hour, 13}}},
    {"11 XM", "%I %p", -1, {{&tm::tm_hour, 11}}},
    {"13", "%I", -1, {}},
    // Two-digit years and centuries.
    {"68", "%y", 2, {{&tm::tm_year, 168}}},
    {"69", "%y", 2, {{&tm::tm_year, 69}}},
    {"00", "%y", 2, {{&tm::tm_year, 100}}},
    {"1905", "%C%y", 4, {{&tm::tm_year, 5}}},
    {"2099", "%C%y", 4, {{&tm::tm_year, 199}}},
    {"0519", "%y%C", 4, {{&tm::tm_year, 5}}},
    {"20", "%C", 2, {{&tm::tm_year, 100}}},
    {"00 00", "%C %y", 5, {{&tm::tm_year, -1900}}},
    // Composite conversions.
    {"06/10/03", "%D", 8, {{&tm::tm_mon, 5}, {&tm::tm_mday, 10}, {&tm::tm_year, 103}}},
    {"06/10/70", "%x", 8, {{&tm::tm_mon, 5}, {&tm::tm_mday, 10}, {&tm::tm_year, 70}}},
    {"2003-06-10", "%F", 10, {{&tm::tm_year, 103}, {&tm::tm_mon, 5}, {&tm::tm_mday, 10}}},
    {"23:59", "%R", 5, {{&tm::tm_hour, 23}, {&tm::tm_min, 59}}},
    {"04:05:06", "%T", 8, {{&tm::tm_hour, 4}, {&tm::tm_min, 5}, {&tm::tm_sec, 6}}},
    {"04:05:06", "%X", 8, {{&tm::tm_hour, 4}, {&tm::tm_min, 5}, {&tm::tm_sec, 6}}},
    {"06/10/03  04:05:06", "%c", 18,
     {{&tm::tm_mon, 5}, {&tm::tm_mday, 10}, {&tm::tm_year, 103}, {&tm::tm_hour, 4}, {&tm::tm_min, 5},
      {&tm::tm_sec, 6}}},
    {"19 06/10/03", "%C %D", 11, {{&tm::tm_mon, 5}, {&tm::tm_mday, 10}, {&tm::tm_year, 3}}},
    // Week numbers are read and dropped.
    {"2003-W24-2", "%G-W%V-%u", 10, {{&tm::tm_wday, 2}}},
    {"03 53 00", "%g %U %W", 8, {}},
    {"54", "%W", -1, {}},
    // Zones.
    {"GMT", "%Z", 3, {{&tm::tm_isdst, 0}}},
    {"CEST", "%Z", 0, {}},
    {"CEST", "%ZCEST", 4, {}},
    {"+0200", "%z", 5, {}},
    {"  -05:30x", "%z", 8, {}},
    {"+02", "%z", 3, {}},
    {"+02:", "%z", 3, {}},
    {"Z", "%z", 1, {}},
    {"GMT", "%z", 3, {}},
    {"UT", "%z", 2, {}},
    {"EST", "%z", 3, {{&tm::tm_isdst, 0}}},
    {"PDT", "%z", 3, {{&tm::tm_isdst, 1}}},
    {"CDTX", "%z", 3, {{&tm::tm_isdst, 1}}},
    {"A", "%z", 1, {}},
    {"Y", "%z", 1, {}},
    {"J", "%z", -1, {}},
    {"Z", "%z", 1, {}},
    {"+0260", "%z", -1, {}},
    {"+123", "%z", -1, {}},
    {"+12:3", "%z", -1, {}},
    {"+1", "%z", -1, {}},
    {"0200", "%z", -1, {}},
    // Unknown or unfinished conversions.
    {"x", "%Q", -1, {}},
    {"x", "x%", -1, {}},
    {"x", "x%E", -1, {}},
};

TEST(DateTimeTest, Conversions)
{
    for (const DateCase& c : kDateCases) {
        // A fresh tm for each row, or a value left by the row before could pass for one this row
        // wrote.
        tm t = Untouched();
        const char* end = ParseDateTime(c.text, c.format, &t);
        if (c.consumed < 0)
            EXPECT_EQ(end, nullptr) << c.text << " / " << c.format;
        else
            EXPECT_EQ(end, c.text + c.consumed) << c.text << " / " << c.format;

        // Built from the same marker as the parsed tm, so members the row does not list must still
        // hold 77.
        tm expected = Untouched();
        for (const Set& s : c.fields) expected.*s.field = s.value;
        for (size_t i = 0; i < std::size(kFields); ++i)
            EXPECT_EQ(t.*kFields[i], expected.*kFields[i]) << c.text << " / " << c.format << ": " << kFieldNames[i];
    }
}

TEST(DateTimeTest, MissingArgumentsAreRefused)
{
    TessTest::LogCapture log(true);
    tm t = Untouched();
    EXPECT_EQ(ParseDateTime(nullptr, "%d", &t), nullptr);
    EXPECT_EQ(ParseDateTime("1", nullptr, &t), nullptr);
    EXPECT_EQ(ParseDateTime("1", "%d", nullptr), nullptr);
    // One record for each of the three refused calls.
    EXPECT_EQ(log.Count(2), 3u);
    // The first two calls did get a tm, and a refusal must leave it as it was.
    EXPECT_EQ(t.tm_mday, kUntouched);
}

// glibc's strptime, on the formats and texts where its rules and ours agree:
// zero-padded numbers, English names of the C locale, %p after %I.
struct PeerFormat {
    const char* format;
    // Members outside this list are not compared; glibc, for one, works out the weekday and day of
    // the year from a full date by itself.
    std::vector<Field> compared;
};

// Each format both writes the text through strftime and reads it back, so it has to mean the same
// to both. An empty list, as for the week-number format, leaves the end pointer as the only check.
const PeerFormat kPeerFormats[] = {
    {"%a, %d %b %Y %H:%M:%S",
     {&tm::tm_wday, &tm::tm_mday, &tm::tm_mon, &tm::tm_year, &tm::tm_hour, &tm::tm_min, &tm::tm_sec}},
    {"%A %B %d %Y", {&tm::tm_wday, &tm::tm_mon, &tm::tm_mday, &tm::tm_year}},
    {"%Y-%m-%d %H:%M:%S", {&tm::tm_year, &tm::tm_mon, &tm::tm_mday, &tm::tm_hour, &tm::tm_min, &tm::tm_sec}},
    {"%D %T", {&tm::tm_year, &tm::tm_mon, &tm::tm_mday, &tm::tm_hour, &tm::tm_min, &tm::tm_sec}},
    {"%F %R", {&tm::tm_year, &tm::tm_mon, &tm::tm_mday, &tm::tm_hour, &tm::tm_min}},
    {"%r", {&tm::tm_hour, &tm::tm_min, &tm::tm_sec}},
    {"%I%p %M", {&tm::tm_hour, &tm::tm_min}},
    {"%j %Y", {&tm::tm_yday, &tm::tm_year}},
    {"%y%m%d", {&tm::tm_year, &tm::tm_mon, &tm::tm_mday}},
    {"%C%y", {&tm::tm_year}},
    {"%u %w", {&tm::tm_wday}},
    {"%G-W%V-%g", {}},
    {"%x %X %z", {&tm::tm_year, &tm::tm_mon, &tm::tm_mday, &tm::tm_hour, &tm::tm_min, &tm::tm_sec}},
};

std::string Describe(const char* text, const char* format) { return std::string(text) + " / " + format; }

// Both parsers get the same text pointer, so their results can be compared as addresses. A failed
// ASSERT_EQ leaves this helper only; the caller goes on to its next text.
void ExpectAgreement(const char* text, const PeerFormat& f)
{
    tm ours = Untouched(), theirs = Untouched();
    const char* ourEnd = ParseDateTime(text, f.format, &ours);
    const char* theirEnd = strptime(text, f.format, &theirs);
    ASSERT_EQ(ourEnd, theirEnd) << Describe(text, f.format);
    // Both refused the text. What each wrote before giving up may differ, so the fields are left
    // alone.
    if (!ourEnd) return;
    for (Field field : f.compared) EXPECT_EQ(ours.*field, theirs.*field) << Describe(text, f.format);
}

TEST(DateTimePeerTest, AgreesWithGlibcStrptime)
{
    // Times spread over 1900 to 2099, every hour of the clock and day of the week.
    for (int i = 0; i < 600; ++i) {
        tm when{};
        // 121 is 17 weeks and 2 days, so the weekday moves on by two each step and all seven come
        // round. The last step, i = 599, is day 46912, in June 2098.
        const long long day = -25567LL + i * 121LL; // days from 1970-01-01, covering 1900 onwards
        // 3607 seconds is an hour and 7 seconds: i = 1 gives 01:00:07 and i = 24 wraps to
        // 00:02:48. The remainder is taken of the time of day alone, so it never spills into the
        // next date.
        const time_t seconds = time_t(day * 86400 + (i * 3607LL) % 86400);
        // UTC keeps the machine's time zone out of it, and the call also fills in the weekday and
        // day of the year that %a, %u and %j print.
        gmtime_r(&seconds, &when);
        for (const PeerFormat& f : kPeerFormats) {
            char text[128];
            ASSERT_GT(strftime(text, sizeof(text), f.format, &when), 0u);
            // Text left over after the match makes the end pointer tell: both must stop before the
            // tail, not merely at the terminator. The longest text is under 40 characters, so the
            // buffer has room.
            std::strcat(text, " tail");
            // The parsers are compared with each other and not with the date they came from: under
            // "%y%m%d" 1905 is written as 05, and both read it as 2005.
            ExpectAgreement(text, f);
        }
    }
    // Texts that both refuse or both cut short.
    const char* const refused[][2] = {
        {"Tue, 32 Jun 2003 04:00:00", "%a, %d %b %Y %H:%M:%S"},
        {"Tue, 10 Jum 2003 04:00:00", "%a, %d %b %Y %H:%M:%S"},
        {"Tux, 10 Jun 2003 04:00:00", "%a, %d %b %Y %H:%M:%S"},
        {"2003-13-01 00:00:00", "%Y-%m-%d %H:%M:%S"},
        {"2003-12-01 24:00:00", "%Y-%m-%d %H:%M:%S"},
        {"2003-12-01 23:00:62", "%Y-%m-%d %H:%M:%S"},
        {"00:00:00 XM", "%r"},
        {"13:00:00 PM", "%r"},
        {"367 2003", "%j %Y"},
        {"06/10/03 04:05:06 +02:61", "%x %X %z"},
        {"06/10/03 04:05:06 +123", "%x %X %z"},
        {"%", "%%"},
        {"2003-06-10", "%F"},
        {"2003/06/10", "%F"},
    };
    // Some rows do match, such as "%" under "%%" and "2003-06-10" under "%F"; the three date
    // members are compared for those.
    for (const auto& r : refused) ExpectAgreement(r[0], PeerFormat{r[1], {&tm::tm_year, &tm::tm_mon, &tm::tm_mday}});
}

} // namespace
