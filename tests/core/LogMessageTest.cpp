/*
 * Log records are sent through LogMessage and the TESS_LOG and TESS_GUARD macros, and the tests
 * check where they end up. A record visits the registered callbacks in table order until one
 * returns true; if none does, levels 0 to 2 also write a line to the debug output, which the
 * fixture redirects into a string. The callbacks leave their traces in file-level variables that
 * the fixture clears before each test. The callback table outlives a single test, so the fixture
 * empties it of this file's callbacks afterwards.
 */
#include "core/system/LogCallbackOrder.h"
#include "core/system/LogMessage.h"
#include "platform/os/DebugOutput.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <string>
#include <thread>
#include <vector>

using namespace Tessarine::Core;

namespace {

// Sink appends, so several records in one test run together here; clear it before checking a
// record on its own.
std::string g_output;
std::vector<std::string> g_calls;

void Sink(const char* text) { g_output += text; }

bool CallbackA(int, const std::string&, int, const std::string&, const std::string&)
{
    g_calls.push_back("A");
    return false;
}
// The one callback here that returns true, which takes the record and ends its journey.
bool CallbackB(int, const std::string&, int, const std::string&, const std::string&)
{
    g_calls.push_back("B");
    return true;
}
bool CallbackC(int, const std::string&, int, const std::string&, const std::string&)
{
    g_calls.push_back("C");
    return false;
}

// Holds copies of the strings, so a record can be examined after the callback has returned.
struct Seen {
    int level;
    std::string file, condition, message;
    int line;
};
std::vector<Seen> g_seen;
// Appends to a plain vector without a lock, so register it only where a single thread logs; the
// threaded test uses atomic counters instead.
bool Recorder(int level, const std::string& file, int line, const std::string& condition,
              const std::string& message)
{
    g_seen.push_back({level, file, condition, message, line});
    return false;
}

// Counters for records logged from several threads at once.
std::atomic<int> g_steadySeen{0};
std::atomic<int> g_moverSeen{0};
bool Steady(int, const std::string&, int, const std::string&, const std::string&)
{
    ++g_steadySeen;
    return false;
}
bool Mover(int, const std::string&, int, const std::string&, const std::string&)
{
    ++g_moverSeen;
    return false;
}
// Has no effect of its own; it exists to be added to and removed from the table while others log.
bool Churn(int, const std::string&, int, const std::string&, const std::string&) { return false; }

class LogMessageTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_output.clear();
        g_calls.clear();
        g_seen.clear();
        m_previous = Tessarine::Platform::SetDebugOutputSink(&Sink);
    }
    void TearDown() override
    {
        // One call removes all entries of a callback, even the 256 of the full-table test, and is
        // harmless for one that is not registered. A new callback in this file must be added to
        // this list, or it stays in the table for the next test.
        for (auto cb : {&CallbackA, &CallbackB, &CallbackC, &Recorder, &Steady, &Mover, &Churn})
            UnregisterLogCallback(cb);
        Tessarine::Platform::SetDebugOutputSink(m_previous);
    }
    Tessarine::Platform::DebugOutputSink m_previous = nullptr;
};

TEST_F(LogMessageTest, FallbackLinesByLevel)
{
    struct Case {
        int level;
        const char* expected;
    } cases[] = {
        {0, "hello 42\n"},
        {1, "System\\Test(17): WARNING: hello 42\n"},
        {2, "System\\Test(17): ASSERT: hello 42\n"},
        {3, ""},
        {-1, ""},
    };
    for (const auto& c : cases) {
        g_output.clear();
        // The temporary dies at the end of this statement and emits the record then, so the next
        // line can already check the output.
        LogMessage(c.level, "System\\Test", 17, "m_refCount>0").GetStream() << "hello " << 42;
        EXPECT_EQ(g_output, c.expected) << "level " << c.level;
    }
}

TEST_F(LogMessageTest, DebugOutputLevelKeepsLowerLevelsFromTheFallbackButNotFromCallbacks)
{
    RegisterLogCallback(&Recorder);
    Tessarine::Platform::SetDebugOutputLevel(LogLevel::Warning);
    LogMessage(0, "X", 1, "").GetStream() << "info";
    LogMessage(1, "X", 2, "").GetStream() << "warning";
    LogMessage(2, "X", 3, "").GetStream() << "error";
    // Put back before the first ASSERT, which leaves the test on failure; TearDown does not
    // restore this level.
    Tessarine::Platform::SetDebugOutputLevel(LogLevel::Info);
    EXPECT_EQ(g_output, "X(2): WARNING: warning\nX(3): ASSERT: error\n");
    ASSERT_EQ(g_seen.size(), 3u);
    EXPECT_EQ(g_seen[0].message, "info");

    // Back at the default every level shows again.
    g_output.clear();
    LogMessage(0, "X", 1, "").GetStream() << "info";
    EXPECT_EQ(g_output, "info\n");
}

TEST_F(LogMessageTest, EmptyMessageStillEmitted)
{
    LogMessage(2, "X", 5, "").GetStream();
    LogMessage(0, "X", 5, "").GetStream();
    // The level 2 record gives the prefix and the first newline, the level 0 record only the
    // second newline.
    EXPECT_EQ(g_output, "X(5): ASSERT: \n\n");
}

TEST_F(LogMessageTest, CallbackSeesConditionAndFieldsButFallbackDoesNot)
{
    RegisterLogCallback(&Recorder);
    TESS_LOG(2, "System\\RefCounter", "m_refCount>0") << "value " << 1.5f << ' ' << 7u;
    ASSERT_EQ(g_seen.size(), 1u);
    EXPECT_EQ(g_seen[0].level, 2);
    EXPECT_EQ(g_seen[0].file, "System\\RefCounter");
    EXPECT_EQ(g_seen[0].condition, "m_refCount>0");
    EXPECT_EQ(g_seen[0].message, "value 1.5 7");
    // The macro fills in the line number itself, so the test asks only for a positive one.
    EXPECT_GT(g_seen[0].line, 0);
    EXPECT_EQ(g_output.find("m_refCount>0"), std::string::npos);
    EXPECT_NE(g_output.find("ASSERT: value 1.5 7"), std::string::npos);
}

TEST_F(LogMessageTest, TakingCallbackStopsLaterCallbacksAndFallback)
{
    RegisterLogCallback(&CallbackA);
    RegisterLogCallback(&CallbackB);
    RegisterLogCallback(&CallbackC);
    // A declines, B takes the record, and so neither C nor the fallback gets it.
    TESS_LOG(1, "S", "") << "x";
    EXPECT_EQ(g_calls, (std::vector<std::string>{"A", "B"}));
    EXPECT_EQ(g_output, "");
}

TEST_F(LogMessageTest, DoubleRegistrationAndUnregistration)
{
    RegisterLogCallback(&CallbackA);
    RegisterLogCallback(&CallbackC);
    // Registering again adds a second entry rather than moving the first, so A is called twice per
    // record.
    RegisterLogCallback(&CallbackA);
    TESS_LOG(0, "S", "") << "x";
    EXPECT_EQ(g_calls, (std::vector<std::string>{"A", "C", "A"}));
    g_calls.clear();
    UnregisterLogCallback(&CallbackA);
    TESS_LOG(0, "S", "") << "x";
    EXPECT_EQ(g_calls, (std::vector<std::string>{"C"}));
    UnregisterLogCallback(&CallbackB); // not registered: no change
    g_calls.clear();
    TESS_LOG(0, "S", "") << "x";
    EXPECT_EQ(g_calls, (std::vector<std::string>{"C"}));
}

TEST_F(LogMessageTest, TableHoldsAtMost256)
{
    // Duplicates count towards the limit, so one callback is enough to fill the table.
    for (int i = 0; i < 256; ++i) RegisterLogCallback(&CallbackA);
    RegisterLogCallback(&CallbackB); // 257th: dropped
    TESS_LOG(0, "S", "") << "x";
    EXPECT_EQ(g_calls.size(), 256u);
    EXPECT_EQ(std::count(g_calls.begin(), g_calls.end(), "B"), 0);
    // The fallback line is written once per record, however many callbacks declined it.
    EXPECT_EQ(g_output, "x\n");
}

TEST_F(LogMessageTest, LevelThreeReachesCallbacks)
{
    RegisterLogCallback(&Recorder);
    TESS_LOG(3, "S", "") << "odd";
    ASSERT_EQ(g_seen.size(), 1u);
    // A level outside the known three is handed on unchanged, not clamped.
    EXPECT_EQ(g_seen[0].level, 3);
    EXPECT_EQ(g_output, "");
}

TEST_F(LogMessageTest, SetLogCallbackMakesOnlyEntry)
{
    RegisterLogCallback(&CallbackA);
    RegisterLogCallback(&CallbackC);
    SetLogCallback(&CallbackB);
    TESS_LOG(0, "S", "") << "x";
    EXPECT_EQ(g_calls, (std::vector<std::string>{"B"}));
}

// Moving a callback to the end leaves exactly one entry of it, last,
// registering it when it was absent and dropping it as a registration
// would when the table is full of others.
TEST_F(LogMessageTest, MoveToEndLeavesOneEntryLast)
{
    using Calls = std::vector<std::string>;
    const std::vector<LogCallback> fullOfC(256, &CallbackC);
    std::vector<LogCallback> fullWithA(255, &CallbackC);
    // A plus 255 times C makes exactly 256 entries. Moving A must free its slot before appending,
    // or the full table would drop it.
    fullWithA.insert(fullWithA.begin(), &CallbackA);
    Calls cThenA(255, "C"), onlyC(256, "C");
    cThenA.push_back("A");
    struct Case {
        const char* name;
        std::vector<LogCallback> table;
        Calls calls;
    } cases[] = {
            {"absent from an empty table", {}, {"A"}},
            {"first of two", {&CallbackA, &CallbackC}, {"C", "A"}},
            {"already last", {&CallbackC, &CallbackA}, {"C", "A"}},
            {"registered twice", {&CallbackA, &CallbackC, &CallbackA, &CallbackA}, {"C", "A"}},
            {"first of a full table", fullWithA, cThenA},
            {"absent from a full table", fullOfC, onlyC},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The rows share one table, so both callbacks are removed first; otherwise the entries of
        // the previous row would remain in front.
        UnregisterLogCallback(&CallbackA);
        UnregisterLogCallback(&CallbackC);
        for (LogCallback callback : c.table) RegisterLogCallback(callback);
        MoveLogCallbackToEnd(&CallbackA);
        g_calls.clear();
        TESS_LOG(3, "S", "") << "x";
        EXPECT_EQ(g_calls, c.calls);
    }
}

// Four threads log while a fifth keeps changing the table: moving one
// callback to the end and registering and unregistering another. Neither
// the callback registered throughout nor the one being moved misses a
// record.
TEST_F(LogMessageTest, RecordsLoggedWhileTheTableChangesReachEveryRegisteredCallback)
{
    constexpr int kLoggers = 4, kRecords = 2000;
    g_steadySeen = 0;
    g_moverSeen = 0;
    RegisterLogCallback(&Steady);
    RegisterLogCallback(&Mover);

    // Counts the loggers still at work; the changer loops until it reaches zero, so the table
    // keeps changing while records are being logged.
    std::atomic<int> running{kLoggers};
    std::atomic<int> moves{0};
    std::thread changer([&] {
        while (running > 0) {
            // Has to be a single step: with a separate removal and registration, a record logged
            // in between would miss Mover.
            MoveLogCallbackToEnd(&Mover);
            RegisterLogCallback(&Churn);
            UnregisterLogCallback(&Churn);
            // Leaves Churn registered for the next pass, which then holds two entries until its
            // unregistration removes both. The table therefore changes size without growing from
            // pass to pass.
            RegisterLogCallback(&Churn);
            ++moves;
        }
    });
    std::vector<std::thread> loggers;
    // The number t is captured by value because the loop variable changes while the threads run.
    for (int t = 0; t < kLoggers; ++t)
        loggers.emplace_back([t, &running] {
            // Level 3 has no fallback line: only the callbacks see these.
            for (int i = 0; i < kRecords; ++i) TESS_LOG(3, "Test\\Threads", "") << "thread " << t << " record " << i;
            --running;
        });
    for (std::thread& logger : loggers) logger.join();
    changer.join();

    // Without at least one completed pass the counts below would say nothing about a changing
    // table.
    EXPECT_GT(moves.load(), 0);
    // Exactly 4 * 2000 = 8000 calls: fewer would mean a missed record, more a record delivered
    // twice.
    EXPECT_EQ(g_steadySeen.load(), kLoggers * kRecords);
    EXPECT_EQ(g_moverSeen.load(), kLoggers * kRecords);
    EXPECT_EQ(g_output, "");
}

} // namespace

namespace {

// Each guard as one would write it in a function; the hand-written blocks
// they replace are on the same line, so even the record's line agrees.
const char* const kGuardSource = "System\\Guard";

bool GuardFalse(const void* p) { TESS_GUARD_FALSE(p, Error, kGuardSource, "p != 0", "invalid p"); return true; }
// The message argument may be a chain of stream insertions, so values can be built into the text.
const int* GuardNull(const int* p) { TESS_GUARD_NULL(p, Warning, kGuardSource, "false", "no value " << 7); return p; }
// Counts the calls that got past the guard in GuardVoid, which has no return value to check.
int g_reached = 0;
void GuardVoid(bool ok) { TESS_GUARD_VOID(ok, Info, kGuardSource, "", "skipped"); ++g_reached; }
// The second argument is what the function returns when the condition fails, here -1 for an index
// of 4 or more.
int GuardValue(int i) { TESS_GUARD_RETURN(i < 4, -1, Error, kGuardSource, "i < 4", "index " << i << " past " << 4); return i; }

bool HandWritten(const void* p) { if (!p) { TESS_LOG(2, kGuardSource, "p != 0") << "invalid p"; return false; } return true; }

TEST_F(LogMessageTest, GuardsLogTheSameRecordAndReturn)
{
    RegisterLogCallback(&Recorder);
    const int value = 3;
    g_reached = 0;

    EXPECT_TRUE(GuardFalse(&value));
    EXPECT_EQ(GuardNull(&value), &value);
    GuardVoid(true);
    EXPECT_EQ(GuardValue(3), 3);
    EXPECT_TRUE(g_seen.empty()) << "a guard that holds logs nothing";
    EXPECT_EQ(g_reached, 1);

    // The guards name their level while Recorder receives a number: Info is 0, Warning 1 and Error
    // 2.
    struct Case {
        std::function<void()> call;
        int level;
        const char* condition;
        const char* message;
    } cases[] = {
        {[] { EXPECT_FALSE(GuardFalse(nullptr)); }, 2, "p != 0", "invalid p"},
        {[] { EXPECT_EQ(GuardNull(nullptr), nullptr); }, 1, "false", "no value 7"},
        {[] { GuardVoid(false); }, 0, "", "skipped"},
        {[] { EXPECT_EQ(GuardValue(9), -1); }, 2, "i < 4", "index 9 past 4"},
    };
    for (const Case& c : cases) {
        g_seen.clear();
        c.call();
        // Stops the test if no record arrived, since the lines below index the first one.
        ASSERT_EQ(g_seen.size(), 1u) << c.message;
        EXPECT_EQ(g_seen[0].level, c.level);
        EXPECT_EQ(g_seen[0].file, kGuardSource);
        EXPECT_EQ(g_seen[0].condition, c.condition);
        EXPECT_EQ(g_seen[0].message, c.message);
    }
    // The single count comes from GuardVoid(true) above; the failing call in the table added none.
    EXPECT_EQ(g_reached, 1) << "a failed void guard returns before the rest";

    // Word for word the record of the block it replaces.
    g_seen.clear();
    GuardFalse(nullptr);
    HandWritten(nullptr);
    ASSERT_EQ(g_seen.size(), 2u);
    EXPECT_EQ(g_seen[0].level, g_seen[1].level);
    EXPECT_EQ(g_seen[0].condition, g_seen[1].condition);
    EXPECT_EQ(g_seen[0].message, g_seen[1].message);
}

} // namespace
