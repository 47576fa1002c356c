#pragma once
// Rebuilds a linked object as a field of cubes every frame, on the GPU. The
// object is drawn from one side of its bounds (orthographic, 1024 x 1024)
// into a depth, normal and texture-coordinate image; a compute pass puts a
// cube on a 128 x 128 grid wherever a cell of the image shows the surface
// (at most 16,384), records each cube as a clone so that clone effectors
// can move, turn, scale or remove it, and a last pass expands every record
// into eight corners and twelve triangles that the uber shader draws. No
// count is read back: cube slots that nothing filled stay zero and draw as
// nothing.

#include "core/math/Matrix44.h"
#include "core/system/Ref.h"
#include "fwd/cloners/CloneHelpers.h"
#include "fwd/render/BoundingBoxDrawer.h"
#include "fwd/objectbase/ObjectNodeInput.h"
#include "resource/MaterialParameters.h"
#include "scenegraph/Envelope.h"
#include "scenegraph/Parameter.h"
#include "scenegraph/Node.h"
#include "scenegraph/NodeInput.h"

#include <cstdint>

namespace Tessarine::D3D11 {
class DepthStencil;
class DrawIndirectArgumentBuffer;
class GenerateDrawCall;
class StructuredBuffer;
} // namespace Tessarine::D3D11

namespace Tessarine::Fwd {

class BaseGeometry;
class BaseShader;
class RenderContext;
class RenderManager;
class Shader;

class BoxifyGeometryNode : public Scenegraph::WithParameters<BoxifyGeometryNode, Scenegraph::Node> {
public:
    static constexpr const char* kEffectFile = "BoxifyGeometryShader.fx";
    // The capture image's side in pixels and the grid's side in cells.
    static constexpr uint32_t kCaptureSize = 1024;
    static constexpr uint32_t kGridSize = 128;
    static constexpr uint32_t kMaxCubes = kGridSize * kGridSize;
    static constexpr uint32_t kCornersPerCube = 8;
    static constexpr uint32_t kTrianglesPerCube = 12;
    // The capture camera's far plane.
    static constexpr float kFarPlane = 1000.0f;

    // The generated buffers, in the order they are borrowed.
    enum Buffer { kPositions, kNormals, kIndices, kPolygons, kUVs, kClones, kCount, kBufferCount };

    BoxifyGeometryNode();
    ~BoxifyGeometryNode() override;
    BoxifyGeometryNode(const BoxifyGeometryNode&) = delete;
    BoxifyGeometryNode& operator=(const BoxifyGeometryNode&) = delete;

    // "Source Object", "Material", "Effectors", then the node's own.
    int32_t GetNodeInputs(Scenegraph::NodeInputList& out) override;
    void Render(Scenegraph::RenderContext* context, Scenegraph::BaseRenderManager* manager) override;
    // The editor's box around the cubes.
    void DrawInViewport(Scenegraph::RenderContext* context) override;

    // The GPU generation of this frame's cubes; false when nothing was
    // generated (no source with triangles, no effect, no device).
    bool GenerateGeometry(RenderContext* context);
    // Gives the depth buffer and the generated buffers back to the cache.
    void ReleaseFrameResources();

    // The capture camera for a source's bounds (minimum, then maximum
    // corner), the block size and the side: its matrix (rotation with the
    // position as translation) and what it sees across, up and along its
    // view, each the bounds' extent times 1.05 (times the block size when
    // above 1). A side outside 0..5 leaves the camera at the centre,
    // unturned.
    struct Capture {
        Core::Matrix44 m_camera;
        float m_position[3] = {0, 0, 0};
        float m_extents[3] = {0, 0, 0}; // across, up, along the view
    };
    static Capture CaptureFor(const float bounds[6], float blockSize, int32_t axis);

    // The compute effect; null: the shared default ("BoxifyGeometryShader").
    void SetGeneratorShader(BaseShader* shader) { m_generatorShader = shader; }
    // The uber shader that draws the cubes (the document's "Shader"); null:
    // the own material's, else the default.
    void SetRenderShader(Shader* shader);
    // The own material's uber shader (one reference held).
    void SetMaterialShader(Shader* shader);

    const BaseGeometry* GetGeometry() const { return m_cubeGeometry; }
    D3D11::StructuredBuffer* GetBuffer(Buffer which) const { return m_buffers[which]; }
    const Capture& GetLastCapture() const { return m_lastCapture; }

    ObjectNodeInput m_sourceObject{"Source Object", 1};
    Scenegraph::NodeInput m_materialInput{"Material"};
    Scenegraph::NodeInput m_effectorsInput{"Effectors"};
    Scenegraph::Envelope m_visible;
    Scenegraph::Envelope m_blockSize;
    int32_t m_axis = 4;
    TessarineResource::MaterialParameters m_material;

private:
    bool CaptureSource(RenderContext* context, BaseShader* effect, const ObjectInstanceData& source,
                 const Capture& capture);
    void ApplyEffectors(RenderContext* context);

    BaseShader* m_generatorShader = nullptr;        // not owned
    BaseShader* m_defaultGeneratorShader = nullptr; // one user of the shared effect
    Shader* m_defaultUberShader = nullptr;          // one reference
    Core::Ref<Shader> m_renderShader;
    Core::Ref<Shader> m_materialShader;
    BaseGeometry* m_cubeGeometry = nullptr;    // one reference
    BaseGeometry* m_captureGeometry = nullptr; // one reference
    // Borrowed from the render-target cache until the next generation.
    D3D11::DepthStencil* m_depth = nullptr;
    D3D11::StructuredBuffer* m_buffers[kBufferCount] = {};
    // Owned: the draw's corner list (corner k is drawn as vertex k).
    Core::Ref<D3D11::StructuredBuffer> m_cornerList;
    Core::Ref<D3D11::DrawIndirectArgumentBuffer> m_drawArguments;
    Core::Ref<D3D11::GenerateDrawCall> m_generateDrawCall;
    CloneHelpers m_cloneHelpers;
    BoundingBoxDrawer m_boundingBoxDrawer;
    Capture m_lastCapture;
};

inline constexpr Scenegraph::Parameter<BoxifyGeometryNode> kBoxifyGeometryNodeParameters[] = {
        {&BoxifyGeometryNode::m_visible, "Visible", "1"},
        {&BoxifyGeometryNode::m_blockSize, "Block Size", "1"},
        Scenegraph::ListedBlock<BoxifyGeometryNode, &BoxifyGeometryNode::m_material>(),
};
constexpr const auto& ParametersOf(const BoxifyGeometryNode*) { return kBoxifyGeometryNodeParameters; }

} // namespace Tessarine::Fwd
