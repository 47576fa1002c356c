#include "core/video/DirectShowHandler.h"

#include "core/system/LogMessage.h"
#include "core/system/NotAvailableNotice.h"
#include "core/video/CaptureGraph.h"
#include "core/video/CaptureRuntime.h"
#include "core/video/TransformVideoFilter.h"

namespace Tessarine::TessarineVideo {

namespace {
constexpr const char* kSource = "DirectShowHandler";

template <class Object>
void ReleaseObject(Object*& object)
{
    if (object) object->Release();
    object = nullptr;
}
} // namespace

DirectShowRuntime* DirectShowRuntime::m_instance = nullptr;

DirectShowHandler::~DirectShowHandler()
{
    Release();
    ReleaseObject(m_events);
    ReleaseObject(m_owner);
}

bool DirectShowHandler::Start(const std::string& deviceName)
{
    DirectShowRuntime* runtime = DirectShowRuntime::m_instance;
    if (!runtime) {
        Core::SayNotAvailableOnce(Core::NotAvailable::DirectShow);
        return false;
    }
    return runtime->BuildCaptureGraph(*this, deviceName);
}

void DirectShowHandler::AttachGraph(const CaptureGraphParts& parts, TextureTransformVideoFilter* filter)
{
    Release();
    ReleaseObject(m_events);
    ReleaseObject(m_owner);
    m_owner = parts.m_owner;
    m_filterGraph = parts.m_filterGraph;
    m_captureGraphBuilder = parts.m_captureGraphBuilder;
    for (int i = 0; i < 3; ++i) m_graphInterfaces[i] = parts.m_graphInterfaces[i];
    m_mediaControl = parts.m_mediaControl;
    m_events = parts.m_events;
    m_filter = filter;
}

void DirectShowHandler::Release()
{
    if (m_mediaControl) m_mediaControl->Pause();
    for (DeviceEntry& device : m_devices) {
        if (!device.m_filter) continue;
        device.m_filter->Pause();
        ReleaseObject(device.m_filter);
    }
    if (m_mediaControl && m_mediaControl->IsReady()) m_mediaControl->Stop();
    if (m_filter) m_filter->ReleaseTextures();
    m_running = false;
    m_graphState = 0;
    for (CaptureGraphObject*& object : m_graphInterfaces) ReleaseObject(object);
    ReleaseObject(m_mediaControl);
    if (m_filter) {
        if (m_filterGraph) m_filterGraph->RemoveFilter(m_filter);
        m_filter->Release();
        m_filter = nullptr;
    }
    if (m_captureGraphBuilder) {
        const uint32_t refs = m_captureGraphBuilder->Release();
        m_captureGraphBuilder = nullptr;
        if (refs != 0) TESS_LOG(Core::LogLevel::Error, kSource, "refs == 0") << "Error: CaptureGraph not released - leak";
    }
    if (m_filterGraph) {
        const uint32_t refs = m_filterGraph->Release();
        m_filterGraph = nullptr;
        if (refs != 0) TESS_LOG(Core::LogLevel::Error, kSource, "refs == 0") << "Error: FilterGraph not released - leak";
    }
    m_devices.clear();
    for (FormatEntry& format : m_formats) ReleaseObject(format.m_object);
    m_formats.clear();
    m_formatState = 0;
}

} // namespace Tessarine::TessarineVideo
