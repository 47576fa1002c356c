/*
 * Copies the chain's input into a borrowed target of the same size and format, and outputs null
 * without an input texture, a main effect or a target.
 */
#include "fwd/video/VideoNullNode.h"

#include "d3d11/RenderTarget.h"
#include "fwd/video/VideoSourceChain.h"
#include "fwd/familybase/VisionProcessingUtils.h"

namespace Tessarine::Fwd {

void VideoNullNode::ProcessImage(RenderContext* context, D3D11::RenderTarget*& outColour, D3D11::RenderTarget* inColour)
{
    outColour = nullptr;
    if (!inColour || !inColour->GetTexture() || !GetVisionUtils().GetMainEffect()) return;
    outColour = BorrowVideoTarget(inColour->GetWidth(), inColour->GetHeight(), inColour->GetFormat());
    if (outColour) GetVisionUtils().CopyTarget(outColour, inColour->GetTexture(), context, false, false);
}

} // namespace Tessarine::Fwd
