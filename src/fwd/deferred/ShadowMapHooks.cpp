/*
 * Fills a light entry with the shadow maps its kind and map type call for, and later hands them to
 * a lighting effect by semantic. RenderLightShadows has to run first: it stores borrowed targets
 * and the shadow matrix in the entry, which BindLightShadowResources then reads. Omni and spot
 * lights whose depth map could not be made get castsShadows cleared in the entry's own record. The
 * tile buffer calls go straight to TileShadowBuffers, and the alpha resolve settles on an effect
 * before passing the work on.
 */
#include "fwd/deferred/ShadowMapHooks.h"

#include "core/system/LogMessage.h"
#include "d3d11/DepthStencil.h"
#include "d3d11/RenderTarget.h"
#include "d3d11/ShaderParam.h"
#include "fwd/render/BaseShader.h"
#include "fwd/deferred/DeferredRenderer.h"
#include "fwd/deferred/OrderIndependentTransparency.h"
#include "fwd/render/RenderContext.h"
#include "fwd/deferred/ShadowMapRenderer.h"
#include "fwd/deferred/ShadowMapResources.h"
#include "fwd/shaders/common/DeferredLightingStructures.h"
#include "scenegraph/lights/LightNode.h"

namespace Tessarine::Fwd {

namespace {

constexpr const char* kShadowMapHooksSource = "DeferredRenderer";
constexpr int32_t kVarianceShadows = 1;

// Keeps the [row][column] order without transposing, so the translation stays in the last row,
// where ShadowTextureScaleBias puts it.
void CopyMatrix(const Core::Matrix44& m, float out[4][4])
{
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) out[r][c] = m.m[r][c];
}

} // namespace

ShadowMapHooks::ShadowMapHooks() = default;
ShadowMapHooks::~ShadowMapHooks() = default;

void ShadowMapHooks::RenderLightShadows(DeferredRenderer& renderer, DeferredLightEntry& entry, RenderContext* context,
                                        RenderManager* manager)
{
    // A reference, not a copy: clearing castsShadows below changes the entry that later steps
    // read.
    Scenegraph::LightRecord& light = entry.m_light;
    BaseShader* effect = renderer.GetShadowsEffect();
    // The effect may be null. Depth passes are still drawn then, while the Generate methods return
    // null.
    ShadowMapRenderer shadows(effect);

    // Without a light node these defaults stand, and type 0 is not the variance type, so the light
    // gets plain maps.
    float zBias = 0.0f;
    int32_t mapType = 0;
    if (light.lightNode) {
        zBias = light.lightNode->m_zBias.GetValue() * 0.01f;
        mapType = light.lightNode->m_shadowMapType;
    } else {
        TESS_LOG(Core::LogLevel::Error, kShadowMapHooksSource, "lightNode != 0") << "";
    }
    if (effect) {
        ShaderShared::DeferredLight record;
        DeferredRenderer::FillDeferredLight(record, entry, manager);
        // The struct is copied byte for byte, so its layout has to match the shader's.
        if (auto* p = effect->GetVariableBySemantic("CURRENTDEFERREDLIGHT")) p->SetRawValue(&record, sizeof(record));
        if (auto* p = effect->GetVariableBySemantic("SHADOWZBIAS")) p->SetFloat(zBias);
    }

    const int32_t size = light.shadowMapSize;
    const float farPlane = light.range;
    const float shadowBias = light.zBias;
    switch (light.kind) {
    case DeferredRenderer::kOmni: {
        // A map size of 1024 gives six faces of 512 x 512.
        D3D11::TextureArray* cube = shadows.RenderPointShadowMap(context, light, size / 2);
        if (!cube) {
            light.castsShadows = 0;
            break;
        }
        // Variance shadows keep the filtered maps; the depth slices go back.
        if (mapType == kVarianceShadows)
            entry.m_variancePointShadow = shadows.GenerateVariancePointShadowMap(context, cube, light.range);
        if (entry.m_variancePointShadow) {
            if (D3D11::RenderTargetCache* cache = ShadowMapResources::Cache())
                cache->UnlockCacheEntry(cache->GetDepthTextureArrayList(), cube);
        } else {
            // Reached for other map types and also when the filtered map could not be made; the
            // entry then keeps the borrowed cube.
            entry.m_pointShadow = cube;
        }
        break;
    }
    case DeferredRenderer::kDirectional: light.castsShadows = 0; break;
    case DeferredRenderer::kSpot: {
        const bool variance = mapType == kVarianceShadows;
        ShadowMapRenderer::Maps maps;
        // Half the size with four samples stores as many depths as the full map: 512 x 512 x 4
        // equals 1024 x 1024.
        shadows.RenderSpotShadowMap(context, light, variance ? size / 2 : size, variance, shadowBias, maps);
        entry.m_shadowDepth = maps.m_depth;
        entry.m_shadowNormal = maps.m_normal;
        entry.m_opacityShadow = maps.m_opacity;
        // The matrix is copied even when no depth map came back, so check castsShadows before
        // relying on it.
        CopyMatrix(maps.m_shadowMatrix, entry.m_shadowTransform);
        if (!maps.m_depth) {
            light.castsShadows = 0;
            break;
        }
        // The light's range serves as far plane here and in BindLightShadowResources; both must
        // agree for depths to convert back to the same distances.
        entry.m_minMaxDepth = shadows.GenerateMinMaxShadowMap(context, maps.m_depth, farPlane);
        if (variance) {
            // The second target goes in by reference: the call gives back the old one and stores
            // its replacement in the entry.
            entry.m_varianceShadowMap =
                shadows.GenerateVarianceShadowMap(entry.m_secondShadowTarget, context, maps.m_depth, farPlane);
            // The lights drawn forward read the map from the manager's array.
            if (light.shadowSlot != -1) shadows.CopyVarianceShadowMap(entry.m_varianceShadowMap, manager, light.shadowSlot);
        }
        break;
    }
    case DeferredRenderer::kArea: {
        ShadowMapRenderer::Maps maps;
        // Has to come before the area map is drawn, because the deep shadow volume is built inside
        // that call and draws its slices with this geometry.
        shadows.SetSliceGeometry(renderer.GetSliceGeometry());
        shadows.RenderAreaShadowMap(context, light, size, shadowBias, maps,
                                    mapType == ShadowMaps::kDeepOpacityShadows);
        // The deep opacity path leaves the depth map null and fills the other three; the plain
        // path does the reverse. The entry takes over the borrowed targets, so maps must not be
        // released here.
        entry.m_shadowDepth = maps.m_depth;
        entry.m_secondShadowTarget = maps.m_secondTarget;
        entry.m_deepShadowCounters = maps.m_deepCounters;
        entry.m_deepShadowVolume = maps.m_deepVolume;
        CopyMatrix(maps.m_shadowMatrix, entry.m_shadowTransform);
        break;
    }
    default: break;
    }
}

void ShadowMapHooks::BindLightShadowResources(DeferredRenderer&, BaseShader* effect, const DeferredLightEntry& entry,
                                              RenderContext*)
{
    if (!effect) return;
    const Scenegraph::LightRecord& light = entry.m_light;
    auto texture = [&](const char* semantic, D3D11::Texture* t) {
        if (auto* p = effect->GetVariableBySemantic(semantic)) p->SetTexture(t);
    };
    auto array = [&](const char* semantic, D3D11::TextureArray* t) {
        if (auto* p = effect->GetVariableBySemantic(semantic)) p->SetTextureArray(t);
    };
    // Absent maps are bound as null on purpose: the effect is shared between lights, and skipping
    // them would leave an earlier light's map in place.
    texture("SHADOWMAPBUFFER", entry.m_shadowDepth ? entry.m_shadowDepth->GetTexture() : nullptr);
    texture("SHADOWNORMALMAPBUFFER", entry.m_shadowNormal ? entry.m_shadowNormal->GetTexture() : nullptr);
    texture("SHADOWMINMAXDEPTHBUFFER", entry.m_minMaxDepth ? entry.m_minMaxDepth->GetTexture() : nullptr);
    texture("VARIANCESHADOWMAPBUFFER", entry.m_varianceShadowMap);
    texture("TRANSPARENTSHADOWMAP", entry.m_opacityShadow ? entry.m_opacityShadow->GetTexture() : nullptr);
    array("POINTSHADOWMAPBUFFER", entry.m_pointShadow);
    array("VARIANCEPOINTSHADOWMAPBUFFER", entry.m_variancePointShadow);
    // The same 0.01 scale as in RenderLightShadows: a node bias of 5 becomes 0.05.
    if (auto* p = effect->GetVariableBySemantic("SHADOWZBIAS"))
        p->SetFloat(light.lightNode ? light.lightNode->m_zBias.GetValue() * 0.01f : 0.0f);
    // The constant keeps a small offset when the light's own bias is zero: 0 gives 0.001 and 2
    // gives 0.021.
    if (auto* p = effect->GetVariableBySemantic("SHADOWNORMALBIAS")) p->SetFloat(light.zBias * 0.01f + 0.001f);
    if (auto* p = effect->GetVariableBySemantic("EVSMEXPONENTS")) p->SetFloat2(ShadowMaps::kEvsmExponents);
    float backProject[4];
    ShadowMaps::LightBackProjectProperties(light.range, backProject);
    if (auto* p = effect->GetVariableBySemantic("LIGHTBACKPROJECTPROPERTIES")) p->SetFloat4(backProject);
}

bool ShadowMapHooks::MakeTileShadowBuffers(DeferredRenderer& renderer, RenderContext* context, RenderManager*,
                                           RenderLayer* layer, DeferredLightEntry* const* lights, int32_t count,
                                           D3D11::Texture*& shadow, D3D11::Texture*& depth)
{
    return m_tileShadows.Make(renderer, context, layer, lights, count, shadow, depth);
}

void ShadowMapHooks::ReturnTileShadowBuffers(D3D11::Texture* shadow, D3D11::Texture* depth)
{
    TileShadowBuffers::Return(shadow, depth);
}

void ShadowMapHooks::ResolveAlphaOIT(DeferredRenderer& renderer, RenderContext* context, RenderManager* manager)
{
    BaseShader* effect = renderer.GetCompositingEffect();
    if (!effect || !effect->GetTechnique("SortAlphaOIT")) {
        if (!m_resolveEffect && !m_resolveEffectFailed) {
            m_resolveEffect = BaseShader::CreateFromEmbedded("OrderIndependentTransparencyEffect.fx");
            // Remembers a failed creation, so that it is not tried again on each resolve.
            m_resolveEffectFailed = !m_resolveEffect;
        }
        effect = m_resolveEffect.Get();
    }
    OrderIndependentTransparency::ResolveAlphaOIT(context, manager, effect);
}

} // namespace Tessarine::Fwd
