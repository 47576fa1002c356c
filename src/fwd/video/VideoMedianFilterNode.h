#pragma once
// A 3 x 3 median filter of the chain's image (by luminance), repeated.

#include "fwd/video/VideoIteratedFilterNode.h"

namespace Tessarine::Fwd {

class VideoMedianFilterNode : public VideoIteratedFilterNode {
protected:
    D3D11::RenderTarget* RunPass(RenderContext* context, D3D11::Texture* input) override;
};

} // namespace Tessarine::Fwd
