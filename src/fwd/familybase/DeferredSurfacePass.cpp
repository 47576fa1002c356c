/*
 * Rewrites a layer's colour buffer with a full-screen pass that reads the old image while drawing
 * the new one. A caller picks the layer, binds its inputs, draws into the twin, then unbinds. The
 * buffer pointer is the shared state: a successful draw replaces it, so texture pointers taken
 * from the old buffer must not be used afterwards.
 */
#include "fwd/familybase/DeferredSurfacePass.h"

#include "d3d11/RenderDevice.h"
#include "d3d11/RenderTarget.h"
#include "d3d11/RenderTargetCache.h"
#include "fwd/familybase/BaseGeometry.h"
#include "fwd/render/BaseShader.h"
#include "fwd/render/RenderContext.h"
#include "fwd/render/RenderLayer.h"
#include "fwd/render/RenderManager.h"

namespace Tessarine::Fwd {

RenderLayer* DeferredSurfaceLayer(RenderContext* context, RenderManager* manager)
{
    if (!context || !manager || manager->GetRenderLayerCount() == 0) return nullptr;
    return context->m_currentRenderLayer ? context->m_currentRenderLayer : manager->GetRenderLayer(0);
}

void BindDeferredSurfaceInputs(RenderContext* context, RenderLayer* layer, BaseShader* effect,
                               D3D11::RenderTarget* buffer)
{
    if (!context || !layer || !effect) return;
    layer->BindGBufferTextures(context, effect);
    D3D11::RenderTarget* positions = layer->m_worldPositionTarget;
    effect->SetInt("USEWORLDSPACEPOSITIONBUFFER", positions ? 1 : 0);
    // A 4-sample buffer goes to COLOURBUFFERMS and leaves COLOURBUFFER null; a 1-sample buffer
    // does the reverse. Setting both each time keeps no texture from an earlier pass.
    const bool multisampled = buffer && buffer->GetSampleCount() > 1;
    effect->SetTexture("WORLDSPACEPOSITIONBUFFER",
                      positions && positions->GetSampleCount() == 1 ? positions->GetTexture() : nullptr);
    effect->SetTexture("COLOURBUFFER", buffer && !multisampled ? buffer->GetTexture() : nullptr);
    effect->SetMultisampleTexture("COLOURBUFFERMS", buffer && multisampled ? buffer->GetTexture() : nullptr);
}

void UnbindDeferredSurfaceInputs(BaseShader* effect)
{
    if (!effect) return;
    effect->SetTexture("COLOURBUFFER", nullptr);
    effect->SetTexture("WORLDSPACEPOSITIONBUFFER", nullptr);
    effect->SetMultisampleTexture("COLOURBUFFERMS", nullptr);
}

bool DrawIntoBufferTwin(BaseShader* effect, D3D11::ShaderTechnique* technique, BaseGeometry* geometry,
                        RenderContext* context, D3D11::RenderTarget*& buffer, int32_t sampleCount)
{
    D3D11::RenderDevice* device = D3D11::RenderDevice::GetInstance();
    D3D11::RenderTargetCache* cache = device ? device->GetRenderTargetCache() : nullptr;
    if (!effect || !technique || !geometry || !context || !buffer || !cache) return false;
    // With a 4-sample buffer, sampleCount 0 keeps 4 samples and sampleCount 1 gives a
    // single-sample twin.
    D3D11::RenderTarget* target = cache->GetRenderTarget(int32_t(buffer->GetWidth()), int32_t(buffer->GetHeight()),
                                                         buffer->GetFormat(),
                                                         sampleCount > 0 ? sampleCount : int32_t(buffer->GetSampleCount()));
    if (!target) return false;
    // Without a bound target nothing is drawn, so the borrowed twin goes straight back and the
    // caller keeps its buffer.
    if (!device->PushRenderTargets(&target, 1, nullptr, false)) {
        cache->UnlockRenderTarget(target);
        return false;
    }
    effect->SetTechnique(technique);
    geometry->Render(context, effect);
    device->PopRenderTargets();
    // The input is given back only after the draw, because the effect reads it until then; once
    // unlocked, the cache may lend it out again.
    cache->UnlockRenderTarget(buffer);
    buffer = target;
    return true;
}

} // namespace Tessarine::Fwd
