#include "platform/gpu/image/ImageCodecs.h"

#include "platform/gpu/GpuLog.h"

#include <stb_image.h>

#include <climits>
#include <cstring>

namespace Tessarine::Platform::Gpu {

namespace {

// The most pixels a file of this size can hold. Radiance: a run packet of
// two bytes gives at most 127 values of one of the four channels. GIF: an
// LZW code of n bits stands for at most 2^n pixels, since no string is longer
// than the table has entries, so a code gives at most 4096 pixels for its 12
// bits and no better from fewer (a frame smaller than the picture leaves the
// rest to the background, but not thousands of times the data).
uint64_t MostPixels(size_t size, bool hdr)
{
    return hdr ? uint64_t(size) * 127 / 8 : uint64_t(size) * 8 * 4096 / 12;
}

// Where the pixels of a Radiance file start, found the way stb_image reads
// the header, byte for byte: the signature line, the lines up to the first
// empty one, then the size line. stb_image's line reader stops at a newline
// or the end of the file (the byte read at the end is not kept) and cuts a
// line at 1023 characters, skipping the rest of it. A line is empty for it
// when its first byte kept is 0 as well.
size_t RadiancePixelsStart(const uint8_t* data, size_t size)
{
    size_t at = 0;
    auto line = [&] {
        size_t length = 0;
        uint8_t c = at < size ? data[at++] : 0, first = 0;
        while (at < size && c != '\n') {
            if (length == 0) first = c;
            if (++length == 1023) {
                while (at < size && data[at++] != '\n') {
                }
                break;
            }
            c = data[at++];
        }
        return first != 0;
    };
    line();
    while (line()) {
    }
    line();
    return at;
}

// stb_image's run-length reader loops for ever on a run of length 0, and a
// read past the end of the file gives exactly that: every scanline is walked
// here first, as stb_image will read it. True when the reader ends; a
// scanline stb_image refuses (or reads as flat pixels, a bounded loop) ends
// the walk, since stb_image stops or goes on safely there.
bool RadianceRunsEnd(const uint8_t* data, size_t size, int width, int height)
{
    if (width < 8 || width >= 32768) return true;
    size_t at = RadiancePixelsStart(data, size);
    auto next = [&] { return at < size ? data[at++] : uint8_t(0); };
    for (int row = 0; row < height; ++row) {
        const uint8_t c1 = next(), c2 = next(), high = next();
        if (c1 != 2 || c2 != 2 || (high & 0x80)) return true;
        if ((high << 8 | next()) != width) return true;
        for (int channel = 0; channel < 4; ++channel) {
            for (int done = 0; done < width;) {
                uint8_t count = next();
                if (count == 0) return false;
                const bool run = count > 128;
                if (run) count = uint8_t(count - 128);
                if (count > width - done) return true;
                at += run ? 1 : count;
                done += count;
            }
        }
    }
    return true;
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
    if (hdr && !RadianceRunsEnd(data, size, width, height)) {
        GpuLog(2, "%s: a scanline runs past the end of the file or holds a run of length 0 (%d x %d)", name, width,
               height);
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
