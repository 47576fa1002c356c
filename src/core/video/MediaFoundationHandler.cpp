#include "core/video/MediaFoundationHandler.h"

#include "core/system/LogMessage.h"
#include "core/system/NotAvailableNotice.h"
#include "core/video/CaptureRuntime.h"
#include "core/video/MediaFoundationCaptureTexture.h"
#include "core/video/MediaFoundationVideoCaptureDevice.h"

namespace Tessarine::TessarineVideo {

namespace {
constexpr const char* kMediaFoundationHandlerSource = "MediaFoundationHandler";
} // namespace

MediaFoundationRuntime* MediaFoundationRuntime::m_instance = nullptr;

MediaFoundationHandler::~MediaFoundationHandler() { Release(); }

bool MediaFoundationHandler::Start(const std::string& deviceName)
{
    MediaFoundationRuntime* runtime = MediaFoundationRuntime::m_instance;
    if (!runtime) {
        Core::SayNotAvailableOnce(Core::NotAvailable::MediaFoundation);
        return false;
    }
    if (!m_started) m_started = runtime->Startup();
    return m_started && runtime->OpenDevice(*this, deviceName);
}

void MediaFoundationHandler::CloseCaptureDevice()
{
    if (!m_captureDevice) return;
    m_captureDevice->Close();
    delete m_captureDevice;
    m_captureDevice = nullptr;
}

void MediaFoundationHandler::SetCaptureDevice(MediaFoundationVideoCaptureDevice* device)
{
    if (device == m_captureDevice) return;
    CloseCaptureDevice();
    m_captureDevice = device;
}

void MediaFoundationHandler::Release()
{
    CloseCaptureDevice();
    if (m_captureTexture) m_captureTexture->Release();
    m_captureTexture = nullptr;
    if (m_started) {
        MediaFoundationRuntime* runtime = MediaFoundationRuntime::m_instance;
        if (!runtime || !runtime->Shutdown())
            TESS_LOG(Core::LogLevel::Warning, kMediaFoundationHandlerSource, "") << "MediaFoundation : Shutdown failed";
    }
    m_started = false;
}

} // namespace Tessarine::TessarineVideo
