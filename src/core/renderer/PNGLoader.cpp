/*
 * Decodes a PNG from a stream into one buffer of 1, 2, 4 or 8 bytes per pixel. Load walks the
 * chunks up to the first IDAT, measures the run of IDAT chunks, checks the sizes, and gathers the
 * run into one block for the inflater. Each inflated row then passes through UnfilterRow, which
 * needs the row before it, and ConvertRow, which places its pixels in the image. Chunk checksums
 * are stepped over, not compared.
 */
#include "core/renderer/PNGLoader.h"

#include "core/renderer/PngInflater.h"
#include "core/system/LogMessage.h"
#include "core/system/Stream.h"
#include "platform/os/ByteReader.h"

#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>

namespace Tessarine::Core {

namespace {

const char* const kSource = "Renderer\\PNGLoader";

// The first letter lands in the lowest byte, which is what copying the four type bytes into an
// integer gives on a little-endian host: IHDR becomes 0x52444849.
constexpr uint32_t ChunkCode(char a, char b, char c, char d)
{
    return uint32_t(uint8_t(a)) | (uint32_t(uint8_t(b)) << 8) | (uint32_t(uint8_t(c)) << 16) |
           (uint32_t(uint8_t(d)) << 24);
}

const uint32_t kIHDR = ChunkCode('I', 'H', 'D', 'R');
const uint32_t kPLTE = ChunkCode('P', 'L', 'T', 'E');
const uint32_t kTRNS = ChunkCode('t', 'R', 'N', 'S');
const uint32_t kIDAT = ChunkCode('I', 'D', 'A', 'T');

// Deflate cannot expand its input by more than this factor (two bits for a
// 258-byte match), plus a little for block headers.
const uint64_t kDeflateMaxRatio = 1032;
const uint64_t kMaxPixelBytes = uint64_t(1) << 32;

struct ChunkHeader {
    uint32_t length = 0;
    uint32_t type = 0;
    bool IsType(uint32_t code) const { return type == code; }
};

// False on a short read or a length the format does not allow (2^31 - 1 at most).
bool ReadChunkHeader(Stream& stream, ChunkHeader& header)
{
    // Leaves the stream on the chunk's first data byte, where SkipChunk and the code in Load
    // expect it. The length is big-endian and gets converted; the type is copied raw to compare
    // with ChunkCode.
    uint8_t bytes[8];
    if (stream.Read(bytes, 8) != 8) return false;
    header.length = Platform::ByteReader(bytes, 8).U32BE();
    std::memcpy(&header.type, bytes + 4, 4);
    if (header.length > 0x7FFFFFFFu) {
        TESS_LOG(1, kSource, "length <= 0x7FFFFFFF") << "Bad PNG chunk length";
        return false;
    }
    return true;
}

void SkipChunk(Stream& stream, const ChunkHeader& header)
{
    // The extra 4 bytes are the checksum after the data. Correct only while none of the chunk's
    // data has been read.
    stream.Seek(int64_t(stream.Tell() + uint64_t(header.length) + 4), Stream::SeekSet);
}

// Output bytes per pixel of an allowed colour type and depth, 0 for a pair
// the PNG standard forbids.
uint32_t OutputBytesPerPixel(uint32_t colourType, uint32_t bitDepth)
{
    switch (colourType) {
    case 0:
        return bitDepth == 16 ? 2 : (bitDepth == 1 || bitDepth == 2 || bitDepth == 4 || bitDepth == 8) ? 1 : 0;
    // RGB is widened with an opaque alpha, so it takes as much room as RGBA.
    case 2:
    case 6:
        return bitDepth == 8 ? 4 : bitDepth == 16 ? 8 : 0;
    // Palette indices are expanded to RGBA, whatever their depth.
    case 3:
        return (bitDepth == 1 || bitDepth == 2 || bitDepth == 4 || bitDepth == 8) ? 4 : 0;
    case 4:
        return bitDepth == 8 ? 2 : bitDepth == 16 ? 4 : 0;
    default:
        return 0;
    }
}

// Callback for an inflater that runs out of input. Load supplies the whole IDAT run at once, so
// there is nothing to add.
void NoMoreInput(PngInflater*) {}

struct Pass {
    uint32_t columnStart, columnStep, rowStart, rowStep;
};
const Pass kSinglePass[1] = {{0, 1, 0, 1}};
// The seven interlace passes in file order. The third, for example, takes columns 0, 4, 8 and so
// on from rows 4, 12, 20. Together they cover each pixel exactly once.
const Pass kAdam7[7] = {{0, 8, 0, 8}, {4, 8, 0, 8}, {0, 4, 4, 8}, {2, 4, 0, 4},
                        {0, 2, 2, 4}, {1, 2, 0, 2}, {0, 1, 1, 2}};

// Number of columns or rows a pass has, rounded up: size 10, start 4, step 8 gives 13 / 8 = 1. A
// start at or past the size gives 0, which also keeps the unsigned subtraction from wrapping.
uint32_t PassExtent(uint32_t size, uint32_t start, uint32_t step)
{
    return size > start ? (size - start + step - 1) / step : 0;
}

// Picks whichever of left, above and upper-left is nearest to left + above - upper-left. Ties go
// in that order, and the order is part of the format: 10, 20 and 12 predict 18, so 20 is chosen.
inline uint8_t Paeth(int a, int b, int c)
{
    const int p = a + b - c;
    const int pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
    if (pa <= pb && pa <= pc) return uint8_t(a);
    return uint8_t(pb <= pc ? b : c);
}

} // namespace

PngImage::~PngImage()
{
    delete[] m_pixels;
    m_pixels = nullptr;
}

// Works in place from left to right, so the bytes to the left are already restored when they are
// used. The prior row must be restored too, and all zero for the first row of a pass. Both
// pointers start after the filter byte. Type 0 and unknown types leave the row as it is.
void UnfilterRow(uint8_t* row, uint8_t* rowEnd, const uint8_t* prior, uint32_t filterType, uint32_t bytesPerPixel)
{
    const size_t n = size_t(rowEnd - row);
    // Keeps the loops over the first pixel inside a row shorter than one pixel.
    const size_t bpp = bytesPerPixel < n ? bytesPerPixel : n;
    switch (filterType) {
    case 1:
        for (size_t i = bpp; i < n; ++i) row[i] = uint8_t(row[i] + row[i - bpp]);
        break;
    case 2:
        for (size_t i = 0; i < n; ++i) row[i] = uint8_t(row[i] + prior[i]);
        break;
    case 3:
        // The first pixel has no left neighbour, which counts as zero, so the average is half the
        // byte above.
        for (size_t i = 0; i < bpp; ++i) row[i] = uint8_t(row[i] + (prior[i] >> 1));
        // The sum is taken as int, so it does not wrap at 8 bits: 200 and 100 average to 150.
        for (size_t i = bpp; i < n; ++i) row[i] = uint8_t(row[i] + ((row[i - bpp] + prior[i]) >> 1));
        break;
    case 4:
        // With left and upper-left both zero the Paeth choice is the byte above, so no call is
        // needed.
        for (size_t i = 0; i < bpp; ++i) row[i] = uint8_t(row[i] + prior[i]);
        for (size_t i = bpp; i < n; ++i) row[i] = uint8_t(row[i] + Paeth(row[i - bpp], prior[i], prior[i - bpp]));
        break;
    default:
        break;
    }
}

// Writes pixelCount pixels, each pixelStep pixels after the last, and leaves the bytes between
// them alone so that interlaced passes can fill each other's gaps. Indices are not compared with
// the palette's length: both tables must cover each value the bit depth can hold, 256 entries at 8
// bits. Without a transparency table, palette pixels are opaque.
void ConvertRow(uint8_t* output, const uint8_t* row, const uint8_t* palette, const uint8_t* transparency,
                uint32_t colourType, uint32_t bitDepth, uint32_t pixelCount, uint32_t pixelStep)
{
    const uint32_t outBytes = OutputBytesPerPixel(colourType, bitDepth);
    if (outBytes == 0) return;
    const size_t stride = size_t(pixelStep) * outBytes;
    uint8_t* out = output;

    if (bitDepth < 8) {
        const uint32_t mask = (1u << bitDepth) - 1;
        const uint32_t perByte = 8 / bitDepth;
        // Stretches the largest sample to 255: 3 x 85 at two bits, 15 x 17 at four.
        const uint32_t scale = bitDepth == 1 ? 255 : bitDepth == 2 ? 85 : 17;
        for (uint32_t i = 0; i < pixelCount; ++i, out += stride) {
            // Samples are packed from the high bits down: at two bits, pixel 1 of a byte sits at
            // shift 8 - 2 x 2 = 4.
            const uint32_t shift = 8 - bitDepth * (i % perByte + 1);
            const uint32_t sample = (row[i / perByte] >> shift) & mask;
            if (colourType == 0) {
                out[0] = uint8_t(sample * scale);
            } else {
                out[0] = palette[sample * 3];
                out[1] = palette[sample * 3 + 1];
                out[2] = palette[sample * 3 + 2];
                out[3] = transparency ? transparency[sample] : 255;
            }
        }
        return;
    }

    const bool wide = bitDepth == 16;
    switch (colourType) {
    case 0:
    case 4:
    case 6: { // samples kept, 16-bit ones swapped to little-endian
        if (!wide) {
            // Pixels that touch can go in one copy; with a wider step it would overwrite the
            // pixels of other passes.
            if (pixelStep == 1) {
                std::memcpy(out, row, size_t(pixelCount) * outBytes);
                return;
            }
            for (uint32_t i = 0; i < pixelCount; ++i, out += stride, row += outBytes)
                std::memcpy(out, row, outBytes);
            return;
        }
        for (uint32_t i = 0; i < pixelCount; ++i, out += stride, row += outBytes)
            for (uint32_t k = 0; k < outBytes; k += 2) {
                out[k] = row[k + 1];
                out[k + 1] = row[k];
            }
        return;
    }
    case 2:
        if (!wide) {
            for (uint32_t i = 0; i < pixelCount; ++i, out += stride, row += 3) {
                out[0] = row[0];
                out[1] = row[1];
                out[2] = row[2];
                out[3] = 255;
            }
            return;
        }
        for (uint32_t i = 0; i < pixelCount; ++i, out += stride, row += 6) {
            for (uint32_t k = 0; k < 6; k += 2) {
                out[k] = row[k + 1];
                out[k + 1] = row[k];
            }
            // Opaque 16-bit alpha, 0xFFFF, reads the same in either byte order.
            out[6] = 255;
            out[7] = 255;
        }
        return;
    case 3:
        for (uint32_t i = 0; i < pixelCount; ++i, out += stride) {
            const uint32_t index = row[i];
            out[0] = palette[index * 3];
            out[1] = palette[index * 3 + 1];
            out[2] = palette[index * 3 + 2];
            out[3] = transparency ? transparency[index] : 255;
        }
        return;
    default:
        return;
    }
}

// The members and the destination are written only after the last point of failure, so a false
// return leaves both as they were, though the stream has moved. A destination is optional; when
// given, it needs height rows, with a pitch of at least width times the output bytes per pixel.
bool PngImage::Load(Stream& stream, uint8_t* destination, uint32_t destinationPitch)
{
    static const uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    uint8_t signature[8];
    if (stream.Read(signature, 8) != 8) {
        TESS_LOG(1, kSource, "") << "Failed to read PNG header";
        return false;
    }
    if (std::memcmp(signature, kSignature, 8) != 0) {
        TESS_LOG(1, kSource, "") << "Bad PNG header";
        return false;
    }

    ChunkHeader header;
    for (;;) {
        if (!ReadChunkHeader(stream, header)) return false;
        if (header.IsType(kIHDR)) break;
        SkipChunk(stream, header);
    }
    uint8_t ihdr[13];
    if (header.length < 13 || stream.Read(ihdr, 13) != 13) return false;
    Platform::ByteReader fields(ihdr, sizeof ihdr);
    const uint32_t width = fields.U32BE();
    const uint32_t height = fields.U32BE();
    const uint32_t bitDepth = ihdr[8];
    const uint32_t colourType = ihdr[9];
    const bool interlaced = ihdr[12] != 0;
    // A header longer than 13 bytes is accepted and its remainder skipped with the checksum. The
    // length test above keeps the subtraction from wrapping.
    stream.Seek(int64_t(stream.Tell() + uint64_t(header.length - 13) + 4), Stream::SeekSet);

    // Full-size tables with defaults: an index past the file's palette reads black, and one past
    // its transparency list stays opaque. A 3-byte tRNS, for instance, leaves entries 3 to 255 at
    // 255.
    uint8_t palette[768] = {};
    uint8_t transparency[256];
    std::memset(transparency, 255, sizeof(transparency));
    uint32_t paletteEntries = 0;
    bool hasTransparency = false;
    for (;;) {
        if (!ReadChunkHeader(stream, header)) return false;
        // Stops with this chunk's header read and its data not, which the measuring loop below
        // relies on.
        if (header.IsType(kIDAT)) break;
        if (header.IsType(kPLTE)) {
            if (header.length > sizeof(palette)) {
                TESS_LOG(1, kSource, "length <= 768") << "PNG palette too large";
                return false;
            }
            if (stream.Read(palette, header.length) != header.length) return false;
            paletteEntries = header.length / 3;
            stream.Seek(4, Stream::SeekCurrent);
        } else if (header.IsType(kTRNS)) {
            if (header.length > sizeof(transparency)) {
                TESS_LOG(1, kSource, "length <= 256") << "PNG transparency too large";
                return false;
            }
            if (stream.Read(transparency, header.length) != header.length) return false;
            hasTransparency = true;
            stream.Seek(4, Stream::SeekCurrent);
        } else {
            SkipChunk(stream, header);
        }
    }

    if (colourType == 3 && paletteEntries == 0) return false;
    uint32_t sourceChannels;
    switch (colourType) {
    case 0: sourceChannels = 1; break;
    case 2: sourceChannels = 3; break;
    case 3: sourceChannels = 1; break;
    case 4: sourceChannels = 2; break;
    case 6: sourceChannels = 4; break;
    default:
        TESS_LOG(2, kSource, "0") << "Unknown PNG format";
        return false;
    }
    const uint32_t outBytes = OutputBytesPerPixel(colourType, bitDepth);
    if (outBytes == 0) {
        TESS_LOG(1, kSource, "bitDepth") << "Unsupported PNG bit depth";
        return false;
    }

    const Pass* passes = interlaced ? kAdam7 : kSinglePass;
    const uint32_t passCount = interlaced ? 7 : 1;
    const uint64_t bitsPerPixel = uint64_t(bitDepth) * sourceChannels;
    // Rows are padded to whole bytes: 10 pixels of 1 bit take 2 bytes.
    const uint64_t fullRowBytes = (bitsPerPixel * width + 7) / 8;
    const uint64_t pixelBytes = uint64_t(width) * height * outBytes;
    uint64_t rawBytes = 0; // the inflated stream: every pass's rows with their filter bytes
    for (uint32_t p = 0; p < passCount; ++p) {
        const uint64_t columns = PassExtent(width, passes[p].columnStart, passes[p].columnStep);
        const uint64_t rows = PassExtent(height, passes[p].rowStart, passes[p].rowStep);
        // Empty passes have no rows and so no filter bytes. An 8 x 8 grey image at 8 bits takes 72
        // bytes plain, but 79 interlaced, since its passes have 15 rows in total.
        if (columns && rows) rawBytes += rows * ((columns * bitsPerPixel + 7) / 8 + 1);
    }

    // The IDAT run: sizes first (each bounded by what the stream still holds), then the data.
    const uint64_t streamSize = stream.GetSize();
    const uint64_t firstData = stream.Tell();
    uint64_t idatBytes = 0;
    for (;;) {
        const uint64_t here = stream.Tell();
        // The first test keeps the subtraction from wrapping. Bounding the lengths by the stream
        // keeps a false length from driving the allocation below.
        if (here > streamSize || header.length > streamSize - here) return false;
        idatBytes += header.length;
        SkipChunk(stream, header);
        if (!ReadChunkHeader(stream, header)) return false;
        if (!header.IsType(kIDAT)) break;
    }
    // Just past the header of the chunk that ended the run. A file that stops right after its IDAT
    // data has already failed on reading that header.
    const uint64_t afterRun = stream.Tell();
    if (idatBytes == 0) return false;

    // The sides are tested on their own first: with sides near 2^32 the products computed above
    // can wrap and look small.
    if (width > kMaxSide || height > kMaxSide) {
        TESS_LOG(1, kSource, "size <= 16384") << "PNG image too large: " << width << " x " << height << ", past the "
                                              << kMaxSide << " pixels a texture's side can be";
        return false;
    }
    // The row limit lets the later casts to 32 bits keep their value. The last test refuses
    // dimensions the data cannot fill: 100 bytes of IDAT allow at most 100 x 1032 + 65536 =
    // 168,736 inflated bytes.
    if (width == 0 || height == 0 || width > 0x7FFFFFFFu || height > 0x7FFFFFFFu || pixelBytes > kMaxPixelBytes ||
        fullRowBytes + 1 > 0x7FFFFFFFu || rawBytes > idatBytes * kDeflateMaxRatio + 65536) {
        TESS_LOG(1, kSource, "size") << "PNG image too large";
        return false;
    }

    std::unique_ptr<uint8_t[]> idat(new (std::nothrow) uint8_t[idatBytes]);
    if (!idat) return false;
    {
        ChunkHeader chunk = {};
        uint64_t filled = 0;
        // Back over the 8 header bytes of the first IDAT, so that the loop reads each chunk the
        // same way.
        stream.Seek(int64_t(firstData - 8), Stream::SeekSet);
        while (filled < idatBytes) {
            if (!ReadChunkHeader(stream, chunk) || !chunk.IsType(kIDAT)) return false;
            if (stream.Read(idat.get() + filled, chunk.length) != chunk.length) return false;
            filled += chunk.length;
            stream.Seek(4, Stream::SeekCurrent);
        }
        // The loop ends once the data is complete, possibly ahead of empty IDAT chunks at the end
        // of the run, so the position is set outright.
        stream.Seek(int64_t(afterRun), Stream::SeekSet);
    }

    std::unique_ptr<PngInflater> inflater(new (std::nothrow) PngInflater());
    std::unique_ptr<uint8_t[]> pixels(new (std::nothrow) uint8_t[pixelBytes]);
    const uint32_t rowBytes = uint32_t(fullRowBytes);
    // The second row starts at the next multiple of 4 after the first and its filter byte: with 10
    // row bytes, 11 rounds up to 12.
    const uint32_t secondOffset = (rowBytes + 1 + 3) & ~3u;
    std::unique_ptr<uint8_t[]> rowStorage(new (std::nothrow) uint8_t[size_t(rowBytes) * 4 + 4]());
    if (!inflater || !pixels || !rowStorage) return false;

    inflater->m_inputCursor = idat.get();
    inflater->m_inputEnd = idat.get() + idatBytes;
    inflater->Begin(&NoMoreInput);

    // Filters work on whole bytes, so pixels smaller than a byte use a distance of 1.
    const uint32_t filterBytes = uint32_t((bitsPerPixel + 7) / 8);
    // Only indexed images use the table; for the other colour types a tRNS chunk has no effect on
    // the output.
    const uint8_t* trns = (colourType == 3 && hasTransparency) ? transparency : nullptr;
    uint8_t* rows[2] = {rowStorage.get(), rowStorage.get() + secondOffset};
    const size_t outPitch = size_t(width) * outBytes;
    for (uint32_t p = 0; p < passCount; ++p) {
        const Pass& pass = passes[p];
        const uint32_t columns = PassExtent(width, pass.columnStart, pass.columnStep);
        const uint32_t passRows = PassExtent(height, pass.rowStart, pass.rowStep);
        if (columns == 0 || passRows == 0) continue;
        const uint32_t passRowBytes = uint32_t((uint64_t(columns) * bitsPerPixel + 7) / 8);
        uint8_t* current = rows[0];
        uint8_t* prior = rows[1];
        // Each pass is filtered as an image of its own. The last row of the previous pass must not
        // serve as the row above.
        std::memset(prior, 0, size_t(passRowBytes) + 1);
        for (uint32_t r = 0; r < passRows; ++r) {
            inflater->Read(current, passRowBytes + 1);
            if (current[0] != 0)
                UnfilterRow(current + 1, current + 1 + passRowBytes, prior + 1, current[0], filterBytes);
            const uint32_t y = pass.rowStart + r * pass.rowStep;
            ConvertRow(pixels.get() + size_t(y) * outPitch + size_t(pass.columnStart) * outBytes, current + 1,
                       palette, trns, colourType, bitDepth, columns, pass.columnStep);
            // The restored row becomes the prior one, and the older buffer is overwritten next.
            uint8_t* swap = current;
            current = prior;
            prior = swap;
        }
    }

    if (destination) {
        for (uint32_t y = 0; y < height; ++y)
            std::memcpy(destination + size_t(y) * destinationPitch, pixels.get() + size_t(y) * outPitch, outPitch);
    }

    // The old image is freed only now that the new one is complete. The released buffer belongs to
    // the object, whose destructor frees it with delete[].
    delete[] m_pixels;
    m_pixels = pixels.release();
    m_width = width;
    m_height = height;
    // Describes the output rather than the file: an 8-bit RGB or palette image reports 32 bits and
    // 4 channels.
    m_bitsPerPixel = outBytes * 8;
    m_channelCount = (colourType == 0) ? 1 : (colourType == 4) ? 2 : 4;
    return true;
}

} // namespace Tessarine::Core
