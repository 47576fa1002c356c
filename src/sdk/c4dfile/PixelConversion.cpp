/*
 * Converts runs of pixels between channel layouts and depths, with ordered dithering when the
 * target has 8-bit channels. ConvertPixels splits each mode into a depth and a layout and picks
 * one ConvertRun instance from a table, so these choices are made once per run, not once per
 * pixel. The instance loads the channels of a pixel, passes them through the Scalar steps for its
 * pair of depths and stores the results. Nothing is remembered between calls: the dither pattern
 * follows from the row and column passed in.
 */
#include "sdk/c4dfile/PixelConversion.h"

#include <array>
#include <cmath>
#include <cstring>

namespace Tessarine::c4dfile {

const float DitherThresholds[64] = {
        1 / 64.0f,  32 / 64.0f, 8 / 64.0f,  40 / 64.0f, 2 / 64.0f,  34 / 64.0f, 10 / 64.0f, 42 / 64.0f, //
        48 / 64.0f, 16 / 64.0f, 56 / 64.0f, 24 / 64.0f, 50 / 64.0f, 18 / 64.0f, 58 / 64.0f, 26 / 64.0f, //
        12 / 64.0f, 44 / 64.0f, 4 / 64.0f,  36 / 64.0f, 14 / 64.0f, 46 / 64.0f, 6 / 64.0f,  38 / 64.0f, //
        60 / 64.0f, 28 / 64.0f, 52 / 64.0f, 20 / 64.0f, 62 / 64.0f, 30 / 64.0f, 54 / 64.0f, 22 / 64.0f, //
        3 / 64.0f,  35 / 64.0f, 11 / 64.0f, 43 / 64.0f, 1 / 64.0f,  33 / 64.0f, 9 / 64.0f,  41 / 64.0f, //
        51 / 64.0f, 19 / 64.0f, 59 / 64.0f, 27 / 64.0f, 49 / 64.0f, 17 / 64.0f, 57 / 64.0f, 25 / 64.0f, //
        15 / 64.0f, 47 / 64.0f, 7 / 64.0f,  39 / 64.0f, 13 / 64.0f, 45 / 64.0f, 5 / 64.0f,  37 / 64.0f, //
        63 / 64.0f, 31 / 64.0f, 55 / 64.0f, 23 / 64.0f, 61 / 64.0f, 29 / 64.0f, 53 / 64.0f, 21 / 64.0f,
};

// Layouts 6, 7 and 9 exist at 8 bits only, so mode 22 (16 + 6) gives 0 while mode 6 gives 1.
int32_t ChannelSize(PixelMode mode)
{
    if (mode >= 2 && mode <= 9) return 1;
    if ((mode >= 18 && mode <= 21) || mode == 24) return 2;
    if ((mode >= 34 && mode <= 37) || mode == 40) return 4;
    return 0;
}

// The size is the channel count times ChannelSize: mode 21 has four channels of two bytes, 8 in
// all, and mode 36 three of four bytes, 12. Both functions accept the same set of modes and have
// to be extended together.
int32_t PixelSize(PixelMode mode)
{
    switch (mode) {
    case 2:
    case 8:
        return 1;
    case 3:
    case 9:
    case 18:
    case 24:
        return 2;
    case 4:
        return 3;
    case 5:
    case 6:
    case 19:
    case 34:
    case 40:
        return 4;
    case 7:
        return 5;
    case 20:
        return 6;
    case 21:
    case 35:
        return 8;
    case 36:
        return 12;
    case 37:
        return 16;
    default:
        return 0;
    }
}

namespace {

// The threshold for a row and column; any row other than -1 and any column
// land inside the table.
float Threshold(int32_t row, int32_t column) { return DitherThresholds[(row & 7) * 8 + (column & 7)]; }

// Truncation toward zero of a float known to lie in a range, with NaN as 0.
int32_t TruncateClamped(float s, int32_t low, int32_t high)
{
    // Input outside the range answers low - 1 or high + 1, which the callers then clamp. The test
    // is negated so that NaN, which fails every ordered comparison, leaves here; converting it to
    // an integer would be undefined. With low 0, a value of -0.5 passes and truncates to 0.
    if (!(s > float(low) - 1.0f)) return low - 1;
    if (s >= float(high) + 1.0f) return high + 1;
    return int32_t(s);
}

} // namespace

void Reduce16To8(uint16_t value, uint8_t* out, int32_t ditherRow, int32_t ditherColumn)
{
    if (ditherRow == -1) {
        *out = uint8_t(value >> 8);
        return;
    }
    // The two paths scale differently: the plain one takes the high byte, this one divides by 257,
    // which maps 65535 exactly to 255. For 1000 the plain result is 3; here q is about 3.89, so
    // cells with a threshold below that fraction give 4 and the others 3.
    const float q = float(value) / 257.0f;
    const int32_t c = int32_t(q);
    // The end steps are not dithered. Values below 257 stay 0 in every cell, and raising 255 would
    // wrap to 0 in the byte.
    if (c == 0 || c == 255) {
        *out = uint8_t(c);
        return;
    }
    *out = uint8_t(q - float(c) > Threshold(ditherRow, ditherColumn) ? c + 1 : c);
}

void ReduceFloatTo8(float value, uint8_t* out, int32_t ditherRow, int32_t ditherColumn)
{
    // The factor lies slightly above 255 so that a channel stored as n / 255 lands on n or just
    // over it despite rounding, and truncation gives n back. The surplus at 1.0 is 0.001, well
    // under the smallest threshold of 1/64.
    const float s = value * 255.001f;
    int32_t t = TruncateClamped(s, 0, 255);
    // A value of 0.5 gives about 127.5005, which becomes 128 in cells with a threshold up to 32/64
    // and 127 elsewhere. Raising may take t to 256 for input a little above 1.0; the clamp that
    // follows brings it back to 255.
    if (ditherRow != -1 && s != 0.0f && t >= 0 && t <= 255 && s - float(t) > Threshold(ditherRow, ditherColumn)) ++t;
    *out = uint8_t(t < 0 ? 0 : (t > 255 ? 255 : t));
}

void ReduceFloatTo16(float value, uint16_t* out)
{
    // Truncates without dithering: 0.5 gives 32767. Negative input and NaN end as 0, input above
    // 1.0 as 65535.
    const int32_t t = TruncateClamped(value * 65535.0f, 0, 65535);
    *out = uint16_t(t < 0 ? 0 : (t > 65535 ? 65535 : t));
}

namespace {

// Copies bytes instead of casting the pointer, because buffers and steps are given in bytes and a
// 16-bit or float channel may lie at an unaligned address.
template <class T>
T LoadChannel(const uint8_t* p)
{
    T v;
    std::memcpy(&v, p, sizeof(T));
    return v;
}

template <class T>
void StoreChannel(uint8_t* p, T v)
{
    std::memcpy(p, &v, sizeof(T));
}

// The scalar steps of one pair of depths: a plain channel, the mean of red,
// green and blue, and a colour channel premultiplied by alpha. `column` is the
// dither column of the output byte (for the mean: of red; green and blue take
// the next two). Only 8-bit targets dither.
template <class S, class T>
struct Scalar;

template <>
struct Scalar<uint8_t, uint8_t> {
    static constexpr uint8_t Full = 255;
    static uint8_t Plain(uint8_t v, int32_t, int32_t) { return v; }
    static uint8_t Mean(uint8_t r, uint8_t g, uint8_t b, int32_t, int32_t) { return uint8_t((r + g + b) / 3u); }
    // The shift divides by 256, not 255, so under full alpha a non-zero channel comes out one
    // lower: 255 by 255 gives 254. The 16-bit source variants do the same with a shift by 16.
    static uint8_t Premul(uint8_t c, uint8_t a, int32_t, int32_t) { return uint8_t((uint32_t(c) * a) >> 8); }
};

template <>
struct Scalar<uint8_t, uint16_t> {
    static constexpr uint16_t Full = 65535;
    // Multiplying by 257 repeats the byte in both halves, so 0 stays 0 and 255 becomes 65535.
    static uint16_t Plain(uint8_t v, int32_t, int32_t) { return uint16_t(v * 257u); }
    static uint16_t Mean(uint8_t r, uint8_t g, uint8_t b, int32_t, int32_t)
    {
        // The sum is widened before the division, which keeps the thirds: 10, 20 and 31 give 61 *
        // 257 / 3 = 5225, where widening the 8-bit mean of 20 would give 5140.
        return uint16_t((uint32_t(r) + g + b) * 257u / 3u);
    }
    // The product is cut to 8 bits first and widened afterwards: 200 at alpha 128 gives 100, then
    // 25700.
    static uint16_t Premul(uint8_t c, uint8_t a, int32_t, int32_t) { return uint16_t(((uint32_t(c) * a) >> 8) * 257u); }
};

template <>
struct Scalar<uint8_t, float> {
    static constexpr float Full = 1.0f;
    static float Plain(uint8_t v, int32_t, int32_t) { return float(v) / 255.0f; }
    static float Mean(uint8_t r, uint8_t g, uint8_t b, int32_t, int32_t)
    {
        return ((float(r) / 255.0f + float(g) / 255.0f) + float(b) / 255.0f) / 3.0f;
    }
    static float Premul(uint8_t c, uint8_t a, int32_t, int32_t) { return float((uint32_t(c) * a) >> 8) / 255.0f; }
};

template <>
struct Scalar<uint16_t, uint8_t> {
    static constexpr uint8_t Full = 255;
    static uint8_t Plain(uint16_t v, int32_t row, int32_t column)
    {
        uint8_t out;
        Reduce16To8(v, &out, row, column);
        return out;
    }
    static uint8_t Mean(uint16_t r, uint16_t g, uint16_t b, int32_t row, int32_t column)
    {
        // Each channel is reduced at its own dither column before averaging, so the mean is taken
        // over 8-bit values. Undithered 256, 256 and 767 become 1, 1 and 2, and the mean is 1.
        const uint32_t sum = uint32_t(Plain(r, row, column)) + Plain(g, row, column + 1) + Plain(b, row, column + 2);
        return uint8_t(sum / 3u);
    }
    static uint8_t Premul(uint16_t c, uint16_t a, int32_t row, int32_t column)
    {
        // The cast to uint32_t is needed: uint16_t operands promote to int, which 65535 * 65535
        // would overflow, while the product fits 32 unsigned bits. Dithering is applied to the
        // premultiplied value.
        return Plain(uint16_t((uint32_t(c) * a) >> 16), row, column);
    }
};

template <>
struct Scalar<uint16_t, uint16_t> {
    static constexpr uint16_t Full = 65535;
    static uint16_t Plain(uint16_t v, int32_t, int32_t) { return v; }
    static uint16_t Mean(uint16_t r, uint16_t g, uint16_t b, int32_t, int32_t)
    {
        return uint16_t((uint32_t(r) + g + b) / 3u);
    }
    static uint16_t Premul(uint16_t c, uint16_t a, int32_t, int32_t) { return uint16_t((uint32_t(c) * a) >> 16); }
};

template <>
struct Scalar<uint16_t, float> {
    static constexpr float Full = 1.0f;
    static float Plain(uint16_t v, int32_t, int32_t) { return float(v) / 65535.0f; }
    static float Mean(uint16_t r, uint16_t g, uint16_t b, int32_t, int32_t)
    {
        return ((float(r) / 65535.0f + float(g) / 65535.0f) + float(b) / 65535.0f) / 3.0f;
    }
    static float Premul(uint16_t c, uint16_t a, int32_t, int32_t) { return float((uint32_t(c) * a) >> 16) / 65535.0f; }
};

template <>
struct Scalar<float, uint8_t> {
    static constexpr uint8_t Full = 255;
    static uint8_t Plain(float v, int32_t row, int32_t column)
    {
        uint8_t out;
        ReduceFloatTo8(v, &out, row, column);
        return out;
    }
    static uint8_t Mean(float r, float g, float b, int32_t row, int32_t column)
    {
        const uint32_t sum = uint32_t(Plain(r, row, column)) + Plain(g, row, column + 1) + Plain(b, row, column + 2);
        return uint8_t(sum / 3u);
    }
    // Clamping happens after the product, so a colour of 2.0 at alpha 0.5 still gives 255.
    static uint8_t Premul(float c, float a, int32_t row, int32_t column) { return Plain(c * a, row, column); }
};

template <>
struct Scalar<float, uint16_t> {
    static constexpr uint16_t Full = 65535;
    static uint16_t Plain(float v, int32_t, int32_t)
    {
        uint16_t out;
        ReduceFloatTo16(v, &out);
        return out;
    }
    static uint16_t Mean(float r, float g, float b, int32_t, int32_t)
    {
        // The zeros only fill the row and column parameters, which Plain ignores for this target.
        return uint16_t((uint32_t(Plain(r, 0, 0)) + Plain(g, 0, 0) + Plain(b, 0, 0)) / 3u);
    }
    static uint16_t Premul(float c, float a, int32_t, int32_t) { return Plain(c * a, 0, 0); }
};

template <>
struct Scalar<float, float> {
    static constexpr float Full = 1.0f;
    // Float to float does not clamp, so values below 0 or above 1 pass through unchanged.
    static float Plain(float v, int32_t, int32_t) { return v; }
    static float Mean(float r, float g, float b, int32_t, int32_t) { return ((r + g) + b) / 3.0f; }
    static float Premul(float c, float a, int32_t, int32_t) { return c * a; }
};

// One loop per pair of layouts and depths. Output byte k of pixel i dithers
// with column (ditherColumn + i + k); a mean reduces red, green and blue with
// the pixel's columns +0, +1, +2 wherever it lands.
template <class S, class T, int SourceLayout, int TargetLayout>
void ConvertRun(int32_t count, const uint8_t* source, int32_t sourceStep, uint8_t* target, int32_t targetStep,
                int32_t row, int32_t column)
{
    using Op = Scalar<S, T>;
    constexpr int32_t s = int32_t(sizeof(S));
    constexpr int32_t t = int32_t(sizeof(T));
    constexpr T full = Op::Full;
    // Both steps are byte distances independent of the pixel size. A source step of 0 repeats one
    // pixel across the run, and a target step of at least the pixel size keeps written pixels from
    // overlapping.
    for (int32_t i = 0; i < count; ++i, source += sourceStep, target += targetStep) {
        const int32_t c = column + i;
        // Alpha and grey sources both hold one channel and differ in which missing part is set to
        // full. Into alpha+RGB, an alpha of 100 gives 100 with full colours, while a grey of 100
        // gives full alpha with three channels of 100.
        if constexpr (SourceLayout == 1 || SourceLayout == 2) {
            const S v = LoadChannel<S>(source);
            if constexpr (TargetLayout == 2 || TargetLayout == 8) {
                StoreChannel<T>(target, Op::Plain(v, row, c));
            } else if constexpr (TargetLayout == 3) {
                if constexpr (SourceLayout == 1) {
                    StoreChannel<T>(target, Op::Plain(v, row, c));
                    StoreChannel<T>(target + t, full);
                } else {
                    StoreChannel<T>(target, full);
                    StoreChannel<T>(target + t, Op::Plain(v, row, c + 1));
                }
            } else if constexpr (TargetLayout == 4) {
                for (int32_t k = 0; k < 3; ++k) StoreChannel<T>(target + k * t, Op::Plain(v, row, c + k));
            } else {
                if constexpr (SourceLayout == 1) {
                    StoreChannel<T>(target, Op::Plain(v, row, c));
                    for (int32_t k = 1; k < 4; ++k) StoreChannel<T>(target + k * t, full);
                } else {
                    StoreChannel<T>(target, full);
                    for (int32_t k = 1; k < 4; ++k) StoreChannel<T>(target + k * t, Op::Plain(v, row, c + k));
                }
            }
        } else if constexpr (SourceLayout == 3) {
            // Grey is passed on without being multiplied by alpha, even into RGB, where the alpha
            // is lost. Alpha+RGB sources are treated differently below.
            const S a = LoadChannel<S>(source);
            const S g = LoadChannel<S>(source + s);
            if constexpr (TargetLayout == 2) {
                StoreChannel<T>(target, Op::Plain(g, row, c));
            } else if constexpr (TargetLayout == 8) {
                StoreChannel<T>(target, Op::Plain(a, row, c));
            } else if constexpr (TargetLayout == 3) {
                StoreChannel<T>(target, Op::Plain(a, row, c));
                StoreChannel<T>(target + t, Op::Plain(g, row, c + 1));
            } else if constexpr (TargetLayout == 4) {
                for (int32_t k = 0; k < 3; ++k) StoreChannel<T>(target + k * t, Op::Plain(g, row, c + k));
            } else {
                StoreChannel<T>(target, Op::Plain(a, row, c));
                for (int32_t k = 1; k < 4; ++k) StoreChannel<T>(target + k * t, Op::Plain(g, row, c + k));
            }
        } else {
            // Alpha comes first in alpha+RGB, so the colours start one channel later than in RGB.
            // Branches that need alpha load it themselves, since an RGB source has none to read.
            constexpr int32_t first = SourceLayout == 5 ? 1 : 0;
            const S r = LoadChannel<S>(source + first * s);
            const S g = LoadChannel<S>(source + (first + 1) * s);
            const S b = LoadChannel<S>(source + (first + 2) * s);
            if constexpr (TargetLayout == 2) {
                StoreChannel<T>(target, Op::Mean(r, g, b, row, c));
            } else if constexpr (TargetLayout == 8) {
                if constexpr (SourceLayout == 5) StoreChannel<T>(target, Op::Plain(LoadChannel<S>(source), row, c));
                else StoreChannel<T>(target, full);
            } else if constexpr (TargetLayout == 3) {
                if constexpr (SourceLayout == 5) StoreChannel<T>(target, Op::Plain(LoadChannel<S>(source), row, c));
                else StoreChannel<T>(target, full);
                StoreChannel<T>(target + t, Op::Mean(r, g, b, row, c));
            } else if constexpr (TargetLayout == 4) {
                if constexpr (SourceLayout == 5) {
                    // An RGB target has no room for alpha, so it is multiplied into the colours.
                    // The alpha+RGB target below stores alpha and leaves the colours unmultiplied.
                    const S a = LoadChannel<S>(source);
                    StoreChannel<T>(target, Op::Premul(r, a, row, c));
                    StoreChannel<T>(target + t, Op::Premul(g, a, row, c + 1));
                    StoreChannel<T>(target + 2 * t, Op::Premul(b, a, row, c + 2));
                } else {
                    StoreChannel<T>(target, Op::Plain(r, row, c));
                    StoreChannel<T>(target + t, Op::Plain(g, row, c + 1));
                    StoreChannel<T>(target + 2 * t, Op::Plain(b, row, c + 2));
                }
            } else {
                if constexpr (SourceLayout == 5) StoreChannel<T>(target, Op::Plain(LoadChannel<S>(source), row, c));
                else StoreChannel<T>(target, full);
                // Alpha occupies column +0 here, so the same red may dither differently than in an
                // RGB target.
                StoreChannel<T>(target + t, Op::Plain(r, row, c + 1));
                StoreChannel<T>(target + 2 * t, Op::Plain(g, row, c + 2));
                StoreChannel<T>(target + 3 * t, Op::Plain(b, row, c + 3));
            }
        }
    }
}

using RunFunction = void (*)(int32_t, const uint8_t*, int32_t, uint8_t*, int32_t, int32_t, int32_t);
using RunRow = std::array<RunFunction, 5>;

template <class S, class T, int SourceLayout>
constexpr RunRow RunsFrom()
{
    // The order 2, 3, 4, 5, 8 must match the positions TargetIndex returns.
    return {&ConvertRun<S, T, SourceLayout, 2>, &ConvertRun<S, T, SourceLayout, 3>, &ConvertRun<S, T, SourceLayout, 4>,
            &ConvertRun<S, T, SourceLayout, 5>, &ConvertRun<S, T, SourceLayout, 8>};
}

template <class S, class T>
RunFunction PickRun(int32_t sourceLayout, int32_t targetIndex)
{
    static constexpr std::array<RunRow, 5> runs = {RunsFrom<S, T, 1>(), RunsFrom<S, T, 2>(), RunsFrom<S, T, 3>(),
                                                   RunsFrom<S, T, 4>(), RunsFrom<S, T, 5>()};
    // Neither index is checked here; ConvertPixels has already limited the layout to 1 to 5 and
    // refused a negative target index.
    return runs[size_t(sourceLayout - 1)][size_t(targetIndex)];
}

template <class S>
RunFunction PickRunTo(int32_t targetDepth, int32_t sourceLayout, int32_t targetIndex)
{
    switch (targetDepth) {
    case 0:
        return PickRun<S, uint8_t>(sourceLayout, targetIndex);
    case 1:
        return PickRun<S, uint16_t>(sourceLayout, targetIndex);
    case 2:
        return PickRun<S, float>(sourceLayout, targetIndex);
    default:
        // Depth 3 means both depth flags are set, for which there is no channel type; the null
        // makes ConvertPixels return 0.
        return nullptr;
    }
}

int32_t TargetIndex(int32_t layout)
{
    switch (layout) {
    case 2:
        return 0;
    case 3:
        return 1;
    case 4:
        return 2;
    case 5:
        return 3;
    case 8:
        return 4;
    default:
        return -1;
    }
}

} // namespace

int32_t ConvertPixels(int32_t count, const uint8_t* source, int32_t sourceStep, PixelMode sourceMode, uint8_t* target,
                      int32_t targetStep, PixelMode targetMode, int32_t ditherRow, int32_t ditherColumn)
{
    // Mode 36 splits into depth 2 (float) and layout 4 (RGB). Bits above the depth flags stay in
    // the layout, so mode 68 (64 + 4) is refused by the range test instead of being read as RGB.
    const int32_t sourceDepth = (sourceMode >> 4) & 3;
    const int32_t targetDepth = (targetMode >> 4) & 3;
    const int32_t sourceLayout = sourceMode & ~PixelModes::DepthMask;
    const int32_t targetIndex = TargetIndex(targetMode & ~PixelModes::DepthMask);
    if (sourceLayout < 1 || sourceLayout > 5 || targetIndex < 0) return 0;
    RunFunction run = nullptr;
    switch (sourceDepth) {
    case 0:
        run = PickRunTo<uint8_t>(targetDepth, sourceLayout, targetIndex);
        break;
    case 1:
        run = PickRunTo<uint16_t>(targetDepth, sourceLayout, targetIndex);
        break;
    case 2:
        run = PickRunTo<float>(targetDepth, sourceLayout, targetIndex);
        break;
    default:
        break;
    }
    if (!run) return 0;
    // An empty run or a null buffer writes nothing but still returns 1, so a count of 0 can be
    // used to ask whether a pair of modes is supported.
    if (count > 0 && source && target) run(count, source, sourceStep, target, targetStep, ditherRow, ditherColumn);
    return 1;
}

} // namespace Tessarine::c4dfile
