/*
 * Turns stored QDV frames back into plane rows and block data. ReadHeader fills in the sizes that
 * AllocateBuffers and DecodeFrame compute with, so it has to succeed before either runs.
 * DecodeFrame decompresses into two member buffers and copies out from there; calls share those
 * buffers, so one reader cannot decode two frames at the same time.
 */
#include "video/QDVFileReader.h"

#include "core/system/LogMessage.h"
#include "core/system/Stream.h"
#include "platform/os/ByteReader.h"
#include "video/MovieFileFormats.h"

#include <lzf.h>

#include <algorithm>
#include <cstring>
#include <new>

namespace Tessarine::TessarineVideo {

QDVFileReader::QDVFileReader() : CompressedMovieReader("QDVFileReader") {}

QDVFileReader::~QDVFileReader() = default;

bool QDVFileReader::ReadHeader(Core::Stream& stream, uint64_t, TableInfo& info)
{
    uint8_t header[QDVLayout::HeaderSize];
    stream.Seek(0, Core::Stream::SeekSet);
    if (stream.Read(header, sizeof header) != sizeof header) return false;
    Platform::ByteReader bytes(header, sizeof header);
    m_width = bytes.U32At(QDVLayout::Width);
    m_height = bytes.U32At(QDVLayout::Height);
    m_downsampledWidth = bytes.U32At(QDVLayout::DownsampledWidth);
    m_downsampledHeight = bytes.U32At(QDVLayout::DownsampledHeight);
    m_blockCount = bytes.U32At(QDVLayout::BlockCount);
    m_blockSize = bytes.U32At(QDVLayout::BlockSize);
    m_frameRate = bytes.U32At(QDVLayout::FrameRate);

    auto usable = [](uint32_t size) { return size != 0 && size <= MovieMaxDimension; };
    // With each side capped at 16384, a plane is at most 16384 * 16384 * 4 = 2^30 bytes, so the
    // 32-bit size products in DecodeFrame cannot wrap. The block product is checked in 64 bits for
    // the same reason, and may be zero.
    if (!usable(m_width) || !usable(m_height) || !usable(m_downsampledWidth) || !usable(m_downsampledHeight) ||
        uint64_t(m_blockCount) * m_blockSize > MovieMaxBufferSize) {
        TESS_LOG(2, m_logSource, "header") << "unusable sizes: " << m_width << " x " << m_height << ", plane "
                                           << m_downsampledWidth << " x " << m_downsampledHeight << ", "
                                           << m_blockCount << " blocks of " << m_blockSize << " bytes";
        return false;
    }
    info.tablePosition = QDVLayout::HeaderSize;
    info.entrySize = QDVLayout::TableEntrySize;
    info.frameCount = bytes.U32At(QDVLayout::FrameCount);
    info.firstFrameOffset = bytes.U32At(QDVLayout::FirstFrameOffset);
    return true;
}

// Refuses an entry whose plane is larger than the whole frame, because DecodeFrame subtracts the
// two to get the length of the block part: 700 stored bytes with a plane of 500 leave 200.
bool QDVFileReader::ReadTableEntry(const uint8_t* entry, StoredFrame& frame)
{
    Platform::ByteReader bytes(entry, QDVLayout::TableEntrySize);
    frame.size = bytes.U32At(0);
    frame.planeSize = bytes.U32At(4);
    frame.blockSize = bytes.U32At(8);
    return frame.planeSize <= frame.size;
}

bool QDVFileReader::AllocateBuffers()
{
    const size_t planeSize = size_t(m_downsampledWidth) * m_downsampledHeight * 4;
    const size_t blockSize = size_t(m_blockCount) * m_blockSize;
    m_plane.reset(new (std::nothrow) uint8_t[planeSize]);
    m_blocks.reset(new (std::nothrow) uint8_t[blockSize ? blockSize : 1]);
    return m_plane && m_blocks;
}

bool QDVFileReader::DecodeFrame(void* planeDestination, uint32_t rowPitch, void* blockDestination, int64_t frame)
{
    if (!planeDestination) return false;
    const uint8_t* stored = FetchFrame(frame);
    if (!stored) return false;
    const StoredFrame& entry = m_frames[size_t(frame)];
    const uint32_t rowSize = m_downsampledWidth * 4;
    const unsigned planeSize = rowSize * m_downsampledHeight;
    const unsigned blockSize = m_blockCount * m_blockSize;

    // Both parts must decompress to their whole size before anything is
    // handed out.
    bool ok = entry.planeSize != 0 && lzf_decompress(stored, entry.planeSize, m_plane.get(), planeSize) == planeSize;
    // The block part starts right after the plane part and runs to the end of the stored frame.
    // When the movie has no block bytes this is skipped, and blockDestination may be null.
    if (ok && blockSize != 0)
        ok = blockDestination && entry.size > entry.planeSize &&
             lzf_decompress(stored + entry.planeSize, entry.size - entry.planeSize, m_blocks.get(), blockSize) ==
                 blockSize;
    if (!ok) {
        TESS_LOG(1, m_logSource, "false") << "unable to decompress frame " << frame;
        return false;
    }
    // Rows are packed in m_plane but may be padded at the destination: a plane 480 texels wide has
    // rows of 1920 bytes, so a pitch of 2048 leaves 128 bytes after each one unwritten.
    const uint32_t rowBytes = std::min(rowPitch, rowSize);
    uint8_t* out = static_cast<uint8_t*>(planeDestination);
    for (uint32_t row = 0; row < m_downsampledHeight; ++row)
        std::memcpy(out + size_t(row) * rowPitch, m_plane.get() + size_t(row) * rowSize, rowBytes);
    if (blockSize != 0) std::memcpy(blockDestination, m_blocks.get(), blockSize);
    return true;
}

} // namespace Tessarine::TessarineVideo
