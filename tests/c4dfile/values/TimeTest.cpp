/*
 * Checks BaseTime fractions, value comparison, byte swapping, calendar day numbers, time zones,
 * formatting and unique ids. TimeDate builds the date inputs and TimeText turns results into one
 * comparable string. Day numbers are checked against a table printed by Python's datetime and then
 * converted back, while the edges Python cannot express are written out by hand. The zone test
 * changes the process environment, so TimeZoneScope must live for as long as the conversions run.
 */
#include "ValueTestSupport.h"

#include "sdk/c4dfile/BaseTime.h"
#include "sdk/c4dfile/DateTime.h"
#include "sdk/c4dfile/GeVector.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <sstream>
#include <string>
#include <vector>

using namespace Tessarine::c4dfile;
using namespace Tessarine::c4dfile::valuetest;

namespace {

// Sets the time zone for one test and restores the old one.
class TimeZoneScope {
public:
    explicit TimeZoneScope(const char* zone)
    {
        if (const char* old = std::getenv("TZ")) {
            had = true;
            // Copied into a string because the setenv below may invalidate the text getenv
            // returned.
            saved = old;
        }
        ::setenv("TZ", zone, 1);
        ::tzset();
    }
    // Also runs when a failed ASSERT leaves the test early, so later tests see the old zone. The
    // second tzset makes the C library drop the test's rules.
    ~TimeZoneScope()
    {
        if (had) ::setenv("TZ", saved.c_str(), 1);
        else ::unsetenv("TZ");
        ::tzset();
    }

private:
    // Tells a TZ that was unset from one set to an empty text; the two are restored differently.
    bool had = false;
    std::string saved;
};

// Stores the parts as given without a range check, so tests can pass impossible dates.
DateTimeValue TimeDate(int32_t y, int32_t mo, int32_t d, int32_t h = 0, int32_t mi = 0, int32_t s = 0)
{
    DateTimeValue v;
    v.year = y;
    v.month = mo;
    v.day = d;
    v.hour = h;
    v.minute = mi;
    v.second = s;
    return v;
}

// The year is not padded, so year -1 prints as "-1-12-31". Comparing the full text shows the whole
// date when a check fails.
std::string TimeText(const DateTimeValue& v)
{
    char text[64];
    std::snprintf(text, sizeof text, "%d-%02d-%02d %02d:%02d:%02d", v.year, v.month, v.day, v.hour, v.minute, v.second);
    return text;
}

} // namespace

TEST(C4DTimeTest, FractionsConstructAndReduce)
{
    ReportRecorder recorder;
    struct Case {
        double n, d;
        double wantN, wantD;
        bool reported;
    };
    // Both parts are rounded to whole numbers, then reduced, with the sign kept in the numerator:
    // 2.6/4 becomes 3/4 and 3/-6 becomes -1/2. A denominator of exactly 0 is replaced by 1 and
    // reported; 0.6 rounds to 1 without a report. Not-a-number gives 0/1. The large rows need
    // reduction beyond 32 bits.
    const std::vector<Case> cases = {
            {-3, 6, -1, 2, false},        {3, -6, -1, 2, false},
            {-3, -6, 1, 2, false},        {0.4, 5, 0, 1, false},
            {7, 0, 7, 1, true},           {5, 0.6, 5, 1, false},
            {2.6, 4, 3, 4, false},        {0, -5, 0, 1, false},
            {3e12, 6e12, 1, 2, false},    {2147483520.0, 4294967040.0, 1, 2, false},
            {1e20, 1000, 1e17, 1, false}, {NAN, 3, 0, 1, false},
    };
    for (const Case& c : cases) {
        recorder.reports.clear();
        const BaseTime t(c.n, c.d);
        EXPECT_EQ(t.Numerator(), c.wantN) << c.n << "/" << c.d;
        EXPECT_EQ(t.Denominator(), c.wantD) << c.n << "/" << c.d;
        EXPECT_EQ(!recorder.reports.empty(), c.reported) << c.n << "/" << c.d;
        // EXPECT does not stop the test, so the emptiness check is needed before indexing.
        if (c.reported && !recorder.reports.empty()) {
            EXPECT_EQ(recorder.reports[0].first, 95);
            EXPECT_EQ(recorder.reports[0].second, "source\\c4d_basetime");
        }
    }
    BaseTime def;
    EXPECT_EQ(def.Numerator(), 0.0);
    EXPECT_EQ(def.Denominator(), 1.0);
}

TEST(C4DTimeTest, SecondsFramesAndEquality)
{
    struct SecondsCase {
        double seconds;
        double n, d;
    };
    // Seconds are rounded to thousandths and reduced: -1.25 is -1250/1000, so -5/4, and 2.0004
    // becomes 2/1. Huge values are held at 1e15 in either direction.
    const std::vector<SecondsCase> seconds = {
            {1.0, 1, 1},     {2.0004, 2, 1},    {2.5, 5, 2},      {-0.0004, 0, 1},
            {1e20, 1e15, 1}, {-1e20, -1e15, 1}, {0.001, 1, 1000}, {-1.25, -5, 4},
    };
    for (const SecondsCase& c : seconds) {
        const BaseTime t = BaseTime::FromSeconds(c.seconds);
        EXPECT_EQ(t.Numerator(), c.n) << c.seconds;
        EXPECT_EQ(t.Denominator(), c.d) << c.seconds;
    }

    struct FrameCase {
        double n, d, rate;
        int32_t frame;
    };
    // Frames are cut toward zero, so 12.5 gives 12 and -12.5 gives -12. That makes 1001/30000
    // delicate: a product just below 1001 would give 1000. The last row exceeds 32 bits and is
    // held at the largest int32.
    const std::vector<FrameCase> frames = {
            {1, 3, 30, 10},
            {-1, 7, 30, -4},
            {1, 2, 25, 12},
            {-1, 2, 25, -12},
            {1001, 30000, 30000, 1001},
            {1e15, 1, 1000, 2147483647},
    };
    for (const FrameCase& c : frames) EXPECT_EQ(BaseTime(c.n, c.d).ToFrame(c.rate), c.frame) << c.n << "/" << c.d;
    EXPECT_DOUBLE_EQ(BaseTime(3, 4).ToSeconds(), 0.75);

    // The constructor would reduce 2/4 and round 0.333 to 0, so these values are set with SetRaw.
    // IsEqual must go by the value of the fraction, not by its two parts.
    BaseTime half;
    half.SetRaw(1, 2);
    BaseTime twoQuarters;
    twoQuarters.SetRaw(2, 4);
    BaseTime third;
    third.SetRaw(1, 3);
    BaseTime almostThird;
    almostThird.SetRaw(0.333, 1);
    EXPECT_TRUE(half.IsEqual(twoQuarters));
    EXPECT_TRUE(twoQuarters.IsEqual(half));
    EXPECT_FALSE(third.IsEqual(almostThird));

    // Components follow floating-point rules: -0.0 equals 0 and not-a-number differs from itself.
    EXPECT_TRUE(IsEqual(GeVector(0, 0, 0), GeVector(-0.0, 0, 0)));
    EXPECT_FALSE(IsEqual(GeVector(NAN, 0, 0), GeVector(NAN, 0, 0)));
    EXPECT_TRUE(IsEqual(GeMatrix(), GeMatrix({}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1})));
    EXPECT_FALSE(IsEqual(GeMatrix(), GeMatrix::Zero()));

    int32_t words[3] = {0x01020304, -1, 0x7F000080};
    // The result points just past the last swapped word, so calls can be chained over a buffer.
    // The third word lies outside the count and must stay as it is.
    EXPECT_EQ(SwapInt32Array(words, 2), words + 2);
    EXPECT_EQ(words[0], 0x04030201);
    EXPECT_EQ(words[1], -1);
    EXPECT_EQ(words[2], 0x7F000080);
    EXPECT_EQ(SwapInt32Array(words, 0), words);
}

// Day numbers of dates from the calendar reform to year 9999 against
// Python's datetime (proleptic Gregorian ordinal + 1721425 is the day
// number at midnight), and back.
TEST(C4DTimeTest, DayNumbersMatchPythonDatetime)
{
    // The step adds 1 hour, 1 minute and 11 seconds to 331 days, so month, day and time of day all
    // vary from row to row. Date rows begin with the year and leap rows with a word, which is how
    // the reader tells them apart.
    const std::string table = RunPython(R"(
import calendar, datetime, sys
d = datetime.datetime(1582, 10, 15)
end = datetime.datetime(9998, 1, 1)
step = datetime.timedelta(days=331, seconds=3671)
out = []
while d < end:
    out.append('%d %d %d %d %d %d %d %d' % (d.year, d.month, d.day, d.hour, d.minute, d.second, d.toordinal() + 1721425, d.weekday()))
    d += step
for y in range(1, 3000):
    out.append('leap %d %d' % (y, 1 if calendar.isleap(y) else 0))
sys.stdout.write('\n'.join(out))
)");
    std::istringstream lines(table);
    std::string word;
    int dates = 0;
    while (lines >> word) {
        if (word == "leap") {
            int y = 0, leap = 0;
            lines >> y >> leap;
            EXPECT_EQ(IsLeapYear(y), leap != 0) << y;
            continue;
        }
        const int32_t y = std::stoi(word);
        int32_t mo = 0, d = 0, h = 0, mi = 0, s = 0, weekday = 0;
        double midnight = 0;
        lines >> mo >> d >> h >> mi >> s >> midnight >> weekday;
        const DateTimeValue v = TimeDate(y, mo, d, h, mi, s);
        // Day numbers here are whole at midnight, so the time of day is simply the fraction.
        const double want = midnight + ((s / 60.0 + mi) / 60.0 + h) / 24.0;
        const double got = DateTimeValue::ToDayNumber(v);
        // The tolerance is about 86 microseconds. Doubles of this size are up to 9.3e-10 apart, so
        // a much tighter limit would fail on rounding alone.
        ASSERT_NEAR(got, want, 1e-9) << TimeText(v);
        EXPECT_EQ(TimeText(DateTimeValue::FromDayNumber(got)), TimeText(v));
        // DayOfWeek answers only for these years. It counts from Monday as 0, like Python's
        // weekday.
        if (y >= 1700 && y <= 2299) {
            EXPECT_EQ(DayOfWeek(y, mo, d), weekday) << TimeText(v);
        }
        ++dates;
    }
    // Without this, empty output from Python would pass with nothing compared.
    EXPECT_GT(dates, 9000);
}

TEST(C4DTimeTest, CalendarEdges)
{
    // This is half a day more than the astronomical Julian day, which changes at noon. A fraction
    // of .5 therefore means noon, as the next check shows.
    EXPECT_EQ(DateTimeValue::ToDayNumber(TimeDate(1970, 1, 1)), 2440588.0);
    EXPECT_EQ(TimeText(DateTimeValue::FromDayNumber(2451544.5)), "1999-12-31 12:00:00");
    // The Julian calendar before the reform: 1582-10-04 is the day before
    // 1582-10-15.
    EXPECT_EQ(DateTimeValue::ToDayNumber(TimeDate(1582, 10, 4)) + 1,
              DateTimeValue::ToDayNumber(TimeDate(1582, 10, 15)));
    // No year 0: year -1 directly precedes year 1.
    EXPECT_EQ(DateTimeValue::ToDayNumber(TimeDate(-1, 12, 31)) + 1, DateTimeValue::ToDayNumber(TimeDate(1, 1, 1)));
    EXPECT_EQ(TimeText(DateTimeValue::FromDayNumber(DateTimeValue::ToDayNumber(TimeDate(-1, 12, 31)))),
              "-1-12-31 00:00:00");
    // A second that rounds to 60 is taken a tenth of a second later and
    // held at 59.
    const double lateSecond = DateTimeValue::ToDayNumber(TimeDate(2001, 5, 6, 7, 8, 59)) + 0.9999 / 86400.0;
    // The input lies 0.9999 seconds after 07:08:59, where plain rounding would give second 60.
    const DateTimeValue late = DateTimeValue::FromDayNumber(lateSecond);
    EXPECT_LE(late.second, 59);
    EXPECT_EQ(TimeText(late).substr(0, 10), "2001-05-06");
    // Steps of 35.89 seconds land on about 2400 different fractions within one day.
    for (double day = 2451544.0; day < 2451545.0; day += 0.37 / 86400.0 * 97.0)
        EXPECT_LT(DateTimeValue::FromDayNumber(day).second, 60);
    // Numbers from a damaged file give a date, never a fault.
    for (double bad : {double(NAN), double(INFINITY), -1e300, 1e300, -5e9, 5e9})
        (void)DateTimeValue::FromDayNumber(bad);
    (void)DateTimeValue::ToDayNumber(TimeDate(2147483647, 2147483647, 2147483647, 2147483647, 2147483647, 2147483647));

    EXPECT_EQ(DayOfWeek(2000, 1, 1), 5);
    EXPECT_EQ(DayOfWeek(1999, 12, 31), 4);
    // Years outside 1700 to 2299 and a month of 13 give -1.
    EXPECT_EQ(DayOfWeek(2300, 1, 1), -1);
    EXPECT_EQ(DayOfWeek(1699, 12, 31), -1);
    EXPECT_EQ(DayOfWeek(2000, 13, 1), -1);
    // The day is not checked against the month, only its remainder by 7 matters: 2147483647 leaves
    // 1, so it matches day 29. Adding to the day before reducing it could overflow.
    EXPECT_EQ(DayOfWeek(2000, 1, 2147483647), DayOfWeek(2000, 1, 2147483647 % 7 + 7 * 4));

    DateTimeValue a = TimeDate(2001, 2, 3, 4, 5, 6);
    DateTimeValue b = TimeDate(2010, 11, 12, 13, 14, 15);
    EXPECT_TRUE(DateTimeValue::IsDifferent(&a, &b));
    // A null argument gives false, so false alone does not prove two dates equal.
    EXPECT_FALSE(DateTimeValue::IsDifferent(&a, nullptr));
    // The first flag copies the date and the second the time; the part not chosen keeps its
    // values.
    a.CopyParts(b, true, false);
    EXPECT_EQ(TimeText(a), "2010-11-12 04:05:06");
    a.CopyParts(b, false, true);
    EXPECT_FALSE(DateTimeValue::IsDifferent(&a, &b));
    EXPECT_FALSE(CopyDateTimeValue(nullptr, &a));
    EXPECT_EQ(TimeText(DateTimeValue()), "2000-01-01 00:00:00");
}

TEST(C4DTimeTest, LocalAndUniversalTime)
{
    // The sign in a POSIX zone text is reversed: CET-1 is one hour ahead of UTC. The rules are
    // spelled out in the text, so no zone database is needed.
    TimeZoneScope zone("CET-1CEST,M3.5.0,M10.5.0/3");
    struct Case {
        DateTimeValue utc;
        std::string local;
    };
    // The rows cover the winter offset of 1 hour, the summer offset of 2 and a conversion that
    // carries into the next year.
    const std::vector<Case> cases = {
            {TimeDate(2020, 1, 15, 12, 0, 0), "2020-01-15 13:00:00"},
            {TimeDate(2020, 7, 1, 12, 30, 15), "2020-07-01 14:30:15"},
            {TimeDate(2020, 12, 31, 23, 30, 0), "2021-01-01 00:30:00"},
    };
    for (const Case& c : cases) {
        DateTimeValue local;
        ASSERT_TRUE(UtcToLocal(c.utc, local));
        EXPECT_EQ(TimeText(local), c.local);
        DateTimeValue back;
        ASSERT_TRUE(LocalToUtc(local, back));
        EXPECT_EQ(TimeText(back), TimeText(c.utc));
    }
    const DateTimeValue old = TimeDate(1960, 6, 1, 10, 0, 0);
    // Starts from another date to show that a failed conversion still writes the output, as an
    // unchanged copy of the input.
    DateTimeValue out = TimeDate(1, 1, 1);
    EXPECT_FALSE(LocalToUtc(old, out));
    EXPECT_EQ(TimeText(out), TimeText(old));

    DateTimeValue now;
    CurrentLocalDateTime(&now);
    CurrentLocalDateTime(nullptr);
    EXPECT_GE(now.year, 2024);
    DateTimeValue utcNow;
    EXPECT_TRUE(CurrentUtcDateTime(utcNow));

    EXPECT_TRUE(Chars(FormatDateTime(TimeDate(2021, 3, 4, 5, 6, 7), "%Y/%m/%d %H:%M:%S")) == u"2021/03/04 05:06:07");
    // TimeDate sets no weekday, so the name has to be worked out from the date.
    EXPECT_TRUE(Chars(FormatDateTime(TimeDate(2000, 1, 1), "%a")) == u"Sat");
}

TEST(C4DTimeTest, UniqueIdsComeFromTheSystem)
{
    uint8_t a[16];
    uint8_t b[16];
    std::memset(a, 0xAA, sizeof a);
    // Fills the caller's 16 bytes. Two calls in a row must give different ids.
    NewUniqueId(a);
    NewUniqueId(b);
    const uint8_t zero[16] = {};
    EXPECT_NE(std::memcmp(a, zero, 16), 0);
    EXPECT_NE(std::memcmp(a, b, 16), 0);
}
