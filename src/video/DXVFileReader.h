#pragma once
// ".dxv" movies: LZF-compressed BC1 frames, decoded into block rows of a
// texture.

#include "video/CompressedMovieReader.h"

namespace Tessarine::TessarineVideo {

class DXVFileReader : public CompressedMovieReader {
public:
    DXVFileReader();
    ~DXVFileReader() override;

    // Writes the frame's BC1 block rows into destination, one row every
    // rowPitch bytes. False (destination untouched) when the frame cannot be
    // read or decompressed.
    bool DecodeFrame(void* destination, uint32_t rowPitch, int64_t frame);

    uint32_t GetBytesPerBlockRow() const { return m_bytesPerBlockRow; }
    uint32_t GetBlockRows() const { return m_blockRows; }

protected:
    bool ReadHeader(Core::Stream& stream, uint64_t fileSize, TableInfo& info) override;
    bool ReadTableEntry(const uint8_t* entry, StoredFrame& frame) override;
    bool AllocateBuffers() override;

private:
    uint32_t m_bytesPerBlockRow = 0;
    uint32_t m_blockRows = 0;
    std::unique_ptr<uint8_t[]> m_decompressed;
};

} // namespace Tessarine::TessarineVideo
