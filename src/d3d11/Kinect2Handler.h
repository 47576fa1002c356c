#pragma once
// The GPU side of the second-generation Kinect (device 0 only): an R16_UINT
// depth texture, an R8G8B8A8 colour texture and an R32G32_FLOAT
// colour-to-depth mapping, each fed through four staging textures. With the
// device's colour off the colour texture is opaque white and the mapping
// zero. One handler per process; without a Kinect 2 manager (no runtime)
// nothing happens. Render thread only.

#include "core/system/DeviceHandlerBases.h"
#include "d3d11/SingleDeviceHandler.h"
#include "d3d11/StagedTexture.h"

#include <cstdint>

namespace Tessarine::D3D11 {

class Texture;

class Kinect2Handler : public Core::BaseKinect2Handler, public SingleDeviceHandler<Kinect2Handler> {
public:
    static constexpr uint32_t kMaxDevices = 1;
    static constexpr uint32_t kRingSize = 4;

    Kinect2Handler();
    ~Kinect2Handler() override = default;

    // Logs once when no Kinect 2 runtime is present.
    virtual void Initialise();
    virtual void UpdateAll();
    virtual void Update(uint32_t index);

    // Null / false for an index past the limit.
    Texture* GetDepthTexture(uint32_t index) const;
    Texture* GetColourTexture(uint32_t index) const;
    Texture* GetMappingTexture(uint32_t index) const;
    bool IsActive(uint32_t index) const;
    uint32_t GetRingIndex(uint32_t index) const;

private:
    StagedTexture m_depth;
    StagedTexture m_colour;
    StagedTexture m_mapping;
    bool m_active = false;
};

} // namespace Tessarine::D3D11
