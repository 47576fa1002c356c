#pragma once
// Light scattered by smoke in front of one render layer's surfaces. The
// volumetric lighting node embeds one and hands it to the layer it renders
// into; the deferred renderer then calls PrepareFrame and one Accumulate
// call per light of that layer (inside "AccumulateVolumetricLighting"), and
// the node's composite element adds the result over the layer's composite
// target. Per light, a cull pass lists the cells (8 x 8 pixels by 8 depth
// slices) that the light reaches in front of the surfaces, and an
// accumulate pass marches those cells' pixels, adding light weighted by a
// drifting smokiness volume into a fixed-point buffer (see
// shaders/TiledVolumetricLighting.fx). Main thread only.

#include "core/system/Ref.h"
#include "fwd/familybase/NoiseTextures.h"

#include <cstdint>

namespace Tessarine::D3D11 {
class DrawIndirectArgumentBuffer;
class RenderTarget;
class StructuredBuffer;
class Texture;
class TextureArray;
class VolumeTexture;
} // namespace Tessarine::D3D11

namespace Tessarine::Fwd {

class BaseShader;
class RenderContext;
class RenderLayer;
class VolumetricLightFilter;
struct DeferredLightEntry;

class TiledVolumetricLightingRenderer {
public:
    static constexpr float kFixedPointScale = 60000.0f;

    TiledVolumetricLightingRenderer();
    ~TiledVolumetricLightingRenderer();
    TiledVolumetricLightingRenderer(const TiledVolumetricLightingRenderer&) = delete;
    TiledVolumetricLightingRenderer& operator=(const TiledVolumetricLightingRenderer&) = delete;

    // Once a frame, before any light: borrows the frame's targets and makes
    // the smokiness volume for the layer.
    void PrepareFrame(RenderContext* context, RenderLayer* layer);
    // Omni, spot and area lights without shadow maps.
    void AccumulateLight(RenderContext* context, const DeferredLightEntry& light);
    // Shadowed spot lights (depth map or variance map) and omni lights (six
    // depth slices or their variance maps); nothing without a map.
    void AccumulateSpotLightShadowed(RenderContext* context, const DeferredLightEntry& light,
                                     D3D11::Texture* shadowMap, D3D11::Texture* varianceMap);
    void AccumulatePointLightShadowed(RenderContext* context, const DeferredLightEntry& light,
                                      D3D11::TextureArray* pointShadow, D3D11::TextureArray* variancePointShadow);
    // A mesh area light: every light of its frame's generated list (and
    // its count) in its own colour, by the mesh light's scattering amount.
    void AccumulateLightList(RenderContext* context, const DeferredLightEntry& light, D3D11::StructuredBuffer* lights,
                             D3D11::StructuredBuffer* count);
    // Adds (or, for a negative amount, takes) the gathered light over the
    // context's layer's composite target, then gives the frame's targets
    // back.
    void Composite(float uniformScattering, RenderContext* context, bool linearLighting);
    // The frame's targets go back to the cache.
    void ReleaseFrameResources();

    // The document's effect, or null for the shared one.
    void SetEffect(BaseShader* effect);
    BaseShader* GetEffect();

    // The node that owns the renderer: which lights its smoke takes (all
    // without one).
    VolumetricLightFilter* m_owner = nullptr;
    uint32_t m_numDepthSlices = 64;
    float m_maxDepth = 20.0f;
    float m_smokeDensity = 1.0f;
    float m_smokeScale = 1.0f;
    float m_shadowNoise = 0.0f;
    float m_sampleDensity = 0.1f;

    uint32_t GetTargetWidth() const { return m_targetWidth; }
    uint32_t GetTargetHeight() const { return m_targetHeight; }
    D3D11::StructuredBuffer* GetAccumulationBuffer() const { return m_accumBuffer; }
    D3D11::VolumeTexture* GetSmokinessVolume() const { return m_smokinessVolume; }

private:
    // The cull and accumulate passes of one light (false when a technique
    // or a buffer is missing).
    bool Accumulate(RenderContext* context, const DeferredLightEntry& light, const char* cull,
                    const char* accumulate);
    void BindLight(BaseShader* e, const DeferredLightEntry& light);
    void GenerateSmokiness(RenderContext* context, BaseShader* e);
    void ReturnAccumulation();

    Core::Ref<BaseShader> m_shader;
    Core::Ref<BaseShader> m_sharedShader;
    Core::Ref<D3D11::DrawIndirectArgumentBuffer> m_dispatch;
    NoiseTextures m_noise;
    RenderLayer* m_layer = nullptr;
    D3D11::StructuredBuffer* m_accumBuffer = nullptr;
    D3D11::VolumeTexture* m_smokinessVolume = nullptr;
    D3D11::RenderTarget* m_accumulationTextures[2] = {nullptr, nullptr};
    uint32_t m_targetWidth = 4;
    uint32_t m_targetHeight = 4;
    uint32_t m_sliceCount = 64;
    uint32_t m_viewWidth = 4;
    uint32_t m_viewHeight = 4;
};

} // namespace Tessarine::Fwd
