#pragma once
// Merges the geometry of several source nodes into one GPU mesh every
// frame and draws it with one material. Each source contributes every
// instance it submitted to the render manager this frame: an object drawn
// once gives one copy, one drawn through a cloner one copy per clone. The
// copies are written by compute passes ("CombineGeometryShader") into
// buffers borrowed from the render-target cache; the running offsets stay
// in GPU counters and the mesh is drawn indirectly, so geometry whose size
// only the GPU knows is combined without a read-back. Deformer children
// then move the combined positions. With "Lines Visible" up the edges of
// every combined triangle are drawn as lines as well.
//
// Totals are summed in 64 bits and held at kMaxCount vertices and
// triangles; the copies, the GPU counters and the draw stay within those
// counts.

#include "core/math/Matrix44.h"
#include "fwd/familybase/CloneInstanceContext.h"
#include "fwd/geometry/GeneratedGeometry.h"
#include "fwd/objectbase/ObjectNodeInput.h"
#include "fwd/render/RenderJob.h"
#include "resource/LineMaterial.h"
#include "resource/MaterialParameters.h"
#include "scenegraph/Envelope.h"
#include "scenegraph/Parameter.h"
#include "scenegraph/Node.h"
#include "scenegraph/NodeInput.h"

#include <cstdint>
#include <vector>

namespace Tessarine::D3D11 {
class DrawIndirectArgumentBuffer;
class GenerateDrawCall;
class StructuredBuffer;
} // namespace Tessarine::D3D11

namespace Tessarine::Fwd {

class BaseGeometry;
class BaseShader;
class CombineGeometryNode;
class RenderContext;
class RenderElement;
class RenderManager;
class Shader;

// One source instance of a combine step.
struct CombineSourceItem {
    ObjectInstanceData m_instance;
    CloneInstanceContext m_clones; // a copy of the element's; its buffers are the element's
    RenderElement* m_element = nullptr;
};

// Runs the combine step of its node. The node combines directly in Render
// and never queues it.
class CombineGeometryRenderJob : public RenderJob {
public:
    explicit CombineGeometryRenderJob(CombineGeometryNode* node) : m_node(node) {}
    int32_t GetPriority() override { return 1; }
    void Execute(RenderContext* context, RenderManager* manager) override;

private:
    CombineGeometryNode* m_node;
};

class CombineGeometryNode : public Scenegraph::WithParameters<CombineGeometryNode, Scenegraph::Node>,
                            public ObjectInstanceProvider {
public:
    static constexpr uint32_t kPrime = 2153;
    static constexpr uint32_t kTypeId = Core::DerivedTypeId(Scenegraph::Node::kTypeId, kPrime);
    static constexpr const char* kEffectFile = "CombineGeometryShader.fx";
    // The most vertices and the most triangles combined.
    static constexpr uint32_t kMaxCount = 2097152;

    // The most elements one indirect copy covers.
    static constexpr uint32_t kMaxDispatchElements = 4194304;

    // The combined buffers, in the order they are borrowed. The per-corner
    // spare words hold the corner list the draw reads (corner k drawn as
    // vertex k); the line indices are the triangles' edges, two points each.
    enum Buffer {
        kPositions, kNormals, kTangents, kColours, kUVs, kVertexUVs, kIndices, kSpare, kPolygons,
        kVertexCounter, kIndexCounter, kTriangleCounter, kFourthCounter, kLineIndices, kBufferCount,
    };

    CombineGeometryNode();
    ~CombineGeometryNode() override;
    CombineGeometryNode(const CombineGeometryNode&) = delete;
    CombineGeometryNode& operator=(const CombineGeometryNode&) = delete;

    uint32_t GetTypeId() const override { return kTypeId; }
    // "Geometry Sources", "Material", then the node's own.
    int32_t GetNodeInputs(Scenegraph::NodeInputList& out) override;
    void ProcessFrame(Scenegraph::RenderContext* context, Scenegraph::BaseRenderManager* manager) override;
    void Render(Scenegraph::RenderContext* context, Scenegraph::BaseRenderManager* manager) override;

    // The document's generator shader when set, else the shared default.
    virtual BaseShader* GetGeneratorShader() const;
    void SetGeneratorShader(BaseShader* shader) { m_generatorShader = shader; }
    Shader* GetUberShader() const { return m_defaultUberShader; }

    // As another node's source: this frame's combined buffers, the vertex
    // and triangle counters as the GPU counts, the position capacity as the
    // vertex count and the index capacity / 3 as the triangle count; false
    // before anything was combined.
    bool FillObjectInstance(ObjectInstanceData& record, RenderContext& context, bool prepare,
                            float localTime) override;

    // The combine step: this frame's source instances copied into freshly
    // borrowed buffers. False when nothing was combined.
    bool Combine(RenderContext* context, RenderManager* manager);
    // Runs the enabled deformer children on a borrowed copy of the combined
    // positions and writes the result back, so the draw and the nodes that
    // read this one see the deformed mesh. False when none ran.
    bool ApplyDeformers(RenderContext* context, RenderManager* manager);
    // Every combined buffer back to the cache.
    void ReleaseFrameResources();

    // The capacity borrowed for a count: the count with bit 14 set, so at
    // least 16384.
    static uint32_t CapacityOf(uint32_t count) { return count | 16384u; }
    // Vertex and triangle totals of items (c copies of v vertices and p
    // triangles each), summed in 64 bits and held at kMaxCount.
    struct Totals {
        uint64_t m_vertices = 0, m_triangles = 0;
        uint32_t ClampedVertices() const { return uint32_t(m_vertices < kMaxCount ? m_vertices : kMaxCount); }
        uint32_t ClampedTriangles() const { return uint32_t(m_triangles < kMaxCount ? m_triangles : kMaxCount); }
        void Add(uint64_t copies, uint32_t vertices, uint32_t triangles)
        {
            m_vertices += copies * vertices;
            m_triangles += copies * triangles;
        }
    };

    const std::vector<CombineSourceItem>& GetItems() const { return m_items; }
    const Totals& GetTotals() const { return m_totals; }
    D3D11::StructuredBuffer* GetBuffer(Buffer which) const { return m_buffers[which]; }
    const BaseGeometry* GetGeometry() const { return m_triangleGeometry; }
    const BaseGeometry* GetLineGeometry() const { return m_lineGeometry; }
    CombineGeometryRenderJob* GetRenderJob() const { return m_renderJob; }

    ObjectNodeInput m_geometrySources{"Geometry Sources", 1000};
    Scenegraph::NodeInput m_materialInput{"Material"};
    Scenegraph::Envelope m_visible;
    TessarineResource::MaterialParameters m_material;
    // The "Lines" settings of the edges.
    TessarineResource::LineMaterial m_lineMaterial;

private:
    void CollectItems(RenderContext* context, RenderManager* manager);
    void CopyItem(RenderContext* context, BaseShader* effect, const CombineSourceItem& item);
    void DrawLines(RenderContext* context, RenderManager* manager, Shader* shader,
                   const TessarineResource::MaterialParameters& material);

    BaseShader* m_generatorShader = nullptr; // not owned
    BaseShader* m_defaultGeneratorShader = nullptr; // one use of the shared effect
    Shader* m_defaultUberShader = nullptr;   // one reference
    D3D11::StructuredBuffer* m_buffers[kBufferCount] = {};
    D3D11::StructuredBuffer* m_standIn = nullptr; // bound for a source's missing buffers
    D3D11::DrawIndirectArgumentBuffer* m_drawArguments = nullptr;
    D3D11::DrawIndirectArgumentBuffer* m_lineDrawArguments = nullptr;
    D3D11::DrawIndirectArgumentBuffer* m_dispatchArguments = nullptr;
    D3D11::GenerateDrawCall* m_generateDrawCall = nullptr;
    GeneratedGeometry::DeformEffectUser m_deformEffect;
    GeneratedGeometry::DeformState m_deform;
    BaseGeometry* m_triangleGeometry = nullptr; // one reference
    BaseGeometry* m_lineGeometry = nullptr;     // one reference
    CombineGeometryRenderJob* m_renderJob = nullptr; // one reference
    std::vector<CombineSourceItem> m_items;
    Totals m_totals;
};

inline constexpr Scenegraph::Parameter<CombineGeometryNode> kCombineGeometryNodeParameters[] = {
        {&CombineGeometryNode::m_visible, "Visible", "1"},
        Scenegraph::ListedBlock<CombineGeometryNode, &CombineGeometryNode::m_lineMaterial>(),
        Scenegraph::ListedBlock<CombineGeometryNode, &CombineGeometryNode::m_material>(),
};
constexpr const auto& ParametersOf(const CombineGeometryNode*) { return kCombineGeometryNodeParameters; }

} // namespace Tessarine::Fwd
