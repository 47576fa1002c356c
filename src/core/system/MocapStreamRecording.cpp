/*
 * Loads a recorded stream into one byte buffer, answers time queries on it, and writes the same
 * layout. Read sets m_frames and m_numFrames together, so the range check in GetFrame covers the
 * buffer. FindFrame relies on WrapTime, which relies on GetDuration, which reads the last frame's
 * stamp. A writer calls WriteHeader, then WriteFrame for each frame, then PatchFrameCount if the
 * count was not known at the start.
 */
#include "core/system/MocapStreamRecording.h"

#include "core/system/FileStream.h"
#include "core/system/LogMessage.h"
#include "platform/os/ByteReader.h"

#include <cmath>
#include <cstring>

namespace Tessarine::Core {

namespace {
const char* const kMocapStreamRecordingSource = "System\\MocapStreamRecording";
}

bool MocapStreamRecording::Load(const std::string& path)
{
    FileStream file;
    if (!file.Open(path, true, false)) return false;
    return Read(file);
}

bool MocapStreamRecording::Read(Stream& stream)
{
    m_frames.clear();
    m_numFrames = 0;
    uint8_t header[kHeaderSize];
    TESS_GUARD_FALSE(stream.Read(header, kHeaderSize) == kHeaderSize, Warning, kMocapStreamRecordingSource, "",
                     "mocap stream shorter than its header");
    Platform::ByteReader fields(header, kHeaderSize);
    const uint32_t magic = fields.U32();
    const int32_t count = fields.I32();
    const uint64_t position = stream.Tell(), size = stream.GetSize();
    // A position past the end would make the unsigned difference wrap, so it counts as 0 bytes
    // left.
    const uint64_t left = size > position ? size - position : 0;
    // The count is checked by division before it sizes the buffer: 3000 bytes left admit 2 frames,
    // and the 152 bytes over are ignored.
    TESS_GUARD_FALSE(count >= 0 && uint64_t(count) <= left / kFrameSize, Warning, kMocapStreamRecordingSource, "",
                     "mocap stream frame count " << count << " does not fit the file");
    std::vector<uint8_t> frames(size_t(count) * kFrameSize);
    TESS_GUARD_FALSE(frames.empty() || stream.Read(frames.data(), frames.size()) == frames.size(), Warning, kMocapStreamRecordingSource, "",
                     "mocap stream shorter than its frames");
    // The buffer stays local until the magic matches, so a wrong magic leaves the recording empty.
    if (magic != kMagic) return false;
    m_frames = std::move(frames);
    m_numFrames = count;
    return true;
}

double MocapStreamRecording::GetDuration() const
{
    if (m_numFrames <= 0) return 0.0;
    double time = 0.0;
    // The stamp is the last 8 bytes, at 1424 - 8 = 1416, which equals kTimeOffset (59 * 6 * 4).
    std::memcpy(&time, GetFrame(m_numFrames - 1) + kFrameSize - sizeof(double), sizeof(double));
    return time;
}

const uint8_t* MocapStreamRecording::GetFrame(int32_t index) const
{
    if (index < 0 || index >= m_numFrames) return nullptr;
    return m_frames.data() + size_t(index) * kFrameSize;
}

double MocapStreamRecording::GetFrameTime(int32_t index) const
{
    const uint8_t* frame = GetFrame(index);
    if (!frame) return 0.0;
    double time = 0.0;
    std::memcpy(&time, frame + kTimeOffset, sizeof(double));
    return time;
}

void MocapStreamRecording::GetBoneSample(int32_t index, int32_t bone, float out[kFloatsPerBone]) const
{
    const uint8_t* frame = GetFrame(index);
    if (!frame || bone < 0 || bone >= kNumBones) {
        for (int32_t i = 0; i < kFloatsPerBone; ++i) out[i] = 0.0f;
        return;
    }
    // Bones lie back to back, 24 bytes each, so bone 2 starts at byte 48 of its frame.
    std::memcpy(out, frame + size_t(bone) * kFloatsPerBone * sizeof(float), kFloatsPerBone * sizeof(float));
}

double MocapStreamRecording::WrapTime(double time) const
{
    const double duration = GetDuration();
    if (!(duration > 0.0) || !std::isfinite(time)) return 0.0;
    double wrapped = std::fmod(time, duration);
    // fmod keeps the sign of the time: with a duration of 10, -3 stays -3 and becomes 7 here,
    // while 23 gives 3.
    if (wrapped < 0.0) wrapped += duration;
    // A tiny negative remainder can round up to the duration itself.
    return wrapped >= duration ? 0.0 : wrapped;
}

int32_t MocapStreamRecording::FindFrame(double time) const
{
    if (m_numFrames <= 1 || !(GetDuration() > 0.0)) return 0;
    const double t = WrapTime(time);
    if (t < GetFrameTime(0)) return 0;
    const int32_t last = m_numFrames - 1;
    if (t > GetFrameTime(last)) return last;
    int32_t lo = 0, hi = last;
    // Needs stamps in ascending order. Frame lo stays at or before t while the range is halved to
    // at most 10 steps; the scan then returns the frame before the first later stamp. With stamps
    // 0, 1, 2, 3, time 4.5 wraps to 1.5, frame 2 is the first later one, and frame 1 is returned.
    while (lo + 10 < hi) {
        const int32_t mid = (lo + hi) / 2;
        if (t < GetFrameTime(mid))
            hi = mid;
        else
            lo = mid;
    }
    for (int32_t i = lo; i <= hi; ++i)
        if (t < GetFrameTime(i)) return i > 0 ? i - 1 : 0;
    return hi;
}

bool MocapStreamRecording::WriteHeader(Stream& stream, int32_t frameCount)
{
    const int32_t header[4] = {int32_t(kMagic), frameCount, 3, 0};
    return stream.Write(header, sizeof(header)) == sizeof(header);
}

bool MocapStreamRecording::WriteFrame(Stream& stream, const float samples[kNumBones][kFloatsPerBone], double time)
{
    uint8_t frame[kFrameSize];
    std::memcpy(frame, samples, kTimeOffset);
    std::memcpy(frame + kTimeOffset, &time, sizeof(double));
    return stream.Write(frame, kFrameSize) == kFrameSize;
}

bool MocapStreamRecording::PatchFrameCount(Stream& stream, int32_t frameCount)
{
    const uint64_t end = stream.Tell();
    // Byte 4 holds the count, right after the 4-byte magic. The old position is restored so that
    // writing can go on from there.
    stream.Seek(4, Stream::SeekSet);
    const bool written = stream.Write(&frameCount, sizeof(frameCount)) == sizeof(frameCount);
    stream.Seek(int64_t(end), Stream::SeekSet);
    return written;
}

} // namespace Tessarine::Core
