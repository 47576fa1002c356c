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
    static constexpr int32_t kNumBones = 59;
    // Position x, y, z, then three Euler angles in degrees.
    static constexpr int32_t kFloatsPerBone = 6;
    static constexpr uint32_t kTimeOffset = kNumBones * kFloatsPerBone * 4;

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
    double GetFrameTime(int32_t index) const;
    // One bone's six values of a frame (index and bone in range).
    void GetBoneSample(int32_t index, int32_t bone, float out[kFloatsPerBone]) const;
    // The frame playing at a time: the time is wrapped into [0, duration)
    // (negative times too); with one frame, or when every frame stands at
    // time 0, frame 0 is held.
    int32_t FindFrame(double time) const;
    // The time wrapped into [0, duration); 0 when the duration is not above 0
    // or the time is not finite.
    double WrapTime(double time) const;

    // Writing: the header with a frame count, a frame of 59 six-float
    // samples and its time stamp, and the count patched in place once the
    // frames are written (the stream must seek).
    static bool WriteHeader(Stream& stream, int32_t frameCount);
    static bool WriteFrame(Stream& stream, const float samples[kNumBones][kFloatsPerBone], double time);
    static bool PatchFrameCount(Stream& stream, int32_t frameCount);

private:
    std::vector<uint8_t> m_frames;
    int32_t m_numFrames = 0;
};

} // namespace Tessarine::Core
