#pragma once
// "Triangle Octree": a scene node that owns one triangle octree over the
// objects linked to it, keeps it built inside the box of its "Bounding Box"
// input (its own transform of [-1, 1]^3 without one), traces shadows of the
// lights through it, shows its metrics and a debug view of its cells, and
// can bake a G-buffer of the octree's non-empty cells (the light cache).
//
// Ray tracers linked to the node read its octree (GetOctree, valid once
// IsBuilt), its accelerator boxes ("BoundingAcceleratorConstantBuffer", see
// GetAcceleratorBoxes) and its light-cache layer.

#include "core/system/Ref.h"
#include "fwd/familybase/NodeTypeIds.h"
#include "fwd/geometry/TriangleOctreeSource.h"
#include "fwd/geometry/TriangleOctree.h"
#include "fwd/render/RenderJob.h"
#include "fwd/render/RenderLayer.h"
#include "scenegraph/Node.h"
#include "scenegraph/cameras/UVCameraNode.h"
#include "scenegraph/Envelope.h"
#include "scenegraph/NodeInput.h"
#include "scenegraph/Parameter.h"

#include <cstdint>

namespace Tessarine::D3D11 {
class ConstantBuffer;
class DepthStencil;
class RenderTarget;
class Texture;
} // namespace Tessarine::D3D11

namespace Tessarine::Scenegraph {
class LightNode;
struct LightRecord;
} // namespace Tessarine::Scenegraph

namespace Tessarine::Fwd {

class BaseGeometry;
class BaseShader;
class TextRenderer;

class TriangleOctreeNode : public Scenegraph::WithParameters<TriangleOctreeNode, Scenegraph::Node>,
                           public TriangleOctreeSource {
public:
    static constexpr uint32_t kPrime = 1423;
    static constexpr uint32_t kTypeId = Core::DerivedTypeId(Scenegraph::Node::kTypeId, kPrime);
    static constexpr uint32_t kMaxAccelerators = 32;
    static constexpr uint32_t kAcceleratorBufferSize = 1040; // 32 boxes of two float4, then the count
    static constexpr int32_t kGBufferPass = -5;
    // Scene time below which a static node still rebuilds every frame.
    static constexpr float kStaticSettleTime = 0.1f;

    // The accelerator boxes as the constant buffer holds them.
    struct AcceleratorBoxes {
        float m_boxes[kMaxAccelerators][2][4] = {}; // min (x, y, z, 1), max (x, y, z, 1) in grid space
        uint32_t m_count = 0;
        uint32_t m_padding[3] = {};
    };
    static_assert(sizeof(AcceleratorBoxes) == kAcceleratorBufferSize, "accelerator buffer layout");

    class NodeJob : public RenderJob {
    public:
        explicit NodeJob(TriangleOctreeNode* node) : m_node(node) {}

        TriangleOctreeNode* m_node; // the owner; cleared before it goes
    };
    // Update and build.
    class UpdateJob : public NodeJob {
    public:
        using NodeJob::NodeJob;
        int32_t GetPriority() override { return 6000000; }
        void Execute(RenderContext* context, RenderManager* manager) override;
    };
    // Traces the shadows of the frame's ray-traced lights.
    class ShadowJob : public NodeJob {
    public:
        using NodeJob::NodeJob;
        int32_t GetPriority() override { return 700; }
        void Execute(RenderContext* context, RenderManager* manager) override;
    };
    class MetricsJob : public NodeJob {
    public:
        using NodeJob::NodeJob;
        int32_t GetPriority() override { return 77700; }
        void Execute(RenderContext* context, RenderManager* manager) override;
    };
    class GenerateGBufferJob : public NodeJob {
    public:
        using NodeJob::NodeJob;
        int32_t GetPriority() override { return 10; }
        void Execute(RenderContext* context, RenderManager* manager) override;
    };
    class ShowVoxelsJob : public NodeJob {
    public:
        using NodeJob::NodeJob;
        int32_t GetPriority() override { return 1000; }
        void Execute(RenderContext* context, RenderManager* manager) override;
    };

    TriangleOctreeNode();
    ~TriangleOctreeNode() override;
    TriangleOctreeNode(const TriangleOctreeNode&) = delete;
    TriangleOctreeNode& operator=(const TriangleOctreeNode&) = delete;

    uint32_t GetTypeId() const override { return kTypeId; }
    void Render(Scenegraph::RenderContext* context, Scenegraph::BaseRenderManager* manager) override;
    void ReleaseFrameResources() override;
    // "Object Nodes", "Bounding Box", "Bounding Accelerators", "Affecting
    // Lights", "Excluded Lights", then the node's.
    int32_t GetNodeInputs(Scenegraph::NodeInputList& out) override;

    // ---- what linked ray tracers read
    TriangleOctree& GetOctree() { return m_octree; }
    TriangleOctree* GetTriangleOctree() override { return &m_octree; }
    bool IsBuilt() const { return m_built; }
    const AcceleratorBoxes& GetAcceleratorBoxes() const { return m_acceleratorBoxes; }
    // The boxes as a constant buffer ("BoundingAcceleratorConstantBuffer").
    D3D11::ConstantBuffer* GetAcceleratorBuffer() const { return m_acceleratorBuffer; }
    bool HasBoundingAccelerators() { return m_boundingAccelerators.GetNumLinks() > 0; }
    // The light cache: the cell G-buffer layer (its targets valid after the
    // G-buffer job) and the accumulated indirect light, when held.
    RenderLayer& GetLightCacheLayer() { return m_lightCacheLayer; }
    // A number no other build of any octree node has had (0 before the
    // first): what was made from a build's cells holds while it is the same.
    uint64_t GetBuildSerial() const { return m_buildSerial; }
    D3D11::RenderTarget* GetAccumulatedIndirectLight() const { return m_accumulatedIndirectLight; }
    void SetAccumulatedIndirectLight(D3D11::RenderTarget* target);
    // The tracer effect in use (the "Shader" property's, else the shared one).
    BaseShader* GetTracerEffect() const { return m_effect ? m_effect : m_sharedEffect; }
    void SetEffect(BaseShader* effect) { m_effect = effect; }
    // The box-to-world matrix: the node's transform, or the last linked
    // "Bounding Box" node's.
    Core::Matrix44 GetBoxToWorld(RenderContext* context);

    // The metrics lines as drawn.
    void FormatMetrics(char lines[3][128]) const;

    // ---- the steps the jobs run
    void UpdateAndBuild(RenderContext* context, RenderManager* manager);
    void RenderShadows(RenderContext* context, RenderManager* manager);
    void DrawMetrics(RenderContext* context, RenderManager* manager);
    void GenerateCellGBuffer(RenderContext* context, RenderManager* manager);
    void ShowVoxels(RenderContext* context, RenderManager* manager);

    Scenegraph::NodeInput m_objectNodes;
    Scenegraph::NodeInput m_boundingBox;
    Scenegraph::NodeInput m_boundingAccelerators;
    Scenegraph::NodeInput m_affectingLights;
    Scenegraph::NodeInput m_excludedLights;
    Scenegraph::Envelope m_specularScale;
    bool m_dynamic = true;
    bool m_renderShadows = true;
    bool m_hasLightCache = false;
    bool m_showMetrics = false;
    bool m_showVoxels = false;
    float m_ambientColour[4] = {0, 0, 0, 0};

private:
    void UpdateAccelerators(RenderContext* context);
    void TraceShadows(RenderContext* context, const Scenegraph::LightRecord& light);
    bool ShadesLight(const Scenegraph::LightRecord& light);
    // Gives back the baked shadow buffers lent to the lights of the last
    // frame.
    void ReturnBakedShadowBuffers();
    // A digest of everything the cell G-buffer is drawn from: the effect,
    // the octree's build and cell map, its grid and the frame's material
    // records.
    uint64_t CellGBufferKey(RenderManager* manager) const;
    // A digest of everything the lit cells depend on: the cell G-buffer's
    // inputs and the accelerator boxes, the lights and the ambient colour.
    uint64_t LitCellsKey(RenderManager* manager, const float (*positions)[4], const float (*colours)[4],
                         uint32_t count) const;
    // The depth mask of the cell atlas's ordinals that hold a cell
    // ("MarkCellOrdinals"), kept while the octree's cell map and the effect
    // stay; null without the technique or a depth target (the cell passes
    // then run over every texel).
    D3D11::DepthStencil* CellOrdinalMask(BaseShader* effect);
    void ReturnCellOrdinalMask();

    BaseShader* m_effect = nullptr;       // the "Shader" property's; not owned
    BaseShader* m_sharedEffect = nullptr; // the shared tracer, one reference
    TriangleOctree m_octree;
    bool m_built = false;
    RenderLayer m_lightCacheLayer;
    // The light-cache layer's camera: the scene's draws into the layer land
    // in texture space (the cell G-buffer job then fills the layer), not in
    // the main camera's view.
    Scenegraph::UVCameraNode m_lightCacheCamera;
    bool m_layerRegistered = false;
    AcceleratorBoxes m_acceleratorBoxes;
    D3D11::ConstantBuffer* m_acceleratorBuffer = nullptr;
    D3D11::RenderTarget* m_accumulatedIndirectLight = nullptr; // borrowed
    // What the lit cells were last lit from (see LitCellsKey); 0 when they
    // must be lit again.
    uint64_t m_litCellsKey = 0;
    // The lit target's texels without a cell hold the zero of its last clear
    // while it stays lent to this node and its draws test the same mask
    // (m_litCellsClearedTarget, m_litCellsClearedMask: the target and the
    // mask's m_cellOrdinalMaskDraws at that clear).
    const D3D11::RenderTarget* m_litCellsClearedTarget = nullptr;
    uint64_t m_litCellsClearedMask = 0;
    // What the cell G-buffer was last drawn from (see CellGBufferKey); 0
    // when it must be drawn again. Its ordinals without a cell hold zero
    // over the cell set of m_cellGBufferCellSet (a mask's
    // m_cellOrdinalMaskDraws; 0 after an unmasked draw or none).
    uint64_t m_cellGBufferKey = 0;
    uint64_t m_cellGBufferCellSet = 0;
    D3D11::DepthStencil* m_cellOrdinalMask = nullptr; // borrowed
    // What the mask was drawn from: the effect, the cell map and the
    // octree's buffers generation.
    const BaseShader* m_cellOrdinalMaskEffect = nullptr;
    const D3D11::Texture* m_cellOrdinalMaskSource = nullptr;
    uint64_t m_cellOrdinalMaskGeneration = 0;
    // Counts the masks drawn: each drawing has its own number (from 1).
    uint64_t m_cellOrdinalMaskDraws = 0;
    uint32_t m_buildCount = 0;
    uint64_t m_buildSerial = 0;
    BaseGeometry* m_quad = nullptr;
    // Baked shadow buffers this node lent to ray-traced lights, held until
    // the next frame's shadow pass.
    DynamicArray<D3D11::RenderTarget*> m_bakedShadowBuffers;
    DynamicArray<Scenegraph::LightNode*> m_frameAffectingLights;
    DynamicArray<Scenegraph::LightNode*> m_frameExcludedLights;
    Core::Ref<UpdateJob> m_updateJob;
    Core::Ref<ShadowJob> m_shadowJob;
    Core::Ref<MetricsJob> m_metricsJob;
    Core::Ref<GenerateGBufferJob> m_gbufferJob;
    Core::Ref<ShowVoxelsJob> m_showVoxelsJob;
};
static_assert(TriangleOctreeNode::kTypeId == kTriangleOctreeNodeTypeId);

inline constexpr Scenegraph::Parameter<TriangleOctreeNode> kTriangleOctreeNodeParameters[] = {
        {&TriangleOctreeNode::m_specularScale, "Specular Scale", "1"},
};
constexpr const auto& ParametersOf(const TriangleOctreeNode*) { return kTriangleOctreeNodeParameters; }

} // namespace Tessarine::Fwd
