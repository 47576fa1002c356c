#pragma once
// One independently composited image of a frame: its camera views, the
// G-buffer, depth, composition and picking targets it is drawn into, and the
// light lists that decide which lights reach it.
//
// Every target is borrowed from the render-target cache when a pass first
// needs it and given back when the layer's usage count drops to zero (the
// render manager's frame reset); the layer never creates a texture.
// BeginPass binds the targets of one pass, EndPass unbinds exactly what its
// BeginPass bound. Main thread only.

#include "core/system/DynamicArray.h"
#include "fwd/render/MultiViewState.h"
#include "platform/gpu/GpuTypes.h"

#include <cstdint>

namespace Tessarine::D3D11 {
class DepthStencil;
class RenderTarget;
class Shader;
class StructuredBuffer;
class Texture;
} // namespace Tessarine::D3D11

namespace Tessarine::Scenegraph {
class BaseCameraNode;
class BaseNode;
class LightNode;
} // namespace Tessarine::Scenegraph

namespace Tessarine::Fwd {

class BaseShader;
class RenderContext;
class RenderJob;
class RenderManager;
class TiledVolumetricLightingRenderer;

class RenderLayer {
public:
    static constexpr int32_t kWorkTargets = 4;
    // Most BeginPass calls open at once (nested passes of jobs included).
    static constexpr int32_t kMaxOpenPasses = 16;
    // Pass types from here up are overlay passes, drawn into one layer each.
    static constexpr int32_t kFirstOverlayPassType = 16;

    RenderLayer();
    virtual ~RenderLayer();

    RenderLayer(const RenderLayer&) = delete;
    RenderLayer& operator=(const RenderLayer&) = delete;

    // Binds and clears the targets of one pass (clear bit 0: colour with
    // m_clearColour, bit 1: the own depth stencil).
    virtual void BeginPass(RenderContext* context, RenderManager* manager, int32_t passType, const float* clearColour,
                           uint32_t clearFlags, int32_t reserved);
    // Unbinds what the matching BeginPass bound, nothing more.
    virtual void EndPass(RenderContext* context, RenderManager* manager, int32_t passType, int32_t reserved);

    void AllocateTargets(RenderContext* context);
    void AllocateCompositionBuffer(RenderContext* context);
    void AllocateWorkTargets(RenderContext* context);
    // The alpha OIT set, sized as the composition buffer (required): the
    // sample buffer, the per-pixel sample counts (cleared to 0) and the
    // colour target of pass -23; only the empty slots are filled.
    void AllocateOITTargets();
    // Requires the colour target; borrows the composition buffer.
    void EnsureCompositionBuffer(RenderContext* context);
    // The depth-of-field targets at the layer's size (only the empty slots
    // are filled): far and near fields (R16G16B16A16_FLOAT) and the
    // signed circle-of-confusion range (R16G16_FLOAT), one sample each.
    void AllocateDepthOfFieldTargets(RenderContext* context);

    // One use fewer; at zero every borrowed resource goes back to the cache.
    void ReleaseUsage();
    void ReleaseTargets();
    void ReleaseGBuffers();
    // Gives back a G-buffer kept from an earlier frame and forgets its key.
    void DropKeptGBuffer();
    // The lit result: a copy of the composition buffer held under the key
    // (false, with nothing kept, without a buffer or a target to hold it);
    // its copy back into the composition buffer (false when none is held);
    // and its release.
    bool KeepLitResult(RenderContext* context, uint64_t key);
    bool RestoreLitResult(RenderContext* context);
    void DropKeptLitResult();
    // Counts a frame of a run of kept frames: one record when a run starts
    // ("<what> stands: kept"), one when a frame ends it ("<what>'s inputs
    // changed after N frames kept: <again>").
    static void CountKeptFrame(uint32_t& run, bool kept, const char* source, const char* what, const char* again);
    // Takes over a target borrowed from the cache; the previous one goes back.
    void SetBackgroundTarget(D3D11::RenderTarget* target);
    // The picking target, handed over to the caller (who gives it back to
    // the cache); null when there is none.
    D3D11::RenderTarget* TakePickingTarget();

    uint32_t GetWidth(const RenderContext* context) const;
    uint32_t GetHeight(const RenderContext* context) const;
    // The own depth stencil, else the first registered layer's (may be null).
    D3D11::DepthStencil* GetDepthStencil(RenderContext* context) const;
    D3D11::RenderTarget* GetColourTarget() const { return m_colourTarget; }
    D3D11::RenderTarget* GetCompositionBuffer() const { return m_compositionBuffer; }
    // The texture of GetDepthStencil (may be null).
    D3D11::Texture* GetDepthBuffer(RenderContext* context) const;
    // The baked-shadow target, borrowed (R8G8B8A8_UNORM, the layer's size,
    // one sample) and cleared to 1 (lit) when none is held; null without a
    // cache or a size. Writers that replace it give the old one back.
    D3D11::RenderTarget* AcquireBakedShadowTarget(RenderContext* context);

    // Sets the layer's targets and sizes on a shader by semantic and makes
    // the layer's views current in the context.
    void BindGBufferTextures(RenderContext* context, BaseShader* shader);
    bool IsLightIncluded(Scenegraph::LightNode* light, RenderContext* context) const;

    void SetClearColour(float r, float g, float b, float a);
    void SetCameraPosition(float x, float y, float z);

    // Resources held now (tests and statistics).
    int32_t CountHeldResources() const;

    MultiViewState m_viewState;
    D3D11::DepthStencil* m_depthStencil = nullptr;
    D3D11::RenderTarget* m_colourTarget = nullptr;
    D3D11::RenderTarget* m_normalTarget = nullptr;
    D3D11::RenderTarget* m_specularTarget = nullptr;
    D3D11::RenderTarget* m_motionTarget = nullptr;
    D3D11::RenderTarget* m_compositionBuffer = nullptr;
    D3D11::RenderTarget* m_bakedLightingTarget = nullptr;
    D3D11::RenderTarget* m_pickingTarget = nullptr;
    D3D11::RenderTarget* m_workTargets[kWorkTargets] = {};
    D3D11::RenderTarget* m_workTargetRG = nullptr;
    D3D11::RenderTarget* m_oitColourTarget = nullptr;
    D3D11::RenderTarget* m_uvTarget = nullptr;       // R16G16_FLOAT, the UV pass (-8)
    // World-space positions (R32G32B32A32_FLOAT; w above 0 where a surface
    // was drawn), for layers that keep them: readers take positions from
    // it instead of rebuilding them from depth. Given back with the G-buffer.
    D3D11::RenderTarget* m_worldPositionTarget = nullptr;
    D3D11::RenderTarget* m_oitCountBuffer = nullptr; // R16_FLOAT, fragment counts (-9, -11)
    // Per-pixel shadows cast by shadow-casting roots this frame (1 lit, 0
    // shadowed, every channel): borrowed on demand by the casters, read by
    // the deferred lights that apply baked shadows, given back with the
    // G-buffer.
    D3D11::RenderTarget* m_bakedShadowTarget = nullptr;
    // Order-independent transparency: per-pixel fragment counts and samples.
    D3D11::Texture* m_oitCountTexture = nullptr;
    D3D11::StructuredBuffer* m_oitSampleBuffer = nullptr;
    D3D11::StructuredBuffer* m_oitGBuffer = nullptr;
    // MSAA order-independent transparency: offsets and counts per pixel and
    // per tile (R32G32_UINT), the samples, their sort locations, the tiles'
    // depth bounds (three targets, one texel a tile) and the samples' light.
    D3D11::Texture* m_oitPixelOffsetCount = nullptr;
    D3D11::Texture* m_oitTileOffsetCount = nullptr;
    D3D11::StructuredBuffer* m_msaaOITSampleBuffer = nullptr;
    D3D11::StructuredBuffer* m_oitSampleLocationBuffer = nullptr;
    D3D11::RenderTarget* m_oitDepthBounds[3] = {};
    D3D11::StructuredBuffer* m_oitLightingBuffer = nullptr;
    D3D11::RenderTarget* m_backgroundTarget = nullptr;
    D3D11::RenderTarget* m_dofFarTarget = nullptr;      // far field colour and weight
    D3D11::RenderTarget* m_dofNearTarget = nullptr;     // near field colour and weight
    D3D11::RenderTarget* m_dofCocRangeTarget = nullptr; // min and max signed CoC
    Scenegraph::BaseCameraNode* m_camera = nullptr;
    // The context's eye when the layer was set up; lighting the layer puts it
    // back into the context (a layer drawn through a UV layout or its own
    // views must be lit as seen from the scene's eye, not from its camera).
    float m_eyePosition[3] = {0, 0, 0};
    bool m_hasEyePosition = false;
    int32_t m_layerId = 0;
    int32_t m_usageRefCount = 0;
    int32_t m_blendMode = 0;
    float m_compositeKey = 0.0f;
    float m_alpha = 1.0f;
    float m_specularScale = 1.0f;
    float m_albedoColourBlend = 1.0f;
    float m_clearColour[4] = {0, 0, 0, 0};
    float m_ambientColour[4] = {0, 0, 0, 0};
    // The box around what was drawn into the layer (min x, y, z, max x, y, z).
    float m_bounds[6] = {0, 0, 0, 0, 0, 0};
    Scenegraph::BaseNode* m_ownerNode = nullptr;
    bool m_ownDepthBuffer = false;
    // The layer is drawn through a UV layout, not a projection: its G-buffer
    // pass also writes each sample's world position (target 4), which the
    // deferred lighting reads instead of rebuilding positions from depth.
    bool m_gbufferWritesWorldPosition = false;
    bool m_enabled = true;
    bool m_hasGBufferContent = true;
    // What the G-buffer (colour, normal, specular, baked lighting, own
    // depth) was last drawn from; 0 when it was not kept. While it is set
    // the frame reset leaves those targets with the layer.
    uint64_t m_keptGBufferKey = 0;
    // Set for the G-buffer pass of a frame whose inputs match the kept
    // key: the pass binds the kept targets without clearing them.
    bool m_gbufferKept = false;
    // Frames in a row that kept the G-buffer.
    uint32_t m_keptGBufferFrames = 0;
    // The lit result (the composite's output) held since a frame whose
    // lighting inputs, the G-buffer's key among them, folded to
    // m_keptLitKey; 0 and null when none is held. Held like the kept
    // G-buffer across the frame reset.
    D3D11::RenderTarget* m_keptLitTarget = nullptr;
    uint64_t m_keptLitKey = 0;
    // The lighting inputs' key of the last lit frame (a key seen on two
    // frames in a row is kept), and this frame's when it is to be kept
    // after the composite; 0 for none.
    uint64_t m_litCandidateKey = 0;
    uint64_t m_litKeyToKeep = 0;
    // Set for the frame's lighting when its key is the kept one: the
    // composite copies the kept result instead.
    bool m_litKept = false;
    // Frames in a row that kept the lit result.
    uint32_t m_keptLitFrames = 0;
    bool m_halfResolution = false;
    bool m_showAlpha = false;
    bool m_blendOntoTarget = true;
    bool m_deferred = false;
    int32_t m_multisample = 0;
    int32_t m_lightingEnabled = 1;
    uint32_t m_width = 0;
    uint32_t m_height = 0;
    // Set each frame by a volumetric lighting node rendered into the layer.
    TiledVolumetricLightingRenderer* m_volumetricLighting = nullptr;
    // Run (not owned) before the layer's post-processing of each key.
    RenderJob* m_prePostProcessHook = nullptr;
    // Set by the post effects before the resolve when an effect (a tone
    // map) turned the layer's linear colour into display values this frame;
    // the resolve then converts nothing and clears it.
    bool m_convertedToDisplay = false;
    DynamicArray<Scenegraph::LightNode*> m_affectingLights;
    DynamicArray<Scenegraph::LightNode*> m_excludedLights;

private:
    // Borrows a colour target into an empty slot, sized for the views.
    void AllocateTarget(D3D11::RenderTarget*& slot, RenderContext* context, Platform::Gpu::Format format,
                        uint32_t sampleCount);
    void AllocateOwnDepthStencil(RenderContext* context);
    // False (with a record) when the multi-view grid has no area.
    bool ViewSize(RenderContext* context, uint32_t& width, uint32_t& height) const;
    uint32_t SampleCount(const RenderManager* manager) const;
    Platform::Gpu::Format ColourFormat(const RenderManager* manager) const;
    // Pushes targets and depth and records that this pass pushed.
    void Push(D3D11::RenderTarget* const* targets, uint32_t count, D3D11::DepthStencil* depth);
    void SetViewViewports();
    // The background target's texture drawn over the bound target.
    void DrawBackground();
    // The record of one open pass: whether its BeginPass pushed.
    void OpenPass(bool pushed);

    bool m_passPushed[kMaxOpenPasses] = {};
    int32_t m_openPasses = 0;
    bool m_pushedThisPass = false;
};

} // namespace Tessarine::Fwd
