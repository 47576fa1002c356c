#pragma once
// The run-time node that rebuilds one linked object's mesh every frame on
// the GPU as a sliced, displaced copy: a compute effect cuts the object's
// polygons into bands across the frame of the "Slice Transform" node, and
// pushes the solid bands out along their face normals by the displacement
// source ("Displacement Image", through "Mapping") times "Extrude Amount".
// The generated vertices, face normals and indices go into buffers
// borrowed from the render-target cache; their counts stay on the GPU and
// the mesh is drawn indirectly through the uber shader. A post-render job
// gives the buffers back after the frame.

#include "core/system/Ref.h"
#include "fwd/objectbase/ObjectNodeInput.h"
#include "fwd/render/RenderJob.h"
#include "resource/MaterialParameters.h"
#include "scenegraph/Envelope.h"
#include "scenegraph/Parameter.h"
#include "scenegraph/Node.h"
#include "scenegraph/NodeInput.h"

#include <cstdint>

namespace Tessarine::D3D11 {
class DrawIndirectArgumentBuffer;
class GenerateDrawCall;
class StructuredBuffer;
} // namespace Tessarine::D3D11

namespace Tessarine::Fwd {

class BaseGeometry;
class BaseShader;
class DisplacementGeometryNode;
class RenderContext;
class RenderManager;
class Shader;

// Gives the node's borrowed buffers back after the frame.
class DisplacementGeometryPostRenderJob : public RenderJob {
public:
    explicit DisplacementGeometryPostRenderJob(DisplacementGeometryNode* node) : m_node(node) {}
    void Execute(RenderContext* context, RenderManager* manager) override;
    // The node is going: a job still queued then does nothing.
    void Detach() { m_node = nullptr; }

private:
    DisplacementGeometryNode* m_node;
};

class DisplacementGeometryNode : public Scenegraph::WithParameters<DisplacementGeometryNode, Scenegraph::Node> {
public:
    // The compute effect that generates the geometry.
    static constexpr const char* kEffectName = "DisplacementGeometryShader.fx";
    // The generated vertices at most: the capacity the edge count asks for
    // is capped here (with a record).
    static constexpr uint32_t kMaxVertices = 4194304;
    // What the geometry claims; the real counts come from the GPU.
    static constexpr uint32_t kFixedCount = 1048576;

    DisplacementGeometryNode();
    ~DisplacementGeometryNode() override;
    DisplacementGeometryNode(const DisplacementGeometryNode&) = delete;
    DisplacementGeometryNode& operator=(const DisplacementGeometryNode&) = delete;

    int32_t GetNodeInputs(Scenegraph::NodeInputList& out) override;
    void Render(Scenegraph::RenderContext* context, Scenegraph::BaseRenderManager* manager) override;

    // The GPU generation; false when nothing was generated.
    bool GenerateGeometry(RenderContext* context);
    // Gives the positions, normals, indices and index counter back.
    void ReleaseFrameResources();

    // Vertices for an edge count: with P the smallest power of two not
    // below it, (P + 4096) x 16, at most kMaxVertices.
    static uint32_t CapacityFor(uint32_t edges);
    // "Slice Thickness" as the effect takes it: within 0.0001 .. 0.9999.
    static float ClampThickness(float thickness);

    // The compute effect; null: the shared default ("DisplacementGeometryShader").
    void SetGeneratorShader(BaseShader* shader) { m_generatorShader = shader; }
    // The own material's uber shader (one reference held); null: the default.
    void SetMaterialShader(Shader* shader);

    const BaseGeometry* GetGeometry() const { return m_geometry; }
    D3D11::StructuredBuffer* GetPositions() const { return m_positions; }
    D3D11::StructuredBuffer* GetNormals() const { return m_normals; }
    D3D11::StructuredBuffer* GetIndices() const { return m_indices; }
    D3D11::StructuredBuffer* GetIndexCounter() const { return m_indexCounter; }
    D3D11::DrawIndirectArgumentBuffer* GetDrawArguments() const { return m_drawArguments.Get(); }

    ObjectNodeInput m_objectInput{"Object Node", 1};
    Scenegraph::NodeInput m_materialInput{"Material"};
    Scenegraph::NodeInput m_sliceTransformInput{"Slice Transform"};
    Scenegraph::NodeInput m_displacementImageInput{"Displacement Image"};
    Scenegraph::NodeInput m_mappingInput{"Mapping"};
    Scenegraph::Envelope m_visible;
    Scenegraph::Envelope m_extrudeAmount;
    Scenegraph::Envelope m_sliceThickness;
    Scenegraph::Envelope m_sliceScale;
    Scenegraph::Envelope m_cutsVisible;
    TessarineResource::MaterialParameters m_material;

private:
    BaseShader* m_generatorShader = nullptr;        // not owned
    BaseShader* m_defaultGeneratorShader = nullptr; // one user of the shared effect
    Shader* m_defaultUberShader = nullptr;          // one reference
    Core::Ref<Shader> m_materialShader;
    // Borrowed from the render-target cache for one frame.
    D3D11::StructuredBuffer* m_positions = nullptr;
    D3D11::StructuredBuffer* m_normals = nullptr;
    D3D11::StructuredBuffer* m_indices = nullptr;
    D3D11::StructuredBuffer* m_indexCounter = nullptr;
    Core::Ref<D3D11::DrawIndirectArgumentBuffer> m_drawArguments;
    Core::Ref<D3D11::GenerateDrawCall> m_generateDrawCall;
    BaseGeometry* m_geometry = nullptr; // one reference
    DisplacementGeometryPostRenderJob* m_postRenderJob = nullptr; // one reference
    bool m_capLogged = false;
};

inline constexpr Scenegraph::Parameter<DisplacementGeometryNode> kDisplacementGeometryNodeParameters[] = {
        {&DisplacementGeometryNode::m_visible, "Visible", "1"},
        Scenegraph::Parameter<DisplacementGeometryNode>{&DisplacementGeometryNode::m_extrudeAmount, "Extrude Amount"}
                .Feeds("EXTRUDEAMOUNT"),
        Scenegraph::Parameter<DisplacementGeometryNode>{&DisplacementGeometryNode::m_sliceThickness, "Slice Thickness",
                                                        "0.1"}
                .Feeds("SLICETHICKNESS")
                .Shaped(&DisplacementGeometryNode::ClampThickness),
        Scenegraph::Parameter<DisplacementGeometryNode>{&DisplacementGeometryNode::m_sliceScale, "Slice Scale", "10"}
                .Feeds("SLICESCALE"),
        {&DisplacementGeometryNode::m_cutsVisible, "Cuts Visible"},
        Scenegraph::ListedBlock<DisplacementGeometryNode, &DisplacementGeometryNode::m_material>(),
};
constexpr const auto& ParametersOf(const DisplacementGeometryNode*) { return kDisplacementGeometryNodeParameters; }

} // namespace Tessarine::Fwd
