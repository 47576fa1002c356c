#pragma once
// A snapshot of the desktop as the X server shows it: the root window's
// pixels and its window tree. Windows are listed in the order the grabber
// ranks them: for each child of a window, topmost first, the child's own
// descendants (by the same rule), then the child itself; so descendants
// come before their parents and upper windows before lower ones. A window
// that vanishes while the tree is walked is skipped.

#include <cstdint>
#include <string>
#include <vector>

namespace Tessarine::Fwd {

struct DesktopRect {
    int32_t m_left = 0, m_top = 0, m_right = 0, m_bottom = 0;
    int32_t Width() const { return m_right - m_left; }
    int32_t Height() const { return m_bottom - m_top; }
    bool operator==(const DesktopRect&) const = default;
};

struct DesktopWindow {
    DesktopRect m_rect;         // in screen pixels
    int32_t m_parent = -1;      // index in the list; -1 for a child of the root
    bool m_viewable = false;    // mapped, and every ancestor mapped
    std::string m_name;
    unsigned long m_id = 0;       // the X window
    unsigned long m_parentId = 0; // the X window of its parent
};

struct DesktopSnapshot {
    uint32_t m_width = 0, m_height = 0;
    // 32-bit blue, green, red, unused per pixel; image row 0 is the bottom
    // screen row.
    std::vector<uint32_t> m_pixels;
    std::vector<DesktopWindow> m_windows;
};

// Captures the default display's screen and window tree. False without a
// display ("not available" is logged once per process), or when the screen
// cannot be read; a screen of 2 pixels or less, or above 16,384, in either
// direction gives the window list but no pixels.
bool CaptureDesktopSnapshot(DesktopSnapshot& snapshot);

// The window tree below `window` of the display (an X Display* and Window),
// in the order above; windows that vanish during the walk, or a `window`
// that does not exist, are skipped without ending the program.
std::vector<DesktopWindow> ListDesktopWindows(void* display, unsigned long window);

} // namespace Tessarine::Fwd
