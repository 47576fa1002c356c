#pragma once
// The GPU side of first-generation Kinect sensors: per device (up to 8) an
// R16_UINT depth texture fed through four staging textures and a
// CPU-writable R8G8B8A8 colour texture the device writes directly. Its base
// also carries the skeleton sensors the skeleton nodes read. One handler per
// process; without a Kinect manager (no runtime) the devices are not
// available and nothing happens. Render thread only.

#include "core/system/BaseKinectHandler.h"
#include "d3d11/SingleDeviceHandler.h"
#include "d3d11/StagedTexture.h"

#include <cstdint>

namespace Tessarine::D3D11 {

class Texture;

class KinectHandler : public Core::BaseKinectHandler, public SingleDeviceHandler<KinectHandler> {
public:
    static constexpr uint32_t kMaxDevices = 8;
    static constexpr uint32_t kRingSize = 4;
    using SingleDeviceHandler<KinectHandler>::m_instance;

    KinectHandler();
    ~KinectHandler() override;

    // Logs once when no Kinect runtime is present.
    virtual void Initialise();
    virtual void UpdateAll();
    virtual void Update(uint32_t index);

    // Null / false for an index past the limit.
    Texture* GetDepthTexture(uint32_t index) const;
    Texture* GetColourTexture(uint32_t index) const;
    bool IsActive(uint32_t index) const;
    uint32_t GetRingIndex(uint32_t index) const;

private:
    struct DeviceTextures {
        StagedTexture m_depth;
        Texture* m_colour = nullptr;
        bool m_active = false;
    };
    DeviceTextures m_devices[kMaxDevices];
};

} // namespace Tessarine::D3D11
