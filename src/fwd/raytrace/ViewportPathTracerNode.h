#pragma once
// "Viewport Path Tracer": replaces what a render layer shows with a
// progressively refined path-traced image. Every frame each pixel of the
// layer's G-buffer becomes one eye ray starting on its surface; the path
// tracer adds new samples into one accumulator per pixel; the accumulators
// are resolved into a floating-point lightmap the size of the layer, which
// is copied (times the indirect scale) into the layer's composition target.
// Pixels whose surface did not move keep accumulating. Refinement runs
// forever, stops after a number of iterations, or restarts after them.
// The octree traced against comes from the "Triangle Octree" link.

#include "core/math/Matrix44.h"
#include "fwd/raytrace/BidirectionalPathTracer.h"
#include "fwd/render/RenderJob.h"
#include "scenegraph/BaseNode.h"
#include "scenegraph/Envelope.h"
#include "scenegraph/NodeInput.h"
#include "scenegraph/Parameter.h"

#include <cstdint>

namespace Tessarine::D3D11 {
class StructuredBuffer;
class Texture;
} // namespace Tessarine::D3D11

namespace Tessarine::Fwd {

class BaseShader;
class RenderLayer;

class ViewportPathTracerNode : public Scenegraph::WithParameters<ViewportPathTracerNode, Scenegraph::BaseNode> {
public:
    static constexpr uint32_t kPrime = 1609;
    static constexpr uint32_t kTypeId = Core::DerivedTypeId(Scenegraph::BaseNode::kTypeId, kPrime);
    static constexpr const char* kEffectName = "ViewportPathTracerShader.fx";
    static constexpr uint32_t kSkyboxPrime = 631;
    static constexpr uint32_t kObjectPrime = 211;
    static constexpr uint32_t kGroupSize = 8;
    // Layer sizes past this are not real sizes: the device frame is used.
    static constexpr uint32_t kMaxLayerSize = 16383;

    enum RefinementMode : int32_t { kInfinite = 0, kFixedIterations = 1, kFixedIterationsThenReset = 2 };

    class Job : public RenderJob {
    public:
        explicit Job(ViewportPathTracerNode* node) : m_node(node) {}
        int32_t GetPriority() override { return 7000000; }
        void Execute(RenderContext* context, RenderManager* manager) override;

        ViewportPathTracerNode* m_node; // the owner; cleared before it goes
    };

    ViewportPathTracerNode();
    ~ViewportPathTracerNode() override;

    uint32_t GetTypeId() const override { return kTypeId; }
    void Render(Scenegraph::RenderContext* context, Scenegraph::BaseRenderManager* manager) override;
    void ReleaseFrameResources() override;
    int32_t GetNodeInputs(Scenegraph::NodeInputList& out) override;

    // Null gives the path tracer its built-in effect back.
    void SetPathTracerShader(BaseShader* effect) { m_pathTracer.SetEffect(effect); }
    void SetShader(BaseShader* effect) { m_currentEffect = effect; }
    BaseShader* GetEffect();
    void ExecuteJob(RenderContext* context, RenderManager* manager);

    // ---- the refinement rules, on their own
    // Whether the accumulators are dropped before this frame's trace.
    static bool ShouldRestart(float time, int32_t mode, uint32_t counter, uint32_t maxIterations);
    // Whether this frame traces.
    static bool ShouldTrace(int32_t mode, uint32_t counter, uint32_t maxIterations);
    // Whether the lightmap is written again this frame.
    static bool ShouldEmit(bool haveLightmap, uint32_t counter, uint32_t minVisible, uint32_t maxIterations);
    // Bits (object index mod 32) of the objects an element list shows for
    // the linked nodes; every bit without links.
    static uint32_t AffectingObjectMask(const Scenegraph::NodeInput& objects, RenderManager* manager);

    BidirectionalPathTracer& GetPathTracer() { return m_pathTracer; }
    D3D11::Texture* GetLightmap() const { return m_lightmap; }
    uint32_t GetIterationCounter() const { return m_iterationCounter; }
    uint32_t GetLastRayGroups(int axis) const { return m_lastGroups[axis]; }

    Scenegraph::NodeInput m_objects;
    Scenegraph::NodeInput m_triangleOctree;
    Scenegraph::NodeInput m_boundingBox;
    Scenegraph::NodeInput m_skybox;
    Scenegraph::NodeInput m_camera;
    Scenegraph::NodeInput m_affectingLights;
    Scenegraph::NodeInput m_excludedLights;
    Scenegraph::Envelope m_envmapBrightness;
    Scenegraph::Envelope m_previousFrameBlend;
    Scenegraph::Envelope m_emissiveScale;
    Scenegraph::Envelope m_indirectScale;
    Scenegraph::Envelope m_directScale;

    int32_t m_refinementMode = kInfinite;
    uint32_t m_maxIterations = 100;
    uint32_t m_minVisibleIterations = 0;

private:
    // The ray buffer (null without rays) and its counter buffer.
    D3D11::StructuredBuffer* GenerateViewportEyeRays(RenderContext* context, TriangleOctree& octree,
                                                     D3D11::StructuredBuffer*& counter);
    void EmitLightmapResult(RenderContext* context, D3D11::StructuredBuffer* accumulators,
                            D3D11::StructuredBuffer* rays);
    void LayerSize(RenderContext* context, uint32_t& width, uint32_t& height) const;

    BaseShader* m_currentEffect = nullptr;
    Core::Ref<BaseShader> m_defaultEffect;
    BidirectionalPathTracer m_pathTracer;
    Core::Ref<Job> m_job;
    RenderLayer* m_layer = nullptr;
    D3D11::Texture* m_lightmap = nullptr;          // borrowed, kept across frames
    D3D11::Texture* m_rayIndexMap = nullptr;
    D3D11::Texture* m_previousRayIndexMap = nullptr;
    D3D11::Texture* m_positionIdMap = nullptr;
    Core::Matrix44 m_lastViewProjection;
    Core::Matrix44 m_worldToGrid;
    uint32_t m_iterationCounter = 0;
    uint32_t m_lastGroups[2] = {0, 0};
};

inline constexpr Scenegraph::Parameter<ViewportPathTracerNode> kViewportPathTracerNodeParameters[] = {
        {&ViewportPathTracerNode::m_envmapBrightness, "Envmap Brightness", "1"},
        {&ViewportPathTracerNode::m_previousFrameBlend, "Previous Frame Blend"},
        {&ViewportPathTracerNode::m_emissiveScale, "Emissive Surface Intensity Scale", "1"},
        Scenegraph::Parameter<ViewportPathTracerNode>{&ViewportPathTracerNode::m_directScale,
                                                      "Direct Illumination Scale", "1"}
                .Feeds("DIRECTILLUMINATIONSCALE"),
        Scenegraph::Parameter<ViewportPathTracerNode>{&ViewportPathTracerNode::m_indirectScale,
                                                      "Indirect Illumination Scale", "1"}
                .Feeds("INDIRECTILLUMINATIONSCALE"),
};
constexpr const auto& ParametersOf(const ViewportPathTracerNode*) { return kViewportPathTracerNodeParameters; }

} // namespace Tessarine::Fwd
