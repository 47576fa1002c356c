#pragma once
// FbxTickTime: every time of the FBX library is a signed 64-bit count of ticks,
// 46,186,158,000 per second (divisible by 24, 25, 30, 48, 50, 60, 100, 120 and
// 1000, so those rates have whole ticks per frame). The largest count is the
// infinite time; every count at or below the smallest count + 1 is minus
// infinity.
//
// Time modes (frame rates) are numbered 0 to 18 as the "TimeMode" property
// enumerates them; mode 0 stands for the module-wide default mode, mode 7 is an
// empty row that turns conversions off, 18 is the count. Protocol 0 is SMPTE
// time code, 1 frame count, 2 the module-wide protocol.
//
// The module-wide default mode, protocol and custom rate are plain variables:
// set them before conversions run on other threads.
//
// Arithmetic that leaves the 64-bit range saturates to the infinite times
// instead of wrapping.

#include <cstddef>
#include <cstdint>

#include "sdk/fbx/core/FbxText.h"
#include "sdk/fbx/core/FbxTimeCode.h"

namespace Tessarine::fbx {

// One row of the time-mode table.
struct FbxTimeModeRow {
    double frameRate = 0.0;
    const char* shortName = nullptr;
    int modeNumber = 0; // 0 for an empty row
    int legacyNumber = 0;
    const char* longName = nullptr;
    int listFlags = 0; // bit 0: listed in list 0, bit 1: listed in list 1

    constexpr void Construct(double rate, const char* shortText, int mode, int legacy, const char* longText, int flags)
    {
        frameRate = rate;
        shortName = shortText;
        modeNumber = mode;
        legacyNumber = legacy;
        longName = longText;
        listFlags = flags;
    }

    // The rate as an unsigned 32-bit fraction (NTSC, film and 59.94 exactly,
    // others as rate / 1 or rate x 10^8 / 10^8; values past 32 bits saturate).
    void GetRationalRate(uint32_t& numerator, uint32_t& denominator) const;
};

// The table of modes 0 to 17 and the custom rate's text.
class FbxTimeModeTable {
public:
    static constexpr int kRowCount = 18;
    static constexpr size_t kCustomTextSize = 20;

    constexpr FbxTimeModeTable() { Construct(); }

    // Zeroes every row and the custom text, then fills the rows of the modes.
    constexpr void Construct();

    // The row of a mode, null outside 0 to 17.
    const FbxTimeModeRow* Row(int mode) const;

    // The first row (of a real mode) whose short or long name equals the text;
    // otherwise the text is read as a number that becomes the custom rate when
    // valid, and the answer is 14 (Custom) either way. Null gives 0.
    int ModeFromName(const char* name);

    // The long names of the rows in a list (0 or 1) joined with "~". False and
    // an empty buffer when the list is unknown or the buffer too small.
    bool ListNames(char* buffer, size_t capacity, int list) const;

    // Position of a mode among the rows listed for the module-wide protocol;
    // -1 when the mode is not listed.
    int ListPosition(int mode) const;

    // Row 14 only: a valid rate becomes the custom rate and its "%g" text the
    // row's short name. False (nothing changes) otherwise.
    bool SetCustomRate(int row, double rate);

private:
    FbxTimeModeRow rows_[kRowCount]{};
    char customText_[kCustomTextSize]{};
};

class FbxTickTime {
public:
    enum Mode : int {
        eDefaultMode = 0,
        eFrames120 = 1,
        eFrames100 = 2,
        eFrames60 = 3,
        eFrames50 = 4,
        eFrames48 = 5,
        eFrames30 = 6,
        eFrames30Drop = 7,
        eNtscDropFrame = 8,
        eNtscFullFrame = 9,
        ePal = 10,
        eFrames24 = 11,
        eFrames1000 = 12,
        eFilmFullFrame = 13,
        eCustom = 14,
        eFrames96 = 15,
        eFrames72 = 16,
        eFrames5994 = 17,
        eModeCount = 18
    };
    enum Protocol : int { eSMPTE = 0, eFrameCount = 1, eDefaultProtocol = 2 };

    static constexpr int64_t kTicksPerSecond = kFbxTicksSecond;
    static constexpr int64_t kInfinite = kFbxInfiniteTicks;
    static constexpr int64_t kMinusInfinite = kFbxMinusInfiniteTicks;

    constexpr FbxTickTime(int64_t ticks = 0) : ticks_(ticks) {}

    constexpr int64_t Get() const { return ticks_; }
    constexpr void Set(int64_t ticks) { ticks_ = ticks; }

    // ---- Module-wide mode and protocol ----

    // A mode other than the current default becomes the default (mode 14 also
    // sets the custom rate). Modes outside 0 to 17 are ignored.
    static void SetGlobalTimeMode(int mode, double customRate = 0.0);
    // As SetGlobalTimeMode, but mode 0 is ignored and mode 14 always re-applies
    // the custom rate.
    static void ChangeGlobalTimeMode(int mode, double customRate = 0.0);
    static int GetGlobalTimeMode();
    static int GlobalTimeMode() { return GetGlobalTimeMode(); }
    static const FbxTimeModeRow* GlobalTimeModeRow();
    static void SetGlobalTimeProtocol(int protocol);
    static void ChangeGlobalTimeProtocol(int protocol) { SetGlobalTimeProtocol(protocol); }
    static int GetGlobalTimeProtocol();
    static int GlobalTimeProtocol() { return GetGlobalTimeProtocol(); }
    // The default mode (protocol) for mode 0 (protocol 2); any other unchanged.
    static int ResolveMode(int mode) { return mode == eDefaultMode ? GetGlobalTimeMode() : mode; }
    static int ResolveProtocol(int protocol)
    {
        return protocol == eDefaultProtocol ? GetGlobalTimeProtocol() : protocol;
    }

    // Frame rate of a mode (0 = default); 0 for empty and invalid modes.
    static double GetFrameRate(int mode);
    // Ticks of one frame (0 = default); 0 for modes 7, 18 and outside 1 to 17.
    static int64_t TicksPerFrame(int mode);
    // First mode 1 to 17 whose rate lies within the tolerance; 0 when none.
    static int ModeForFrameRate(double rate, double tolerance);
    static bool IsDropFrame(int mode);
    static char GetFrameSeparator(int mode);

    // ---- Row queries (no default substitution; 0 / null outside 0 to 17) ----

    static double ModeFrameRate(int mode);
    static const char* ModeShortName(int mode);
    static const char* ModeLongName(int mode);
    static const char* ModeLabel(int mode) { return ModeLongName(mode); }
    static int LegacyNumberOfMode(int mode);
    // Mode of the first row with that legacy number; 6 when none has it.
    static int ModeFromLegacyNumber(int legacy);
    static int ModeFromName(const char* name);
    static bool ListModeNames(char* buffer, size_t capacity, int list);
    static int ModeListPosition(int mode);
    // rate >= 1, finite, and 1000 / rate x 46,186,158 whole in double arithmetic.
    static bool IsValidCustomFrameRate(double rate);
    // The first valid rate from the given one on (then whole numbers) below 6000.
    static bool NextValidCustomFrameRate(double rate, double& validRate);

    // ---- Conversions ----

    // ticks = seconds x 46,186,158,000 rounded by 0.005 away from zero; past the
    // 64-bit range the infinite times, NaN gives 0.
    void SetSecondsDouble(double seconds);
    double GetSecondsDouble() const;

    // Composes the time code for the mode (0 = default); the time is unchanged
    // for mode 7 and invalid modes.
    void SetTimeCode(int hours, int minutes, int seconds, int64_t frames, int fields = 0, int mode = eDefaultMode);
    void SetTimeCodeInt(int hours, int minutes, int seconds, int frames, int fields = 0, int mode = eDefaultMode);
    // As SetTimeCode plus the residual in hundredths of a frame (rounded up).
    void SetTimeCodeResidual(int hours, int minutes, int seconds, int64_t frames, int fields, int residual,
                             int mode = eDefaultMode);
    // Splits the time; hours are floored, the rest non-negative. False with
    // every output 0 for mode 7 and invalid modes.
    bool GetTimeCode(int& hours, int& minutes, int& seconds, int64_t& frames, int& fields, int& residual,
                     int mode = eDefaultMode) const;

    void SetFrame(int64_t frames, int mode = eDefaultMode) { SetTimeCode(0, 0, 0, frames, 0, mode); }
    void SetFramePrecise(double frames, int mode = eDefaultMode);
    int64_t GetFrameCount(int mode = eDefaultMode) const;
    double GetFrameCountPrecise(int mode = eDefaultMode) const;
    int64_t GetFieldCount(int mode = eDefaultMode) const;
    int GetResidual(int mode = eDefaultMode) const;
    int64_t GetHourCount() const { return TicksToHours(ticks_); }
    int64_t GetMinuteCount() const { return TicksToMinutes(ticks_); }
    int64_t GetSecondCount() const { return TicksToSeconds(ticks_); }
    // The frame boundary at or toward zero from the time in the default mode;
    // with rounding the nearer boundary (ties to the later one).
    FbxTickTime GetFramedTime(bool round = true) const;

    // ---- Arithmetic (saturating) ----

    FbxTickTime operator+(const FbxTickTime& other) const;
    FbxTickTime operator-(const FbxTickTime& other) const;
    FbxTickTime MultiplyInt(int factor) const;
    FbxTickTime operator*(const FbxTickTime& other) const;
    // Truncating quotient; a zero divisor gives 0.
    FbxTickTime operator/(const FbxTickTime& other) const;
    bool operator>(const FbxTickTime& other) const { return ticks_ > other.ticks_; }
    static int64_t AbsSaturated(int64_t value) { return value == INT64_MIN ? INT64_MAX : (value < 0 ? -value : value); }
    static FbxTickTime Max(const FbxTickTime& a, const FbxTickTime& b) { return a.ticks_ > b.ticks_ ? a : b; }
    static FbxTickTime Min(const FbxTickTime& a, const FbxTickTime& b) { return a.ticks_ < b.ticks_ ? a : b; }

    // ---- Text ----

    // Formats the time into the buffer (format 1 to 6, mode, protocol) within
    // the capacity and returns the buffer. A negative time reads as the text of
    // its magnitude after "-" (time code) or "- " (frame count).
    char* FormatTimeCodeChars(char* buffer, uint16_t capacity, int format = 5, int mode = eDefaultMode,
                              int protocol = eDefaultProtocol) const;
    // The fields first to last (0 hours, 1 minutes, 2 seconds, 3 frames, 4 "*"
    // when there is a residual, 5 the residual) as text.
    FbxText GetTimeText(int first = 0, int last = 5, int mode = eDefaultMode, int protocol = eDefaultProtocol) const;
    // Reads a time text of 1 to 18 characters; false leaves the time unchanged.
    bool SetTimeText(const char* text, int mode = eDefaultMode, int protocol = eDefaultProtocol);

private:
    int64_t ticks_ = 0;
};

// A span of time; a span whose stop is below its start runs backwards.
class FbxTickTimeSpan {
public:
    constexpr FbxTickTimeSpan() = default;
    constexpr FbxTickTimeSpan(FbxTickTime start, FbxTickTime stop) : start_(start), stop_(stop) {}

    FbxTickTime GetStart() const { return start_; }
    FbxTickTime GetStop() const { return stop_; }
    void Set(FbxTickTime start, FbxTickTime stop)
    {
        start_ = start;
        stop_ = stop;
    }

    // start <= time < stop, or stop <= time < start for a backward span.
    bool IsInside(FbxTickTime time) const;
    // The overlap of two spans of one direction; (0, 0) when none.
    FbxTickTimeSpan Intersect(const FbxTickTimeSpan& other) const;
    // Direction 1: the union of forward spans; any other: of backward spans.
    void UnionAssign(const FbxTickTimeSpan& other, int direction = 1);
    bool operator==(const FbxTickTimeSpan& other) const;
    bool operator!=(const FbxTickTimeSpan& other) const { return !(*this == other); }

private:
    FbxTickTime start_;
    FbxTickTime stop_;
};

// The local clock's date and time of day.
struct FbxLocalTimeRecord {
    int year = 0;
    int month = 0; // 1 to 12
    int day = 0;   // of the month
    int hour = 0;
    int minute = 0;
    int second = 0;
    int millisecond = 0;

    void Construct() { *this = FbxLocalTimeRecord(); }
    // Fills the record from the system's local clock; false (record zeroed)
    // when the clock cannot be read.
    bool FromSystemClock();
};

constexpr void FbxTimeModeTable::Construct()
{
    for (FbxTimeModeRow& row : rows_) row = FbxTimeModeRow();
    for (char& c : customText_) c = 0;
    rows_[1].Construct(120.0, "120", 1, 8, "120 fps", 3);
    rows_[2].Construct(100.0, "100", 2, 7, "100 fps", 3);
    rows_[3].Construct(60.0, "60", 3, 6, "60 fps", 3);
    rows_[4].Construct(50.0, "50", 4, 5, "50 fps", 3);
    rows_[5].Construct(48.0, "48", 5, 0, "48 fps", 3);
    rows_[6].Construct(30.0, "30", 6, 3, "30 fps", 3);
    rows_[8].Construct(30000.0 / 1001.0, "29.97 drop", 8, 4, "NTSC Drop", 3);
    rows_[9].Construct(30000.0 / 1001.0, "29.97 full", 9, 9, "NTSC Full", 3);
    rows_[10].Construct(25.0, "25", 10, 2, "PAL", 3);
    rows_[11].Construct(24.0, "24", 11, 1, "24 fps", 3);
    rows_[12].Construct(1000.0, "1000", 12, 11, "1000 fps", 0);
    rows_[13].Construct(24000.0 / 1001.0, "23.976", 13, 0, "23.976 fps", 3);
    rows_[14].Construct(12.5, customText_, 14, 0, "Custom", 3);
    rows_[15].Construct(96.0, "96", 15, 0, "96 fps", 3);
    rows_[16].Construct(72.0, "72", 16, 0, "72 fps", 3);
    rows_[17].Construct(60000.0 / 1001.0, "59.94", 17, 0, "59.94 fps", 3);
}

} // namespace Tessarine::fbx
