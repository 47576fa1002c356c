/*
 * Turns DDS files into Image records and back. Decoding reads the magic and header, settles the
 * shape and a Source from either the DX10 extension or the legacy pixel format, checks the top
 * levels against the bytes left, then allocates and fills subresources in file order: items
 * outside, mips inside. Legacy layouts without a matching format are widened to RGBA8 on the way.
 * Encoding prefers a legacy header and falls back to the DX10 extension when shape or format
 * cannot be put in one. Both directions share the format tables, so a change to a row or to the
 * row order affects reading and writing alike.
 */
#include "platform/gpu/image/ByteIo.h"
#include "platform/gpu/image/ImageCodecs.h"

#include "platform/gpu/FormatInfo.h"
#include "platform/gpu/GpuLog.h"

#include <bit>

namespace Tessarine::Platform::Gpu {

namespace {

// Puts the first character in the lowest byte, so the result equals a little-endian U32 read of
// the four characters in file order: "DDS " gives 0x20534444. The uint8_t casts keep a negative
// char from spreading its sign into the upper bytes.
constexpr uint32_t FourCC(char a, char b, char c, char d)
{
    return uint32_t(uint8_t(a)) | uint32_t(uint8_t(b)) << 8 | uint32_t(uint8_t(c)) << 16 | uint32_t(uint8_t(d)) << 24;
}

constexpr uint32_t kMagic = FourCC('D', 'D', 'S', ' ');
// The header size does not count the magic: 4 + 124 = 128 bytes come before the DX10 extension or
// the texels.
constexpr uint32_t kHeaderSize = 124, kPixelFormatSize = 32;

// Header flags.
constexpr uint32_t DDSD_CAPS = 0x1, DDSD_HEIGHT = 0x2, DDSD_WIDTH = 0x4, DDSD_PITCH = 0x8, DDSD_PIXELFORMAT = 0x1000,
                   DDSD_MIPMAPCOUNT = 0x20000, DDSD_LINEARSIZE = 0x80000, DDSD_DEPTH = 0x800000;
// Pixel format flags.
constexpr uint32_t DDPF_ALPHAPIXELS = 0x1, DDPF_ALPHA = 0x2, DDPF_FOURCC = 0x4, DDPF_RGB = 0x40,
                   DDPF_LUMINANCE = 0x20000;
// Caps.
constexpr uint32_t DDSCAPS_COMPLEX = 0x8, DDSCAPS_TEXTURE = 0x1000, DDSCAPS_MIPMAP = 0x400000;
// DDSCAPS2_ALLFACES is six bits, one for each cube face; the decoder wants all of them set.
constexpr uint32_t DDSCAPS2_CUBEMAP = 0x200, DDSCAPS2_ALLFACES = 0xFC00, DDSCAPS2_VOLUME = 0x200000;
constexpr uint32_t kDx10MiscCube = 0x4;

struct PixelFormat {
    uint32_t flags = 0, fourCC = 0, bitCount = 0, mask[4] = {};
};

// Masks are in the order red, green, blue, alpha, whatever order the bytes have in memory. A zero
// mask means the channel is absent.
struct MaskFormat {
    uint32_t bitCount;
    uint32_t mask[4];
    Format format;
};

// Masked layouts that are a DXGI format as they stand (the first match is
// also what the writer uses).
constexpr MaskFormat kMaskFormats[] = {
    {32, {0xFF, 0xFF00, 0xFF0000, 0xFF000000}, FORMAT_R8G8B8A8_UNORM},
    {32, {0xFF0000, 0xFF00, 0xFF, 0xFF000000}, FORMAT_B8G8R8A8_UNORM},
    {32, {0xFF0000, 0xFF00, 0xFF, 0}, FORMAT_B8G8R8X8_UNORM},
    {32, {0x3FF, 0xFFC00, 0x3FF00000, 0xC0000000}, FORMAT_R10G10B10A2_UNORM},
    {32, {0xFFFF, 0xFFFF0000, 0, 0}, FORMAT_R16G16_UNORM},
    {32, {0xFFFFFFFF, 0, 0, 0}, FORMAT_R32_FLOAT},
    {16, {0xF800, 0x7E0, 0x1F, 0}, FORMAT_B5G6R5_UNORM},
    {16, {0x7C00, 0x3E0, 0x1F, 0x8000}, FORMAT_B5G5R5A1_UNORM},
};

struct FourCCFormat {
    uint32_t fourCC;
    Format format;
};

// A format may appear more than once, and the writer takes its first row: BC2 goes out as DXT3
// though DXT2 is read too, and BC4 as ATI1 rather than BC4U. Keep the preferred code ahead of its
// aliases. The plain numbers are compared with the same header field as the character codes.
constexpr FourCCFormat kFourCCFormats[] = {
    {FourCC('D', 'X', 'T', '1'), FORMAT_BC1_UNORM}, {FourCC('D', 'X', 'T', '3'), FORMAT_BC2_UNORM},
    {FourCC('D', 'X', 'T', '5'), FORMAT_BC3_UNORM}, {FourCC('A', 'T', 'I', '1'), FORMAT_BC4_UNORM},
    {FourCC('A', 'T', 'I', '2'), FORMAT_BC5_UNORM}, {FourCC('D', 'X', 'T', '2'), FORMAT_BC2_UNORM},
    {FourCC('D', 'X', 'T', '4'), FORMAT_BC3_UNORM}, {FourCC('B', 'C', '4', 'U'), FORMAT_BC4_UNORM},
    {FourCC('B', 'C', '4', 'S'), FORMAT_BC4_SNORM}, {FourCC('B', 'C', '5', 'U'), FORMAT_BC5_UNORM},
    {FourCC('B', 'C', '5', 'S'), FORMAT_BC5_SNORM}, {FourCC('R', 'G', 'B', 'G'), FORMAT_R8G8_B8G8_UNORM},
    {FourCC('G', 'R', 'G', 'B'), FORMAT_G8R8_G8B8_UNORM},
    {36, FORMAT_R16G16B16A16_UNORM}, {110, FORMAT_R16G16B16A16_SNORM}, {111, FORMAT_R16_FLOAT},
    {112, FORMAT_R16G16_FLOAT}, {113, FORMAT_R16G16B16A16_FLOAT}, {114, FORMAT_R32_FLOAT},
    {115, FORMAT_R32G32_FLOAT}, {116, FORMAT_R32G32B32A32_FLOAT},
};

// How the texels of a legacy file become the image's: as they are, or
// expanded from masked channels to RGBA8.
struct Source {
    Format format = FORMAT_UNKNOWN;
    bool expand = false;
    // This and the members below matter only when expand is set; otherwise the texels are copied
    // unchanged.
    uint32_t bytesPerPixel = 0;
    uint32_t mask[4] = {};
    bool luminance = false;
};

// Returning from inside a branch means the texels can be copied as they are. A masked layout that
// finds no direct format drops out of the branches to the end, where it is set up for expansion to
// RGBA8.
bool FromPixelFormat(const PixelFormat& pf, Source& src)
{
    if (pf.flags & DDPF_FOURCC) {
        for (const FourCCFormat& f : kFourCCFormats) {
            if (f.fourCC == pf.fourCC) {
                src.format = f.format;
                return true;
            }
        }
        GpuLog(2, "DDS: unsupported FourCC 0x%08X", pf.fourCC);
        return false;
    }
    // The alpha mask counts only when a flag announces alpha. A 32-bit file with masks FF0000,
    // FF00, FF and FF000000 but no alpha flag therefore becomes B8G8R8X8, not B8G8R8A8.
    uint32_t mask[4] = {pf.mask[0], pf.mask[1], pf.mask[2], (pf.flags & (DDPF_ALPHAPIXELS | DDPF_ALPHA)) ? pf.mask[3] : 0};
    if (pf.flags & DDPF_ALPHA && !(pf.flags & (DDPF_RGB | DDPF_LUMINANCE))) {
        if (pf.bitCount == 8 && mask[3] == 0xFF) {
            src.format = FORMAT_A8_UNORM;
            return true;
        }
        // An alpha-only layout has no colour, so any colour masks in the header are dropped and
        // the expanded texels come out black with the file's alpha.
        mask[0] = mask[1] = mask[2] = 0;
    } else if (pf.flags & DDPF_LUMINANCE) {
        if (pf.bitCount == 8 && mask[0] == 0xFF && mask[3] == 0) {
            src.format = FORMAT_R8_UNORM;
            return true;
        }
        if (pf.bitCount == 16 && mask[0] == 0xFFFF && mask[3] == 0) {
            src.format = FORMAT_R16_UNORM;
            return true;
        }
        if (pf.bitCount == 16 && mask[0] == 0xFF && mask[3] == 0xFF00) {
            src.format = FORMAT_R8G8_UNORM;
            return true;
        }
        // Other grey layouts are expanded, for instance 4 bits of grey and 4 of alpha in one byte.
        // Expand then repeats the first channel in green and blue.
        src.luminance = true;
    } else if (pf.flags & DDPF_RGB) {
        for (const MaskFormat& m : kMaskFormats) {
            if (m.bitCount == pf.bitCount && m.mask[0] == mask[0] && m.mask[1] == mask[1] && m.mask[2] == mask[2] &&
                m.mask[3] == mask[3]) {
                src.format = m.format;
                return true;
            }
        }
    } else {
        GpuLog(2, "DDS: unsupported pixel format (flags 0x%X)", pf.flags);
        return false;
    }
    // Expand gathers whole bytes into a 32-bit value, so a pixel must be one to four full bytes.
    // 24-bit RGB, which has no row in the mask table, passes here.
    if (pf.bitCount != 8 && pf.bitCount != 16 && pf.bitCount != 24 && pf.bitCount != 32) {
        GpuLog(2, "DDS: unsupported pixel size of %u bits", pf.bitCount);
        return false;
    }
    // With every mask zero, each pixel would decode to the same constant colour.
    if ((mask[0] | mask[1] | mask[2] | mask[3]) == 0) {
        GpuLog(2, "DDS: pixel format without channel masks");
        return false;
    }
    src.format = FORMAT_R8G8B8A8_UNORM;
    src.expand = true;
    src.bytesPerPixel = pf.bitCount / 8;
    for (int i = 0; i < 4; ++i) src.mask[i] = mask[i];
    return true;
}

// Scales a channel of any width to 0..255, rounding to nearest. For mask 0x7E0 the largest value
// is 63, and a stored 32 gives (32 * 255 + 31) / 63 = 130. The product is 64-bit because a channel
// may be up to 32 bits wide.
uint8_t Channel(uint32_t pixel, uint32_t mask, uint8_t absent)
{
    // This must come first: countr_zero of zero is 32, and shifting a 32-bit value that far is
    // undefined.
    if (mask == 0) return absent;
    uint32_t value = (pixel & mask) >> std::countr_zero(mask);
    uint32_t max = mask >> std::countr_zero(mask);
    return uint8_t((uint64_t(value) * 255 + max / 2) / max);
}

// Reads tightly packed little-endian pixels and writes four bytes for each, so out must have room
// for 4 * pixels. Missing colour channels become 0 and missing alpha becomes 255.
void Expand(const Source& src, const uint8_t* in, size_t pixels, uint8_t* out)
{
    for (size_t i = 0; i < pixels; ++i) {
        uint32_t p = 0;
        for (uint32_t b = 0; b < src.bytesPerPixel; ++b) p |= uint32_t(in[i * src.bytesPerPixel + b]) << (8 * b);
        uint8_t r = Channel(p, src.mask[0], 0);
        out[4 * i + 0] = r;
        out[4 * i + 1] = src.luminance ? r : Channel(p, src.mask[1], 0);
        out[4 * i + 2] = src.luminance ? r : Channel(p, src.mask[2], 0);
        out[4 * i + 3] = Channel(p, src.mask[3], 255);
    }
}

} // namespace

// Works on a local image and moves it into the caller's at the very end, so a refused file leaves
// the caller's image as it was.
bool DecodeDds(const uint8_t* data, size_t size, Image& image)
{
    ByteReader in(data, size);
    if (in.U32() != kMagic || in.U32() != kHeaderSize) {
        GpuLog(2, "DDS: not a DDS file");
        return false;
    }
    uint32_t flags = in.U32(), height = in.U32(), width = in.U32();
    in.U32(); // pitch or linear size: rows are taken as tightly packed
    uint32_t depth = in.U32(), mips = in.U32();
    in.Skip(11 * 4);
    PixelFormat pf;
    if (in.U32() != kPixelFormatSize) {
        GpuLog(2, "DDS: bad pixel format size");
        return false;
    }
    pf.flags = in.U32();
    pf.fourCC = in.U32();
    pf.bitCount = in.U32();
    for (uint32_t& m : pf.mask) m = in.U32();
    in.U32(); // caps
    uint32_t caps2 = in.U32();
    in.Skip(3 * 4);
    // The header fields are read without a check of their own; this single test covers them before
    // the shape is worked out.
    if (!in.Ok()) {
        GpuLog(2, "DDS: file is truncated");
        return false;
    }
    // The level count means something only when its flag is set, and a count of zero is read as
    // one level.
    if (!(flags & DDSD_MIPMAPCOUNT) || mips == 0) mips = 1;

    Source src;
    ResourceDimension dimension = RESOURCE_DIMENSION_TEXTURE2D;
    uint32_t items = 1;
    bool cube = false;
    if ((pf.flags & DDPF_FOURCC) && pf.fourCC == FourCC('D', 'X', '1', '0')) {
        uint32_t format = in.U32(), dim = in.U32(), misc = in.U32(), arraySize = in.U32();
        // Fifth and last value of the extension; it is read to reach the texels and its content is
        // ignored.
        in.U32();
        if (!in.Ok()) {
            GpuLog(2, "DDS: file is truncated");
            return false;
        }
        src.format = Format(format);
        // The range test comes first, so GetFormatInfo is not asked about an arbitrary number from
        // the file.
        if (format > FORMAT_BC7_UNORM_SRGB || !GetFormatInfo(src.format).supported) {
            GpuLog(2, "DDS: unsupported DXGI format %u", format);
            return false;
        }
        // Sizes that do not apply to the dimension are overwritten here, because Image::Allocate
        // refuses a depth other than 1 for anything but a volume.
        if (dim == RESOURCE_DIMENSION_TEXTURE1D) {
            dimension = RESOURCE_DIMENSION_TEXTURE1D;
            height = 1;
            depth = 1;
        } else if (dim == RESOURCE_DIMENSION_TEXTURE2D) {
            depth = 1;
            cube = (misc & kDx10MiscCube) != 0;
        } else if (dim == RESOURCE_DIMENSION_TEXTURE3D) {
            dimension = RESOURCE_DIMENSION_TEXTURE3D;
            if (arraySize != 1) {
                GpuLog(2, "DDS: volume with an array size of %u", arraySize);
                return false;
            }
        } else {
            GpuLog(2, "DDS: unknown resource dimension %u", dim);
            return false;
        }
        // Checked before the multiplication by six, which therefore cannot overflow: at most 2048
        // * 6 = 12288. Allocate applies its own limit to the product, so a cube array ends at 341
        // cubes (2046 faces).
        if (arraySize == 0 || arraySize > Image::kMaxArraySize) {
            GpuLog(2, "DDS: array size %u out of range", arraySize);
            return false;
        }
        // The extension counts whole cubes, while Image counts faces: two cubes become 12 items.
        items = cube ? arraySize * 6 : arraySize;
    } else {
        if (!FromPixelFormat(pf, src)) return false;
        if (caps2 & DDSCAPS2_CUBEMAP) {
            if ((caps2 & DDSCAPS2_ALLFACES) != DDSCAPS2_ALLFACES) {
                GpuLog(2, "DDS: cube map without all six faces");
                return false;
            }
            cube = true;
            items = 6;
            depth = 1;
        } else if ((caps2 & DDSCAPS2_VOLUME) && (flags & DDSD_DEPTH)) {
            dimension = RESOURCE_DIMENSION_TEXTURE3D;
        } else {
            depth = 1;
        }
    }
    if (dimension == RESOURCE_DIMENSION_TEXTURE3D && depth == 0) depth = 1;

    // These limits also keep the 64-bit size products below from overflowing.
    if (width == 0 || height == 0 || width > Image::kMaxDimension || height > Image::kMaxDimension ||
        depth > Image::kMaxDepth) {
        GpuLog(2, "DDS: image size out of range (%u x %u x %u)", width, height, depth);
        return false;
    }
    // Refuse files too short for their top levels before allocating anything.
    uint64_t topBytes = src.expand ? uint64_t(width) * height * src.bytesPerPixel
                                   : uint64_t(FormatRowPitch(src.format, width)) * FormatRowCount(src.format, height);
    // Only the top levels are counted here; a file that ends within the smaller mips is caught by
    // Take in the loop below.
    if (dimension != RESOURCE_DIMENSION_TEXTURE3D && topBytes * items > in.Remaining()) {
        GpuLog(2, "DDS: file is truncated (%u x %u, %u items)", width, height, items);
        return false;
    }
    if (dimension == RESOURCE_DIMENSION_TEXTURE3D && topBytes * depth > in.Remaining()) {
        GpuLog(2, "DDS: file is truncated (%u x %u x %u)", width, height, depth);
        return false;
    }

    Image result;
    // Allocate also refuses too many mips and cube faces that are not square, so the loops below
    // can index every mip and item.
    if (!result.Allocate("DDS", dimension, src.format, width, height, depth, items, mips, cube)) return false;
    result.fileFormat = IFF_DDS;
    for (uint32_t item = 0; item < items; ++item) {
        for (uint32_t mip = 0; mip < mips; ++mip) {
            const ImageSubresource& s = result.Sub(mip, item);
            size_t pixels = size_t(s.width) * s.height * s.depth;
            // When expanding, the file's level is not the size of the stored one: 5 x 3 texels of
            // 24 bits take 45 bytes in the file and 60 in the image.
            size_t bytes = src.expand ? pixels * src.bytesPerPixel : s.size;
            const uint8_t* p = in.Take(bytes);
            if (!p) {
                GpuLog(2, "DDS: file is truncated (%u x %u, %u levels)", width, height, mips);
                return false;
            }
            if (src.expand) {
                Expand(src, p, pixels, result.Data(mip, item));
            } else {
                std::memcpy(result.Data(mip, item), p, bytes);
            }
        }
    }
    image = std::move(result);
    return true;
}

// Fails only for an empty image, and then before the output is touched. Otherwise the previous
// contents of file are replaced.
bool EncodeDds(const Image& image, std::vector<uint8_t>& file)
{
    if (image.Empty()) {
        GpuLog(2, "DDS: nothing to write");
        return false;
    }
    const FormatInfo& info = GetFormatInfo(image.format);
    bool compressed = info.blockSize > 1;
    PixelFormat pf;
    bool dx10 = true;
    // A legacy header can describe one 2D image, one volume or one full cube map. 1D textures and
    // arrays need the extension.
    bool legacyShape = image.dimension != RESOURCE_DIMENSION_TEXTURE1D &&
                       (image.cube ? image.arraySize == 6 : image.arraySize == 1);
    if (legacyShape) {
        for (const FourCCFormat& f : kFourCCFormats) {
            if (f.format == image.format) {
                pf.flags = DDPF_FOURCC;
                pf.fourCC = f.fourCC;
                dx10 = false;
                break;
            }
        }
        for (const MaskFormat& m : kMaskFormats) {
            // Testing dx10 here keeps a format already matched by a FourCC, or by an earlier row,
            // from being overwritten.
            if (dx10 && m.format == image.format && m.format != FORMAT_R32_FLOAT) {
                pf.flags = DDPF_RGB | (m.mask[3] ? DDPF_ALPHAPIXELS : 0);
                pf.bitCount = m.bitCount;
                for (int i = 0; i < 4; ++i) pf.mask[i] = m.mask[i];
                dx10 = false;
            }
        }
        // These masks are the ones FromPixelFormat maps straight back to R8 and R16. R8G8 has no
        // case here and is written with the extension.
        if (dx10 && (image.format == FORMAT_R8_UNORM || image.format == FORMAT_R16_UNORM)) {
            pf.flags = DDPF_LUMINANCE;
            pf.bitCount = image.format == FORMAT_R8_UNORM ? 8 : 16;
            pf.mask[0] = image.format == FORMAT_R8_UNORM ? 0xFF : 0xFFFF;
            dx10 = false;
        }
        if (dx10 && image.format == FORMAT_A8_UNORM) {
            pf.flags = DDPF_ALPHA;
            pf.bitCount = 8;
            pf.mask[3] = 0xFF;
            dx10 = false;
        }
    }
    if (dx10) {
        pf.flags = DDPF_FOURCC;
        pf.fourCC = FourCC('D', 'X', '1', '0');
    }
    const ImageSubresource& top = image.Sub(0, 0);
    uint32_t flags = DDSD_CAPS | DDSD_HEIGHT | DDSD_WIDTH | DDSD_PIXELFORMAT | (compressed ? DDSD_LINEARSIZE : DDSD_PITCH);
    if (image.mipLevels > 1) flags |= DDSD_MIPMAPCOUNT;
    bool volume = image.dimension == RESOURCE_DIMENSION_TEXTURE3D;
    if (volume) flags |= DDSD_DEPTH;
    uint32_t caps = DDSCAPS_TEXTURE;
    if (image.mipLevels > 1) caps |= DDSCAPS_COMPLEX | DDSCAPS_MIPMAP;
    if (image.cube || volume) caps |= DDSCAPS_COMPLEX;
    uint32_t caps2 = image.cube ? DDSCAPS2_CUBEMAP | DDSCAPS2_ALLFACES : volume ? DDSCAPS2_VOLUME : 0;

    file.clear();
    // 128 bytes of magic and header plus 20 for the five values of the extension, so the writes
    // below need no regrowth.
    file.reserve(128 + 20 + image.Pixels().size());
    ByteWriter out(file);
    out.U32(kMagic);
    out.U32(kHeaderSize);
    out.U32(flags);
    out.U32(image.height);
    out.U32(image.width);
    // Block-compressed images store the byte size of the whole top slice here, others the bytes of
    // one row, in step with the LINEARSIZE or PITCH flag above. The decoder skips this field.
    out.U32(compressed ? top.slicePitch : top.rowPitch);
    out.U32(volume ? image.depth : 0);
    out.U32(image.mipLevels);
    out.Zeros(11 * 4);
    out.U32(kPixelFormatSize);
    out.U32(pf.flags);
    out.U32(pf.fourCC);
    out.U32(pf.bitCount);
    for (uint32_t m : pf.mask) out.U32(m);
    out.U32(caps);
    out.U32(caps2);
    out.Zeros(3 * 4);
    if (dx10) {
        out.U32(image.format);
        out.U32(image.dimension);
        out.U32(image.cube ? kDx10MiscCube : 0);
        // The reverse of the decoder's step: 12 faces are written as 2 cubes.
        out.U32(image.cube ? image.arraySize / 6 : image.arraySize);
        out.U32(0);
    }
    // The image's storage is already in file order.
    out.Bytes(image.Pixels().data(), image.Pixels().size());
    return true;
}

} // namespace Tessarine::Platform::Gpu
