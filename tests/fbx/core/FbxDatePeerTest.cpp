// Date-time values against Python's datetime: a table of dates (leap days,
// month ends, year 1 and 9999, the printable years past 9999) and a seeded
// sweep print in the day-first form that datetime's own ISO form gives, read
// back field for field, and strptime reads the printed text as the same
// moment. The value checks field ranges, not the calendar: 29 February of a
// common year or 31 April print and read back although datetime refuses them;
// a 13th month, day 0 or 32, hour 24, second 60 or millisecond 1000 neither
// print nor parse, and a text must end after its milliseconds. One Python process serves the whole table.

#include "sdk/fbx/core/FbxValueConvert.h"

#include "support/Shell.h"
#include "support/TempFolder.h"
#include "support/TestPaths.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

using Tessarine::fbx::FbxDateTimeValue;

namespace {

struct DatePeerRow {
    int day, month, year, hour, minute, second, millisecond;
    bool accepted; // by the value's range check
};

FbxDateTimeValue DatePeerValue(const DatePeerRow& row)
{
    FbxDateTimeValue value;
    value.day = static_cast<int8_t>(row.day);
    value.month = static_cast<int8_t>(row.month);
    value.year = static_cast<int16_t>(row.year);
    value.hour = static_cast<int8_t>(row.hour);
    value.minute = static_cast<int8_t>(row.minute);
    value.second = static_cast<int8_t>(row.second);
    value.millisecond = static_cast<int16_t>(row.millisecond);
    return value;
}

std::string DatePeerPrinted(const FbxDateTimeValue& value)
{
    char buffer[64];
    const size_t length = value.ToChars(buffer, sizeof(buffer));
    return std::string(buffer, length);
}

} // namespace

TEST(FbxDatePeer, TextFormMatchesPythonDatetime)
{
    std::vector<DatePeerRow> rows = {
            {29, 2, 2024, 12, 0, 0, 0, true},
            {29, 2, 2000, 23, 59, 59, 999, true},
            {28, 2, 1900, 0, 0, 0, 0, true},
            {31, 1, 2023, 1, 2, 3, 4, true},
            {30, 4, 2023, 10, 20, 30, 400, true},
            {31, 12, 1999, 23, 59, 59, 999, true},
            {1, 1, 1, 0, 0, 0, 0, true},
            {31, 12, 9999, 23, 59, 59, 999, true},
            {5, 3, 2018, 14, 7, 9, 42, true},
            {1, 1, 999, 0, 0, 0, 1, true},
            // Within the field ranges, outside the calendar: kept.
            {29, 2, 2023, 0, 0, 0, 0, true},
            {29, 2, 1900, 0, 0, 0, 0, true},
            {31, 4, 2023, 0, 0, 0, 0, true},
            {31, 6, 2023, 0, 0, 0, 0, true},
            {1, 1, 0, 0, 0, 0, 0, true},
            {1, 1, 10000, 0, 0, 0, 0, true},
            {31, 12, 32767, 23, 59, 59, 999, true},
            // Outside the ranges: refused.
            {1, 13, 2023, 0, 0, 0, 0, false},
            {1, 0, 2023, 0, 0, 0, 0, false},
            {32, 1, 2023, 0, 0, 0, 0, false},
            {0, 1, 2023, 0, 0, 0, 0, false},
            {1, 1, 2023, 24, 0, 0, 0, false},
            {1, 1, 2023, 0, 60, 0, 0, false},
            {1, 1, 2023, 0, 0, 60, 0, false},
            {1, 1, 2023, 0, 0, 0, 1000, false},
            {1, 1, -1, 0, 0, 0, 0, false},
            {1, 1, 2023, 0, 0, 0, -1, false},
    };
    uint64_t state = 0x9E3779B97F4A7C15ULL;
    const auto next = [&state](int count) {
        state = state * 6364136223846793005ULL + 1442695040888963407ULL;
        return static_cast<int>((state >> 33) % static_cast<uint64_t>(count));
    };
    for (int i = 0; i < 300; ++i)
        rows.push_back({1 + next(31), 1 + next(12), 1 + next(9999), next(24), next(60), next(60), next(1000), true});

    TessTest::TempFolder folder;
    {
        std::ofstream out(folder.Disk("dates.txt"));
        for (const DatePeerRow& row : rows) {
            const std::string printed = DatePeerPrinted(DatePeerValue(row));
            out << row.day << ' ' << row.month << ' ' << row.year << ' ' << row.hour << ' ' << row.minute << ' '
                << row.second << ' ' << row.millisecond << ' ' << (printed.empty() ? "-" : printed) << '\n';
        }
    }
    std::istringstream lines(TessTest::ShellOutput("/usr/bin/python3 " + TessTest::SourceDir()
                                                   + "/tests/tools/fbx_dates.py " + folder.Disk("dates.txt")));
    int calendarDates = 0;
    for (const DatePeerRow& row : rows) {
        char fields[96];
        std::snprintf(fields, sizeof(fields), "%02d/%02d/%04d %02d:%02d:%02d.%03d", row.day, row.month, row.year,
                      row.hour, row.minute, row.second, row.millisecond);
        SCOPED_TRACE(fields);
        std::string line;
        ASSERT_TRUE(std::getline(lines, line)) << "the datetime peer did not answer";
        std::istringstream words(line);
        int calendar = -1;
        std::string date, time, readBack;
        words >> calendar >> date >> time >> readBack;
        ASSERT_TRUE(calendar == 0 || calendar == 1) << line;

        const FbxDateTimeValue value = DatePeerValue(row);
        EXPECT_EQ(value.IsValid(), row.accepted);
        const std::string printed = DatePeerPrinted(value);
        FbxDateTimeValue parsed;
        parsed.year = 7; // a refused text leaves the value unchanged
        const bool read = parsed.FromChars(fields);
        EXPECT_EQ(read, row.accepted);
        if (!row.accepted) {
            EXPECT_EQ(printed, "");
            EXPECT_EQ(parsed, FbxDateTimeValue{.year = 7});
            EXPECT_EQ(calendar, 0) << "datetime accepts a date the value refuses";
            continue;
        }
        EXPECT_EQ(printed, fields);
        EXPECT_EQ(parsed, value);
        if (calendar == 1) {
            ++calendarDates;
            // datetime's own printing, put day first, is the library's text;
            // strptime reads the library's text as the same moment.
            EXPECT_EQ(printed, date + " " + time);
            EXPECT_EQ(readBack, date.substr(6, 4) + "-" + date.substr(3, 2) + "-" + date.substr(0, 2) + "T" + time);
            FbxDateTimeValue fromPython;
            EXPECT_TRUE(fromPython.FromChars((date + " " + time).c_str()));
            EXPECT_EQ(fromPython, value);
        }
    }
    std::string extra;
    EXPECT_FALSE(std::getline(lines, extra));
    // The sweep is mostly real dates, so the comparison above did run.
    EXPECT_GT(calendarDates, 250);
}

// Only blanks may follow the seventh field: a longer millisecond field is not
// cut to its first three digits.
TEST(FbxDatePeer, TextEndsAfterTheMilliseconds)
{
    FbxDateTimeValue value;
    EXPECT_TRUE(value.FromChars("05/03/2018 14:07:09.042 \n"));
    EXPECT_EQ(value,
              (FbxDateTimeValue{
                      .millisecond = 42, .year = 2018, .month = 3, .day = 5, .hour = 14, .minute = 7, .second = 9}));
    for (const char* text : {"05/03/2018 14:07:09.0420", "05/03/2018 14:07:09.042x", "05/03/2018 14:07:09.042 1"})
        EXPECT_FALSE(value.FromChars(text)) << text;
    EXPECT_EQ(value.millisecond, 42);
}
