#pragma once
// An image as relief: a grid of 32 x 32 square blocks over -1..1 of the
// node's XY plane, each block's front face pushed towards -Z by the
// brightness of the image at the block's centre, the grid's four outer
// edges closed by walls (neighbouring blocks share no vertices, so blocks
// at different depths leave open gaps between them). The positions are
// computed on the GPU every frame by "ApplyDisplacement" of the shared
// "BlockGridDeformerShader", run by the node's pre-render job before the
// passes; the mesh then draws through the uber shader with the material in
// effect, as polygons, as lines (the blocks' front outlines, in the line
// colour) or both. The image comes from the "Video Node" input (the last
// link that yields one); without one the grid is flat.
//
// Other nodes can take the node as an object: it offers its positions,
// normals, face positions and counts (no index buffer) once the job ran.

#include "core/system/Ref.h"
#include "fwd/geometry/GeneratedGeometry.h"
#include "fwd/familybase/ImageNodeInput.h"
#include "fwd/objectbase/ObjectNodeInput.h"
#include "fwd/render/BoundingBoxDrawer.h"
#include "resource/MaterialParameters.h"
#include "scenegraph/Envelope.h"
#include "scenegraph/Parameter.h"
#include "scenegraph/Node.h"
#include "scenegraph/NodeInput.h"

#include <cstdint>
#include <vector>

namespace Tessarine::D3D11 {
class IndexBuffer;
class StructuredBuffer;
} // namespace Tessarine::D3D11

namespace Tessarine::Fwd {

class BaseGeometry;
class BaseShader;
class BlockGridGeometryRenderJob;
class RenderContext;
class RenderManager;
class Shader;

class BlockGridGeometryNode : public Scenegraph::WithParameters<BlockGridGeometryNode, Scenegraph::Node>,
                              public ObjectInstanceProvider {
public:
    static constexpr uint32_t kPrime = ObjectNodeInput::kBlockGridGeometryNode;
    static constexpr uint32_t kTypeId = Core::DerivedTypeId(Scenegraph::Node::kTypeId, kPrime);
    static constexpr uint32_t kGridSize = 32;
    static constexpr uint32_t kBlocks = kGridSize * kGridSize;     // 1,024
    static constexpr uint32_t kFrontVertices = 4 * kBlocks;         // 4,096
    static constexpr uint32_t kVertices = 2 * kFrontVertices;       // 8,192
    static constexpr uint32_t kTriangles = 2 * kBlocks + 8 * kGridSize; // 2,304: faces and four walls
    static constexpr uint32_t kIndices = 3 * kTriangles;            // 6,912
    static constexpr uint32_t kOutlineIndices = 8 * kBlocks;        // four edges a block
    // The uber shader the node draws through (null without a device).
    Shader* GetUberShader() const { return m_defaultShader; }

    BlockGridGeometryNode();
    ~BlockGridGeometryNode() override;
    BlockGridGeometryNode(const BlockGridGeometryNode&) = delete;
    BlockGridGeometryNode& operator=(const BlockGridGeometryNode&) = delete;

    uint32_t GetTypeId() const override { return kTypeId; }
    int32_t GetNodeInputs(Scenegraph::NodeInputList& out) override;
    void Render(Scenegraph::RenderContext* context, Scenegraph::BaseRenderManager* manager) override;
    // The editor's wire box around the grid.
    void DrawInViewport(Scenegraph::RenderContext* context) override;
    bool FillObjectInstance(ObjectInstanceData& record, RenderContext& context, bool prepare,
                            float localTime) override;

    // The job's work, before the frame's passes: the last frame's positions
    // go back to the cache, a new buffer is borrowed, the static buffers are
    // made once, and the kernel places the vertices from the source image
    // (flat without one).
    void ApplyDisplacement(RenderContext* context);
    // The bounds offered to consumers and boxed in the editor: the block
    // geometry's, (-1, -1, -0.01) to (1, 1, 0.01).
    void GetBounds(float bounds[6]) const;

    // The triangle list: front faces, left and right walls, bottom and top
    // walls.
    static std::vector<uint32_t> BuildIndices();
    // The outline's line list: each block's four front edges.
    static std::vector<uint32_t> BuildOutlineIndices();
    // Node-space x and y of a vertex (front and back alike).
    static void VertexPosition(uint32_t vertex, float out[2]);

    D3D11::StructuredBuffer* GetVertexBuffer() const { return m_vertexBuffer; }
    const BaseGeometry* GetBlockGeometry() const { return m_blockGeometry; }
    const BaseGeometry* GetOutlineGeometry() const { return m_outlineGeometry; }
    BlockGridGeometryRenderJob* GetRenderJob() const { return m_renderJob; }
    // Dispatches since construction; frames that found a source image.
    uint32_t GetDispatchCount() const { return m_dispatchCount; }
    uint32_t GetSourceFrames() const { return m_sourceFrames; }
    // The own material's uber shader, or null (the default one draws).
    void SetGeneratorShader(Shader* shader);

    Scenegraph::NodeInput m_materialInput{"Material"};
    Scenegraph::NodeInput m_colourRampInput{"Colour Ramp"};
    Scenegraph::Envelope m_visible;
    ImageNodeInput m_videoInput{"Video Node"};
    float m_lineColour[4] = {1, 1, 1, 1};
    int32_t m_showPolygons = 1;
    int32_t m_showLines = 1;
    TessarineResource::MaterialParameters m_material;

private:
    bool CreateStaticBuffers();
    void ReleaseBuffers();

    BaseGeometry* m_outlineGeometry = nullptr; // owned
    BaseGeometry* m_blockGeometry = nullptr;   // owned
    D3D11::StructuredBuffer* m_vertexBuffer = nullptr; // borrowed per frame
    Core::Ref<D3D11::StructuredBuffer> m_normalBuffer, m_texCoordBuffer, m_facePositionBuffer, m_vertexCountBuffer,
        m_triangleCountBuffer, m_indices, m_outlineIndices;
    Core::Ref<D3D11::IndexBuffer> m_indexBuffer, m_outlineIndexBuffer;
    BlockGridGeometryRenderJob* m_renderJob = nullptr; // one reference
    Core::Ref<Shader> m_generatorShader;
    Shader* m_defaultShader = nullptr; // one reference
    BaseShader* m_deformerShader = nullptr; // one reference on the shared effect
    GeneratedGeometry::DeformEffectUser m_objectDeform;
    BoundingBoxDrawer m_boundingBoxDrawer;
    uint32_t m_dispatchCount = 0;
    uint32_t m_sourceFrames = 0;
};

inline constexpr Scenegraph::Parameter<BlockGridGeometryNode> kBlockGridGeometryNodeParameters[] = {
        {&BlockGridGeometryNode::m_visible, "Visible", "1"},
        Scenegraph::ListedBlock<BlockGridGeometryNode, &BlockGridGeometryNode::m_material>(),
};
constexpr const auto& ParametersOf(const BlockGridGeometryNode*) { return kBlockGridGeometryNodeParameters; }

} // namespace Tessarine::Fwd
