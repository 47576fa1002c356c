#pragma once
// The GPU side of the RealSense 2 network streams: per stream (up to 16) a
// shader-visible R16_UINT depth texture fed through two staging textures.
// One handler per process; without a streaming manager it does nothing.
// Render thread only.

#include "core/renderer/RenderDeviceListener.h"

#include <cstdint>

namespace Tessarine::D3D11 {

class Texture;

class Realsense2StreamerHandler : public Core::RenderDeviceListener {
public:
    static constexpr uint32_t kMaxStreams = 16;
    static constexpr uint32_t kRingSize = 2;
    static Realsense2StreamerHandler* m_instance;

    // Asks the streaming manager to load its library, registers with the
    // render device and becomes the instance (logging "m_instance == 0" when
    // it replaces another).
    Realsense2StreamerHandler();
    // Clears the instance only when it is this handler ("m_instance == this"
    // is logged otherwise, and the other handler stays the instance).
    ~Realsense2StreamerHandler() override;
    Realsense2StreamerHandler(const Realsense2StreamerHandler&) = delete;
    Realsense2StreamerHandler& operator=(const Realsense2StreamerHandler&) = delete;

    virtual void Initialise() {}
    virtual void UpdateAll();
    virtual void Update(uint32_t index);

    bool OnLostDevice() override { return true; }
    bool OnResetDevice() override { return true; }

    // Null / false for an index past the limit.
    Texture* GetDepthTexture(uint32_t index) const;
    bool IsActive(uint32_t index) const;
    uint32_t GetRingIndex(uint32_t index) const;

private:
    struct StreamTextures {
        Texture* m_depth = nullptr;
        Texture* m_staging[kRingSize] = {nullptr, nullptr};
        uint32_t m_ringIndex = 0;
        bool m_active = false;
    };
    StreamTextures m_streams[kMaxStreams];
};

} // namespace Tessarine::D3D11
