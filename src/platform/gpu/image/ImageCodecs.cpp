/*
 * Chooses a codec, by a file's leading bytes when decoding and by the requested format when
 * encoding, and passes the call on. TopLevelAs and IsOpaque work on an image already in memory:
 * one cuts out and converts a single 2D level, the other scans alpha.
 */
#include "platform/gpu/image/ImageCodecs.h"

#include "platform/gpu/GpuLog.h"
#include "platform/gpu/image/PixelConvert.h"

#include <cstring>

namespace Tessarine::Platform::Gpu {

namespace {

// The length is passed in because some signatures contain a zero byte, where a string compare
// would stop. Testing the size first keeps memcmp within the data.
bool StartsWith(const uint8_t* data, size_t size, const char* magic, size_t length)
{
    return size >= length && std::memcmp(data, magic, length) == 0;
}

} // namespace

// On false, format is left unset, so callers must check the result before using it.
bool DetectImageFileFormat(const uint8_t* data, size_t size, ImageFileFormat& format)
{
    if (!data) return false;
    if (StartsWith(data, size, "DDS ", 4)) format = IFF_DDS;
    else if (StartsWith(data, size, "\x89PNG\r\n\x1a\n", 8)) format = IFF_PNG;
    else if (StartsWith(data, size, "\xFF\xD8\xFF", 3)) format = IFF_JPG;
    else if (StartsWith(data, size, "BM", 2)) format = IFF_BMP;
    else if (StartsWith(data, size, "II*\0", 4) || StartsWith(data, size, "MM\0*", 4)) format = IFF_TIFF;
    else if (StartsWith(data, size, "GIF87a", 6) || StartsWith(data, size, "GIF89a", 6)) format = IFF_GIF;
    else if (StartsWith(data, size, "#?RADIANCE", 10) || StartsWith(data, size, "#?RGBE", 6)) format = IFF_HDR;
    else if (LooksLikeTga(data, size)) format = IFF_TGA;
    else return false;
    return true;
}

bool DecodeImage(const void* data, size_t size, Image& image)
{
    const uint8_t* bytes = static_cast<const uint8_t*>(data);
    ImageFileFormat format;
    if (!DetectImageFileFormat(bytes, size, format)) {
        GpuLog(2, "Image: unknown image file format (%zu bytes)", size);
        return false;
    }
    switch (format) {
    case IFF_DDS: return DecodeDds(bytes, size, image);
    case IFF_PNG: return DecodePng(bytes, size, image);
    case IFF_JPG: return DecodeJpeg(bytes, size, image);
    case IFF_BMP: return DecodeBmp(bytes, size, image);
    case IFF_TIFF: return DecodeTiff(bytes, size, image);
    case IFF_GIF: return DecodeGif(bytes, size, image);
    case IFF_HDR: return DecodeHdr(bytes, size, image);
    case IFF_TGA: return DecodeTga(bytes, size, image);
    default: return false;
    }
}

bool EncodeImage(const Image& image, ImageFileFormat format, std::vector<uint8_t>& file)
{
    switch (format) {
    case IFF_DDS: return EncodeDds(image, file);
    case IFF_PNG: return EncodePng(image, file);
    // No quality is passed on, so JPEG files written through here use the default of 90.
    case IFF_JPG: return EncodeJpeg(image, file);
    case IFF_BMP: return EncodeBmp(image, file);
    case IFF_TIFF: return EncodeTiff(image, file);
    case IFF_TGA: return EncodeTga(image, file);
    default:
        GpuLog(2, "Image: cannot write image file format %u", uint32_t(format));
        return false;
    }
}

// Copies the first slice into a 2D image of the same format, then converts that. The copy length
// comes from the 2D image: for a 64 x 64 x 32 RGBA8 volume it is 16384 bytes, the first slice
// alone.
bool TopLevelAs(const Image& image, Format format, Image& result)
{
    if (image.Empty()) {
        GpuLog(2, "Image: nothing to write");
        return false;
    }
    Image top;
    if (!top.Allocate2D("Image", image.format, image.width,
                        image.dimension == RESOURCE_DIMENSION_TEXTURE1D ? 1 : image.height))
        return false;
    // The first depth slice of a volume, the first item of an array.
    std::memcpy(top.Data(0), image.Data(0, 0), top.Sub(0).size);
    return ConvertImage(top, format, result);
}

// Expects four-byte texels with alpha last, so other formats must be converted beforehand. It
// stops at the first alpha below 255; an image of zero height counts as opaque.
bool IsOpaque(const Image& image)
{
    for (uint32_t y = 0; y < image.height; ++y) {
        const uint8_t* p = image.Row(y);
        for (uint32_t x = 0; x < image.width; ++x)
            if (p[4 * x + 3] != 255) return false;
    }
    return true;
}

} // namespace Tessarine::Platform::Gpu
