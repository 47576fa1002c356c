/*
 * Replaces a layer's composition buffer in three steps: Begin borrows and pushes a cleared target,
 * Draw renders quads into it, and End pops it and hands it to the layer. A non-null m_destination
 * marks the pass as open, and Draw and End do nothing without it. The layer keeps its old output
 * until End, so the quads can sample that image meanwhile. The gamma helpers are static and touch
 * only the manager's flags.
 */
#include "fwd/cameras/CameraCompositionPass.h"

#include "d3d11/RenderDevice.h"
#include "platform/gpu/Context.h"
#include "d3d11/RenderTarget.h"
#include "d3d11/RenderTargetCache.h"
#include "fwd/familybase/BaseGeometry.h"
#include "fwd/render/BaseShader.h"
#include "fwd/render/RenderContext.h"
#include "fwd/render/RenderLayer.h"
#include "fwd/render/RenderManager.h"

namespace Tessarine::Fwd {

CameraCompositionPass::~CameraCompositionPass()
{
    if (m_destination) End();
}

RenderLayer* CameraCompositionPass::FindLayer(Scenegraph::RenderContext* context,
                                              Scenegraph::BaseRenderManager* manager)
{
    auto* fwdContext = static_cast<RenderContext*>(context);
    if (fwdContext && fwdContext->m_currentRenderLayer) return fwdContext->m_currentRenderLayer;
    auto* fwdManager = static_cast<RenderManager*>(manager);
    return fwdManager && fwdManager->GetRenderLayerCount() > 0 ? fwdManager->GetRenderLayer(0) : nullptr;
}

bool CameraCompositionPass::Begin(Scenegraph::RenderContext* context, Scenegraph::BaseRenderManager* manager)
{
    // One pass object handles one target at a time, so a second Begin is refused until End has
    // cleared m_destination.
    if (m_destination || !context) return false;
    RenderLayer* layer = FindLayer(context, manager);
    D3D11::RenderTarget* source = layer ? layer->GetCompositionBuffer() : nullptr;
    D3D11::RenderDevice* device = D3D11::RenderDevice::GetInstance();
    D3D11::RenderTargetCache* cache = device ? device->GetRenderTargetCache() : nullptr;
    if (!source || !cache) return false;
    D3D11::RenderTarget* destination = cache->GetRenderTarget(int32_t(source->GetWidth()), int32_t(source->GetHeight()),
                                                              source->GetFormat(), source->GetSampleCount());
    if (!destination) return false;
    destination->Clear(0u);
    if (!device->PushRenderTargets(&destination, 1, nullptr, false)) {
        // End will not run for a failed Begin, so the borrowed target has to go back to the cache
        // here. The members are written only after this last step that can fail.
        cache->UnlockRenderTarget(destination);
        return false;
    }
    m_context = context;
    m_layer = layer;
    m_source = source;
    m_destination = destination;
    return true;
}

bool CameraCompositionPass::Draw(BaseShader* effect, BaseGeometry* quad, const char* technique, float x, float y,
                                 float width, float height)
{
    if (!m_destination || !effect || !quad) return false;
    D3D11::ShaderTechnique* selected = effect->GetTechnique(technique);
    if (!selected || !effect->SetTechnique(selected)) return false;
    if (Platform::Gpu::Context* gpu = D3D11::RenderDevice::GetGpuContext()) {
        const Platform::Gpu::Viewport viewport{x, y, width, height, 0.0f, 1.0f};
        // The rectangle is in pixels of the destination: two views side by side, each 960 wide,
        // use x = 0 and x = 960. It is set for each quad, so one call's rectangle does not carry
        // over to the next.
        gpu->RSSetViewports(1, &viewport);
    }
    return quad->Render(static_cast<RenderContext*>(m_context), effect);
}

void CameraCompositionPass::End()
{
    if (!m_destination) return;
    D3D11::RenderDevice* device = D3D11::RenderDevice::GetInstance();
    if (device) device->PopRenderTargets();
    D3D11::RenderTargetCache* cache = device ? device->GetRenderTargetCache() : nullptr;
    // The borrow taken in Begin passes to the layer together with the pointer, so only the old
    // output is unlocked. Unlocking m_destination as well would let the cache lend out an image
    // the layer still uses.
    m_layer->m_compositionBuffer = m_destination;
    if (cache) cache->UnlockRenderTarget(m_source);
    m_destination = m_source = nullptr;
    m_layer = nullptr;
    m_context = nullptr;
}

bool CameraCompositionPass::IsGammaPending(Scenegraph::BaseRenderManager* manager)
{
    auto* fwdManager = static_cast<RenderManager*>(manager);
    // A pending flag counts only while the manager works in linear colour; a null manager answers
    // false.
    return fwdManager && fwdManager->m_linearColour && fwdManager->m_linearToGammaPending;
}

void CameraCompositionPass::ClearGammaPending(Scenegraph::BaseRenderManager* manager)
{
    if (auto* fwdManager = static_cast<RenderManager*>(manager)) fwdManager->m_linearToGammaPending = false;
}

} // namespace Tessarine::Fwd
