#pragma once
// Captured pressure-floor data (".fr"), little-endian: 8 bytes not read,
// width and height (signed 32-bit), frame count (unsigned 32-bit), then per
// frame a 64-bit time stamp and width x height 32-bit float values. The
// stored stamps are read and not used: frame i plays at i / 60 seconds.

#include <cstdint>
#include <string>
#include <vector>

namespace Tessarine::Core {
class Stream;
}

namespace Tessarine::Fwd {

class PressureFloorRecording {
public:
    static constexpr uint32_t kHeaderSize = 20;
    static constexpr double kFrameTime = 1.0 / 60.0;

    // False (logged) for a short header, a negative size, or frames the
    // stream does not hold whole (w x h x count is checked against the
    // bytes left before anything is allocated). A refused file leaves the
    // recording empty.
    bool Read(Core::Stream& stream);
    void Clear();

    const float* GetFrames() const { return m_frames.data(); }
    const double* GetFrameTimes() const { return m_frameTimes.data(); }
    int32_t GetWidth() const { return m_width; }
    int32_t GetHeight() const { return m_height; }
    uint32_t GetCount() const { return m_count; }
    bool HasData() const { return m_hasData; }

private:
    std::vector<float> m_frames;      // width x height x count, frame after frame
    std::vector<double> m_frameTimes; // seconds
    int32_t m_width = 0;
    int32_t m_height = 0;
    uint32_t m_count = 0;
    bool m_hasData = false;
};

} // namespace Tessarine::Fwd
