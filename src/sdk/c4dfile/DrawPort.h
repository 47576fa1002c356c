#pragma once

// Pixel stores: the heap buffer of rows behind a bitmap, in one of seven
// fixed layouts (8-, 16- and float grey; 24- and 32-bit, 16-bit and float
// RGB). Single pixels and runs in the store's own layout, and runs in any
// pixel mode through the pixel conversion. The bitmap creates, owns and
// deletes its store; single-pixel and native-run access does no range checks
// (the bitmap checks).
#include "sdk/c4dfile/PixelConversion.h"

#include <cstdint>

namespace Tessarine::c4dfile {

class BaseBitmap;

// The source name with which pixel stores and bitmaps report failures.
inline constexpr const char* kBitmapSource = "source\\b3d_file";

// Colour types of a store.
namespace ColorTypes {
constexpr int32_t Grey = 1;
constexpr int32_t RGB = 2;
constexpr int32_t Refused = 3;
} // namespace ColorTypes

// Run flags.
namespace RunFlags {
constexpr int32_t Dither = 1;
constexpr int32_t WholeLine = 0x20000000;
constexpr int32_t AlphaOnly = 0x40000000;
} // namespace RunFlags

// A pixel as three floats on a 0..255 scale.
struct PixelFloat {
    float red = 0.0f;
    float green = 0.0f;
    float blue = 0.0f;
};

class DrawPort {
public:
    DrawPort() = default;
    DrawPort(const DrawPort&) = delete;
    DrawPort& operator=(const DrawPort&) = delete;
    virtual ~DrawPort() = default;

    // Copies the whole buffer into a store of the same layout, resizing it
    // when needed. False without a target or buffer, or between layouts.
    virtual bool CopyPixelsTo(DrawPort* target);
    // Resamples the whole picture into target (keeping the aspect ratio
    // unless stretch is set, box-filtered when shrinking if sample is set,
    // values scaled by intensity / 256).
    virtual void ScaleInto(DrawPort* target, int32_t intensity, int32_t sample, int32_t stretch, int32_t reserved);
    virtual void FreePixels() {}
    virtual int32_t AllocPixels(int32_t width, int32_t height) = 0;
    virtual int32_t WritePixel(int32_t x, int32_t y, int32_t red, int32_t green, int32_t blue, int32_t grey) = 0;
    virtual void ReadPixel(int32_t x, int32_t y, uint16_t* red, uint16_t* green, uint16_t* blue) = 0;
    virtual PixelFloat ReadPixelFloat(int32_t x, int32_t y);
    virtual bool WriteLineOfDepth(int32_t y, const uint8_t* line, int32_t depth);
    virtual int32_t WriteRun(int32_t x, int32_t y, int32_t count, const uint8_t* source, int32_t increment,
                             PixelMode mode, int32_t flags);
    virtual void ReadRun(int32_t x, int32_t y, int32_t count, uint8_t* target, int32_t increment, PixelMode mode,
                         int32_t flags, int32_t reserved);
    virtual int32_t WriteRunNative(int32_t x, int32_t y, int32_t count, const uint8_t* source, int32_t increment,
                                   int32_t flags) = 0;
    virtual void ReadRunNative(int32_t x, int32_t y, int32_t count, uint8_t* target, int32_t increment,
                               int32_t flags) = 0;

    int32_t width = 0;
    int32_t height = 0;
    int32_t bitsPerPixel = 0;
    int32_t bytesPerRow = 0;
    uint8_t* pixels = nullptr;
    int32_t colorType = 0;
    BaseBitmap* owner = nullptr;

protected:
    // The owner's pixel mode, 0 without an owner.
    PixelMode OwnerMode() const;
};

// A store whose buffer comes from the host.
class IndependentDrawPort : public DrawPort {
public:
    ~IndependentDrawPort() override;
    void FreePixels() override;
    int32_t AllocPixels(int32_t width, int32_t height) override;
    int32_t WritePixel(int32_t, int32_t, int32_t, int32_t, int32_t, int32_t) override { return 0; }
    void ReadPixel(int32_t, int32_t, uint16_t*, uint16_t*, uint16_t*) override {}
};

// 8-bit grey, rows top-down.
class DrawPort_GREYb8 : public IndependentDrawPort {
public:
    int32_t WritePixel(int32_t x, int32_t y, int32_t red, int32_t green, int32_t blue, int32_t grey) override;
    void ReadPixel(int32_t x, int32_t y, uint16_t* red, uint16_t* green, uint16_t* blue) override;
    PixelFloat ReadPixelFloat(int32_t x, int32_t y) override;
    int32_t WriteRunNative(int32_t x, int32_t y, int32_t count, const uint8_t* source, int32_t increment,
                           int32_t flags) override;
    void ReadRunNative(int32_t x, int32_t y, int32_t count, uint8_t* target, int32_t increment, int32_t flags) override;
};

// 16-bit grey, rows top-down.
class DrawPort_GREYw : public IndependentDrawPort {
public:
    int32_t WritePixel(int32_t x, int32_t y, int32_t red, int32_t green, int32_t blue, int32_t grey) override;
    void ReadPixel(int32_t x, int32_t y, uint16_t* red, uint16_t* green, uint16_t* blue) override;
    PixelFloat ReadPixelFloat(int32_t x, int32_t y) override;
    int32_t WriteRunNative(int32_t x, int32_t y, int32_t count, const uint8_t* source, int32_t increment,
                           int32_t flags) override;
    void ReadRunNative(int32_t x, int32_t y, int32_t count, uint8_t* target, int32_t increment, int32_t flags) override;
};

// Float grey, rows top-down.
class DrawPort_GREYf : public IndependentDrawPort {
public:
    int32_t WritePixel(int32_t x, int32_t y, int32_t red, int32_t green, int32_t blue, int32_t grey) override;
    void ReadPixel(int32_t x, int32_t y, uint16_t* red, uint16_t* green, uint16_t* blue) override;
    PixelFloat ReadPixelFloat(int32_t x, int32_t y) override;
    int32_t WriteRunNative(int32_t x, int32_t y, int32_t count, const uint8_t* source, int32_t increment,
                           int32_t flags) override;
    void ReadRunNative(int32_t x, int32_t y, int32_t count, uint8_t* target, int32_t increment, int32_t flags) override;
};

// Red, green, blue bytes, rows bottom-up.
class DrawPort_RGBb24 : public IndependentDrawPort {
public:
    int32_t WritePixel(int32_t x, int32_t y, int32_t red, int32_t green, int32_t blue, int32_t grey) override;
    void ReadPixel(int32_t x, int32_t y, uint16_t* red, uint16_t* green, uint16_t* blue) override;
    PixelFloat ReadPixelFloat(int32_t x, int32_t y) override;
    int32_t WriteRunNative(int32_t x, int32_t y, int32_t count, const uint8_t* source, int32_t increment,
                           int32_t flags) override;
    void ReadRunNative(int32_t x, int32_t y, int32_t count, uint8_t* target, int32_t increment, int32_t flags) override;
};

// Blue, green, red, alpha bytes, rows bottom-up; native runs carry red, green
// and blue, the alpha byte is reached through alpha-only runs.
class DrawPort_RGBb32 : public IndependentDrawPort {
public:
    int32_t WritePixel(int32_t x, int32_t y, int32_t red, int32_t green, int32_t blue, int32_t grey) override;
    void ReadPixel(int32_t x, int32_t y, uint16_t* red, uint16_t* green, uint16_t* blue) override;
    PixelFloat ReadPixelFloat(int32_t x, int32_t y) override;
    int32_t WriteRunNative(int32_t x, int32_t y, int32_t count, const uint8_t* source, int32_t increment,
                           int32_t flags) override;
    void ReadRunNative(int32_t x, int32_t y, int32_t count, uint8_t* target, int32_t increment, int32_t flags) override;
};

// 16-bit red, green, blue, rows top-down.
class DrawPort_RGBw : public IndependentDrawPort {
public:
    int32_t WritePixel(int32_t x, int32_t y, int32_t red, int32_t green, int32_t blue, int32_t grey) override;
    void ReadPixel(int32_t x, int32_t y, uint16_t* red, uint16_t* green, uint16_t* blue) override;
    PixelFloat ReadPixelFloat(int32_t x, int32_t y) override;
    int32_t WriteRunNative(int32_t x, int32_t y, int32_t count, const uint8_t* source, int32_t increment,
                           int32_t flags) override;
    void ReadRunNative(int32_t x, int32_t y, int32_t count, uint8_t* target, int32_t increment, int32_t flags) override;
};

// Float red, green, blue, rows top-down.
class DrawPort_RGBf : public IndependentDrawPort {
public:
    int32_t WritePixel(int32_t x, int32_t y, int32_t red, int32_t green, int32_t blue, int32_t grey) override;
    void ReadPixel(int32_t x, int32_t y, uint16_t* red, uint16_t* green, uint16_t* blue) override;
    PixelFloat ReadPixelFloat(int32_t x, int32_t y) override;
    int32_t WriteRunNative(int32_t x, int32_t y, int32_t count, const uint8_t* source, int32_t increment,
                           int32_t flags) override;
    void ReadRunNative(int32_t x, int32_t y, int32_t count, uint8_t* target, int32_t increment, int32_t flags) override;
};

// A store for a colour type (1 grey; anything else RGB, 4 stored as 2) and a
// depth; null for a grey depth other than 8, 16, 32. An RGB depth outside 24,
// 32, 48, 96 is reported and gives a 24-bit store.
DrawPort* MakeDrawPort(int32_t colorType, int32_t depth);

} // namespace Tessarine::c4dfile
