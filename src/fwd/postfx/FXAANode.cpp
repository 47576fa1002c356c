/*
 * Runs two full-screen passes over a colour image: one writes a copy with luma in alpha, the next
 * reads that copy and the input and draws the smoothed result. Both targets are borrowed from the
 * render-target cache. On success the result takes the place of the caller's buffer, which goes
 * back to the cache. The effect is shared by all nodes through one file-level pointer, so its
 * texture bindings are cleared after use.
 */
#include "fwd/postfx/FXAANode.h"

#include "d3d11/RenderDevice.h"
#include "d3d11/RenderTarget.h"
#include "d3d11/RenderTargetCache.h"
#include "d3d11/ShaderParam.h"
#include "fwd/familybase/BaseGeometry.h"
#include "fwd/render/BaseShader.h"
#include "fwd/render/ProcessShared.h"

namespace Tessarine::Fwd {

namespace {

BaseShader* g_fxaaEffect = nullptr;

// A null target unbinds the texture, and an effect without the semantic is left as it is.
void SetTextureOf(BaseShader* effect, const char* semantic, D3D11::RenderTarget* target)
{
    if (D3D11::ShaderParam* p = effect->GetVariableBySemantic(semantic))
        p->SetTexture(target ? target->GetTexture() : nullptr);
}

} // namespace

FXAANode::FXAANode()
{
    AcquireOwnEffect();
}

FXAANode::~FXAANode()
{
    // m_shader may point at the shared effect without a reference of its own, so it is cleared
    // before that reference is given up.
    if (m_shader == m_ownEffect) m_shader = nullptr;
    ReleaseShared(m_ownEffect, g_fxaaEffect);
}

BaseShader* FXAANode::AcquireOwnEffect()
{
    // Without a GPU device this stays null; ProcessColourBuffer calls again later, so a node built
    // before the device still gets its effect.
    if (!m_ownEffect && D3D11::RenderDevice::GetGpuDevice())
        m_ownEffect = TakeShared(g_fxaaEffect, [] { return BaseShader::CreateFromEmbedded(kEffectName).Detach(); });
    return m_ownEffect;
}

void FXAANode::Render(Scenegraph::RenderContext* context, Scenegraph::BaseRenderManager* manager)
{
    if (m_enabled) BasePostProcessNode::Render(context, manager);
}

void FXAANode::ApplyPostProcess(RenderContext* context, RenderManager* manager)
{
    ApplyToLayer(context, manager);
}

void FXAANode::ProcessColourBuffer(D3D11::RenderTarget*& colourBuffer, RenderContext* context)
{
    D3D11::RenderDevice* device = D3D11::RenderDevice::GetInstance();
    D3D11::RenderTargetCache* cache = device ? device->GetRenderTargetCache() : nullptr;
    if (!colourBuffer || !context || !cache || !GetFullScreenTriangle()) return;
    BaseShader* effect = m_shader ? m_shader : AcquireOwnEffect();
    if (!effect) return;
    // Both targets copy the input's size, format and sample count, so the output can stand in for
    // the input.
    const int32_t w = int32_t(colourBuffer->GetWidth()), h = int32_t(colourBuffer->GetHeight());
    const auto format = colourBuffer->GetFormat();
    const uint32_t samples = colourBuffer->GetSampleCount();

    // The luma goes into the alpha of a copy; without that technique the
    // input's own alpha is taken as the luma.
    D3D11::RenderTarget* normalised = nullptr;
    if (D3D11::ShaderTechnique* technique = effect->GetTechnique("NormaliseInput")) {
        normalised = cache->GetRenderTarget(w, h, format, samples);
        if (normalised && device->PushRenderTargets(&normalised, 1, nullptr, false)) {
            SetTextureOf(effect, "COLOURBUFFER", colourBuffer);
            effect->SetTechnique(technique);
            GetFullScreenTriangle()->Render(context, effect);
            device->PopRenderTargets();
        }
    }
    SetTextureOf(effect, "ORIGINALCOLOURBUFFER", colourBuffer);
    SetTextureOf(effect, "COLOURBUFFER", normalised ? normalised : colourBuffer);
    if (D3D11::ShaderTechnique* technique = effect->GetTechnique("RenderFXAA")) {
        D3D11::RenderTarget* output = cache->GetRenderTarget(w, h, format, samples);
        if (output && device->PushRenderTargets(&output, 1, nullptr, false)) {
            effect->SetTechnique(technique);
            GetFullScreenTriangle()->Render(context, effect);
            device->PopRenderTargets();
            SetTextureOf(effect, "ORIGINALCOLOURBUFFER", nullptr);
            // Ownership changes hands here: the caller's old target returns to the cache, and the
            // caller now holds the borrowed output instead.
            cache->UnlockRenderTarget(colourBuffer);
            colourBuffer = output;
        } else if (output) {
            // The pass could not start, so the unused target goes back and colourBuffer still
            // names the input.
            cache->UnlockRenderTarget(output);
        }
    }
    // Nothing borrowed may stay bound once it is back in the cache.
    SetTextureOf(effect, "ORIGINALCOLOURBUFFER", nullptr);
    SetTextureOf(effect, "COLOURBUFFER", nullptr);
    if (normalised) cache->UnlockRenderTarget(normalised);
}

} // namespace Tessarine::Fwd
