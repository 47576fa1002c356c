#include "core/video/MediaFoundationVideoCaptureDevice.h"

#include "core/system/LogMessage.h"

namespace Tessarine::TessarineVideo {

MediaFoundationVideoCaptureDevice::MediaFoundationVideoCaptureDevice(std::unique_ptr<CaptureSourceReader> reader,
                                                                     uint32_t closeTimeoutMs)
    : m_reader(std::move(reader)), m_closeTimeoutMs(closeTimeoutMs)
{
}

MediaFoundationVideoCaptureDevice::~MediaFoundationVideoCaptureDevice() { Close(); }

bool MediaFoundationVideoCaptureDevice::Close()
{
    if (!m_reader) return true;
    bool closed = m_reader->RequestStop();
    if (closed && !m_closed.Wait(m_closeTimeoutMs)) {
        TESS_LOG(Core::LogLevel::Warning, "MediaFoundationVideoCaptureDevice", "")
            << "VIDEO CAPTURE DEVICE: Video device cannot be closed.";
        closed = false;
    }
    m_reader->End();
    m_reader->StopSource();
    m_reader->ShutdownSource();
    m_reader.reset();
    return closed;
}

} // namespace Tessarine::TessarineVideo
