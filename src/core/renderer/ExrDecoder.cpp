/*
 * Turns an OpenEXR file held in memory into pixel buffers in two steps that share one
 * EXRImageRecord. ParseExrHeader fills the record; the caller may then change requested types or
 * attach buffers of its own, and DecodeExr reads the header again, compares it with the record and
 * writes the scan lines. Both go through ReadHeader, which fills a temporary Header, so a header
 * that does not parse leaves the record as it was. Blocks are found through the line offset table,
 * unpacked by zlib or DecodePizBlock unless stored raw, then spread sample by sample over the
 * channels' buffers.
 */
#include "core/renderer/ExrDecoder.h"

#include "core/renderer/ExrPiz.h"
#include "platform/os/ByteReader.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>

namespace Tessarine::Core {

namespace {

// Decoded channels together may not take more than this.
const uint64_t kMaxImageBytes = uint64_t(1) << 30;

// Hands back the code it was given, so a caller can set the text and return in one statement. A
// null error only skips the text; a code without a case of its own reads as invalid data.
int32_t Fail(std::string* error, int32_t code)
{
    if (error) {
        switch (code) {
        case EXR_ERROR_INVALID_ARGUMENT: *error = "Invalid argument."; break;
        case EXR_ERROR_HEADER_MISMATCH: *error = "Header mismatch."; break;
        case EXR_ERROR_UNSUPPORTED_VERSION: *error = "Unsupported version or scanline."; break;
        case EXR_ERROR_UNSUPPORTED_COMPRESSION: *error = "Unsupported compression type."; break;
        case EXR_ERROR_INVALID_CHANNELS: *error = "Invalid channels format."; break;
        default: *error = "Invalid data."; break;
        }
    }
    return code;
}

// Goes with the stored type, while ExrSampleSize is called with the requested one. For a HALF
// channel widened to FLOAT the two differ: 2 bytes read, 4 bytes written.
int32_t FileSampleSize(int32_t pixelType)
{
    return pixelType == EXR_PIXELTYPE_HALF ? 2 : 4;
}

// A NUL-terminated text of at most 255 characters inside [p, end).
bool ReadText(const uint8_t*& p, const uint8_t* end, std::string& out)
{
    const uint8_t* start = p;
    while (p < end && *p && p - start < 256) ++p;
    // On success p ends up just past the NUL, ready for the next field. On failure p may have
    // moved, so callers give up instead of trying again from it.
    if (p >= end || *p) return false;
    out.assign(reinterpret_cast<const char*>(start), size_t(p - start));
    ++p;
    return true;
}

// Parse result that lives only for one call; its defaults stand for attributes that are absent or
// too short to read.
struct Header {
    int32_t channelCount = 0;
    std::string names[EXR_MAX_CHANNELS];
    int32_t types[EXR_MAX_CHANNELS] = {};
    int32_t compression = 0;
    int32_t lineOrder = 0;
    int32_t dataWindow[4] = {-1, -1, -1, -1};
    int32_t displayWindow[4] = {-1, -1, -1, -1};
    float pixelAspectRatio = 1.0f;
    float screenWindowCenter[2] = {0, 0};
    float screenWindowWidth = 1.0f;
    // 64 bits, because the distance between two 32-bit window corners can exceed what 32 bits
    // hold.
    int64_t width = 0;
    int64_t height = 0;
    uint64_t headerEnd = 0; // where the line offset table starts
};

// Walks entries of a name followed by 16 fixed bytes until an empty name, a lone zero byte, ends
// the list. Running out of bytes before that terminator is an error, and so is a list with no
// channels. The count restarts at 0, so a repeated attribute replaces the earlier list.
int32_t ReadChannels(const uint8_t* p, const uint8_t* end, Header& h)
{
    h.channelCount = 0;
    for (;;) {
        if (p >= end) return EXR_ERROR_INVALID_CHANNELS;
        if (*p == 0) break;
        if (h.channelCount >= EXR_MAX_CHANNELS) return EXR_ERROR_INVALID_CHANNELS;
        std::string name;
        if (!ReadText(p, end, name) || end - p < 16) return EXR_ERROR_INVALID_CHANNELS;
        const int32_t type = Platform::ByteReader(p, size_t(end - p)).I32();
        if (type < EXR_PIXELTYPE_UINT || type > EXR_PIXELTYPE_FLOAT) return EXR_ERROR_INVALID_CHANNELS;
        p += 16; // type, linear flag, three reserved bytes, x and y sampling (not used)
        h.names[h.channelCount] = name;
        h.types[h.channelCount] = type;
        ++h.channelCount;
    }
    return h.channelCount > 0 ? 0 : EXR_ERROR_INVALID_CHANNELS;
}

// Checks the magic number and version, then walks attributes of name, type, 32-bit size and value
// until a zero byte stands where a name would start. The type text is read only to get past it; an
// attribute is recognised by its name and a large enough value.
int32_t ReadHeader(const uint8_t* data, uint64_t size, Header& h)
{
    if (!data || size == 0) return EXR_ERROR_INVALID_ARGUMENT;
    if (size < 8 || data[0] != 0x76 || data[1] != 0x2F || data[2] != 0x31 || data[3] != 0x01)
        return EXR_ERROR_HEADER_MISMATCH;
    // Byte 4 is the format version and the next three are flags, so tiled, deep, multi-part and
    // long-name files are all turned away here.
    if (data[4] != 2 || data[5] != 0 || data[6] != 0 || data[7] != 0) return EXR_ERROR_UNSUPPORTED_VERSION;

    const uint8_t* end = data + size;
    const uint8_t* p = data + 8;
    bool haveChannels = false;
    int32_t attributes = 0;
    for (;;) {
        if (p >= end) return EXR_ERROR_HEADER_MISMATCH;
        if (*p == 0) {
            ++p;
            break;
        }
        if (++attributes > EXR_MAX_ATTRIBUTES) return EXR_ERROR_HEADER_MISMATCH;
        std::string name, type;
        if (!ReadText(p, end, name) || !ReadText(p, end, type) || end - p < 4) return EXR_ERROR_HEADER_MISMATCH;
        const int32_t valueSize = Platform::ByteReader(p, size_t(end - p)).I32();
        p += 4;
        // Compares the size with the bytes left instead of computing p + valueSize first, which
        // could point far outside the data.
        if (valueSize < 0 || valueSize > end - p) return EXR_ERROR_HEADER_MISMATCH;
        const uint8_t* value = p;
        Platform::ByteReader fields(value, size_t(valueSize));
        // Moving on before the value is looked at means that unknown attributes are skipped and a
        // value longer than expected cannot put the walk out of step.
        p += valueSize;
        if (name == "channels") {
            const int32_t result = ReadChannels(value, value + valueSize, h);
            if (result) return result;
            haveChannels = true;
        } else if (name == "compression" && valueSize >= 1) {
            h.compression = value[0];
            // RLE passes this test, so its header can be parsed; DecodeExr is what rejects it.
            if (h.compression > EXR_COMPRESSION_PIZ) return EXR_ERROR_UNSUPPORTED_COMPRESSION;
        } else if (name == "dataWindow" && valueSize >= 16) {
            for (int i = 0; i < 4; ++i) h.dataWindow[i] = fields.I32();
        } else if (name == "displayWindow" && valueSize >= 16) {
            for (int i = 0; i < 4; ++i) h.displayWindow[i] = fields.I32();
        } else if (name == "lineOrder" && valueSize >= 1) {
            h.lineOrder = value[0];
        } else if (name == "pixelAspectRatio" && valueSize >= 4) {
            h.pixelAspectRatio = fields.F32();
        } else if (name == "screenWindowCenter" && valueSize >= 8) {
            h.screenWindowCenter[0] = fields.F32();
            h.screenWindowCenter[1] = fields.F32();
        } else if (name == "screenWindowWidth" && valueSize >= 4) {
            h.screenWindowWidth = fields.F32();
        }
    }
    if (!haveChannels) return EXR_ERROR_INVALID_CHANNELS;
    // Window corners are inclusive, hence the + 1: xMin 0 and xMax 1919 give a width of 1920.
    // Corners in reverse order give less than 1 and are refused below, and the upper limit lets
    // ParseExrHeader store both extents as int32_t.
    h.width = int64_t(h.dataWindow[2]) - h.dataWindow[0] + 1;
    h.height = int64_t(h.dataWindow[3]) - h.dataWindow[1] + 1;
    if (h.width < 1 || h.height < 1 || h.width > 0x7FFFFFFF || h.height > 0x7FFFFFFF)
        return EXR_ERROR_HEADER_MISMATCH;
    h.headerEnd = uint64_t(p - data);
    return 0;
}

int32_t LinesPerBlock(int32_t compression)
{
    return compression == EXR_COMPRESSION_ZIP ? 16 : compression == EXR_COMPRESSION_PIZ ? 32 : 1;
}

// Undoes the ZIP predictor and byte interleave.
void Deinterleave(uint8_t* t, uint64_t n, uint8_t* out)
{
    // Each byte was stored as its difference from the one before, plus 128. Working upwards in
    // place uses the byte just restored: 10, 130, 127 becomes 10, 12, 11.
    for (uint64_t i = 1; i < n; ++i) t[i] = uint8_t(t[i - 1] + t[i] - 128);
    const uint8_t* t1 = t;
    // The first half holds the even output bytes and gets the extra one when n is odd. With n = 5
    // it starts at t[3], and the output is t[0], t[3], t[1], t[4], t[2].
    const uint8_t* t2 = t + (n + 1) / 2;
    uint8_t* s = out;
    uint8_t* stop = out + n;
    for (;;) {
        if (s < stop) *s++ = *t1++;
        else break;
        if (s < stop) *s++ = *t2++;
        else break;
    }
}

} // namespace

int32_t ExrSampleSize(int32_t pixelType)
{
    return pixelType == EXR_PIXELTYPE_HALF ? 2 : 4;
}

// Rebuilds the value bit by bit; each half has an exact float equivalent. The exponent bias moves
// from 15 to 127 and the 10 mantissa bits move up to the top of 23, so 0x3C00 (exponent 15) gets
// exponent 127, which is 1.0.
float HalfToFloat(uint16_t half)
{
    const uint32_t sign = uint32_t(half & 0x8000) << 16;
    uint32_t exponent = (half >> 10) & 0x1F;
    uint32_t mantissa = half & 0x3FF;
    uint32_t bits;
    if (exponent == 0) {
        if (mantissa == 0) {
            bits = sign;
        } else { // subnormal: normalise
            // Shifts until the implicit leading bit appears, lowering the exponent once per shift.
            // For 0x0001 that takes 10 shifts, so 113 drops to 103 and the result is 2^-24.
            exponent = 127 - 15 + 1;
            while (!(mantissa & 0x400)) {
                mantissa <<= 1;
                --exponent;
            }
            mantissa &= 0x3FF;
            bits = sign | (exponent << 23) | (mantissa << 13);
        }
    } else if (exponent == 31) {
        // Infinity keeps a zero mantissa, and a NaN keeps its payload bits.
        bits = sign | 0x7F800000u | (mantissa << 13);
    } else {
        bits = sign | ((exponent + 127 - 15) << 23) | (mantissa << 13);
    }
    float f;
    std::memcpy(&f, &bits, 4);
    return f;
}

// Pointers to buffers the caller attached stay in place, since their flag is 0. Clearing the flag
// with the pointer makes a second call harmless.
void FreeExrImages(EXRImageRecord* record)
{
    if (!record) return;
    for (int32_t c = 0; c < EXR_MAX_CHANNELS; ++c) {
        if (record->ownedImages[c]) delete[] record->images[c];
        if (record->ownedImages[c]) record->images[c] = nullptr;
        record->ownedImages[c] = 0;
    }
}

int32_t ParseExrHeader(EXRImageRecord* record, const uint8_t* data, uint64_t size, std::string* error)
{
    if (!record) return Fail(error, EXR_ERROR_INVALID_ARGUMENT);
    std::unique_ptr<Header> h(new (std::nothrow) Header());
    if (!h) return Fail(error, EXR_ERROR_INVALID_ARGUMENT);
    const int32_t result = ReadHeader(data, size, *h);
    if (result) return Fail(error, result);

    // Runs only once the new header has been accepted. It has to come before the loop below, which
    // overwrites the image pointers and would leak the owned buffers.
    FreeExrImages(record);
    record->channelCount = h->channelCount;
    for (int32_t c = 0; c < EXR_MAX_CHANNELS; ++c) {
        const bool used = c < h->channelCount;
        record->channelNames[c] = used ? h->names[c] : std::string();
        record->pixelTypes[c] = used ? h->types[c] : 0;
        record->requestedPixelTypes[c] = used ? h->types[c] : 0;
        // Attached buffers are forgotten too, so a caller must set its pointers and steps after
        // this call, not before.
        record->images[c] = nullptr;
        record->sampleSteps[c] = 0;
    }
    record->width = int32_t(h->width);
    record->height = int32_t(h->height);
    record->pixelAspectRatio = h->pixelAspectRatio;
    record->compression = h->compression;
    record->lineOrder = h->lineOrder;
    std::memcpy(record->dataWindow, h->dataWindow, sizeof(record->dataWindow));
    std::memcpy(record->displayWindow, h->displayWindow, sizeof(record->displayWindow));
    record->screenWindowCenter[0] = h->screenWindowCenter[0];
    record->screenWindowCenter[1] = h->screenWindowCenter[1];
    record->screenWindowWidth = h->screenWindowWidth;
    return 0;
}

// Settles types and sizes first, then allocates, then unpacks block by block. A failure part way
// leaves the rows written so far, and the buffers stay with the record until FreeExrImages runs.
int32_t DecodeExr(EXRImageRecord* record, const uint8_t* data, uint64_t size, std::string* error, uint32_t rowPitch)
{
    if (!record) return Fail(error, EXR_ERROR_INVALID_ARGUMENT);
    std::unique_ptr<Header> h(new (std::nothrow) Header());
    if (!h) return Fail(error, EXR_ERROR_INVALID_ARGUMENT);
    const int32_t parsed = ReadHeader(data, size, *h);
    if (parsed) return Fail(error, parsed);
    if (h->compression != EXR_COMPRESSION_NONE && h->compression != EXR_COMPRESSION_ZIPS &&
        h->compression != EXR_COMPRESSION_ZIP && h->compression != EXR_COMPRESSION_PIZ)
        return Fail(error, EXR_ERROR_UNSUPPORTED_COMPRESSION);
    // The buffers and requested types belong to the header the record holds.
    if (h->channelCount != record->channelCount || h->width != record->width || h->height != record->height)
        return Fail(error, EXR_ERROR_HEADER_MISMATCH);
    for (int32_t c = 0; c < h->channelCount; ++c)
        if (h->types[c] != record->pixelTypes[c]) return Fail(error, EXR_ERROR_HEADER_MISMATCH);

    const int32_t width = record->width;
    const int32_t height = record->height;
    const int32_t channels = record->channelCount;
    int32_t outSize[EXR_MAX_CHANNELS];
    uint64_t lineBytes = 0; // one stored line, all channels
    uint64_t imageBytes = 0;
    for (int32_t c = 0; c < channels; ++c) {
        const int32_t requested = record->requestedPixelTypes[c];
        // Only HALF may be widened to FLOAT; everything else is kept as stored.
        if (requested != record->pixelTypes[c] &&
            !(record->pixelTypes[c] == EXR_PIXELTYPE_HALF && requested == EXR_PIXELTYPE_FLOAT))
            record->requestedPixelTypes[c] = record->pixelTypes[c];
        // Taken after the correction above, so that a refused request cannot give a size that
        // disagrees with the stored samples.
        outSize[c] = ExrSampleSize(record->requestedPixelTypes[c]);
        lineBytes += uint64_t(width) * FileSampleSize(record->pixelTypes[c]);
        // Counts only what will be allocated here; buffers attached by the caller are left out of
        // the limit.
        if (!record->images[c]) imageBytes += uint64_t(width) * uint64_t(height) * uint64_t(outSize[c]);
    }
    if (imageBytes > kMaxImageBytes) return Fail(error, EXR_ERROR_INVALID_DATA);

    const int32_t linesPerBlock = LinesPerBlock(h->compression);
    // Rounds up so that a short last block counts: 100 lines with PIZ make (100 + 31) / 32 = 4
    // blocks. Each needs an 8-byte entry in the offset table, which bounds the height by the size
    // of the file.
    const uint64_t blocks = (uint64_t(height) + linesPerBlock - 1) / linesPerBlock;
    if (blocks * 8 > size - h->headerEnd) return Fail(error, EXR_ERROR_INVALID_DATA);
    const uint64_t maxBlockBytes = lineBytes * uint64_t(linesPerBlock);
    if (maxBlockBytes > kMaxImageBytes) return Fail(error, EXR_ERROR_INVALID_DATA);

    for (int32_t c = 0; c < channels; ++c) {
        if (record->images[c]) continue;
        const uint64_t bytes = uint64_t(width) * uint64_t(height) * uint64_t(outSize[c]);
        // Zero-filled, so rows that no block covers read as 0.
        record->images[c] = new (std::nothrow) uint8_t[bytes]();
        if (!record->images[c]) return Fail(error, EXR_ERROR_INVALID_DATA);
        record->ownedImages[c] = 1;
        record->sampleSteps[c] = 1;
    }
    // ParseExrHeader leaves steps at 0; for an attached buffer whose step was never set, that
    // means tightly packed samples.
    for (int32_t c = 0; c < channels; ++c)
        if (record->sampleSteps[c] < 1) record->sampleSteps[c] = 1;

    std::unique_ptr<uint8_t[]> block(new (std::nothrow) uint8_t[maxBlockBytes ? maxBlockBytes : 1]);
    std::unique_ptr<uint8_t[]> scratch(new (std::nothrow) uint8_t[maxBlockBytes ? maxBlockBytes : 1]);
    if (!block || !scratch) return Fail(error, EXR_ERROR_INVALID_DATA);
    ExrPizChannel piz[EXR_MAX_CHANNELS];
    // PIZ works in 16-bit words: one for a HALF sample, two for UINT and FLOAT.
    for (int32_t c = 0; c < channels; ++c) piz[c] = {width, FileSampleSize(record->pixelTypes[c]) / 2};

    Platform::ByteReader file(data, size_t(size));
    const int64_t yMin = record->dataWindow[1];
    for (uint64_t b = 0; b < blocks; ++b) {
        const uint64_t offset = file.U64At(h->headerEnd + 8 * b);
        // Testing offset > size first keeps the subtraction from wrapping. The 8 bytes are the
        // block's own header, its y and its data size.
        if (offset > size || size - offset < 8) return Fail(error, EXR_ERROR_INVALID_DATA);
        const int64_t y = file.I32At(offset);
        const int32_t dataSize = file.I32At(offset + 4);
        if (!file.Ok()) return Fail(error, EXR_ERROR_INVALID_DATA);
        const uint8_t* blockData = data + offset + 8;
        if (dataSize < 0 || uint64_t(dataSize) > size - offset - 8) return Fail(error, EXR_ERROR_INVALID_DATA);
        // Each block lands at the y it stores, whatever order the blocks come in.
        const int64_t firstRow = y - yMin;
        if (firstRow < 0 || firstRow >= height) return Fail(error, EXR_ERROR_INVALID_DATA);
        // The last block may be short: with 100 rows and PIZ, firstRow 96 leaves 4 lines, and the
        // expected raw size shrinks with it.
        const int32_t lines = int32_t(std::min<int64_t>(linesPerBlock, height - firstRow));
        const uint64_t rawBytes = lineBytes * uint64_t(lines);

        const uint8_t* raw = block.get();
        if (h->compression == EXR_COMPRESSION_NONE || uint64_t(dataSize) == rawBytes) {
            // Stored as is (the writer keeps blocks that do not compress).
            if (uint64_t(dataSize) < rawBytes) return Fail(error, EXR_ERROR_INVALID_DATA);
            raw = blockData;
        } else if (h->compression == EXR_COMPRESSION_PIZ) {
            if (!DecodePizBlock(blockData, uint64_t(dataSize), piz, channels, lines,
                                reinterpret_cast<uint16_t*>(block.get()), rawBytes / 2))
                return Fail(error, EXR_ERROR_INVALID_DATA);
        } else {
            // Goes in as the room in scratch and comes back as the bytes produced. A stream that
            // inflates to less than the full block is refused, so no stale bytes from an earlier
            // block are used.
            uLongf inflated = uLongf(rawBytes);
            if (uncompress(scratch.get(), &inflated, blockData, uLong(dataSize)) != Z_OK || inflated != rawBytes)
                return Fail(error, EXR_ERROR_INVALID_DATA);
            Deinterleave(scratch.get(), rawBytes, block.get());
        }

        // Each line holds the channels one after the other, width samples each.
        const uint8_t* in = raw;
        for (int32_t line = 0; line < lines; ++line) {
            const uint64_t row = uint64_t(firstRow + line);
            for (int32_t c = 0; c < channels; ++c) {
                const int32_t fileType = record->pixelTypes[c];
                const int32_t size1 = outSize[c];
                // Bytes from one sample of this channel to the next: four interleaved FLOAT
                // channels use step 4, which is 16 bytes.
                const uint64_t step = uint64_t(record->sampleSteps[c]) * uint64_t(size1);
                // The caller's pitch applies only to the caller's buffers; those allocated here
                // are always packed.
                const uint64_t pitch = (rowPitch && !record->ownedImages[c]) ? rowPitch : uint64_t(width) * step;
                uint8_t* out = record->images[c] + row * pitch;
                // A HALF channel with 4-byte output is exactly the widened case. The input moves 2
                // bytes per sample while the output moves by its own step.
                if (fileType == EXR_PIXELTYPE_HALF && size1 == 4) {
                    for (int32_t x = 0; x < width; ++x, in += 2, out += step) {
                        const float f = HalfToFloat(uint16_t(in[0] | (in[1] << 8)));
                        std::memcpy(out, &f, 4);
                    }
                } else {
                    // The stored and held types are equal here, so size1 is right for advancing
                    // both sides.
                    for (int32_t x = 0; x < width; ++x, in += size1, out += step) std::memcpy(out, in, size_t(size1));
                }
            }
        }
    }
    return 0;
}

} // namespace Tessarine::Core
