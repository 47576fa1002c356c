#pragma once
// The run-time node that draws straight lines from every node linked to
// "Line Source Nodes" to every node linked to "Line Destination Nodes",
// between their world positions. Each line is cut into "Subdivisions"
// equal segments (at least one). The vertices are written on the CPU every
// frame into dynamic structured buffers (made again only when the line or
// segment count changes) and drawn as a line list by the uber shader's line
// techniques in the line material's colour. Child deformers bend the lines
// on borrowed copies of the buffers.

#include "core/math/Matrix44.h"
#include "fwd/geometry/GeneratedGeometry.h"
#include "fwd/render/BoundingBoxDrawer.h"
#include "resource/LineMaterial.h"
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
class RenderContext;
class RenderManager;
class Shader;

class LineGeometryNode : public Scenegraph::WithParameters<LineGeometryNode, Scenegraph::Node> {
public:
    static constexpr uint32_t kPrime = 1987;
    static constexpr uint32_t kTypeId = Core::DerivedTypeId(Scenegraph::Node::kTypeId, kPrime);
    // The uber shader the node draws through (null without a device).
    Shader* GetUberShader() const { return m_defaultUberShader; }

    LineGeometryNode();
    ~LineGeometryNode() override;
    LineGeometryNode(const LineGeometryNode&) = delete;
    LineGeometryNode& operator=(const LineGeometryNode&) = delete;

    uint32_t GetTypeId() const override { return kTypeId; }
    // The editor's wire box around the geometry's bounds (when built).
    void DrawInViewport(Scenegraph::RenderContext* context) override;
    void Render(Scenegraph::RenderContext* context, Scenegraph::BaseRenderManager* manager) override;
    // "Line Source Nodes", "Line Destination Nodes", then the node's own.
    int32_t GetNodeInputs(Scenegraph::NodeInputList& out) override;

    // Segments per line for a "Subdivisions" value: at least one.
    static uint32_t SegmentsOf(int32_t subdivisions) { return subdivisions < 1 ? 1u : uint32_t(subdivisions); }
    // One line's S segments, two vertices each, from p0 to p1: positions
    // (x, y, z, 0), normals the unit direction rotated to (z, x, y, 0)
    // (zero for a zero-length line), UVs (0, 0). Writes 8 S, 8 S and 4 S
    // floats.
    static void WriteLine(const float p0[3], const float p1[3], uint32_t segments, float* positions, float* normals,
                          float* uvs);
    // Makes the buffers and geometry for the current links and segment
    // count (again when either changed; released without lines) and writes
    // this frame's vertices, pairs source-major. False without lines or
    // when the buffers could not be made or written.
    bool UpdateLineGeometry();

    const BaseGeometry* GetGeometry() const { return m_geometry; }
    D3D11::StructuredBuffer* GetPositionBuffer() const { return m_positionBuffer; }
    D3D11::StructuredBuffer* GetNormalBuffer() const { return m_normalBuffer; }
    D3D11::StructuredBuffer* GetUVBuffer() const { return m_uvBuffer; }
    uint32_t GetBuiltLineCount() const { return m_builtLineCount; }
    uint32_t GetBuiltSubdivisions() const { return m_builtSubdivisions; }
    const GeneratedGeometry::DeformState& GetDeformState() const { return m_deform; }
    const BoundingBoxDrawer& GetBoxDrawer() const { return m_boundingBoxDrawer; }

    Scenegraph::NodeInput m_lineSourceNodes{"Line Source Nodes"};
    Scenegraph::NodeInput m_lineDestinationNodes{"Line Destination Nodes"};
    Scenegraph::Envelope m_visible;
    TessarineResource::LineMaterial m_lineMaterial;
    int32_t m_subdivisions = 0; // "Subdivisions", written by the document node

private:
    void ReleaseGeometry();

    uint32_t m_builtSubdivisions = 0;
    uint32_t m_builtLineCount = 0;
    bool m_tooManyLogged = false;
    BaseGeometry* m_geometry = nullptr;               // one reference
    D3D11::StructuredBuffer* m_positionBuffer = nullptr; // one reference each
    D3D11::StructuredBuffer* m_normalBuffer = nullptr;
    D3D11::StructuredBuffer* m_uvBuffer = nullptr;
    Shader* m_defaultUberShader = nullptr; // one reference
    GeneratedGeometry::DeformEffectUser m_deformEffect;
    GeneratedGeometry::DeformState m_deform;
    BoundingBoxDrawer m_boundingBoxDrawer;
};

inline constexpr Scenegraph::Parameter<LineGeometryNode> kLineGeometryNodeParameters[] = {
        {&LineGeometryNode::m_visible, "Visible", "1"},
        Scenegraph::ListedBlock<LineGeometryNode, &LineGeometryNode::m_lineMaterial>(),
};
constexpr const auto& ParametersOf(const LineGeometryNode*) { return kLineGeometryNodeParameters; }

} // namespace Tessarine::Fwd
