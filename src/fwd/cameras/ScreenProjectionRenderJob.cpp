/*
 * Execute swaps the first layer's composition buffer for a cleared target of the same size and
 * format, after the listed nodes have drawn into it from the old one. An early return leaves the
 * layer with the frame it had.
 */
#include "fwd/cameras/ScreenProjectionRenderJob.h"

#include "d3d11/RenderDevice.h"
#include "d3d11/RenderTarget.h"
#include "d3d11/RenderTargetCache.h"
#include "fwd/cameras/ScreenProjectionNode.h"
#include "fwd/render/GpuMarker.h"
#include "fwd/render/RenderContext.h"
#include "fwd/render/RenderLayer.h"
#include "fwd/render/RenderManager.h"

namespace Tessarine::Fwd {

void ScreenProjectionRenderJob::RemoveNode(const ScreenProjectionNode* node)
{
    // The list is compacted in place: kept never passes i, so no unread entry is overwritten.
    // Removing B from A, B, C leaves A, C in their order; a node listed twice loses both entries.
    int32_t kept = 0;
    for (int32_t i = 0; i < m_nodes.GetCount(); ++i)
        if (m_nodes[i] != node) m_nodes[kept++] = m_nodes[i];
    m_nodes.SetCount(kept);
}

void ScreenProjectionRenderJob::Execute(RenderContext* context, RenderManager* manager)
{
    D3D11::RenderDevice* device = D3D11::RenderDevice::GetInstance();
    if (!context || !manager || !device || manager->GetRenderLayerCount() == 0) return;
    RenderLayer* layer = manager->GetRenderLayer(0);
    D3D11::RenderTarget* frame = layer ? layer->GetCompositionBuffer() : nullptr;
    D3D11::RenderTargetCache* cache = device->GetRenderTargetCache();
    if (!frame || !cache) return;
    GpuMarker marker("ScreenProjection");
    const uint32_t width = frame->GetWidth(), height = frame->GetHeight();
    D3D11::RenderTarget* output = cache->GetRenderTarget(int32_t(width), int32_t(height), frame->GetFormat(), 1);
    if (!output) return;
    // Only what the nodes draw reaches the output.
    output->Clear(0.0f, 0.0f, 0.0f, 0.0f);
    // On failure the new target goes back to the cache, or it would stay locked.
    if (!device->PushRenderTargets(&output, 1, nullptr, false)) {
        cache->UnlockRenderTarget(output);
        return;
    }
    device->SetViewportRect(0, 0, width, height);
    for (int32_t i = 0; i < m_nodes.GetCount(); ++i)
        if (m_nodes[i]) m_nodes[i]->ApplyMapping(context, manager);
    device->PopRenderTargets();
    // The old frame is released only now because the nodes were reading it. The output stays
    // locked, as the layer holds it from here on.
    cache->UnlockRenderTarget(frame);
    layer->m_compositionBuffer = output;
}

} // namespace Tessarine::Fwd
