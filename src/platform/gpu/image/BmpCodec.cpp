/*
 * Decodes BMP files into RGBA8 images and encodes images as BMP. The decoder reads the header,
 * settles the channel masks or the palette, and checks the dimensions and the extent of the pixel
 * data before it allocates and converts. It builds its result apart and moves it to the caller at
 * the end, so a failed decode leaves the caller's image alone. The encoder writes opaque pictures
 * with 24 bits a pixel and others with 32 bits and explicit masks. Both work with rows padded to
 * four bytes; the encoder stores them bottom-up, and the decoder takes either order.
 */
#include "platform/gpu/image/ByteIo.h"
#include "platform/gpu/image/ImageCodecs.h"

#include "platform/gpu/GpuLog.h"

#include <bit>

namespace Tessarine::Platform::Gpu {

namespace {

constexpr uint32_t BI_RGB = 0, BI_BITFIELDS = 3, BI_ALPHABITFIELDS = 6;

// Scales a channel of any width to 0..255, rounding to nearest: under mask 0x7C00 a value of 16
// gives (16 * 255 + 15) / 31 = 132. The product is 64-bit because a mask may be up to 32 bits
// wide.
uint8_t MaskedChannel(uint32_t pixel, uint32_t mask)
{
    // Without this an empty mask would mean a shift by 32 and a division by zero.
    if (mask == 0) return 0;
    uint32_t shift = std::countr_zero(mask);
    uint32_t max = mask >> shift;
    return uint8_t((uint64_t((pixel & mask) >> shift) * 255 + max / 2) / max);
}

} // namespace

bool DecodeBmp(const uint8_t* data, size_t size, Image& image)
{
    ByteReader in(data, size);
    if (in.U16() != 0x4D42) {
        GpuLog(2, "BMP: not a BMP file");
        return false;
    }
    in.Skip(8);
    uint32_t pixelOffset = in.U32();
    uint32_t headerSize = in.U32();
    int32_t width = 0, height = 0;
    uint32_t bitCount = 0, compression = BI_RGB, colorsUsed = 0;
    uint32_t mask[4] = {};
    uint32_t paletteEntrySize = 4;
    // The smallest header holds 16-bit dimensions and no compression field, and its palette
    // entries have three bytes instead of four.
    if (headerSize == 12) {
        width = in.U16();
        height = int16_t(in.U16());
        in.U16();
        bitCount = in.U16();
        paletteEntrySize = 3;
    } else if (headerSize >= 40 && headerSize <= 124) {
        width = in.I32();
        height = in.I32();
        in.U16();
        bitCount = in.U16();
        compression = in.U32();
        in.Skip(12);
        colorsUsed = in.U32();
        in.U32();
        // A 40-byte header has masks behind it only when its compression says so. The fourth, for
        // alpha, is read from headers of 56 bytes on or with BI_ALPHABITFIELDS.
        if (headerSize >= 52 || compression == BI_BITFIELDS || compression == BI_ALPHABITFIELDS) {
            // Masks follow the 40-byte header, inside the larger headers.
            for (int i = 0; i < 3; ++i) mask[i] = in.U32();
            if (headerSize >= 56 || compression == BI_ALPHABITFIELDS) mask[3] = in.U32();
        }
    } else {
        GpuLog(2, "BMP: unsupported header size %u", headerSize);
        return false;
    }
    // One check covers the header reads above, before the dimensions are used.
    if (!in.Ok()) {
        GpuLog(2, "BMP: file is truncated");
        return false;
    }
    bool topDown = height < 0;
    // Widened before the sign is turned, as the lowest 32-bit height has no positive counterpart.
    uint64_t rows = topDown ? uint64_t(-int64_t(height)) : uint64_t(height);
    if (width <= 0 || rows == 0 || width > int32_t(Image::kMaxDimension) || rows > Image::kMaxDimension) {
        GpuLog(2, "BMP: image size out of range (%d x %d)", width, height);
        return false;
    }
    bool masked = compression == BI_BITFIELDS || compression == BI_ALPHABITFIELDS;
    if (!(compression == BI_RGB || (masked && (bitCount == 16 || bitCount == 32)))) {
        GpuLog(2, "BMP: unsupported compression %u", compression);
        return false;
    }
    if (bitCount != 1 && bitCount != 4 && bitCount != 8 && bitCount != 16 && bitCount != 24 && bitCount != 32) {
        GpuLog(2, "BMP: unsupported pixel size of %u bits", bitCount);
        return false;
    }
    // Masks read from a larger header are replaced when the compression does not call for them.
    // With the alpha mask at zero, the fourth byte of a 32-bit pixel is ignored and the picture is
    // opaque.
    if (!masked) {
        mask[3] = 0;
        if (bitCount == 16) {
            mask[0] = 0x7C00, mask[1] = 0x3E0, mask[2] = 0x1F;
        } else {
            mask[0] = 0xFF0000, mask[1] = 0xFF00, mask[2] = 0xFF;
        }
    }
    // The palette follows the header (and the masks of a 40-byte header).
    uint8_t palette[256][4] = {};
    if (bitCount <= 8) {
        uint32_t count = colorsUsed ? colorsUsed : 1u << bitCount;
        // Held to the array's size. Indexes past a shorter palette still fall inside the array and
        // give zeros, alpha included.
        if (count > 256) count = 256;
        if (!in.Seek(14 + headerSize)) {
            GpuLog(2, "BMP: file is truncated");
            return false;
        }
        for (uint32_t i = 0; i < count; ++i) {
            const uint8_t* e = in.Take(paletteEntrySize);
            if (!e) {
                GpuLog(2, "BMP: file is truncated");
                return false;
            }
            palette[i][0] = e[2];
            palette[i][1] = e[1];
            palette[i][2] = e[0];
            palette[i][3] = 255;
        }
    }
    // Rows are rounded up to 32 bits: 3 pixels of 24 bits are 72 bits, so (72 + 31) / 32 * 4 = 12
    // bytes.
    uint64_t stride = (uint64_t(width) * bitCount + 31) / 32 * 4;
    // The offset is compared first so that the subtraction cannot wrap. The loop below reads
    // `data` directly and relies on this check.
    if (pixelOffset > size || stride * rows > size - pixelOffset) {
        GpuLog(2, "BMP: file is truncated (%d x %d)", width, height);
        return false;
    }
    Image result;
    if (!result.Allocate2D("BMP", FORMAT_R8G8B8A8_UNORM, uint32_t(width), uint32_t(rows))) return false;
    bool anyAlpha = false;
    for (uint32_t y = 0; y < rows; ++y) {
        const uint8_t* src = data + pixelOffset + stride * (topDown ? y : rows - 1 - y);
        uint8_t* dst = result.Row(y);
        for (uint32_t x = 0; x < uint32_t(width); ++x, dst += 4) {
            if (bitCount <= 8) {
                uint32_t bit = x * bitCount;
                // The leftmost pixel sits in a byte's highest bits: with 4 bits a pixel, x = 3
                // starts at bit 12, which is byte 1 with a shift of 0, its low half.
                uint32_t index = src[bit / 8] >> (8 - bitCount - bit % 8) & ((1u << bitCount) - 1);
                std::memcpy(dst, palette[index], 4);
                continue;
            }
            uint32_t p = 0;
            // Bytes are joined lowest first, so blue, stored first in a 24-bit pixel, lands under
            // the mask 0xFF.
            for (uint32_t b = 0; b < bitCount / 8; ++b) p |= uint32_t(src[x * (bitCount / 8) + b]) << (8 * b);
            for (int c = 0; c < 3; ++c) dst[c] = MaskedChannel(p, mask[c]);
            dst[3] = mask[3] ? MaskedChannel(p, mask[3]) : 255;
            anyAlpha |= mask[3] && dst[3] != 0;
        }
    }
    // Writers that fill the alpha bits with zeros mean an opaque picture.
    if (mask[3] && !anyAlpha) {
        for (uint32_t y = 0; y < rows; ++y)
            for (uint32_t x = 0; x < uint32_t(width); ++x) result.Row(y)[4 * x + 3] = 255;
    }
    result.fileFormat = IFF_BMP;
    image = std::move(result);
    return true;
}

bool EncodeBmp(const Image& source, std::vector<uint8_t>& file)
{
    Image image;
    // `file` is cleared only further down, so a failed conversion leaves it as it was.
    if (!TopLevelAs(source, FORMAT_R8G8B8A8_UNORM, image)) return false;
    bool alpha = !IsOpaque(image);
    uint32_t bytesPerPixel = alpha ? 4 : 3;
    uint32_t headerSize = alpha ? 108 : 40;
    // An opaque row of 5 pixels has 15 bytes and takes 16.
    uint32_t stride = (image.width * bytesPerPixel + 3) & ~3u;
    uint32_t offset = 14 + headerSize;
    file.clear();
    file.reserve(offset + size_t(stride) * image.height);
    ByteWriter out(file);
    out.U16(0x4D42);
    out.U32(offset + stride * image.height);
    out.U32(0);
    out.U32(offset);
    out.U32(headerSize);
    out.U32(image.width);
    out.U32(image.height); // bottom-up
    out.U16(1);
    out.U16(bytesPerPixel * 8);
    out.U32(alpha ? BI_BITFIELDS : BI_RGB);
    out.U32(stride * image.height);
    out.U32(2835); // 72 dpi
    out.U32(2835);
    out.U32(0);
    out.U32(0);
    // These fields bring the header from 40 to the 108 bytes announced: 16 of masks, 4 of colour
    // space and 48 of zeros. The pixel offset written above depends on that sum.
    if (alpha) {
        out.U32(0xFF0000);
        out.U32(0xFF00);
        out.U32(0xFF);
        out.U32(0xFF000000);
        out.U32(0x73524742); // "sRGB"
        out.Zeros(36 + 12);
    }
    // The test comes before the decrement takes effect, so the unsigned counter still reaches row
    // 0 and then stops.
    for (uint32_t y = image.height; y-- > 0;) {
        const uint8_t* p = image.Row(y);
        for (uint32_t x = 0; x < image.width; ++x, p += 4) {
            out.U8(p[2]);
            out.U8(p[1]);
            out.U8(p[0]);
            if (alpha) out.U8(p[3]);
        }
        // Writes 0 to 3 bytes of padding, and none with alpha, as four-byte pixels fill the stride
        // exactly.
        out.Zeros(stride - image.width * bytesPerPixel);
    }
    return true;
}

} // namespace Tessarine::Platform::Gpu
