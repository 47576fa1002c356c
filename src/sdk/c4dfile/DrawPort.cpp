/*
 * Moves runs of pixels between a caller's buffer and a bitmap's pixel store, converting when the
 * caller's pixel mode differs from that of the owning bitmap. Matching modes go straight to the
 * native run methods of the layout class; most others pass through a small stack buffer in chunks.
 * A store is set up in steps: MakeDrawPort picks the class and records depth and colour type,
 * AllocPixels derives the row pitch from them, and an owner has to be set before runs are used,
 * because its mode describes the store's layout.
 */
#include "sdk/c4dfile/DrawPort.h"

#include "sdk/c4dfile/BaseBitmap.h"
#include "sdk/c4dfile/Host.h"

#include <algorithm>
#include <climits>
#include <cstddef>
#include <cstring>
#include <new>

namespace Tessarine::c4dfile {

namespace {
// Converting runs pass through a fixed buffer in chunks of this many pixels
// (the largest pixel is 16 bytes).
constexpr int32_t ChunkPixels = 128;
constexpr int32_t ChunkBytes = ChunkPixels * 16;
} // namespace

// Callers treat 0 as a failure, report it and leave the pixels untouched.
PixelMode DrawPort::OwnerMode() const { return owner ? owner->mode : 0; }

bool DrawPort::CopyPixelsTo(DrawPort* target)
{
    if (!target || !pixels) return false;
    if (target == this) return true;
    if (bitsPerPixel != target->bitsPerPixel || colorType != target->colorType) {
        ReportFailure(585, kBitmapSource);
        return false;
    }
    // The buffer is tested as well as the size, because FreePixels drops the buffer but leaves
    // width and height as they were.
    if (width != target->width || height != target->height || !target->pixels) {
        if (target->AllocPixels(width, height) != 1) return false;
    }
    // One block copy is enough: equal width and depth give both stores the same row pitch, padding
    // included.
    std::memcpy(target->pixels, pixels, size_t(bytesPerRow) * size_t(height));
    return true;
}

// Fallback through the integer read, so it yields whole numbers; a layout with finer values has to
// override it.
PixelFloat DrawPort::ReadPixelFloat(int32_t x, int32_t y)
{
    uint16_t red = 0, green = 0, blue = 0;
    ReadPixel(x, y, &red, &green, &blue);
    return {float(red), float(green), float(blue)};
}

bool DrawPort::WriteLineOfDepth(int32_t y, const uint8_t* line, int32_t depth)
{
    if (OwnerMode() == 0) {
        ReportFailure(618, kBitmapSource);
        return false;
    }
    // Packed 24-bit lines are also accepted by a 32-bit store, and are then stepped through 3
    // bytes at a time.
    if (depth != bitsPerPixel && !(depth == 24 && bitsPerPixel == 32)) return false;
    // A 32-bit RGB store takes packed red, green, blue triples; a float grey
    // store one float per pixel.
    const int32_t increment = (depth == 32 && colorType != ColorTypes::Grey) ? 3 : depth / 8;
    return WriteRunNative(0, y, width, line, increment, RunFlags::WholeLine) != 0;
}

int32_t DrawPort::WriteRun(int32_t x, int32_t y, int32_t count, const uint8_t* source, int32_t increment,
                           PixelMode mode, int32_t flags)
{
    const PixelMode m = OwnerMode();
    if (m == 0) {
        ReportFailure(637, kBitmapSource);
        return 0;
    }
    if (mode == m) return WriteRunNative(x, y, count, source, increment, flags);
    // Alpha data is not converted; the flag tells the layout class to touch nothing but its alpha.
    if (mode == PixelModes::Alpha) return WriteRunNative(x, y, count, source, increment, flags | RunFlags::AlphaOnly);
    if (count < 1) return 0;
    const int32_t step = PixelSize(m);
    if (step < 1) return 0;
    uint8_t buffer[ChunkBytes];
    const bool dither = (flags & RunFlags::Dither) != 0;
    while (count > 0) {
        // A run of 300 pixels is handled as 128, 128 and 44.
        const int32_t n = std::min(count, ChunkPixels);
        // The dither position comes from the absolute coordinates modulo 8, so the pattern
        // continues unbroken across chunks and neighbouring runs: a run from x = 5 passes 5, and
        // its next chunk at 133 passes 5 again. Minus one stands for no dithering.
        if (!ConvertPixels(n, source, increment, mode, buffer, step, m, dither ? (y & 7) : -1, dither ? (x & 7) : -1))
            return 0;
        if (WriteRunNative(x, y, n, buffer, step, flags) == 0) return 0;
        x += n;
        source += std::ptrdiff_t(n) * increment;
        count -= n;
    }
    return 0;
}

void DrawPort::ReadRun(int32_t x, int32_t y, int32_t count, uint8_t* target, int32_t increment, PixelMode mode,
                       int32_t flags, int32_t)
{
    const PixelMode m = OwnerMode();
    if (m == 0) {
        ReportFailure(980, kBitmapSource);
        return;
    }
    if (mode == m) {
        ReadRunNative(x, y, count, target, increment, flags);
        return;
    }
    if (mode == m + 1) {
        // An alpha-only read has no colour to shift, so the run goes to the front of the target
        // unchanged.
        if (flags & RunFlags::AlphaOnly) {
            ReadRunNative(x, y, count, target, increment, flags);
            return;
        }
        // The store's layout with a full alpha channel in front.
        ReadRunNative(x, y, count, target + ChannelSize(mode), increment, flags);
        // Two bits of the mode select the channel width, and with it the value for full alpha: 255
        // as a byte, 65535 in 16 bits, 1.0 as a float. The colour must be read before this loop,
        // which moves target along.
        const int32_t depth = (mode >> 4) & 3;
        for (int32_t i = 0; i < count; ++i, target += increment) {
            if (depth == 0) {
                *target = 255;
            } else if (depth == 1) {
                const uint16_t full = 65535;
                // Copied bytewise because target need not be aligned for the wider type.
                std::memcpy(target, &full, sizeof full);
            } else {
                const float full = 1.0f;
                std::memcpy(target, &full, sizeof full);
            }
        }
        return;
    }
    if (mode == PixelModes::Alpha) {
        ReadRunNative(x, y, count, target, increment, flags | RunFlags::AlphaOnly);
        return;
    }
    if (count < 1) return;
    const int32_t step = PixelSize(m);
    // A call with zero pixels tests whether this pair of modes can be converted before anything is
    // read, which is why the loop does not check the result again.
    if (step < 1 || !ConvertPixels(0, nullptr, 0, m, nullptr, 0, mode, -1, -1)) return;
    uint8_t buffer[ChunkBytes];
    const bool dither = (flags & RunFlags::Dither) != 0;
    while (count > 0) {
        const int32_t n = std::min(count, ChunkPixels);
        ReadRunNative(x, y, n, buffer, step, flags);
        ConvertPixels(n, buffer, step, m, target, increment, mode, dither ? (y & 7) : -1, dither ? (x & 7) : -1);
        x += n;
        target += std::ptrdiff_t(n) * increment;
        count -= n;
    }
}

IndependentDrawPort::~IndependentDrawPort() { HostFree(pixels); }

void IndependentDrawPort::FreePixels()
{
    HostFree(pixels);
    // Clearing the pointer keeps the destructor or a later AllocPixels from freeing the same
    // buffer twice.
    pixels = nullptr;
}

// Returns 1 on success and -3 otherwise. The members change only after the new buffer has been
// obtained, so a failed call leaves the old picture and its size intact. Sizes below 1 are raised
// to 1.
int32_t IndependentDrawPort::AllocPixels(int32_t newWidth, int32_t newHeight)
{
    newWidth = std::max(newWidth, 1);
    newHeight = std::max(newHeight, 1);
    int32_t bits = bitsPerPixel;
    if (bits < 1) {
        ReportFailure(262, kBitmapSource);
        // A store without a depth is reported but still gets a buffer, at 16 bits per pixel.
        bits = 16;
    }
    if (colorType == ColorTypes::Refused) {
        ReportFailure(267, kBitmapSource);
        return -3;
    }
    // Rows start on 4-byte boundaries; sizes are worked out in 64 bits and a
    // row pitch beyond 32 bits is refused like a failed allocation.
    const int64_t rowBytes = ((int64_t(newWidth) * bits + 31) / 32) * 4;
    // For example, 5 pixels of 24 bits need 15 bytes and get a pitch of 16. The limit matters
    // because bytesPerRow holds 32 bits.
    if (rowBytes > INT32_MAX) return -3;
    uint8_t* buffer = static_cast<uint8_t*>(HostAllocClear(rowBytes * newHeight));
    if (!buffer) return -3;
    HostFree(pixels);
    pixels = buffer;
    bitsPerPixel = bits;
    width = newWidth;
    height = newHeight;
    bytesPerRow = int32_t(rowBytes);
    return 1;
}

DrawPort* MakeDrawPort(int32_t colorType, int32_t depth)
{
    DrawPort* port = nullptr;
    if (colorType == ColorTypes::Grey) {
        switch (depth) {
        case 8:
            port = new (std::nothrow) DrawPort_GREYb8;
            break;
        case 16:
            port = new (std::nothrow) DrawPort_GREYw;
            break;
        case 32:
            port = new (std::nothrow) DrawPort_GREYf;
            break;
        default:
            // Unlike an unknown RGB depth, this one is refused without a report.
            return nullptr;
        }
    } else {
        switch (depth) {
        case 24:
            port = new (std::nothrow) DrawPort_RGBb24;
            break;
        case 32:
            port = new (std::nothrow) DrawPort_RGBb32;
            break;
        case 48:
            port = new (std::nothrow) DrawPort_RGBw;
            break;
        case 96:
            port = new (std::nothrow) DrawPort_RGBf;
            break;
        default:
            ReportFailure(228, kBitmapSource);
            // The depth is replaced too, so that the bitsPerPixel recorded below matches the class
            // created.
            depth = 24;
            port = new (std::nothrow) DrawPort_RGBb24;
            break;
        }
    }
    if (!port) return nullptr;
    // AllocPixels relies on these two fields, so they are set before the store is handed out. It
    // has no buffer or owner yet. A refused colour type is kept as it is and makes AllocPixels
    // return -3.
    port->bitsPerPixel = depth;
    port->colorType = colorType == 4 ? ColorTypes::RGB : colorType;
    return port;
}

} // namespace Tessarine::c4dfile
