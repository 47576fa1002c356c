#include "platform/gpu/image/ImageCodecs.h"

#include "platform/gpu/GpuLog.h"
#include "platform/os/NativeThread.h"

#include <png.h>
#include <zlib.h>

#include <csetjmp>
#include <algorithm>
#include <cstring>
#include <functional>
#include <thread>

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


void PutWord(std::vector<uint8_t>& out, uint32_t word)
{
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(uint8_t(word >> shift));
}

void PutChunk(std::vector<uint8_t>& out, const char type[4], const uint8_t* data, size_t size)
{
    PutWord(out, uint32_t(size));
    const size_t at = out.size();
    out.insert(out.end(), type, type + 4);
    if (size) out.insert(out.end(), data, data + size);
    PutWord(out, uint32_t(crc32(0, out.data() + at, uInt(size + 4))));
}

// One run of whole rows of the picture, filtered and deflated on its own:
// raw deflate data that ends on a byte boundary (a sync flush; the last run
// finishes the stream), and the Adler-32 of the filtered bytes.
struct PngStrip {
    uint32_t firstRow = 0, rows = 0;
    std::vector<uint8_t> deflated;
    uLong adler = 1;
    uint64_t filteredBytes = 0;
    bool ok = false;
};

// The rows a file is written from: `pitch` bytes apart, already in the
// file's sample layout (an image's own rows, or a mapped read-back copy).
struct PngRows {
    const uint8_t* base = nullptr;
    size_t pitch = 0;
    uint32_t width = 0, height = 0;
    Format format = FORMAT_R8G8B8A8_UNORM;
    const uint8_t* Row(uint32_t y) const { return base + pitch * y; }
};

// Rows behind their filter byte, the Sub filter (each byte less the one a
// pixel before; 16-bit samples big-endian first), into `filtered`.
void FilterRows(const PngRows& image, uint32_t bytesPerPixel, bool wide, uint32_t firstRow, uint32_t rows,
                std::vector<uint8_t>& filtered, std::vector<uint8_t>& swapped)
{
    const size_t rowBytes = size_t(image.width) * bytesPerPixel;
    filtered.resize((rowBytes + 1) * rows);
    swapped.resize(wide ? rowBytes : 0);
    for (uint32_t r = 0; r < rows; ++r) {
        const uint8_t* row = image.Row(firstRow + r);
        if (wide) {
            for (size_t i = 0; i + 1 < rowBytes; i += 2) {
                swapped[i] = row[i + 1];
                swapped[i + 1] = row[i];
            }
            row = swapped.data();
        }
        uint8_t* out = &filtered[(rowBytes + 1) * r];
        out[0] = 1;
        for (size_t i = 0; i < bytesPerPixel && i < rowBytes; ++i) out[1 + i] = row[i];
        for (size_t i = bytesPerPixel; i < rowBytes; ++i) out[1 + i] = uint8_t(row[i] - row[i - bytesPerPixel]);
    }
}

// The strip's rows are filtered a few hundred kilobytes at a time, so that
// a large picture is never held twice.
void DeflateStrip(const PngRows& image, uint32_t bytesPerPixel, bool wide, bool last, PngStrip& strip)
{
    z_stream z{};
    if (deflateInit2(&z, 1, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK) return;
    const uint64_t rowBytes = uint64_t(image.width) * bytesPerPixel + 1;
    const uint32_t batch = uint32_t(std::clamp<uint64_t>((256u << 10) / rowBytes, 1, strip.rows));
    std::vector<uint8_t> filtered, swapped;
    strip.deflated.clear();
    bool ok = true, ended = false;
    for (uint32_t done = 0; ok && done < strip.rows;) {
        const uint32_t rows = std::min(batch, strip.rows - done);
        FilterRows(image, bytesPerPixel, wide, strip.firstRow + done, rows, filtered, swapped);
        done += rows;
        strip.adler = adler32(strip.adler, filtered.data(), uInt(filtered.size()));
        strip.filteredBytes += filtered.size();
        const int flush = done < strip.rows ? Z_NO_FLUSH : last ? Z_FINISH : Z_SYNC_FLUSH;
        z.next_in = filtered.data();
        z.avail_in = uInt(filtered.size());
        for (;;) {
            const size_t at = strip.deflated.size();
            strip.deflated.resize(at + (64u << 10));
            z.next_out = strip.deflated.data() + at;
            z.avail_out = uInt(strip.deflated.size() - at);
            const int result = deflate(&z, flush);
            strip.deflated.resize(strip.deflated.size() - z.avail_out);
            if (result == Z_STREAM_END) {
                ended = true;
                break;
            }
            if (result != Z_OK && result != Z_BUF_ERROR) {
                ok = false;
                break;
            }
            // Done with this batch once deflate leaves room in its output.
            if (z.avail_out != 0 && z.avail_in == 0) break;
        }
    }
    strip.ok = ok && z.avail_in == 0 && ended == last;
    deflateEnd(&z);
}

// A PNG of one IDAT stream, its rows deflated a run at a time on several
// threads: every filtered row stands alone (one filter for every row, the
// fastest deflate), so runs deflated apart and joined behind one zlib
// header, their Adler-32 sums combined, make the same pixels as one
// stream would. A 1080p frame was a serial 40 ms or more of the saved
// frame's time.
bool WritePngFile(const PngRows& image, std::vector<uint8_t>& file)
{
    const bool grey = image.format == FORMAT_R8_UNORM || image.format == FORMAT_R16_UNORM;
    const bool wide = image.format == FORMAT_R16_UNORM || image.format == FORMAT_R16G16B16A16_UNORM;
    const uint32_t bytesPerPixel = (grey ? 1u : 4u) * (wide ? 2u : 1u);
    const uint64_t rowBytes = uint64_t(image.width) * bytesPerPixel + 1;
    // Runs of a megabyte or more of filtered rows, at most four: the same
    // file on every machine, deflated on as many of the processors allowed.
    constexpr uint64_t kStripBytes = 1u << 20;
    const uint64_t byBytes = std::max<uint64_t>(1, rowBytes * image.height / kStripBytes);
    const uint32_t count = uint32_t(std::min<uint64_t>({byBytes, 4, image.height}));
    std::vector<PngStrip> strips(count);
    for (uint32_t k = 0; k < count; ++k) {
        strips[k].firstRow = uint32_t(uint64_t(image.height) * k / count);
        strips[k].rows = uint32_t(uint64_t(image.height) * (k + 1) / count) - strips[k].firstRow;
    }
    {
        const bool apart = Platform::AllowedProcessors() > 1;
        std::vector<std::thread> helpers;
        for (uint32_t k = 1; k < count; ++k) {
            if (apart)
                helpers.emplace_back(DeflateStrip, std::cref(image), bytesPerPixel, wide, k + 1 == count,
                                     std::ref(strips[k]));
            else
                DeflateStrip(image, bytesPerPixel, wide, k + 1 == count, strips[k]);
        }
        DeflateStrip(image, bytesPerPixel, wide, count == 1, strips[0]);
        for (std::thread& helper : helpers) helper.join();
    }
    std::vector<uint8_t> stream = {0x78, 0x01};
    uLong adler = 1;
    for (const PngStrip& strip : strips) {
        if (!strip.ok) {
            GpuLog(2, "PNG: deflate failed");
            return false;
        }
        stream.insert(stream.end(), strip.deflated.begin(), strip.deflated.end());
        adler = adler32_combine(adler, strip.adler, z_off_t(strip.filteredBytes));
    }
    PutWord(stream, uint32_t(adler));

    static const uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    file.assign(kSignature, kSignature + 8);
    std::vector<uint8_t> header;
    PutWord(header, image.width);
    PutWord(header, image.height);
    header.insert(header.end(), {uint8_t(wide ? 16 : 8), uint8_t(grey ? 0 : 6), 0, 0, 0});
    PutChunk(file, "IHDR", header.data(), header.size());
    // IDAT chunks of at most a megabyte each.
    for (size_t at = 0; at < stream.size(); at += kStripBytes)
        PutChunk(file, "IDAT", stream.data() + at, std::min<size_t>(kStripBytes, stream.size() - at));
    PutChunk(file, "IEND", nullptr, 0);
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
    if (image.Empty()) {
        GpuLog(2, "PNG: an empty picture is not written");
        return false;
    }
    return EncodePngRows(image.Data(0), image.Sub(0).rowPitch, image.width, image.height, image.format, file);
}

bool EncodePngRows(const uint8_t* rows, size_t pitch, uint32_t width, uint32_t height, Format format,
                   std::vector<uint8_t>& file)
{
    if (width == 0 || height == 0 || !rows) {
        GpuLog(2, "PNG: an empty picture is not written");
        return false;
    }
    if (!IsPngRowFormat(format)) {
        GpuLog(2, "PNG: rows of format %d are not written as they are", int(format));
        return false;
    }
    file.clear();
    return WritePngFile(PngRows{rows, pitch, width, height, format}, file);
}

bool IsPngRowFormat(Format format)
{
    return format == FORMAT_R8G8B8A8_UNORM || format == FORMAT_R8_UNORM || format == FORMAT_R16_UNORM ||
           format == FORMAT_R16G16B16A16_UNORM;
}

} // namespace Tessarine::Platform::Gpu
