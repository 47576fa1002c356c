#pragma once
// Erosion of the chain's image: each pass takes the per-channel minimum of
// the 3 x 3 square around every pixel.

#include "fwd/video/VideoIteratedFilterNode.h"

namespace Tessarine::Fwd {

class VideoErodeNode : public VideoIteratedFilterNode {
protected:
    D3D11::RenderTarget* RunPass(RenderContext* context, D3D11::Texture* input) override;
};

} // namespace Tessarine::Fwd
