#pragma once
// Test helper: DISPLAY and WAYLAND_DISPLAY stay unset while it lives, so
// windows are the platform's null windows.

#include <cstdlib>
#include <string>

namespace TessTest {

class NoDisplay {
public:
    NoDisplay() : m_display(Take("DISPLAY")), m_wayland(Take("WAYLAND_DISPLAY")) {}
    ~NoDisplay()
    {
        if (!m_display.empty()) setenv("DISPLAY", m_display.c_str(), 1);
        if (!m_wayland.empty()) setenv("WAYLAND_DISPLAY", m_wayland.c_str(), 1);
    }
    NoDisplay(const NoDisplay&) = delete;
    NoDisplay& operator=(const NoDisplay&) = delete;

private:
    static std::string Take(const char* name)
    {
        const char* value = std::getenv(name);
        std::string kept = value ? value : "";
        unsetenv(name);
        return kept;
    }
    std::string m_display, m_wayland;
};

} // namespace TessTest
