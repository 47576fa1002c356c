/*
 * Resolves order-independent transparency into each layer's composition buffer along two separate
 * paths. ResolveAlphaOIT is complete in itself: a compute pass writes colour and depth to borrowed
 * textures, and a full-screen draw composites them. The multisampled path is split into
 * GenerateOITOffsetCountTexture, SortOITSamples and CompositeOIT, called in that order because
 * each reads what the earlier ones left in the layer's m_oit and m_msaaOIT members. Textures and
 * buffers come from the render-target cache: those used within one call are unlocked before it
 * ends, while those stored in the layer stay locked.
 */
#include "fwd/deferred/OrderIndependentTransparency.h"

#include "core/system/LogMessage.h"
#include "d3d11/DepthStencil.h"
#include "d3d11/RenderDevice.h"
#include "d3d11/RenderTarget.h"
#include "d3d11/RenderTargetCache.h"
#include "d3d11/ShaderParam.h"
#include "d3d11/StructuredBuffer.h"
#include "d3d11/Texture.h"
#include "fwd/render/BaseShader.h"
#include "fwd/render/GpuMarker.h"
#include "fwd/render/RenderContext.h"
#include "fwd/render/RenderLayer.h"
#include "fwd/render/RenderManager.h"
#include "platform/gpu/Context.h"
#include "platform/gpu/View.h"

#include <algorithm>

namespace Tessarine::Fwd {

namespace Gpu = Platform::Gpu;

namespace {

// Callers test the result for null, so an effect that lacks a semantic simply goes without that
// binding.
D3D11::ShaderParam* Variable(BaseShader* effect, const char* semantic)
{
    return effect->GetVariableBySemantic(semantic);
}

} // namespace

// Unbinds the unordered-access views that pixel shaders of the passes
// left bound (the samples' buffer and counts among them): a resource bound
// for writing cannot be bound for reading.
void OrderIndependentTransparency::UnbindPixelUnorderedViews()
{
    Gpu::Context* gpu = D3D11::RenderDevice::GetGpuContext();
    if (!gpu) return;
    constexpr uint32_t kSlots = 8;
    Gpu::RenderTargetView* views[kSlots] = {};
    Gpu::DepthStencilView* depth = nullptr;
    gpu->OMGetRenderTargets(kSlots, views, &depth);
    uint32_t count = 0;
    // Takes the highest occupied slot plus one, not the number of views, so gaps survive the
    // rebind: targets in slots 0 and 2 give a count of 3.
    for (uint32_t i = 0; i < kSlots; ++i)
        if (views[i]) count = i + 1;
    // Rebinds the same targets and depth with an unordered-access view count of zero, which drops
    // the writable views and leaves the rest of the output state as it was.
    gpu->OMSetRenderTargetsAndUnorderedAccessViews(count, views, depth, 0, 0, nullptr, nullptr);
    // OMGetRenderTargets adds a reference to each view it returns. Without these releases every
    // call would leak them.
    for (Gpu::RenderTargetView* view : views)
        if (view) view->Release();
    if (depth) depth->Release();
}

// Works layer by layer: SortAlphaOIT turns the layer's sample buffer and counts into one colour
// and one depth texture, then the ResolveAlphaOIT draw blends that result into the composition
// buffer using the scene depth.
void OrderIndependentTransparency::ResolveAlphaOIT(RenderContext* context, RenderManager* manager, BaseShader* effect)
{
    D3D11::RenderDevice* device = D3D11::RenderDevice::GetInstance();
    D3D11::RenderTargetCache* cache = device ? device->GetRenderTargetCache() : nullptr;
    if (!effect || !manager || !cache) return;
    D3D11::ShaderTechnique* sort = effect->GetTechnique("SortAlphaOIT");
    // Both techniques are checked before the first state change, so an effect with just one of
    // them leaves the pipeline untouched.
    if (!sort || !effect->GetTechnique("ResolveAlphaOIT") || manager->GetRenderLayerCount() == 0) return;
    UnbindPixelUnorderedViews();

    for (int32_t i = 0; i < manager->GetRenderLayerCount(); ++i) {
        RenderLayer* layer = manager->GetRenderLayer(i);
        D3D11::RenderTarget* composite = layer ? layer->GetCompositionBuffer() : nullptr;
        // A layer takes part only if it has its sample buffer, its count texture and a composition
        // buffer; the others are passed over without stopping the loop.
        if (!layer || !layer->m_oitSampleBuffer || !layer->m_oitCountTexture || !composite) continue;
        GpuMarker marker("ResolveAlphaOIT");
        const uint32_t w = composite->GetWidth(), h = composite->GetHeight();
        D3D11::Texture* colour = cache->GetTexture(w, h, Gpu::FORMAT_R8G8B8A8_UNORM, Gpu::FORMAT_R8G8B8A8_UNORM, 1,
                                                   true, Gpu::FORMAT_R8G8B8A8_UNORM);
        D3D11::Texture* depth =
            cache->GetTexture(w, h, Gpu::FORMAT_R32_FLOAT, Gpu::FORMAT_R32_FLOAT, 1, true, Gpu::FORMAT_R32_FLOAT);
        // Either request may fail alone. The passes are then skipped, but the unlocks after this
        // block still return the texture that was obtained.
        if (colour && depth) {
            if (auto* p = Variable(effect, "OITSAMPLEBUFFER")) p->SetStructuredBuffer(layer->m_oitSampleBuffer);
            if (auto* p = Variable(effect, "OITCOUNTBUFFER")) p->SetTexture(layer->m_oitCountTexture);
            if (auto* p = Variable(effect, "RWOITRESULTTEXTURE"))
                p->SetUnorderedAccessView(colour->GetUnorderedAccessView());
            if (auto* p = Variable(effect, "RWOITRESULTDEPTHTEXTURE"))
                p->SetUnorderedAccessView(depth->GetUnorderedAccessView());
            effect->SetTechnique(sort);
            // One thread group covers an 8 x 8 pixel tile, rounded up so the right and bottom
            // edges are included: a width of 1366 gives 171 groups, spanning 1368 pixels.
            effect->DispatchAllPasses(*context, (w + 7) / 8, (h + 7) / 8, 1);
            // The writable bindings are cleared first because the draw below reads the same two
            // textures as shader inputs.
            if (auto* p = Variable(effect, "RWOITRESULTTEXTURE")) p->SetUnorderedAccessView(nullptr);
            if (auto* p = Variable(effect, "RWOITRESULTDEPTHTEXTURE")) p->SetUnorderedAccessView(nullptr);

            if (auto* p = Variable(effect, "OITRESULTTEXTURE")) p->SetTexture(colour);
            if (auto* p = Variable(effect, "OITRESULTDEPTHTEXTURE")) p->SetTexture(depth);
            D3D11::DepthStencil* sceneDepth = layer->GetDepthStencil(context);
            // The sample count selects which depth input is filled. With 4 samples DEPTHBUFFERMS
            // gets the multisample view and DEPTHBUFFER gets null; with 1 sample it is the
            // reverse. Without a depth texture both are null and OITSceneDepthSamples is 0, which
            // tells the shader that there is no depth to read.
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
            // The effect lets go of both textures before they return to the cache, where another
            // pass may borrow them and write to them.
            if (auto* p = Variable(effect, "OITRESULTTEXTURE")) p->SetTexture(nullptr);
            if (auto* p = Variable(effect, "OITRESULTDEPTHTEXTURE")) p->SetTexture(nullptr);
        }
        if (colour) cache->UnlockCacheEntry(cache->GetTextureList(), colour);
        if (depth) cache->UnlockCacheEntry(cache->GetTextureList(), depth);
    }
}

// ---------------------------------------------------------------- MSAA OIT

namespace {

constexpr const char* kRendererSource = "DeferredRenderer";

// Returns null both without a device and without a cache, so callers need a single test.
D3D11::RenderTargetCache* OrderIndependentTransparencyCache()
{
    D3D11::RenderDevice* device = D3D11::RenderDevice::GetInstance();
    return device ? device->GetRenderTargetCache() : nullptr;
}

// Each texel holds two unsigned 32-bit values. The per-pixel and per-tile textures share this
// format and differ only in size.
D3D11::Texture* OffsetCountTexture(D3D11::RenderTargetCache* cache, uint32_t width, uint32_t height)
{
    return cache->GetTexture(width, height, Gpu::FORMAT_R32G32_UINT, Gpu::FORMAT_R32G32_UINT, 1, true,
                             Gpu::FORMAT_R32G32_UINT);
}

// The view a shader reads a target's texture through: the multisample one
// when it has several samples.
Gpu::ShaderResourceView* ReadView(D3D11::RenderTarget* target)
{
    // A null target or texture yields a null view, which callers can bind as it is to clear the
    // input.
    D3D11::Texture* texture = target ? target->GetTexture() : nullptr;
    if (!texture) return nullptr;
    return target->GetSampleCount() > 1 ? texture->GetMultisampleView() : texture->GetShaderResourceView();
}

// Passing a null view clears the binding, which is how the passes below detach their outputs after
// a dispatch.
void OrderIndependentTransparencySetUAV(BaseShader* effect, const char* semantic, Gpu::UnorderedAccessView* view)
{
    if (auto* p = Variable(effect, semantic)) p->SetUnorderedAccessView(view);
}

// Rounds up to whole 8-pixel tiles: 8 pixels make 1 tile, 9 make 2, and 0 make none.
uint32_t Tiles(uint32_t pixels) { return (pixels + 7) / 8; }

} // namespace

// Prepares each layer for the multisampled path. A compute pass reads the per-sample counts in
// m_oitCountBuffer and fills a full-size and a per-tile texture, which the layer then holds. The
// count texture and the sample buffer are created on first need and kept in the layer as well.
void OrderIndependentTransparency::GenerateOITOffsetCountTexture(RenderContext* context, RenderManager* manager,
                                                                 BaseShader* effect)
{
    D3D11::RenderTargetCache* cache = OrderIndependentTransparencyCache();
    if (!effect || !manager || !cache || !context) return;
    D3D11::ShaderTechnique* technique = effect->GetTechnique("GenerateOITOffsetCountTexture");
    for (int32_t i = 0; i < manager->GetRenderLayerCount(); ++i) {
        RenderLayer* layer = manager->GetRenderLayer(i);
        D3D11::RenderTarget* gbuffer = layer ? layer->GetColourTarget() : nullptr;
        if (!gbuffer || !layer->m_oitCountBuffer) continue;
        const uint32_t w = gbuffer->GetWidth(), h = gbuffer->GetHeight();
        D3D11::Texture* pixels = OffsetCountTexture(cache, w, h);
        D3D11::Texture* tiles = OffsetCountTexture(cache, Tiles(w), Tiles(h));
        // A single 4-byte element, cleared for each layer so that a total reached for one layer
        // does not carry into the next.
        D3D11::StructuredBuffer* counter = cache->GetStructuredBuffer(1, 4, false, false);
        if (counter) counter->ClearUnorderedAccessView(0);
        if (pixels && tiles && counter && technique) {
            // Go by the texture and not by the semantic: RWTILEOITOFFSETCOUNTTEXTURE receives the
            // full-size one, RWTILEMSAAOFFSETCOUNTTEXTURE the one with a texel per tile.
            OrderIndependentTransparencySetUAV(effect, "RWTILEOITOFFSETCOUNTTEXTURE", pixels->GetUnorderedAccessView());
            OrderIndependentTransparencySetUAV(effect, "RWTILEMSAAOFFSETCOUNTTEXTURE", tiles->GetUnorderedAccessView());
            OrderIndependentTransparencySetUAV(effect, "RWCOUNTERBUFFER", counter->GetUnorderedAccessView());
            if (auto* p = Variable(effect, "MSAACOUNTSTEXTURE")) p->SetShaderResourceView(ReadView(layer->m_oitCountBuffer));
            // The context still points at this layer after the call; the earlier value is not
            // restored.
            context->m_currentRenderLayer = layer;
            effect->SetTechnique(technique);
            effect->DispatchAllPasses(*context, Tiles(w), Tiles(h), 1);
            for (const char* s : {"RWTILEOITOFFSETCOUNTTEXTURE", "RWTILEMSAAOFFSETCOUNTTEXTURE", "RWCOUNTERBUFFER"})
                OrderIndependentTransparencySetUAV(effect, s, nullptr);
            if (auto* p = Variable(effect, "MSAACOUNTSTEXTURE")) p->SetShaderResourceView(nullptr);
        }
        // The counter serves this one dispatch and goes straight back, unlike the two textures,
        // whose lock passes to the layer below.
        if (counter) cache->UnlockCacheEntry(cache->GetStructuredBufferList(), counter);
        // Last frame's textures should have gone back with the layer.
        for (D3D11::Texture** held : {&layer->m_oitPixelOffsetCount, &layer->m_oitTileOffsetCount}) {
            if (!*held) continue;
            TESS_LOG(2, kRendererSource, "0") << "";
            cache->UnlockCacheEntry(cache->GetTextureList(), *held);
            *held = nullptr;
        }
        // From here the layer owns the locks. Either pointer may be null if the cache could not
        // supply a texture, and SortOITSamples tests the per-pixel one for that.
        layer->m_oitPixelOffsetCount = pixels;
        layer->m_oitTileOffsetCount = tiles;
        // Zeroed just when it is created here; a texture the layer already holds keeps its
        // contents. ResolveAlphaOIT reads the same member.
        if (!layer->m_oitCountTexture) {
            layer->m_oitCountTexture =
                cache->GetTexture(w, h, Gpu::FORMAT_R32_UINT, Gpu::FORMAT_R32_UINT, 1, true, Gpu::FORMAT_R32_UINT);
            if (layer->m_oitCountTexture) layer->m_oitCountTexture->ClearUnorderedAccessView(0);
        }
        // One buffer serves the whole layer, sized as a fixed number of samples per pixel: 1920 x
        // 1080 gives 2,073,600 times kMSAASamplesPerPixel elements.
        if (!layer->m_msaaOITSampleBuffer)
            layer->m_msaaOITSampleBuffer = cache->GetStructuredBuffer(w * h * kMSAASamplesPerPixel, kMSAASampleBytes,
                                                                      false, false);
    }
}

// Runs the sort over the layer's sample buffer, which also yields a min/max depth texture, then
// reduces that texture to per-tile depth bounds stored in m_oitDepthBounds. It returns without
// doing anything unless GenerateOITOffsetCountTexture has given the layer its sample buffer and
// per-pixel offsets.
void OrderIndependentTransparency::SortOITSamples(RenderContext* context, RenderLayer* layer, BaseShader* effect)
{
    D3D11::RenderDevice* device = D3D11::RenderDevice::GetInstance();
    D3D11::RenderTargetCache* cache = OrderIndependentTransparencyCache();
    if (!effect || !layer || !context || !device || !cache) return;
    D3D11::ShaderTechnique* sort = effect->GetTechnique("SortOITSamples");
    D3D11::StructuredBuffer* samples = layer->m_msaaOITSampleBuffer;
    D3D11::Texture* offsets = layer->m_oitPixelOffsetCount;
    if (!sort || !samples || !layer->m_oitCountBuffer || !offsets) return;
    const uint32_t w = offsets->GetWidth(), h = offsets->GetHeight();
    // One 4-byte entry for each element of the sample buffer, so the two must keep the same
    // element count. The layer keeps it, and it is not unlocked in this method.
    if (!layer->m_oitSampleLocationBuffer)
        layer->m_oitSampleLocationBuffer = cache->GetStructuredBuffer(samples->GetElementCount(), 4, false, false);
    D3D11::Texture* minMax =
        cache->GetTexture(w, h, Gpu::FORMAT_R16G16_FLOAT, Gpu::FORMAT_R16G16_FLOAT, 1, true, Gpu::FORMAT_R16G16_FLOAT);
    if (!minMax || !layer->m_oitSampleLocationBuffer) {
        // Only the min/max texture is returned on this path, since a location buffer that was
        // created already belongs to the layer.
        if (minMax) cache->UnlockCacheEntry(cache->GetTextureList(), minMax);
        return;
    }
    context->m_currentRenderLayer = layer;
    if (auto* p = Variable(effect, "TILEMSAAOFFSETCOUNTTEXTURE")) p->SetTexture(offsets);
    // Bound for writing here; CompositeOIT later reads this same buffer as OITSAMPLEBUFFER.
    OrderIndependentTransparencySetUAV(effect, "RWOITSAMPLEBUFFER", samples->GetUnorderedAccessView());
    OrderIndependentTransparencySetUAV(effect, "RWOITMINMAXDEPTHTEXTURE", minMax->GetUnorderedAccessView());
    OrderIndependentTransparencySetUAV(effect, "RWOITSAMPLELOCATIONBUFFER", layer->m_oitSampleLocationBuffer->GetUnorderedAccessView());
    if (auto* p = Variable(effect, "NUMTILESX")) p->SetUInt(Tiles(w));
    if (auto* p = Variable(effect, "NUMTILESY")) p->SetUInt(Tiles(h));
    effect->SetTechnique(sort);
    effect->DispatchAllPasses(*context, Tiles(w), Tiles(h), 1);
    // Detaches the outputs before the first reduction pass reads the min/max texture.
    for (const char* s : {"RWOITSAMPLEBUFFER", "RWOITMINMAXDEPTHTEXTURE", "RWOITSAMPLELOCATIONBUFFER"})
        OrderIndependentTransparencySetUAV(effect, s, nullptr);

    // Depth bounds: three targets halved level by level down to one texel
    // a tile (8 x 8 pixels, the remainder dropped).
    if (auto* p = Variable(effect, "OITMINMAXDEPTHTEXTURE")) p->SetTexture(minMax);
    // Formats, input semantics, render-target slots and m_oitDepthBounds share one index: what a
    // pass writes to target k, the next pass reads through inputs[k]. Reordering one of them means
    // reordering them all.
    const Gpu::Format formats[3] = {Gpu::FORMAT_R32G32B32A32_FLOAT, Gpu::FORMAT_R32G32_FLOAT,
                                    Gpu::FORMAT_R16G16_FLOAT};
    const char* inputs[3] = {"MINXYZMAXXBUFFER", "MAXYZBUFFER", "MINMAXDEPTHBUFFER"};
    D3D11::RenderTarget* level[3] = {};
    // Nulls each pointer after unlocking it, so a second call on the same array does nothing.
    auto giveBack = [&](D3D11::RenderTarget* (&targets)[3]) {
        for (D3D11::RenderTarget*& t : targets)
            if (t) cache->UnlockRenderTarget(t), t = nullptr;
    };
    {
        GpuMarker marker("DownsampleOITDepths");
        // Each step shifts the full size again: 1366 x 1080 becomes 683 x 540, 341 x 270 and 170 x
        // 135. The last width is 170 although the dispatch above used 171 tiles, because the shift
        // rounds down where Tiles rounds up.
        for (uint32_t shift = 1; shift <= 3; ++shift) {
            D3D11::RenderTarget* next[3] = {};
            // A side can shrink to zero: a width of 7 gives 3, then 1, then 0, so the third step
            // fails before a target is requested.
            bool made = (w >> shift) > 0 && (h >> shift) > 0;
            for (int k = 0; k < 3 && made; ++k) {
                next[k] = cache->GetRenderTarget(int32_t(w >> shift), int32_t(h >> shift), formats[k], 1);
                made = next[k] != nullptr;
            }
            // The reduction is all or nothing. A failed step returns its partial set and the
            // previous level, which leaves level[0] null and so keeps the layer's current bounds
            // in place.
            if (!made) {
                giveBack(next);
                giveBack(level);
                break;
            }
            // The first step has no previous level and reads the min/max texture instead, through
            // its own technique.
            for (int k = 0; k < 3 && shift > 1; ++k)
                if (auto* p = Variable(effect, inputs[k])) p->SetTexture(level[k]->GetTexture());
            device->PushRenderTargets(next, 3, nullptr, false);
            effect->DrawFullScreen(shift == 1 ? "DownsampleOITTileDepthsPass0" : "DownsampleTileDepths");
            device->PopRenderTargets();
            // The inputs are cleared before the level they refer to is unlocked.
            for (const char* input : inputs)
                if (auto* p = Variable(effect, input)) p->SetTexture(nullptr);
            // The previous level has been read by now and goes back. The new targets then move
            // into level, which takes over their locks, so next must not be released as well.
            giveBack(level);
            std::copy(next, next + 3, level);
        }
    }
    if (auto* p = Variable(effect, "OITMINMAXDEPTHTEXTURE")) p->SetTexture(nullptr);
    // Set only when all three steps succeeded. The old bounds are unlocked first, then the layer
    // takes over the locks of the new ones.
    if (level[0]) {
        for (D3D11::RenderTarget*& held : layer->m_oitDepthBounds)
            if (held) cache->UnlockRenderTarget(held), held = nullptr;
        std::copy(level, level + 3, layer->m_oitDepthBounds);
    }
    // Borrowed for this call alone; the effect dropped its reference just above.
    cache->UnlockCacheEntry(cache->GetTextureList(), minMax);
}

// Last step of the multisampled path: a full-screen draw combines the layer's G-buffer, per-pixel
// offsets, samples and sample lighting into its composition buffer. It reads the samples as
// SortOITSamples left them, so it has to run after that method.
void OrderIndependentTransparency::CompositeOIT(RenderContext* context, RenderLayer* layer, BaseShader* effect)
{
    D3D11::RenderDevice* device = D3D11::RenderDevice::GetInstance();
    // All the checks come before the push below, so no early return can leave a render target on
    // the device's stack.
    if (!effect || !layer || !context || !device || !effect->GetTechnique("CompositeOIT")) return;
    D3D11::RenderTarget* composite = layer->GetCompositionBuffer();
    if (!layer->GetColourTarget() || !layer->m_oitCountBuffer || !composite) return;
    GpuMarker marker("CompositeOIT");
    context->m_currentRenderLayer = layer;
    layer->BindGBufferTextures(context, effect);
    // The full-size offset texture, the same one SortOITSamples binds under this semantic.
    if (auto* p = Variable(effect, "TILEMSAAOFFSETCOUNTTEXTURE")) p->SetTexture(layer->m_oitPixelOffsetCount);
    if (auto* p = Variable(effect, "OITSAMPLEBUFFER")) p->SetStructuredBuffer(layer->m_msaaOITSampleBuffer);
    if (auto* p = Variable(effect, "LIGHTINGMSAABUFFER")) p->SetStructuredBuffer(layer->m_oitLightingBuffer);
    device->PushRenderTargets(&composite, 1, nullptr, false);
    BaseShader::BindStandardSemantics(*context, effect->GetStandardParameters());
    effect->DrawFullScreen("CompositeOIT");
    device->PopRenderTargets();
}

} // namespace Tessarine::Fwd
