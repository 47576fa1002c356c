/*
 * Repeats a subclass's pass over an image, feeding each result to the next pass; the loop holds at
 * most two borrowed targets at a time. The caller's input is never unlocked here.
 */
#include "fwd/video/VideoIteratedFilterNode.h"

#include "d3d11/RenderDevice.h"
#include "d3d11/RenderTarget.h"
#include "d3d11/RenderTargetCache.h"

#include <algorithm>

namespace Tessarine::Fwd {

int32_t VideoIteratedFilterNode::GetEnvelopes(Scenegraph::EnvelopeList&) { return 0; }

int32_t VideoIteratedFilterNode::PassCount(int32_t count, const D3D11::RenderTarget&)
{
    return std::min(count, kMaxPasses);
}

void VideoIteratedFilterNode::ProcessImage(RenderContext* context, D3D11::RenderTarget*& outColour,
                                           D3D11::RenderTarget* inColour)
{
    D3D11::RenderDevice* device = D3D11::RenderDevice::GetInstance();
    D3D11::RenderTargetCache* cache = device ? device->GetRenderTargetCache() : nullptr;
    if (!inColour || !cache || m_iterations == 0) return;
    if (m_iterations < 0) {
        if (PassesInputWhenNegative()) outColour = inColour;
        return;
    }
    const int32_t passes = PassCount(m_iterations, *inColour);
    D3D11::RenderTarget* current = inColour;
    for (int32_t i = 0; i < passes; ++i) {
        D3D11::RenderTarget* next = RunPass(context, current->GetTexture());
        // This runs before the null check, so a failed pass still gives back the target it read.
        // Three passes borrow A, B and C, unlock A and B, and hand out C.
        if (current != inColour) cache->UnlockRenderTarget(current);
        current = next;
        if (!current) return;
    }
    if (current != inColour) outColour = current;
}

} // namespace Tessarine::Fwd
