/*
 * Checks a requested shape, lays its subresources out one after another in a single zeroed buffer,
 * and reports the shape as an ImageInfo. Allocate builds everything in locals and sets the members
 * last, so a refused request leaves the image unchanged. It does not set fileFormat, which is up
 * to the caller.
 */
#include "platform/gpu/image/Image.h"

#include "platform/gpu/FormatInfo.h"
#include "platform/gpu/GpuLog.h"

#include <new>

namespace Tessarine::Platform::Gpu {

// Halves the largest side, rounding down, until it reaches 1: 300 x 200 goes 300, 150, 75, 37, 18,
// 9, 4, 2, 1, which is 9 levels.
uint32_t Image::FullMipCount(uint32_t width, uint32_t height, uint32_t depth)
{
    uint32_t largest = width > height ? width : height;
    largest = largest > depth ? largest : depth;
    uint32_t levels = 1;
    while (largest > 1) {
        largest >>= 1;
        ++levels;
    }
    return levels;
}

bool Image::Allocate(const char* who, ResourceDimension dim, Format fmt, uint32_t w, uint32_t h, uint32_t d,
                     uint32_t items, uint32_t mips, bool isCube)
{
    const FormatInfo& info = GetFormatInfo(fmt);
    if (!info.supported || info.bytesPerBlock == 0) {
        GpuLog(2, "%s: unsupported pixel format %u", who, uint32_t(fmt));
        return false;
    }
    // Items of a cube map are faces, so they must come in sixes and be square.
    if (w == 0 || h == 0 || d == 0 || items == 0 || mips == 0 || w > kMaxDimension || h > kMaxDimension ||
        d > kMaxDepth || items > kMaxArraySize || (dim == RESOURCE_DIMENSION_TEXTURE3D && items != 1) ||
        (dim != RESOURCE_DIMENSION_TEXTURE3D && d != 1) || (isCube && (items % 6 != 0 || w != h))) {
        GpuLog(2, "%s: image size out of range (%u x %u x %u, %u items)", who, w, h, d, items);
        return false;
    }
    if (mips > FullMipCount(w, h, d)) {
        GpuLog(2, "%s: %u mip levels for a %u x %u image", who, mips, w, h);
        return false;
    }
    std::vector<ImageSubresource> subs;
    subs.reserve(size_t(items) * mips);
    uint64_t total = 0;
    for (uint32_t item = 0; item < items; ++item) {
        for (uint32_t mip = 0; mip < mips; ++mip) {
            ImageSubresource s;
            // A side that shifts down to zero stays at 1: level 3 of a 16 x 2 image is 2 x 1.
            s.width = w >> mip ? w >> mip : 1;
            s.height = h >> mip ? h >> mip : 1;
            s.depth = d >> mip ? d >> mip : 1;
            s.rowPitch = FormatRowPitch(fmt, s.width);
            s.rowCount = FormatRowCount(fmt, s.height);
            uint64_t slice = uint64_t(s.rowPitch) * s.rowCount;
            total += slice * s.depth;
            // Tested inside the loop and ahead of the narrowing casts: once past it, a slice is at
            // most 1 GiB and fits in 32 bits.
            if (total > kMaxBytes) {
                GpuLog(2, "%s: image too large (%u x %u x %u, %u items)", who, w, h, d, items);
                return false;
            }
            s.slicePitch = uint32_t(slice);
            s.size = size_t(slice) * s.depth;
            // The total already includes this subresource, so taking its size off gives its start.
            s.offset = size_t(total) - s.size;
            subs.push_back(s);
        }
    }
    std::vector<uint8_t> pixels;
    try {
        pixels.assign(size_t(total), 0);
    } catch (const std::bad_alloc&) {
        GpuLog(2, "%s: out of memory for a %u x %u image", who, w, h);
        return false;
    }
    width = w;
    height = h;
    depth = d;
    arraySize = items;
    mipLevels = mips;
    cube = isCube;
    format = fmt;
    dimension = dim;
    m_subs = std::move(subs);
    m_pixels = std::move(pixels);
    return true;
}

ImageInfo Image::Info() const
{
    ImageInfo info;
    info.Width = width;
    info.Height = height;
    info.Depth = depth;
    info.ArraySize = arraySize;
    info.MipLevels = mipLevels;
    // ArraySize above still counts faces; this flag tells a cube map from an array of six.
    info.MiscFlags = cube ? uint32_t(RESOURCE_MISC_TEXTURECUBE) : 0u;
    info.Format = format;
    info.ResourceDimension = dimension;
    info.ImageFileFormat = fileFormat;
    return info;
}

} // namespace Tessarine::Platform::Gpu
