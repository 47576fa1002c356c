#include "fwd/render/RenderLayerOverlay.h"

#include "d3d11/DepthStencil.h"
#include "d3d11/RenderDevice.h"
#include "d3d11/RenderTarget.h"
#include "d3d11/RenderTargetCache.h"
#include "fwd/render/RenderContext.h"
#include "fwd/render/RenderLayer.h"
#include "fwd/render/RenderManager.h"
#include "platform/gpu/Resource.h"

namespace Tessarine::Fwd {

RenderLayerOverlayScope::RenderLayerOverlayScope(RenderContext* context, RenderManager* manager, bool withDepth)
{
    D3D11::RenderDevice* device = D3D11::RenderDevice::GetInstance();
    if (!device || !context) return;
    RenderLayer* layer = context->m_currentRenderLayer;
    if (!layer && manager && manager->GetRenderLayerCount() > 0) layer = manager->GetRenderLayer(0);
    D3D11::RenderTarget* colour = layer ? layer->GetColourTarget() : nullptr;
    if (!colour && layer) colour = layer->GetCompositionBuffer();
    if (!colour) return;
    if (withDepth)
        if (D3D11::RenderTargetCache* cache = device->GetRenderTargetCache()) {
            m_depth = cache->GetDepthStencil(colour->GetWidth(), colour->GetHeight(),
                                             Platform::Gpu::FORMAT_D24_UNORM_S8_UINT, 1);
            if (m_depth) m_depth->Clear(1.0f);
        }
    m_pushed = device->PushRenderTargets(&colour, 1, m_depth, false);
    if (!m_pushed) return;
    Platform::Gpu::Viewport viewport{};
    viewport.Width = float(colour->GetWidth());
    viewport.Height = float(colour->GetHeight());
    viewport.MaxDepth = 1.0f;
    device->GetRenderTargetStack().SetViewport(viewport);
}

RenderLayerOverlayScope::~RenderLayerOverlayScope()
{
    D3D11::RenderDevice* device = D3D11::RenderDevice::GetInstance();
    if (!device) return;
    if (m_pushed) device->PopRenderTargets();
    if (m_depth)
        if (D3D11::RenderTargetCache* cache = device->GetRenderTargetCache())
            cache->UnlockCacheEntry(cache->GetDepthStencilList(), m_depth);
}

} // namespace Tessarine::Fwd
