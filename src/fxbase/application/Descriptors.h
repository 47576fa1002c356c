#pragma once
// What a plug-in tells about each of its node types, resource importers and
// property modifiers: copies of its descriptor callback's answers.

#include <cstdint>
#include <string>

namespace Tessarine::FXBase {

struct EffectDescriptor {
    std::string m_classId;
    std::string m_name;
    std::string m_group;
    std::string m_description;
    int32_t m_colour = 0;     // 0xRRGGBB, 0 for none
    int32_t m_nodeShape = -1; // -1 for none, else 0 to 16
};

// Description before group, unlike the other two.
struct ResourceImporterDescriptor {
    std::string m_classId;
    std::string m_name;
    std::string m_description;
    std::string m_group;
};

struct PropertyModifierDescriptor {
    std::string m_classId;
    std::string m_name;
    std::string m_group;
    std::string m_description;
};

} // namespace Tessarine::FXBase
