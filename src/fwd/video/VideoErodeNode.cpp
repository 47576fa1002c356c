/*
 * Supplies the iterated filter's single pass by returning the target from the vision utilities'
 * Erode.
 */
#include "fwd/video/VideoErodeNode.h"

#include "fwd/familybase/VisionProcessingUtils.h"

namespace Tessarine::Fwd {

D3D11::RenderTarget* VideoErodeNode::RunPass(RenderContext* context, D3D11::Texture* input)
{
    return GetVisionUtils().Erode(input, context, nullptr, 1.0f, 0);
}

} // namespace Tessarine::Fwd
