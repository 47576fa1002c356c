#pragma once
// The run-time node that shows one procedural shape: sphere, box, plane,
// cylinder, line, line array, curved plane, circle or ring. From its shape
// fields it builds a GPU mesh (points, triangle corners remapped to the
// points, polygons, edges and the point adjacency lists) once, and again
// only when a shape field changes; every frame it hands the mesh to the
// renderer as one uber-shader element, drawn without vertex streams (the
// shaders fetch each corner's point through the remap).
//
// The owning document node writes the shape fields directly and binds the
// envelopes. A material node linked to the "Material" input (or the first
// material of a linked multi-material node) gives the surface its values;
// without one the node's own material does, drawn with its own uber shader
// when it names one. While "Lines Visible" is up the mesh's edges are drawn
// as lines too, in the line material's colour.

#include "fwd/render/BoundingBoxDrawer.h"
#include "fwd/familybase/MaterialShadingState.h"
#include "fwd/familybase/NodeTypeIds.h"
#include "fwd/familybase/ObjectGeometryState.h"
#include "fwd/cloners/ShapeBoundsSource.h"
#include "core/system/Ref.h"
#include "resource/LineMaterial.h"
#include "resource/MaterialParameters.h"
#include "scenegraph/Envelope.h"
#include "scenegraph/Node.h"
#include "scenegraph/Parameter.h"
#include "scenegraph/NodeInput.h"

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

namespace Tessarine::D3D11 {
class StructuredBuffer;
}

namespace Tessarine::Fwd {

class BaseGeometry;
class BaseShader;
struct DeformerBuffers;
class EffectRenderElement;
class MaterialNode;
class ObjectDeformerCleanupJob;
class RenderContext;
class RenderManager;
class Shader;
namespace PrimitiveMesh {
struct Mesh;
}

class Primitive3DNode : public Scenegraph::WithParameters<Primitive3DNode, Scenegraph::Node>, public ShapeBoundsSource {
public:
    static constexpr uint32_t kPrime = 1973;
    static constexpr uint32_t kTypeId = Core::DerivedTypeId(Scenegraph::Node::kTypeId, kPrime);

    enum ShapeType : int32_t {
        kSphere, kBox, kPlane, kCylinder, kLine, kLineArray, kCurvedPlane, kCircle, kRing, kShapeTypeCount,
    };

    Primitive3DNode();
    ~Primitive3DNode() override;
    Primitive3DNode(const Primitive3DNode&) = delete;
    Primitive3DNode& operator=(const Primitive3DNode&) = delete;

    uint32_t GetTypeId() const override { return kTypeId; }
    int32_t GetNodeInputs(Scenegraph::NodeInputList& out) override;
    void Update(Scenegraph::BaseNode* parent, Scenegraph::RenderContext* context,
                Scenegraph::BaseRenderManager* manager) override;
    void Render(Scenegraph::RenderContext* context, Scenegraph::BaseRenderManager* manager) override;
    void ProcessFrame(Scenegraph::RenderContext* context, Scenegraph::BaseRenderManager* manager) override;
    // The editor's wire box around the undeformed shape (when it has a mesh).
    void DrawInViewport(Scenegraph::RenderContext* context) override;

    // Rebuilds the mesh when a shape field differs from the last build.
    void UpdateGeometry();

    // ---- deformation (the deformer children on copies of the mesh)
    // Runs the enabled deformer children on borrowed copies of the points,
    // point normals, point UVs and colours, regenerates the normals and
    // leaves the copies in the context's geometry state; the cleanup job
    // gives them back after the frame (the positions stay one more frame as
    // the previous frame's). False when nothing was deformed.
    bool ApplyDeformers(RenderContext* context, RenderManager* manager);
    // Lets the owner's enabled deformer children (folding, object and spline
    // deformers) evaluate their own animation, spline deformers on the
    // owner's time; false when it has none.
    static bool EvaluateDeformerChildren(Scenegraph::BaseNode* owner, RenderContext* context);
    // Runs the owner's enabled deformer children (object, spline and
    // particle mesh deformers) in child order, each only within its time
    // range unless the manager renders out of range, on the positions and
    // point normals in the context's geometry state. An object deformer also
    // gets the buffers `shared` lends (UVs, colours, neighbour lists). After
    // each child `regenerateNormals` makes the point normals again from the
    // moved positions: its borrowed buffer replaces the state's, which goes
    // back to the cache; null keeps them.
    static void RunDeformerChildren(Scenegraph::BaseNode* owner, RenderContext* context, RenderManager* manager,
                                    const DeformerBuffers& shared,
                                    const std::function<D3D11::StructuredBuffer*()>& regenerateNormals);
    // A buffer borrowed from the cache, shaped like the source and holding a
    // copy of it; null without a source or a buffer.
    static D3D11::StructuredBuffer* BorrowCopy(D3D11::StructuredBuffer* source);
    // Point normals of the deformed positions: a borrowed buffer, or null.
    D3D11::StructuredBuffer* GenerateNormals(RenderContext* context);
    // Corner normals smoothed within "Normal Smoothing Angle": borrowed, or null.
    D3D11::StructuredBuffer* GenerateIndexedNormals(RenderContext* context);
    // Corner tangents for the corner list in the state's index slot:
    // borrowed, or null without one.
    D3D11::StructuredBuffer* GenerateIndexedTangents(RenderContext* context);
    // The cosine threshold of the corner-normal smoothing for an angle in
    // degrees: at most 0.999, so that an angle of 0 still joins flat
    // neighbours.
    static float SmoothingThreshold(float degrees);
    // Last frame's deformed positions (borrowed from the cache), or null.
    D3D11::StructuredBuffer* GetPreviousDeformedPoints() const { return m_previousDeformedPoints; }
    ObjectDeformerCleanupJob* GetCleanupJob() const { return m_cleanupJob; }
    // Minimum x, y, z, then maximum: the undeformed shape in local space;
    // the unit box (-1 to 1) without a mesh.
    void GetBounds(float bounds[6]) const;
    void GetShapeBounds(float bounds[6]) const override { Primitive3DNode::GetBounds(bounds); }
    // The material in effect (a linked one, else the own material), written
    // into the context's first material state.
    const TessarineResource::MaterialParameters& GetMaterial(Scenegraph::RenderContext* context);
    // The material of the first link (an input selector standing for its
    // selected link) that is enabled and in its time range at time (seconds)
    // and yields one: a material node its parameters, a multi-material node
    // its first material (after putting both into the context, when given);
    // null for none.
    static const TessarineResource::MaterialParameters* FindLinkedMaterial(const Scenegraph::NodeInput& input,
                                                                           float time,
                                                                           RenderContext* context = nullptr);
    // The material of the input's first link when that link is enabled and
    // a material node; null otherwise (later links are not tried).
    static const TessarineResource::MaterialParameters* FirstLinkedMaterial(const Scenegraph::NodeInput& input);
    // What the shape's element takes from the material in effect: the sort
    // bias ("Alpha Sort Bias"), the alpha mode (above 1 the element is drawn
    // transparent), whether it casts shadows and whether it is lit.
    struct ElementSettings {
        float m_sortBias = 0.0f;
        int32_t m_alphaMode = 0;
        bool m_castsShadows = true;
        bool m_lit = true;
        // Puts them into the element queued for the owner.
        void ApplyTo(EffectRenderElement& element, Scenegraph::BaseNode* owner) const;
    };
    static ElementSettings ElementSettingsOf(const TessarineResource::MaterialParameters& material);
    // The own material's uber shader (one reference held); null: the
    // default uber shader draws the shape.
    void SetMaterialShader(Shader* shader);
    Shader* GetMaterialShader() const { return m_materialShader.Get(); }
    // The shader the resource modifiers linked to "Shader" put into the own
    // material's shader slot this frame, or null (none linked, or none
    // offers one).
    Shader* ReplacedShader(Scenegraph::RenderContext* context);

    // Shape fields, written by the document node.
    int32_t m_primitiveType = kSphere;
    int32_t m_tessellationEnabled = 0;
    int32_t m_subdivisionsX = 20;
    int32_t m_subdivisionsY = 20;
    int32_t m_axis = 1; // 0 X, 1 Y, 2 Z
    float m_lineThickness = 0.1f;
    float m_radius = 1.0f;
    float m_innerRadius = 0.5f;
    float m_sizeX = 1.0f, m_sizeY = 1.0f, m_sizeZ = 1.0f; // half-extents
    int32_t m_lineArrayRadial = 0;

    Scenegraph::NodeInput m_materialInput{"Material"};
    // Resource modifiers linked to the own material's "Shader" slot; the
    // last one offering a shader draws the shape.
    Scenegraph::NodeInput m_shaderInput{"Shader"};
    Scenegraph::Envelope m_visible;
    Scenegraph::Envelope m_subdivisionDistance;
    Scenegraph::Envelope m_subdivisionNearDistance;
    Scenegraph::Envelope m_maxTessellationFactor;
    Scenegraph::Envelope m_normalSmoothingAngle;
    Scenegraph::Envelope m_reveal;
    Scenegraph::Envelope m_revealBack;

    // The edges drawn as lines while "Lines Visible" exceeds 0.001.
    TessarineResource::LineMaterial m_lineMaterial;
    // The own material, used when no link yields one.
    TessarineResource::MaterialParameters m_material;

    // ---- the mesh, read by other nodes that take this one as an object
    enum MeshBuffer : int32_t {
        kPoints, kPointNormals, kPointUVs, kCornerNormals, kCornerTangents, kCornerUVs, kCornerRemap,
        kTriangleCount, kPolygonCount, kPolygonList, kPolygonIndices, kPointColours, kPointCount, kEdges,
        kPointEdgeList, kPointNeighbours, kPointPolygonList, kPointPolygonIndices, kEdgePairs,
        // The corners in drawing order (0, 1, 2...): the surface draws by
        // corner, each with its own normal, UV and tangent.
        kCornerList, kMeshBufferCount,
    };
    D3D11::StructuredBuffer* GetBuffer(MeshBuffer which) const { return m_buffers[which]; }
    const BaseGeometry* GetMeshGeometry() const { return m_meshGeometry; }
    const BaseGeometry* GetLineGeometry() const { return m_lineGeometry; }
    const std::vector<uint32_t>& GetCornerRemap() const { return m_cornerRemap; }
    uint32_t GetPointCount() const { return m_pointCount; }
    uint32_t GetEdgeCount() const { return m_edgeCount; }
    // Builds since construction: a build happens only when a field changed.
    uint32_t GetBuildCount() const { return m_buildCount; }
    const ObjectGeometryState& GetLastGeometryState() const { return m_lastGeometryState; }
    // The material state of the last GetMaterial.
    const MaterialShadingState& GetMaterialState() const { return m_materialState; }
    const BoundingBoxDrawer& GetBoxDrawer() const { return m_boxDrawer; }
    // The wire box's matrix: the unit box scaled to the bounds' half-size,
    // moved to their centre, then by the world matrix.
    static Core::Matrix44 BoxMatrix(const float bounds[6], const Core::Matrix44& world);

private:
    struct BuildKey {
        int32_t m_type = -1, m_subdivisionsX = 0, m_subdivisionsY = 0, m_axis = 0, m_lineArrayRadial = 0;
        float m_floats[6] = {};
        bool operator==(const BuildKey&) const = default;
    };
    BuildKey CurrentKey() const;
    void ReleaseMesh();
    bool Generate(PrimitiveMesh::Mesh& mesh) const;
    void Upload(const PrimitiveMesh::Mesh& mesh);
    void CreateLineGeometry(const PrimitiveMesh::Mesh& mesh);
    // Queues the edges as lines over the surface (after its element).
    void DrawLines(RenderContext* context, RenderManager* manager, Shader* shader, const ElementSettings& settings);
    bool Owns(const D3D11::StructuredBuffer* buffer) const;
    void HandOver(RenderContext* context, RenderManager* manager);

    BuildKey m_lastBuild;
    std::array<D3D11::StructuredBuffer*, kMeshBufferCount> m_buffers{};
    BaseGeometry* m_meshGeometry = nullptr;
    BaseGeometry* m_lineGeometry = nullptr;
    std::vector<uint32_t> m_cornerRemap;
    uint32_t m_pointCount = 0;
    uint32_t m_edgeCount = 0;
    uint32_t m_buildCount = 0;
    Shader* m_defaultUberShader = nullptr; // one reference
    MaterialShadingState m_materialState;
    Core::Ref<Shader> m_materialShader;
    ObjectGeometryState m_lastGeometryState;
    BoundingBoxDrawer m_boxDrawer;
    BaseShader* m_deformShader = nullptr; // one user of the shared deform effect
    ObjectDeformerCleanupJob* m_cleanupJob = nullptr; // one reference
    D3D11::StructuredBuffer* m_previousDeformedPoints = nullptr; // borrowed from the cache
};
static_assert(Primitive3DNode::kTypeId == kPrimitive3DNodeTypeId);

using Primitive3DParameter = Scenegraph::Parameter<Primitive3DNode>;
inline constexpr Primitive3DParameter kPrimitive3DNodeParameters[] = {
        {&Primitive3DNode::m_visible, "Visible", "1"},
        {&Primitive3DNode::m_subdivisionDistance, "Subdivision Distance"},
        {&Primitive3DNode::m_subdivisionNearDistance, "Subdivision Near Distance"},
        {&Primitive3DNode::m_maxTessellationFactor, "Max Tessellation Factor"},
        {&Primitive3DNode::m_normalSmoothingAngle, "Normal Smoothing Angle"},
        {&Primitive3DNode::m_reveal, "Reveal", "1"},
        {&Primitive3DNode::m_revealBack, "Reveal Back"},
        Scenegraph::ListedBlock<Primitive3DNode, &Primitive3DNode::m_lineMaterial>(),
        Scenegraph::ListedBlock<Primitive3DNode, &Primitive3DNode::m_material>(),
};
constexpr const auto& ParametersOf(const Primitive3DNode*) { return kPrimitive3DNodeParameters; }

} // namespace Tessarine::Fwd
