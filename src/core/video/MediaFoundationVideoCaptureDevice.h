#pragma once
// An open Media Foundation capture device: its source reader delivers
// frames on the capture system's thread. Closing asks the reader to stop
// and waits (bounded) for its closed event, then ends the reader and stops
// and shuts down the media source whatever the wait gave.

#include "platform/os/Event.h"

#include <cstdint>
#include <memory>

namespace Tessarine::TessarineVideo {

// The reader and media source of one device, as the capture system gives them.
class CaptureSourceReader {
public:
    virtual ~CaptureSourceReader() = default;
    // Asks the reader to stop; false when the request fails. The device's
    // OnReaderStopped is called once it has stopped.
    virtual bool RequestStop() = 0;
    virtual void End() = 0;
    virtual void StopSource() = 0;
    virtual void ShutdownSource() = 0;
};

class MediaFoundationVideoCaptureDevice {
public:
    static constexpr uint32_t kCloseTimeoutMs = 5000;

    explicit MediaFoundationVideoCaptureDevice(std::unique_ptr<CaptureSourceReader> reader,
                                               uint32_t closeTimeoutMs = kCloseTimeoutMs);
    ~MediaFoundationVideoCaptureDevice();
    MediaFoundationVideoCaptureDevice(const MediaFoundationVideoCaptureDevice&) = delete;
    MediaFoundationVideoCaptureDevice& operator=(const MediaFoundationVideoCaptureDevice&) = delete;

    // Reader thread: the reader has stopped (the closed event).
    void OnReaderStopped() { m_closed.Set(); }
    // False when the stop request failed or the reader did not stop in
    // time ("VIDEO CAPTURE DEVICE: Video device cannot be closed."). The
    // reader and source are ended either way; a second close does nothing.
    bool Close();

private:
    std::unique_ptr<CaptureSourceReader> m_reader;
    uint32_t m_closeTimeoutMs;
    Platform::Event m_closed{true};
};

} // namespace Tessarine::TessarineVideo
