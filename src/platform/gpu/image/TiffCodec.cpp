/*
 * Reads and writes TIFF pictures through libtiff, with memory standing in for the file. Both
 * directions open a MemoryFile through the same callbacks, and libtiff's messages go to the GPU
 * log. DecodeTiff checks the claimed size against the bytes present, then takes either a direct
 * scanline path or libtiff's general RGBA reader. EncodeTiff writes LZW-compressed RGB or RGBA
 * strips that the direct path can read back.
 */
#include "platform/gpu/image/ImageCodecs.h"

#include "platform/gpu/GpuLog.h"

#include <tiffio.h>

#include <cstdarg>
#include <cstdio>
#include <algorithm>
#include <cstring>
#include <mutex>

namespace Tessarine::Platform::Gpu {

namespace {

// A file in memory for libtiff: read from the caller's bytes, or written
// into a growing vector.
struct MemoryFile {
    // Reading sets 'data' and writing sets 'out'. 'size' is the logical end of the file in both
    // cases, and when writing it grows in step with the vector.
    const uint8_t* data = nullptr;
    std::vector<uint8_t>* out = nullptr;
    uint64_t size = 0;
    uint64_t pos = 0;
};

tmsize_t Read(thandle_t handle, void* buffer, tmsize_t count)
{
    auto* f = static_cast<MemoryFile*>(handle);
    // A position at or past the end reads nothing; this also keeps the unsigned subtraction below
    // from wrapping.
    if (count < 0 || f->pos >= f->size) return 0;
    uint64_t n = std::min<uint64_t>(uint64_t(count), f->size - f->pos);
    // The vector's address is fetched on every call because Write may have moved its storage by
    // growing it.
    const uint8_t* src = f->data ? f->data : f->out->data();
    std::memcpy(buffer, src + f->pos, size_t(n));
    f->pos += n;
    return tmsize_t(n);
}

tmsize_t Write(thandle_t handle, void* buffer, tmsize_t count)
{
    auto* f = static_cast<MemoryFile*>(handle);
    if (!f->out || count < 0) return 0;
    uint64_t end = f->pos + uint64_t(count);
    // A write after a seek past the end fills the gap with zeros: at position 100 of a 40-byte
    // file, 8 bytes make the vector 108 long, with bytes 40 to 99 zero.
    if (end > f->out->size()) f->out->resize(size_t(end));
    std::memcpy(f->out->data() + f->pos, buffer, size_t(count));
    f->pos = end;
    if (end > f->size) f->size = end;
    return count;
}

toff_t Seek(thandle_t handle, toff_t offset, int whence)
{
    auto* f = static_cast<MemoryFile*>(handle);
    // The offset type is unsigned, so a backward seek arrives as a wrapped value and the signed
    // cast restores it: -8 from the end of 100 bytes gives 92.
    int64_t base = whence == SEEK_CUR ? int64_t(f->pos) : whence == SEEK_END ? int64_t(f->size) : 0;
    int64_t target = base + int64_t(offset);
    if (target < 0) return toff_t(-1);
    f->pos = uint64_t(target);
    return f->pos;
}

// Nothing to release: the MemoryFile belongs to the function that opened it.
int Close(thandle_t) { return 0; }
toff_t Size(thandle_t handle) { return static_cast<MemoryFile*>(handle)->size; }
// Returning 0 declines memory mapping, so libtiff fetches its bytes through Read.
int Map(thandle_t, void**, toff_t*) { return 0; }
void Unmap(thandle_t, void*, toff_t) {}

void TiffCodecOnError(const char* module, const char* format, va_list args)
{
    char text[512];
    std::vsnprintf(text, sizeof(text), format, args);
    GpuLog(2, "TIFF: %s%s%s", module ? module : "", module ? ": " : "", text);
}

void TiffCodecOnWarning(const char*, const char*, va_list) {}

// The handlers are global to libtiff, so they are set once per process even when several threads
// open files together.
void InstallHandlers()
{
    static std::once_flag once;
    std::call_once(once, [] {
        TIFFSetErrorHandler(TiffCodecOnError);
        TIFFSetWarningHandler(TiffCodecOnWarning);
    });
}

// libtiff keeps the address of 'file' and calls back through it until TIFFClose, so the MemoryFile
// must outlive the returned handle.
TIFF* Open(MemoryFile& file, const char* mode)
{
    InstallHandlers();
    return TIFFClientOpen("memory", mode, &file, Read, Write, Seek, Close, Size, Map, Unmap);
}

// The most bytes of samples one stored byte can give under the compression:
// 1 stored, 64 for PackBits (128 repeats in 2 bytes), about 2731 for LZW (at
// most 4096 bytes for a 12-bit code), 1032 for Deflate; JPEG and the fax
// codings (a line of 1-bit pixels in a few bits) and anything newer get the
// most any of them could.
uint64_t MostSampleBytesPerByte(uint16_t compression)
{
    switch (compression) {
    case COMPRESSION_NONE: return 1;
    case COMPRESSION_PACKBITS: return 64;
    case COMPRESSION_LZW: return 4096 * 8 / 12 + 1;
    case COMPRESSION_ADOBE_DEFLATE:
    case COMPRESSION_DEFLATE: return 1032;
    default: return 32768;
    }
}

} // namespace

bool DecodeTiff(const uint8_t* data, size_t size, Image& image)
{
    MemoryFile file;
    file.data = data;
    file.size = size;
    TIFF* tif = Open(file, "rm");
    if (!tif) {
        GpuLog(2, "TIFF: not a readable TIFF file");
        return false;
    }
    // TIFFGetField leaves its variable alone when the tag is missing, hence the zero start values;
    // the Defaulted calls fill in the standard's default instead.
    uint32_t width = 0, height = 0;
    TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &width);
    TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &height);
    uint16_t bits = 0, samples = 0, photometric = 0, planar = PLANARCONFIG_CONTIG, extraCount = 0;
    uint16_t* extra = nullptr;
    TIFFGetFieldDefaulted(tif, TIFFTAG_BITSPERSAMPLE, &bits);
    TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLESPERPIXEL, &samples);
    TIFFGetFieldDefaulted(tif, TIFFTAG_PLANARCONFIG, &planar);
    TIFFGetField(tif, TIFFTAG_PHOTOMETRIC, &photometric);
    TIFFGetFieldDefaulted(tif, TIFFTAG_EXTRASAMPLES, &extraCount, &extra);
    bool unassociated = extraCount == 1 && extra && extra[0] == EXTRASAMPLE_UNASSALPHA;
    // Missing strips read as errors only after the picture is allocated: a
    // picture whose samples the file could not hold is refused first.
    uint16_t compression = COMPRESSION_NONE;
    TIFFGetFieldDefaulted(tif, TIFFTAG_COMPRESSION, &compression);
    // Rows are rounded up to whole bytes: 100 pixels of three 8-bit samples make 300 bytes, and 50
    // such rows make 15000.
    const uint64_t sampleBytes = (uint64_t(width) * std::max<uint16_t>(samples, 1) * std::max<uint16_t>(bits, 1) + 7) /
                                 8 * height;
    // The extra 65536 bytes are slack, so small pictures pass whatever their compression; an
    // uncompressed file of 1000 bytes may claim up to 66536.
    if (sampleBytes > uint64_t(size) * MostSampleBytesPerByte(compression) + 65536) {
        GpuLog(2, "TIFF: file is too short for its image size (%u x %u)", width, height);
        TIFFClose(tif);
        return false;
    }
    Image result;
    bool ok = result.Allocate2D("TIFF", FORMAT_R8G8B8A8_UNORM, width, height);
    // The scanline size must equal the row buffer allocated below, because TIFFReadScanline writes
    // a full scanline into it. Tiled files cannot be read by scanline, and four samples without
    // unassociated alpha take the general reader.
    if (ok && bits == 8 && photometric == PHOTOMETRIC_RGB && planar == PLANARCONFIG_CONTIG && !TIFFIsTiled(tif) &&
        (samples == 3 || (samples == 4 && unassociated)) && TIFFScanlineSize64(tif) == uint64_t(width) * samples) {
        // Plain 8-bit RGB(A) strips: read as stored, alpha untouched.
        std::vector<uint8_t> row(size_t(width) * samples);
        for (uint32_t y = 0; y < height && ok; ++y) {
            ok = TIFFReadScanline(tif, row.data(), y, 0) == 1;
            uint8_t* out = result.Row(y);
            for (uint32_t x = 0; x < width && ok; ++x) {
                std::memcpy(out + 4 * size_t(x), &row[size_t(x) * samples], samples);
                if (samples == 3) out[4 * size_t(x) + 3] = 255;
            }
        }
        if (!ok) GpuLog(2, "TIFF: cannot read the pixels (%u x %u)", width, height);
    } else if (ok) {
        // Everything else through libtiff's RGBA reader: texels packed as
        // 32-bit words with red in the low byte, the bytes of R8G8B8A8 on this
        // (little-endian) machine, with alpha premultiplied.
        ok = TIFFReadRGBAImageOriented(tif, width, height, reinterpret_cast<uint32_t*>(result.Data(0)),
                                       ORIENTATION_TOPLEFT, 0) == 1;
        if (!ok) GpuLog(2, "TIFF: cannot read the pixels (%u x %u)", width, height);
        // Undoes the premultiplication, with rounding, when the file stored plain alpha: a red of
        // 64 under alpha 128 becomes (64 * 255 + 64) / 128 = 128. Texels with alpha 0 are skipped
        // to avoid dividing by zero, and the cap holds rounding excess at 255. Associated alpha
        // stays premultiplied.
        for (uint32_t y = 0; y < height && ok && unassociated; ++y) {
            uint8_t* p = result.Row(y);
            for (uint32_t x = 0; x < width; ++x, p += 4)
                for (int c = 0; c < 3 && p[3] != 0; ++c) p[c] = uint8_t(std::min(255, (p[c] * 255 + p[3] / 2) / p[3]));
        }
    }
    TIFFClose(tif);
    if (!ok) return false;
    result.fileFormat = IFF_TIFF;
    image = std::move(result);
    return true;
}

bool EncodeTiff(const Image& source, std::vector<uint8_t>& out)
{
    Image image;
    if (!TopLevelAs(source, FORMAT_R8G8B8A8_UNORM, image)) return false;
    bool alpha = !IsOpaque(image);
    uint32_t samples = alpha ? 4 : 3;
    // The vector has to start empty, to agree with the MemoryFile's size and position of 0.
    out.clear();
    MemoryFile file;
    file.out = &out;
    TIFF* tif = Open(file, "w");
    if (!tif) {
        GpuLog(2, "TIFF: cannot start a file");
        return false;
    }
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, image.width);
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, image.height);
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, samples);
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(tif, TIFFTAG_ORIENTATION, ORIENTATION_TOPLEFT);
    TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
    TIFFSetField(tif, TIFFTAG_COMPRESSION, COMPRESSION_LZW);
    // The default strip size is worked out from the scanline size, so width, samples and bits must
    // be set before this line.
    TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, TIFFDefaultStripSize(tif, 0));
    if (alpha) {
        // Marks the fourth sample as plain alpha, which lets DecodeTiff copy it back without
        // touching the colours.
        uint16_t extra = EXTRASAMPLE_UNASSALPHA;
        TIFFSetField(tif, TIFFTAG_EXTRASAMPLES, 1, &extra);
    }
    std::vector<uint8_t> row(size_t(image.width) * samples);
    bool ok = true;
    for (uint32_t y = 0; y < image.height && ok; ++y) {
        const uint8_t* p = image.Row(y);
        // Copies only the first 'samples' bytes of each RGBA texel, so an opaque picture loses its
        // alpha byte here.
        for (uint32_t x = 0; x < image.width; ++x)
            std::memcpy(&row[size_t(x) * samples], p + 4 * size_t(x), samples);
        ok = TIFFWriteScanline(tif, row.data(), y, 0) == 1;
    }
    // Closing flushes the pending strip and the directory through Write, so 'out' is a complete
    // file only after this, and 'file' must still be alive.
    TIFFClose(tif);
    if (!ok) GpuLog(2, "TIFF: cannot write the pixels");
    return ok;
}

} // namespace Tessarine::Platform::Gpu
