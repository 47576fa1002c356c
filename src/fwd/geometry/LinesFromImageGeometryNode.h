#pragma once
// The run-time node that turns the image of a linked image or video node
// into line geometry every frame, wholly on the GPU: marching squares over
// the image (a pixel is inside when its brightest channel reaches one
// half, so single-channel grey images work too) finds
// contour segments between the edges of neighbouring pixel centres; every
// crossed edge becomes one vertex and the segments become indexed lines;
// each vertex's lines are listed, optionally smoothed a number of times,
// and the lines are drawn by the uber shader's "LinesDefault" technique
// with draw arguments written on the GPU. The image spans -1..1 in x and y
// (y up) at z = 0.
//
// All buffers have fixed capacities, whatever the image's size: what does
// not fit is dropped, and the counts that drive the passes and the draw
// are clamped to the buffers they index. Nothing is read back.

#include "core/system/Ref.h"
#include "fwd/geometry/GeneratedGeometry.h"
#include "fwd/familybase/ImageNodeInput.h"
#include "fwd/render/BoundingBoxDrawer.h"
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
class Texture;
} // namespace Tessarine::D3D11

namespace Tessarine::Fwd {

class BaseGeometry;
class BaseShader;
class RenderContext;
class RenderManager;
class Shader;

class LinesFromImageGeometryNode : public Scenegraph::WithParameters<LinesFromImageGeometryNode, Scenegraph::Node> {
public:
    static constexpr uint32_t kPrime = 2003;
    static constexpr uint32_t kTypeId = Core::DerivedTypeId(Scenegraph::Node::kTypeId, kPrime);
    // The uber shader the node draws through (null without a device).
    Shader* GetUberShader() const { return m_defaultUberShader; }

    // Capacities of the generated data.
    static constexpr uint32_t kMaxSegments = 65536;
    static constexpr uint32_t kMaxVertices = 65536;
    static constexpr uint32_t kMaxLines = 65536;
    static constexpr uint32_t kLinesPerVertex = 8;
    static constexpr uint32_t kMaxIndices = 2 * kMaxLines;
    // Threads per group of the one-dimensional passes, and the groups of the
    // passes that run once per vertex slot.
    static constexpr uint32_t kGroupSize = 64;
    static constexpr uint32_t kVertexGroups = kMaxVertices / kGroupSize;

    LinesFromImageGeometryNode();
    ~LinesFromImageGeometryNode() override;
    LinesFromImageGeometryNode(const LinesFromImageGeometryNode&) = delete;
    LinesFromImageGeometryNode& operator=(const LinesFromImageGeometryNode&) = delete;

    uint32_t GetTypeId() const override { return kTypeId; }
    // The editor's wire box around the geometry's bounds (once made).
    void DrawInViewport(Scenegraph::RenderContext* context) override;
    void Render(Scenegraph::RenderContext* context, Scenegraph::BaseRenderManager* manager) override;
    // "Video Source", "Material", the own material's texture inputs, then
    // the node's own.
    int32_t GetNodeInputs(Scenegraph::NodeInputList& out) override;

    // Gives last frame's outputs back, then makes this frame's lines from
    // the source's image. False (no outputs) without the generator effect
    // or a source texture.
    bool GenerateLines(RenderContext* context);

    // The document's generator effect (one reference held); null: the
    // shared "LinesFromImageShader".
    void SetGeneratorShader(BaseShader* shader);
    BaseShader* GetGeneratorShader();

    // This frame's outputs (null before the first image and in frames
    // without one).
    const BaseGeometry* GetGeometry() const { return m_geometry; }
    D3D11::StructuredBuffer* GetPositionBuffer() const { return m_positionBuffer; }
    D3D11::StructuredBuffer* GetNormalBuffer() const { return m_normalBuffer; }
    D3D11::StructuredBuffer* GetUVBuffer() const { return m_uvBuffer; }
    D3D11::StructuredBuffer* GetColourBuffer() const { return m_colourBuffer; }
    // Word 0: the vertices appended (may exceed kMaxVertices: the excess
    // was dropped).
    D3D11::StructuredBuffer* GetVertexCountBuffer() const { return m_vertexCountBuffer; }
    // Two vertex indices per line; the draw covers the first 2 x count.
    D3D11::StructuredBuffer* GetIndexBuffer() const { return m_indexBuffer; }
    // Word 0 of the draw's twin: the vertices drawn (2 per line).
    D3D11::DrawIndirectArgumentBuffer* GetDrawArguments() const { return m_drawArguments; }
    const BoundingBoxDrawer& GetBoxDrawer() const { return m_boundingBoxDrawer; }

    ImageNodeInput m_videoSource{"Video Source"};
    Scenegraph::NodeInput m_material{"Material"};
    Scenegraph::Envelope m_visible;
    int32_t m_smoothIterations = 0; // "Smooth Iterations", written by the document node
    TessarineResource::MaterialParameters m_ownMaterial;

private:
    void ReturnOutputs();

    BaseGeometry* m_geometry = nullptr; // one reference
    D3D11::StructuredBuffer* m_positionBuffer = nullptr; // borrowed for the frame
    D3D11::StructuredBuffer* m_normalBuffer = nullptr;
    D3D11::StructuredBuffer* m_uvBuffer = nullptr;
    D3D11::StructuredBuffer* m_colourBuffer = nullptr;
    D3D11::StructuredBuffer* m_vertexCountBuffer = nullptr;
    D3D11::StructuredBuffer* m_indexBuffer = nullptr;
    Shader* m_defaultUberShader = nullptr; // one reference
    BaseShader* m_sharedGenerator = nullptr;            // one user of the shared effect
    Core::Ref<BaseShader> m_generatorShader;
    Core::Ref<D3D11::GenerateDrawCall> m_generateDrawCall;
    Core::Ref<D3D11::DrawIndirectArgumentBuffer> m_dispatchArguments;
    Core::Ref<D3D11::DrawIndirectArgumentBuffer> m_drawArguments;
    BoundingBoxDrawer m_boundingBoxDrawer;
};

inline constexpr Scenegraph::Parameter<LinesFromImageGeometryNode> kLinesFromImageGeometryNodeParameters[] = {
        {&LinesFromImageGeometryNode::m_visible, "Visible", "1"},
        Scenegraph::ListedBlock<LinesFromImageGeometryNode, &LinesFromImageGeometryNode::m_ownMaterial>(),
};
constexpr const auto& ParametersOf(const LinesFromImageGeometryNode*) { return kLinesFromImageGeometryNodeParameters; }

} // namespace Tessarine::Fwd
