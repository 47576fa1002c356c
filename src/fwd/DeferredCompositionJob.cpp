/*
 * Lights each eligible deferred layer with one full-screen pass that reads its G-buffer and writes
 * its composition buffer. Execute picks the layers in sorted order and Compose draws them, loading
 * the effect on first use. Both expect a non-null context and manager.
 */
#include "fwd/DeferredCompositionJob.h"

#include "d3d11/RenderDevice.h"
#include "d3d11/RenderTarget.h"
#include "d3d11/ShaderParam.h"
#include "fwd/BaseShader.h"
#include "fwd/RenderContext.h"
#include "fwd/RenderLayer.h"
#include "fwd/RenderManager.h"

namespace Tessarine::Fwd {

void DeferredCompositionJob::ReleaseEffect()
{
    // The failure flag stays as it was, so an effect that had loaded is created again by the next
    // Compose.
    m_effect.Reset();
}

bool DeferredCompositionJob::EnsureEffect()
{
    if (m_effect) return true;
    if (m_failed) return false;
    m_effect = BaseShader::CreateFromEmbedded("DeferredComposition.fx");
    m_failed = !m_effect; // not tried again every frame
    return !m_failed;
}

void DeferredCompositionJob::Execute(RenderContext* context, RenderManager* manager)
{
    for (int32_t i = 0; i < manager->GetRenderLayerCount(); ++i) {
        RenderLayer* layer = manager->GetSortedRenderLayer(i);
        // A layer whose G-buffer received nothing this frame is skipped, so its composition buffer
        // is not written here.
        if (layer->m_deferred && layer->m_enabled && layer->m_hasGBufferContent && layer->GetColourTarget() &&
            layer->GetCompositionBuffer())
            Compose(layer, context, manager);
    }
}

void DeferredCompositionJob::Compose(RenderLayer* layer, RenderContext* context, RenderManager* manager)
{
    D3D11::RenderDevice* device = D3D11::RenderDevice::GetInstance();
    if (!device || !EnsureEffect()) return;
    D3D11::RenderTarget* target = layer->GetCompositionBuffer();
    // Bound without a depth target. The early return stands before this push, so every push meets
    // its pop below.
    device->PushRenderTargets(&target, 1, nullptr, false);
    layer->BindGBufferTextures(context, m_effect);
    manager->BindDrawStates(m_effect, *context);
    BaseShader::BindStandardSemantics(*context, m_effect->GetStandardParameters());
    // Optional: an effect without this variable still draws.
    if (D3D11::ShaderParam* clear = m_effect->GetVariableByName("LayerClearColour"))
        clear->SetFloat4(layer->m_clearColour);
    m_effect->DrawFullScreen("Compose");
    device->PopRenderTargets();
    // Nothing of the G-buffer stays bound for the passes that follow.
    if (D3D11::ShaderParam* p = m_effect->GetVariableBySemantic("DEPTHBUFFER")) p->SetTexture(nullptr);
}

} // namespace Tessarine::Fwd
