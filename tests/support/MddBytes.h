#pragma once
// Point-cache files written the way LightWave writes MDD: big-endian frame
// and point counts, the frame times, then x, y, z of every point frame
// after frame. Also the little-endian words of the engine's own forms.

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace TessTest {

inline void AppendBigEndian(std::string& out, uint32_t value)
{
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(char(value >> shift));
}

inline void AppendLittleEndian(std::string& out, uint32_t value)
{
    for (int shift = 0; shift < 32; shift += 8) out.push_back(char(value >> shift));
}

inline uint32_t FloatBits(float value)
{
    uint32_t bits;
    std::memcpy(&bits, &value, 4);
    return bits;
}

inline std::string MddBytes(int32_t frames, int32_t points, const std::vector<float>& times,
                            const std::vector<float>& values)
{
    std::string out;
    AppendBigEndian(out, uint32_t(frames));
    AppendBigEndian(out, uint32_t(points));
    for (float t : times) AppendBigEndian(out, FloatBits(t));
    for (float v : values) AppendBigEndian(out, FloatBits(v));
    return out;
}

} // namespace TessTest
