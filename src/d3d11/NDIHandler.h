#pragma once
// The NDI handler on the device: moves frames between GPU textures and the
// buffers the NDI layer sends or fills, through a pool of texture sets reused
// by size and format. With the inert binding no sender or receiver ever
// exists, so nothing is read back or uploaded. Render thread only.

#include "core/renderer/NDIHandler.h"
#include "platform/gpu/GpuTypes.h"

namespace Tessarine::D3D11 {

class NDITexture;
class RenderTarget;

class NDIHandler : public Core::NDIHandler {
public:
    NDIHandler() = default;
    ~NDIHandler() override;

    // End of frame: sends the output under the sender name (the default one
    // when empty); nothing happens without a sender.
    void SendFrame(RenderTarget* target);
    // Start of frame: uploads each receiver's current frame once.
    void UpdateReceivers();
    // The first pooled set not in use of exactly this size and format, else a
    // new one added to the pool.
    NDITexture* GetTextureSet(uint32_t width, uint32_t height, Platform::Gpu::Format format);
    int32_t GetPoolSize() const { return m_pool.GetCount(); }

private:
    DynamicArray<NDITexture*> m_pool;
};

} // namespace Tessarine::D3D11
