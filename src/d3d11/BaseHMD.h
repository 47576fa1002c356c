#pragma once
// The head-mounted display outputs of the render device (the Oculus output,
// the OpenVR placeholder): the engine's headset interface plus the mirror
// texture and the four operations the device drives (initialise, connect,
// shut down, submit a frame). The device creates an output with CreateHMD,
// which answers 1 when Initialise fails and 2 when Connect fails.
// Reference-counted; main thread only.

#include "core/renderer/BaseHMD.h"

#include <cstdint>
#include <string>

namespace Tessarine::D3D11 {

class Texture;

class BaseHMD : public Core::BaseHMD {
public:
    BaseHMD() = default;
    // Releases the mirror texture.
    ~BaseHMD() override;

    virtual bool Initialise() = 0;
    virtual bool Connect() = 0;
    virtual void Shutdown() = 0;
    // Shows the frame (both eyes side by side) on the headset.
    virtual bool SubmitFrame(Texture* frame) = 0;

    Texture* GetMirrorTexture() const { return m_mirrorTexture; }
    const std::string& GetDeviceName() const { return m_deviceName; }
    uint32_t GetEyeWidth() const { return m_eyeWidth; }
    uint32_t GetEyeHeight() const { return m_eyeHeight; }
    // Both eyes side by side.
    uint32_t GetRenderTargetWidth() const { return m_renderTargetWidth; }
    uint32_t GetRenderTargetHeight() const { return m_renderTargetHeight; }
    uint32_t GetAudioDeviceId() const { return m_audioDeviceId; }
    bool IsMounted() const { return m_mounted; }
    bool ShouldQuit() const { return m_shouldQuit; }
    bool IsVisible() const { return m_visible; }
    uint32_t GetHeadPositionCount() const { return m_headPositionCount; }
    uint32_t GetUpdateCounter() const { return m_updateCounter; }
    // Records 0 and 1 the left and right hand controllers, 10 the remote.
    const Core::BaseHMDDeviceRecord& GetDeviceRecord(int index) const { return m_devices[index]; }

protected:
    Texture* m_mirrorTexture = nullptr;
};

} // namespace Tessarine::D3D11
