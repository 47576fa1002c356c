#include "fwd/geometry/DesktopCapture.h"

#include "core/system/LogMessage.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstring>
#include <map>
#include <new>

namespace Tessarine::Fwd {

namespace {

const char* const kDesktopCaptureSource = "Fwd\\DesktopCapture";
constexpr uint32_t kMaxScreenSide = 16384;

// X errors raised while the handler is installed are counted instead of
// ending the program (the default handler's answer to a window that
// vanished between two requests).
int g_xErrors = 0;
int CountXError(Display*, XErrorEvent*)
{
    ++g_xErrors;
    return 0;
}

class LocalXErrors {
public:
    explicit LocalXErrors(Display* display) : m_display(display)
    {
        XSync(m_display, False);
        g_xErrors = 0;
        m_previous = XSetErrorHandler(&CountXError);
    }
    ~LocalXErrors()
    {
        XSync(m_display, False);
        XSetErrorHandler(m_previous);
    }
    // Whether a request since the last call failed.
    bool Failed()
    {
        XSync(m_display, False);
        const bool failed = g_xErrors != 0;
        g_xErrors = 0;
        return failed;
    }

private:
    Display* m_display;
    XErrorHandler m_previous = nullptr;
};

// The window's rectangle on the screen, its mapped state and name; false
// when the window is gone.
bool DescribeWindow(Display* display, Window window, LocalXErrors& errors, DesktopWindow& out)
{
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(display, window, &attributes) || errors.Failed()) return false;
    int x = 0, y = 0;
    Window child = 0;
    if (!XTranslateCoordinates(display, window, attributes.root, 0, 0, &x, &y, &child) || errors.Failed())
        return false;
    out.m_rect = {x, y, x + attributes.width, y + attributes.height};
    out.m_viewable = attributes.map_state == IsViewable;
    char* name = nullptr;
    if (XFetchName(display, window, &name) && name) {
        out.m_name.assign(name, strnlen(name, 1023));
        XFree(name);
    }
    errors.Failed();
    return true;
}

void ListBelow(Display* display, Window window, LocalXErrors& errors, std::vector<DesktopWindow>& out)
{
    Window root = 0, parentWindow = 0, *children = nullptr;
    unsigned int count = 0;
    const Status listed = XQueryTree(display, window, &root, &parentWindow, &children, &count);
    if (errors.Failed() || !listed) {
        if (children) XFree(children);
        return;
    }
    // The server lists children bottom first.
    for (unsigned int i = count; i-- > 0;) {
        DesktopWindow described;
        if (!DescribeWindow(display, children[i], errors, described)) continue;
        described.m_id = children[i];
        described.m_parentId = window;
        ListBelow(display, children[i], errors, out);
        out.push_back(std::move(described));
    }
    if (children) XFree(children);
}

} // namespace

std::vector<DesktopWindow> ListDesktopWindows(void* display, unsigned long window)
{
    std::vector<DesktopWindow> out;
    auto* x = static_cast<Display*>(display);
    if (!x) return out;
    LocalXErrors errors(x);
    ListBelow(x, Window(window), errors, out);
    // Parents follow their descendants, so every parent's place is known now.
    std::map<unsigned long, int32_t> places;
    for (size_t i = 0; i < out.size(); ++i) places[out[i].m_id] = int32_t(i);
    for (DesktopWindow& w : out) {
        const auto found = places.find(w.m_parentId);
        w.m_parent = found == places.end() ? -1 : found->second;
    }
    return out;
}

bool CaptureDesktopSnapshot(DesktopSnapshot& snapshot)
{
    static bool s_reported = false;
    snapshot = DesktopSnapshot();
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        if (!s_reported)
            TESS_LOG(Core::LogLevel::Warning, kDesktopCaptureSource, "display") << "desktop capture not available: no X display";
        s_reported = true;
        return false;
    }
    const Window root = DefaultRootWindow(display);
    snapshot.m_windows = ListDesktopWindows(display, root);

    XWindowAttributes attributes;
    bool ok = XGetWindowAttributes(display, root, &attributes) != 0;
    const uint32_t width = ok ? uint32_t(attributes.width) : 0, height = ok ? uint32_t(attributes.height) : 0;
    if (ok && width > 2 && height > 2 && width <= kMaxScreenSide && height <= kMaxScreenSide) {
        XImage* image = XGetImage(display, root, 0, 0, width, height, AllPlanes, ZPixmap);
        if (!image) {
            TESS_LOG(Core::LogLevel::Warning, kDesktopCaptureSource, "image") << "unable to read the screen";
            ok = false;
        } else {
            std::vector<uint32_t> pixels;
            try {
                pixels.assign(size_t(width) * height, 0u);
            } catch (const std::bad_alloc&) {
                TESS_LOG(Core::LogLevel::Error, kDesktopCaptureSource, "memory")
                    << "unable to allocate the image of a " << width << " x " << height << " screen";
                XDestroyImage(image);
                XCloseDisplay(display);
                return false;
            }
            const auto channel = [](unsigned long pixel, unsigned long mask) {
                if (!mask) return 0u;
                int shift = 0;
                while (!((mask >> shift) & 1)) ++shift;
                unsigned long value = (pixel & mask) >> shift, top = mask >> shift;
                return uint32_t(top ? value * 255 / top : 0);
            };
            for (uint32_t y = 0; y < height; ++y) {
                uint32_t* row = &pixels[size_t(height - 1 - y) * width];
                for (uint32_t x = 0; x < width; ++x) {
                    const unsigned long p = XGetPixel(image, int(x), int(y));
                    row[x] = channel(p, image->red_mask) << 16 | channel(p, image->green_mask) << 8 |
                             channel(p, image->blue_mask);
                }
            }
            XDestroyImage(image);
            snapshot.m_pixels = std::move(pixels);
            snapshot.m_width = width;
            snapshot.m_height = height;
        }
    }
    XCloseDisplay(display);
    return ok;
}

} // namespace Tessarine::Fwd
