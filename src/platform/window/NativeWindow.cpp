/*
 * Keeps a list of the live windows, entered on construction and left on destruction, so that an
 * event's id can be turned back into its window and the event handed to that window's sink.
 */
#include "platform/window/NativeWindow.h"

#include "platform/window/WindowEvent.h"

#include <algorithm>
#include <vector>

namespace Tessarine::Platform {

namespace {
// Every live window, for routing events by id. Main thread only.
std::vector<NativeWindow*>& Registry()
{
    // Built on first use, so the list exists before the first window enters it.
    static std::vector<NativeWindow*> windows;
    return windows;
}
} // namespace

NativeWindow::NativeWindow(uint32_t id) : m_id(id) { Registry().push_back(this); }

NativeWindow::~NativeWindow()
{
    auto& windows = Registry();
    windows.erase(std::remove(windows.begin(), windows.end(), this), windows.end());
}

NativeWindow* NativeWindow::FromId(uint32_t id)
{
    for (NativeWindow* window : Registry())
        if (window->m_id == id) return window;
    return nullptr;
}

int32_t NativeWindow::Dispatch(const WindowEvent& event)
{
    return m_sink ? m_sink(m_sinkContext, this, event) : 0;
}

} // namespace Tessarine::Platform
