/*
 * Supplies the single dilation pass that the iterated filter base repeats on the chain's image.
 */
#include "fwd/video/VideoDilateNode.h"

#include "fwd/familybase/VisionProcessingUtils.h"

namespace Tessarine::Fwd {

D3D11::RenderTarget* VideoDilateNode::RunPass(RenderContext* context, D3D11::Texture* input)
{
    return GetVisionUtils().Dilate(input, context, nullptr, 1.0f, 0);
}

} // namespace Tessarine::Fwd
