#pragma once
// Up to eight (x, y) points of a response curve, taken from the channel
// pairs of a number property for a node's thumbnail.

#include <cstdint>

namespace Tessarine::FXBase {

struct CurvePoints {
    static constexpr int32_t kMaxPoints = 8;
    float m_x[kMaxPoints] = {};
    float m_y[kMaxPoints] = {};
    int32_t m_count = 0;
};

} // namespace Tessarine::FXBase
