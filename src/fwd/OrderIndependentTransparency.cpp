/*
 * Resolves the transparency samples gathered for each render layer into that layer's composition
 * buffer. For each layer a compute pass, SortAlphaOIT, reads the samples and counts and writes a
 * colour and a depth texture borrowed from the cache; a full-screen pass, ResolveAlphaOIT, then
 * reads those two and the scene depth and draws into the composition buffer. The order of binding
 * and unbinding matters throughout, as a resource cannot be read while it is bound for writing.
 */
#include "fwd/OrderIndependentTransparency.h"

#include "d3d11/DepthStencil.h"
#include "d3d11/RenderDevice.h"
#include "d3d11/RenderTarget.h"
#include "d3d11/RenderTargetCache.h"
#include "d3d11/ShaderParam.h"
#include "d3d11/StructuredBuffer.h"
#include "d3d11/Texture.h"
#include "fwd/BaseShader.h"
#include "fwd/GpuMarker.h"
#include "fwd/RenderContext.h"
#include "fwd/RenderLayer.h"
#include "fwd/RenderManager.h"
#include "platform/gpu/Context.h"
#include "platform/gpu/View.h"

namespace Tessarine::Fwd {

namespace Gpu = Platform::Gpu;

namespace {

// Callers test the result for null, so an effect that lacks the semantic merely skips that
// binding.
D3D11::ShaderParam* Variable(BaseShader* effect, const char* semantic)
{
    return effect->GetVariableBySemantic(semantic);
}

// Unbinds the unordered-access views that pixel shaders of the passes
// left bound (the samples' buffer and counts among them): a resource bound
// for writing cannot be bound for reading.
void UnbindPixelUnorderedViews()
{
    Gpu::Context* gpu = D3D11::RenderDevice::GetGpuContext();
    if (!gpu) return;
    constexpr uint32_t kSlots = 8;
    Gpu::RenderTargetView* views[kSlots] = {};
    Gpu::DepthStencilView* depth = nullptr;
    // Adds a reference to each view it returns; the releases at the end of the function give them
    // back.
    gpu->OMGetRenderTargets(kSlots, views, &depth);
    uint32_t count = 0;
    // Finds the highest bound slot plus one, not the number of views: with slots 0 and 2 bound,
    // count is 3 and the empty slot 1 is passed on as null.
    for (uint32_t i = 0; i < kSlots; ++i)
        if (views[i]) count = i + 1;
    // Sets the same targets and depth again with no unordered-access views, so drawing after this
    // call still goes to the targets bound before.
    gpu->OMSetRenderTargetsAndUnorderedAccessViews(count, views, depth, 0, 0, nullptr, nullptr);
    for (Gpu::RenderTargetView* view : views)
        if (view) view->Release();
    if (depth) depth->Release();
}

} // namespace

void OrderIndependentTransparency::ResolveAlphaOIT(RenderContext* context, RenderManager* manager, BaseShader* effect)
{
    D3D11::RenderDevice* device = D3D11::RenderDevice::GetInstance();
    D3D11::RenderTargetCache* cache = device ? device->GetRenderTargetCache() : nullptr;
    if (!effect || !manager || !cache) return;
    D3D11::ShaderTechnique* sort = effect->GetTechnique("SortAlphaOIT");
    // Both techniques are looked up before any work, so no layer is sorted that could not then be
    // drawn.
    if (!sort || !effect->GetTechnique("ResolveAlphaOIT") || manager->GetRenderLayerCount() == 0) return;
    UnbindPixelUnorderedViews();

    for (int32_t i = 0; i < manager->GetRenderLayerCount(); ++i) {
        RenderLayer* layer = manager->GetRenderLayer(i);
        D3D11::RenderTarget* composite = layer ? layer->GetCompositionBuffer() : nullptr;
        // A layer lacking its samples, counts or composition buffer is skipped without ending the
        // loop for the others.
        if (!layer || !layer->m_oitSampleBuffer || !layer->m_oitCountTexture || !composite) continue;
        GpuMarker marker("ResolveAlphaOIT");
        const uint32_t w = composite->GetWidth(), h = composite->GetHeight();
        D3D11::Texture* colour = cache->GetTexture(w, h, Gpu::FORMAT_R8G8B8A8_UNORM, Gpu::FORMAT_R8G8B8A8_UNORM, 1,
                                                   true, Gpu::FORMAT_R8G8B8A8_UNORM);
        D3D11::Texture* depth =
            cache->GetTexture(w, h, Gpu::FORMAT_R32_FLOAT, Gpu::FORMAT_R32_FLOAT, 1, true, Gpu::FORMAT_R32_FLOAT);
        if (colour && depth) {
            if (auto* p = Variable(effect, "OITSAMPLEBUFFER")) p->SetStructuredBuffer(layer->m_oitSampleBuffer);
            if (auto* p = Variable(effect, "OITCOUNTBUFFER")) p->SetTexture(layer->m_oitCountTexture);
            if (auto* p = Variable(effect, "RWOITRESULTTEXTURE"))
                p->SetUnorderedAccessView(colour->GetUnorderedAccessView());
            if (auto* p = Variable(effect, "RWOITRESULTDEPTHTEXTURE"))
                p->SetUnorderedAccessView(depth->GetUnorderedAccessView());
            effect->SetTechnique(sort);
            // The group counts round up so that the right and bottom edges are covered: 1921 x
            // 1080 gives 241 x 135 groups, where plain division would give 240 across.
            effect->DispatchAllPasses(*context, (w + 7) / 8, (h + 7) / 8, 1);
            // The draw below reads both textures, so they must first be unbound as outputs of the
            // compute pass.
            if (auto* p = Variable(effect, "RWOITRESULTTEXTURE")) p->SetUnorderedAccessView(nullptr);
            if (auto* p = Variable(effect, "RWOITRESULTDEPTHTEXTURE")) p->SetUnorderedAccessView(nullptr);

            if (auto* p = Variable(effect, "OITRESULTTEXTURE")) p->SetTexture(colour);
            if (auto* p = Variable(effect, "OITRESULTDEPTHTEXTURE")) p->SetTexture(depth);
            D3D11::DepthStencil* sceneDepth = layer->GetDepthStencil(context);
            // The sample count decides which depth input gets a view: 4 samples fill DEPTHBUFFERMS
            // and leave DEPTHBUFFER null, 1 sample does the reverse. OITSceneDepthSamples passes
            // the count on, with 0 meaning there is no depth to read.
            const uint32_t samples = sceneDepth ? sceneDepth->GetSampleCount() : 0;
            D3D11::Texture* depthTexture = sceneDepth ? sceneDepth->GetTexture() : nullptr;
            if (auto* p = Variable(effect, "DEPTHBUFFERMS"))
                p->SetShaderResourceView(samples > 1 && depthTexture ? depthTexture->GetMultisampleView() : nullptr);
            if (auto* p = Variable(effect, "DEPTHBUFFER"))
                p->SetShaderResourceView(samples == 1 && depthTexture ? depthTexture->GetShaderResourceView()
                                                                      : nullptr);
            if (auto* p = effect->GetVariableByName("OITSceneDepthSamples"))
                p->SetUInt(depthTexture ? samples : 0u);
            device->PushRenderTargets(&composite, 1, nullptr, false);
            effect->DrawFullScreen("ResolveAlphaOIT");
            device->PopRenderTargets();
            // Unbound before the textures go back to the cache, where a later user may want to
            // write to them.
            if (auto* p = Variable(effect, "OITRESULTTEXTURE")) p->SetTexture(nullptr);
            if (auto* p = Variable(effect, "OITRESULTDEPTHTEXTURE")) p->SetTexture(nullptr);
        }
        // Stands outside the check above, so when only one of the two textures was obtained, that
        // one is still given back.
        if (colour) cache->UnlockCacheEntry(cache->GetTextureList(), colour);
        if (depth) cache->UnlockCacheEntry(cache->GetTextureList(), depth);
    }
}

} // namespace Tessarine::Fwd
