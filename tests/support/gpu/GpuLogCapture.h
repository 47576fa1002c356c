#pragma once
// Test helper: the GPU layer's log lines while it lives. The layer sits below
// the engine's log (see support/LogCapture.h for that one), so its lines are
// taken at the layer's own hook.

#include "platform/gpu/GpuLog.h"

#include <string>
#include <vector>

namespace TessTest {

class GpuLogCapture {
public:
    GpuLogCapture()
    {
        Lines().clear();
        m_previous = Tessarine::Platform::Gpu::SetGpuLogHook(&Hook);
    }
    ~GpuLogCapture() { Tessarine::Platform::Gpu::SetGpuLogHook(m_previous); }
    GpuLogCapture(const GpuLogCapture&) = delete;
    GpuLogCapture& operator=(const GpuLogCapture&) = delete;

    static std::vector<std::string>& Lines()
    {
        static std::vector<std::string> lines;
        return lines;
    }
    bool Contains(const std::string& text) const
    {
        for (const std::string& line : Lines())
            if (line.find(text) != std::string::npos) return true;
        return false;
    }
    // Every line, one per row, for a failure message.
    std::string Text() const
    {
        std::string text;
        for (const std::string& line : Lines()) text += line + "\n";
        return text;
    }

private:
    static void Hook(int, const char* message) { Lines().push_back(message); }
    Tessarine::Platform::Gpu::GpuLogHook m_previous = nullptr;
};

} // namespace TessTest
