#pragma once
// The run-time scene of one document layer: it renders a frame on the GPU.
// For every sub-frame it resets the shared render manager, creates the
// frame's passes, runs the scene-graph traversals (UpdateTime, the
// scene-level nodes' Evaluate and ProcessFrame, the camera set-up, Update,
// RenderHierarchy), lets the manager prepare the frame and runs the
// pre-render operations, the passes and the post-render operations. The
// last post-render operation composites the render layers into the target
// that was current when RenderScene began.
//
// With motion blur (deferred shading only) the frame is several sub-frames
// spread over the shutter, each drawn with a sub-pixel jitter and added into
// an accumulation target whose mean reaches the output. With an off-screen
// output the frame renders into it and then draws it to the current target.
//
// The document side fills the frame settings, calls RenderScene, then
// EndFrame. Main thread only.

#include "core/system/Ref.h"
#include "fwd/render/MotionBlurAccumulator.h"
#include "fwd/render/RenderJob.h"
#include "fwd/render/RenderLayer.h"
#include "scenegraph/Envelope.h"
#include "scenegraph/Scene.h"

#include <cstdint>

namespace Tessarine::D3D11 {
class RenderDevice;
class RenderTarget;
} // namespace Tessarine::D3D11

namespace Tessarine::Fwd {

class BaseShader;
class RenderContext;
class EditorObjectRenderer;
class RenderManager;

// Draws every registered layer's composition buffer, in composite order,
// into the current target: the first opaque when its scene cleared the
// background; a render layer's by its blend mode, alpha and show-alpha flag
// (the compositing effect of the deferred frame's copy to the output); the
// others (and a first that did not clear) blended by their alpha over what
// the target holds.
class LayerCompositionJob : public RenderJob {
public:
    // Before the post-render operations that draw over the frame (the
    // render-to-texture previews, 5000), after the ones before it.
    static constexpr int32_t kPriority = 4000;
    int32_t GetPriority() override { return kPriority; }
    void Execute(RenderContext* context, RenderManager* manager) override;
    // It reads the layers' composition buffers only.
    bool LeavesGBuffer() const override { return true; }

    bool m_firstReplaces = true;

private:
    bool AdoptLoneLayer(D3D11::RenderDevice* device, RenderManager* manager);
};

class Scene : public Scenegraph::Scene {
public:
    struct FrameSettings {
        uint8_t m_postProcessing = 1;
        uint8_t m_deferredShading = 0;
        uint8_t m_linearColour = 0;
        uint8_t m_deferredOptionA = 0; // kept for the deferred renderer
        uint8_t m_hdr = 0;
        uint8_t m_deferredOptionB = 0; // kept for the deferred renderer
        uint8_t m_depthPrePass = 0;
        uint8_t m_alphaOIT = 0;
        uint8_t m_wireframe = 0;
        uint8_t m_forwardLighting = 1;
        uint8_t m_layerOptionA = 0;
        uint8_t m_layerOptionB = 0;
        uint8_t m_halfResolution = 0;
        uint8_t m_picking = 0;
        int32_t m_renderMode = 0;
        int32_t m_deferredOverrides[3] = {0, 0, 0}; // 0: the deferred renderer's own default
    };

    Scene();
    ~Scene() override;

    void UpdateResources(RenderContext* context);
    // Orders the scene-level nodes after the document built the graph: a
    // video-processing node comes after every node among them that feeds
    // it (through forwarding nodes); the other nodes keep their order in
    // front of them.
    void OrderProcessingNodes();
    // Renders one frame; drawEverything draws elements regardless of their
    // pass and visibility tests.
    void RenderScene(RenderContext* context, bool drawEverything);
    // Resets the render manager so that no job stays referenced.
    void EndFrame();

    RenderManager* GetRenderManager() const { return m_renderManager; }
    RenderLayer& GetRenderLayer() { return m_renderLayer; }
    // Draws the editing aids; with the editor-overlay flag the frame also
    // draws the ground grid of the editor view mode through it.
    EditorObjectRenderer* GetEditorObjectRenderer() const { return m_editorRenderer.Get(); }
    void* GetEditorRenderer() override;
    // The picking result of the last frame (owned until the next frame).
    D3D11::RenderTarget* GetPickingBuffer() const { return m_pickingBuffer; }
    // The picking word under a position (two floats in [-1, 1], x right, y
    // up; null: the scene's pick position) in the last frame's picking
    // buffer, kept as the picked result; 0 when picking is off, no buffer
    // is held or there is no deferred renderer.
    int32_t Pick(void* position) override;
    // The run-time node drawn under the position in the last frame (the
    // context is the one the frame was rendered with), or null.
    Scenegraph::BaseNode* PickNodeAt(const RenderContext* context, float x, float y);

    // When set (not owned), the frame renders into this target and then
    // draws it into the target current when RenderScene began.
    D3D11::RenderTarget* m_offscreenOutput = nullptr;

    float m_backgroundColour[4] = {0, 0, 0, 1};
    Scenegraph::Envelope m_backdropEmissiveness;
    Scenegraph::Envelope m_backdropGlow;
    Scenegraph::Envelope m_layerAlpha;
    // 7: the current output is copied and drawn under the scene's layer.
    int32_t m_renderOverMode = 0;
    uint8_t m_clearBackground = 0;
    uint8_t m_msaa = 0;
    FrameSettings m_settings;

    // Written by the layer's root node before every frame.
    uint8_t m_dither = 0;
    uint8_t m_vrOptimisations = 0;
    uint8_t m_layerExposure = 0;
    uint8_t m_editorView = 0;   // one of the editor's fixed views renders
    uint8_t m_viewFromWord = 0; // the views come from the frame's view word
    uint8_t m_noView = 0;
    uint32_t m_viewValue = 0;   // low 31 bits of the view word
    int32_t m_viewAxis = 1;     // 0 x, 1 y, 2 z
    float m_pickPosition[2] = {0.5f, 0.5f}; // 0..1 over the view
    uint8_t m_oneFrameRequest = 0;
    // Copied into the render manager every frame: layer captures are taken.
    uint8_t m_captureLayers = 1;
    uint8_t m_unusedSwitches[5] = {};
    // The document's own lighting, shadow and ray-traced lighting effects
    // (not owned, null: the renderer's own); the frame hands the first two
    // to the deferred renderer.
    BaseShader* m_shader = nullptr;
    BaseShader* m_shadowShader = nullptr;
    BaseShader* m_raytraceShader = nullptr;

private:
    void CreatePasses(RenderContext* context);
    void SetUpSceneLayer(RenderContext* context);
    void RunProcessingNodes(RenderContext* context);
    void UpdateRenderOverBackground(D3D11::RenderDevice* device);
    // One sample of a sub-frame: the manager reset, passes created, the
    // traversals, preparation and drawing.
    void RenderSample(RenderContext* context, bool drawEverything, float aspect, D3D11::RenderTarget* accumulation);
    void RunStages(RenderContext* context);
    void DrawOffscreen(RenderContext* context);
    void DrawAccumulationSubFrame(RenderContext* context, float aspect, D3D11::RenderTarget* accumulation);
    void AddEditorOverlay(RenderContext* context);

    RenderManager* m_renderManager = nullptr;
    RenderLayer m_renderLayer;
    Core::Ref<LayerCompositionJob> m_composition;
    D3D11::RenderTarget* m_pickingBuffer = nullptr;
    MotionBlurAccumulator m_accumulator;
    Core::Ref<EditorObjectRenderer> m_editorRenderer;
};

} // namespace Tessarine::Fwd
