#pragma once
// One display output of an adapter, as the render device lists it.

#include <cstdint>
#include <string>

namespace Tessarine::Core {

struct OutputInfo {
    std::string m_name; // the output's device name, UTF-8
    int32_t m_index = 0; // the output's index on its adapter
    int32_t m_left = 0;  // desktop rectangle
    int32_t m_top = 0;
    int32_t m_right = 0;
    int32_t m_bottom = 0;
};

} // namespace Tessarine::Core
