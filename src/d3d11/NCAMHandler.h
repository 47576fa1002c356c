#pragma once
// The GPU side of NCAM camera tracking: slots for three textures, each with
// a ring of four staging textures. Nothing fills them yet; the render device
// calls the per-frame step at the start of every frame. One handler per
// process. Render thread only.

#include "core/system/DeviceHandlerBases.h"
#include "d3d11/SingleDeviceHandler.h"
#include "d3d11/StagedTexture.h"

namespace Tessarine::D3D11 {

class NCAMHandler : public Core::BaseNCAMHandler, public SingleDeviceHandler<NCAMHandler> {
public:
    static constexpr uint32_t kTextureSlots = 3;
    // The slots: the live colour image, its depth image (view-space
    // distances in red) and the lens-distortion map.
    static constexpr uint32_t kColourSlot = 0;
    static constexpr uint32_t kDepthSlot = 1;
    static constexpr uint32_t kDistortionSlot = 2;

    NCAMHandler();
    ~NCAMHandler() override = default;

    // Start of every frame.
    virtual void Update() {}
    virtual void Reserved() {}

    Texture* GetTexture(uint32_t slot) const { return slot < kTextureSlots ? m_textures[slot].GetTexture() : nullptr; }
    // The slot's texture for the producer that creates and fills it; null
    // outside the slots.
    StagedTexture* GetStagedTexture(uint32_t slot) { return slot < kTextureSlots ? &m_textures[slot] : nullptr; }

private:
    StagedTexture m_textures[kTextureSlots];
};

} // namespace Tessarine::D3D11
