#pragma once
// One entry of a node type's action list (the editor's action buttons):
// its name, two flag bytes and a 16-bit value the editor reads.

#include <cstdint>
#include <string>

namespace Tessarine::FXBase {

struct NodeAction {
    std::string m_name;
    uint8_t m_flag1 = 0;
    uint8_t m_flag2 = 0;
    uint16_t m_value = 0;
};

} // namespace Tessarine::FXBase
