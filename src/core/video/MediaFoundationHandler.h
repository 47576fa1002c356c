#pragma once
// The Media Foundation capture handler: the started flag, the capture
// devices and their formats, the open capture device and the capture
// texture its frames go to. The render device owns at most one capture
// handler. The texture on the device comes from CreateCaptureTexture.

#include <cstdint>
#include <string>
#include <vector>

namespace Tessarine::TessarineVideo {

class MediaFoundationCaptureTexture;
class MediaFoundationVideoCaptureDevice;

struct CaptureFormatDescription {
    std::wstring m_name;
    std::wstring m_subtype;
    std::wstring m_frameRate;
    uint32_t m_width = 0;
    uint32_t m_height = 0;
};

struct CaptureDeviceDescription {
    std::wstring m_name;
    std::wstring m_symbolicLink;
    std::vector<CaptureFormatDescription> m_formats;
    uint32_t m_width = 0; // the chosen frame size
    uint32_t m_height = 0;
};

class MediaFoundationHandler {
public:
    MediaFoundationHandler() = default;
    // Releases what is still held.
    virtual ~MediaFoundationHandler();
    MediaFoundationHandler(const MediaFoundationHandler&) = delete;
    MediaFoundationHandler& operator=(const MediaFoundationHandler&) = delete;

    // A texture of the device's frame size that the handler keeps (one
    // reference) and hands out (one more); none here.
    virtual MediaFoundationCaptureTexture* CreateCaptureTexture(const CaptureDeviceDescription&) { return nullptr; }

    // Starts Media Foundation and opens the named device; without a Media
    // Foundation runtime it says the MediaFoundation notice (once a process)
    // and answers false.
    bool Start(const std::string& deviceName);
    // Closes and deletes the capture device, releases the capture texture
    // and shuts Media Foundation down when it was started.
    void Release();

    // Takes over the device (closing an earlier one).
    void SetCaptureDevice(MediaFoundationVideoCaptureDevice* device);
    bool IsStarted() const { return m_started; }
    std::vector<CaptureDeviceDescription>& GetDevices() { return m_devices; }
    MediaFoundationVideoCaptureDevice* GetCaptureDevice() const { return m_captureDevice; }
    MediaFoundationCaptureTexture* GetCaptureTexture() const { return m_captureTexture; }

protected:
    void CloseCaptureDevice();

    bool m_started = false;
    std::vector<CaptureDeviceDescription> m_devices;
    MediaFoundationVideoCaptureDevice* m_captureDevice = nullptr;
    MediaFoundationCaptureTexture* m_captureTexture = nullptr;
};

} // namespace Tessarine::TessarineVideo
