/*
 * Assembles a 54-byte BMP header field by field in little-endian order, then sends the pixel rows
 * from the bottom up through one reused row buffer. The checks on source, size and memory all come
 * before the first write, so those results leave the output untouched. A write that fails later
 * stops the row loop and shows in the result code.
 */
#include "sdk/c4dfile/BmpSaver.h"

#include "sdk/c4dfile/BaseBitmap.h"
#include "sdk/c4dfile/Host.h"
#include "sdk/c4dfile/ImageStream.h"

#include <utility>

namespace Tessarine::c4dfile {

namespace {

constexpr int32_t BmpHeaderSize = 54;

void PutLE16(uint8_t*& p, uint32_t v)
{
    *p++ = uint8_t(v);
    *p++ = uint8_t(v >> 8);
}

void PutLE32(uint8_t*& p, uint32_t v)
{
    for (int32_t i = 0; i < 4; ++i) *p++ = uint8_t(v >> (8 * i));
}

} // namespace

int32_t BmpSaver::GetSizeLimit(int32_t) { return 32000; }

int32_t BmpSaver::SaveTo(ImageWriter& output, BaseBitmap* source, int32_t dotsPerInch)
{
    if (!source || !source->port) return ImageResults::NoSourceData;
    const int32_t width = source->GetBitmapWidth();
    const int32_t height = source->GetBitmapHeight();
    const int32_t limit = GetSizeLimit(0);
    if (width > limit || height > limit) return ImageResults::TooLarge;

    // BMP rows are padded to a multiple of four bytes: a width of 5 needs 15 bytes and gets 16.
    const uint32_t rowSize = (uint32_t(width) * 3u + 3u) & ~3u;
    // At the 32000 limit this is 96000 * 32000 = 3072000000, which still fits in 32 unsigned bits.
    const uint32_t imageSize = rowSize * uint32_t(height);
    // Pixels per metre, rounded: 72 dpi gives 2834.
    const int64_t perMetre = (int64_t(dotsPerInch) * 11808 + 150) / 300;

    uint8_t header[BmpHeaderSize];
    uint8_t* p = header;
    PutLE16(p, 0x4D42);
    PutLE32(p, imageSize + BmpHeaderSize);
    PutLE16(p, 0);
    PutLE16(p, 0);
    PutLE32(p, BmpHeaderSize);
    PutLE32(p, 40);
    PutLE32(p, uint32_t(width));
    PutLE32(p, uint32_t(height));
    PutLE16(p, 1);
    PutLE16(p, 24);
    PutLE32(p, 0);
    PutLE32(p, imageSize);
    PutLE32(p, uint32_t(perMetre));
    PutLE32(p, uint32_t(perMetre));
    PutLE32(p, 0);
    PutLE32(p, 0);

    uint8_t* row = static_cast<uint8_t*>(HostAllocClear(rowSize));
    if (!row) return ImageResults::OutOfMemory;
    bool written = output.Write(header, BmpHeaderSize);
    // The positive height in the header means the bottom row comes first.
    for (int32_t y = height - 1; written && y >= 0; --y) {
        source->ReadPixelRun(0, y, width, row, 3, PixelModes::RGB, RunFlags::Dither, 0);
        // Pixels arrive as RGB, but BMP stores blue first.
        for (int32_t x = 0; x < width; ++x) std::swap(row[3 * x], row[3 * x + 2]);
        written = output.Write(row, rowSize);
    }
    HostFree(row);
    return written && !output.Failed() ? ImageResults::Ok : ImageResults::FileError;
}

} // namespace Tessarine::c4dfile
