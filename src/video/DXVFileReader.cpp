/*
 * Decodes movie frames that are stored as a short frame header followed by LZF data. The base
 * class calls the three overrides while opening, and they set the sizes that DecodeFrame relies on
 * later. DecodeFrame takes the stored bytes from FetchFrame, expands them into m_decompressed and
 * copies the block rows out at the caller's pitch. All frames share that one buffer, so calls on
 * one reader must not overlap.
 */
#include "video/DXVFileReader.h"

#include "core/system/LogMessage.h"
#include "core/system/Stream.h"
#include "platform/os/ByteReader.h"
#include "video/MovieFileFormats.h"

#include <lzf.h>

#include <algorithm>
#include <cstring>
#include <new>

namespace Tessarine::TessarineVideo {

DXVFileReader::DXVFileReader() : CompressedMovieReader("DXVFileReader") {}

DXVFileReader::~DXVFileReader() = default;

bool DXVFileReader::ReadHeader(Core::Stream& stream, uint64_t, TableInfo& info)
{
    uint8_t header[DXVLayout::HeaderSize];
    stream.Seek(0, Core::Stream::SeekSet);
    if (stream.Read(header, sizeof header) != sizeof header) return false;
    Platform::ByteReader bytes(header, sizeof header);
    m_width = bytes.U32At(DXVLayout::Width);
    m_height = bytes.U32At(DXVLayout::Height);
    m_bytesPerBlockRow = bytes.U32At(DXVLayout::BytesPerBlockRow);
    m_blockRows = bytes.U32At(DXVLayout::BlockRows);
    m_frameRate = bytes.U32At(DXVLayout::FrameRate);
    if (m_frameRate == 0) m_frameRate = 30;

    // The product is taken in 64 bits so that two large header values cannot wrap past the limit.
    // AllocateBuffers and DecodeFrame use the same product without checking it again.
    if (m_width == 0 || m_height == 0 || m_width > MovieMaxDimension || m_height > MovieMaxDimension ||
        m_bytesPerBlockRow == 0 || m_blockRows == 0 ||
        uint64_t(m_bytesPerBlockRow) * m_blockRows > MovieMaxBufferSize) {
        TESS_LOG(2, m_logSource, "header") << "unusable sizes: " << m_width << " x " << m_height << ", "
                                           << m_blockRows << " block rows of " << m_bytesPerBlockRow << " bytes";
        return false;
    }
    info.tablePosition = DXVLayout::HeaderSize;
    info.entrySize = DXVLayout::TableEntrySize;
    info.frameCount = bytes.U32At(DXVLayout::FrameCount);
    info.firstFrameOffset = bytes.U32At(DXVLayout::FirstFrameOffset);
    return true;
}

bool DXVFileReader::ReadTableEntry(const uint8_t* entry, StoredFrame& frame)
{
    Platform::ByteReader bytes(entry, DXVLayout::TableEntrySize);
    frame.size = bytes.U32At(0);
    frame.planeSize = frame.blockSize = 0;
    // Any size is accepted here; one that runs past the file or is too short fails only when that
    // frame is decoded.
    return true;
}

bool DXVFileReader::AllocateBuffers()
{
    m_decompressed.reset(new (std::nothrow) uint8_t[size_t(m_bytesPerBlockRow) * m_blockRows]);
    return m_decompressed != nullptr;
}

bool DXVFileReader::DecodeFrame(void* destination, uint32_t rowPitch, int64_t frame)
{
    if (!destination) return false;
    const uint8_t* stored = FetchFrame(frame);
    if (!stored) return false;
    // The index is valid because FetchFrame has returned bytes for this frame.
    const uint32_t storedSize = m_frames[size_t(frame)].size;
    // Never zero, since ReadHeader refuses zero sizes. lzf_decompress returns 0 on an error, so
    // the one comparison below catches both errors and short output.
    const uint64_t capacity = uint64_t(m_bytesPerBlockRow) * m_blockRows;
    // The frame must decompress to the whole block image; anything less is
    // a damaged frame.
    if (storedSize <= DXVLayout::FrameHeaderSize ||
        lzf_decompress(stored + DXVLayout::FrameHeaderSize, storedSize - DXVLayout::FrameHeaderSize,
                       m_decompressed.get(), unsigned(capacity)) != capacity) {
        TESS_LOG(1, m_logSource, "false") << "unable to decompress frame " << frame;
        return false;
    }
    // A BC1 block covers 4 x 4 pixels, so the height is rounded up: 1080 gives 270 rows and 1082
    // gives 271.
    const uint32_t rows = std::min((m_height + 3) / 4, m_blockRows);
    // A pitch below the stored row cuts the row short; a larger one leaves the extra bytes of the
    // destination row unwritten.
    const uint32_t rowBytes = std::min(rowPitch, m_bytesPerBlockRow);
    uint8_t* out = static_cast<uint8_t*>(destination);
    for (uint32_t row = 0; row < rows; ++row)
        std::memcpy(out + size_t(row) * rowPitch, m_decompressed.get() + size_t(row) * m_bytesPerBlockRow, rowBytes);
    return true;
}

} // namespace Tessarine::TessarineVideo
