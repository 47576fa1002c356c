#pragma once
// One window that the render device draws into, over a platform window
// (an SDL2 window with a display, a null window without one). It keeps the
// flags the main loop and the device read (visible, active, full screen,
// owner) and passes every window event to its listeners, in registration
// order, before its own handling.
//
// Style flags of Create: 1 visible, 2 title bar, 4 system menu, 8 minimise
// and maximise boxes, 16 sizing border, 32 full screen (bits 1 to 4 are
// then ignored). A window with a parent is a child window, one without a
// popup. The player creates its window with 1.
//
// Closing (the user asks to close the window) reaches the listeners as a
// Destroy event; on a window this object created it posts the quit event
// (exit code 0). Main thread only.

#include "core/system/RefCounter.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Tessarine::Platform {
class NativeWindow;
struct WindowEvent;
} // namespace Tessarine::Platform

namespace Tessarine::Core {

class Window : public RefCounter {
public:
    class EventListener {
    public:
        // The result is not used: every event goes on to the window's own
        // handling.
        virtual int32_t OnWindowMessage(Window* window, const Platform::WindowEvent& event) = 0;

    protected:
        ~EventListener() = default;
    };

    static constexpr uint32_t kStyleVisible = 1;
    static constexpr uint32_t kStyleCaption = 2;
    static constexpr uint32_t kStyleSystemMenu = 4;
    static constexpr uint32_t kStyleMinMaxBoxes = 8;
    static constexpr uint32_t kStyleSizingBorder = 16;
    static constexpr uint32_t kStyleFullscreen = 32;

    Window() = default;
    ~Window() override;

    virtual int32_t WindowProc(Platform::NativeWindow* handle, const Platform::WindowEvent& event);

    // Creates the platform window with the given client size at (x, y)
    // (relative to the parent's position when there is one) and shows it.
    bool Create(int32_t width, int32_t height, const char* title, uint32_t flags, Window* parent, int32_t x,
                int32_t y);
    // Wraps a platform window made elsewhere. With subclass set the window's
    // events come here first and go on to its previous sink.
    bool Attach(Platform::NativeWindow* handle, bool subclass);
    void Close();

    void SetFullscreen(bool on);
    bool ToggleFullscreen();
    // Centres the window on its parent (the display when it has none) with
    // the stored width and height.
    void CentreOnParent();
    void Focus();

    bool AddEventListener(EventListener* listener);
    void RemoveEventListener(EventListener* listener);

    // The event sink that all windows of this class install on their
    // platform window.
    static int32_t StaticWindowProc(void* context, Platform::NativeWindow* handle, const Platform::WindowEvent& event);

    Platform::NativeWindow* GetHandle() const { return m_handle; }
    int32_t GetWidth() const { return m_width; }
    int32_t GetHeight() const { return m_height; }
    // The top-left corner used by the full-screen style (the render device
    // stores its display's origin here).
    void SetFullscreenPosition(int32_t x, int32_t y)
    {
        m_fullscreenX = x;
        m_fullscreenY = y;
    }
    int32_t GetFullscreenX() const { return m_fullscreenX; }
    int32_t GetFullscreenY() const { return m_fullscreenY; }
    bool IsOwner() const { return m_isOwner; }
    bool IsVisible() const { return m_isVisible; }
    bool IsActive() const { return m_isActive; }
    bool IsFullscreen() const { return m_isFullscreen; }
    uint32_t GetWindowStyle() const { return m_windowStyle; }
    Window* GetParent() const { return m_parent; }
    size_t GetEventListenerCount() const { return m_eventListeners.size(); }

    // The sink an attached, subclassed window had before (with its context).
    using PreviousWindowProc = int32_t (*)(void* context, Platform::NativeWindow* handle,
                                           const Platform::WindowEvent& event);
    PreviousWindowProc GetPreviousWindowProc() const { return m_previousWindowProc; }

private:
    Platform::NativeWindow* m_handle = nullptr;
    int32_t m_width = 0;
    int32_t m_height = 0;
    int32_t m_fullscreenX = 0;
    int32_t m_fullscreenY = 0;
    bool m_isOwner = false;
    bool m_isVisible = false;
    bool m_isActive = false;
    std::vector<EventListener*> m_eventListeners;
    uint32_t m_windowStyle = 0;
    bool m_isFullscreen = false;
    PreviousWindowProc m_previousWindowProc = nullptr;
    void* m_previousWindowContext = nullptr;
    Window* m_parent = nullptr;
};

} // namespace Tessarine::Core
