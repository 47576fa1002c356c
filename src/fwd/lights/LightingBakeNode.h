#pragma once
// Bakes light into a light map by path tracing the scene on the GPU. Every
// frame (bake pass) it makes one ray per sample point of the linked
// objects, traces them through a triangle octree (a linked "Triangle
// Octree" node's, or its own built over the scene in the box of its
// "Bounding Box" link) with the bidirectional path tracer, lit by the sky
// box's cube and by emissive surfaces, and turns the results into a light
// map: blended with the previous frame's, cleaned (empty texels take their
// covered neighbours' mean) and reduced to one 8-bit channel.
//
// Modes: camera map (0), one sample per pixel of a camera's view of the
// linked objects; UV map (1), one per texel of the objects' unwrapped
// surface (objects and "Shape 3D" meshes), drawn under a UV camera into
// world positions and normals, the result handed to the objects'
// materials as their light map; vertex
// colours (2), one sample per point of the linked objects (and "Shape 3D"
// meshes and baked surface nets, whose points are their corners), the grey result handed to the objects' render elements as one
// colour per triangle corner, kept per object from bake to bake (a point
// that makes no ray keeps its colour); it exports nothing.
//
// The node type reads the 8-bit map back through ExportLightmap.

#include "core/math/Matrix44.h"
#include "core/system/Ref.h"
#include "fwd/cameras/UVCameraNode.h"
#include "fwd/raytrace/BidirectionalPathTracer.h"
#include "fwd/raytrace/RaytraceRandom.h"
#include "fwd/geometry/TriangleOctree.h"
#include "fwd/render/RenderJob.h"
#include "scenegraph/BaseNode.h"
#include "scenegraph/Envelope.h"
#include "scenegraph/NodeInput.h"
#include "scenegraph/Parameter.h"

#include <cstdint>
#include <vector>

namespace Tessarine::D3D11 {
class RenderTarget;
class StructuredBuffer;
class Texture;
} // namespace Tessarine::D3D11

namespace Tessarine::Fwd {

class BaseShader;
class RenderContext;
class RenderManager;

class LightingBakeNode : public Scenegraph::WithParameters<LightingBakeNode, Scenegraph::BaseNode> {
public:
    enum Mode : int32_t { kCameraMap = 0, kUVMap = 1, kVertexColours = 2 };
    static constexpr int32_t kBakePriority = 7000000;
    static constexpr int32_t kApplyPriority = 12000;
    static constexpr int32_t kPreviewPriority = 45000;
    static constexpr uint32_t kMaxSize = 4096;
    // The most groups one dispatch may run along an axis.
    static constexpr uint32_t kMaxDispatchGroups = kMaxDispatchGroupsPerAxis;
    // The groups of 64 that cover a count of texels or points: along x up
    // to the limit, whole rows of groups along y for the rest.
    using DispatchShape = GroupGrid;
    static DispatchShape GetDispatchShape(uint32_t items, uint32_t maxGroupsX = kMaxDispatchGroups);

    template <int32_t Priority, void (LightingBakeNode::*Step)(RenderContext*, RenderManager*)>
    class Job : public RenderJob {
    public:
        explicit Job(LightingBakeNode* node) : m_node(node) {}
        int32_t GetPriority() override { return Priority; }
        void Execute(RenderContext* context, RenderManager* manager) override
        {
            if (m_node) (m_node->*Step)(context, manager);
        }
        LightingBakeNode* m_node; // the owner; cleared before it goes
    };

    LightingBakeNode();
    ~LightingBakeNode() override;
    LightingBakeNode(const LightingBakeNode&) = delete;
    LightingBakeNode& operator=(const LightingBakeNode&) = delete;

    void Update(Scenegraph::BaseNode* parent, Scenegraph::RenderContext* context,
                Scenegraph::BaseRenderManager* manager) override;
    void DrawInViewport(Scenegraph::RenderContext* context) override;
    void Render(Scenegraph::RenderContext* context, Scenegraph::BaseRenderManager* manager) override;
    void ReleaseFrameResources() override;
    int32_t GetNodeInputs(Scenegraph::NodeInputList& out) override;

    // One bake: rays, refinement passes of the path tracer, light map.
    void BakePass(RenderContext* context, RenderManager* manager);
    // Shows the light map over the first layer's composite (visualise
    // results on).
    void Preview(RenderContext* context, RenderManager* manager);
    // After the G-buffer pass: nothing to do.
    void Apply(RenderContext*, RenderManager*) {}
    using BakeJob = Job<kBakePriority, &LightingBakeNode::BakePass>;
    using ApplyJob = Job<kApplyPriority, &LightingBakeNode::Apply>;
    using PreviewJob = Job<kPreviewPriority, &LightingBakeNode::Preview>;

    void SetOctreeShader(BaseShader* effect) { m_octree.SetEffect(effect); }
    void SetPathTracerShader(BaseShader* effect) { m_pathTracer.SetEffect(effect); }
    // Copies the current 8-bit light map (H rows of W bytes, row 0 first)
    // into destination; false in vertex mode, without a light map, or when
    // it cannot be read back. viewProjection, when given, receives the
    // camera of the last camera-map bake.
    bool ExportLightmap(uint8_t* destination, Core::Matrix44* viewProjection = nullptr);

    // The effect the steps use: the one in use, else the class effect.
    BaseShader* GetEffect();
    D3D11::Texture* GetCurrentLightmap() const { return m_currentLightmap; }
    D3D11::Texture* GetPreviousLightmap() const { return m_previousLightmap; }
    BidirectionalPathTracer& GetPathTracer() { return m_pathTracer; }
    TriangleOctree& GetOwnOctree() { return m_octree; }
    // What the last bake pass did: rays made, the blend weight the emit
    // step received, and the texels whose ray starts on a surface.
    uint32_t GetLastRayCount() const { return m_lastRayCount; }
    float GetLastPreviousFrameWeight() const { return m_lastPreviousWeight; }
    uint32_t GetLastCoveredTexels() const { return m_lastCoveredTexels; }
    // The corner colours (one grey RGBA8 word per triangle corner) last
    // baked for a linked node in vertex mode, or null.
    D3D11::StructuredBuffer* GetVertexColours(const Scenegraph::BaseNode* node) const;
    // W x H, each clamped to 4..4096.
    uint32_t GetWidth() const;
    uint32_t GetHeight() const;

    Core::Matrix44 m_view;
    Core::Matrix44 m_projection;
    BaseShader* m_effectInUse = nullptr; // not owned
    int32_t m_mode = kCameraMap;
    int32_t m_width = 1024;
    int32_t m_height = 1024;
    int32_t m_refinementPasses = 100;
    bool m_visualiseResults = true;
    // Counts the texels with a surface in every bake (a read-back; tests).
    bool m_countCoveredTexels = false;
    // The groups the passes of one thread per texel or point (emit, vertex
    // rays, corner colours) may run along x (lower in tests, so a small map
    // or object folds into y).
    uint32_t m_maxEmitGroupsX = kMaxDispatchGroups;
    // The shapes the last bake dispatched its vertex passes in.
    DispatchShape GetLastVertexRayShape() const { return m_lastVertexRayShape; }
    DispatchShape GetLastCornerShape() const { return m_lastCornerShape; }

    Scenegraph::NodeInput m_boundingBox;
    Scenegraph::NodeInput m_skybox;
    Scenegraph::NodeInput m_objects;
    Scenegraph::NodeInput m_camera;
    Scenegraph::NodeInput m_triangleOctree;
    Scenegraph::Envelope m_envmapBrightness;
    Scenegraph::Envelope m_previousFrameBlend;
    Scenegraph::Envelope m_emissiveScale;

private:
    void Bake(RenderContext* context, RenderManager* manager);
    TriangleOctree* ChooseOctree(RenderContext* context, RenderManager* manager);
    void BindObjectMask(RenderManager* manager, TriangleOctree* octree);
    D3D11::StructuredBuffer* GenerateCameraMapRays(RenderContext* context, RenderManager* manager);
    D3D11::StructuredBuffer* GenerateLightMapRays(RenderContext* context, RenderManager* manager);
    D3D11::StructuredBuffer* DispatchRays(RenderContext* context, const char* technique);
    bool IsLinkedObject(const Scenegraph::BaseNode* node) const;
    D3D11::StructuredBuffer* GenerateVertexRays(RenderContext* context);
    void Emit(RenderContext* context, D3D11::StructuredBuffer* rays);
    void EmitVertexColours(RenderContext* context, D3D11::StructuredBuffer* rays);
    void AssignVertexColours(RenderManager* manager);
    void ReleaseVertexColours();
    void AssignToObjects(RenderManager* manager);
    void DrawLightmap(RenderContext* context, D3D11::RenderTarget* target);

    Core::Ref<BaseShader> m_classEffect;
    Core::Ref<BakeJob> m_bakeJob;
    Core::Ref<ApplyJob> m_applyJob;
    Core::Ref<PreviewJob> m_previewJob;
    TriangleOctree m_octree;
    BidirectionalPathTracer m_pathTracer;
    UVCameraNode m_uvCamera;
    D3D11::Texture* m_previousLightmap = nullptr; // borrowed, kept between frames
    D3D11::Texture* m_currentLightmap = nullptr;  // borrowed, until the next bake pass
    Core::Ref<D3D11::Texture> m_exportStaging;
    // A linked node baked in vertex mode: its corner colours (borrowed,
    // kept between bakes) and, for the last bake, where its rays start and
    // its corners' points (not owned).
    struct VertexObject {
        Scenegraph::BaseNode* m_node = nullptr;
        D3D11::StructuredBuffer* m_colours = nullptr;
        D3D11::StructuredBuffer* m_cornerPoints = nullptr;
        uint32_t m_offset = 0;
        uint32_t m_vertices = 0;
    };
    std::vector<VertexObject> m_vertexObjects;
    uint32_t m_lastRayCount = 0;
    uint32_t m_lastCoveredTexels = 0;
    DispatchShape m_lastVertexRayShape;
    DispatchShape m_lastCornerShape;
    float m_lastPreviousWeight = 0.0f;
};

inline constexpr Scenegraph::Parameter<LightingBakeNode> kLightingBakeNodeParameters[] = {
        {&LightingBakeNode::m_envmapBrightness, "Envmap Brightness", "1"},
        {&LightingBakeNode::m_previousFrameBlend, "Previous Frame Blend"},
        {&LightingBakeNode::m_emissiveScale, "Emissive Surface Intensity Scale", "1"},
};
constexpr const auto& ParametersOf(const LightingBakeNode*) { return kLightingBakeNodeParameters; }

} // namespace Tessarine::Fwd
