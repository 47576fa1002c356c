#pragma once
// A Media Foundation capture device's frames on the GPU, through the
// capture texture ring (four staging textures and the shader-visible one,
// B8G8R8X8_UNORM), with the log lines of the first frame's way.

#include "core/video/MediaFoundationCaptureTexture.h"
#include "d3d11/CaptureTextureRing.h"

#include <cstdint>

namespace Tessarine::D3D11 {

class Texture;

class MediaFoundationCaptureTexture : public TessarineVideo::MediaFoundationCaptureTexture {
public:
    static constexpr uint32_t kRingSize = CaptureTextureRing::kRingSize;

    MediaFoundationCaptureTexture() = default;
    ~MediaFoundationCaptureTexture() override;

    // Render thread: the GPU texture and four staging textures, the first
    // staging texture mapped for the capture thread.
    bool CreateTextures(uint32_t width, uint32_t height);
    // Capture thread: one frame, rows of width x 4 bytes, at most byteCount
    // bytes. Ignored (not counted) without pixels, bytes or textures.
    bool UpdateTexture(const void* pixels, uint32_t byteCount) override;
    // Render thread, once per frame: publishes a new frame.
    void Upload();
    Texture* GetTexture() const { return m_ring.GetTexture(); }

    uint32_t GetRingIndex() const { return m_ring.GetRingIndex(); }
    uint32_t GetFramesCaptured() const { return m_ring.GetFramesCaptured(); }
    uint32_t GetFramesSent() const { return m_ring.GetFramesSent(); }
    uint32_t GetFramesAsked() const { return m_ring.GetFramesAsked(); }

private:
    CaptureTextureRing m_ring;
    bool m_traceUpdate = true;
};

} // namespace Tessarine::D3D11
