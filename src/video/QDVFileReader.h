#pragma once
// ".qdv" movies of the two-channel QDV codec: per frame an LZF-compressed
// downsampled plane (two 16-bit float channels per texel) and LZF-compressed
// per-block error codes, which the GPU turns back into the full image.

#include "video/CompressedMovieReader.h"

namespace Tessarine::TessarineVideo {

class QDVFileReader : public CompressedMovieReader {
public:
    QDVFileReader();
    ~QDVFileReader() override;

    // Writes the frame's plane rows into planeDestination, one row every
    // rowPitch bytes, and its blocks into blockDestination. False (both
    // untouched) when the frame cannot be read or decompressed.
    bool DecodeFrame(void* planeDestination, uint32_t rowPitch, void* blockDestination, int64_t frame);

    uint32_t GetDownsampledWidth() const { return m_downsampledWidth; }
    uint32_t GetDownsampledHeight() const { return m_downsampledHeight; }
    uint32_t GetBlockCount() const { return m_blockCount; }
    uint32_t GetBlockSize() const { return m_blockSize; }

protected:
    bool ReadHeader(Core::Stream& stream, uint64_t fileSize, TableInfo& info) override;
    bool ReadTableEntry(const uint8_t* entry, StoredFrame& frame) override;
    bool AllocateBuffers() override;

private:
    uint32_t m_downsampledWidth = 0;
    uint32_t m_downsampledHeight = 0;
    uint32_t m_blockCount = 0;
    uint32_t m_blockSize = 0;
    std::unique_ptr<uint8_t[]> m_plane;
    std::unique_ptr<uint8_t[]> m_blocks;
};

} // namespace Tessarine::TessarineVideo
