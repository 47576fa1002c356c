/*
 * Stores the bounds it is given and hands them back, under ids from its own counter.
 */
#include "platform/window/NullWindow.h"

namespace Tessarine::Platform {

namespace {
// Above any id SDL hands out, so the two kinds never collide.
uint32_t NextNullWindowId()
{
    static uint32_t next = 0x40000000u;
    return next++;
}
} // namespace

NullWindow::NullWindow(const NativeWindowDesc& desc)
    : NativeWindow(NextNullWindowId()), m_style(desc.style), m_x(desc.x), m_y(desc.y), m_width(desc.width),
      m_height(desc.height)
{
    // The offset is added once: 10, 20 under a parent at 100, 50 is kept as 110, 70 and does not
    // follow when the parent moves. SetBounds takes its position as given, with no parent added.
    if (desc.parent) {
        int32_t px, py, pw, ph;
        desc.parent->GetBounds(px, py, pw, ph);
        m_x += px;
        m_y += py;
    }
}

void NullWindow::SetBounds(int32_t x, int32_t y, int32_t width, int32_t height)
{
    m_x = x;
    m_y = y;
    m_width = width;
    m_height = height;
}

void NullWindow::GetBounds(int32_t& x, int32_t& y, int32_t& width, int32_t& height) const
{
    x = m_x;
    y = m_y;
    width = m_width;
    height = m_height;
}

void NullWindow::GetDisplayBounds(int32_t& x, int32_t& y, int32_t& width, int32_t& height) const
{
    x = 0;
    y = 0;
    width = 1920;
    height = 1080;
}

} // namespace Tessarine::Platform
