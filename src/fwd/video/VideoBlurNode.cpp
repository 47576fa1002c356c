/*
 * Delegates each blur pass to the shared vision operations' Smooth and returns its target.
 */
#include "fwd/video/VideoBlurNode.h"

#include "fwd/familybase/VisionProcessingUtils.h"

namespace Tessarine::Fwd {

D3D11::RenderTarget* VideoBlurNode::RunPass(RenderContext* context, D3D11::Texture* input)
{
    return GetVisionUtils().Smooth(input, context, nullptr);
}

} // namespace Tessarine::Fwd
