#pragma once
// The deferred renderer's shadow and transparency steps: shadow maps of
// every shadowed light before the passes, the tile shadow buffers of its
// batched lights and the alpha OIT resolve before the main colour pass.

#include "core/system/Ref.h"
#include "fwd/deferred/DeferredShadowHooks.h"
#include "fwd/deferred/TileShadowBuffers.h"

namespace Tessarine::Fwd {

class ShadowMapHooks : public DeferredShadowHooks {
public:
    ShadowMapHooks();
    ~ShadowMapHooks() override;

    // By kind: omni lights a depth cube at half the map size; spot lights a
    // depth map (half size with four samples for variance shadows) with its
    // min/max pyramid and, for variance shadows, the filtered variance map;
    // area lights a depth map, or with deep opacity shadows the layers of
    // their partly transparent casters and the transmittance volume;
    // directional lights are left unshadowed. A light whose map got no
    // casters is evaluated unshadowed.
    void RenderLightShadows(DeferredRenderer& renderer, DeferredLightEntry& light, RenderContext* context,
                            RenderManager* manager) override;
    // The light's maps, depth bias and filter constants by semantic.
    void BindLightShadowResources(DeferredRenderer& renderer, BaseShader* effect, const DeferredLightEntry& light,
                                  RenderContext* context) override;
    void ResolveAlphaOIT(DeferredRenderer& renderer, RenderContext* context, RenderManager* manager) override;
    bool MakeTileShadowBuffers(DeferredRenderer& renderer, RenderContext* context, RenderManager* manager,
                               RenderLayer* layer, DeferredLightEntry* const* lights, int32_t count,
                               D3D11::Texture*& shadow, D3D11::Texture*& depth) override;
    void ReturnTileShadowBuffers(D3D11::Texture* shadow, D3D11::Texture* depth) override;

private:
    TileShadowBuffers m_tileShadows;
    // The resolve's own effect, for a compositing effect without the alpha
    // techniques; made on first use.
    Core::Ref<BaseShader> m_resolveEffect;
    bool m_resolveEffectFailed = false;
};

} // namespace Tessarine::Fwd
