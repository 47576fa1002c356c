// Debug checks: the assertion and the main-thread check report through the
// handler (the default one aborts), and only when they fail.
#include "platform/os/DebugCheck.h"
#include "platform/os/DebugOutput.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

using namespace Tessarine::Platform;

namespace {

struct Failure {
    std::string expression, message;
    int line;
};
// Global because the handler is a plain function and has no other way to reach the test.
std::vector<Failure> g_failures;
// Returns instead of aborting, so a test can go on after a failed check and inspect what was
// reported.
void Record(const char*, int line, const char* expression, const char* message)
{
    g_failures.push_back({expression, message, line});
}

class DebugCheckTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_failures.clear();
        m_previous = SetAssertionHandler(&Record);
    }
    // Putting the old handler back keeps Record from outliving the test, which the death test
    // relies on.
    void TearDown() override { SetAssertionHandler(m_previous); }
    AssertionHandler m_previous = nullptr;
};

// The function's own name is the message expected below, so renaming it means changing that check
// as well.
void MainThreadOnly() { TESS_CHECK_MAIN_THREAD(); }

#if TESS_DEBUG_CHECKS
TEST_F(DebugCheckTest, AssertionReportsOnlyABrokenInvariant)
{
    int count = 3;
    TESS_DEBUG_ASSERT(count == 3, "count kept");
    EXPECT_TRUE(g_failures.empty());
    // Must stay directly above the assertion, whose line it predicts.
    const int line = __LINE__ + 1;
    TESS_DEBUG_ASSERT(count < 2, "count below two");
    ASSERT_EQ(g_failures.size(), 1u);
    EXPECT_EQ(g_failures[0].expression, "count < 2");
    EXPECT_EQ(g_failures[0].message, "count below two");
    EXPECT_EQ(g_failures[0].line, line);
}

TEST_F(DebugCheckTest, MainThreadCheckNamesTheEntryPointCalledFromAnotherThread)
{
    EXPECT_TRUE(IsMainThread());
    MainThreadOnly();
    EXPECT_TRUE(g_failures.empty());
    bool workerIsMain = true;
    std::thread worker([&] {
        workerIsMain = IsMainThread();
        MainThreadOnly();
    });
    // Joining first makes the worker's writes to workerIsMain and g_failures visible here without
    // a lock.
    worker.join();
    EXPECT_FALSE(workerIsMain);
    ASSERT_EQ(g_failures.size(), 1u);
    EXPECT_EQ(g_failures[0].message, "MainThreadOnly");
}

// Uses no fixture, so the default handler is the one in place.
TEST(DebugCheckDeathTest, DefaultHandlerWritesTheCheckAndAborts)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(TESS_DEBUG_ASSERT(1 + 1 == 3, "arithmetic"), "DEBUG CHECK FAILED: 1 \\+ 1 == 3: arithmetic");
}
#endif

} // namespace
