#pragma once
// What the DXV and QDV readers share: the file or memory block frames are
// read from, the table of stored frames, and a cache of the last stored
// frames read.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Tessarine::Core { class Stream; }

namespace Tessarine::TessarineVideo {

class CompressedMovieReader {
public:
    static constexpr int CacheSlots = 16;

    virtual ~CompressedMovieReader();

    CompressedMovieReader(const CompressedMovieReader&) = delete;
    CompressedMovieReader& operator=(const CompressedMovieReader&) = delete;

    // Opens the file through the engine's file system, reads header and table
    // and keeps the file open as the frame source.
    // diskOnly: from the disk alone (no search folders, no project archive).
    bool OpenStreaming(const std::string& path, bool diskOnly = false);
    // The same, then reads the whole file into memory as the frame source and
    // closes the file.
    bool OpenInMemory(const std::string& path);

    uint32_t GetFrameCount() const { return uint32_t(m_frames.size()); }
    uint32_t GetWidth() const { return m_width; }
    uint32_t GetHeight() const { return m_height; }
    // Frames per second as the header gives it (DXV reads a stored 0 as 30).
    uint32_t GetFrameRate() const { return m_frameRate; }

protected:
    struct StoredFrame {
        uint64_t offset;
        uint32_t size;
        uint32_t planeSize; // QDV: the size of the plane part
        uint32_t blockSize; // QDV: the size of the block part
    };

    explicit CompressedMovieReader(const char* logSource);

    // Reads the fixed header from the stream (at its start) and checks it;
    // returns the table's position, entry size and frame count and the first
    // frame's offset. False refuses the file.
    struct TableInfo {
        uint64_t tablePosition;
        uint32_t entrySize;
        uint32_t frameCount;
        uint64_t firstFrameOffset;
    };
    virtual bool ReadHeader(Core::Stream& stream, uint64_t fileSize, TableInfo& info) = 0;
    // Checks one table entry (its bytes in the file's order) and fills the
    // frame's sizes; false refuses the file.
    virtual bool ReadTableEntry(const uint8_t* entry, StoredFrame& frame) = 0;
    // Allocates the decompression buffers once the header is known.
    virtual bool AllocateBuffers() = 0;

    // The stored bytes of the frame through the cache, or null when the frame
    // does not exist or cannot be read.
    const uint8_t* FetchFrame(int64_t frame);

    const char* m_logSource;
    std::vector<StoredFrame> m_frames;
    // Filled by ReadHeader.
    uint32_t m_width = 0;
    uint32_t m_height = 0;
    uint32_t m_frameRate = 0;

private:
    struct CacheSlot {
        int64_t frame = -1;
        int64_t age = 1000000;
        std::unique_ptr<uint8_t[]> buffer;
    };

    bool Open(const std::string& path, bool inMemory, bool diskOnly = false);
    bool ReadTable(Core::Stream& stream, uint64_t fileSize);
    void Close();

    std::unique_ptr<Core::Stream> m_source;
    uint64_t m_sourceSize = 0;
    uint32_t m_largestFrame = 0;
    CacheSlot m_cache[CacheSlots];
};

} // namespace Tessarine::TessarineVideo
