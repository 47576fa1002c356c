/*
 * Runs one 3 x 3 median pass through the shared vision utilities for the iterated base.
 */
#include "fwd/video/VideoMedianFilterNode.h"

#include "fwd/familybase/VisionProcessingUtils.h"

namespace Tessarine::Fwd {

D3D11::RenderTarget* VideoMedianFilterNode::RunPass(RenderContext* context, D3D11::Texture* input)
{
    return GetVisionUtils().MedianFilter3x3(1.0f, input, context);
}

} // namespace Tessarine::Fwd
