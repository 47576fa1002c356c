#pragma once
// The GPU side of the RealSense 2 network streams: per stream (up to 16) a
// shader-visible R16_UINT depth texture fed through two staging textures.
// One handler per process; without a streaming manager it does nothing.
// Render thread only.

#include "core/system/DeviceHandlerBases.h"
#include "d3d11/SingleDeviceHandler.h"
#include "d3d11/StagedTexture.h"

#include <cstdint>

namespace Tessarine::D3D11 {

class Texture;

class Realsense2StreamerHandler : public Core::BaseRealsense2StreamerHandler,
                                  public SingleDeviceHandler<Realsense2StreamerHandler> {
public:
    static constexpr uint32_t kMaxStreams = 16;
    static constexpr uint32_t kRingSize = 2;

    // Registers and becomes the instance, then asks the streaming manager
    // to load its library.
    Realsense2StreamerHandler();
    ~Realsense2StreamerHandler() override = default;

    // A stream source asks: says the network-streams notice (once a
    // process) when they are not available (no manager, or its library did
    // not load).
    void ReportIfUnavailable();

    virtual void Initialise() {}
    virtual void UpdateAll();
    virtual void Update(uint32_t index);

    // Null / false for an index past the limit.
    Texture* GetDepthTexture(uint32_t index) const;
    bool IsActive(uint32_t index) const;
    uint32_t GetRingIndex(uint32_t index) const;

private:
    bool m_available = false;
    struct StreamTextures {
        StagedTexture m_depth;
        bool m_active = false;
    };
    StreamTextures m_streams[kMaxStreams];
};

} // namespace Tessarine::D3D11
