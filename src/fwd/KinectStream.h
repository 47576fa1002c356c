#pragma once
// A recorded depth-camera stream (".kinect"): a 24-byte header (version 1,
// colour and depth sizes, frame count), then one 24-byte index entry per
// frame (data offset, kind, colour and depth block lengths, reserved), then
// the LZF-compressed colour and depth blocks the entries point at.
//
// This side opens a stream and keeps its header and index; a stream read
// from the project archive is held in memory whole, any other stays an open
// file. Frame playback belongs to the depth-camera source.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Tessarine::Core {
class Stream;
}

namespace Tessarine::Fwd {

struct KinectStreamIndexEntry {
    uint64_t m_dataOffset = 0;
    uint32_t m_kind = 0;
    uint32_t m_colourLength = 0;
    uint32_t m_depthLength = 0;
};

class KinectStream {
public:
    static constexpr uint32_t kVersion = 1;
    static constexpr uint32_t kHeaderSize = 24;
    static constexpr uint32_t kEntrySize = 24;
    // The writers reserve room for this many index entries.
    static constexpr uint32_t kMaxFrames = 200000;

    KinectStream();
    ~KinectStream();
    KinectStream(const KinectStream&) = delete;
    KinectStream& operator=(const KinectStream&) = delete;

    // Opens the file through the engine's file stream (from the disk only
    // when fromDisk is set) and reads its header and index. False when it
    // does not open or is refused by Read.
    bool Open(const std::string& path, bool fromDisk = false);
    // Takes the stream over: false for a version other than 1, a frame count
    // above the writers' limit or an index that the stream does not hold
    // whole (the last two logged). A refused stream is destroyed.
    bool Read(std::unique_ptr<Core::Stream> stream);
    void Close();

    int32_t GetFrameCount() const { return int32_t(m_index.size()); }
    const std::vector<KinectStreamIndexEntry>& GetIndex() const { return m_index; }
    uint32_t GetColourWidth() const { return m_colourWidth; }
    uint32_t GetColourHeight() const { return m_colourHeight; }
    uint32_t GetDepthWidth() const { return m_depthWidth; }
    uint32_t GetDepthHeight() const { return m_depthHeight; }
    bool IsOpen() const { return m_stream != nullptr; }

private:
    std::unique_ptr<Core::Stream> m_stream;
    std::vector<KinectStreamIndexEntry> m_index;
    uint32_t m_colourWidth = 0;
    uint32_t m_colourHeight = 0;
    uint32_t m_depthWidth = 0;
    uint32_t m_depthHeight = 0;
};

} // namespace Tessarine::Fwd
