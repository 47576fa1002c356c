#pragma once
// The run-time node of a volumetric line display: a row of thin vertical
// strings standing at different depths in front of a projector. Each string
// is one flat vertical strip (two triangles) placed, widened and raised by
// the projector's perspective so that projected content lands on it. The
// depths come from a text ("Line Depths": numbers split at newlines,
// carriage returns, spaces and commas); the structure's width and depth,
// the strip thickness and the projector distance are four numbers. The
// mesh is built on the CPU when any of these changes and drawn through the
// uber shader like an object.

#include "fwd/render/BoundingBoxDrawer.h"
#include "resource/MaterialParameters.h"
#include "scenegraph/Envelope.h"
#include "scenegraph/Parameter.h"
#include "scenegraph/Node.h"
#include "scenegraph/NodeInput.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Tessarine::D3D11 {
class StructuredBuffer;
}

namespace Tessarine::Fwd {

class BaseGeometry;
class Shader;

// The strips of n strings on the CPU: four vertices a string, two triangles.
struct LumarcaMesh {
    std::vector<float> m_positions; // x, y, z per vertex
    std::vector<float> m_normals;   // the stored normal stream, 0..1 per component
    std::vector<float> m_uvs;       // u, v per vertex
    std::vector<uint32_t> m_colours; // RGBA8 per vertex
    std::vector<uint32_t> m_indices; // three per triangle
    float m_boundsMin[3] = {0, 0, 0};
    float m_boundsMax[3] = {0, 0, 0};
    uint32_t VertexCount() const { return uint32_t(m_positions.size() / 3); }
};

// The most strings a depth list gives; further tokens are ignored.
constexpr uint32_t kLumarcaMaxStrings = 65536;

// The depths of a "Line Depths" text: one number a token, tokens split at
// runs of newlines, carriage returns, spaces and commas; a token without a
// leading number reads as 0. At most kLumarcaMaxStrings; `truncated` (when
// given) tells whether tokens were dropped.
std::vector<float> ParseLumarcaDepths(const std::string& text, bool* truncated = nullptr);

// The strip mesh of the strings at `depths` for a structure Sx wide and Sy
// deep, thickness t and projector distance P. False (mesh left empty) when
// there are no depths or P equals Sy (the perspective is then undefined).
bool BuildLumarcaMesh(float sizeX, float sizeY, float thickness, float deepestProjection,
                      const std::vector<float>& depths, LumarcaMesh& mesh);

// A new geometry (owned by the caller) drawing `mesh`: triangle list, the
// counts, the bounds and an index buffer of the mesh's indices; null
// without a device or an empty mesh.
BaseGeometry* GenerateLumarcaGeometry(const LumarcaMesh& mesh);

class LumarcaGeneratorNode : public Scenegraph::WithParameters<LumarcaGeneratorNode, Scenegraph::Node> {
public:
    static constexpr uint32_t kPrime = 2161;
    static constexpr uint32_t kTypeId = Core::DerivedTypeId(Scenegraph::Node::kTypeId, kPrime);

    LumarcaGeneratorNode();
    ~LumarcaGeneratorNode() override;
    LumarcaGeneratorNode(const LumarcaGeneratorNode&) = delete;
    LumarcaGeneratorNode& operator=(const LumarcaGeneratorNode&) = delete;

    uint32_t GetTypeId() const override { return kTypeId; }
    // "Material", then the node's own.
    int32_t GetNodeInputs(Scenegraph::NodeInputList& out) override;
    void Render(Scenegraph::RenderContext* context, Scenegraph::BaseRenderManager* manager) override;
    // The editor's wire box around the strips (when built).
    void DrawInViewport(Scenegraph::RenderContext* context) override;

    // Builds the mesh again when a field differs from the last build (an
    // empty or separator-only text, or P equal to Sy, builds nothing). True
    // when there is a mesh to draw.
    bool UpdateGeometry();

    Shader* GetUberShader() const { return m_defaultUberShader; }
    const BaseGeometry* GetGeometry() const { return m_geometry; }
    const LumarcaMesh& GetMesh() const { return m_mesh; }
    // How many times the mesh was built.
    uint32_t GetBuildCount() const { return m_buildCount; }
    D3D11::StructuredBuffer* GetPositionBuffer() const { return m_buffers[kPositions]; }

    Scenegraph::NodeInput m_materialInput{"Material"};
    Scenegraph::Envelope m_visible;
    // Written by the document node.
    float m_structureSizeX = 5.0f;
    float m_structureSizeY = 5.0f;
    float m_lineThickness = 0.1f;
    float m_deepestProjection = 30.0f;
    std::string m_lineDepths;
    TessarineResource::MaterialParameters m_material;

private:
    enum BufferSlot { kPositions, kNormals, kUVs, kVertexCount, kPolygons, kIndices, kBufferCount };
    void ReleaseGeometry();
    bool MakeBuffers();

    float m_builtSizeX = 0.0f, m_builtSizeY = 0.0f, m_builtThickness = 0.0f, m_builtProjection = 0.0f;
    std::string m_builtDepths;
    uint32_t m_buildCount = 0;
    bool m_tooManyLogged = false;
    bool m_undefinedLogged = false;
    LumarcaMesh m_mesh;
    BaseGeometry* m_geometry = nullptr; // one reference
    D3D11::StructuredBuffer* m_buffers[kBufferCount] = {};
    Shader* m_defaultUberShader = nullptr; // one reference
    BoundingBoxDrawer m_boxDrawer;
};

inline constexpr Scenegraph::Parameter<LumarcaGeneratorNode> kLumarcaGeneratorNodeParameters[] = {
        {&LumarcaGeneratorNode::m_visible, "Visible", "1"},
        Scenegraph::ListedBlock<LumarcaGeneratorNode, &LumarcaGeneratorNode::m_material>(),
};
constexpr const auto& ParametersOf(const LumarcaGeneratorNode*) { return kLumarcaGeneratorNodeParameters; }

} // namespace Tessarine::Fwd
