#include "platform/gpu/image/ImageCodecs.h"

#include "platform/gpu/GpuLog.h"

#include <stb_image.h>

#include <climits>
#include <cstring>

namespace Tessarine::Platform::Gpu {

namespace {

// The most pixels a file of this size can hold. Radiance: a run packet of
// two bytes gives at most 127 values of one of the four channels. GIF: every
// LZW code takes at least one bit and gives at most 4096 pixels (a frame
// smaller than the picture leaves the rest to the background, but not
// thousands of times the data).
uint64_t MostPixels(size_t size, bool hdr)
{
    return hdr ? uint64_t(size) * 127 / 8 : uint64_t(size) * 8 * 4096;
}

// GIF (first frame) and Radiance HDR, both read with stb_image as RGBA.
// stb_image reads whatever format it recognises, so the file's own format is
// checked first, and its announced size against what it can hold before
// anything is allocated.
bool DecodeWithStb(const char* name, const uint8_t* data, size_t size, bool hdr, Image& image)
{
    ImageFileFormat format{};
    if (!DetectImageFileFormat(data, size, format) || format != (hdr ? IFF_HDR : IFF_GIF)) {
        GpuLog(2, "%s: wrong file signature", name);
        return false;
    }
    int width = 0, height = 0, channels = 0;
    if (size > size_t(INT_MAX) || !stbi_info_from_memory(data, int(size), &width, &height, &channels)) {
        GpuLog(2, "%s: not a readable file", name);
        return false;
    }
    Image result;
    if (width <= 0 || height <= 0 || width > int(Image::kMaxDimension) || height > int(Image::kMaxDimension)) {
        GpuLog(2, "%s: image size out of range (%d x %d)", name, width, height);
        return false;
    }
    if (uint64_t(width) * uint64_t(height) > MostPixels(size, hdr)) {
        GpuLog(2, "%s: file is too short for its image size (%d x %d)", name, width, height);
        return false;
    }
    if (!result.Allocate2D(name, hdr ? FORMAT_R32G32B32A32_FLOAT : FORMAT_R8G8B8A8_UNORM, uint32_t(width),
                           uint32_t(height)))
        return false;
    void* pixels = hdr ? static_cast<void*>(stbi_loadf_from_memory(data, int(size), &width, &height, &channels, 4))
                       : static_cast<void*>(stbi_load_from_memory(data, int(size), &width, &height, &channels, 4));
    if (!pixels || uint32_t(width) != result.width || uint32_t(height) != result.height) {
        GpuLog(2, "%s: %s", name, pixels ? "inconsistent image size" : stbi_failure_reason());
        stbi_image_free(pixels);
        return false;
    }
    std::memcpy(result.Data(0), pixels, result.Pixels().size());
    stbi_image_free(pixels);
    result.fileFormat = hdr ? IFF_HDR : IFF_GIF;
    image = std::move(result);
    return true;
}

} // namespace

bool DecodeGif(const uint8_t* data, size_t size, Image& image)
{
    return DecodeWithStb("GIF", data, size, false, image);
}

bool DecodeHdr(const uint8_t* data, size_t size, Image& image)
{
    return DecodeWithStb("HDR", data, size, true, image);
}

} // namespace Tessarine::Platform::Gpu
