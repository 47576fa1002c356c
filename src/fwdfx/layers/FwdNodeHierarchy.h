#pragma once
// The root node type of a 3D layer ("Root Node"). It owns the layer's
// run-time scene and its render context; every other node of the layer
// hangs below the scene's root. When the layer renders (Render of every
// enabled node, then PostRender of every enabled node) the root copies the
// frame record and its own properties into the context and the scene and
// renders the scene into the device's current target.

#include "fwd/render/RenderContext.h"
#include "fwd/render/Scene.h"
#include "fxbase/effect/BaseRootNode.h"
#include "fxbase/effect/RootScene.h"

#include <cstdint>

namespace Tessarine::FXBase {
class Resource;
}

namespace Tessarine::FwdFX {

// Written by hand: a layer's root owns a scene and a render context, not a
// run-time node, and renders them itself.
class FwdNodeHierarchy : public FXBase::BaseRootNode {
public:
    FwdNodeHierarchy();
    ~FwdNodeHierarchy() override;

    void Render(FXBase::FrameRenderInfo& info) override;
    void PostRender(FXBase::FrameRenderInfo& info) override;
    float GetViewportNavigationSpeed() const override;
    // When the run-time scene holds plain transforms, cameras, objects and
    // lights only.
    bool DrawsAfreshEachFrame() const override;
    bool DescribeProperty(FXBase::PropertyRequest& request) override;

    FXBase::RootScene* GetRuntimeScene() override { return &m_sceneSeam; }
    FXBase::RootRenderContext* GetRenderContext() override { return &m_contextSeam; }

    Fwd::Scene& GetScene() { return m_scene; }
    bool IsDeferred() const { return m_deferred != 0; }
    Fwd::RenderContext& GetContext() { return m_renderContext; }

private:
    // The document side's view of the embedded scene and context.
    class SceneSeam : public FXBase::RootScene {
    public:
        SceneSeam(Fwd::Scene& scene, Fwd::RenderContext& context) : m_scene(scene), m_context(context) {}
        Scenegraph::Scene* GetScene() override { return &m_scene; }
        // Every path from the root gets its instance record again.
        void OnGraphRebuilt() override
        {
            m_scene.GetRoot()->ResetInstanceCounts(nullptr);
            m_scene.GetRoot()->Initialise(nullptr);
        }
        Scenegraph::EditorObjectRenderer* GetEditorObjectRenderer() override;
        // The node the last frame drew under the position ([-1, 1]).
        Scenegraph::BaseNode* PickNodeAt(float x, float y) override { return m_scene.PickNodeAt(&m_context, x, y); }

    private:
        Fwd::Scene& m_scene;
        Fwd::RenderContext& m_context;
    };
    class ContextSeam : public FXBase::RootRenderContext {
    public:
        explicit ContextSeam(Fwd::RenderContext& context) : m_context(context) {}
        double GetCurrentTime() const override { return m_context.m_time; }
        double GetFrameTime() const override { return m_context.m_time; }
        void SetMousePosition(float, float) override {}
        Scenegraph::RenderContext* GetSceneContext() override { return &m_context; }

    private:
        Fwd::RenderContext& m_context;
    };

    void FillFrameSettings(const FXBase::FrameRenderInfo& info);

    Fwd::RenderContext m_renderContext;
    Fwd::Scene m_scene;
    SceneSeam m_sceneSeam{m_scene, m_renderContext};
    ContextSeam m_contextSeam{m_renderContext};

    int32_t m_deferred = 0;
    int32_t m_hdr = 0;
    int32_t m_dither = 0;
    int32_t m_antialiasing = 0;
    int32_t m_linearLighting = 0;
    int32_t m_vrOptimisations = 0;
    int32_t m_compositeBlendMode = 0;
    float m_layerAlpha = 1.0f;
    int32_t m_viewLayerAlpha = 0;
    int32_t m_unusedSwitches[2] = {0, 0};
    FXBase::Resource* m_shader = nullptr;
    FXBase::Resource* m_shadowShader = nullptr;
    FXBase::Resource* m_raytraceShader = nullptr;
    FXBase::Resource* m_offscreenTarget = nullptr;
};

} // namespace Tessarine::FwdFX
