// The seven pixel-store layouts: single pixels and runs in their own layout.
#include "sdk/c4dfile/DrawPort.h"

#include <cmath>
#include <cstddef>
#include <cstring>

namespace Tessarine::c4dfile {

namespace {

// Finds a pixel in a store whose row 0 comes first in memory. x and y must already lie inside the
// store, as nothing here checks them.
uint8_t* TopDownPixel(DrawPort& port, int32_t x, int32_t y, int32_t size)
{
    // Both factors widen before multiplying, so on a 64-bit platform row 40000 at 60000 bytes per
    // row gives 2,400,000,000 instead of overflowing an int32.
    return port.pixels + std::ptrdiff_t(y) * port.bytesPerRow + std::ptrdiff_t(x) * size;
}

uint8_t* BottomUpPixel(DrawPort& port, int32_t x, int32_t y, int32_t size)
{
    // Rows lie in reverse order: with height 10, y = 0 lands on stored row 9 and y = 9 on stored
    // row 0. Within a row, x still runs forward, so a run needs only its start address from here.
    return port.pixels + std::ptrdiff_t(port.height - 1 - y) * port.bytesPerRow + std::ptrdiff_t(x) * size;
}

uint16_t Load16(const uint8_t* p)
{
    // The copy avoids any alignment demand, since the byte pointer need not suit a uint16_t. The
    // value is in the machine's own byte order, matching Store16.
    uint16_t v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

float LoadFloat(const uint8_t* p)
{
    float v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

void Store16(uint8_t* p, uint16_t v) { std::memcpy(p, &v, sizeof v); }

void StoreFloat(uint8_t* p, float v) { std::memcpy(p, &v, sizeof v); }

// A float channel as an 8-bit value: 0 below 0 (and NaN), 255 from 1 up.
uint16_t FloatTo8(float v)
{
    // The test is negated because comparisons with NaN are false: a plain v < 0 would let NaN
    // through to the integer conversion below, where the result is undefined.
    if (!(v >= 0.0f)) return 0;
    if (v >= 1.0f) return 255;
    // The factor sits just under 256 because the conversion truncates. A byte written as 128 / 255
    // = 0.50196 comes back as 128.497, cut to 128; a factor of exactly 255 could fall to 127
    // through float rounding.
    return uint16_t(double(v) * 255.99);
}

// Copies count pixels of size bytes between a caller's buffer (stepping
// increment) and consecutive store pixels.
void CopyIn(uint8_t* store, const uint8_t* source, int32_t count, int32_t increment, int32_t size)
{
    // The store side advances by whole pixels and the caller's side by increment, so the two may
    // differ. An increment of 0 repeats one source pixel over the whole run, and a count of 0 or
    // less copies nothing.
    for (int32_t i = 0; i < count; ++i, source += increment, store += size) std::memcpy(store, source, size_t(size));
}

void CopyOut(const uint8_t* store, uint8_t* target, int32_t count, int32_t increment, int32_t size)
{
    // The mirror of CopyIn. With a target increment of 0 each pixel overwrites the one before,
    // leaving the last pixel of the run.
    for (int32_t i = 0; i < count; ++i, target += increment, store += size) std::memcpy(target, store, size_t(size));
}

} // namespace

// 8-bit grey

int32_t DrawPort_GREYb8::WritePixel(int32_t x, int32_t y, int32_t, int32_t, int32_t, int32_t grey)
{
    *TopDownPixel(*this, x, y, 1) = uint8_t(grey);
    // Pixel and run writes in these layouts all answer 1; they have no failure to report.
    return 1;
}

void DrawPort_GREYb8::ReadPixel(int32_t x, int32_t y, uint16_t* red, uint16_t* green, uint16_t* blue)
{
    *red = *green = *blue = *TopDownPixel(*this, x, y, 1);
}

PixelFloat DrawPort_GREYb8::ReadPixelFloat(int32_t x, int32_t y)
{
    // Float reads are on the 0..255 scale in every layout here, not 0..1, so callers can mix
    // stores of different depths without rescaling.
    const float v = *TopDownPixel(*this, x, y, 1);
    return {v, v, v};
}

int32_t DrawPort_GREYb8::WriteRunNative(int32_t x, int32_t y, int32_t count, const uint8_t* source, int32_t increment,
                                        int32_t flags)
{
    // With no alpha channel to fill, an alpha-only run is dropped but still counts as written.
    // Without this test its alpha bytes would overwrite the grey ones.
    if (flags & RunFlags::AlphaOnly) return 1;
    CopyIn(TopDownPixel(*this, x, y, 1), source, count, increment, 1);
    return 1;
}

void DrawPort_GREYb8::ReadRunNative(int32_t x, int32_t y, int32_t count, uint8_t* target, int32_t increment, int32_t)
{
    // Alpha-only runs read the grey bytes too.
    CopyOut(TopDownPixel(*this, x, y, 1), target, count, increment, 1);
}

// 16-bit grey

int32_t DrawPort_GREYw::WritePixel(int32_t x, int32_t y, int32_t, int32_t, int32_t, int32_t grey)
{
    // Multiplying by 257 repeats the byte in both halves: 255 becomes 65535 and 128 becomes 32896
    // (0x8080), so the high byte that ReadPixel returns is the original value. Going through
    // int64_t makes values above 255 wrap to the low 16 bits, where a direct conversion from
    // double would be undefined.
    Store16(TopDownPixel(*this, x, y, 2), uint16_t(int64_t(grey * 257.0)));
    return 1;
}

void DrawPort_GREYw::ReadPixel(int32_t x, int32_t y, uint16_t* red, uint16_t* green, uint16_t* blue)
{
    *red = *green = *blue = uint16_t(Load16(TopDownPixel(*this, x, y, 2)) >> 8);
}

PixelFloat DrawPort_GREYw::ReadPixelFloat(int32_t x, int32_t y)
{
    // Dividing by 257 maps 65535 to exactly 255 and keeps the fraction that ReadPixel loses: 32768
    // gives about 127.5 here but 128 there.
    const float v = float(Load16(TopDownPixel(*this, x, y, 2)) * (1.0 / 257.0));
    return {v, v, v};
}

int32_t DrawPort_GREYw::WriteRunNative(int32_t x, int32_t y, int32_t count, const uint8_t* source, int32_t increment,
                                       int32_t flags)
{
    if (flags & RunFlags::AlphaOnly) return 1;
    CopyIn(TopDownPixel(*this, x, y, 2), source, count, increment, 2);
    return 1;
}

void DrawPort_GREYw::ReadRunNative(int32_t x, int32_t y, int32_t count, uint8_t* target, int32_t increment,
                                   int32_t flags)
{
    // Alpha-only reads leave the target untouched, so a caller must preset it if it needs a
    // defined alpha.
    if (flags & RunFlags::AlphaOnly) return;
    CopyOut(TopDownPixel(*this, x, y, 2), target, count, increment, 2);
}

// Float grey

int32_t DrawPort_GREYf::WritePixel(int32_t x, int32_t y, int32_t, int32_t, int32_t, int32_t grey)
{
    // Nothing is clamped: 255 stores as 1.0 and 510 as 2.0. ReadPixel later limits the second to
    // 255, while ReadPixelFloat gives 510 back.
    StoreFloat(TopDownPixel(*this, x, y, 4), float(grey / 255.0));
    return 1;
}

void DrawPort_GREYf::ReadPixel(int32_t x, int32_t y, uint16_t* red, uint16_t* green, uint16_t* blue)
{
    *red = *green = *blue = FloatTo8(LoadFloat(TopDownPixel(*this, x, y, 4)));
}

PixelFloat DrawPort_GREYf::ReadPixelFloat(int32_t x, int32_t y)
{
    const float v = float(LoadFloat(TopDownPixel(*this, x, y, 4)) * 255.0);
    return {v, v, v};
}

int32_t DrawPort_GREYf::WriteRunNative(int32_t x, int32_t y, int32_t count, const uint8_t* source, int32_t increment,
                                       int32_t flags)
{
    if (flags & RunFlags::AlphaOnly) return 1;
    CopyIn(TopDownPixel(*this, x, y, 4), source, count, increment, 4);
    return 1;
}

void DrawPort_GREYf::ReadRunNative(int32_t x, int32_t y, int32_t count, uint8_t* target, int32_t increment,
                                   int32_t flags)
{
    if (flags & RunFlags::AlphaOnly) return;
    CopyOut(TopDownPixel(*this, x, y, 4), target, count, increment, 4);
}

// 24-bit RGB, bottom-up

int32_t DrawPort_RGBb24::WritePixel(int32_t x, int32_t y, int32_t red, int32_t green, int32_t blue, int32_t)
{
    uint8_t* p = BottomUpPixel(*this, x, y, 3);
    // The casts keep only the low eight bits, so 256 would store as 0; callers have to limit their
    // values first, as ScaleInto does.
    p[0] = uint8_t(red);
    p[1] = uint8_t(green);
    p[2] = uint8_t(blue);
    return 1;
}

void DrawPort_RGBb24::ReadPixel(int32_t x, int32_t y, uint16_t* red, uint16_t* green, uint16_t* blue)
{
    const uint8_t* p = BottomUpPixel(*this, x, y, 3);
    *red = p[0];
    *green = p[1];
    *blue = p[2];
}

PixelFloat DrawPort_RGBb24::ReadPixelFloat(int32_t x, int32_t y)
{
    const uint8_t* p = BottomUpPixel(*this, x, y, 3);
    return {float(p[0]), float(p[1]), float(p[2])};
}

int32_t DrawPort_RGBb24::WriteRunNative(int32_t x, int32_t y, int32_t count, const uint8_t* source, int32_t increment,
                                        int32_t flags)
{
    if (flags & RunFlags::AlphaOnly) return 1;
    // The run is copied as one stretch of memory and is not split at the row's end, so x + count
    // must stay within the width.
    CopyIn(BottomUpPixel(*this, x, y, 3), source, count, increment, 3);
    return 1;
}

void DrawPort_RGBb24::ReadRunNative(int32_t x, int32_t y, int32_t count, uint8_t* target, int32_t increment,
                                    int32_t flags)
{
    if (flags & RunFlags::AlphaOnly) return;
    CopyOut(BottomUpPixel(*this, x, y, 3), target, count, increment, 3);
}

// 32-bit RGB with alpha byte (blue, green, red, alpha in memory), bottom-up

int32_t DrawPort_RGBb32::WritePixel(int32_t x, int32_t y, int32_t red, int32_t green, int32_t blue, int32_t)
{
    uint8_t* p = BottomUpPixel(*this, x, y, 4);
    p[0] = uint8_t(blue);
    p[1] = uint8_t(green);
    p[2] = uint8_t(red);
    // Colour writes, single or in runs, reset the alpha byte to 0. Alpha therefore has to be
    // written after the colour of the same pixels, or it is lost.
    p[3] = 0;
    return 1;
}

void DrawPort_RGBb32::ReadPixel(int32_t x, int32_t y, uint16_t* red, uint16_t* green, uint16_t* blue)
{
    const uint8_t* p = BottomUpPixel(*this, x, y, 4);
    *red = p[2];
    *green = p[1];
    *blue = p[0];
}

PixelFloat DrawPort_RGBb32::ReadPixelFloat(int32_t x, int32_t y)
{
    const uint8_t* p = BottomUpPixel(*this, x, y, 4);
    return {float(p[2]), float(p[1]), float(p[0])};
}

int32_t DrawPort_RGBb32::WriteRunNative(int32_t x, int32_t y, int32_t count, const uint8_t* source, int32_t increment,
                                        int32_t flags)
{
    uint8_t* p = BottomUpPixel(*this, x, y, 4);
    if (flags & RunFlags::AlphaOnly) {
        // An alpha-only run takes one byte per pixel from the source and leaves the colour bytes
        // as they were.
        for (int32_t i = 0; i < count; ++i, source += increment, p += 4) p[3] = source[0];
        return 1;
    }
    for (int32_t i = 0; i < count; ++i, source += increment, p += 4) {
        // Callers pass red, green, blue as for the 24-bit layout, and the order is turned round
        // here. Only three source bytes are read, so an increment of 3 is enough.
        p[0] = source[2];
        p[1] = source[1];
        p[2] = source[0];
        p[3] = 0;
    }
    return 1;
}

void DrawPort_RGBb32::ReadRunNative(int32_t x, int32_t y, int32_t count, uint8_t* target, int32_t increment,
                                    int32_t flags)
{
    const uint8_t* p = BottomUpPixel(*this, x, y, 4);
    if (flags & RunFlags::AlphaOnly) {
        for (int32_t i = 0; i < count; ++i, target += increment, p += 4) target[0] = p[3];
        return;
    }
    // Alpha is not delivered with the colour: three target bytes are written per pixel, and a
    // fourth, if the caller steps by 4, keeps its value.
    for (int32_t i = 0; i < count; ++i, target += increment, p += 4) {
        target[0] = p[2];
        target[1] = p[1];
        target[2] = p[0];
    }
}

// 16-bit RGB

int32_t DrawPort_RGBw::WritePixel(int32_t x, int32_t y, int32_t red, int32_t green, int32_t blue, int32_t)
{
    uint8_t* p = TopDownPixel(*this, x, y, 6);
    // The value goes into the high byte with a zero low byte, so 255 stores as 65280. ReadPixel
    // shifts it back to 255. The 16-bit grey layout scales by 257 instead.
    Store16(p, uint16_t(red << 8));
    Store16(p + 2, uint16_t(green << 8));
    Store16(p + 4, uint16_t(blue << 8));
    return 1;
}

void DrawPort_RGBw::ReadPixel(int32_t x, int32_t y, uint16_t* red, uint16_t* green, uint16_t* blue)
{
    const uint8_t* p = TopDownPixel(*this, x, y, 6);
    *red = uint16_t(Load16(p) >> 8);
    *green = uint16_t(Load16(p + 2) >> 8);
    *blue = uint16_t(Load16(p + 4) >> 8);
}

PixelFloat DrawPort_RGBw::ReadPixelFloat(int32_t x, int32_t y)
{
    const uint8_t* p = TopDownPixel(*this, x, y, 6);
    constexpr float scale = 1.0f / 257.0f;
    return {float(Load16(p)) * scale, float(Load16(p + 2)) * scale, float(Load16(p + 4)) * scale};
}

int32_t DrawPort_RGBw::WriteRunNative(int32_t x, int32_t y, int32_t count, const uint8_t* source, int32_t increment,
                                      int32_t flags)
{
    if (flags & RunFlags::AlphaOnly) return 1;
    CopyIn(TopDownPixel(*this, x, y, 6), source, count, increment, 6);
    return 1;
}

void DrawPort_RGBw::ReadRunNative(int32_t x, int32_t y, int32_t count, uint8_t* target, int32_t increment,
                                  int32_t flags)
{
    if (flags & RunFlags::AlphaOnly) return;
    CopyOut(TopDownPixel(*this, x, y, 6), target, count, increment, 6);
}

// Float RGB

int32_t DrawPort_RGBf::WritePixel(int32_t x, int32_t y, int32_t red, int32_t green, int32_t blue, int32_t)
{
    uint8_t* p = TopDownPixel(*this, x, y, 12);
    StoreFloat(p, float(red / 255.0));
    StoreFloat(p + 4, float(green / 255.0));
    StoreFloat(p + 8, float(blue / 255.0));
    return 1;
}

void DrawPort_RGBf::ReadPixel(int32_t x, int32_t y, uint16_t* red, uint16_t* green, uint16_t* blue)
{
    const uint8_t* p = TopDownPixel(*this, x, y, 12);
    *red = FloatTo8(LoadFloat(p));
    *green = FloatTo8(LoadFloat(p + 4));
    *blue = FloatTo8(LoadFloat(p + 8));
}

PixelFloat DrawPort_RGBf::ReadPixelFloat(int32_t x, int32_t y)
{
    const uint8_t* p = TopDownPixel(*this, x, y, 12);
    // Values above 1.0 pass through unclamped, so 2.0 reads as 510, where ReadPixel would stop at
    // 255.
    return {LoadFloat(p) * 255.0f, LoadFloat(p + 4) * 255.0f, LoadFloat(p + 8) * 255.0f};
}

int32_t DrawPort_RGBf::WriteRunNative(int32_t x, int32_t y, int32_t count, const uint8_t* source, int32_t increment,
                                      int32_t flags)
{
    if (flags & RunFlags::AlphaOnly) return 1;
    CopyIn(TopDownPixel(*this, x, y, 12), source, count, increment, 12);
    return 1;
}

void DrawPort_RGBf::ReadRunNative(int32_t x, int32_t y, int32_t count, uint8_t* target, int32_t increment,
                                  int32_t flags)
{
    if (flags & RunFlags::AlphaOnly) return;
    CopyOut(TopDownPixel(*this, x, y, 12), target, count, increment, 12);
}

} // namespace Tessarine::c4dfile
