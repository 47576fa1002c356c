#include "core/system/MocapStreamRecording.h"

#include "core/system/FileStream.h"
#include "core/system/LogMessage.h"
#include "platform/os/ByteReader.h"

#include <cstring>

namespace Tessarine::Core {

namespace {
const char* const kSource = "System\\MocapStreamRecording";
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
    TESS_GUARD_FALSE(stream.Read(header, kHeaderSize) == kHeaderSize, Warning, kSource, "",
                     "mocap stream shorter than its header");
    Platform::ByteReader fields(header, kHeaderSize);
    const uint32_t magic = fields.U32();
    const int32_t count = fields.I32();
    const uint64_t position = stream.Tell(), size = stream.GetSize();
    const uint64_t left = size > position ? size - position : 0;
    TESS_GUARD_FALSE(count >= 0 && uint64_t(count) <= left / kFrameSize, Warning, kSource, "",
                     "mocap stream frame count " << count << " does not fit the file");
    std::vector<uint8_t> frames(size_t(count) * kFrameSize);
    TESS_GUARD_FALSE(frames.empty() || stream.Read(frames.data(), frames.size()) == frames.size(), Warning, kSource, "",
                     "mocap stream shorter than its frames");
    if (magic != kMagic) return false;
    m_frames = std::move(frames);
    m_numFrames = count;
    return true;
}

double MocapStreamRecording::GetDuration() const
{
    if (m_numFrames <= 0) return 0.0;
    double time = 0.0;
    std::memcpy(&time, GetFrame(m_numFrames - 1) + kFrameSize - sizeof(double), sizeof(double));
    return time;
}

const uint8_t* MocapStreamRecording::GetFrame(int32_t index) const
{
    if (index < 0 || index >= m_numFrames) return nullptr;
    return m_frames.data() + size_t(index) * kFrameSize;
}

} // namespace Tessarine::Core
