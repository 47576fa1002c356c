/*
 * Unpacks one texture of a Hap frame into the caller's buffer and reports its texture format.
 * HapDecode finds the texture's section and splits its type byte: the low half gives the format,
 * the high half how the data is packed. Plain and Snappy data are handled on the spot, while
 * chunked data goes to DecodeChunked, which checks every chunk before it forms an output address
 * and then gives the jobs to the caller's runner. ReadSection is the one place where section
 * headers are parsed, and it keeps each section inside its parent.
 */
#include "video/HapDecode.h"

#include "platform/os/ByteReader.h"

#include <snappy-c.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <new>

namespace Tessarine::TessarineVideo {

namespace {

enum : uint8_t {
    SectionMultipleTextures = 0x0D,
    SectionDecodeInstructions = 0x01,
    SectionChunkCompressors = 0x02,
    SectionChunkSizes = 0x03,
    SectionChunkOffsets = 0x04,
};

// Found in the high half of a texture's type byte and, for chunks, as whole bytes in the
// compressor table. A chunk cannot itself be chunked: DecodeChunk refuses that value.
enum : unsigned int { CompressorNone = 0xA, CompressorSnappy = 0xB, CompressorChunked = 0xC };

// A section inside [data, data + size): its type and its data.
struct Section {
    uint8_t type = 0;
    const uint8_t* data = nullptr;
    uint32_t size = 0;
    // 4 or 8; the next section starts headerSize + size bytes after this one.
    uint32_t headerSize = 0;
};

// Reads the section header at the start of the range; false when the header
// or the data it announces do not fit.
bool ReadSection(const uint8_t* data, uint64_t available, Section& section)
{
    Platform::ByteReader bytes(data, size_t(std::min<uint64_t>(available, 8)));
    // The top byte is the type and the low 24 bits are the size: 0xBB000010 is type 0xBB with 16
    // bytes of data.
    uint32_t size = bytes.U32At(0);
    section.type = uint8_t(size >> 24);
    size &= 0xFFFFFFu;
    section.headerSize = 4;
    // A zero size means that the real one is in the next 32-bit word, which makes the header 8
    // bytes long.
    if (size == 0) {
        size = bytes.U32At(4);
        section.headerSize = 8;
    }
    if (!bytes.Ok()) return false;
    // The header is known to fit by now, so the subtraction cannot wrap.
    if (uint64_t(size) > available - section.headerSize) return false;
    section.data = data + section.headerSize;
    section.size = size;
    return true;
}

// Looks only at the low half of the type byte: 0xAB and 0xBB are both RgbDxt1, one plain and one
// Snappy. An unknown value leaves format unchanged.
bool TextureFormatOf(uint8_t type, unsigned int& format)
{
    switch (type & 0x0F) {
    case 0xB: format = HapTextureFormatRgbDxt1; return true;
    case 0xE: format = HapTextureFormatRgbaDxt5; return true;
    case 0xF: format = HapTextureFormatYCoCgDxt5; return true;
    case 0x1: format = HapTextureFormatARgtc1; return true;
    default: return false;
    }
}

// One chunk's work. Jobs share no output bytes and each stores its own result, so a runner may
// take them in any order or at the same time.
struct ChunkJob {
    const uint8_t* source;
    uint32_t sourceSize;
    uint8_t compressor;
    uint8_t* destination;
    uint32_t destinationSize;
    unsigned int result;
};

unsigned int DecodeChunk(const ChunkJob& job)
{
    if (job.compressor == CompressorSnappy) {
        // Goes in as the room available and comes back as the bytes written.
        size_t length = job.destinationSize;
        snappy_status status = snappy_uncompress(reinterpret_cast<const char*>(job.source), job.sourceSize,
                                                 reinterpret_cast<char*>(job.destination), &length);
        if (status == SNAPPY_INVALID_INPUT) return HapResultBadFrame;
        if (status != SNAPPY_OK || length != job.destinationSize) return HapResultInternalError;
        return HapResultSuccess;
    }
    if (job.compressor == CompressorNone) {
        // For an uncompressed chunk DecodeChunked has set destinationSize to sourceSize.
        std::memcpy(job.destination, job.source, job.sourceSize);
        return HapResultSuccess;
    }
    return HapResultBadFrame;
}

// Has the signature the runner expects; the result is left in the job because nothing is returned
// to the runner.
void RunChunkJob(void* jobs, unsigned int index)
{
    ChunkJob& job = static_cast<ChunkJob*>(jobs)[index];
    job.result = DecodeChunk(job);
}

// The second stage of a chunked texture: a decode-instructions container
// followed by the chunk data.
unsigned int DecodeChunked(const Section& texture, HapChunkJobRunner runner, void* runnerContext,
                           uint8_t* output, unsigned int outputCapacity, unsigned int* bytesWritten)
{
    Section instructions;
    if (!ReadSection(texture.data, texture.size, instructions) || instructions.type != SectionDecodeInstructions ||
        instructions.size == 0)
        return HapResultBadFrame;

    const uint8_t* compressors = nullptr;
    const uint8_t* sizes = nullptr;
    const uint8_t* offsets = nullptr;
    uint32_t chunkCount = 0;
    uint32_t position = 0;
    while (position < instructions.size) {
        Section entry;
        if (!ReadSection(instructions.data + position, instructions.size - position, entry)) return HapResultBadFrame;
        // Advanced before the type is looked at, so that skipped entries are passed over too. The
        // entry is known to fit, so position cannot go beyond instructions.size.
        position += entry.headerSize + entry.size;
        const uint8_t** table = nullptr;
        uint32_t count = 0;
        switch (entry.type) {
        case SectionChunkCompressors: table = &compressors; count = entry.size; break;
        case SectionChunkSizes: table = &sizes; count = entry.size / 4; break;
        case SectionChunkOffsets: table = &offsets; count = entry.size / 4; break;
        default: continue;
        }
        // A table too short for one entry counts as absent.
        if (count == 0) continue;
        // Every table must describe the same number of chunks: 4 compressor bytes go with 16 bytes
        // of sizes, while 12 bytes of sizes would count 3 and refuse the frame.
        if (chunkCount != 0 && count != chunkCount) return HapResultBadFrame;
        chunkCount = count;
        *table = entry.data;
    }
    if (!compressors || !sizes || chunkCount == 0) return HapResultBadFrame;

    // Chunk offsets count from here, the first byte after the instructions.
    const uint8_t* chunkData = instructions.data + instructions.size;
    const uint64_t chunkDataSize = uint64_t(texture.data + texture.size - chunkData);

    // Spares an allocation when there is only one chunk.
    ChunkJob single;
    ChunkJob* jobs = &single;
    if (chunkCount > 1) {
        jobs = new (std::nothrow) ChunkJob[chunkCount];
        if (!jobs) return HapResultInternalError;
    }

    unsigned int result = HapResultSuccess;
    // Without an offset table the chunks lie back to back: sizes 10, 20 and 5 start at 0, 10 and
    // 30.
    uint64_t sourceRunning = 0;
    uint64_t total = 0;
    Platform::ByteReader sizeTable(sizes, size_t(chunkCount) * 4);
    Platform::ByteReader offsetTable(offsets, size_t(chunkCount) * 4);
    for (uint32_t i = 0; i < chunkCount && result == HapResultSuccess; ++i) {
        ChunkJob& job = jobs[i];
        job.compressor = compressors[i];
        job.sourceSize = sizeTable.U32At(4 * size_t(i));
        const uint64_t sourceOffset = offsets ? offsetTable.U32At(4 * size_t(i)) : sourceRunning;
        sourceRunning += job.sourceSize;
        if (sourceOffset > chunkDataSize || job.sourceSize > chunkDataSize - sourceOffset) {
            result = HapResultBadFrame;
            break;
        }
        job.source = chunkData + sourceOffset;
        // Holds for uncompressed chunks; Snappy ones replace it below with the length their data
        // announces.
        job.destinationSize = job.sourceSize;
        if (job.compressor == CompressorSnappy) {
            size_t length = 0;
            snappy_status status =
                snappy_uncompressed_length(reinterpret_cast<const char*>(job.source), job.sourceSize, &length);
            if (status != SNAPPY_OK) {
                result = status == SNAPPY_INVALID_INPUT ? HapResultBadFrame : HapResultInternalError;
                break;
            }
            // Tested for each chunk so that the length fits 32 bits before it is narrowed; the sum
            // of all chunks is tested after the loop.
            if (length > outputCapacity) {
                result = HapResultBufferTooSmall;
                break;
            }
            job.destinationSize = uint32_t(length);
        }
        // Destinations are only formed once the total is known to fit.
        job.destination = nullptr;
        job.result = HapResultSuccess;
        total += job.destinationSize;
    }
    if (result == HapResultSuccess && total > outputCapacity) result = HapResultBufferTooSmall;

    if (result == HapResultSuccess) {
        // Chunks are written in table order without gaps: output sizes 100 and 50 begin at 0 and
        // 100.
        uint64_t destination = 0;
        for (uint32_t i = 0; i < chunkCount; ++i) {
            jobs[i].destination = output + destination;
            destination += jobs[i].destinationSize;
        }
        if (chunkCount == 1)
            RunChunkJob(jobs, 0);
        else
            runner(&RunChunkJob, jobs, chunkCount, runnerContext);
        // The results are read and the array freed right after the runner returns, so a runner
        // must finish all jobs first. With several failures the lowest chunk index decides the
        // result.
        for (uint32_t i = 0; i < chunkCount; ++i) {
            if (jobs[i].result != HapResultSuccess) {
                result = jobs[i].result;
                break;
            }
        }
    }
    if (jobs != &single) delete[] jobs;
    if (result == HapResultSuccess && bytesWritten) *bytesWritten = unsigned(total);
    return result;
}

} // namespace

// On a failure during unpacking, output may be partly written and textureFormat already set;
// bytesWritten is set on success alone.
unsigned int HapDecode(const void* input, unsigned int inputSize, unsigned int textureIndex,
                       HapChunkJobRunner runner, void* runnerContext, void* output,
                       unsigned int outputCapacity, unsigned int* bytesWritten,
                       unsigned int* textureFormat)
{
    // The runner is required even for textures that turn out not to need it.
    if (!input || !runner || !output || !textureFormat || textureIndex > 1) return HapResultBadArguments;

    const uint8_t* bytes = static_cast<const uint8_t*>(input);
    Section frame;
    if (!ReadSection(bytes, inputSize, frame)) return HapResultBadFrame;

    Section texture = frame;
    if (frame.type == SectionMultipleTextures) {
        uint32_t position = 0;
        for (unsigned int i = 0;; ++i) {
            // Running out of sections means the requested texture does not exist, which counts as
            // a wrong argument and not as a damaged frame.
            if (position >= frame.size) return HapResultBadArguments;
            if (!ReadSection(frame.data + position, frame.size - position, texture)) return HapResultBadFrame;
            if (i == textureIndex) break;
            position += texture.headerSize + texture.size;
        }
    } else if (textureIndex != 0) {
        return HapResultBadArguments;
    }

    unsigned int format = 0;
    if (!TextureFormatOf(texture.type, format)) return HapResultBadFrame;
    *textureFormat = format;

    uint8_t* out = static_cast<uint8_t*>(output);
    switch (texture.type >> 4) {
    case CompressorNone:
        if (texture.size > outputCapacity) return HapResultBufferTooSmall;
        std::memcpy(out, texture.data, texture.size);
        if (bytesWritten) *bytesWritten = texture.size;
        return HapResultSuccess;
    case CompressorSnappy: {
        size_t length = 0;
        if (snappy_uncompressed_length(reinterpret_cast<const char*>(texture.data), texture.size, &length) !=
            SNAPPY_OK)
            return HapResultInternalError;
        // Checked before unpacking, so a buffer that is too small is left untouched.
        if (length > outputCapacity) return HapResultBufferTooSmall;
        size_t written = length;
        if (snappy_uncompress(reinterpret_cast<const char*>(texture.data), texture.size,
                              reinterpret_cast<char*>(out), &written) != SNAPPY_OK)
            return HapResultInternalError;
        if (bytesWritten) *bytesWritten = unsigned(written);
        return HapResultSuccess;
    }
    case CompressorChunked:
        return DecodeChunked(texture, runner, runnerContext, out, outputCapacity, bytesWritten);
    default:
        return HapResultBadFrame;
    }
}

// A runner for callers without worker threads: it runs the jobs on the calling thread and returns
// when the last is done.
void HapRunJobsInOrder(HapChunkJobFunction function, void* jobs, unsigned int count, void* /*context*/)
{
    for (unsigned int i = 0; i < count; ++i) function(jobs, i);
}

} // namespace Tessarine::TessarineVideo
