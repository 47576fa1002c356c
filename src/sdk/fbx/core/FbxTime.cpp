// Tick time: the time-mode table, the module-wide default mode and protocol,
// conversions between ticks and time codes, frames and seconds, time spans and
// the local clock.

#include "sdk/fbx/core/FbxTime.h"

#include "sdk/fbx/core/FbxValueConvert.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

namespace Tessarine::fbx {

namespace {

using FbxTimeCodeDetail::Saturate;
using FbxTimeCodeDetail::Wide;

// The one table, filled at compile time so it is ready before any dynamic
// initialiser of another unit asks for a rate.
constinit FbxTimeModeTable gTimeModeTable;

// The default mode: its row (none until first asked, then mode 6) and the last
// mode number set. The protocol starts as frame count.
constinit const FbxTimeModeRow* gDefaultModeRow = nullptr;
// Starts at the same mode that GlobalTimeModeRow falls back to. Setting eFrames30 first therefore
// returns early in SetGlobalTimeMode with the row still null, and the row is filled in at the
// first query.
constinit int gDefaultModeNumber = FbxTickTime::eFrames30;
constinit int gTimeProtocol = FbxTickTime::eFrameCount;

bool IsRowIndex(int mode) { return mode >= 0 && mode < FbxTimeModeTable::kRowCount; }

// A double truncated toward zero into the time range (the smallest 64-bit
// value is not a time); NaN gives 0.
int64_t SaturateDouble(double value)
{
    const int64_t ticks = FbxSaturateCast<int64_t>(value);
    return ticks < kFbxMinusInfiniteTicks ? kFbxMinusInfiniteTicks : ticks;
}

// The decimal number at the start of a text (after spaces, with an optional
// sign), 0 when there is none; the decimal point does not depend on the locale.
double LeadingNumber(const char* text)
{
    while (*text == ' ' || (*text >= '\t' && *text <= '\r')) ++text;
    // The sign is taken by hand because from_chars does not accept a leading plus. Parsing stops
    // at the first character that cannot belong to the number, so "12.5 fps" gives 12.5; a number
    // too large for a double gives 0.
    bool negative = false;
    if (*text == '+' || *text == '-') negative = *text++ == '-';
    double value = 0.0;
    if (std::from_chars(text, text + std::strlen(text), value).ec != std::errc()) return 0.0;
    return negative ? -value : value;
}

// Ticks of the time code in a resolved mode; false for modes without a
// composition (7 and invalid ones).
bool Compose(int mode, int hours, int minutes, int seconds, int64_t frames, int fields, int64_t& ticks)
{
    // The mode must already be resolved, since eDefaultMode has no case here. On false, ticks is
    // not written, and the callers rely on that to leave their time as it was.
    switch (mode) {
    case FbxTickTime::eFrames120:
    case FbxTickTime::eFrames100:
    case FbxTickTime::eFrames60:
    case FbxTickTime::eFrames50:
    case FbxTickTime::eFrames48:
    case FbxTickTime::eFrames1000:
    case FbxTickTime::eCustom:
        // One frame length fits the whole group, and these modes have no fields, so the fields
        // argument is dropped. The same holds for the 24, 96 and 72 frame cases below.
        ticks = ComposeTicks(hours, minutes, seconds, frames, FbxTickTime::TicksPerFrame(mode));
        return true;
    case FbxTickTime::eFrames30:
        ticks = ComposeTicks30Fields(hours, minutes, seconds, frames, fields);
        return true;
    case FbxTickTime::eNtscDropFrame:
        ticks = ComposeTicksDropFrame(hours, minutes, seconds, frames, fields);
        return true;
    case FbxTickTime::eNtscFullFrame:
        ticks = ComposeTicksNtsc(hours, minutes, seconds, frames, fields);
        return true;
    case FbxTickTime::ePal:
        ticks = ComposeTicks25Fields(hours, minutes, seconds, frames, fields);
        return true;
    case FbxTickTime::eFrames24:
        ticks = ComposeTicks24(hours, minutes, seconds, frames);
        return true;
    case FbxTickTime::eFilmFullFrame:
        ticks = ComposeTicksFilm(hours, minutes, seconds, frames, fields);
        return true;
    case FbxTickTime::eFrames96:
        ticks = ComposeTicks96(hours, minutes, seconds, frames);
        return true;
    case FbxTickTime::eFrames72:
        ticks = ComposeTicks72(hours, minutes, seconds, frames);
        return true;
    case FbxTickTime::eFrames5994:
        ticks = ComposeTicks5994(hours, minutes, seconds, frames, fields);
        return true;
    default:
        return false;
    }
}

} // namespace

// ---- Rows and table --------------------------------------------------------

void FbxTimeModeRow::GetRationalRate(uint32_t& numerator, uint32_t& denominator) const
{
    // The fractional film and video rates are given as fixed ratios rather than from the stored
    // double: 2997002997 / 100000000 is 29.97002997.
    switch (modeNumber) {
    case FbxTickTime::eNtscDropFrame:
    case FbxTickTime::eNtscFullFrame:
        numerator = 2997002997u;
        denominator = 100000000u;
        return;
    case FbxTickTime::eFilmFullFrame:
        numerator = 2397602397u;
        denominator = 100000000u;
        return;
    case FbxTickTime::eFrames5994:
        // Twice the rate is reached by halving the denominator, which gives 59.94005994. Doubling
        // the numerator instead would make 5994005994, too large for 32 bits.
        numerator = 2997002997u;
        denominator = 50000000u;
        return;
    default:
        break;
    }
    // A whole rate n becomes n / 1. Other rates keep eight decimals, cut off rather than rounded:
    // 12.5 becomes 1250000000 / 100000000.
    if (frameRate == std::trunc(frameRate)) {
        numerator = FbxSaturateCast<uint32_t>(frameRate);
        denominator = 1;
    } else {
        numerator = FbxSaturateCast<uint32_t>(std::trunc(frameRate * 100000000.0));
        denominator = 100000000u;
    }
}

const FbxTimeModeRow* FbxTimeModeTable::Row(int mode) const { return IsRowIndex(mode) ? &rows_[mode] : nullptr; }

// Only the custom row can change. A refused rate leaves both the earlier rate and its text in
// place, so the two stay in step. %g keeps six significant digits, so the text may be shorter than
// the stored rate.
bool FbxTimeModeTable::SetCustomRate(int row, double rate)
{
    if (row != FbxTickTime::eCustom || !FbxTickTime::IsValidCustomFrameRate(rate)) return false;
    rows_[row].frameRate = rate;
    std::snprintf(customText_, sizeof(customText_), "%g", rate);
    return true;
}

// Names are compared exactly, case included, and the first matching row wins. With no match, a
// leading number of at least 1 is offered as the custom rate, so a lookup can change the shared
// table: "12.5", if no row bears that name, sets the custom rate to 12.5. The answer is then
// eCustom whether or not a rate was stored; without a valid one the earlier custom rate stays.
int FbxTimeModeTable::ModeFromName(const char* name)
{
    if (!name) return FbxTickTime::eDefaultMode;
    for (const FbxTimeModeRow& row : rows_) {
        if (row.modeNumber == 0) continue;
        if ((row.shortName && std::strcmp(name, row.shortName) == 0)
            || (row.longName && std::strcmp(name, row.longName) == 0)) {
            return row.modeNumber;
        }
    }
    const double rate = LeadingNumber(name);
    if (rate >= 1.0) SetCustomRate(FbxTickTime::eCustom, rate);
    return FbxTickTime::eCustom;
}

// Joins the long names of the rows whose listFlags hold the bit for this list, in row order. On
// any failure after the first check the buffer holds an empty text, never a partial list.
bool FbxTimeModeTable::ListNames(char* buffer, size_t capacity, int list) const
{
    if (!buffer || capacity == 0) return false;
    buffer[0] = 0;
    if (list != 0 && list != 1) return false;
    const int bit = 1 << list;
    size_t length = 0;
    for (int i = 0; i < kRowCount; ++i) {
        if (!(rows_[i].listFlags & bit)) continue;
        const char* name = rows_[i].longName ? rows_[i].longName : "";
        // The '~' follows each listed name except that of the table's last row. It depends on the
        // row index, not on whether another listed row follows, so the text ends in '~' when the
        // last row is not listed.
        const size_t add = std::strlen(name) + (i != kRowCount - 1 ? 1 : 0);
        // Equality also fails, because one byte must remain for the NUL. Two three-letter names,
        // each with its '~', take 8 characters and need a capacity of 9.
        if (length + add >= capacity) {
            buffer[0] = 0;
            return false;
        }
        std::memcpy(buffer + length, name, std::strlen(name));
        length += std::strlen(name);
        if (i != kRowCount - 1) buffer[length++] = '~';
        buffer[length] = 0;
    }
    return true;
}

// Gives the index of the mode among the names ListNames would write for the current protocol, by
// counting the listed rows before it. If rows 0, 2 and 3 are listed, mode 3 is at position 2 and
// mode 1 gives -1. A protocol other than 0 or 1 has no list and also gives -1.
int FbxTimeModeTable::ListPosition(int mode) const
{
    const int protocol = FbxTickTime::GetGlobalTimeProtocol();
    if ((protocol != 0 && protocol != 1) || !IsRowIndex(mode)) return -1;
    const int bit = 1 << protocol;
    int position = 0;
    for (int i = 0; i < kRowCount; ++i) {
        const bool listed = (rows_[i].listFlags & bit) != 0;
        if (i == mode) return listed ? position : -1;
        if (listed) ++position;
    }
    return -1;
}

// ---- Module-wide mode and protocol -----------------------------------------

void FbxTickTime::SetGlobalTimeMode(int mode, double customRate)
{
    // Setting the current mode again does nothing, and that includes eCustom with a different
    // rate. ChangeGlobalTimeMode is the call that replaces the rate while custom is already the
    // default.
    if (!IsRowIndex(mode) || mode == gDefaultModeNumber) return;
    gDefaultModeRow = gTimeModeTable.Row(mode);
    gDefaultModeNumber = mode;
    // The mode has switched by now, so if the rate is refused the default is the custom mode with
    // the rate stored before.
    if (mode == eCustom) gTimeModeTable.SetCustomRate(eCustom, customRate);
}

void FbxTickTime::ChangeGlobalTimeMode(int mode, double customRate)
{
    if (mode == eDefaultMode || !IsRowIndex(mode)) return;
    // Handled here rather than through SetGlobalTimeMode, whose early return would drop a new rate
    // when custom is already the default.
    if (mode == eCustom) {
        gDefaultModeRow = gTimeModeTable.Row(mode);
        gDefaultModeNumber = mode;
        gTimeModeTable.SetCustomRate(eCustom, customRate);
        return;
    }
    SetGlobalTimeMode(mode, customRate);
}

const FbxTimeModeRow* FbxTickTime::GlobalTimeModeRow()
{
    if (!gDefaultModeRow) gDefaultModeRow = gTimeModeTable.Row(eFrames30);
    return gDefaultModeRow;
}

int FbxTickTime::GetGlobalTimeMode() { return GlobalTimeModeRow()->modeNumber; }

// Stored without a range check; ListPosition tests the value itself before using it as a bit
// number.
void FbxTickTime::SetGlobalTimeProtocol(int protocol) { gTimeProtocol = protocol; }

int FbxTickTime::GetGlobalTimeProtocol() { return gTimeProtocol; }

double FbxTickTime::GetFrameRate(int mode) { return ModeFrameRate(ResolveMode(mode)); }

// The literal lengths divide one and the same second: 384884650 x 120, 461861580 x 100 and
// 46186158 x 1000 each make 46186158000 ticks. Modes without a frame length give 0, so callers
// that divide by the result must test it first.
int64_t FbxTickTime::TicksPerFrame(int mode)
{
    switch (ResolveMode(mode)) {
    case eFrames120:
        return 384884650;
    case eFrames100:
        return 461861580;
    case eFrames60:
        return 769769300;
    case eFrames50:
        return 923723160;
    case eFrames48:
        return 962211625;
    case eFrames30:
        return kFbxTicks30Frame;
    case eNtscDropFrame:
    case eNtscFullFrame:
        return kFbxTicksNtscFrame;
    case ePal:
        return kFbxTicksPalFrame;
    case eFrames24:
        return kFbxTicks24Frame;
    case eFrames1000:
        return 46186158;
    case eFilmFullFrame:
        return kFbxTicksFilmFrame;
    case eCustom:
        // Computed at each call, because the custom rate can change at run time. Times already
        // stored keep their ticks, but their frame counts in this mode change with the rate.
        return SaturateDouble(static_cast<double>(kFbxTicksSecond) / gTimeModeTable.Row(eCustom)->frameRate);
    case eFrames96:
        return kFbxTicks96Frame;
    case eFrames72:
        return kFbxTicks72Frame;
    case eFrames5994:
        return kFbxTicksNtscField;
    default:
        return 0;
    }
}

// The first mode in number order whose rate lies within the tolerance wins, even if a later one is
// closer, so a wide tolerance favours low mode numbers. Both ends of the range count as a match. A
// NaN rate fails every comparison and gives eDefaultMode.
int FbxTickTime::ModeForFrameRate(double rate, double tolerance)
{
    for (int mode = eFrames120; mode < eModeCount; ++mode) {
        const double r = gTimeModeTable.Row(mode)->frameRate;
        if (r - tolerance <= rate && rate <= r + tolerance) return mode;
    }
    return eDefaultMode;
}

// The mode is taken as given, not resolved, so eDefaultMode answers false even while the
// module-wide default is drop frame. GetFrameSeparator works the same way.
bool FbxTickTime::IsDropFrame(int mode) { return mode == eNtscDropFrame; }

char FbxTickTime::GetFrameSeparator(int mode) { return mode == eNtscDropFrame ? ';' : ':'; }

// ---- Row queries ------------------------------------------------------------

double FbxTickTime::ModeFrameRate(int mode)
{
    const FbxTimeModeRow* row = gTimeModeTable.Row(mode);
    return row ? row->frameRate : 0.0;
}

const char* FbxTickTime::ModeShortName(int mode)
{
    const FbxTimeModeRow* row = gTimeModeTable.Row(mode);
    return row ? row->shortName : nullptr;
}

const char* FbxTickTime::ModeLongName(int mode)
{
    const FbxTimeModeRow* row = gTimeModeTable.Row(mode);
    return row ? row->longName : nullptr;
}

int FbxTickTime::LegacyNumberOfMode(int mode)
{
    const FbxTimeModeRow* row = gTimeModeTable.Row(mode);
    return row ? row->legacyNumber : 0;
}

// Rows are searched in order, so the first one wins if two share a legacy number. An unknown
// number falls back to eFrames30 instead of reporting a failure.
int FbxTickTime::ModeFromLegacyNumber(int legacy)
{
    for (int mode = 0; mode < FbxTimeModeTable::kRowCount; ++mode) {
        const FbxTimeModeRow* row = gTimeModeTable.Row(mode);
        if (row->legacyNumber == legacy) return row->modeNumber;
    }
    return eFrames30;
}

int FbxTickTime::ModeFromName(const char* name) { return gTimeModeTable.ModeFromName(name); }

bool FbxTickTime::ListModeNames(char* buffer, size_t capacity, int list)
{
    return gTimeModeTable.ListNames(buffer, capacity, list);
}

int FbxTickTime::ModeListPosition(int mode) { return gTimeModeTable.ListPosition(mode); }

bool FbxTickTime::IsValidCustomFrameRate(double rate)
{
    // An infinite rate would pass the test below with 0 ticks per frame.
    if (!std::isfinite(rate) || !(rate >= 1.0)) return false;
    // This is the length of one frame in ticks, and a rate is valid only if it comes out whole. A
    // rate of 12.5 gives 80 x 46186158 = 3694892640 and passes; 7 gives about 6598022571.43 and
    // fails.
    const double ticks = 1000.0 / rate * 46186158.0;
    return ticks == std::trunc(ticks);
}

bool FbxTickTime::NextValidCustomFrameRate(double rate, double& validRate)
{
    if (std::isnan(rate)) return false;
    // No rate below 1 is valid and the walk from below 1 reaches 1 first.
    if (rate < 1.0) rate = 1.0;
    // The given rate is tried as it stands, and after that only whole rates. From 6.9 the walk
    // tries 6.9, then 7, then returns 8, whose frame is 5773269750 ticks. The bound ends the
    // search, so rates of 6000 and above, infinity included, answer false and leave validRate
    // untouched.
    while (std::trunc(rate) < 6000.0) {
        if (IsValidCustomFrameRate(rate)) {
            validRate = rate;
            return true;
        }
        rate = std::trunc(rate + 1.0);
    }
    return false;
}

// ---- Conversions ------------------------------------------------------------

void FbxTickTime::SetSecondsDouble(double seconds)
{
    const double ticks = seconds * static_cast<double>(kFbxTicksSecond);
    // The conversion truncates, so a small push away from zero keeps a product that fell just
    // short of a whole tick: 99.998 becomes 100.003 and gives 100, while 99.5 still gives 99. NaN
    // takes the second branch and ends as 0.
    ticks_ = SaturateDouble(seconds >= 0.0 ? ticks + 0.005 : ticks - 0.005);
}

double FbxTickTime::GetSecondsDouble() const
{
    return static_cast<double>(ticks_) / static_cast<double>(kFbxTicksSecond);
}

void FbxTickTime::SetTimeCode(int hours, int minutes, int seconds, int64_t frames, int fields, int mode)
{
    int64_t ticks = 0;
    // A mode that cannot be composed leaves the time as it was, without any report to the caller.
    if (Compose(ResolveMode(mode), hours, minutes, seconds, frames, fields, ticks)) ticks_ = ticks;
}

void FbxTickTime::SetTimeCodeInt(int hours, int minutes, int seconds, int frames, int fields, int mode)
{
    SetTimeCode(hours, minutes, seconds, static_cast<int64_t>(frames), fields, mode);
}

void FbxTickTime::SetTimeCodeResidual(int hours, int minutes, int seconds, int64_t frames, int fields, int residual,
                                      int mode)
{
    const int resolved = ResolveMode(mode);
    int64_t ticks = 0;
    if (!Compose(resolved, hours, minutes, seconds, frames, fields, ticks)) return;
    if (residual != 0) {
        int64_t whole = 0;
        // The residual counts hundredths of a frame. It is composed as that many whole frames and
        // then divided by 100.
        Compose(resolved, 0, 0, 0, residual, 0, whole);
        // Rounding up lets GetTimeCode, which truncates, read the same residual back. At 48
        // frames, residual 1 is 962211625 / 100, rounded up to 9622117 ticks, which reads back as
        // 1; 9622116 ticks would read back as 0. The sum is made in the wide type and then limited
        // to the time range.
        ticks = Saturate(static_cast<Wide>(ticks) + (static_cast<Wide>(whole) + 99) / 100);
    }
    ticks_ = ticks;
}

bool FbxTickTime::GetTimeCode(int& hours, int& minutes, int& seconds, int64_t& frames, int& fields, int& residual,
                              int mode) const
{
    const int resolved = ResolveMode(mode);
    int64_t frame = 0; // the frame length the residual is measured in
    int64_t rest = 0;
    // Cleared up front because the modes without fields never write it, and the residual below
    // uses it.
    fields = 0;
    switch (resolved) {
    case eFrames120:
    case eFrames100:
    case eFrames60:
    case eFrames50:
    case eFrames48:
    case eFrames1000:
    case eCustom:
    case eFrames96:
    case eFrames72:
        // The same frame length must serve both the split and the residual, or the percentage
        // would be measured against the wrong frame.
        frame = TicksPerFrame(resolved);
        rest = DecomposeTicks(ticks_, hours, minutes, seconds, frames, frame);
        break;
    case eFrames24:
        frame = kFbxTicks24Frame;
        rest = DecomposeTicks24(ticks_, hours, minutes, seconds, frames);
        break;
    case eFrames30:
        frame = kFbxTicks30Frame;
        rest = DecomposeTicks30Fields(ticks_, hours, minutes, seconds, frames, fields);
        break;
    case ePal:
        frame = kFbxTicksPalFrame;
        rest = DecomposeTicks25Fields(ticks_, hours, minutes, seconds, frames, fields);
        break;
    case eNtscFullFrame:
        frame = kFbxTicksNtscFrame;
        rest = DecomposeTicksNtsc(ticks_, hours, minutes, seconds, frames, fields);
        break;
    case eNtscDropFrame:
        frame = kFbxTicksNtscFrame;
        rest = DecomposeTicksDropFrame(ticks_, hours, minutes, seconds, frames, fields);
        break;
    case eFilmFullFrame:
        frame = kFbxTicksFilmFrame;
        rest = DecomposeTicksFilm(ticks_, hours, minutes, seconds, frames, fields);
        break;
    case eFrames5994:
        frame = kFbxTicksNtscField;
        rest = DecomposeTicks5994(ticks_, hours, minutes, seconds, frames, fields);
        break;
    default:
        // Every output is set even on failure. GetResidual relies on this, since it ignores the
        // answer and returns the residual from otherwise uninitialised locals.
        hours = minutes = seconds = fields = residual = 0;
        frames = 0;
        return false;
    }
    // The rest becomes a truncated percentage of a frame, and a field adds half a frame to it:
    // field 1 with a rest of one tenth of a frame gives 10 + 50 = 60. The test avoids a division
    // by zero when the frame length is 0.
    residual = frame > 0 ? static_cast<int>(rest * 100 / frame) + 50 * fields : 0;
    return true;
}

void FbxTickTime::SetFramePrecise(double frames, int mode)
{
    // Fractions of a frame are kept down to the tick: 2.5 frames at 100 frames per second are
    // 1154653950 ticks. A mode without a frame length multiplies by 0 and so sets the time to 0,
    // whereas SetTimeCode would leave it unchanged.
    ticks_ = SaturateDouble(static_cast<double>(TicksPerFrame(mode)) * frames);
}

int64_t FbxTickTime::GetFrameCount(int mode) const
{
    const int64_t perFrame = TicksPerFrame(mode);
    // Integer division cuts toward zero, so times less than one frame before or after 0 both count
    // as frame 0.
    return perFrame != 0 ? ticks_ / perFrame : 0;
}

double FbxTickTime::GetFrameCountPrecise(int mode) const
{
    const int64_t perFrame = TicksPerFrame(mode);
    return perFrame != 0 ? static_cast<double>(ticks_) / static_cast<double>(perFrame) : 0.0;
}

int64_t FbxTickTime::GetFieldCount(int mode) const
{
    // A field is half a frame in whole ticks, so an odd frame length is rounded down: 962211625
    // gives 481105812. The zero test is made on the half, since that is the divisor.
    const int64_t half = TicksPerFrame(mode) / 2;
    return half != 0 ? ticks_ / half : 0;
}

int FbxTickTime::GetResidual(int mode) const
{
    int hours, minutes, seconds, fields, residual;
    int64_t frames;
    GetTimeCode(hours, minutes, seconds, frames, fields, residual, mode);
    return residual;
}

// Snaps to a frame of the module-wide default mode, so the same time can give another result after
// that mode changes. Without round the partial frame is dropped.
FbxTickTime FbxTickTime::GetFramedTime(bool round) const
{
    const int64_t perFrame = TicksPerFrame(eDefaultMode);
    const int64_t count = perFrame != 0 ? ticks_ / perFrame : 0;
    FbxTickTime framed;
    framed.SetFrame(count);
    if (!round) return framed;
    // The next frame boundary can lie beyond the 64-bit range for times near the limit, so the
    // comparison is made in the wide type and only the chosen result is limited.
    const Wide a = framed.ticks_;
    const Wide b = a + perFrame;
    const Wide t = ticks_;
    // The strict comparison sends an exact half to the later frame.
    return (t - a < b - t) ? framed : FbxTickTime(Saturate(b));
}

// ---- Arithmetic -------------------------------------------------------------

FbxTickTime FbxTickTime::operator+(const FbxTickTime& other) const
{
    // Widened before adding, so a sum beyond the time range stops at its limit instead of
    // overflowing a signed 64-bit integer. The other operators follow the same pattern.
    return FbxTickTime(Saturate(static_cast<Wide>(ticks_) + other.ticks_));
}

FbxTickTime FbxTickTime::operator-(const FbxTickTime& other) const
{
    return FbxTickTime(Saturate(static_cast<Wide>(ticks_) - other.ticks_));
}

FbxTickTime FbxTickTime::MultiplyInt(int factor) const
{
    return FbxTickTime(Saturate(static_cast<Wide>(ticks_) * factor));
}

FbxTickTime FbxTickTime::operator*(const FbxTickTime& other) const
{
    // Two 64-bit counts can need 126 bits: still exact in 128.
    return FbxTickTime(Saturate(static_cast<Wide>(ticks_) * other.ticks_));
}

FbxTickTime FbxTickTime::operator/(const FbxTickTime& other) const
{
    // A zero divisor gives the zero time. Otherwise the quotient of the two tick counts is itself
    // stored as ticks, so a time of 20 ticks divided by one of 10 gives 2 ticks.
    if (other.ticks_ == 0) return FbxTickTime(0);
    return FbxTickTime(Saturate(static_cast<Wide>(ticks_) / other.ticks_));
}

// ---- Spans ------------------------------------------------------------------

bool FbxTickTimeSpan::IsInside(FbxTickTime time) const
{
    const int64_t t = time.Get(), a = start_.Get(), b = stop_.Get();
    // The lower end belongs to the span and the upper end does not, whichever way it runs: 10 to
    // 20 and 20 to 10 both contain 10 but not 20. A span with equal ends contains nothing.
    return a <= b ? (a <= t && t < b) : (b <= t && t < a);
}

// Both spans must run the same way; a span of zero length counts as forward. Forward spans 0 to 10
// and 5 to 20 give 5 to 10, and backward spans 10 to 0 and 20 to 5 give 10 to 5. Spans that only
// touch, such as 0 to 10 and 10 to 20, give the zero-length span at 10, while disjoint ones give a
// default span.
FbxTickTimeSpan FbxTickTimeSpan::Intersect(const FbxTickTimeSpan& other) const
{
    const bool forward = start_.Get() <= stop_.Get();
    const bool otherForward = other.start_.Get() <= other.stop_.Get();
    if (forward != otherForward) return FbxTickTimeSpan();
    if (forward) {
        const FbxTickTime start = FbxTickTime::Max(start_, other.start_);
        const FbxTickTime stop = FbxTickTime::Min(stop_, other.stop_);
        return start.Get() > stop.Get() ? FbxTickTimeSpan() : FbxTickTimeSpan(start, stop);
    }
    const FbxTickTime start = FbxTickTime::Min(start_, other.start_);
    const FbxTickTime stop = FbxTickTime::Max(stop_, other.stop_);
    return start.Get() < stop.Get() ? FbxTickTimeSpan() : FbxTickTimeSpan(start, stop);
}

// The caller states the direction; the spans' own directions are not examined. With 1 the result
// runs from the earliest start to the latest stop and covers any gap: 0 to 5 with 8 to 10 gives 0
// to 10. Any other value treats the spans as backward: 10 to 0 with 20 to 5 gives 20 to 0.
void FbxTickTimeSpan::UnionAssign(const FbxTickTimeSpan& other, int direction)
{
    if (direction == 1) {
        start_ = FbxTickTime::Min(start_, other.start_);
        stop_ = FbxTickTime::Max(stop_, other.stop_);
    } else {
        start_ = FbxTickTime::Max(start_, other.start_);
        stop_ = FbxTickTime::Min(stop_, other.stop_);
    }
}

bool FbxTickTimeSpan::operator==(const FbxTickTimeSpan& other) const
{
    // Direction counts, so 0 to 10 and 10 to 0 are different spans.
    return start_.Get() == other.start_.Get() && stop_.Get() == other.stop_.Get();
}

// ---- Local clock ------------------------------------------------------------

bool FbxLocalTimeRecord::FromSystemClock()
{
    // Runs before the calls that can fail, so on false the record is as Construct leaves it and
    // not partly filled.
    Construct();
    timespec now{};
    if (::clock_gettime(CLOCK_REALTIME, &now) != 0) return false;
    std::tm local{};
    const time_t seconds = now.tv_sec;
    // localtime_r writes into the caller's structure, so concurrent calls do not share a result as
    // they would with localtime.
    if (!::localtime_r(&seconds, &local)) return false;
    // The C structure counts years from 1900 and months from 0, so 124 and 0 become 2024 and 1.
    year = local.tm_year + 1900;
    month = local.tm_mon + 1;
    day = local.tm_mday;
    hour = local.tm_hour;
    minute = local.tm_min;
    second = local.tm_sec;
    // Cut off rather than rounded, so 999999999 nanoseconds give 999 and never 1000.
    millisecond = static_cast<int>(now.tv_nsec / 1000000);
    return true;
}

} // namespace Tessarine::fbx
