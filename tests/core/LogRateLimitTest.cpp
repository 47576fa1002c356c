// The bound of the records a sender can repeat: the first few written,
// then one a second carrying the count kept quiet; peer text quoted short.
#include "core/system/LogRateLimit.h"

#include <gtest/gtest.h>

#include <string>

using Tessarine::Core::LogRateLimit;
using Tessarine::Core::QuotePeerText;

namespace {

TEST(LogRateLimitTest, TheFirstFewAreSaidThenACountOnceASecond)
{
    LogRateLimit limit(3, std::chrono::seconds(1));
    const LogRateLimit::Clock::time_point start{};
    using std::chrono::milliseconds;
    const struct {
        milliseconds at;
        bool written;
        uint64_t quiet;
    } steps[] = {
            {milliseconds(0), true, 0},   {milliseconds(0), true, 0},    {milliseconds(1), true, 0},
            {milliseconds(2), false, 0},  {milliseconds(500), false, 0}, {milliseconds(999), false, 0},
            {milliseconds(1001), true, 3}, // a second after the last written one, with the count
            {milliseconds(1500), false, 0}, {milliseconds(2001), true, 1}, {milliseconds(9000), true, 0},
    };
    for (const auto& step : steps) {
        uint64_t quiet = 99;
        EXPECT_EQ(limit.Admit(start + step.at, quiet), step.written) << step.at.count();
        if (step.written) {
            EXPECT_EQ(quiet, step.quiet) << step.at.count();
        }
    }
    EXPECT_EQ(limit.GetCount(), 10u);
    EXPECT_EQ(limit.GetWritten(), 6u);
    EXPECT_EQ(LogRateLimit::QuietText(0), "");
    EXPECT_EQ(LogRateLimit::QuietText(3), " (and 3 more since the last record)");

    // A flood of a million within ten seconds writes the first three and
    // one a second.
    LogRateLimit flood(3, std::chrono::seconds(1));
    uint64_t quiet = 0, written = 0, counted = 0;
    for (int i = 0; i < 1000000; ++i)
        if (flood.Admit(start + std::chrono::microseconds(i * 10), quiet)) {
            ++written;
            counted += quiet + 1;
        }
    EXPECT_EQ(written, 3u + 9u);
    EXPECT_LE(counted, 1000000u);
    EXPECT_GT(counted, 900000u) << "every record but the last second's is counted";
    limit.Reset();
    EXPECT_TRUE(limit.Admit(start + milliseconds(9001), quiet));
    EXPECT_EQ(limit.GetCount(), 1u);
}

TEST(LogRateLimitTest, PeerTextIsQuotedShortAndEscaped)
{
    const struct {
        std::string text;
        size_t prefix;
        std::string quoted;
    } cases[] = {
            {"plain.txt", 64, "\"plain.txt\""},
            {"", 64, "\"\""},
            {"..\\up", 64, "\"..\\up\""},
            {std::string("a\nb\x1b[2Jc\"d\x7f", 11), 64, "\"a\\x0Ab\\x1B[2Jc\\x22d\\x7F\""},
            {"\xC3\xA9t\xC3\xA9", 64, "\"\\xC3\\xA9t\\xC3\\xA9\""},
            {"abcdefgh", 4, "\"abcd...\" (8 bytes)"},
            {std::string(1 << 20, 'x'), 64, "\"" + std::string(64, 'x') + "...\" (1048576 bytes)"},
    };
    for (const auto& c : cases) EXPECT_EQ(QuotePeerText(c.text, c.prefix), c.quoted) << c.quoted;
}

} // namespace
