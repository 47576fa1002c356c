#pragma once
// One NDI texture set: a shader-visible texture and a ring of staging
// textures of one size and format. Received frames are written into the
// staging texture at the ring index and copied to the GPU texture once per
// frame by Upload; frames to send are read back from the staging texture the
// previous call filled (one frame of latency, so mapping never waits on the
// GPU). Render thread only.

#include "core/renderer/NDITexture.h"
#include "platform/gpu/GpuTypes.h"

#include <cstdint>

namespace Tessarine::D3D11 {

class RenderTarget;
class Texture;

class NDITexture : public Core::NDITexture {
public:
    static constexpr uint32_t kMaxStaging = 4;

    NDITexture() = default;
    ~NDITexture() override;

    // The GPU texture and two staging textures; logs before and after.
    bool CreateTextures(uint32_t width, uint32_t height, Platform::Gpu::Format format);
    // Receive side: one frame of 32-bit pixels (rows of width x 4 bytes) into
    // the staging texture at the ring index. Ignored without pixels, bytes or
    // textures. Always true.
    bool UpdateTexture(const void* pixels, uint32_t byteCount) override;
    // Receive side, once per frame: copies a pending frame to the GPU texture,
    // then advances the ring.
    void Upload();
    // Send side: converts the staging texture at the ring index into
    // destination (red and blue swapped), then copies the render target into
    // the next staging texture.
    void ReadBack(RenderTarget* target, uint8_t* destination, uint32_t byteCount);

    Texture* GetTexture() const { return m_gpuTexture; }
    Platform::Gpu::Format GetFormat() const { return m_format; }
    uint32_t GetRingIndex() const { return m_ringIndex; }
    bool IsPending() const { return m_pending; }
    uint32_t GetFramesWritten() const { return m_framesWritten; }
    uint32_t GetFramesCopied() const { return m_framesCopied; }
    uint32_t GetUploadCalls() const { return m_uploadCalls; }

    // UpdateTexture traces its first call only; tests set it again.
    static bool s_traceUpdate;

private:
    void ReleaseTextures();

    Texture* m_staging[kMaxStaging] = {nullptr, nullptr, nullptr, nullptr};
    Texture* m_gpuTexture = nullptr;
    uint32_t m_ringIndex = 0;
    uint32_t m_mappedPitch = 0;
    void* m_mappedData = nullptr;
    uint32_t m_ringSize = 2;
    Platform::Gpu::Format m_format = Platform::Gpu::FORMAT_UNKNOWN;
    bool m_pending = false;
    uint32_t m_framesWritten = 0;
    uint32_t m_framesCopied = 0;
    uint32_t m_uploadCalls = 0;
};

} // namespace Tessarine::D3D11
