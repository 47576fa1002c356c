#pragma once
// The DirectShow capture handler: the capture graph (filter graph, capture
// graph builder, three further graph interfaces, media control), the
// capture devices' filters, the formats offered and the texture transform
// filter in the graph. The capture system that builds the graph fills these
// through AttachGraph; the filter on the device comes from CreateFilter.
// The render device owns at most one capture handler.

#include <cstdint>
#include <string>
#include <vector>

namespace Tessarine::TessarineVideo {

class CaptureDeviceFilter;
class CaptureFilterGraph;
class CaptureGraphObject;
class CaptureMediaControl;
class TextureTransformVideoFilter;

struct CaptureGraphParts {
    CaptureGraphObject* m_owner = nullptr; // released at destruction
    CaptureFilterGraph* m_filterGraph = nullptr;
    CaptureGraphObject* m_captureGraphBuilder = nullptr;
    CaptureGraphObject* m_graphInterfaces[3] = {nullptr, nullptr, nullptr};
    CaptureMediaControl* m_mediaControl = nullptr;
    CaptureGraphObject* m_events = nullptr; // released at destruction
};

class DirectShowHandler {
public:
    struct DeviceEntry {
        CaptureDeviceFilter* m_filter = nullptr;
    };
    struct FormatEntry {
        std::wstring m_name;
        CaptureGraphObject* m_object = nullptr;
    };

    DirectShowHandler() = default;
    // Releases the graph and frees both lists.
    virtual ~DirectShowHandler();
    DirectShowHandler(const DirectShowHandler&) = delete;
    DirectShowHandler& operator=(const DirectShowHandler&) = delete;

    // The texture transform filter for the graph (one reference for the
    // caller). The name is not used.
    virtual TextureTransformVideoFilter* CreateFilter(const wchar_t* name, CaptureGraphObject* outer) = 0;

    // Builds the named device's capture graph; without DirectShow it says
    // the DirectShow notice (once a process) and answers false.
    bool Start(const std::string& deviceName);
    // Stops the graph and releases everything it holds (see the .cpp for
    // the order); the handler can be deleted afterwards.
    void Release();

    // Takes over the graph objects (one reference each) and the filter.
    void AttachGraph(const CaptureGraphParts& parts, TextureTransformVideoFilter* filter);
    void AddDevice(CaptureDeviceFilter* filter) { m_devices.push_back({filter}); }
    void AddFormat(const std::wstring& name, CaptureGraphObject* object) { m_formats.push_back({name, object}); }

    TextureTransformVideoFilter* GetFilter() const { return m_filter; }
    bool IsRunning() const { return m_running; }
    void SetRunning(bool running) { m_running = running; }
    size_t GetDeviceCount() const { return m_devices.size(); }
    size_t GetFormatCount() const { return m_formats.size(); }

private:
    CaptureGraphObject* m_owner = nullptr;
    CaptureFilterGraph* m_filterGraph = nullptr;
    CaptureGraphObject* m_captureGraphBuilder = nullptr;
    CaptureGraphObject* m_graphInterfaces[3] = {nullptr, nullptr, nullptr};
    CaptureMediaControl* m_mediaControl = nullptr;
    CaptureGraphObject* m_events = nullptr;
    bool m_running = false;
    uint32_t m_graphState = 0;
    std::vector<DeviceEntry> m_devices;
    std::vector<FormatEntry> m_formats;
    uint32_t m_formatState = 0;
    TextureTransformVideoFilter* m_filter = nullptr;
};

} // namespace Tessarine::TessarineVideo
