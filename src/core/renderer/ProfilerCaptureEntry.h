#pragma once
// One measured section of a frame: its name, the value it was opened with,
// its GPU and CPU times, and the index of the enclosing entry (-1: none).

#include <cstdint>
#include <string>

namespace Tessarine::Core {

class ProfilerCaptureEntry {
public:
    ProfilerCaptureEntry() = default;
    virtual ~ProfilerCaptureEntry() = default;
    ProfilerCaptureEntry(const ProfilerCaptureEntry&) = default;
    ProfilerCaptureEntry& operator=(const ProfilerCaptureEntry&) = default;

    std::string m_name;
    uint32_t m_userValue = 0;
    double m_gpuMilliseconds = 0.0;
    double m_cpuMilliseconds = 0.0;
    int32_t m_parentIndex = -1;
};

} // namespace Tessarine::Core
