#pragma once
// One usable graphics adapter with its outputs, as the render device lists
// it (EnumDevices). Copying an entry copies its texts and its output list.

#include "core/renderer/OutputInfo.h"
#include "core/system/DynamicArray.h"

#include <cstdint>
#include <string>

namespace Tessarine::Core {

struct AdapterInfo {
    std::string m_name;        // the adapter's description, UTF-8
    std::string m_description; // the same text
    int32_t m_index = 0;       // position among the accepted adapters
    DynamicArray<OutputInfo> m_outputs;

    AdapterInfo() = default;
    AdapterInfo(const AdapterInfo& other) { *this = other; }
    AdapterInfo& operator=(const AdapterInfo& other)
    {
        if (this == &other) return *this;
        m_name = other.m_name;
        m_description = other.m_description;
        m_index = other.m_index;
        m_outputs.SetCount(0);
        for (const OutputInfo& output : other.m_outputs) m_outputs.PushBack(output);
        return *this;
    }
};

} // namespace Tessarine::Core
