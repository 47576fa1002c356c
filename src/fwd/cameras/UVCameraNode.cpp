/*
 * After the layer is resolved, its output is replaced by a copy whose covered texels have been
 * spread into the gutter. With no border, no layer or a failed spread, the layer keeps the output
 * it had.
 */
#include "fwd/cameras/UVCameraNode.h"

#include "d3d11/RenderDevice.h"
#include "d3d11/RenderTarget.h"
#include "d3d11/RenderTargetCache.h"
#include "fwd/cameras/CameraCompositionPass.h"
#include "fwd/render/RenderContext.h"
#include "fwd/render/RenderLayer.h"
#include "fwd/render/RenderManager.h"

namespace Tessarine::Fwd {

UVCameraNode::UVCameraNode() = default;

UVCameraNode::~UVCameraNode() = default;

void UVCameraNode::ResolveRenderLayer(Scenegraph::RenderContext* sceneContext, Scenegraph::BaseRenderManager* manager)
{
    auto* fwdManager = static_cast<RenderManager*>(manager);
    // A border of 0 or less turns the step off before any target is touched.
    if (m_uvBorderPixels <= 0 || !fwdManager || fwdManager->GetRenderLayerCount() == 0) return;
    RenderLayer* layer = CameraCompositionPass::FindLayer(sceneContext, manager);
    D3D11::RenderTarget* output = layer ? layer->GetCompositionBuffer() : nullptr;
    D3D11::RenderDevice* device = D3D11::RenderDevice::GetInstance();
    D3D11::RenderTargetCache* cache = device ? device->GetRenderTargetCache() : nullptr;
    if (!output || !cache) return;
    D3D11::RenderTarget* spread =
        m_vision.SpreadGutterPixels(output->GetTexture(), m_uvBorderPixels, static_cast<RenderContext*>(sceneContext));
    if (!spread) return;
    // The old output is the source of the spread, so it is unlocked only once the result exists.
    cache->UnlockRenderTarget(output);
    layer->m_compositionBuffer = spread;
}

} // namespace Tessarine::Fwd
