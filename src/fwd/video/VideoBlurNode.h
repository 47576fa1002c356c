#pragma once
// A separable smoothing blur of the chain's image: each pass runs the
// 5-tap binomial along x, then along y.

#include "fwd/video/VideoIteratedFilterNode.h"

namespace Tessarine::Fwd {

class VideoBlurNode : public VideoIteratedFilterNode {
protected:
    D3D11::RenderTarget* RunPass(RenderContext* context, D3D11::Texture* input) override;
};

} // namespace Tessarine::Fwd
