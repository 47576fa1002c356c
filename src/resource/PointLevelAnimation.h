#pragma once
// Per-frame point positions of a layer; the render pipeline's subclass
// uploads them.

#include <cstdint>
#include <vector>

namespace Tessarine::TessarineResource {

class PointLevelAnimation {
public:
    virtual ~PointLevelAnimation() = default;
    virtual void Upload() {}

    // The two frames around a time and the blend between them; false
    // without frames. Frame times increase.
    bool FindFrames(float time, int32_t& a, int32_t& b, float& factor) const;

    std::vector<float> m_positions; // frames x points x 3
    std::vector<float> m_frameTimes;
    int32_t m_numPoints = 0;
    int32_t m_numFrames = 0;
};

} // namespace Tessarine::TessarineResource
