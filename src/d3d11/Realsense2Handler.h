#pragma once
// The GPU side of RealSense 2 cameras: per device (up to 6) an R16_UINT
// depth texture and an R8G8B8A8 colour texture, each fed through two
// staging textures; a camera without colour gets an opaque white colour
// texture of its colour size. One handler per process; without a RealSense 2
// manager (no runtime) nothing happens. Render thread only.

#include "core/system/DeviceHandlerBases.h"
#include "d3d11/SingleDeviceHandler.h"
#include "d3d11/StagedTexture.h"

#include <cstdint>

namespace Tessarine::D3D11 {

class Texture;

class Realsense2Handler : public Core::BaseRealsense2Handler, public SingleDeviceHandler<Realsense2Handler> {
public:
    static constexpr uint32_t kMaxDevices = 6;
    static constexpr uint32_t kRingSize = 2;

    Realsense2Handler();
    ~Realsense2Handler() override = default;

    // Logs once when no RealSense 2 runtime is present.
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
        StagedTexture m_colour;
        bool m_active = false;
    };
    DeviceTextures m_devices[kMaxDevices];
};

} // namespace Tessarine::D3D11
