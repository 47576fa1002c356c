#pragma once
// Time-code arithmetic on raw tick counts (46,186,158,000 ticks per second).
//
// The Compose* routines turn a time code (hours, minutes, seconds, frames and,
// where the rate has them, fields) into ticks; the Decompose* routines split
// ticks back into a time code and return what is left below the smallest unit.
// Each frame rate has its own pair because the NTSC, film, 96 and 72 fps frame
// lengths are not whole tick counts: their compositions add the lost fractions
// back per frame, and NTSC drop frame skips two frame labels per minute.
//
// Compositions are computed exactly and saturate: a result above the largest
// time gives the infinite time, one at or below the smallest time gives minus
// infinity. Decompositions floor the hours (negative times give negative hours
// and non-negative smaller units) and use truncating divisions below.
//
// Everything is inline: these run in tight loops over key times.

#include <cstdint>

namespace Tessarine::fbx {

// Exact tick constants.
constexpr int64_t kFbxTicksSecond = 46186158000;
constexpr int64_t kFbxTicksMinute = 2771169480000;
constexpr int64_t kFbxTicksHour = 166270168800000;
constexpr int64_t kFbxTicksNtscSecond = 46232344140; // 30 frames of 29.97 fps
constexpr int64_t kFbxTicksNtscMinute = 2773940648400;
constexpr int64_t kFbxTicksNtscHour = 166436438904000;
constexpr int64_t kFbxTicksFilmSecond = 46232344152; // 24 frames of 23.976 fps
constexpr int64_t kFbxTicksFilmMinute = 2773940649120;
constexpr int64_t kFbxTicksFilmHour = 166436438947200;
constexpr int64_t kFbxTicksDropHour = 166270002465096;      // 107,892 drop-frame frames
constexpr int64_t kFbxTicksDropTenMinutes = 27711667077516; // 17,982 frames
constexpr int64_t kFbxTicksDropMinute = 2770858492124;      // 1,798 frames
constexpr int64_t kFbxTicksDropTwoFrames = 3082156276;

// Frame and field lengths.
constexpr int64_t kFbxTicksNtscFrame = 1541078138; // 29.97 fps frame
constexpr int64_t kFbxTicksNtscField = 770539069;  // 29.97 fps field, 59.94 fps frame
constexpr int64_t kFbxTicks5994Field = 385269534;  // 59.94 fps field
constexpr int64_t kFbxTicks30Frame = 1539538600;   // 30 fps frame
constexpr int64_t kFbxTicks30Field = 769769300;    // 1/60 s
constexpr int64_t kFbxTicksPalFrame = 1847446320;  // 25 fps frame
constexpr int64_t kFbxTicksPalField = 923723160;   // 1/50 s
constexpr int64_t kFbxTicks24Frame = 1924423250;   // 24 fps frame
constexpr int64_t kFbxTicksFilmFrame = 1926347673; // 23.976 fps frame
constexpr int64_t kFbxTicksFilmField = 963173836;  // 23.976 fps field
constexpr int64_t kFbxTicks96Frame = 481105812;    // plus half a tick per frame
constexpr int64_t kFbxTicks72Frame = 641474416;    // plus two thirds of a tick per frame

// The special times: the largest count is the infinite time, every count at or
// below the smallest count + 1 is minus infinity.
constexpr int64_t kFbxInfiniteTicks = INT64_MAX;
constexpr int64_t kFbxMinusInfiniteTicks = INT64_MIN + 1;

namespace FbxTimeCodeDetail {

__extension__ typedef __int128 Wide;

// An exact result clamped to [minus infinity, infinity].
inline int64_t Saturate(Wide v)
{
    if (v >= static_cast<Wide>(kFbxInfiniteTicks)) return kFbxInfiniteTicks;
    if (v <= static_cast<Wide>(kFbxMinusInfiniteTicks)) return kFbxMinusInfiniteTicks;
    return static_cast<int64_t>(v);
}

} // namespace FbxTimeCodeDetail

// The ticks from one time to another, saturated like every tick sum (two times far apart span more than an
// int64_t holds).
inline int64_t FbxTickSpan(int64_t from, int64_t to)
{
    return FbxTimeCodeDetail::Saturate(static_cast<FbxTimeCodeDetail::Wide>(to) - from);
}

namespace FbxTimeCodeDetail {

// hours = floor(t / hour); returns the non-negative rest. Safe at the ends of
// the 64-bit range.
inline int64_t FloorHours(int64_t t, int64_t hour, int& hours)
{
    int64_t q = t / hour;
    int64_t r = t % hour;
    if (r < 0) {
        r += hour;
        --q;
    }
    hours = static_cast<int>(q);
    return r;
}

inline int64_t TakeUnit(int64_t rest, int64_t unit, int& count)
{
    const int64_t q = rest / unit;
    count = static_cast<int>(q);
    return rest - q * unit;
}

// Hour, minute and second of the given lengths, then frames and fields.
inline int64_t SplitFields(int64_t t, int64_t second, int64_t frame, int64_t field, int& hours, int& minutes,
                           int& seconds, int64_t& frames, int& fields)
{
    int64_t rest = FloorHours(t, second * 3600, hours);
    rest = TakeUnit(rest, second * 60, minutes);
    rest = TakeUnit(rest, second, seconds);
    frames = rest / frame;
    rest -= frames * frame;
    return TakeUnit(rest, field, fields);
}

} // namespace FbxTimeCodeDetail

// ---- Composition ----------------------------------------------------------
//
// Each formula is written once over an integer type T: 64 bits when the time
// code is small enough that no product or sum can leave the range (hours,
// minutes and seconds within +-16383, frames within +-2^26: every formula
// then stays below 6.2 x 10^18), else 128 bits and saturation.

namespace FbxTimeCodeDetail {

// Compared, never offset: any field may be near the end of its type.
inline bool Small(int hours, int minutes, int seconds, int64_t frames)
{
    constexpr int kField = 16383;
    constexpr int64_t kFrames = int64_t(1) << 26;
    return hours >= -kField && hours <= kField && minutes >= -kField && minutes <= kField && seconds >= -kField
           && seconds <= kField && frames >= -kFrames && frames <= kFrames;
}

template <typename T>
inline T SecondsOf(int hours, int minutes, int seconds)
{
    return static_cast<T>(hours) * 3600 + static_cast<T>(minutes) * 60 + seconds;
}

template <typename T>
inline T Generic(int h, int m, int s, int64_t f, int64_t ticksPerFrame)
{
    return SecondsOf<T>(h, m, s) * kFbxTicksSecond + static_cast<T>(f) * ticksPerFrame;
}

template <typename T>
inline T Frames96(int h, int m, int s, int64_t f)
{
    return SecondsOf<T>(h, m, s) * kFbxTicksSecond + static_cast<T>(f) * kFbxTicks96Frame + static_cast<T>(f) / 2;
}

template <typename T>
inline T Frames72(int h, int m, int s, int64_t f)
{
    return SecondsOf<T>(h, m, s) * kFbxTicksSecond + static_cast<T>(f) * kFbxTicks72Frame + static_cast<T>(f) * 2 / 3;
}

template <typename T>
inline T Fields30(int h, int m, int s, int64_t f, int d)
{
    return (SecondsOf<T>(h, m, s) * 60 + static_cast<T>(f) * 2 + d) * kFbxTicks30Field;
}

template <typename T>
inline T Ntsc(int h, int m, int s, int64_t f, int d)
{
    return (SecondsOf<T>(h, m, s) * 60 + static_cast<T>(f) * 2 + d) * kFbxTicksNtscField + static_cast<T>(f) * 6 / 10;
}

template <typename T>
inline T Fields25(int h, int m, int s, int64_t f, int d)
{
    return (SecondsOf<T>(h, m, s) * 50 + static_cast<T>(f) * 2 + d) * kFbxTicksPalField;
}

template <typename T>
inline T Frames24(int h, int m, int s, int64_t f)
{
    return (SecondsOf<T>(h, m, s) * 24 + f) * kFbxTicks24Frame;
}

template <typename T>
inline T Film(int h, int m, int s, int64_t f, int d)
{
    return (SecondsOf<T>(h, m, s) * 24 + f) * kFbxTicksFilmFrame + static_cast<T>(d) * kFbxTicksFilmField
           + static_cast<T>(f) / 4;
}

// Each halving truncates on its own.
template <typename T>
inline T Frames5994(int h, int m, int s, int64_t f, int d)
{
    const T frames = f;
    return SecondsOf<T>(h, m, s) * kFbxTicksNtscSecond + static_cast<T>(d) * kFbxTicksNtscField / 2
           + frames * 6 / 10 / 2 + frames * kFbxTicksNtscFrame / 2;
}

// Drop frame: ten-minute blocks of 17,982 frames (35,964 fields); within a
// block, minute 0 keeps all its frames and every other minute starts at frame
// label 2 (labels 0 and 1 of second 0 clamp to it).
template <typename T>
inline T DropFrame(int h, int m, int s, int64_t f, int d)
{
    const int tens = m / 10;
    const int minute = m - 10 * tens; // has the sign of m
    const T block =
            (static_cast<T>(h) * 6 + tens) * 35964 * kFbxTicksNtscField + static_cast<T>(d) * kFbxTicksNtscField;
    if (minute == 0) {
        const T frames = f;
        return block + (static_cast<T>(s) * 30 + frames) * kFbxTicksNtscFrame + frames * 6 / 10;
    }
    T g = s == 0 ? static_cast<T>(f) - 2 : static_cast<T>(f);
    if (g < 0) g = 0;
    const T before = static_cast<T>(s) * 28 + 2 * static_cast<T>(s > 1 ? s - 1 : 0); // frames before second s
    const T count = 1800 + static_cast<T>(minute - 1) * 1798 + before + g;
    return block + count * kFbxTicksNtscFrame + (before + g) * 6 / 10;
}

// A formula (called with a zero of the integer type to compute in) in 64
// bits for small time codes, else in 128 bits and saturated.
template <typename Formula>
inline int64_t Checked(int hours, int minutes, int seconds, int64_t frames, Formula formula)
{
    if (Small(hours, minutes, seconds, frames)) return formula(int64_t{0});
    return Saturate(formula(Wide{0}));
}

} // namespace FbxTimeCodeDetail

// (3600 h + 60 m + s) x second + f x ticksPerFrame. Rates 120, 100, 60, 50,
// 48, 1000 fps and the custom rate (whose frame can be a whole second).
inline int64_t ComposeTicks(int hours, int minutes, int seconds, int64_t frames, int64_t ticksPerFrame)
{
    using namespace FbxTimeCodeDetail;
    if (Small(hours, minutes, seconds, frames) && ticksPerFrame >= -kFbxTicksSecond
        && ticksPerFrame <= kFbxTicksSecond) {
        return Generic<int64_t>(hours, minutes, seconds, frames, ticksPerFrame);
    }
    return Saturate(Generic<Wide>(hours, minutes, seconds, frames, ticksPerFrame));
}

// 96 fps: the truncated frame plus half a tick per frame.
inline int64_t ComposeTicks96(int hours, int minutes, int seconds, int64_t frames)
{
    return FbxTimeCodeDetail::Checked(hours, minutes, seconds, frames, [&](auto zero) {
        return FbxTimeCodeDetail::Frames96<decltype(zero)>(hours, minutes, seconds, frames);
    });
}

// 72 fps: the truncated frame plus two thirds of a tick per frame.
inline int64_t ComposeTicks72(int hours, int minutes, int seconds, int64_t frames)
{
    return FbxTimeCodeDetail::Checked(hours, minutes, seconds, frames, [&](auto zero) {
        return FbxTimeCodeDetail::Frames72<decltype(zero)>(hours, minutes, seconds, frames);
    });
}

// 30 fps with two fields per frame.
inline int64_t ComposeTicks30Fields(int hours, int minutes, int seconds, int64_t frames, int fields)
{
    return FbxTimeCodeDetail::Checked(hours, minutes, seconds, frames, [&](auto zero) {
        return FbxTimeCodeDetail::Fields30<decltype(zero)>(hours, minutes, seconds, frames, fields);
    });
}

// 29.97 fps full frame: whole fields plus 0.6 tick per frame.
inline int64_t ComposeTicksNtsc(int hours, int minutes, int seconds, int64_t frames, int fields)
{
    return FbxTimeCodeDetail::Checked(hours, minutes, seconds, frames, [&](auto zero) {
        return FbxTimeCodeDetail::Ntsc<decltype(zero)>(hours, minutes, seconds, frames, fields);
    });
}

// 25 fps with two fields per frame.
inline int64_t ComposeTicks25Fields(int hours, int minutes, int seconds, int64_t frames, int fields)
{
    return FbxTimeCodeDetail::Checked(hours, minutes, seconds, frames, [&](auto zero) {
        return FbxTimeCodeDetail::Fields25<decltype(zero)>(hours, minutes, seconds, frames, fields);
    });
}

// 24 fps; there are no fields.
inline int64_t ComposeTicks24(int hours, int minutes, int seconds, int64_t frames)
{
    return FbxTimeCodeDetail::Checked(hours, minutes, seconds, frames, [&](auto zero) {
        return FbxTimeCodeDetail::Frames24<decltype(zero)>(hours, minutes, seconds, frames);
    });
}

// 23.976 fps: whole frames, fields, plus a quarter tick per frame.
inline int64_t ComposeTicksFilm(int hours, int minutes, int seconds, int64_t frames, int fields)
{
    return FbxTimeCodeDetail::Checked(hours, minutes, seconds, frames, [&](auto zero) {
        return FbxTimeCodeDetail::Film<decltype(zero)>(hours, minutes, seconds, frames, fields);
    });
}

// 59.94 fps.
inline int64_t ComposeTicks5994(int hours, int minutes, int seconds, int64_t frames, int fields)
{
    return FbxTimeCodeDetail::Checked(hours, minutes, seconds, frames, [&](auto zero) {
        return FbxTimeCodeDetail::Frames5994<decltype(zero)>(hours, minutes, seconds, frames, fields);
    });
}

// 29.97 fps drop frame.
inline int64_t ComposeTicksDropFrame(int hours, int minutes, int seconds, int64_t frames, int fields)
{
    return FbxTimeCodeDetail::Checked(hours, minutes, seconds, frames, [&](auto zero) {
        return FbxTimeCodeDetail::DropFrame<decltype(zero)>(hours, minutes, seconds, frames, fields);
    });
}

// ---- Decomposition --------------------------------------------------------

// Hours, minutes, seconds, then frames of ticksPerFrame; returns the ticks
// left below one frame. A ticksPerFrame below 1 gives frames 0.
inline int64_t DecomposeTicks(int64_t ticks, int& hours, int& minutes, int& seconds, int64_t& frames,
                              int64_t ticksPerFrame)
{
    using namespace FbxTimeCodeDetail;
    int64_t rest = FloorHours(ticks, kFbxTicksHour, hours);
    rest = TakeUnit(rest, kFbxTicksMinute, minutes);
    rest = TakeUnit(rest, kFbxTicksSecond, seconds);
    if (ticksPerFrame < 1) {
        frames = 0;
        return rest;
    }
    frames = rest / ticksPerFrame;
    return rest - frames * ticksPerFrame;
}

inline int64_t DecomposeTicks30Fields(int64_t ticks, int& hours, int& minutes, int& seconds, int64_t& frames,
                                      int& fields)
{
    return FbxTimeCodeDetail::SplitFields(ticks, kFbxTicksSecond, kFbxTicks30Frame, kFbxTicks30Field, hours, minutes,
                                          seconds, frames, fields);
}

inline int64_t DecomposeTicksNtsc(int64_t ticks, int& hours, int& minutes, int& seconds, int64_t& frames, int& fields)
{
    return FbxTimeCodeDetail::SplitFields(ticks, kFbxTicksNtscSecond, kFbxTicksNtscFrame, kFbxTicksNtscField, hours,
                                          minutes, seconds, frames, fields);
}

inline int64_t DecomposeTicks25Fields(int64_t ticks, int& hours, int& minutes, int& seconds, int64_t& frames,
                                      int& fields)
{
    return FbxTimeCodeDetail::SplitFields(ticks, kFbxTicksSecond, kFbxTicksPalFrame, kFbxTicksPalField, hours, minutes,
                                          seconds, frames, fields);
}

inline int64_t DecomposeTicks24(int64_t ticks, int& hours, int& minutes, int& seconds, int64_t& frames)
{
    return DecomposeTicks(ticks, hours, minutes, seconds, frames, kFbxTicks24Frame);
}

inline int64_t DecomposeTicksFilm(int64_t ticks, int& hours, int& minutes, int& seconds, int64_t& frames, int& fields)
{
    return FbxTimeCodeDetail::SplitFields(ticks, kFbxTicksFilmSecond, kFbxTicksFilmFrame, kFbxTicksFilmField, hours,
                                          minutes, seconds, frames, fields);
}

inline int64_t DecomposeTicks5994(int64_t ticks, int& hours, int& minutes, int& seconds, int64_t& frames, int& fields)
{
    return FbxTimeCodeDetail::SplitFields(ticks, kFbxTicksNtscSecond, kFbxTicksNtscField, kFbxTicks5994Field, hours,
                                          minutes, seconds, frames, fields);
}

// Drop frame: the two frame labels skipped at the start of each minute that is
// not a multiple of ten are put back before the minutes are counted, so they
// are never produced.
inline int64_t DecomposeTicksDropFrame(int64_t ticks, int& hours, int& minutes, int& seconds, int64_t& frames,
                                       int& fields)
{
    using namespace FbxTimeCodeDetail;
    int64_t rest = FloorHours(ticks, kFbxTicksDropHour, hours);
    const int64_t tens = rest / kFbxTicksDropTenMinutes;
    rest -= tens * kFbxTicksDropTenMinutes;
    const int64_t extra = (rest - kFbxTicksDropTwoFrames) / kFbxTicksDropMinute;
    rest += extra * kFbxTicksDropTwoFrames;
    int minute = 0;
    rest = TakeUnit(rest, kFbxTicksNtscMinute, minute);
    minutes = static_cast<int>(tens) * 10 + minute;
    rest = TakeUnit(rest, kFbxTicksNtscSecond, seconds);
    frames = rest / kFbxTicksNtscFrame;
    rest -= frames * kFbxTicksNtscFrame;
    return TakeUnit(rest, kFbxTicksNtscField, fields);
}

// ---- Whole units ----------------------------------------------------------

inline int64_t TicksToSeconds(int64_t ticks) { return ticks / kFbxTicksSecond; }
inline int64_t TicksToMinutes(int64_t ticks) { return ticks / kFbxTicksMinute; }
inline int64_t TicksToHours(int64_t ticks) { return ticks / kFbxTicksHour; }

} // namespace Tessarine::fbx
