/*
 * Loads a whole recording from a stream, or nothing at all. Read clears the old content, checks
 * the header and the claimed size against the bytes left, fills local arrays and only then hands
 * them to the members.
 */
#include "fwd/input/PressureFloorRecording.h"

#include "core/system/LogMessage.h"
#include "core/system/Stream.h"
#include "platform/os/ByteReader.h"

namespace Tessarine::Fwd {

namespace {
const char* const kPressureFloorRecordingSource = "Fwd\\PressureFloorRecording";
}

void PressureFloorRecording::Clear()
{
    m_frames.clear();
    m_frameTimes.clear();
    m_width = m_height = 0;
    m_count = 0;
    m_hasData = false;
}

bool PressureFloorRecording::Read(Core::Stream& stream)
{
    Clear();
    uint8_t header[kHeaderSize];
    TESS_GUARD_FALSE(stream.Read(header, kHeaderSize) == kHeaderSize, Warning, kPressureFloorRecordingSource, "",
                     "pressure floor data shorter than its header");
    Platform::ByteReader fields(header, kHeaderSize);
    fields.Skip(8);
    const int32_t width = fields.I32();
    const int32_t height = fields.I32();
    const uint32_t count = fields.U32();
    TESS_GUARD_FALSE(width >= 0 && height >= 0, Warning, kPressureFloorRecordingSource, "",
                     "pressure floor data of negative size " << width << " x " << height);
    const uint64_t position = stream.Tell(), size = stream.GetSize();
    // A position beyond the reported size counts as no bytes left instead of wrapping round.
    const uint64_t left = size > position ? size - position : 0;
    // Each factor is below 2^31, so the frame size (below 2^64) cannot
    // overflow; the count is checked by division. A file without frames
    // keeps its sizes.
    const uint64_t values = uint64_t(width) * uint64_t(height);
    // The 8 bytes of the stamp also keep the divisor above zero for an empty frame. A 4 x 2 frame
    // takes 40 bytes, so 100 bytes left allow a count of 2 and refuse 3.
    const uint64_t frameBytes = 8 + values * 4;
    TESS_GUARD_FALSE(uint64_t(count) <= left / frameBytes, Warning, kPressureFloorRecordingSource, "",
                     "pressure floor data of " << width << " x " << height << " x " << count
                                               << " does not fit the file");
    std::vector<float> frames(size_t(values) * count);
    std::vector<double> times(count);
    for (uint32_t i = 0; i < count; ++i) {
        // The stamp is read only to move the stream on to the frame's values.
        double stamp = 0.0;
        TESS_GUARD_FALSE(stream.Read(&stamp, 8) == 8 &&
                             (values == 0 || stream.Read(frames.data() + size_t(values) * i, values * 4) == values * 4),
                         Warning, kPressureFloorRecordingSource, "", "pressure floor data shorter than its frames");
        times[i] = double(i) * kFrameTime;
    }
    // Nothing reaches the members before the last frame is read, so a failure inside the loop
    // leaves the recording cleared.
    m_frames = std::move(frames);
    m_frameTimes = std::move(times);
    m_width = width;
    m_height = height;
    m_count = count;
    m_hasData = true;
    return true;
}

} // namespace Tessarine::Fwd
