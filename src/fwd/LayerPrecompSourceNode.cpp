/*
 * Holds one borrowed render target at a time, giving it back to the cache on replacement or
 * destruction, and evaluates the three time envelopes together.
 */
#include "fwd/LayerPrecompSourceNode.h"

#include "d3d11/RenderDevice.h"
#include "d3d11/RenderTargetCache.h"

namespace Tessarine::Fwd {

LayerPrecompSourceNode::LayerPrecompSourceNode()
    : m_timeOffset("Time Offset", 0.0f), m_playbackSpeed("Playback Speed", 1.0f), m_updateActive("Update Active", 1.0f)
{
    SetName("Layer Precomp Source");
}

LayerPrecompSourceNode::~LayerPrecompSourceNode()
{
    SetImage(nullptr);
}

void LayerPrecompSourceNode::SetImage(D3D11::RenderTarget* image)
{
    // Setting the same image again must not unlock it, as the node goes on using it. Without a
    // device there is no cache to give it back to.
    if (m_image && m_image != image) {
        D3D11::RenderDevice* device = D3D11::RenderDevice::GetInstance();
        if (D3D11::RenderTargetCache* cache = device ? device->GetRenderTargetCache() : nullptr)
            cache->UnlockRenderTarget(m_image);
    }
    m_image = image;
}

void LayerPrecompSourceNode::EvaluateEnvelopes(float time)
{
    for (Scenegraph::Envelope* envelope : {&m_timeOffset, &m_playbackSpeed, &m_updateActive}) envelope->Evaluate(time);
}

} // namespace Tessarine::Fwd
