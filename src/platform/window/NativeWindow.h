#pragma once
// A window of the platform's window system: an SDL2 window when there is a
// display, a null window (no pixels, events only from PostWindowEvent) when
// there is none. Created through CreateNativeWindow (WindowSystem.h).
//
// Each window has an id that events carry, and one event sink: the
// function, with its context, that DispatchWindowEvent calls for the
// window's events. Sizes are client sizes; positions are desktop pixels.

#include <cstdint>
#include <string>

namespace Tessarine::Platform {

struct WindowEvent;

// Style bits of a native window.
constexpr uint32_t kStyleVisible = 1;
constexpr uint32_t kStyleCaption = 2;       // title bar and frame
constexpr uint32_t kStyleSystemMenu = 4;
constexpr uint32_t kStyleMinMaxBoxes = 8;
constexpr uint32_t kStyleSizingBorder = 16; // the user may resize it
constexpr uint32_t kStyleChild = 0x40000000u;
constexpr uint32_t kStylePopup = 0x80000000u;

class NativeWindow;

struct NativeWindowDesc {
    std::string title;
    int32_t x = 0; // relative to the parent's position when there is one
    int32_t y = 0;
    int32_t width = 0;
    int32_t height = 0;
    uint32_t style = 0;
    NativeWindow* parent = nullptr;
};

class NativeWindow {
public:
    using EventSink = int32_t (*)(void* context, NativeWindow* window, const WindowEvent& event);

    virtual ~NativeWindow();

    NativeWindow(const NativeWindow&) = delete;
    NativeWindow& operator=(const NativeWindow&) = delete;

    uint32_t GetId() const { return m_id; }
    // The window with that id, or null.
    static NativeWindow* FromId(uint32_t id);

    void SetEventSink(EventSink sink, void* context)
    {
        m_sink = sink;
        m_sinkContext = context;
    }
    EventSink GetEventSink() const { return m_sink; }
    void* GetEventSinkContext() const { return m_sinkContext; }
    // The sink's result, 0 without a sink.
    int32_t Dispatch(const WindowEvent& event);

    virtual bool IsNull() const = 0;
    virtual void Show() = 0;
    virtual void SetStyle(uint32_t style) = 0;
    virtual uint32_t GetStyle() const = 0;
    virtual void SetBounds(int32_t x, int32_t y, int32_t width, int32_t height) = 0;
    virtual void GetBounds(int32_t& x, int32_t& y, int32_t& width, int32_t& height) const = 0;
    // The desktop rectangle of the display the window is on.
    virtual void GetDisplayBounds(int32_t& x, int32_t& y, int32_t& width, int32_t& height) const = 0;
    // Raises the window and gives it the keyboard focus.
    virtual void Focus() = 0;
    // The SDL_Window* (made with SDL_WINDOW_OPENGL) that the GPU layer's
    // device and swap chains present to; null for a null window.
    virtual void* GetSdlWindow() const { return nullptr; }

protected:
    explicit NativeWindow(uint32_t id);

private:
    uint32_t m_id;
    EventSink m_sink = nullptr;
    void* m_sinkContext = nullptr;
};

} // namespace Tessarine::Platform
