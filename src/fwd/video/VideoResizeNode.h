#pragma once
// The video filter that copies a rectangle of its input image onto the
// whole of an output of a fixed size.

#include "fwd/familybase/VideoProcessingBaseNode.h"

namespace Tessarine::Fwd {

class VideoResizeNode : public VideoProcessingBaseNode {
public:
    // Output sides below 4 become 4; sides above 8192 become 8192.
    static constexpr int32_t kMinSide = 4;
    static constexpr int32_t kMaxSide = 8192;

    void ProcessImage(RenderContext* context, D3D11::RenderTarget*& outColour, D3D11::RenderTarget* inColour) override;
    // The output size the node draws for a requested one.
    static int32_t OutputSide(int32_t requested);

    // Left, top, right, bottom in input pixels.
    int32_t m_sourceRect[4] = {0, 0, 1280, 720};
    int32_t m_outputWidth = 1280;
    int32_t m_outputHeight = 720;
};

} // namespace Tessarine::Fwd
