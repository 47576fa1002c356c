/*
 * Evaluates the shadows of up to four lights with compute passes and packs each into its own byte
 * of one texture. Make drives the work: AssignChannels decides which lights take part,
 * BindLightMaps sets one light's maps and names the technique for it, and one dispatch per light
 * writes the result. Blur then runs once over the packed texture and swaps it for a blurred one.
 * The textures are borrowed from the render-target cache, so whoever calls Make owns the pair
 * until it passes them to Return.
 */
#include "fwd/deferred/TileShadowBuffers.h"

#include "core/system/LogMessage.h"
#include "d3d11/DepthStencil.h"
#include "d3d11/RenderDevice.h"
#include "d3d11/RenderTarget.h"
#include "d3d11/RenderTargetCache.h"
#include "d3d11/ShaderParam.h"
#include "d3d11/Texture.h"
#include "d3d11/TextureArray.h"
#include "d3d11/VolumeTexture.h"
#include "fwd/render/BaseShader.h"
#include "fwd/deferred/DeferredRenderer.h"
#include "fwd/render/GpuMarker.h"
#include "fwd/render/RenderContext.h"
#include "fwd/render/RenderLayer.h"
#include "fwd/deferred/ShadowMapRenderer.h"
#include "fwd/deferred/ShadowMapResources.h"
#include "scenegraph/lights/LightNode.h"

namespace Tessarine::Fwd {

namespace Gpu = Platform::Gpu;
using ShadowMapResources::Cache;
using ShadowMapResources::GiveBack;

namespace {

constexpr const char* kTileShadowBuffersSource = "DeferredRenderer";
// Depth bias of the omni cube comparison, a fraction of the distance from
// the light (the cube has no bias of its own).
constexpr float kPointDepthBias = 0.02f;

// A colour texture of the buffer's size that can be drawn into.
D3D11::Texture* BorrowBlurTarget(uint32_t w, uint32_t h)
{
    D3D11::RenderTargetCache* cache = Cache();
    return cache ? cache->GetTexture(w, h, Gpu::FORMAT_R8G8B8A8_UNORM, Gpu::FORMAT_R8G8B8A8_UNORM, 1, false,
                                     Gpu::FORMAT_UNKNOWN)
                 : nullptr;
}

// Draws nothing when the device or the target's first level is missing, in which case the target
// keeps its earlier contents. The push and the pop must stay paired so that the caller's render
// targets come back.
void DrawInto(BaseShader* effect, D3D11::Texture* target, const char* technique)
{
    D3D11::RenderDevice* device = D3D11::RenderDevice::GetInstance();
    D3D11::RenderTarget* level = target ? target->GetLevelRenderTarget(0) : nullptr;
    if (!device || !level) return;
    device->PushRenderTargets(&level, 1, nullptr, false);
    effect->DrawFullScreen(technique);
    device->PopRenderTargets();
}

} // namespace

// Writes all four shifts even when count is smaller, so the caller can walk the whole array
// without looking at count again. A null layer or context switches off the layer test instead of
// rejecting the light.
int32_t TileShadowBuffers::AssignChannels(DeferredLightEntry* const* lights, int32_t count, const RenderLayer* layer,
                                          RenderContext* context, int32_t shifts[kLightsPerBuffer])
{
    int32_t k = 0;
    for (int32_t i = 0; i < kLightsPerBuffer; ++i) {
        shifts[i] = -1;
        if (i >= count || !lights[i]) continue;
        const Scenegraph::LightRecord& light = lights[i]->m_light;
        // A light without a node has no settings to evaluate: it is left out.
        if (!light.lightNode) {
            TESS_LOG(Core::LogLevel::Error, kTileShadowBuffersSource, "lightNode != 0") << "";
            continue;
        }
        if (layer && context && !layer->IsLightIncluded(light.lightNode, context)) continue;
        // A ray tracer's baked shadow gives any light a channel, even one
        // whose map was not drawn (directional lights have none).
        if (!light.castsShadows && !light.bakedShadowBuffer) continue;
        // Omni, spot and area lights are the kinds with maps to read. Another kind, such as a
        // directional light, passes only with a baked shadow.
        if (light.kind != DeferredRenderer::kOmni && light.kind != DeferredRenderer::kSpot &&
            light.kind != DeferredRenderer::kArea && !light.bakedShadowBuffer)
            continue;
        // The counter moves only for accepted lights, so channels have no gaps: for a spot, a null
        // entry and an omni, the shifts become 0, -1, 8 and -1, and the answer is 2.
        shifts[i] = 8 * k++;
    }
    return k;
}

// The sources are tried in a fixed order: baked shadow, omni cube, then the spot and area maps.
// Only variables are set here; the caller must dispatch the returned technique before binding the
// next light, because the lights share the same variables.
const char* TileShadowBuffers::BindLightMaps(BaseShader* effect, DeferredLightEntry& entry)
{
    const Scenegraph::LightRecord& light = entry.m_light;
    // A ray tracer's baked shadows stand in for the light's maps.
    if (light.bakedShadowBuffer) {
        if (auto* p = effect->GetVariableBySemantic("BAKEDSHADOWBUFFER")) p->SetTexture(light.bakedShadowBuffer->GetTexture());
        return "CopyBakedShadowTiles";
    }
    if (light.kind == DeferredRenderer::kOmni) {
        if (!entry.m_pointShadow && !entry.m_variancePointShadow) return nullptr;
        Core::Matrix44 faces[6];
        // The face matrices are rebuilt from the light's position and range, so they agree with
        // the cube only while both are unchanged since it was drawn.
        ShadowMaps::PointShadowFaceMatrices(light.position, ShadowMaps::PointShadowProjection(light.range),
                                            faces);
        if (auto* p = effect->GetVariableByName("CubeFaceMatrices")) p->SetMatrixArray(faces, 6);
        if (auto* p = effect->GetVariableByName("LightPosition")) p->SetFloat3(&light.position.x);
        if (auto* p = effect->GetVariableByName("PointDepthBias")) p->SetFloat(kPointDepthBias);
        const float nearFar[2] = {ShadowMaps::kPointShadowNear, ShadowMaps::PointShadowFar(light.range)};
        if (auto* p = effect->GetVariableByName("PointNearFar")) p->SetFloat2(nearFar);
        if (auto* p = effect->GetVariableBySemantic("POINTSHADOWMAPBUFFER"))
            p->SetTextureArray(entry.m_pointShadow);
        if (auto* p = effect->GetVariableBySemantic("VARIANCEPOINTSHADOWMAPBUFFER"))
            p->SetTextureArray(entry.m_variancePointShadow);
        // The variance cube wins when the light has both. Both variables were set above even if
        // one is null, so no cube of an earlier light stays bound.
        return entry.m_variancePointShadow ? "EvaluatePointLightVarianceShadowTiles" : "EvaluatePointLightShadowTiles";
    } else {
        // The deep path needs both the volume and the opacity target; with one of them missing, an
        // area light falls back to its plain depth map.
        const bool deepVolume = light.kind == DeferredRenderer::kArea && entry.m_deepShadowVolume &&
                                entry.m_secondShadowTarget;
        // Past this test and the deep branch, m_shadowDepth is known to be non-null, which the
        // dereference further down relies on. A variance map alone is therefore not enough for a
        // spot light.
        if (!entry.m_shadowDepth && !deepVolume) return nullptr;
        Core::Matrix44 transform;
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c) transform.m[r][c] = entry.m_shadowTransform[r][c];
        if (auto* p = effect->GetVariableByName("ShadowTransform")) p->SetMatrix(transform);
        float backProject[4];
        ShadowMaps::LightBackProjectProperties(light.range, backProject);
        if (auto* p = effect->GetVariableBySemantic("LIGHTBACKPROJECTPROPERTIES")) p->SetFloat4(backProject);
        if (deepVolume) {
            D3D11::Texture* opacity = entry.m_secondShadowTarget->GetTexture();
            for (const char* semantic : {"DEEPOPAQUESHADOWMAP", "SHADOWVIEWDEPTHMAP"})
                if (auto* p = effect->GetVariableBySemantic(semantic)) p->SetTexture(opacity);
            if (auto* p = effect->GetVariableBySemantic("DEEPOPAQUESHADOWVOLUMETEXTURE"))
                p->SetVolumeTexture(entry.m_deepShadowVolume);
            return "EvaluateAreaLightDeepVolumeShadowTiles";
        }
        // Just one of the two map variables receives a texture and the other is set to null, which
        // removes the map left by the light before. Area lights take the plain depth map even if a
        // variance map exists.
        const bool variance = light.kind == DeferredRenderer::kSpot && entry.m_varianceShadowMap;
        if (auto* p = effect->GetVariableBySemantic("SHADOWMAPBUFFER"))
            p->SetTexture(variance ? nullptr : entry.m_shadowDepth->GetTexture());
        if (auto* p = effect->GetVariableBySemantic("VARIANCESHADOWMAPBUFFER"))
            p->SetTexture(variance ? entry.m_varianceShadowMap : nullptr);
        return light.kind == DeferredRenderer::kArea ? "EvaluateAreaLightShadowTiles"
               : variance                            ? "EvaluateSpotLightVarianceShadowTiles"
                                                     : "EvaluateSpotLightShadowTiles";
    }
}

// True means that the caller now holds both textures, not that every assigned light was drawn. On
// each false return both references are null and there is nothing to give back.
bool TileShadowBuffers::Make(DeferredRenderer& renderer, RenderContext* context, RenderLayer* layer,
                             DeferredLightEntry* const* lights, int32_t count, D3D11::Texture*& shadow,
                             D3D11::Texture*& depth)
{
    shadow = depth = nullptr;
    D3D11::RenderTargetCache* cache = Cache();
    if (!cache || !context || !layer) return false;
    // A light takes a channel only once its shadow is in it.
    for (int32_t i = 0; i < count; ++i)
        if (lights[i]) lights[i]->m_shadowChannelShift = -1;
    int32_t shifts[kLightsPerBuffer];
    // Only the first four entries can get a channel, while the loop above resets the shift of all
    // count entries, so any beyond the fourth stay at -1.
    if (AssignChannels(lights, count, layer, context, shifts) == 0) return false;
    D3D11::DepthStencil* sceneDepth = layer->GetDepthStencil(context);
    if (!sceneDepth) return false;
    // A failed creation is remembered, so the effect is not built again on every call.
    if (!m_effect && !m_effectFailed) {
        m_effect = BaseShader::CreateFromEmbedded("TileShadowEffect.fx");
        m_effectFailed = !m_effect;
    }
    BaseShader* effect = m_effect.Get();
    if (!effect) return false;

    const uint32_t w = sceneDepth->GetWidth(), h = sceneDepth->GetHeight();
    // The typeless format lets one texture be written as a single 32-bit integer per pixel and
    // read back as four 8-bit channels between 0 and 1.
    shadow = cache->GetTexture(w, h, Gpu::FORMAT_R8G8B8A8_TYPELESS, Gpu::FORMAT_R8G8B8A8_UNORM, 1, true,
                               Gpu::FORMAT_R32_UINT);
    depth = cache->GetTexture(w, h, Gpu::FORMAT_R16_FLOAT, Gpu::FORMAT_R16_FLOAT, 1, true, Gpu::FORMAT_R16_FLOAT);
    // One of the two may have been borrowed although the other failed, so both go back before the
    // references are cleared.
    if (!shadow || !depth) {
        Return(shadow, depth);
        shadow = depth = nullptr;
        return false;
    }
    // Borrowed textures can still hold an earlier user's data, and the passes below fill only the
    // channels of evaluated lights.
    shadow->ClearUnorderedAccessView(0);
    depth->ClearUnorderedAccessViewFloat(kClearDepth, kClearDepth, kClearDepth, kClearDepth);

    {
        GpuMarker marker("GenerateShadowBuffersLayer");
        layer->BindGBufferTextures(context, effect);
        if (auto* p = effect->GetVariableBySemantic("RWTILESHADOWBUFFER"))
            p->SetUnorderedAccessView(shadow->GetUnorderedAccessView());
        if (auto* p = effect->GetVariableBySemantic("RWTILESHADOWDEPTHBUFFER"))
            p->SetUnorderedAccessView(depth->GetUnorderedAccessView());
        if (auto* p = effect->GetVariableBySemantic("EVSMEXPONENTS")) p->SetFloat2(ShadowMaps::kEvsmExponents);
        for (int32_t i = 0; i < kLightsPerBuffer; ++i) {
            if (shifts[i] < 0) continue;
            DeferredLightEntry& entry = *lights[i];
            const char* technique = BindLightMaps(effect, entry);
            // A skipped light keeps shift -1 and the later ones are not renumbered: if the second
            // of three lights has no technique, the others still use 0 and 16.
            if (!technique) continue;
            D3D11::ShaderTechnique* chosen = effect->GetTechnique(technique);
            if (!chosen) continue;
            entry.m_shadowChannelShift = shifts[i];
            if (auto* p = effect->GetVariableByName("ChannelShift")) p->SetUInt(uint32_t(shifts[i]));
            effect->SetTechnique(chosen);
            // The group counts are rounded up for tiles of 8 by 8 pixels: 1920 by 1080 gives 240
            // by 135 groups, and a height of 1082 gives 136, so the partial last row is covered.
            effect->DispatchAllPasses(*context, (w + 7) / 8, (h + 7) / 8, 1);
        }
        // Direct3D 11 does not allow a resource to be read while it is bound for writing, and the
        // blur reads both textures next, so the write views come off first.
        if (auto* p = effect->GetVariableBySemantic("RWTILESHADOWBUFFER")) p->SetUnorderedAccessView(nullptr);
        if (auto* p = effect->GetVariableBySemantic("RWTILESHADOWDEPTHBUFFER")) p->SetUnorderedAccessView(nullptr);
        if (auto* p = effect->GetVariableBySemantic("DEPTHBUFFER")) p->SetTexture(nullptr);
        if (auto* p = effect->GetVariableBySemantic("BAKEDSHADOWBUFFER")) p->SetTexture(nullptr);
    }
    Blur(renderer.GetShadowsEffect(), shadow, depth);
    return true;
}

// The shadow reference changes only when both passes could be set up. On every early return the
// caller keeps its unblurred buffer, which is still usable.
void TileShadowBuffers::Blur(BaseShader* effect, D3D11::Texture*& shadow, D3D11::Texture* depth)
{
    if (!effect || !shadow || !effect->GetTechnique("BlurTileShadowBufferX") ||
        !effect->GetTechnique("BlurTileShadowBufferY"))
        return;
    GpuMarker marker("BlurTileShadowBuffer");
    if (auto* p = effect->GetVariableBySemantic("TILESHADOWDEPTHBUFFER")) p->SetTexture(depth);
    D3D11::ShaderParam* source = effect->GetVariableBySemantic("TILESHADOWBUFFER");
    const uint32_t w = shadow->GetWidth(), h = shadow->GetHeight();
    D3D11::Texture* x1 = BorrowBlurTarget(w, h);
    D3D11::Texture* x2 = BorrowBlurTarget(w, h);
    if (!x1 || !x2 || !source) {
        GiveBack(x1);
        GiveBack(x2);
        return;
    }
    source->SetTexture(shadow);
    // The X pass reads the packed buffer into x1 and the Y pass reads x1 into x2. The source must
    // be switched between them, as a texture cannot be read and drawn into at once.
    DrawInto(effect, x1, "BlurTileShadowBufferX");
    source->SetTexture(x1);
    DrawInto(effect, x2, "BlurTileShadowBufferY");
    source->SetTexture(nullptr);
    if (auto* p = effect->GetVariableBySemantic("TILESHADOWDEPTHBUFFER")) p->SetTexture(nullptr);
    // Ownership balances here: two textures were borrowed, x1 and the unblurred buffer go back,
    // and x2 takes the buffer's place, so the caller still holds one shadow texture.
    GiveBack(x1);
    GiveBack(shadow);
    shadow = x2;
}

// The pointers are taken by value, so the caller's own copies are not cleared and must not be used
// afterwards.
void TileShadowBuffers::Return(D3D11::Texture* shadow, D3D11::Texture* depth)
{
    GiveBack(shadow);
    GiveBack(depth);
}

} // namespace Tessarine::Fwd
