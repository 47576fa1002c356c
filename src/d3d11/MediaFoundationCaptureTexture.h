#pragma once
// A capture device's frames on the GPU: the capture thread writes each frame
// into the one mapped staging texture of a ring of four; once per frame the
// render thread publishes the newest complete frame by unmapping it, mapping
// the next one for the capture thread and copying the finished one into the
// shader-visible texture. Frames that arrive faster than they are published
// overwrite each other and count as dropped.

#include "core/system/CriticalSection.h"
#include "core/video/MediaFoundationCaptureTexture.h"

#include <cstdint>

namespace Tessarine::D3D11 {

class Texture;

class MediaFoundationCaptureTexture : public TessarineVideo::MediaFoundationCaptureTexture {
public:
    static constexpr uint32_t kRingSize = 4;

    MediaFoundationCaptureTexture() = default;
    ~MediaFoundationCaptureTexture() override;

    // Render thread: the GPU texture and four staging textures, all
    // B8G8R8X8_UNORM, the first staging texture mapped for the capture thread.
    bool CreateTextures(uint32_t width, uint32_t height);
    // Capture thread: one frame, rows of width x 4 bytes, at most byteCount
    // bytes. Ignored (not counted) without pixels, bytes or textures.
    bool UpdateTexture(const void* pixels, uint32_t byteCount) override;
    // Render thread, once per frame: publishes a new frame.
    void Upload();
    Texture* GetTexture() const { return m_gpuTexture; }

    uint32_t GetRingIndex() const { return m_ringIndex; }
    uint32_t GetFramesCaptured() const { return m_framesCaptured; }
    uint32_t GetFramesSent() const { return m_framesSent; }
    uint32_t GetFramesAsked() const { return m_framesAsked; }

private:
    void ReleaseTextures();

    Texture* m_staging[kRingSize] = {nullptr, nullptr, nullptr, nullptr};
    Texture* m_gpuTexture = nullptr;
    uint32_t m_width = 0;
    uint32_t m_height = 0;
    uint32_t m_ringIndex = 0;
    uint32_t m_mappedPitch = 0;
    void* m_mappedData = nullptr;
    bool m_newFrame = false;
    bool m_traceUpdate = true;
    uint32_t m_framesCaptured = 0;
    uint32_t m_framesSent = 0;
    uint32_t m_framesAsked = 0;
    Core::CriticalSection m_lock;
};

} // namespace Tessarine::D3D11
