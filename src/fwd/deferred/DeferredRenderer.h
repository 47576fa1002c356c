#pragma once
// The deferred renderer: turns what the render layers wrote in the G-buffer
// pass (-5) into lit, composited and displayed images. One per render
// manager, made and deleted by it. It does nothing on its own: once per
// deferred frame the manager's PrepareFrame asks it to register its twelve
// jobs into the frame's passes, and the manager runs them by priority:
//
//   pre-render operations  PreLighting (100)       gather lights, shadow maps
//   pass -9 post           GenerateOITOffsetCount  transparency counts
//   pass -5 post           LightAccumulation (10,000), EarlyComposite
//                          (20,000), Composite (30,000), EnvmapApply (40,000)
//   pass 1 pre             ResolveAlphaOIT (101), Scattering (101)
//   pass 1 post            post-processing key 2 (500), ResolveMSAA (1,000),
//                          post-processing key 0 (5,000), CopyOutput (100,000)
//
// Lighting is tiled (8 x 8 pixels): the G-buffer is classified into tile
// records on the GPU, each light batch appends the tiles it reaches and is
// evaluated over them by an indirect dispatch, per sample into the layer's
// lighting buffer. Composition turns lighting, albedo and ambient into the
// layer's composite target; the resolve and the copy put it on the output.
//
// Shadow maps, tile shadow factors and order-independent transparency come
// through DeferredShadowHooks. Main thread only.

#include "core/system/DynamicArray.h"
#include "core/system/Ref.h"
#include "fwd/render/RenderJob.h"
#include "scenegraph/lights/LightRecord.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace Tessarine::Scenegraph {
class NodeInput;
} // namespace Tessarine::Scenegraph

namespace Tessarine::D3D11 {
class ConstantBuffer;
class DepthStencil;
class DrawIndirectArgumentBuffer;
class GenerateDrawCall;
class RawBuffer;
class RenderTarget;
class StructuredBuffer;
class Texture;
class TextureArray;
class VolumeTexture;
} // namespace Tessarine::D3D11

namespace Tessarine::Fwd {

class BaseGeometry;
class BaseShader;
class DeferredShadowHooks;
class RenderContext;
class RenderLayer;
class RenderManager;
struct SkyLightView;

namespace ShaderShared {
struct DeferredLight;
}

// One light of the frame: its record and the per-frame resources its
// shadow steps borrow (all null when the entry is made; returned to the
// render-target cache by ReleaseLightResources).
struct DeferredLightEntry {
    Scenegraph::LightRecord m_light;
    D3D11::DepthStencil* m_shadowDepth = nullptr;            // spot and area shadow maps
    D3D11::RenderTarget* m_shadowNormal = nullptr;           // two 16-bit float channels
    D3D11::RenderTarget* m_opacityShadow = nullptr;          // 8-bit RGBA
    D3D11::TextureArray* m_pointShadow = nullptr;            // depth, six slices
    D3D11::TextureArray* m_reserved = nullptr;
    D3D11::RenderTarget* m_minMaxDepth = nullptr;            // two 32-bit float channels
    D3D11::Texture* m_varianceShadowMap = nullptr;           // five mip levels
    D3D11::TextureArray* m_variancePointShadow = nullptr;
    D3D11::RenderTarget* m_secondShadowTarget = nullptr;     // the variance map's second target
    D3D11::StructuredBuffer* m_deepShadowBuffer = nullptr;   // or the area deep-shadow target
    D3D11::StructuredBuffer* m_gpuLightBuffer = nullptr;     // multi-point and mesh area lights
    D3D11::StructuredBuffer* m_gpuLightCount = nullptr;
    D3D11::Texture* m_deepShadowCounters = nullptr;
    D3D11::VolumeTexture* m_deepShadowVolume = nullptr;
    // The light's shadow texture matrix, written by the shadow step.
    float m_shadowTransform[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
    // Shadow colour (rgb, a unused) and the option words of the record.
    float m_shadowColour[4] = {0, 0, 0, 0};
    uint32_t m_exclusionMask = 0;
    // The bit shift (0, 8, 16 or 24) of the light's 8-bit channel in its
    // group's tile shadow buffer; -1 while it has none.
    int32_t m_shadowChannelShift = -1;
};

// The tile buffers of one layer for the frame (borrowed from the cache).
struct DeferredLayerTiles {
    RenderLayer* m_layer = nullptr;
    uint32_t m_tilesX = 0;
    uint32_t m_tilesY = 0;
    uint32_t m_samples = 1;
    D3D11::StructuredBuffer* m_sampleCounts = nullptr;     // S x tiles x 64 uint
    D3D11::StructuredBuffer* m_tileInfo = nullptr;         // DeferredTileInfo records, 14 words each
    D3D11::StructuredBuffer* m_pixelSampleInfo = nullptr;  // tiles x 64 uint2
    D3D11::StructuredBuffer* m_lighting = nullptr;         // S x tiles x 64 uint2, packed
    D3D11::StructuredBuffer* m_sampleSurfaces = nullptr;   // S x tiles x 64 uint4, the samples' surfaces
    D3D11::RawBuffer* m_tileCount = nullptr;               // 16 bytes, the record count
    Core::Ref<D3D11::DrawIndirectArgumentBuffer> m_tileDispatch; // one group per 64 records
    // Whether classification lit the slots with the layer's unshadowed
    // directional lights (the lighting pass then leaves them out).
    bool m_directionalLit = false;
    uint32_t TileCount() const { return m_tilesX * m_tilesY; }
};

class DeferredRenderer {
public:
    // Light kinds of the light record.
    enum LightKind : int32_t {
        kDirectional = 0,
        kOmni = 1,
        kSpot = 2,
        kArea = 3,
        kOmniAmbient = 4,
        kMultiPoint = 7,
        kMeshArea = 8,
        kSky = 9
    };
    static constexpr uint32_t kLightBufferBytes = 61456;
    static constexpr uint32_t kDirectionalBufferBytes = 6160;
    static constexpr uint32_t kMaxDirectionalLights = 128;
    static constexpr uint32_t kLightsPerBatch = 32;
    static constexpr float kScatteringThreshold = 0.00001f;

    // The twelve jobs; each calls one step of the renderer.
    class Job : public RenderJob {
    public:
        using Step = void (DeferredRenderer::*)(RenderContext*, RenderManager*);
        Job(DeferredRenderer* renderer, int32_t priority, Step step, const char* name)
            : m_renderer(renderer), m_priority(priority), m_step(step), m_name(name)
        {
        }
        int32_t GetPriority() override { return m_priority; }
        void Execute(RenderContext* context, RenderManager* manager) override;
        // The renderer's steps read the G-buffers and write tiles, lighting
        // and composition buffers only.
        bool LeavesGBuffer() const override { return true; }
        const char* GetName() const { return m_name; }
        DeferredRenderer* m_renderer; // cleared when the renderer goes

    private:
        int32_t m_priority;
        Step m_step;
        const char* m_name;
    };
    enum JobIndex : int32_t {
        kPreLighting,
        kGenerateOITOffsetCount,
        kLightAccumulation,
        kEarlyComposite,
        kComposite,
        kEnvmapApply,
        kResolveAlphaOIT,
        kScattering,
        kApplyPostFXKey2,
        kResolveMSAA,
        kApplyPostFXKey0,
        kCopyOutput,
        kJobCount
    };

    DeferredRenderer();
    ~DeferredRenderer();
    DeferredRenderer(const DeferredRenderer&) = delete;
    DeferredRenderer& operator=(const DeferredRenderer&) = delete;

    // Registers the frame's jobs into the manager's passes (once a frame).
    void AddRenderJobs(RenderManager* manager);
    // Frames without the deferred pass, whose layers the scene composes:
    // the multisample resolve and the post effects of key 0, as post jobs
    // of pass 1 (once per frame).
    void AddForwardPostEffectJobs(RenderManager* manager);
    // Draws the layer's composition buffer over the bound target by the
    // layer's blend mode, alpha and show-alpha flag, as the copy to the
    // output does (the forward frame's composition draws render layers with
    // it; a layer of alpha 1e-4 or less is skipped); false, with nothing
    // drawn, without a buffer or without the compositing effect.
    bool ComposeLayer(RenderLayer* layer);

    // ---- the steps (the jobs' bodies)
    void PreLighting(RenderContext* context, RenderManager* manager);
    void GenerateOITOffsetCount(RenderContext* context, RenderManager* manager);
    void AccumulateLighting(RenderContext* context, RenderManager* manager);
    void EarlyComposite(RenderContext* context, RenderManager* manager) { CompositeLighting(context, manager, 1); }
    void Composite(RenderContext* context, RenderManager* manager) { CompositeLighting(context, manager, 0); }
    void EnvmapApply(RenderContext*, RenderManager*) {}
    void ResolveAlphaOIT(RenderContext* context, RenderManager* manager);
    void GenerateLightScattering(RenderContext* context, RenderManager* manager);
    void ApplyPostFXKey2(RenderContext* context, RenderManager* manager) { ApplyPostFX(context, manager, 2); }
    // Resolves each layer's multisampled output, lets the layer's camera
    // resolve its views, then turns linear colour into display values
    // unless the camera did so.
    void ResolveMSAA(RenderContext* context, RenderManager* manager);
    // Whether the layers' composite targets hold linear colour that the
    // resolve has to convert.
    void SetOutputIsLinear(bool linear) { m_outputIsLinear = linear; }
    void ApplyPostFXKey0(RenderContext* context, RenderManager* manager) { ApplyPostFX(context, manager, 0); }
    void RenderToScreen(RenderContext* context, RenderManager* manager);

    // ---- light gathering
    void GatherLights(RenderContext* context);
    void ReleaseLightResources();
    // Hands this frame's shadowed entries of `light` the baked shadow buffer
    // a ray tracer filled (1 lit, 0 shadowed at the layer's pixels): their
    // tile shadow channel is then read from it instead of a shadow map.
    // False when the light is not among the shadowed ones.
    bool AttachBakedShadow(const Scenegraph::LightNode* light, D3D11::RenderTarget* buffer);
    static void FillDeferredLight(ShaderShared::DeferredLight& out, const DeferredLightEntry& entry,
                                  const RenderManager* manager);
    // While set (a bake lighting its own layer), only the lights and sky
    // lights of nodes linked here light; records without a node light as
    // ever. Null: every light.
    void SetLightSelection(const Scenegraph::NodeInput* lights) { m_lightSelection = lights; }
    bool IsLightSelected(const Scenegraph::LightRecord& light) const;

    // ---- tiled lighting
    void GenerateTileMSAAList(RenderContext* context, RenderManager* manager, RenderLayer* layer);
    void EvaluateLightingForLayer(RenderContext* context, RenderManager* manager, RenderLayer* layer);
    // The layer's tile buffers of this frame, or null.
    DeferredLayerTiles* GetLayerTiles(const RenderLayer* layer);
    // The layer's G-buffer (multisampled views too) and its tile records on
    // an effect: for passes that add to the layer's per-sample lighting.
    void BindGBuffer(RenderContext* context, RenderLayer* layer, BaseShader* effect);
    void BindTiles(BaseShader* effect, DeferredLayerTiles& tiles);
    // The frame's lights over a buffer of points instead of the layer's
    // pixels: one packed entry of `output` per point (three half floats).
    // Mode 0: `points` holds DeferredGBufferSample records; mode 1,
    // PBGIPoint records. The first word of `pointCount` is the number of
    // points to light. The effect is the scene's lighting-buffer effect,
    // else the built-in one. Shadowed lights take their shadows from
    // `shadowWords` (one word per point, each light's 8-bit channel at its
    // channel shift) when given, else from GenerateShadowBuffersBuffer in
    // groups of four.
    void GenerateLightingBuffer(D3D11::StructuredBuffer* output, RenderContext* context, RenderManager* manager,
                                D3D11::StructuredBuffer* points, D3D11::RawBuffer* pointCount, RenderLayer* layer,
                                int32_t mode, D3D11::StructuredBuffer* shadowWords = nullptr);
    // The scene's lighting-buffer effect, else the built-in one.
    BaseShader* GetLightingBufferEffectOrDefault();
    // The shadows of up to four shadowed lights at the points of a lighting
    // buffer's tiles: one word per point, light k of those evaluated in
    // bits 8k to 8k + 7 (its channel shift written into its entry), borrowed
    // from the render-target cache; null when none is evaluated.
    D3D11::StructuredBuffer* GenerateShadowBuffersBuffer(RenderContext* context, DeferredLayerTiles& tiles,
                                                         RenderLayer* layer, DeferredLightEntry* const* lights,
                                                         int32_t count, uint32_t points, BaseShader* effect);

    // ---- composition and output
    void CompositeLighting(RenderContext* context, RenderManager* manager, int32_t key);
    void ApplyPostFX(RenderContext* context, RenderManager* manager, int32_t key);
    // The technique a view mode shows a layer's G-buffer with instead of
    // compositing it; null: the mode composites. `lighting` is the
    // manager's lighting switch (off: every layer shows its plain colours).
    static const char* ViewModeTechnique(int32_t viewMode, bool lighting);
    // The layer's lighting alone ("OutputLightingBuffer") into the target,
    // with the layer's own ambient colour (light baking).
    void CompositeLightingForLayer(D3D11::RenderTarget* target, RenderContext* context, RenderManager* manager,
                                   RenderLayer* layer);

    // ---- picking and multi-pass frames
    // The 32-bit word the picking pass wrote under the position ((-1, 1) is
    // the top left corner, (1, -1) the bottom right); 0 without the
    // compositing effect, its technique or the picking texture.
    uint32_t EvaluatePicking(RenderContext* context, float x, float y, D3D11::RenderTarget* picking);
    // Where a position in [-1, 1] lands on a picking texture, in pixels.
    static void PickingPosition(uint32_t width, uint32_t height, float x, float y, float out[2]);
    // Adds the colour target into the accumulation target (cleared to 0
    // first when asked); draws the accumulated mean (1 / passes of it) into
    // the target bound now.
    void AccumulateRenderPass(RenderContext* context, D3D11::RenderTarget* accumulation, D3D11::RenderTarget* colour,
                              bool clear);
    void CompositeAccumulationBuffer(RenderContext* context, D3D11::RenderTarget* accumulation, uint32_t passes);

    // ---- effects: the current slot falls back to the default
    BaseShader* GetLightingEffect();
    BaseShader* GetCompositingEffect();
    BaseShader* GetShadowsEffect();
    // The ray-traced lighting ("RaytraceLighting") and point-buffer lighting
    // effects: the program carries no default of either, so they are null
    // unless the scene hands one over.
    BaseShader* GetRayTraceLightingEffect() const { return m_rayTraceLightingEffect.Get(); }
    BaseShader* GetLightingBufferEffect() const { return m_lightingBufferEffect.Get(); }
    // The scene's own effects for the frame (null: the default).
    void SetLightingEffect(BaseShader* effect);
    void SetCompositingEffect(BaseShader* effect);
    void SetShadowsEffect(BaseShader* effect);
    void SetRayTraceLightingEffect(BaseShader* effect);
    void SetLightingBufferEffect(BaseShader* effect);

    DeferredShadowHooks* GetShadowHooks() const { return m_shadowHooks.get(); }
    RenderJob* GetJob(int32_t index) const { return m_jobs[index].Get(); }

    // ---- the frame's lights
    const DynamicArray<DeferredLightEntry>& GetShadowedLights() const { return m_shadowedLights; }
    DynamicArray<DeferredLightEntry>& GetShadowedLights() { return m_shadowedLights; }
    const DynamicArray<DeferredLightEntry>& GetPointAndSpotLights() const { return m_pointAndSpotLights; }
    const DynamicArray<DeferredLightEntry>& GetAreaLights() const { return m_areaLights; }
    const DynamicArray<DeferredLightEntry>& GetScatteringLights() const { return m_scatteringLights; }
    const DynamicArray<DeferredLightEntry>& GetSkyLights() const { return m_skyLights; }
    uint32_t GetDirectionalLightCount() const { return m_directionalLightCount; }
    D3D11::ConstantBuffer* GetDirectionalLightBuffer() const { return m_directionalLightBuffer.Get(); }
    D3D11::ConstantBuffer* GetLightBuffer() const { return m_lightBuffer.Get(); }
    D3D11::DrawIndirectArgumentBuffer* GetDispatchArguments() const { return m_dispatchArguments.Get(); }
    D3D11::GenerateDrawCall* GetDrawCallGenerator() const { return m_generator.Get(); }
    BaseGeometry* GetScreenQuad() const { return m_screenQuad.Get(); }
    BaseGeometry* GetSliceGeometry() const { return m_sliceGeometry.Get(); }
    const float* GetJitteredGrid() const { return &m_jitteredGrid[0][0]; }

    bool m_rayTracedLightingRequested = false;
    bool m_rayTracedLightingActive = false;
    bool m_dithering = false;
    bool m_outputIsLinear = false; // the composite targets hold linear colour: convert before the output
    // Set by the copy to the output when it drew (or handed over) the frame's
    // layers; the scene's own layer composition then leaves them alone.
    bool m_layersCopiedToOutput = false;
    void* m_rayTracingStructure = nullptr; // handed over each frame, cleared at its start

private:
    void CreateJitteredGridSamples();
    static void ReleaseDefaultEffects();
    void ReleaseLayerTiles();
    void ReleaseTiles(DeferredLayerTiles& tiles);
    bool EvaluateBatch(RenderContext* context, RenderLayer* layer, DeferredLayerTiles& tiles,
                       const DynamicArray<DeferredLightEntry>& lights, D3D11::ConstantBuffer* buffer,
                       const char* section, const char* technique, BaseShader* effect = nullptr);
    void EvaluateShadowedLights(RenderContext* context, RenderManager* manager, RenderLayer* layer,
                                DeferredLayerTiles& tiles);
    // The directional-light buffer from the frame's selected unshadowed
    // directional lights. With `splitMasked`, a light that leaves objects
    // out (their light from it is baked) goes to m_maskedDirectionalLights
    // instead, to be lit as a record that carries its object mask.
    // The unshadowed directional lights into their buffer; with a layer,
    // only those that reach it.
    void UploadDirectionalLights(bool splitMasked, RenderLayer* layer = nullptr, RenderContext* context = nullptr);
    // Whether the layer's lighting starts with its unshadowed directional
    // lights and classification may light them (their buffer then holds the
    // layer's list).
    bool DirectionalLightsFirst(RenderLayer* layer, RenderContext* context);
    // Every light of the frame over the layer's tiles (the camera state
    // kept), before its lighting jobs.
    void EvaluateLayerLights(RenderContext* context, RenderManager* manager, RenderLayer* layer,
                             DeferredLayerTiles& tiles);
    // Every light of the frame over the points; false when nothing could
    // run.
    bool LightPoints(D3D11::StructuredBuffer* output, RenderContext* context, RenderManager* manager,
                     D3D11::StructuredBuffer* points, D3D11::RawBuffer* pointCount, RenderLayer* layer, int32_t mode,
                     D3D11::StructuredBuffer* shadowWords);
    // The layer's volumetric lighting gathers the frame's omni, spot, area
    // and mesh area lights that have a scattering amount, shadowed ones
    // through their shadow maps, mesh area lights through their lists of
    // generated lights.
    void AccumulateVolumetricLighting(RenderContext* context, RenderLayer* layer);
    // Every sky light of the frame over the layer's tiles, from its sample
    // directions and their depth atlas; a sky record of another node is
    // reported and skipped. Given a point count, the sky lights the points
    // of the lighting-buffer effect instead, one group per 256 points.
    void EvaluateSkyLights(RenderContext* context, RenderManager* manager, DeferredLayerTiles& tiles,
                           BaseShader* effect = nullptr, D3D11::RawBuffer* pointCount = nullptr);
    void EvaluateOmnidirectionalSky(RenderContext* context, BaseShader* e, const SkyLightView& sky,
                                    DeferredLayerTiles& tiles, D3D11::RawBuffer* pointCount);
    // The dispatch arguments of one sky: one group per tile record, or per
    // 256 points of the count.
    void MakeSkyDispatch(DeferredLayerTiles& tiles, D3D11::RawBuffer* pointCount);
    // Multi-point and mesh area lights: the light node's list of the
    // frame's generated lights and its count (pre-lighting), and every
    // light of the list over the layer's tiles that it reaches.
    void GenerateGpuLightLists(RenderContext* context);
    void EvaluateGpuLightList(RenderContext* context, RenderManager* manager, DeferredLightEntry& entry,
                              DeferredLayerTiles& tiles, BaseShader* effect = nullptr);
    // The visible-tiles pass appends the tiles a light (batch) reaches; the
    // evaluation pass then runs one group per appended tile.
    bool RunLightTiles(RenderContext* context, BaseShader* effect, DeferredLayerTiles& tiles, const char* visible,
                       const char* evaluate);
    void CompositeBackground(RenderContext* context, RenderLayer* layer);
    // Draws the view mode's technique over the layer's composite target.
    void ShowLayer(RenderContext* context, RenderManager* manager, RenderLayer* layer, const char* technique);
    // Every tile record of the layer drawn with the technique, into the
    // target bound now.
    void DrawAllTiles(RenderContext* context, BaseShader* effect, DeferredLayerTiles& tiles, const char* technique);
    void CompositeLayer(RenderContext* context, RenderManager* manager, RenderLayer* layer, DeferredLayerTiles& tiles,
                        const float* ambient);
    // A digest of all the layer's lighting and composite read this frame
    // besides its G-buffer: that G-buffer's key, the frame's lights, the
    // layer's ambient and composite settings, the camera and the effects;
    // 0 when the G-buffer has no key or anything lit may change unseen
    // (shadows, sky lights, scattering, light textures, ray tracing, a
    // scene's own effects, several samples, a view mode).
    uint64_t LitInputsKey(RenderContext* context, RenderManager* manager, RenderLayer* layer);
    // Whether the layer keeps its lit result this frame (its classification,
    // lighting and composite are then skipped), and the key it holds the
    // result under after the composite.
    void DecideLitKeep(RenderContext* context, RenderManager* manager, RenderLayer* layer);

    Core::Ref<Job> m_jobs[kJobCount];
    std::unique_ptr<DeferredShadowHooks> m_shadowHooks;
    Core::Ref<D3D11::DrawIndirectArgumentBuffer> m_dispatchArguments;
    // The tile classification's groups: one for every 64 tiles with content.
    Core::Ref<D3D11::DrawIndirectArgumentBuffer> m_classifyDispatch;
    // Set while the frame's layers are classified just before they are lit.
    bool m_classifyingBeforeLighting = false;
    Core::Ref<D3D11::DrawIndirectArgumentBuffer> m_drawArguments;
    Core::Ref<D3D11::GenerateDrawCall> m_generator;
    Core::Ref<D3D11::ConstantBuffer> m_lightBuffer;
    Core::Ref<D3D11::ConstantBuffer> m_areaLightBuffer;
    Core::Ref<D3D11::ConstantBuffer> m_directionalLightBuffer;
    Core::Ref<D3D11::ConstantBuffer> m_scatteringBuffer;
    Core::Ref<D3D11::ConstantBuffer> m_jitteredGridBuffer;
    float m_jitteredGrid[64][4] = {};
    DynamicArray<DeferredLightEntry> m_shadowedLights;
    DynamicArray<DeferredLightEntry> m_pointAndSpotLights;
    DynamicArray<DeferredLightEntry> m_areaLights;
    DynamicArray<DeferredLightEntry> m_scatteringLights;
    DynamicArray<DeferredLightEntry> m_skyLights;
    DynamicArray<DeferredLightEntry*> m_batchedShadowedLights;
    DynamicArray<DeferredLightEntry*> m_singleShadowedLights;
    DynamicArray<DeferredLightEntry> m_directionalLights;
    DynamicArray<DeferredLightEntry> m_maskedDirectionalLights;
    const Scenegraph::NodeInput* m_lightSelection = nullptr;
    uint32_t m_directionalLightCount = 0;
    bool m_directionalOverflowLogged = false;
    std::vector<DeferredLayerTiles> m_layerTiles;
    Core::Ref<BaseShader> m_lightingEffect, m_compositingEffect, m_shadowsEffect;
    Core::Ref<BaseShader> m_rayTraceLightingEffect, m_lightingBufferEffect;
    // The CPU-readable twin of the picking buffer, made by the first pick.
    Core::Ref<D3D11::StructuredBuffer> m_pickingReadback;
    Core::Ref<BaseGeometry> m_screenQuad, m_sliceGeometry, m_tileGeometry;
};

} // namespace Tessarine::Fwd
