/*
 * Writes a QDV movie front to back, then returns to the start to complete it. Create reserves
 * zeroed space for the header and frame table, AddFrame compresses the plane and the blocks and
 * appends them in that order, and Finish fills in the reserved space. Frame sizes stay in m_frames
 * until then, so a movie closed without Finish keeps a zeroed header, which QDVFileReader rejects
 * for its zero width.
 */
#include "video/QDVFileWriter.h"

#include "core/system/FileStream.h"
#include "core/system/LogMessage.h"
#include "video/MovieFileFormats.h"

#include <lzf.h>

#include <cstring>

namespace Tessarine::TessarineVideo {

namespace {

const char* const LogSource = "QDVFileWriter";

// Far above any real frame rate; keeps the reserved room in 32 bits.
constexpr uint32_t MaxFrameRate = 1000;

// LZF output never exceeds 104% of its input; room for that makes every frame
// compressible, so none has to be dropped.
size_t CompressedCapacity(size_t size)
{
    // For 1600 bytes this gives 1600 + 100 + 64 = 1764. The fixed 64 covers tiny inputs, where a
    // sixteenth rounds down to little or nothing.
    return size + size / 16 + 64;
}

// Compresses the part into the buffer; its compressed size, or 0.
uint32_t CompressPart(const void* data, size_t size, std::vector<uint8_t>& buffer)
{
    // Zero is also the result for an empty part, so AddFrame checks the uncompressed size to tell
    // a movie without blocks from a failed compression.
    if (size == 0) return 0;
    return lzf_compress(data, unsigned(size), buffer.data(), unsigned(buffer.size()));
}

} // namespace

QDVFileWriter::QDVFileWriter() = default;

QDVFileWriter::~QDVFileWriter()
{
    Close();
}

// Leaves the writer without a stream, which makes AddFrame and Finish return false until the next
// successful Create.
void QDVFileWriter::Close()
{
    if (m_stream) m_stream->Close();
    m_stream.reset();
    m_frames.clear();
    m_frameCapacity = 0;
}

bool QDVFileWriter::Create(const std::string& path, uint32_t width, uint32_t height, uint32_t downsampledWidth,
                           uint32_t downsampledHeight, uint32_t blockCount, uint32_t blockSize, uint32_t frameRate,
                           uint32_t /*reserved*/)
{
    Close();
    auto usable = [](uint32_t size) { return size != 0 && size <= MovieMaxDimension; };
    if (!usable(width) || !usable(height) || !usable(downsampledWidth) || !usable(downsampledHeight) ||
        uint64_t(blockCount) * blockSize > MovieMaxBufferSize) {
        TESS_LOG(2, LogSource, "size") << "unusable sizes for " << path;
        return false;
    }
    if (frameRate == 0 || frameRate > MaxFrameRate) {
        TESS_LOG(2, LogSource, "frameRate") << "unusable frame rate " << frameRate << " for " << path;
        return false;
    }
    auto stream = std::make_unique<Core::FileStream>();
    if (!stream->Create(path, true, false)) {
        TESS_LOG(2, LogSource, "false") << "unable to create " << path;
        return false;
    }
    m_width = width;
    m_height = height;
    m_downsampledWidth = downsampledWidth;
    m_downsampledHeight = downsampledHeight;
    m_blockCount = blockCount;
    m_blockSize = blockSize;
    m_frameRate = frameRate;
    // At 30 frames per second the room is 30 * 8192 = 245760 bytes, or 20480 entries of 12 bytes.
    // The table cannot grow past that, since the first frame's data follows directly.
    m_frameCapacity = frameRate * QDVLayout::TableRoomPerFps / QDVLayout::TableEntrySize;
    m_planeBuffer.assign(CompressedCapacity(size_t(downsampledWidth) * downsampledHeight * 4), 0);
    m_blockBuffer.assign(CompressedCapacity(size_t(blockCount) * blockSize), 0);

    // The header, then the room for the table, in zeros.
    bool ok = true;
    uint8_t zeros[4096] = {};
    ok = stream->Write(zeros, QDVLayout::HeaderSize) == QDVLayout::HeaderSize;
    // The room per frame per second is a multiple of the 4096-byte buffer, so whole writes fill it
    // exactly: 60 of them at 30 frames per second.
    for (uint32_t i = 0; ok && i < frameRate * QDVLayout::TableRoomPerFps / sizeof zeros; ++i)
        ok = stream->Write(zeros, sizeof zeros) == sizeof zeros;
    // Stored before the result is checked, so that Close can shut the stream down when a write
    // failed.
    m_stream = std::move(stream);
    if (!ok) {
        TESS_LOG(2, LogSource, "false") << "unable to write " << path;
        Close();
    }
    return ok;
}

bool QDVFileWriter::AddFrame(const void* planeData, const void* blockData)
{
    if (!m_stream || !planeData) return false;
    if (m_frames.size() >= m_frameCapacity) {
        TESS_LOG(2, LogSource, "frame count < capacity") << "the frame table is full (" << m_frameCapacity
                                                         << " frames); frame not added";
        return false;
    }
    const size_t blockBytes = size_t(m_blockCount) * m_blockSize;
    if (blockBytes != 0 && !blockData) return false;
    const uint32_t planeSize =
        CompressPart(planeData, size_t(m_downsampledWidth) * m_downsampledHeight * 4, m_planeBuffer);
    const uint32_t blockSize = CompressPart(blockData, blockBytes, m_blockBuffer);
    if (planeSize == 0 || (blockBytes != 0 && blockSize == 0)) {
        TESS_LOG(2, LogSource, "false") << "unable to compress frame " << m_frames.size();
        return false;
    }
    // The table records sizes without offsets, so frames must lie back to back. After a failed
    // write the position returns here, and the next frame overwrites the partial one.
    const uint64_t offset = m_stream->Tell();
    if (m_stream->Write(m_planeBuffer.data(), planeSize) != planeSize ||
        m_stream->Write(m_blockBuffer.data(), blockSize) != blockSize) {
        TESS_LOG(2, LogSource, "false") << "unable to write frame " << m_frames.size();
        m_stream->Seek(int64_t(offset), Core::Stream::SeekSet);
        return false;
    }
    m_frames.push_back({offset, planeSize + blockSize, planeSize, blockSize});
    return true;
}

// Can succeed once per Create, since it closes the stream whether or not the writes worked.
bool QDVFileWriter::Finish()
{
    if (!m_stream) return false;
    uint8_t header[QDVLayout::HeaderSize] = {};
    std::memcpy(header + QDVLayout::Magic, "CTCF", 4);
    WriteLittleEndian32(header + QDVLayout::FirstFrameOffset,
                        m_frames.empty() ? 0 : uint32_t(m_frames[0].offset));
    // Rounds the pixel count up to a power of two: 1920 x 1080 is 2073600 and gives 2097152. The
    // largest accepted picture gives 2^28, which fits the 32-bit field.
    uint64_t pixels = 1;
    while (pixels < uint64_t(m_width) * m_height) pixels <<= 1;
    WriteLittleEndian32(header + QDVLayout::PixelCountPowerOfTwo, uint32_t(pixels));
    WriteLittleEndian32(header + QDVLayout::Width, m_width);
    WriteLittleEndian32(header + QDVLayout::Height, m_height);
    WriteLittleEndian32(header + QDVLayout::DownsampledWidth, m_downsampledWidth);
    WriteLittleEndian32(header + QDVLayout::DownsampledHeight, m_downsampledHeight);
    WriteLittleEndian32(header + QDVLayout::BlockCount, m_blockCount);
    WriteLittleEndian32(header + QDVLayout::BlockSize, m_blockSize);
    WriteLittleEndian32(header + QDVLayout::FrameCount, uint32_t(m_frames.size()));
    WriteLittleEndian32(header + QDVLayout::FrameRate, m_frameRate);

    std::vector<uint8_t> table(m_frames.size() * QDVLayout::TableEntrySize);
    for (size_t i = 0; i < m_frames.size(); ++i) {
        uint8_t* entry = table.data() + i * QDVLayout::TableEntrySize;
        WriteLittleEndian32(entry, m_frames[i].size);
        WriteLittleEndian32(entry + 4, m_frames[i].planeSize);
        WriteLittleEndian32(entry + 8, m_frames[i].blockSize);
    }
    // Only the used entries are written; the capacity check in AddFrame keeps them from running
    // into the first frame.
    m_stream->Seek(0, Core::Stream::SeekSet);
    const bool ok = m_stream->Write(header, sizeof header) == sizeof header &&
                    m_stream->Write(table.data(), table.size()) == table.size();
    if (!ok) TESS_LOG(2, LogSource, "false") << "unable to write the header and frame table";
    Close();
    return ok;
}

} // namespace Tessarine::TessarineVideo
