/*
 * Gives multi-pass image effects their common plumbing: borrowed resources return to the
 * render-target cache, resources are bound by semantic, and passes are drawn into pushed targets.
 * The functions keep no state of their own and look up the render device when they need it. Both
 * draw paths finish their checks before they push targets, and pop what they pushed, so a false
 * return leaves the target stack as it was.
 */
#include "fwd/postfxbase/PostEffectPasses.h"

#include "d3d11/DrawIndirectArgumentBuffer.h"
#include "d3d11/RenderDevice.h"
#include "d3d11/RenderTarget.h"
#include "d3d11/RenderTargetCache.h"
#include "d3d11/ShaderParam.h"
#include "d3d11/StructuredBuffer.h"
#include "d3d11/Texture.h"
#include "fwd/familybase/BaseGeometry.h"
#include "fwd/render/BaseShader.h"
#include "fwd/render/RenderContext.h"
#include "platform/gpu/Context.h"

namespace Tessarine::Fwd::PostEffectPasses {

D3D11::RenderTargetCache* TargetCache()
{
    D3D11::RenderDevice* device = D3D11::RenderDevice::GetInstance();
    return device ? device->GetRenderTargetCache() : nullptr;
}

void GiveBack(D3D11::RenderTarget*& target)
{
    // The pointer is emptied even when the device and its cache are already gone, so a second call
    // with the same pointer does nothing.
    if (target)
        if (D3D11::RenderTargetCache* cache = TargetCache()) cache->UnlockRenderTarget(target);
    target = nullptr;
}

void GiveBack(D3D11::StructuredBuffer*& buffer)
{
    if (buffer)
        if (D3D11::RenderTargetCache* cache = TargetCache())
            cache->UnlockCacheEntry(cache->GetStructuredBufferList(), buffer);
    buffer = nullptr;
}

void GiveBack(D3D11::Texture*& texture)
{
    if (texture)
        if (D3D11::RenderTargetCache* cache = TargetCache()) cache->UnlockCacheEntry(cache->GetTextureList(), texture);
    texture = nullptr;
}

void SetFloat2(BaseShader* effect, const char* semantic, float x, float y)
{
    const float v[2] = {x, y};
    // A semantic the effect does not have is skipped, so one caller can serve effects with
    // different parameters.
    if (D3D11::ShaderParam* p = effect->GetVariableBySemantic(semantic)) p->SetFloat2(v);
}

void SetTarget(BaseShader* effect, const char* semantic, D3D11::RenderTarget* target)
{
    effect->SetTexture(semantic, target ? target->GetTexture() : nullptr);
}

void SetTargetEitherSampling(BaseShader* effect, const char* semantic, const char* multisampleSemantic,
                             D3D11::RenderTarget* target)
{
    // Direct3D shaders declare single-sample and multisample textures as different types, hence
    // the two slots. With 4 samples the first gets null and the second the texture; at most one is
    // filled, so no texture of an earlier pass stays in the other.
    const bool multisampled = target && target->GetSampleCount() > 1;
    effect->SetTexture(semantic, target && !multisampled ? target->GetTexture() : nullptr);
    effect->SetMultisampleTexture(multisampleSemantic, multisampled ? target->GetTexture() : nullptr);
}

void SetUAV(BaseShader* effect, const char* semantic, D3D11::StructuredBuffer* buffer)
{
    if (D3D11::ShaderParam* p = effect->GetVariableBySemantic(semantic))
        p->SetUnorderedAccessView(buffer ? buffer->GetUnorderedAccessView() : nullptr);
}

void SetUAV(BaseShader* effect, const char* semantic, D3D11::Texture* texture)
{
    if (D3D11::ShaderParam* p = effect->GetVariableBySemantic(semantic))
        p->SetUnorderedAccessView(texture ? texture->GetUnorderedAccessView() : nullptr);
}

bool DrawPass(BaseShader* effect, const char* technique, BaseGeometry* geometry, RenderContext* context,
              D3D11::RenderTarget* const* targets, uint32_t count)
{
    // A null viewport keeps whatever viewport the push of the targets leaves in place.
    return DrawPassInViewport(effect, technique, geometry, context, targets, count, nullptr);
}

bool DrawPassInViewport(BaseShader* effect, const char* technique, BaseGeometry* geometry, RenderContext* context,
                        D3D11::RenderTarget* const* targets, uint32_t count, const float viewport[4])
{
    D3D11::RenderDevice* device = D3D11::RenderDevice::GetInstance();
    D3D11::ShaderTechnique* selected = effect ? effect->GetTechnique(technique) : nullptr;
    // Only the first target is checked for null; the others are handed on as given.
    if (!device || !selected || !geometry || !targets || count == 0 || !targets[0]) return false;
    if (!device->PushRenderTargets(targets, count, nullptr, false)) return false;
    if (viewport) {
        // Set after the push, so that it applies to the targets just bound. The depth range stays
        // the full 0 to 1.
        const Platform::Gpu::Viewport part{viewport[0], viewport[1], viewport[2], viewport[3], 0.0f, 1.0f};
        device->GetContext()->RSSetViewports(1, &part);
    }
    effect->SetTechnique(selected);
    geometry->Render(context, effect);
    device->PopRenderTargets();
    return true;
}

bool DrawPoints(BaseShader* effect, const char* technique, RenderContext* context, D3D11::RenderTarget* target,
                uint32_t count, D3D11::DrawIndirectArgumentBuffer* arguments)
{
    D3D11::RenderDevice* device = D3D11::RenderDevice::GetInstance();
    Platform::Gpu::Context* gpu = D3D11::RenderDevice::GetGpuContext();
    D3D11::ShaderTechnique* selected = effect ? effect->GetTechnique(technique) : nullptr;
    // A count of zero is refused only without an argument buffer, whose count is known to the GPU
    // alone.
    if (!device || !gpu || !selected || !context || (!arguments && count == 0)) return false;
    // The technique is selected first: if that fails, the short circuit skips the push and there
    // is nothing to pop.
    if (!effect->SetTechnique(selected) || (target && !device->PushRenderTargets(&target, 1, nullptr, false)))
        return false;
    BaseShader::BindStandardSemantics(*context, effect->GetStandardParameters());
    const uint32_t passes = effect->Begin();
    for (uint32_t i = 0; i < passes; ++i) {
        if (!effect->BeginPass(i)) break;
        // The points have no vertex data, so no input layout is bound and the vertex shader has
        // only system values such as the vertex index to work from. This is repeated in each pass,
        // after BeginPass.
        gpu->IASetInputLayout(nullptr);
        gpu->IASetPrimitiveTopology(Platform::Gpu::PRIMITIVE_TOPOLOGY_POINTLIST);
        if (arguments) arguments->DrawInstances();
        else gpu->Draw(count, 0);
        effect->EndPass();
    }
    // Reached after a failed BeginPass too, so that Begin and the target push are still paired
    // with End and the pop.
    effect->End();
    if (target) device->PopRenderTargets();
    return true;
}

} // namespace Tessarine::Fwd::PostEffectPasses
