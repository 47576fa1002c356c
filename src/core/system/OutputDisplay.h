#pragma once
// One output display of a project: the document reader makes it for each
// "OutputDisplay" element. The reader stores the "width" attribute in
// m_right and "height" in m_bottom and leaves m_left and m_top at 0; the
// render device takes m_right and m_bottom as the display's size.

#include <cstdint>
#include <string>

namespace Tessarine::Core {

struct OutputDisplay {
    int32_t m_id = 0;
    std::string m_name = "<Unnamed>";
    int32_t m_left = 0;
    int32_t m_top = 0;
    int32_t m_right = 640;
    int32_t m_bottom = 480;
};

} // namespace Tessarine::Core
