#pragma once
// Renders its children into a layer of its own and projects that image onto
// the surfaces of the main scene, as a video projector would: every surface
// pixel of the manager's first layer inside one of the node's views and
// facing it takes, weighted, the colour that view rendered at its world
// position. The views are the cameras among the children (one camera: an
// ordinary view; several: one tile each, in rows of four, at most twelve),
// else a 90-degree view from the world origin along +z; in the 360-degree
// mode six such views around the origin, one per cube face, copied into a
// cube before the projection. Post-effect, generator and video-processing
// children work on the rendered image, in child order, before it is
// projected. With pass-through set the children render into the main scene
// as they are, with the node's own placement ignored. In the G-buffer mode
// the node's G-buffers are merged into the main layer's after the G-buffer
// pass instead, so that what it rendered is lit with the scene. A grid of
// views wider or taller than the device's largest texture is rendered with
// smaller views (said once). The node type that owns it writes the settings
// below.

#include "core/math/Matrix44.h"
#include "core/system/Ref.h"
#include "fwd/familybase/PostProcessHost.h"
#include "fwd/render/MultiViewState.h"
#include "fwd/render/RenderJob.h"
#include "scenegraph/BaseNode.h"
#include "scenegraph/NodeInput.h"

#include <cstdint>
#include <memory>

namespace Tessarine::D3D11 {
class RenderTarget;
}
namespace Tessarine::Scenegraph {
class BaseCameraNode;
}

namespace Tessarine::Fwd {

class BaseShader;
class RenderContext;
class RenderLayer;
class RenderManager;
class RenderToSurfaceGBuffersJob;
class RenderToSurfacesRenderLayer;

class RenderToSurfacesNode : public Scenegraph::BaseNode, public PostProcessHost {
public:
    static constexpr uint32_t kPrime = 2417;
    static constexpr uint32_t kTypeId = Core::DerivedTypeId(Scenegraph::BaseNode::kTypeId, kPrime);
    // The size of each view's tile is clamped to this range every frame.
    static constexpr uint32_t kMinSize = 4;
    static constexpr uint32_t kMaxSize = 8192;

    RenderToSurfacesNode();
    ~RenderToSurfacesNode() override;

    uint32_t GetTypeId() const override { return kTypeId; }
    // It runs its post-effect children on its rendered image unless it
    // passes them through.
    bool RunsPostProcessChildren() const override { return m_passThrough == 0; }
    void RenderChildren(Scenegraph::BaseNode* parent, Scenegraph::RenderContext* context,
                        Scenegraph::BaseRenderManager* manager) override;
    // "Target Surfaces", "Rendered Nodes", "Affecting Lights", "Excluded
    // Lights", then BaseNode's.
    int32_t GetNodeInputs(Scenegraph::NodeInputList& out) override;
    // Cameras below the node are its own views, not the frame's, unless it
    // passes its children through.
    void CollectActiveCamera(float time, Scenegraph::BaseCameraNode*& best, int32_t key) override;

    // The tile size the node renders at this frame (the settings clamped).
    uint32_t GetRenderWidth() const;
    uint32_t GetRenderHeight() const;

    // After pass 1 (the job, priority 1001): copies the layer's image, lets
    // the post-effect, generator and video-processing children work on it
    // and projects it onto the manager's first layer; then gives the
    // layer's targets back.
    void ProcessRenderedImage(RenderContext* context, RenderManager* manager);
    // Replaces the target layer's composition buffer by one with the image
    // projected onto its surfaces (the G-buffer's depth and normals).
    void ApplyToLayerSurfaces(RenderContext* context, RenderLayer* target, D3D11::RenderTarget* image);
    // After the G-buffer pass (the G-buffer job, priority 5): the target
    // layer's colour, normal, specular and depth become the node's where the
    // node rendered something at the target's surface position, else stay
    // its own; the layer gets a world-position target as well.
    void ApplyGBuffersToLayer(RenderContext* context, RenderLayer* target);

    RenderLayer& GetLayer();
    // The node's views of this frame: view count 0 for a single view (the
    // node's own matrices), else one entry per camera child.
    const MultiViewState& GetViews() const { return m_views; }
    const Core::Matrix44& GetViewProjection() const { return m_viewProjection; }

    Scenegraph::NodeInput m_targetSurfaces;
    Scenegraph::NodeInput m_renderedNodes;
    Scenegraph::NodeInput m_affectingLights;
    Scenegraph::NodeInput m_excludedLights;

    uint32_t m_width = 1024;
    uint32_t m_height = 1024;
    int32_t m_passThrough = 0;
    int32_t m_gBufferMode = 0;
    int32_t m_use360 = 0;
    float m_backgroundColour[4] = {0, 0, 0, 0};
    // An effect used in place of the built-in one (not owned; none by default).
    BaseShader* m_overrideEffect = nullptr;

    class RenderToSurfacesJob : public RenderJob {
    public:
        explicit RenderToSurfacesJob(RenderToSurfacesNode* node) : m_node(node) {}
        int32_t GetPriority() override { return 1001; }
        void Execute(RenderContext* context, RenderManager* manager) override
        {
            if (m_node) m_node->ProcessRenderedImage(context, manager);
        }

        RenderToSurfacesNode* m_node; // the owner; cleared before it goes
    };

private:
    void RenderIntoLayer(RenderContext* context, RenderManager* manager);
    // The views of the camera children (or the node's own view).
    void SetUpViews(RenderContext* context);
    // The size of one view: the settings clamped, reduced when the grid of
    // that many views would not fit the device's largest texture.
    void FitViewSize(int32_t views, uint32_t& width, uint32_t& height);
    // 360 degrees: the six tiles copied into a cube and projected from it.
    void ApplyCubeToLayerSurfaces(RenderContext* context, RenderLayer* target, D3D11::RenderTarget* image,
                                  BaseShader* effect);
    BaseShader* Effect();
    // The message, once in the node's life.
    void LogUnavailable(const char* message);

    std::unique_ptr<RenderToSurfacesRenderLayer> m_layer;
    std::unique_ptr<Scenegraph::BaseCameraNode> m_camera; // the node's own view
    Core::Ref<RenderToSurfacesJob> m_job;
    Core::Ref<RenderToSurfaceGBuffersJob> m_gBufferJob;
    BaseShader* m_effect = nullptr; // shared by every node
    MultiViewState m_views;
    Core::Matrix44 m_view, m_projection, m_viewProjection;
    float m_eyePosition[3] = {0, 0, 0};
    // The main view of the frame, which the projection looks through.
    Core::Matrix44 m_mainView, m_mainProjection;
    float m_mainEyePosition[3] = {0, 0, 0};
    bool m_unavailableLogged = false;
    bool m_reducedLogged = false;
};

} // namespace Tessarine::Fwd
