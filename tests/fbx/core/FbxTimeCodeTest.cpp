// Time-code text: formatting in both protocols and every format, the chosen
// fields as FbxText, reading texts back (round trips in every mode) and the
// texts that are refused.

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "sdk/fbx/core/FbxText.h"
#include "sdk/fbx/core/FbxTime.h"

using namespace Tessarine::fbx;

namespace {

// Checks FbxTickTime's time-code text in both directions. Small helpers turn a tick count into
// text through a raw buffer or a text object, and compose a time from its fields, so the tests are
// mostly tables of inputs and expected results. The formatting tables come first, then a reading
// table whose time-code rows are mostly compared with composed times. A last sweep feeds printed
// text to the reader and prints it again. The tests use the module-wide protocol, which is shared
// state, so the test that changes it also puts it back.
constexpr int64_t kCodeFrame30 = 1539538600;
// Thirty frames make exactly one second, 30 * 1539538600 = 46186158000, so a time built as seconds
// plus frames leaves no remainder in mode 6.
constexpr int64_t kCodeSecond = 46186158000;

// Formats into a guarded local buffer and returns a copy as a string. The capacity must stay below
// 128, because the byte at that index is read back as the guard.
std::string CodeFormat(int64_t ticks, int format, int mode, int protocol, uint16_t capacity = 100)
{
    char buffer[128];
    // The fill makes a stray write visible: a byte the formatter leaves alone still holds 'x', and
    // a missing terminator shows up as a length that reaches the capacity.
    std::memset(buffer, 'x', sizeof(buffer));
    FbxTickTime(ticks).FormatTimeCodeChars(buffer, capacity, format, mode, protocol);
    EXPECT_LT(std::strlen(buffer), size_t(capacity));
    EXPECT_EQ(buffer[capacity], 'x') << "written past the capacity";
    return buffer;
}

std::string CodeText(int64_t ticks, int first, int last, int mode, int protocol)
{
    // The characters are copied into the returned string before the temporary text object dies at
    // the end of the statement.
    return FbxTickTime(ticks).GetTimeText(first, last, mode, protocol).GetChars();
}

// Gives the reading table its expected ticks through the library's own composition. Such rows
// prove that the reader found the right fields, not that the composition is right.
int64_t CodeCompose(int h, int m, int s, int64_t f, int fields, int residual, int mode)
{
    FbxTickTime t;
    t.SetTimeCodeResidual(h, m, s, f, fields, residual, mode);
    return t.Get();
}

} // namespace

TEST(FbxTimeCodeText, Formats)
{
    const int64_t sec12 = kCodeSecond + 12 * kCodeFrame30;
    // Half a frame is 769769300 ticks, which prints as the residual 50 and is what makes the '*'
    // mark appear.
    const int64_t half = kCodeFrame30 / 2;
    FbxTickTime drop;
    drop.SetTimeCode(0, 10, 0, 0, 0, FbxTickTime::eNtscDropFrame);
    struct CodeRow {
        int64_t ticks;
        int format, mode, protocol;
        const char* text;
    };
    // With protocol 0, formats 1 to 4 add hours, minutes, seconds and frames in turn, 5 marks a
    // residual with '*' and 6 writes it as hundredths. Formats 0 and 7 give empty text, as do
    // modes 7 and 99. The largest time prints as dashes in formats 5 and 6 but as real digits in
    // format 4: 199699919 whole seconds are 55472:11:59, and the 25333573807 ticks left hold 16
    // frames.
    const CodeRow rows[] = {
            {sec12, 5, 6, 0, "000:00:01:12"},
            {sec12 + half, 5, 6, 0, "000:00:01:12*"},
            {sec12 + half, 6, 6, 0, "000:00:01:12 (50)"},
            {sec12 + half, 4, 6, 0, "000:00:01:12"},
            {sec12, 1, 6, 0, "000"},
            {sec12, 2, 6, 0, "000:00"},
            {sec12, 3, 6, 0, "000:00:01"},
            {sec12, 0, 6, 0, ""},
            {sec12, 7, 6, 0, ""},
            {sec12, 5, 7, 0, ""},
            {sec12, 5, 99, 0, ""},
            {drop.Get(), 4, 8, 0, "000:10:00;00"},
            {12 * kCodeFrame30 + half, 5, 6, 1, "12*"},
            {12 * kCodeFrame30 + half, 6, 6, 1, "12 (50)"},
            {12 * kCodeFrame30, 1, 6, 1, "12"},
            {12 * kCodeFrame30, 5, 6, 2, "12"}, // the module-wide protocol is frame count
            {12 * kCodeFrame30, 5, 6, 7, "12"},
            {12 * kCodeFrame30, 0, 6, 1, ""},
            {INT64_MAX, 5, 6, 0, "---:--:--:--"},
            {INT64_MAX, 6, 8, 0, "---:--:--;-- (--)"},
            {INT64_MIN + 1, 5, 8, 0, "- ---:--:--;--"},
            {INT64_MIN, 6, 6, 0, "- ---:--:--:-- (--)"},
            {INT64_MAX, 1, 6, 1, "---"},
            {INT64_MIN, 4, 6, 1, "---"},
            {INT64_MAX, 5, 6, 1, "  ---"},
            {INT64_MIN + 1, 5, 6, 1, "- ---"},
            {INT64_MAX, 6, 6, 1, "  --- (--)"},
            {INT64_MIN + 1, 6, 6, 1, "- --- (--)"},
            {INT64_MAX, 4, 6, 0, "55472:11:59:16"},
            {-kCodeFrame30, 4, 6, 0, "-000:00:00:01"},
            {-kCodeFrame30 - half, 6, 6, 0, "-000:00:00:01 (50)"},
            {-kCodeFrame30 - half, 6, 6, 1, "- 1 (50)"},
            {-kCodeFrame30, 5, 6, 1, "- 1"},
            {kCodeSecond, 4, 15, 0, "000:00:01:00"},
            {kCodeSecond - 1, 4, 15, 0, "000:00:00:96"},
    };
    const int protocol = FbxTickTime::GetGlobalTimeProtocol();
    // Rows with protocol 2 or 7 fall back to the module-wide value, so it has to be fixed before
    // the loop and restored after it. The loop uses EXPECT, so a failing row doesn't skip the
    // restore.
    FbxTickTime::SetGlobalTimeProtocol(FbxTickTime::eFrameCount);
    for (const CodeRow& row : rows) {
        EXPECT_EQ(CodeFormat(row.ticks, row.format, row.mode, row.protocol), row.text)
                << row.ticks << " format " << row.format << " mode " << row.mode << " protocol " << row.protocol;
    }
    FbxTickTime::SetGlobalTimeProtocol(protocol);
    // The capacity bounds every write.
    EXPECT_EQ(CodeFormat(sec12 + half, 6, 6, 0, 5), "000:");
    // The time is frame 30 + 12 = 42. Three bytes hold those two digits and the terminator, so the
    // " (50)" is cut off. With a capacity of 1 there is room for the terminator alone.
    EXPECT_EQ(CodeFormat(sec12 + half, 6, 6, 1, 3), "42");
    EXPECT_EQ(CodeFormat(INT64_MAX, 6, 6, 0, 1), "");
    // A null buffer is handed back as null instead of being written to.
    EXPECT_EQ(FbxTickTime(1).FormatTimeCodeChars(nullptr, 10, 5, 6, 0), nullptr);
}

TEST(FbxTimeCodeText, ChosenFields)
{
    const int64_t sec12half = kCodeSecond + 12 * kCodeFrame30 + kCodeFrame30 / 2;
    struct CodeFields {
        int64_t ticks;
        int first, last, mode, protocol;
        const char* text;
    };
    // Fields 0 to 3 are hours to frames, 4 is the '*' mark and 5 the bracketed residual. A first
    // field outside that range, such as 9 or -4, counts as 0, and no separator is written before
    // the first chosen field. Protocol 1 ignores the choice and prints the frame count, where a
    // negative number has no space after its sign, unlike format 5 above. Protocol 3 gives empty
    // text here.
    const CodeFields rows[] = {
            {kCodeSecond, 1, 2, 6, 0, "00:01"},
            {kCodeSecond, 3, 3, 6, 0, "00"},
            {kCodeSecond, 2, 0, 6, 0, "01"}, // the last field is raised to the first
            {sec12half, 0, 5, 6, 0, "000:00:01:12* (50)"},
            {sec12half, 4, 5, 6, 0, "* (50)"},
            {sec12half, 5, 5, 6, 0, "(50)"},
            {sec12half, 9, 1, 6, 0, "000:00"},
            {sec12half, -4, 0, 6, 0, "000"},
            {sec12half, 0, 3, 8, 0, "000:00:01;12"},
            {sec12half, 0, 5, 7, 0, ""},
            {-kCodeFrame30, 0, 3, 6, 0, "-000:00:00:01"},
            {12 * kCodeFrame30 + kCodeFrame30 / 2, 0, 0, 6, 1, "12*"},
            {-12 * kCodeFrame30, 3, 1, 6, 1, "-12"},
            {12 * kCodeFrame30, 0, 5, 6, 3, ""},
    };
    for (const CodeFields& row : rows) {
        EXPECT_EQ(CodeText(row.ticks, row.first, row.last, row.mode, row.protocol), row.text)
                << row.ticks << " fields " << row.first << ".." << row.last << " mode " << row.mode;
    }
}

// Texts read back, and the ones refused (the time then stays as it was).
TEST(FbxTimeCodeText, Reading)
{
    struct CodeRead {
        const char* text;
        int mode, protocol;
        bool ok;
        int64_t ticks;
    };
    const int64_t f30 = kCodeFrame30;
    // One fraction digit means tenths, so .5 is residual 50 while .05 is 5; nine digits are taken
    // as the number they spell. Missing trailing fields count as zero, but a text with no digits
    // is refused, as is a sign after the first field. Each time-code field must fit 32 bits, yet
    // an hour that fits can still pass the tick range and saturate. In a frame count '*' adds
    // nothing, so "12*" reads as exactly 12 frames.
    const CodeRead rows[] = {
            {"1:02:03:04", 10, 0, true, CodeCompose(1, 2, 3, 4, 0, 0, 10)},
            {"0:0:1:12.5", 10, 0, true, CodeCompose(0, 0, 1, 12, 0, 50, 10)},
            {"0:0:1:12.50", 10, 0, true, CodeCompose(0, 0, 1, 12, 0, 50, 10)},
            {"0:0:1:12.05", 10, 0, true, CodeCompose(0, 0, 1, 12, 0, 5, 10)},
            {"0:0:1:12 (50)", 10, 0, true, CodeCompose(0, 0, 1, 12, 0, 50, 10)},
            {"000:10:00;00", 8, 0, true, CodeCompose(0, 10, 0, 0, 0, 0, 8)},
            {" 7", 6, 0, true, CodeCompose(7, 0, 0, 0, 0, 0, 6)},
            {"1:2:", 6, 0, true, CodeCompose(1, 2, 0, 0, 0, 0, 6)},
            {"-0:00:01:00", 6, 0, true, -kCodeSecond},
            {"-000:00:00:01", 6, 0, true, -f30},
            {"2147483647:0:0:0", 6, 0, true, INT64_MAX},
            {"999999999999999999", 6, 0, false, 0}, // 18 digits: past 32 bits
            {"0:0:2147483648", 6, 0, false, 0},
            {"0:0:1:1a", 6, 0, false, 0},
            {"0:0:1:12.500000000", 6, 0, true, CodeCompose(0, 0, 1, 12, 0, 500000000, 6)},
            {"0:0:1:12.5000000000", 6, 0, false, 0}, // 19 characters
            {"", 6, 0, false, 0},
            {"::", 6, 0, false, 0},
            {"1:-2", 6, 0, false, 0},
            {"--1", 6, 0, false, 0},
            {"+1", 6, 0, false, 0},
            {"1:00:00:00", 7, 0, false, 0},
            {"1:00:00:00", 42, 0, false, 0},
            {"12.25", 6, 1, true, 12 * f30 + (25 * f30 + 99) / 100},
            {"12 (30)", 6, 1, true, 12 * f30 + (30 * f30 + 99) / 100},
            {"12", 6, 1, true, 12 * f30},
            {"12*", 6, 1, true, 12 * f30},
            {"(50)", 6, 1, true, f30 / 2},
            {"-12.5", 6, 1, true, -(12 * f30 + f30 / 2)},
            {"- 12 (50)", 6, 1, true, -(12 * f30 + f30 / 2)},
            {"12 (99999999999)", 6, 1, false, 0},
            {"1e30", 6, 1, true, INT64_MAX},
            {"-1e30", 6, 1, true, INT64_MIN + 1},
            // Frame counts at the end of the 64-bit range compose without overflow.
            {"1e39", 6, 2, true, INT64_MAX},
            {"-1e39", 6, 2, true, INT64_MIN + 1},
            {"1e39", 0, 2, true, INT64_MAX},
            {"1e39", 10, 2, true, INT64_MAX},
            {"1e39", 8, 2, true, INT64_MAX},
            {"1e39", 17, 2, true, INT64_MAX},
            {"nan", 6, 1, false, 0},
            {"inf", 6, 1, false, 0},
            {"-", 6, 1, false, 0},
            {"abc", 6, 1, false, 0},
            {"12", 7, 1, false, 0},
            {"4", 6, 5, true, 4 * f30}, // other protocols read frame counts
    };
    for (const CodeRead& row : rows) {
        // Starting from -42 instead of 0 tells a refused text that left the time alone apart from
        // one that reset it.
        FbxTickTime t(-42);
        EXPECT_EQ(t.SetTimeText(row.text, row.mode, row.protocol), row.ok) << '"' << row.text << '"';
        EXPECT_EQ(t.Get(), row.ok ? row.ticks : -42) << '"' << row.text << '"';
    }
    FbxTickTime t(-42);
    EXPECT_FALSE(t.SetTimeText(nullptr, 6, 0));
    EXPECT_EQ(t.Get(), -42);
}

// In every mode and both protocols a printed time reads back to a time that
// prints the same (texts past 18 characters, refused by the reader, aside).
TEST(FbxTimeCodeText, RoundTripsInEveryMode)
{
    // A fixed seed gives the same times in each run, so a reported failure can be repeated.
    uint64_t state = 106;
    auto next = [&state]() {
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        // Dropping the lowest bit keeps the value within the positive int64_t range, so the
        // remainder taken from it below is never negative and the sign comes from the loop index
        // alone.
        return static_cast<int64_t>(state >> 1);
    };
    int failures = 0;
    // Mode 7 is left out because its row is empty: it prints nothing and its texts are refused.
    for (int mode : {1, 2, 3, 4, 5, 6, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17}) {
        const bool fractional = kCodeSecond % FbxTickTime::TicksPerFrame(mode) != 0; // no whole frames per second
        // Hours stay at 998 or below, so a two-digit frame gives at most "-998:59:59:29 (99)",
        // exactly 18 characters. A three-digit frame, as in mode 12, can reach 19 and is skipped
        // further down.
        for (int i = 0; i < 300; ++i) {
            // Within +-999 hours so that the text fits in 18 characters.
            const int64_t ticks = next() % (int64_t(999) * 3600 * kCodeSecond) * (i % 2 ? -1 : 1);
            for (int protocol : {0, 1}) {
                // A frame count reads back at the exact rate (the NTSC, film, 96
                // and 72 fps fractions added per frame) but is counted in
                // truncated frames, and its hundredths come from the time code,
                // whose frames restart each second: where a second is not whole
                // frames they drift apart far from zero, so those modes stay
                // within ten minutes.
                const int64_t near = protocol == 1 && fractional ? ticks % (600 * kCodeSecond) : ticks;
                const std::string text = CodeFormat(near, 6, mode, protocol);
                if (text.size() > 18) continue;
                FbxTickTime back;
                const bool ok = back.SetTimeText(text.c_str(), mode, protocol);
                // Texts are compared, not ticks, because the text keeps hundredths of a frame and
                // anything finer is lost on the first print.
                const std::string again = CodeFormat(back.Get(), 6, mode, protocol);
                // The counter goes up for each mismatch but just the first ten are written out, so
                // a broad failure stays readable while the final check still sees the full number.
                if ((!ok || again != text) && ++failures <= 10) {
                    ADD_FAILURE() << "mode " << mode << " protocol " << protocol << " ticks " << near << ": \"" << text
                                  << "\" read back as \"" << again << '"';
                }
            }
        }
    }
    EXPECT_EQ(failures, 0);
}
