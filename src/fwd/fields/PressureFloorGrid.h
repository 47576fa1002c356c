#pragma once
// A pressure-floor grid: width x height cells, one pressure float per cell
// and one motion float pair per cell, both row-major. Motion may be null
// (no motion). The fluids read it; the pressure floors (input/) fill it.

#include <cstdint>

namespace Tessarine::Fwd {

struct PressureFloorGrid {
    int32_t m_width = 0;
    int32_t m_height = 0;
    const float* m_pressure = nullptr;
    const float* m_motion = nullptr;
};

} // namespace Tessarine::Fwd
