#pragma once
// The run-time node that shows a solid broken into pieces: a sphere, a box
// or the current mesh of a linked object node is cut by seeded planes on the
// CPU (the shatter mesh generator), the cells are grouped into pieces, and
// the pieces are drawn as two uber-shader elements: the outer surface with
// the "Material" input's material and the faces inside the cuts with the
// "Cut Material" input's. Both fall back to the node's own material.
//
// The pieces are built once and again only when a setter changes a value or
// the shape type changes. Every frame the deformer children (object, spline,
// particle mesh and particle bone deformers) may move a borrowed copy of the
// positions; the generated positions themselves never change.

#include "core/system/Ref.h"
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
class ObjectDeformerCleanupJob;
class RenderContext;
class RenderManager;
class Shader;

class ShatterPrimitive3DNode : public Scenegraph::WithParameters<ShatterPrimitive3DNode, Scenegraph::Node> {
public:
    enum ShapeType : int32_t { kSphere = 0, kBox = 1, kObject = 4 };
    // Cuts and pieces are clamped into this range before a build.
    static constexpr int32_t kMaxCount = 500;
    // A thickness change counts only above this difference.
    static constexpr float kThicknessTolerance = 0.0001f;

    ShatterPrimitive3DNode();
    ~ShatterPrimitive3DNode() override;
    ShatterPrimitive3DNode(const ShatterPrimitive3DNode&) = delete;
    ShatterPrimitive3DNode& operator=(const ShatterPrimitive3DNode&) = delete;

    int32_t GetNodeInputs(Scenegraph::NodeInputList& out) override;
    void Render(Scenegraph::RenderContext* context, Scenegraph::BaseRenderManager* manager) override;

    // Each stores the value and marks the pieces for rebuilding only when it
    // differs from the stored one.
    void SetNumCuts(int32_t cuts);
    void SetNumPieces(int32_t pieces);
    void SetGroupingMethod(int32_t method);
    void SetSeed(int32_t seed);
    void SetThickness(float thickness);

    // Runs the enabled deformer children on a borrowed copy of the
    // positions; false when no deformer took part.
    bool ApplyDeformers(RenderContext* context, RenderManager* manager);

    // The own material's uber shader (one reference held); null: the
    // default uber shader draws the pieces.
    void SetMaterialShader(Shader* shader);

    const BaseGeometry* GetShellGeometry() const { return m_shellGeometry; }
    const BaseGeometry* GetCutGeometry() const { return m_cutGeometry; }
    D3D11::StructuredBuffer* GetPositions() const { return m_positions; }
    D3D11::StructuredBuffer* GetChunkIndices() const { return m_chunkIndices; }
    D3D11::StructuredBuffer* GetChunks() const { return m_chunks; }
    // Successful builds since construction.
    uint32_t GetBuildCount() const { return m_buildCount; }
    int32_t GetNumCuts() const { return m_numCuts; }
    int32_t GetNumPieces() const { return m_numPieces; }
    int32_t GetBuiltShapeType() const { return m_builtShapeType; }

    Scenegraph::NodeInput m_materialInput{"Material"};
    Scenegraph::NodeInput m_cutMaterialInput{"Cut Material"};
    Scenegraph::NodeInput m_objectInput{"Object Node", 1};
    Scenegraph::Envelope m_visible;

    // Written directly by the document node; a change rebuilds.
    int32_t m_shapeType = kSphere;
    TessarineResource::MaterialParameters m_material;

private:
    void ReleaseGeometry();
    // Builds the pieces for the current shape; nothing for a shape that
    // builds nothing.
    void Build();
    // Queues one element of the geometry with the material.
    void AddElement(RenderContext* context, RenderManager* manager, BaseGeometry* geometry, Shader* shader,
                    const TessarineResource::MaterialParameters& material);
    void HandOver(RenderContext* context, RenderManager* manager);

    int32_t m_builtShapeType = -1;
    int32_t m_numCuts = 30;
    int32_t m_numPieces = 64;
    int32_t m_groupingMethod = 0;
    int32_t m_seed = 0;
    float m_thickness = 0.04f;
    uint32_t m_buildCount = 0;

    BaseGeometry* m_shellGeometry = nullptr; // one reference
    BaseGeometry* m_cutGeometry = nullptr;   // one reference
    // Owned: float4 positions, normals and texture coordinates (u, v, 0, 0)
    // a vertex, the two triangle lists, the piece of every vertex and the
    // pieces' centres.
    D3D11::StructuredBuffer* m_positions = nullptr;
    D3D11::StructuredBuffer* m_normals = nullptr;
    D3D11::StructuredBuffer* m_uvs = nullptr;
    D3D11::StructuredBuffer* m_shellIndices = nullptr;
    D3D11::StructuredBuffer* m_cutIndices = nullptr;
    D3D11::StructuredBuffer* m_chunkIndices = nullptr;
    D3D11::StructuredBuffer* m_chunks = nullptr;
    D3D11::StructuredBuffer* m_previousPositions = nullptr; // borrowed from the cache

    ObjectDeformerCleanupJob* m_deformerCleanupJob = nullptr; // one reference
    Shader* m_defaultUberShader = nullptr;                    // one reference
    Core::Ref<Shader> m_materialShader;
    BaseShader* m_deformShader = nullptr; // one user of the shared deform effect
};

inline constexpr Scenegraph::Parameter<ShatterPrimitive3DNode> kShatterPrimitive3DNodeParameters[] = {
        {&ShatterPrimitive3DNode::m_visible, "Visible", "1"},
        Scenegraph::ListedBlock<ShatterPrimitive3DNode, &ShatterPrimitive3DNode::m_material>(),
};
constexpr const auto& ParametersOf(const ShatterPrimitive3DNode*) { return kShatterPrimitive3DNodeParameters; }

} // namespace Tessarine::Fwd
