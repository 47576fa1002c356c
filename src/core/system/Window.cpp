/*
 * Wraps a native window that is either created here and owned, or attached and merely borrowed;
 * m_isOwner records which, and decides what Close destroys, whether styles may change and where
 * unhandled events go. Native events enter through StaticWindowProc, which gets the Window back
 * from the sink's context and calls WindowProc; that tells the listeners first and then updates
 * the visible and active state. A parent is kept referenced from Create until Close. The
 * destructor closes the window, but listeners have to be removed by those who added them.
 */
#include "core/system/Window.h"

#include "core/system/LogMessage.h"
#include "platform/window/NativeWindow.h"
#include "platform/window/WindowEvent.h"
#include "platform/window/WindowSystem.h"

#include <algorithm>

namespace Tessarine::Core {

namespace {
const char* const kWindowSource = "System\\Window";
} // namespace

Window::~Window()
{
    Close();
    if (!m_eventListeners.empty()) TESS_LOG(2, kWindowSource, "m_eventListeners.size() == 0") << "event listener leak";
}

bool Window::Create(int32_t width, int32_t height, const char* title, uint32_t flags, Window* parent, int32_t x,
                    int32_t y)
{
    TESS_LOG(0, kWindowSource, "") << "Creating window, width: " << width << " height: " << height;
    // The requested size is remembered because SetFullscreen and CentreOnParent work from it, not
    // from the window's current bounds.
    m_width = width;
    m_height = height;
    m_isOwner = true;

    if (!Platform::InitWindowSystem()) {
        TESS_LOG(2, kWindowSource, "false") << "unable to register window class: " << Platform::GetWindowSystemError();
        return false;
    }

    m_isFullscreen = (flags & kStyleFullscreen) != 0;
    uint32_t style = flags & kStyleVisible;
    // A fullscreen window takes no caption, buttons or sizing border, whatever the caller asked
    // for.
    if (!m_isFullscreen)
        style |= flags & (kStyleCaption | kStyleSystemMenu | kStyleMinMaxBoxes | kStyleSizingBorder);
    style |= parent ? Platform::kStyleChild : Platform::kStylePopup;
    // Kept so that SetFullscreen(false) can put the same style back.
    m_windowStyle = style;

    Platform::NativeWindowDesc desc;
    desc.title = title ? title : "";
    desc.x = x;
    desc.y = y;
    desc.width = width;
    desc.height = height;
    desc.style = style;
    if (parent) {
        // The reference keeps the parent alive while m_parent points to it. It is taken before the
        // native window exists, so after a failed creation it is still Close that gives it back.
        parent->AddRef();
        m_parent = parent;
        desc.parent = parent->m_handle;
    }
    m_handle = Platform::CreateNativeWindow(desc);
    if (!m_handle) {
        TESS_LOG(2, kWindowSource, "false") << "unable to create window";
        return false;
    }
    // The sink goes in before Show, so events raised by showing the window already reach the
    // listeners.
    m_handle->SetEventSink(&Window::StaticWindowProc, this);
    m_handle->Show();
    m_isVisible = true;
    m_isActive = true;
    return true;
}

bool Window::Attach(Platform::NativeWindow* handle, bool subclass)
{
    if (!handle) {
        TESS_LOG(2, kWindowSource, "hwnd != 0") << "illegal hwnd ptr";
        TESS_LOG(0, kWindowSource, "") << "invalid hwnd ptr";
        return false;
    }
    int32_t x, y, width, height;
    handle->GetBounds(x, y, width, height);
    TESS_LOG(0, kWindowSource, "") << "Creating window from hwnd, width: " << width << " height: " << height;
    m_handle = handle;
    m_isOwner = false;
    m_isVisible = true;
    m_isActive = true;
    // Without subclassing the window's events keep going to its own sink and no listener here
    // hears of them. With it, the old sink and its context are saved as a pair, for forwarding and
    // for Close to restore.
    if (subclass) {
        m_previousWindowProc = handle->GetEventSink();
        m_previousWindowContext = handle->GetEventSinkContext();
        handle->SetEventSink(&Window::StaticWindowProc, this);
    }
    return true;
}

void Window::Close()
{
    TESS_LOG(0, kWindowSource, "") << "Closing window";
    if (m_handle) {
        if (m_isOwner) {
            // Detached before the delete, so nothing raised during destruction can call back into
            // this object.
            m_handle->SetEventSink(nullptr, nullptr);
            delete m_handle;
            // Balances the InitWindowSystem call in Create; an attached window never made one.
            Platform::ShutdownWindowSystem();
        } else if (m_handle->GetEventSinkContext() == this) {
            // Subclassed: the previous sink takes the window back.
            m_handle->SetEventSink(m_previousWindowProc, m_previousWindowContext);
        }
        m_previousWindowProc = nullptr;
        m_previousWindowContext = nullptr;
    }
    if (m_parent) {
        m_parent->Release();
        m_parent = nullptr;
    }
    // With the handle and owner flag cleared, a second Close, such as the destructor's, finds
    // nothing left to destroy.
    m_handle = nullptr;
    m_isOwner = false;
    m_width = 0;
    m_height = 0;
    m_isFullscreen = false;
}

void Window::SetFullscreen(bool on)
{
    // Recorded before the check, so on an attached or missing window only the flag changes.
    m_isFullscreen = on;
    if (!m_isOwner || !m_handle) return;
    uint32_t style = m_windowStyle;
    if (on) style = Platform::kStylePopup | Platform::kStyleVisible | (m_parent ? Platform::kStyleChild : 0u);
    m_handle->SetStyle(style);
    m_handle->SetBounds(m_fullscreenX, m_fullscreenY, m_width, m_height);
    if (on) {
        // Full screen covers the display the window now stands on, whether
        // or not a window manager takes the request: without one the window
        // would keep its size in the display's corner.
        int32_t x, y, width, height;
        // Asked only after the move above, since that can put the window on another display.
        m_handle->GetDisplayBounds(x, y, width, height);
        if (width > 0 && height > 0) m_handle->SetBounds(x, y, width, height);
    }
    m_handle->Focus();
}

bool Window::ToggleFullscreen()
{
    if (!m_isOwner) TESS_LOG(2, kWindowSource, "m_isOwner") << "can only toggle fullscreen styles on isOwner windows";
    SetFullscreen(!m_isFullscreen);
    return true;
}

void Window::CentreOnParent()
{
    if (!m_handle) return;
    int32_t x, y, width, height;
    if (m_parent && m_parent->m_handle)
        m_parent->m_handle->GetBounds(x, y, width, height);
    else
        m_handle->GetDisplayBounds(x, y, width, height);
    // A 400x300 window over a parent at (100, 50) of 800x600 lands at (100 + 200, 50 + 150) =
    // (300, 200). A window larger than the parent gets a negative offset and overhangs evenly on
    // both sides.
    m_handle->SetBounds(x + (width - m_width) / 2, y + (height - m_height) / 2, m_width, m_height);
}

void Window::Focus()
{
    if (m_handle) m_handle->Focus();
}

bool Window::AddEventListener(EventListener* listener)
{
    // Each listener is held once, so an event reaches it once and a single removal is enough. The
    // pointers are not owned.
    if (std::find(m_eventListeners.begin(), m_eventListeners.end(), listener) != m_eventListeners.end()) {
        TESS_LOG(2, kWindowSource, "false") << "listener already registered";
        return false;
    }
    m_eventListeners.push_back(listener);
    return true;
}

void Window::RemoveEventListener(EventListener* listener)
{
    auto it = std::find(m_eventListeners.begin(), m_eventListeners.end(), listener);
    if (it == m_eventListeners.end()) {
        TESS_LOG(2, kWindowSource, "false") << "listener doesn't exist";
        return;
    }
    m_eventListeners.erase(it);
}

int32_t Window::StaticWindowProc(void* context, Platform::NativeWindow* handle, const Platform::WindowEvent& event)
{
    auto* window = static_cast<Window*>(context);
    if (!window) return 0;
    // The window's members are read again after this call, so a listener must not delete the
    // Window while handling an event.
    const int32_t result = window->WindowProc(handle, event);
    if (result != 0) return result;
    // Nothing further happens by default for an owned window; an attached
    // one hands the event on to the sink it had before.
    if (!window->m_isOwner && window->m_previousWindowProc)
        return window->m_previousWindowProc(window->m_previousWindowContext, handle, event);
    return 0;
}

int32_t Window::WindowProc(Platform::NativeWindow*, const Platform::WindowEvent& event)
{
    // A copy: a listener may remove itself while it is being told.
    const std::vector<EventListener*> listeners = m_eventListeners;
    // As the copy is walked, a listener removed by another during this pass is still called and
    // must stay alive until it ends; one added now hears the next event.
    for (EventListener* listener : listeners) listener->OnWindowMessage(this, event);

    using Platform::WindowEventKind;
    switch (event.kind) {
    case WindowEventKind::Destroy:
        // Returning 0 lets StaticWindowProc pass the event to the attached window's earlier sink.
        // Only an owned window's end posts the quit message, and its 1 marks the event as handled.
        if (!m_isOwner) return 0;
        Platform::PostQuitMessage(0);
        return 1;
    case WindowEventKind::Size:
        // Any other size type, a restore included, makes the window count as visible again.
        m_isVisible = event.sizeType != Platform::SizeType::Minimised && event.sizeType != Platform::SizeType::Hidden;
        return 0;
    case WindowEventKind::Activate:
        m_isActive = event.value != 0;
        return 0;
    default:
        return 0;
    }
}

} // namespace Tessarine::Core
