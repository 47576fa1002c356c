#pragma once

// Pixel modes and the conversion of pixel runs between them. A pixel mode is
// a layout code with a depth flag in bits 4 and 5 (0: 8-bit channels, 16:
// 16-bit channels, 32: float channels). Runs are converted between any of the
// source layouts alpha, grey, alpha+grey, RGB and alpha+RGB and the target
// layouts grey, alpha+grey, RGB, alpha+RGB and mask, at any pair of depths,
// with optional ordered dithering into 8-bit channels.
#include <cstdint>

namespace Tessarine::c4dfile {

using PixelMode = int32_t;

namespace PixelModes {
constexpr PixelMode Alpha = 1;
constexpr PixelMode Grey = 2;
constexpr PixelMode AlphaGrey = 3;
constexpr PixelMode RGB = 4;
constexpr PixelMode ARGB = 5;
constexpr PixelMode Four = 6;
constexpr PixelMode Five = 7;
constexpr PixelMode Mask = 8;
constexpr PixelMode AlphaMask = 9;

constexpr PixelMode Depth16 = 16;
constexpr PixelMode DepthFloat = 32;
constexpr PixelMode DepthMask = 48;

constexpr PixelMode Grey16 = Grey | Depth16;       // 18
constexpr PixelMode RGB16 = RGB | Depth16;         // 20
constexpr PixelMode GreyFloat = Grey | DepthFloat; // 34
constexpr PixelMode RGBFloat = RGB | DepthFloat;   // 36
} // namespace PixelModes

// The 8x8 ordered-dither thresholds, row by row (row = y mod 8, column = x
// mod 8). Entry 0 is 1/64 rather than 0, so a value exactly on a whole step
// is never raised.
extern const float DitherThresholds[64];

// Bytes per channel of a mode: 1, 2 or 4; 0 for modes without a pixel size.
int32_t ChannelSize(PixelMode mode);
// Bytes per pixel of a mode; 0 for the alpha-only layout and unknown modes.
int32_t PixelSize(PixelMode mode);

// Narrowing of one channel value. Dithering is on unless the row is -1.
void Reduce16To8(uint16_t value, uint8_t* out, int32_t ditherRow, int32_t ditherColumn);
void ReduceFloatTo8(float value, uint8_t* out, int32_t ditherRow, int32_t ditherColumn);
void ReduceFloatTo16(float value, uint16_t* out);

// Converts count pixels from source (stepping sourceStep bytes) in sourceMode
// to target (stepping targetStep bytes) in targetMode. ditherRow and
// ditherColumn are y mod 8 and x mod 8 of the run's first pixel, or -1 and -1
// for no dithering. Returns 1 when the pair of modes is supported, else 0 with
// nothing written.
int32_t ConvertPixels(int32_t count, const uint8_t* source, int32_t sourceStep, PixelMode sourceMode, uint8_t* target,
                      int32_t targetStep, PixelMode targetMode, int32_t ditherRow, int32_t ditherColumn);

} // namespace Tessarine::c4dfile
