/*
 * Draws a rectangle of the input over the whole of a cached target whose sides are brought into a
 * fixed range, and leaves outColour alone when the input, the cache or the target is missing.
 */
#include "fwd/video/VideoResizeNode.h"

#include "d3d11/RenderDevice.h"
#include "d3d11/RenderTarget.h"
#include "d3d11/RenderTargetCache.h"
#include "fwd/familybase/VisionProcessingUtils.h"

#include <algorithm>

namespace Tessarine::Fwd {

int32_t VideoResizeNode::OutputSide(int32_t requested)
{
    // For example -5, 0 and 3 give 4, 720 stays 720 and 10000 gives 8192.
    return std::min(requested > kMinSide - 1 ? requested : kMinSide, kMaxSide);
}

void VideoResizeNode::ProcessImage(RenderContext* context, D3D11::RenderTarget*& outColour,
                                   D3D11::RenderTarget* inColour)
{
    D3D11::RenderDevice* device = D3D11::RenderDevice::GetInstance();
    D3D11::RenderTargetCache* cache = device ? device->GetRenderTargetCache() : nullptr;
    if (!inColour || !cache) return;
    const int32_t width = OutputSide(m_outputWidth);
    const int32_t height = OutputSide(m_outputHeight);
    D3D11::RenderTarget* target = cache->GetRenderTarget(width, height, inColour->GetFormat(), 1);
    if (!target) return;
    // Covers the whole target, so a source rectangle of another shape is stretched: 1280 by 720
    // drawn into 640 by 640 is halved in width but not in height.
    const int32_t destination[4] = {0, 0, width, height};
    GetVisionUtils().CopyRegion(target, inColour->GetTexture(), destination, m_sourceRect, context);
    outColour = target;
}

} // namespace Tessarine::Fwd
