#pragma once
// Sweeps a ring of "radial" vertices along each linked spline or node trail
// and draws the tubes through the uber shader, optionally with their edges
// as lines. The tubes are made on the GPU ("ExtrudedSplineGeometryShader")
// by a pre-render job each frame into buffers borrowed from the
// render-target cache: the sources' records are gathered into one list,
// each source becomes one row of rings that sweeps only its own records,
// and consecutive rings are joined into quads. A node trail shows only its
// last "Max Visible Age" seconds and fades in at the head and out at the
// tail. Deformer children bend the generated tube; other nodes can read it
// as an object.
//
// Radial segments are held to 2..64 and segments along a spline to
// 2..65,536 (both stored back); a tube whose vertices would pass
// kMaxVertices is made with fewer segments along each spline, said once.

#include "fwd/geometry/GeneratedGeometry.h"
#include "fwd/objectbase/ObjectNodeInput.h"
#include "fwd/render/BoundingBoxDrawer.h"
#include "fwd/render/RenderJob.h"
#include "resource/LineMaterial.h"
#include "resource/MaterialParameters.h"
#include "scenegraph/Envelope.h"
#include "scenegraph/Parameter.h"
#include "scenegraph/Node.h"
#include "scenegraph/NodeInput.h"

#include <cstdint>

namespace Tessarine::D3D11 {
class StructuredBuffer;
}

namespace Tessarine::Fwd {

class BaseGeometry;
class BaseShader;
class ExtrudedSplineGeometryNode;
class RenderContext;
class RenderManager;
class Shader;

// Runs the node's generation among the frame's pre-render operations.
class ExtrudedSplineGeometryRenderJob : public RenderJob {
public:
    explicit ExtrudedSplineGeometryRenderJob(ExtrudedSplineGeometryNode* node) : m_node(node) {}
    void Execute(RenderContext* context, RenderManager* manager) override;
    int32_t GetPriority() override { return 1; }

    ExtrudedSplineGeometryNode* m_node = nullptr;
};

class ExtrudedSplineGeometryNode : public Scenegraph::WithParameters<ExtrudedSplineGeometryNode, Scenegraph::Node>,
                                   public ObjectInstanceProvider {
public:
    static constexpr uint32_t kPrime = 2203;
    static constexpr uint32_t kTypeId = Core::DerivedTypeId(Scenegraph::Node::kTypeId, kPrime);
    static constexpr const char* kEffectName = "ExtrudedSplineGeometryShader.fx";
    static constexpr int32_t kMaxRadialSegments = 64;
    static constexpr int32_t kMaxSplineSegments = 65536;
    static constexpr uint64_t kMaxVertices = 1u << 20;

    // The generated buffers, in the order they are borrowed.
    enum Buffer {
        kPositions, kNormals, kColours, kUVs, kLineIndices, kTriangleIndices, kWingedEdges, kPolygons, kBufferCount,
    };
    // The count buffers: vertices, triangle indices, line indices, triangle indices.
    static constexpr int kCountBuffers = 4;

    ExtrudedSplineGeometryNode();
    ~ExtrudedSplineGeometryNode() override;
    ExtrudedSplineGeometryNode(const ExtrudedSplineGeometryNode&) = delete;
    ExtrudedSplineGeometryNode& operator=(const ExtrudedSplineGeometryNode&) = delete;

    uint32_t GetTypeId() const override { return kTypeId; }
    // Out of its time range the node gives its buffers back.
    void ProcessFrame(Scenegraph::RenderContext* context, Scenegraph::BaseRenderManager* manager) override;
    void DrawInViewport(Scenegraph::RenderContext* context) override;
    void Render(Scenegraph::RenderContext* context, Scenegraph::BaseRenderManager* manager) override;
    // "Spline Sources", "Material", then the node's own.
    int32_t GetNodeInputs(Scenegraph::NodeInputList& out) override;
    bool FillObjectInstance(ObjectInstanceData& record, RenderContext& context, bool prepare,
                            float localTime) override;

    // The document's generator shader when set, else the shared one.
    virtual BaseShader* GetGeneratorShader() const;
    Shader* GetUberShader() const { return m_defaultUberShader; }

    // Gives back this frame's buffers and borrows new ones for the current
    // sources; false (nothing borrowed) without a usable source.
    bool PrepareBuffers();
    // The job's work: gathers the sources' records and sweeps the tubes.
    void GenerateGeometry(RenderContext* context, RenderManager* manager);
    // Every buffer back to the cache, the previous positions too.
    void ReleaseFrameResources();

    // Segment counts held to their ranges, in place: radial 2..64, along
    // 2..65,536. True when either was changed.
    static bool ClampSegments(int32_t& radial, int32_t& along);
    // Segments along each spline so that n tubes of R radial segments keep
    // within kMaxVertices (the count asked for when they do; at least 2).
    static uint32_t SegmentsWithinCapacity(uint32_t radial, uint32_t along, uint32_t sources);
    // The tail time of a trail shown for "Max Visible Age" seconds.
    static float TrailTailTime(double totalTime, float maxVisibleAge);

    uint32_t GetTriangleCount() const { return m_triangleCount; }
    uint32_t GetVertexCount() const { return m_vertexCount; }
    uint32_t GetRowCount() const { return m_rowCount; }
    uint32_t GetSegmentsAlong() const { return m_segmentsAlong; }
    D3D11::StructuredBuffer* GetBuffer(Buffer which) const { return m_buffers[which]; }
    const BaseGeometry* GetTriangleGeometry() const { return m_triangleGeometry; }
    const BaseGeometry* GetLineGeometry() const { return m_lineGeometry; }
    ExtrudedSplineGeometryRenderJob* GetRenderJob() const { return m_renderJob; }
    // The fade and loop words the last generation sent.
    int32_t GetSentFadeScale() const { return m_sentFadeScale; }
    int32_t GetSentFadeAlpha() const { return m_sentFadeAlpha; }
    int32_t GetSentLooping() const { return m_sentLooping; }

    Scenegraph::NodeInput m_splineSources{"Spline Sources", 1000};
    Scenegraph::NodeInput m_materialInput{"Material", 1000};
    Scenegraph::Envelope m_radius;
    Scenegraph::Envelope m_visible;
    Scenegraph::Envelope m_maxVisibleAge;
    Scenegraph::Envelope m_fadeFrontDuration;
    Scenegraph::Envelope m_fadeBackDuration;
    BaseShader* m_generatorShader = nullptr; // not owned
    int32_t m_numRadialSegments = 4;
    int32_t m_numSplineSegments = 1000;
    int32_t m_drawTriangles = 1;
    int32_t m_fadeAlpha = 0;
    int32_t m_fadeScale = 0;
    TessarineResource::MaterialParameters m_material;
    TessarineResource::LineMaterial m_lineMaterial;

private:
    // The usable sources in link order: spline nodes with records and node
    // trails with a point buffer. Sums their records into `records`.
    uint32_t CountSources(uint64_t& records);
    void SetGeometryCounts();
    bool ApplyDeformers(RenderContext* context, RenderManager* manager);

    BaseShader* m_sharedGeneratorShader = nullptr; // one use of the shared effect
    Shader* m_defaultUberShader = nullptr;         // one reference
    D3D11::StructuredBuffer* m_buffers[kBufferCount] = {};
    D3D11::StructuredBuffer* m_previousPositions = nullptr;
    D3D11::StructuredBuffer* m_countBuffers[kCountBuffers] = {}; // one reference each
    uint32_t m_triangleCount = 0;
    uint32_t m_vertexCount = 0;
    uint32_t m_rowCount = 0;
    uint32_t m_segmentsAlong = 0;
    int32_t m_sentFadeScale = 0;
    int32_t m_sentFadeAlpha = 0;
    int32_t m_sentLooping = 0;
    bool m_segmentsLogged = false;
    bool m_capacityLogged = false;
    ExtrudedSplineGeometryRenderJob* m_renderJob = nullptr; // one reference
    BaseGeometry* m_lineGeometry = nullptr;                  // one reference
    BaseGeometry* m_triangleGeometry = nullptr;              // one reference
    GeneratedGeometry::DeformEffectUser m_deformEffect;
    GeneratedGeometry::DeformState m_deform;
    BoundingBoxDrawer m_boundingBoxDrawer;
};

inline constexpr Scenegraph::Parameter<ExtrudedSplineGeometryNode> kExtrudedSplineGeometryNodeParameters[] = {
        {&ExtrudedSplineGeometryNode::m_visible, "Visible", "1"},
        Scenegraph::Parameter<ExtrudedSplineGeometryNode>{&ExtrudedSplineGeometryNode::m_radius, "Radius", "0.1"}
                .Feeds("SPLINERADIUS"),
        {&ExtrudedSplineGeometryNode::m_maxVisibleAge, "Max Visible Age", "5"},
        {&ExtrudedSplineGeometryNode::m_fadeFrontDuration, "Fade Front Duration", "0.2"},
        {&ExtrudedSplineGeometryNode::m_fadeBackDuration, "Fade Back Duration", "1"},
        Scenegraph::ListedBlock<ExtrudedSplineGeometryNode, &ExtrudedSplineGeometryNode::m_lineMaterial>(),
        Scenegraph::ListedBlock<ExtrudedSplineGeometryNode, &ExtrudedSplineGeometryNode::m_material>(),
};
constexpr const auto& ParametersOf(const ExtrudedSplineGeometryNode*) { return kExtrudedSplineGeometryNodeParameters; }

} // namespace Tessarine::Fwd
