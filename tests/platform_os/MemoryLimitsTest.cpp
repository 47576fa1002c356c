// What this process may use: a control group's limit file read as the
// kernel writes it, and the resource limits taken into the least.
#include "platform/os/MemoryLimits.h"

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <cstdint>

using namespace Tessarine::Platform::Os;

TEST(MemoryLimitsTest, ACgroupLimitIsReadAsTheKernelWritesIt)
{
    struct Case {
        const char* text;
        uint64_t bytes;
    } const cases[] = {
            {"max\n", 0},                                 // v2, no limit
            {"2147483648\n", uint64_t(2) << 30},          // v2, 2 GiB
            {"1073741824", uint64_t(1) << 30},            // no line end
            {"9223372036854771712\n", 0},                 // v1's page-rounded "no limit"
            {"", 0},                                      // no such file
            {"12ab\n", 0},                                // not a number
            {"-1\n", 0},
    };
    for (const Case& c : cases) EXPECT_EQ(ParseCgroupMemoryLimit(c.text), c.bytes) << '"' << c.text << '"';
}

TEST(MemoryLimitsTest, ADataLimitBoundsWhatTheProcessMayUse)
{
#if defined(__SANITIZE_ADDRESS__)
    // The sanitizer's reserved shadow and heap count as data already: under
    // any limit below the machine's memory its next mapping fails.
    GTEST_SKIP() << "the sanitizer's mappings exceed any data limit the test could set";
#endif
    const uint64_t machine = UsableMemoryBytes();
    ASSERT_GT(machine, 0u);
    rlimit old{};
    ASSERT_EQ(::getrlimit(RLIMIT_DATA, &old), 0);
    // A soft limit far above what the test holds, below what it may use now.
    const uint64_t cap = machine / 2;
    rlimit lowered = old;
    lowered.rlim_cur = rlim_t(cap);
    if (old.rlim_max != RLIM_INFINITY && lowered.rlim_cur > old.rlim_max) GTEST_SKIP() << "the hard limit is lower";
    ASSERT_EQ(::setrlimit(RLIMIT_DATA, &lowered), 0);
    const uint64_t capped = UsableMemoryBytes();
    ::setrlimit(RLIMIT_DATA, &old);
    EXPECT_EQ(capped, cap);
}
