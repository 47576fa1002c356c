#pragma once
// The capture graph's transform filter on the device: every frame that
// passes the graph goes into the capture texture ring (four staging
// textures and the shader-visible texture, B8G8R8X8_UNORM).

#include "core/video/TransformVideoFilter.h"
#include "d3d11/CaptureTextureRing.h"

namespace Tessarine::D3D11 {

class Texture;

class TextureTransformVideoFilter : public TessarineVideo::TextureTransformVideoFilter {
public:
    TextureTransformVideoFilter() = default;
    ~TextureTransformVideoFilter() override;

    // Render thread: the textures of the frame size (absolute values).
    void CreateTextures(int32_t width, int32_t height, uint32_t pixelType) override;
    // Capture thread: one whole frame of rows of width x 4 bytes.
    void UpdateTexture(const uint8_t* frame) override;
    void ReleaseTextures() override;
    // Render thread, once per frame: publishes a new frame.
    void Upload() override;
    Core::BaseTexture* GetTexture() override;
    Texture* GetGpuTexture() const { return m_ring.GetTexture(); }

    uint32_t GetRingIndex() const { return m_ring.GetRingIndex(); }
    uint32_t GetFramesCaptured() const { return m_ring.GetFramesCaptured(); }
    uint32_t GetFramesSent() const { return m_ring.GetFramesSent(); }
    uint32_t GetFramesAsked() const { return m_ring.GetFramesAsked(); }

private:
    CaptureTextureRing m_ring;
};

} // namespace Tessarine::D3D11
