#pragma once
// Writes ".qdv" movies: frames are added in order, each an LZF-compressed
// plane and LZF-compressed blocks; the header and frame table are written by
// Finish into the room reserved at the file's start.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Tessarine::Core { class FileStream; }

namespace Tessarine::TessarineVideo {

class QDVFileWriter {
public:
    QDVFileWriter();
    ~QDVFileWriter();

    QDVFileWriter(const QDVFileWriter&) = delete;
    QDVFileWriter& operator=(const QDVFileWriter&) = delete;

    // Creates the file and reserves room for the frame table: frameRate x
    // 8192 bytes, which holds a little over 682 seconds of frames. False when
    // the file cannot be created or a size or the rate is unusable.
    bool Create(const std::string& path, uint32_t width, uint32_t height, uint32_t downsampledWidth,
                uint32_t downsampledHeight, uint32_t blockCount, uint32_t blockSize, uint32_t frameRate,
                uint32_t reserved);
    // Appends one frame: the plane (downsampled width x height x 4 bytes) and
    // the blocks (block count x block size bytes). False when the table has
    // no room left or the file cannot be written.
    bool AddFrame(const void* planeData, const void* blockData);
    // Writes header and table and closes the file.
    bool Finish();

    uint32_t GetFrameCount() const { return uint32_t(m_frames.size()); }
    // How many frames the reserved table holds.
    uint32_t GetFrameCapacity() const { return m_frameCapacity; }

private:
    struct FrameEntry {
        uint64_t offset;
        uint32_t size, planeSize, blockSize;
    };

    void Close();

    std::unique_ptr<Core::FileStream> m_stream;
    uint32_t m_width = 0, m_height = 0;
    uint32_t m_downsampledWidth = 0, m_downsampledHeight = 0;
    uint32_t m_blockCount = 0, m_blockSize = 0;
    uint32_t m_frameRate = 0;
    uint32_t m_frameCapacity = 0;
    std::vector<FrameEntry> m_frames;
    std::vector<uint8_t> m_planeBuffer;
    std::vector<uint8_t> m_blockBuffer;
};

} // namespace Tessarine::TessarineVideo
