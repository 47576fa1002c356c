#include "platform/gpu/image/ImageCodecs.h"

#include "platform/gpu/GpuLog.h"

#include <png.h>

#include <csetjmp>
#include <cstring>

namespace Tessarine::Platform::Gpu {

namespace {

struct ReadCursor {
    const uint8_t* data;
    size_t size;
    size_t pos;
};

void ReadBytes(png_structp png, png_bytep out, png_size_t count)
{
    auto* cursor = static_cast<ReadCursor*>(png_get_io_ptr(png));
    if (count > cursor->size - cursor->pos) png_error(png, "file is truncated");
    std::memcpy(out, cursor->data + cursor->pos, count);
    cursor->pos += count;
}

void WriteBytes(png_structp png, png_bytep data, png_size_t count)
{
    auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + count);
}

void Flush(png_structp) {}

void OnError(png_structp png, png_const_charp message)
{
    GpuLog(2, "PNG: %s", message);
    png_longjmp(png, 1);
}

void OnWarning(png_structp, png_const_charp) {}

// Reads into an image declared by the caller, so that nothing with a
// destructor lives in the frame that a libpng error jumps out of.
bool ReadPng(png_structp png, png_infop info, ReadCursor& cursor, Image& result, std::vector<png_bytep>& rows)
{
    if (setjmp(png_jmpbuf(png))) return false;
    png_set_read_fn(png, &cursor, ReadBytes);
    png_set_user_limits(png, Image::kMaxDimension, Image::kMaxDimension);
    png_read_info(png, info);
    png_uint_32 width = 0, height = 0;
    int depth = 0, color = 0, interlace = 0;
    png_get_IHDR(png, info, &width, &height, &depth, &color, &interlace, nullptr, nullptr);
    // The rows come out of a deflate stream, which gives at most 1032 bytes
    // for each of its own: a picture whose rows need more than the file
    // could inflate to is refused before its pixels are allocated.
    const uint64_t rowBits = uint64_t(width) * uint64_t(depth) * png_get_channels(png, info);
    if (uint64_t(height) * (1 + (rowBits + 7) / 8) > uint64_t(cursor.size) * 1032 + 65536) {
        GpuLog(2, "PNG: file is too short for its image size (%u x %u)", width, height);
        return false;
    }
    if (color == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png);
    if (color == PNG_COLOR_TYPE_GRAY && depth < 8) png_set_expand_gray_1_2_4_to_8(png);
    if (png_get_valid(png, info, PNG_INFO_tRNS)) png_set_tRNS_to_alpha(png);
    if (depth == 16) png_set_swap(png);
    png_set_interlace_handling(png);
    // What the transforms above leave: grey stays one channel, everything
    // else becomes RGBA.
    bool grey = color == PNG_COLOR_TYPE_GRAY && !png_get_valid(png, info, PNG_INFO_tRNS);
    bool alpha = (color & PNG_COLOR_MASK_ALPHA) || png_get_valid(png, info, PNG_INFO_tRNS);
    if (!grey) {
        if (!(color & PNG_COLOR_MASK_COLOR)) png_set_gray_to_rgb(png);
        if (!alpha) png_set_filler(png, depth == 16 ? 0xFFFF : 0xFF, PNG_FILLER_AFTER);
    }
    png_read_update_info(png, info);
    Format format = grey ? (depth == 16 ? FORMAT_R16_UNORM : FORMAT_R8_UNORM)
                         : (depth == 16 ? FORMAT_R16G16B16A16_UNORM : FORMAT_R8G8B8A8_UNORM);
    if (!result.Allocate2D("PNG", format, width, height)) return false;
    if (png_get_rowbytes(png, info) != result.Sub(0).rowPitch) {
        GpuLog(2, "PNG: unexpected row size");
        return false;
    }
    rows.resize(height);
    for (png_uint_32 y = 0; y < height; ++y) rows[y] = result.Row(y);
    png_read_image(png, rows.data());
    png_read_end(png, nullptr);
    return true;
}

bool WritePng(png_structp png, png_infop info, const Image& image, std::vector<png_bytep>& rows,
              std::vector<uint8_t>& file)
{
    if (setjmp(png_jmpbuf(png))) return false;
    png_set_write_fn(png, &file, WriteBytes, Flush);
    int color = image.format == FORMAT_R8_UNORM || image.format == FORMAT_R16_UNORM ? PNG_COLOR_TYPE_GRAY
                                                                                     : PNG_COLOR_TYPE_RGB_ALPHA;
    int depth = image.format == FORMAT_R16_UNORM || image.format == FORMAT_R16G16B16A16_UNORM ? 16 : 8;
    png_set_IHDR(png, info, image.width, image.height, depth, color, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    // One filter for every row (each byte less the one a pixel before) and
    // the fastest deflate: the same pixels in a file about twice the size,
    // written three to five times faster than with libpng's choice of
    // filter per row and its default level, which was a good part of a
    // saved frame's time (a 1080p frame: about 200 ms against 50).
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_SUB);
    png_set_compression_level(png, 1);
    png_write_info(png, info);
    if (depth == 16) png_set_swap(png);
    rows.resize(image.height);
    for (uint32_t y = 0; y < image.height; ++y) rows[y] = const_cast<png_bytep>(image.Row(y));
    png_write_image(png, rows.data());
    png_write_end(png, nullptr);
    return true;
}

} // namespace

bool DecodePng(const uint8_t* data, size_t size, Image& image)
{
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, OnError, OnWarning);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        GpuLog(2, "PNG: out of memory");
        return false;
    }
    ReadCursor cursor{data, size, 0};
    Image result;
    std::vector<png_bytep> rows;
    bool ok = ReadPng(png, info, cursor, result, rows);
    png_destroy_read_struct(&png, &info, nullptr);
    if (!ok) return false;
    result.fileFormat = IFF_PNG;
    image = std::move(result);
    return true;
}

bool EncodePng(const Image& source, std::vector<uint8_t>& file)
{
    Format format = FORMAT_R8G8B8A8_UNORM;
    switch (source.format) {
    case FORMAT_R8_UNORM:
    case FORMAT_R16_UNORM:
    case FORMAT_R16G16B16A16_UNORM: format = source.format; break;
    case FORMAT_R16G16B16A16_FLOAT:
    case FORMAT_R32G32B32A32_FLOAT: format = FORMAT_R16G16B16A16_UNORM; break;
    default: break;
    }
    // A 2D image already in the format is written from its own rows (the
    // first item's top level); anything else is converted first.
    Image converted;
    const Image* rowsOf = &source;
    if (source.Empty() || source.format != format || source.dimension != RESOURCE_DIMENSION_TEXTURE2D) {
        if (!TopLevelAs(source, format, converted)) return false;
        rowsOf = &converted;
    }
    const Image& image = *rowsOf;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, OnError, OnWarning);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        GpuLog(2, "PNG: out of memory");
        return false;
    }
    std::vector<png_bytep> rows;
    file.clear();
    bool ok = WritePng(png, info, image, rows, file);
    png_destroy_write_struct(&png, &info);
    return ok;
}

} // namespace Tessarine::Platform::Gpu
