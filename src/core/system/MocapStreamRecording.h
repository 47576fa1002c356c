#pragma once
// A recorded Perception Neuron stream (".pnmocap"): a 16-byte header (the
// magic 0x10001001, the frame count, 8 bytes not read) and that many frames
// of 1,424 bytes, each ending in its time stamp in seconds (a 64-bit float).

#include <cstdint>
#include <string>
#include <vector>

namespace Tessarine::Core {

class Stream;

class MocapStreamRecording {
public:
    static constexpr uint32_t kMagic = 0x10001001;
    static constexpr uint32_t kHeaderSize = 16;
    static constexpr uint32_t kFrameSize = 1424;

    // Opens the file through the engine's file stream and reads it.
    bool Load(const std::string& path);
    // True only for the magic and a frame count the stream holds whole; a
    // negative count, or more frames than the stream has bytes for, is
    // refused (logged) before anything is allocated. A failed read leaves
    // the recording empty.
    bool Read(Stream& stream);

    // The last frame's time stamp; 0 without frames.
    double GetDuration() const;
    int32_t GetNumFrames() const { return m_numFrames; }
    const uint8_t* GetFrame(int32_t index) const;

private:
    std::vector<uint8_t> m_frames;
    int32_t m_numFrames = 0;
};

} // namespace Tessarine::Core
