#pragma once
// A decoded image file in memory: the shape of a texture (size, mips, array
// items or cube faces, DXGI format) and the texels of every subresource,
// tightly packed. Subresources are ordered as Direct3D numbers them:
// index = mip + item * mip levels. Volumes have one item whose levels hold
// their depth slices one after the other.

#include "platform/gpu/image/ImageTypes.h"

#include <cstddef>
#include <vector>

namespace Tessarine::Platform::Gpu {

struct ImageSubresource {
    uint32_t width = 0, height = 0, depth = 1;
    uint32_t rowPitch = 0;   // bytes of one row (of blocks for compressed formats)
    uint32_t rowCount = 0;   // rows (of blocks) of one slice
    uint32_t slicePitch = 0; // bytes of one depth slice
    size_t offset = 0;       // within the pixel storage
    size_t size = 0;         // slicePitch * depth
};

class Image {
public:
    // Largest width or height accepted, and the largest total of texel bytes:
    // files asking for more are refused before anything is allocated.
    static constexpr uint32_t kMaxDimension = 16384;
    static constexpr uint32_t kMaxDepth = 2048;
    static constexpr uint32_t kMaxArraySize = 2048;
    static constexpr uint64_t kMaxBytes = uint64_t(1) << 30;

    uint32_t width = 0, height = 0, depth = 1;
    uint32_t mipLevels = 1, arraySize = 1;
    bool cube = false;
    Format format = FORMAT_UNKNOWN;
    ResourceDimension dimension = RESOURCE_DIMENSION_TEXTURE2D;
    ImageFileFormat fileFormat = IFF_DDS;

    // Sets the shape and lays out zero-filled storage. False (with a log line
    // naming the caller) for shapes out of range, unknown formats, or mip
    // counts beyond the full chain.
    bool Allocate(const char* who, ResourceDimension dimension, Format format, uint32_t width, uint32_t height,
                  uint32_t depth, uint32_t arraySize, uint32_t mipLevels, bool cube = false);
    // A single 2D level.
    bool Allocate2D(const char* who, Format fmt, uint32_t w, uint32_t h)
    {
        return Allocate(who, RESOURCE_DIMENSION_TEXTURE2D, fmt, w, h, 1, 1, 1);
    }

    const ImageSubresource& Sub(uint32_t mip, uint32_t item = 0) const { return m_subs[item * mipLevels + mip]; }
    uint8_t* Data(uint32_t mip, uint32_t item = 0) { return m_pixels.data() + Sub(mip, item).offset; }
    const uint8_t* Data(uint32_t mip, uint32_t item = 0) const { return m_pixels.data() + Sub(mip, item).offset; }
    uint8_t* Row(uint32_t y, uint32_t mip = 0, uint32_t item = 0) { return Data(mip, item) + size_t(y) * Sub(mip, item).rowPitch; }
    const uint8_t* Row(uint32_t y, uint32_t mip = 0, uint32_t item = 0) const
    {
        return Data(mip, item) + size_t(y) * Sub(mip, item).rowPitch;
    }
    uint32_t SubresourceCount() const { return uint32_t(m_subs.size()); }
    const std::vector<uint8_t>& Pixels() const { return m_pixels; }
    std::vector<uint8_t>& Pixels() { return m_pixels; }
    bool Empty() const { return m_subs.empty(); }

    ImageInfo Info() const;

    // The number of levels of a full chain down to 1x1(x1).
    static uint32_t FullMipCount(uint32_t width, uint32_t height, uint32_t depth = 1);

private:
    std::vector<ImageSubresource> m_subs;
    std::vector<uint8_t> m_pixels;
};

} // namespace Tessarine::Platform::Gpu
