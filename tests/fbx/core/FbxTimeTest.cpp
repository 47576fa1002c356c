// Tick time: the split and composition of every time mode against the exact
// Python oracle (tests/tools/fbx_timecode.py, one run for the whole sweep), the
// mode table and its names, custom rates, the module-wide default mode,
// saturation at the ends of the 64-bit range, spans and the local clock.

#include <gtest/gtest.h>

#include <cinttypes>
#include <cmath>
#include <cstring>
#include <ctime>
#include <limits>
#include <sstream>
#include <string>

#include "sdk/fbx/core/FbxTime.h"
#include "support/Shell.h"
#include "support/TestPaths.h"

using namespace Tessarine::fbx;

namespace {

// Tests tick time itself: splitting it into hours to residual, composing it back, counting frames,
// looking up modes and doing arithmetic that saturates at the ends of the 64-bit range. The widest
// test runs a Python script and compares each line it prints with the library's answer, while the
// others use worked numbers and tables. Default mode, protocol and custom rate are module-wide and
// shared by the tests, so those that change them use a fixture that saves the three values before
// and restores them after. Spans and the local clock are tested on their own at the end.
constexpr int64_t kTimeInf = INT64_MAX;
// One above INT64_MIN, so the two infinite times are exact negatives of each other and negating
// either cannot overflow.
constexpr int64_t kTimeMinusInf = INT64_MIN + 1;
constexpr int64_t kTimeSecond = 46186158000;

// Restores the module-wide mode, protocol and custom rate after a test.
class FbxTimeGlobals : public ::testing::Test {
protected:
    // Runs before each test of the fixture, so what is saved is the state the test found, not a
    // fixed default.
    void SetUp() override
    {
        mode_ = FbxTickTime::GetGlobalTimeMode();
        protocol_ = FbxTickTime::GetGlobalTimeProtocol();
        customRate_ = FbxTickTime::ModeFrameRate(FbxTickTime::eCustom);
    }
    void TearDown() override
    {
        // The custom rate goes back first because this call carries a mode along with the rate;
        // the saved default mode has to be set after it to be the one that remains.
        FbxTickTime::ChangeGlobalTimeMode(FbxTickTime::eCustom, customRate_);
        // A saved mode of 0 means that the default was the empty row, which turns default
        // conversions off. It is replaced by 30 fps, so later tests start with a working default.
        FbxTickTime::SetGlobalTimeMode(mode_ == 0 ? int(FbxTickTime::eFrames30) : mode_);
        FbxTickTime::SetGlobalTimeProtocol(protocol_);
    }

private:
    int mode_ = 0, protocol_ = 0;
    double customRate_ = 12.5;
};

// Writes the split as hours, minutes, seconds, frame, field and residual with single spaces, the
// layout of the oracle's S lines, so a plain string comparison covers all six. A split that is
// refused becomes the word "fail".
std::string TimeSplitText(int64_t ticks, int mode)
{
    int h, m, s, d, r;
    int64_t f;
    if (!FbxTickTime(ticks).GetTimeCode(h, m, s, f, d, r, mode)) return "fail";
    std::ostringstream out;
    out << h << ' ' << m << ' ' << s << ' ' << f << ' ' << d << ' ' << r;
    return out.str();
}

} // namespace

// Every mode (and invalid ones) against the oracle: splits, compositions with
// residuals, frame and field counts, whole units and formatted texts.
TEST_F(FbxTimeGlobals, SweepMatchesPythonOracle)
{
    // Looking up a name that is a valid rate also sets the custom rate, so this line is needed for
    // its side effect. It asserts because with another rate the custom-mode lines could not match.
    ASSERT_EQ(FbxTickTime::ModeFromName("12.5"), FbxTickTime::eCustom); // the oracle's custom rate
    FbxTickTime::SetGlobalTimeProtocol(FbxTickTime::eFrameCount);
    // The whole table is produced by one run of the script and read from its output, which needs
    // python3 on the path.
    const std::string table =
            TessTest::ShellOutput("python3 " + TessTest::SourceDir() + "/tests/tools/fbx_timecode.py");
    std::istringstream lines(table);
    std::string line;
    int cases = 0, failures = 0;
    auto fail = [&](const std::string& got) {
        // Failures beyond the twentieth are counted but not printed, so one systematic error
        // doesn't bury the log.
        if (++failures <= 20) ADD_FAILURE() << "oracle: " << line << "\n  library: " << got;
    };
    // The first letter of a line selects the check: S splits, C composes, F counts frames and
    // fields, U counts whole units and T formats text. A line with any other start, even a blank
    // one, counts as a failure, so a change in the script's output cannot pass unnoticed.
    while (std::getline(lines, line)) {
        std::istringstream in(line);
        char kind = 0;
        in >> kind;
        ++cases;
        if (kind == 'S') {
            int mode;
            int64_t ticks;
            in >> mode >> ticks;
            std::string expected;
            // Leading blanks are skipped and the rest of the line is taken whole, since the answer
            // may be six numbers or a single word.
            std::getline(in >> std::ws, expected);
            const std::string got = TimeSplitText(ticks, mode);
            if (got != expected) fail(got);
        } else if (kind == 'C') {
            int mode, h, m, s, d, r;
            int64_t f, expected;
            in >> mode >> h >> m >> s >> f >> d >> r >> expected;
            // The start value makes a refused composition visible: with an invalid mode the time
            // must still be 12345, a result that zero could hide.
            FbxTickTime t(12345);
            // Lines without a residual go through the plain setter and the others through the
            // residual one, so both entry points are covered by the same kind of line.
            if (r == 0) t.SetTimeCode(h, m, s, f, d, mode);
            else t.SetTimeCodeResidual(h, m, s, f, d, r, mode);
            if (t.Get() != expected) fail(std::to_string(t.Get()));
        } else if (kind == 'F') {
            int mode;
            int64_t ticks, frames, fields;
            in >> mode >> ticks >> frames >> fields;
            const FbxTickTime t(ticks);
            if (t.GetFrameCount(mode) != frames || t.GetFieldCount(mode) != fields) {
                fail(std::to_string(t.GetFrameCount(mode)) + " " + std::to_string(t.GetFieldCount(mode)));
            }
        } else if (kind == 'U') {
            int64_t ticks, h, m, s;
            in >> ticks >> h >> m >> s;
            const FbxTickTime t(ticks);
            // The free functions must agree with the member functions, so each unit is checked
            // through both.
            if (t.GetHourCount() != h || t.GetMinuteCount() != m || t.GetSecondCount() != s || TicksToHours(ticks) != h
                || TicksToMinutes(ticks) != m || TicksToSeconds(ticks) != s) {
                fail(std::to_string(t.GetHourCount()) + " " + std::to_string(t.GetMinuteCount()) + " "
                     + std::to_string(t.GetSecondCount()));
            }
        } else if (kind == 'T') {
            int mode, protocol, format;
            int64_t ticks;
            in >> mode >> protocol >> format >> ticks;
            in.get(); // the one space before the text
            std::string expected;
            // Here the blanks matter: a text such as "  ---" begins with spaces that belong to it.
            // That is why exactly one separator is removed before this, not all white space as for
            // the splits.
            std::getline(in, expected);
            char buffer[100];
            const std::string got = FbxTickTime(ticks).FormatTimeCodeChars(buffer, 100, format, mode, protocol);
            if (got != expected) fail("\"" + got + "\"");
        } else {
            fail("unknown line");
        }
    }
    // If the script fails to start, the table is empty, the loop never runs and the failure count
    // stays 0. This minimum number of lines is what turns that into a failed test.
    EXPECT_GT(cases, 20000) << "the oracle did not run";
    EXPECT_EQ(failures, 0);
}

// Every frame label of an hour of drop frame composes to a time that splits
// back to the label; consecutive labels lie about one frame apart (the 0.6 tick
// per frame is counted from the second or minute, not the hour) and the
// dropped labels never appear.
TEST(FbxTimeDropFrame, EveryLabelOfAnHourRoundTrips)
{
    const int64_t frame = 1541078138;
    // One frame before zero, so the first label, at tick 0, also shows a step of exactly one
    // frame.
    int64_t previous = -frame;
    int labels = 0;
    for (int m = 0; m < 60; ++m) {
        for (int s = 0; s < 60; ++s) {
            for (int f = 0; f < 30; ++f) {
                // Labels ;00 and ;01 are left out in the first second of each minute unless the
                // minute is a multiple of ten. Composing them would clamp to ;02 and repeat a
                // time, which the step check would reject.
                if (m % 10 != 0 && s == 0 && f < 2) continue;
                FbxTickTime t;
                t.SetTimeCode(0, m, s, f, 0, FbxTickTime::eNtscDropFrame);
                const int64_t step = t.Get() - previous;
                // The slack covers the fraction of a tick that restarts at each second or minute:
                // over the 1800 frames of a minute, 0.6 tick each comes to 1080, just under 1100.
                ASSERT_TRUE(step > frame - 1100 && step < frame + 1100)
                        << m << ":" << s << ";" << f << " step " << step;
                int hh, mm, ss, d, r;
                int64_t ff;
                ASSERT_TRUE(t.GetTimeCode(hh, mm, ss, ff, d, r, FbxTickTime::eNtscDropFrame));
                // Field and residual must both be 0, which shows that a composed label lands on
                // the frame itself and not some ticks to one side of it.
                ASSERT_TRUE(hh == 0 && mm == m && ss == s && ff == f && d == 0 && r == 0) << m << ":" << s << ";" << f;
                previous = t.Get();
                ++labels;
            }
        }
    }
    // An hour has 60 * 60 * 30 = 108000 labels, and 54 of its minutes drop two each: 108000 - 108
    // = 107892.
    EXPECT_EQ(labels, 107892);
    FbxTickTime hour;
    hour.SetTimeCode(1, 0, 0, 0, 0, FbxTickTime::eNtscDropFrame);
    // One hour of drop frame is the same number of whole frames as the labels counted above, with
    // no fraction left over.
    EXPECT_EQ(hour.Get(), 107892 * frame);
}

// The worked examples of the time arithmetic.
TEST_F(FbxTimeGlobals, WorkedExamples)
{
    FbxTickTime t;
    t.SetSecondsDouble(1.0);
    EXPECT_EQ(t.Get(), kTimeSecond);
    t.SetSecondsDouble(-0.5);
    EXPECT_EQ(t.Get(), -23093079000);
    EXPECT_DOUBLE_EQ(t.GetSecondsDouble(), -0.5);

    // 25 fps: 0:00:01 frame 12 field 1, and back with residual 50.
    t.SetTimeCode(0, 0, 1, 12, 1, FbxTickTime::ePal);
    // Counted in fields of 923723160 ticks, a second of 25 fps is 50 fields, 12 frames are 24, and
    // the chosen field adds 1, so 75 in all. The second field starts half a frame in, hence the
    // residual of 50.
    EXPECT_EQ(t.Get(), (50 + 24 + 1) * int64_t(923723160));
    EXPECT_EQ(TimeSplitText(t.Get(), FbxTickTime::ePal), "0 0 1 12 1 50");

    // Drop frame labels: ;00 and ;01 of a dropping minute clamp to ;02.
    t.SetTimeCode(0, 1, 0, 2, 0, FbxTickTime::eNtscDropFrame);
    // Minute 0 uses up frames 0 to 1799, so the first label of minute 1, which is ;02, is frame
    // 1800.
    EXPECT_EQ(t.Get(), 1800 * int64_t(1541078138));
    FbxTickTime clamped;
    clamped.SetTimeCode(0, 1, 0, 0, 0, FbxTickTime::eNtscDropFrame);
    EXPECT_EQ(clamped.Get(), t.Get());
    t.SetTimeCode(0, 10, 0, 0, 0, FbxTickTime::eNtscDropFrame);
    // Ten minutes hold 18000 - 9 * 2 = 17982 frames, or 35964 fields of 770539069 ticks. Minute 10
    // drops nothing, so ;00 is a real label there.
    EXPECT_EQ(t.Get(), 35964 * int64_t(770539069));

    // A negative time is split by rounding down: the hour alone goes negative and the other fields
    // count forward from it, so one tick before zero is the last field of hour -1.
    EXPECT_EQ(TimeSplitText(-1, FbxTickTime::eFrames30), "-1 59 59 29 1 99");
    // 96 and 72 fps: the last 48 ticks of a second are frame 96 / 72.
    EXPECT_EQ(TimeSplitText(kTimeSecond - 1, FbxTickTime::eFrames96), "0 0 0 96 0 0");
    EXPECT_EQ(TimeSplitText(kTimeSecond - 1, FbxTickTime::eFrames72), "0 0 0 72 0 0");
    // At 96 fps a frame is cut to 481105812 ticks, and 96 of them fall 48 ticks short of a second.
    // Setting frame 96 must still give the full second, so whole seconds are not built from
    // truncated frames.
    t.SetFrame(96, FbxTickTime::eFrames96);
    EXPECT_EQ(t.Get(), kTimeSecond);
    t.SetFrame(72, FbxTickTime::eFrames72);
    EXPECT_EQ(t.Get(), kTimeSecond);

    // Residual hundredths are rounded up to whole ticks.
    t.SetTimeCodeResidual(0, 0, 0, 0, 0, 1, FbxTickTime::eFrames30);
    EXPECT_EQ(t.Get(), 15395386);
    EXPECT_EQ(t.GetResidual(FbxTickTime::eFrames30), 1);

    // Framed time in the default mode (30 fps): down, or to the nearer frame
    // with ties to the later one; negative times go toward zero.
    FbxTickTime::SetGlobalTimeMode(FbxTickTime::eFrames30);
    // 769769300 is exactly half a frame, so the tie goes up to frame 2; one tick less, on the next
    // line, stays at frame 1.
    EXPECT_EQ(FbxTickTime(int64_t(1539538600) + 769769300).GetFramedTime(true).Get(), 2 * int64_t(1539538600));
    EXPECT_EQ(FbxTickTime(int64_t(1539538600) + 769769299).GetFramedTime(true).Get(), 1539538600);
    EXPECT_EQ(FbxTickTime(int64_t(1539538600) + 769769300).GetFramedTime(false).Get(), 1539538600);
    // Adding half a frame to this time gives -5, and dividing that toward zero gives frame 0,
    // although the time lies slightly more than half a frame before it.
    EXPECT_EQ(FbxTickTime(-769769300 - 5).GetFramedTime(true).Get(), 0);
    // Adding half a frame to the largest time would pass the 64-bit range. The last whole frame is
    // expected instead of a wrapped negative value.
    EXPECT_EQ(FbxTickTime(kTimeInf).GetFramedTime(true).Get(), kTimeInf / 1539538600 * 1539538600);

    // Frames precise and the field count.
    t.SetFramePrecise(1.5, FbxTickTime::eFrames30);
    EXPECT_EQ(t.Get(), 2309307900);
    EXPECT_EQ(t.GetFieldCount(FbxTickTime::eFrames30), 3);
    EXPECT_DOUBLE_EQ(t.GetFrameCountPrecise(FbxTickTime::eFrames30), 1.5);
}

// The mode table: names, rates, legacy numbers, rational rates, lists, and
// rows outside the table answering 0 / null.
TEST_F(FbxTimeGlobals, ModeTable)
{
    struct TimeRow {
        int mode;
        double rate;
        const char* shortName;
        const char* longName;
        int legacy;
        int64_t ticksPerFrame;
        uint32_t numerator, denominator;
    };
    // Mode 7 is the empty row, with rate 0 and no names, and mode 14 is left out because its rate
    // can change. The rational rates are reduced: 59.94005994 is 5994005994 / 100000000, too large
    // for 32 bits, and halving both parts gives 2997002997 / 50000000. That numerator still needs
    // an unsigned type.
    const TimeRow rows[] = {
            {1, 120, "120", "120 fps", 8, 384884650, 120, 1},
            {2, 100, "100", "100 fps", 7, 461861580, 100, 1},
            {3, 60, "60", "60 fps", 6, 769769300, 60, 1},
            {4, 50, "50", "50 fps", 5, 923723160, 50, 1},
            {5, 48, "48", "48 fps", 0, 962211625, 48, 1},
            {6, 30, "30", "30 fps", 3, 1539538600, 30, 1},
            {7, 0, nullptr, nullptr, 0, 0, 0, 1},
            {8, 30000.0 / 1001, "29.97 drop", "NTSC Drop", 4, 1541078138, 2997002997u, 100000000},
            {9, 30000.0 / 1001, "29.97 full", "NTSC Full", 9, 1541078138, 2997002997u, 100000000},
            {10, 25, "25", "PAL", 2, 1847446320, 25, 1},
            {11, 24, "24", "24 fps", 1, 1924423250, 24, 1},
            {12, 1000, "1000", "1000 fps", 11, 46186158, 1000, 1},
            {13, 24000.0 / 1001, "23.976", "23.976 fps", 0, 1926347673, 2397602397u, 100000000},
            {15, 96, "96", "96 fps", 0, 481105812, 96, 1},
            {16, 72, "72", "72 fps", 0, 641474416, 72, 1},
            {17, 60000.0 / 1001, "59.94", "59.94 fps", 0, 770539069, 2997002997u, 50000000},
    };
    for (const TimeRow& row : rows) {
        SCOPED_TRACE(row.mode);
        // Rates are compared exactly, so the NTSC rows must hold the true quotient such as 30000 /
        // 1001 and not a rounded 29.97.
        EXPECT_EQ(FbxTickTime::ModeFrameRate(row.mode), row.rate);
        EXPECT_EQ(FbxTickTime::GetFrameRate(row.mode), row.rate);
        EXPECT_EQ(FbxTickTime::TicksPerFrame(row.mode), row.ticksPerFrame);
        EXPECT_EQ(FbxTickTime::LegacyNumberOfMode(row.mode), row.legacy);
        if (row.shortName) {
            EXPECT_STREQ(FbxTickTime::ModeShortName(row.mode), row.shortName);
            EXPECT_STREQ(FbxTickTime::ModeLongName(row.mode), row.longName);
            EXPECT_STREQ(FbxTickTime::ModeLabel(row.mode), row.longName);
            EXPECT_EQ(FbxTickTime::ModeFromName(row.shortName), row.mode);
            EXPECT_EQ(FbxTickTime::ModeFromName(row.longName), row.mode);
            // Several modes share the legacy number 0, which means none, so there is no way back
            // from it to a single mode.
            if (row.legacy != 0) {
                EXPECT_EQ(FbxTickTime::ModeFromLegacyNumber(row.legacy), row.mode);
            }
        }
        // The rational rate is read from a freshly built row, which shows that it follows from the
        // rate given here and needs no table.
        FbxTimeModeRow copy;
        copy.Construct(row.rate, row.shortName, row.mode, row.legacy, row.longName, 3);
        uint32_t n = 0, d = 0;
        copy.GetRationalRate(n, d);
        EXPECT_EQ(n, row.numerator);
        EXPECT_EQ(d, row.denominator);
    }
    EXPECT_EQ(FbxTickTime::ModeFromLegacyNumber(0), 0);
    // An unknown legacy number reads as 30 fps, while 0 on the line above stays 0.
    EXPECT_EQ(FbxTickTime::ModeFromLegacyNumber(42), 6);
    // The values just past both ends and the extremes of int must miss the table without any
    // access outside it. The setter leaves the time at 77 and the counts answer 0.
    for (int mode : {-1, 18, 19, INT32_MIN, INT32_MAX}) {
        SCOPED_TRACE(mode);
        EXPECT_EQ(FbxTickTime::ModeFrameRate(mode), 0.0);
        EXPECT_EQ(FbxTickTime::ModeShortName(mode), nullptr);
        EXPECT_EQ(FbxTickTime::ModeLongName(mode), nullptr);
        EXPECT_EQ(FbxTickTime::LegacyNumberOfMode(mode), 0);
        EXPECT_EQ(FbxTickTime::TicksPerFrame(mode), 0);
        EXPECT_EQ(FbxTickTime::ModeListPosition(mode), -1);
        FbxTickTime t(77);
        t.SetTimeCode(1, 2, 3, 4, 0, mode);
        EXPECT_EQ(t.Get(), 77);
        EXPECT_EQ(t.GetFrameCount(mode), 0);
    }
    // Modes 8 and 9 have the same rate, and the drop-frame one is returned. The tolerance is
    // absolute: 30000 / 1001 is about 0.00003 away from 29.97, well within 0.01, while no rate
    // lies within 0.5 of 33.
    EXPECT_EQ(FbxTickTime::ModeForFrameRate(29.97, 0.01), 8);
    EXPECT_EQ(FbxTickTime::ModeForFrameRate(25.0, 0.0), 10);
    EXPECT_EQ(FbxTickTime::ModeForFrameRate(33.0, 0.5), 0);
    EXPECT_TRUE(FbxTickTime::IsDropFrame(8));
    EXPECT_FALSE(FbxTickTime::IsDropFrame(9));
    EXPECT_EQ(FbxTickTime::GetFrameSeparator(8), ';');
    EXPECT_EQ(FbxTickTime::GetFrameSeparator(6), ':');

    // The names follow mode order, without the empty mode 7 and without 1000 fps. The gaps shift
    // the later positions: mode 17 is entry 14, counting from 0, and modes 7 and 12 have no
    // position.
    const char* list = "120 fps~100 fps~60 fps~50 fps~48 fps~30 fps~NTSC Drop~NTSC Full~PAL~24 fps~23.976 fps~"
                       "Custom~96 fps~72 fps~59.94 fps";
    char buffer[200];
    for (int which : {0, 1}) {
        EXPECT_TRUE(FbxTickTime::ListModeNames(buffer, sizeof(buffer), which));
        EXPECT_STREQ(buffer, list);
    }
    EXPECT_FALSE(FbxTickTime::ListModeNames(buffer, sizeof(buffer), 2));
    EXPECT_STREQ(buffer, "");
    // A buffer as long as the names but without room for the terminator counts as too small. The
    // result is then empty text, never a shortened list that could be taken for a complete one.
    EXPECT_FALSE(FbxTickTime::ListModeNames(buffer, std::strlen(list), 0)); // no room for the NUL
    EXPECT_STREQ(buffer, "");
    FbxTickTime::SetGlobalTimeProtocol(FbxTickTime::eSMPTE);
    EXPECT_EQ(FbxTickTime::ModeListPosition(1), 0);
    EXPECT_EQ(FbxTickTime::ModeListPosition(8), 6);
    EXPECT_EQ(FbxTickTime::ModeListPosition(17), 14);
    EXPECT_EQ(FbxTickTime::ModeListPosition(7), -1);
    EXPECT_EQ(FbxTickTime::ModeListPosition(12), -1);
}

// Custom rates: which are valid, the name that sets one, the walk to the next
// valid rate, and the refused infinite rate.
TEST_F(FbxTimeGlobals, CustomRates)
{
    struct TimeRate {
        double rate;
        bool valid;
    };
    const double inf = std::numeric_limits<double>::infinity();
    // A valid rate is at least 1 and splits the second into a whole number of ticks: 12.5 gives
    // 3694892640, while 18 leaves a remainder. The rate 0.5 would divide evenly and is still
    // refused for being under 1. The largest one listed makes a frame a single tick.
    const TimeRate rates[] = {{15, true},   {20, true},    {12.5, true},          {1, true},     {46186158000.0, true},
                              {18, false},  {17.3, false}, {0.5, false},          {0, false},    {-15, false},
                              {inf, false}, {-inf, false}, {std::nan(""), false}, {1e300, false}};
    for (const TimeRate& r : rates) EXPECT_EQ(FbxTickTime::IsValidCustomFrameRate(r.rate), r.valid) << r.rate;

    // These lines depend on their order: the first sets the custom rate to 15, and the later ones
    // check that refused names answer with mode 14 but leave that rate alone.
    EXPECT_EQ(FbxTickTime::ModeFromName("15"), 14);
    EXPECT_EQ(FbxTickTime::ModeFrameRate(14), 15.0);
    EXPECT_STREQ(FbxTickTime::ModeShortName(14), "15");
    EXPECT_EQ(FbxTickTime::TicksPerFrame(14), kTimeSecond / 15);
    EXPECT_EQ(FbxTickTime::ModeFromName("18"), 14); // refused: the rate stays 15
    EXPECT_EQ(FbxTickTime::ModeFromName("inf"), 14);
    EXPECT_EQ(FbxTickTime::ModeFromName("30 fps"), 6);
    EXPECT_EQ(FbxTickTime::ModeFromName("Custom"), 14);
    // A null name finds no mode and answers 0, unlike an unusable rate, which still answers with
    // the custom mode.
    EXPECT_EQ(FbxTickTime::ModeFromName(nullptr), 0);
    EXPECT_EQ(FbxTickTime::ModeFrameRate(14), 15.0);
    EXPECT_STREQ(FbxTickTime::ModeShortName(14), "15");
    EXPECT_EQ(FbxTickTime::ModeFromName("15"), 14); // now the short name matches

    // Setting a rate in this separate table reaches its own rows, and the custom row is the one
    // that accepts it: mode 13 is refused even with a valid rate.
    FbxTimeModeTable table; // a table of its own
    EXPECT_FALSE(table.SetCustomRate(13, 15));
    EXPECT_FALSE(table.SetCustomRate(14, inf));
    EXPECT_TRUE(table.SetCustomRate(14, 0.25 * 100));
    EXPECT_STREQ(table.Row(14)->shortName, "25");
    EXPECT_EQ(table.Row(18), nullptr);
    uint32_t n = 0, d = 0;
    table.Row(14)->GetRationalRate(n, d);
    EXPECT_EQ(n, 25u);

    double next = 0;
    // From 17.3 the walk passes 18 and 19, neither of which divides the second evenly, and stops
    // at 20, where a frame is 2309307900 ticks.
    EXPECT_TRUE(FbxTickTime::NextValidCustomFrameRate(17.3, next));
    EXPECT_EQ(next, 20.0);
    EXPECT_TRUE(FbxTickTime::NextValidCustomFrameRate(-1e300, next));
    EXPECT_EQ(next, 1.0);
    // The walk has an upper end. A rate of 6000 would give whole frames of 7697693 ticks, yet
    // nothing is found after 5999.5.
    EXPECT_FALSE(FbxTickTime::NextValidCustomFrameRate(5999.5, next));
    EXPECT_FALSE(FbxTickTime::NextValidCustomFrameRate(std::nan(""), next));
    EXPECT_FALSE(FbxTickTime::NextValidCustomFrameRate(inf, next));

    // The mode is taken even though the rate is refused, so the default becomes custom at the rate
    // of 15 left by the names above. Here the argument 0 to GetFrameRate stands for the default
    // mode.
    FbxTickTime::SetGlobalTimeMode(14, inf);
    EXPECT_EQ(FbxTickTime::GetGlobalTimeMode(), 14);
    EXPECT_EQ(FbxTickTime::GetFrameRate(0), 15.0); // the infinite rate was refused
    FbxTickTime::ChangeGlobalTimeMode(14, 20);
    EXPECT_EQ(FbxTickTime::GetFrameRate(0), 20.0);
}

// The default mode: set, changed, ignored, and the empty modes that turn
// default conversions off.
TEST_F(FbxTimeGlobals, DefaultMode)
{
    FbxTickTime::SetGlobalTimeMode(FbxTickTime::ePal);
    EXPECT_EQ(FbxTickTime::GetGlobalTimeMode(), 10);
    EXPECT_EQ(FbxTickTime::GlobalTimeModeRow()->modeNumber, 10);
    EXPECT_EQ(FbxTickTime::TicksPerFrame(0), 1847446320);
    FbxTickTime t;
    // No mode is passed, so the default applies: 25 frames of PAL make exactly one second.
    t.SetFrame(25);
    EXPECT_EQ(t.Get(), kTimeSecond);

    // Numbers that are no mode leave the default at PAL, so a wrong setting cannot switch
    // conversions off by accident. The empty row further down is a different case, because it does
    // exist in the table.
    FbxTickTime::SetGlobalTimeMode(99); // not a mode: ignored
    FbxTickTime::SetGlobalTimeMode(-3);
    EXPECT_EQ(FbxTickTime::GetGlobalTimeMode(), 10);
    FbxTickTime::ChangeGlobalTimeMode(0);
    EXPECT_EQ(FbxTickTime::GetGlobalTimeMode(), 10);

    FbxTickTime::SetGlobalTimeMode(FbxTickTime::eFrames30Drop); // the empty row
    EXPECT_EQ(FbxTickTime::GetGlobalTimeMode(), 0);
    EXPECT_EQ(FbxTickTime::TicksPerFrame(0), 0);
    t.SetFrame(3);
    // The time keeps the second set earlier, since without a frame length the setter does nothing.
    // Counts and framed time answer 0 instead, and a split reports failure.
    EXPECT_EQ(t.Get(), kTimeSecond); // unchanged
    EXPECT_EQ(t.GetFrameCount(), 0);
    EXPECT_EQ(t.GetFieldCount(), 0);
    EXPECT_EQ(TimeSplitText(t.Get(), 0), "fail");
    EXPECT_EQ(t.GetFramedTime(true).Get(), 0);

    // The empty default is not final: setting a real mode turns the conversions on again.
    FbxTickTime::SetGlobalTimeMode(FbxTickTime::eFrames24);
    EXPECT_EQ(FbxTickTime::GetGlobalTimeMode(), 11);
    FbxTickTime::SetGlobalTimeProtocol(FbxTickTime::eSMPTE);
    EXPECT_EQ(FbxTickTime::GetGlobalTimeProtocol(), 0);
    FbxTickTime::ChangeGlobalTimeProtocol(FbxTickTime::eFrameCount);
    EXPECT_EQ(FbxTickTime::GlobalTimeProtocol(), 1);
}

// Results past the 64-bit range saturate to the infinite times; NaN seconds
// give 0, a zero divisor 0.
TEST(FbxTimeSaturation, EndsOfTheRange)
{
    const double inf = std::numeric_limits<double>::infinity();
    struct TimeSeconds {
        double seconds;
        int64_t ticks;
    };
    // The last two sizes bracket the limit, which lies a little above 199699919 seconds: 199700000
    // seconds saturate, while 199600000 give 9218757136800000000 ticks and still fit.
    const TimeSeconds seconds[] = {{1e300, kTimeInf},
                                   {-1e300, kTimeMinusInf},
                                   {inf, kTimeInf},
                                   {-inf, kTimeMinusInf},
                                   {std::nan(""), 0},
                                   {199700000.0, kTimeInf},
                                   {-199700000.0, kTimeMinusInf},
                                   {199600000.0, 9218757136800000000}};
    for (const TimeSeconds& s : seconds) {
        // A nonzero start value shows that NaN really stores 0 and does not leave the old time in
        // place.
        FbxTickTime t(5);
        t.SetSecondsDouble(s.seconds);
        EXPECT_EQ(t.Get(), s.ticks) << s.seconds;
    }
    FbxTickTime t;
    t.SetFramePrecise(1e30, FbxTickTime::eFrames30);
    EXPECT_EQ(t.Get(), kTimeInf);
    t.SetFramePrecise(std::nan(""), FbxTickTime::eFrames30);
    EXPECT_EQ(t.Get(), 0);
    t.SetTimeCode(INT32_MAX, 0, 0, 0, 0, FbxTickTime::eFrames30);
    EXPECT_EQ(t.Get(), kTimeInf);
    t.SetTimeCode(INT32_MIN, 0, 0, 0, 0, FbxTickTime::eNtscDropFrame);
    // Even the lowest hour gives the negative infinite time and not INT64_MIN, which lies one tick
    // below it.
    EXPECT_EQ(t.Get(), kTimeMinusInf);
    t.SetTimeCodeInt(0, 0, 0, INT32_MAX, 0, FbxTickTime::eFrames120);
    // The frame number fits 32 bits but its ticks do not, so the expected value is widened before
    // it is multiplied. It is well inside the 64-bit range and must not saturate.
    EXPECT_EQ(t.Get(), int64_t(INT32_MAX) * 384884650);
    t.SetTimeCodeResidual(0, 0, 0, INT64_MAX, 0, 99, FbxTickTime::eFrames5994);
    EXPECT_EQ(t.Get(), kTimeInf);

    // Ten ticks short of each end, so adding or subtracting 100 would wrap around in plain 64-bit
    // arithmetic.
    const FbxTickTime big(kTimeInf - 10), small(kTimeMinusInf + 10);
    EXPECT_EQ((big + FbxTickTime(100)).Get(), kTimeInf);
    EXPECT_EQ((small - FbxTickTime(100)).Get(), kTimeMinusInf);
    EXPECT_EQ((big - small).Get(), kTimeInf);
    EXPECT_EQ((FbxTickTime(3) + FbxTickTime(-5)).Get(), -2);
    EXPECT_EQ(big.MultiplyInt(2).Get(), kTimeInf);
    EXPECT_EQ(big.MultiplyInt(-2).Get(), kTimeMinusInf);
    EXPECT_EQ(FbxTickTime(-7).MultiplyInt(3).Get(), -21);
    EXPECT_EQ((big * big).Get(), kTimeInf);
    EXPECT_EQ((FbxTickTime(-6) * FbxTickTime(7)).Get(), -42);
    // Division cuts toward zero: 7 / -2 is -3.5 and gives -3, not -4.
    EXPECT_EQ((FbxTickTime(7) / FbxTickTime(-2)).Get(), -3);
    EXPECT_EQ((FbxTickTime(7) / FbxTickTime(0)).Get(), 0);
    // This quotient is one more than int64_t can hold and is undefined in plain C++, so the
    // operator has to catch it before dividing. The absolute value of INT64_MIN has the same
    // problem.
    EXPECT_EQ((FbxTickTime(INT64_MIN) / FbxTickTime(-1)).Get(), kTimeInf);
    EXPECT_EQ(FbxTickTime::AbsSaturated(INT64_MIN), INT64_MAX);
    EXPECT_EQ(FbxTickTime::AbsSaturated(-4), 4);
    EXPECT_TRUE(FbxTickTime(2) > FbxTickTime(-2));
    EXPECT_EQ(FbxTickTime::Max(FbxTickTime(1), FbxTickTime(4)).Get(), 4);
    EXPECT_EQ(FbxTickTime::Min(FbxTickTime(1), FbxTickTime(4)).Get(), 1);
}

TEST(FbxTimeSpan, InsideIntersectUnion)
{
    using Span = FbxTickTimeSpan;
    // The lower end belongs to a span and the upper end does not, whichever way it runs: 10 is
    // inside both of these and 20 inside neither. A span with equal ends therefore contains
    // nothing.
    const Span forward(10, 20), backward(20, 10);
    EXPECT_TRUE(forward.IsInside(10));
    EXPECT_FALSE(forward.IsInside(20));
    EXPECT_TRUE(backward.IsInside(10));
    EXPECT_FALSE(backward.IsInside(20));
    EXPECT_FALSE(Span(5, 5).IsInside(5));

    struct TimeSpans {
        Span a, b, expected;
    };
    // Two spans running the same way keep that direction, so 20..10 with 30..15 gives 20..15.
    // Spans that merely touch give an empty span at the shared point, 20..20, while separate ones
    // give 0..0. Opposite directions also give 0..0, even where the ranges overlap, as 10..20 and
    // 30..15 do.
    const TimeSpans cases[] = {
            {Span(10, 20), Span(15, 30), Span(15, 20)}, {Span(10, 20), Span(25, 30), Span(0, 0)},
            {Span(10, 20), Span(20, 30), Span(20, 20)}, {Span(20, 10), Span(30, 15), Span(20, 15)},
            {Span(20, 10), Span(9, 5), Span(0, 0)},     {Span(10, 20), Span(30, 15), Span(0, 0)},
            {Span(5, 5), Span(0, 10), Span(5, 5)},
    };
    for (const TimeSpans& c : cases) {
        const Span got = c.a.Intersect(c.b);
        EXPECT_TRUE(got == c.expected) << got.GetStart().Get() << ".." << got.GetStop().Get();
    }
    Span u(10, 20);
    // The union covers both spans from end to end. The second argument is 1 for the forward pair
    // and 0 for the backward pair, where the start is the larger end: 20..10 with 30..15 becomes
    // 30..10.
    u.UnionAssign(Span(5, 15), 1);
    EXPECT_TRUE(u == Span(5, 20));
    Span v(20, 10);
    v.UnionAssign(Span(30, 15), 0);
    EXPECT_TRUE(v == Span(30, 10));
    EXPECT_TRUE(v != Span(30, 11));
}

TEST(FbxTimeLocalClock, MatchesTheSystemClock)
{
    FbxLocalTimeRecord record;
    // The system time is taken before the record, so the two readings are slightly apart. Year to
    // hour are compared, and minutes and seconds are left out because they may move on in between.
    const time_t before = std::time(nullptr);
    ASSERT_TRUE(record.FromSystemClock());
    std::tm local{};
    ASSERT_NE(localtime_r(&before, &local), nullptr);
    // The C structure counts years from 1900 and months from 0, while the record holds the full
    // year and months from 1.
    EXPECT_EQ(record.year, local.tm_year + 1900);
    EXPECT_EQ(record.month, local.tm_mon + 1);
    EXPECT_EQ(record.day, local.tm_mday);
    EXPECT_EQ(record.hour, local.tm_hour);
    EXPECT_TRUE(record.millisecond >= 0 && record.millisecond < 1000);
    // Constructing again over a filled record must clear it, so no value of the earlier reading
    // remains in the year.
    record.Construct();
    EXPECT_EQ(record.year, 0);
}
