#pragma once
// The hardware tracking camera at run time: the scene graph's tracked
// camera with the tracking system's pictures. While it is the camera being
// looked through it queues its job at the end of the lighting pass (-5, or
// pass 0), which composites the tracked camera's live image into the layer
// behind the drawn geometry ("Use Colour Data"), or at the live depth
// image's distances ("Use Depth Data"); when the renderer resolves the
// layer it warps the layer by the lens's distortion map ("Use Distort
// Data"). Without a tracking system none of this happens and the camera is
// an untracked perspective camera.

#include "fwd/render/RenderJob.h"
#include "scenegraph/cameras/NCAMCameraNode.h"

namespace Tessarine::Fwd {

class BaseShader;
class EditorObjectRenderer;
class NCAMCameraNode;

class NCAMPreRenderJob : public RenderJob {
public:
    explicit NCAMPreRenderJob(NCAMCameraNode* camera) : m_camera(camera) {}
    int32_t GetPriority() override { return 50000; }
    void Execute(RenderContext* context, RenderManager* manager) override;

    NCAMCameraNode* m_camera; // the owner; cleared before it goes
};

class NCAMCameraNode : public Scenegraph::NCAMCameraNode {
public:
    static constexpr const char* kEffectName = "NCAMShader.fx";
    // The editor part of the tracking camera's symbol.
    static constexpr int32_t kSymbolPart = 45;
    // The pass whose end the composite follows, and the one taken without it.
    static constexpr int32_t kCompositePass = -5;
    static constexpr int32_t kFallbackPass = 0;

    NCAMCameraNode();
    ~NCAMCameraNode() override;
    NCAMCameraNode(const NCAMCameraNode&) = delete;
    NCAMCameraNode& operator=(const NCAMCameraNode&) = delete;

    void DrawInViewport(Scenegraph::RenderContext* context) override;
    // Queues the job while this is the context's camera.
    void Render(Scenegraph::RenderContext* context, Scenegraph::BaseRenderManager* manager) override;
    // The lens distortion of the layer's image.
    void ResolveRenderLayer(Scenegraph::RenderContext* context, Scenegraph::BaseRenderManager* manager) override;
    // The live picture into the layer (run by the job).
    void CompositeTrackedVideo(RenderContext* context, RenderManager* manager);

    // The effect of the "Shader" resource (one reference), or null for the
    // built-in one.
    void SetOverrideEffect(BaseShader* effect);
    BaseShader* GetEffect() const;
    NCAMPreRenderJob* GetJob() const { return m_job; }

    bool m_useDepthData = true;
    bool m_useDistortData = true;
    bool m_useColourData = true;

private:
    // Takes the shared built-in effect once a device exists.
    void AcquireEffect();

    NCAMPreRenderJob* m_job = nullptr;        // one reference
    BaseShader* m_overrideEffect = nullptr;   // one reference
    BaseShader* m_builtInEffect = nullptr;    // one shared reference
    EditorObjectRenderer* m_editorRenderer = nullptr; // one reference
    bool m_effectAcquired = false;
};

} // namespace Tessarine::Fwd
