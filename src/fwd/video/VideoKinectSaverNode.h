#pragma once
// The run-time side of "Kinect Stream Exporter": a chain member that keeps
// CPU-readable copies of the colour image and the second (depth) image it
// receives each frame and passes both on unchanged; the colour copy is
// always 8-bit RGBA, converted on the GPU from any other format. Its
// document node reads the copies while it steps the layer through an
// export.

#include "fwd/familybase/VideoProcessingBaseNode.h"

namespace Tessarine::D3D11 {
class Texture;
}

namespace Tessarine::Fwd {

class VideoKinectSaverNode : public VideoProcessingBaseNode {
public:
    VideoKinectSaverNode() = default;
    ~VideoKinectSaverNode() override;

    // Without a second image nothing happens; else both images are copied
    // (the copies remade when a size or format changes; colour in 8-bit
    // RGBA). Neither output is
    // set, so both images pass on.
    void ProcessImages(RenderContext* context, D3D11::RenderTarget*& outColour, D3D11::RenderTarget*& outSecond,
                       D3D11::RenderTarget* inColour, D3D11::RenderTarget* inSecond) override;

    D3D11::Texture* GetColourCopy() const { return m_colourCopy; }
    D3D11::Texture* GetDepthCopy() const { return m_depthCopy; }

private:
    D3D11::Texture* m_colourCopy = nullptr; // owned staging textures
    D3D11::Texture* m_depthCopy = nullptr;
};

} // namespace Tessarine::Fwd
