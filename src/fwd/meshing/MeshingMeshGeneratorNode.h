#pragma once
// The mesh generator root: turns the distance field of its modelling tree
// into an ordinary lit triangle mesh on the GPU every frame and draws it
// with the default uber shader from GPU-written counts (the CPU never
// learns how many vertices or triangles there are).
//
// The grid box (-1..1 in grid space, mapped to the world by the node
// linked to "Bounding Box", else by the node itself) holds W x H x D
// blocks of 16^3 voxels. Its pre job refines the grid in three levels
// (blocks, sub-blocks of 4^3 voxels, voxels) so that only cells near the
// surface are evaluated, puts one vertex on every crossed voxel edge,
// shared by all triangles that use the edge, optionally smooths the mesh
// along its own edges and gives it normals (of the mesh, or of the field
// with "Distance Field Normals").
//
// Buffers are borrowed from the render-target cache by the pre job and
// given back by the post job (or ReleaseFrameResources). Their capacities
// follow the grid's size (enough for surfaces of about twelve times the
// grid box's faces) up to 8,388,608 vertices and 16,777,216 triangles; the
// kernels drop what does not fit.

#include "core/math/Matrix44.h"
#include "core/system/Ref.h"
#include "fwd/meshingbase/MeshingBaseRootNode.h"
#include "resource/MaterialParameters.h"
#include "scenegraph/Envelope.h"
#include "scenegraph/Parameter.h"
#include "scenegraph/NodeInput.h"

#include <cstdint>
#include <memory>

namespace Tessarine::D3D11 {
class DrawIndirectArgumentBuffer;
class GenerateDrawCall;
class StructuredBuffer;
class Texture;
class VolumeTexture;
} // namespace Tessarine::D3D11

namespace Tessarine::Fwd {

class BoundingBoxDrawer;
class MeshingMeshGeneratorJob;
class NoiseTextures;
class RenderManager;
class Shader;

class MeshingMeshGeneratorNode : public Scenegraph::WithParameters<MeshingMeshGeneratorNode, MeshingBaseRootNode> {
public:
    static constexpr uint32_t kPrime = 1907;
    static constexpr uint32_t kTypeId = Core::DerivedTypeId(MeshingBaseRootNode::kTypeId, kPrime);
    static constexpr int32_t kPrePriority = 50;
    static constexpr int32_t kPostPriority = 5000000;
    static constexpr uint32_t kMaxVertices = 8388608;
    static constexpr uint32_t kMaxTriangles = 16777216;
    // Vertices that keep a list of their triangles (16 entries each).
    static constexpr uint32_t kMaxListedVertices = 6291456;
    static constexpr uint32_t kTrianglesPerVertexList = 16;
    static constexpr uint32_t kMaxDispatchGroups = 4194304;
    static constexpr int32_t kBlockSize = 16;
    static constexpr int32_t kMaxBlocks = 64;

    enum JobKind : int32_t { kPreJob = 0, kPostJob = 1 };

    MeshingMeshGeneratorNode();
    ~MeshingMeshGeneratorNode() override;

    uint32_t GetTypeId() const override { return kTypeId; }
    // The editor's wire box of the grid (where the last generation put it).
    void DrawInViewport(Scenegraph::RenderContext* context) override;
    void Render(Scenegraph::RenderContext* context, Scenegraph::BaseRenderManager* manager) override;
    void ReleaseFrameResources() override;
    int32_t GetNodeInputs(Scenegraph::NodeInputList& out) override;

    // The pre job's work: the whole mesh of this frame.
    void GenerateDistanceFieldMesh(RenderContext* context, RenderManager* manager);
    // The post job's work (nothing in motion-blur sub-frames).
    void RunPostJob(RenderContext* context);
    // The end of a generation: the enabled object deformer children in
    // their time range move this frame's vertices in place (dispatched from
    // the vertex count, with the drawing's world matrix in the context),
    // then the mesh normals are made again into a new normal buffer.
    void ApplyObjectDeformers(RenderContext* context);

    // The root whose children form the tree: the linked "Procedural Root"
    // when it is enabled and a procedural root, else this node.
    MeshingBaseRootNode* GetEffectiveRoot() const;
    // The grid-to-world matrix: the "Bounding Box" node's world, else ours.
    Core::Matrix44 GetGridToWorld() const;
    // The drawing's world matrix: the grid-to-world matrix, times the
    // "Render Transform" node's world when one is linked.
    Core::Matrix44 GetDrawWorld() const;
    // A document's voxel resolution as blocks of 16: v / 16 from 80 up,
    // else 4, at most 64.
    static int32_t BlocksForResolution(int32_t voxels);
    // The capacities of a grid of blocks.
    static uint32_t VertexCapacity(int32_t w, int32_t h, int32_t d);
    static uint32_t TriangleCapacity(int32_t w, int32_t h, int32_t d);
    // Smoothing passes of "Smoothing Iterations" (its whole part) and the
    // weight of pass i: min(iterations - i, 1).
    static int32_t SmoothingPasses(float iterations);
    static float SmoothingWeight(float iterations, int32_t pass);

    // ---- settings (the document's)
    int32_t m_gridWidth = 16;
    int32_t m_gridHeight = 16;
    int32_t m_gridDepth = 16;
    int32_t m_distanceFieldNormals = 0;
    int32_t m_sealBoundaries = 0;
    int32_t m_generateColours = 0;
    int32_t m_generateUVs = 0;
    int32_t m_tessellationEnabled = 0;
    int32_t m_hqSmoothing = 0;
    // The most vertices and triangles a frame may hold (below the maxima
    // only to try the bounds).
    uint32_t m_vertexLimit = kMaxVertices;
    uint32_t m_triangleLimit = kMaxTriangles;
    TessarineResource::MaterialParameters m_material;

    Scenegraph::Envelope m_smoothingIterations;
    Scenegraph::Envelope m_normalSmoothing;
    Scenegraph::Envelope m_errorTolerance;
    Scenegraph::Envelope m_relaxIterations;
    Scenegraph::Envelope m_visible;
    Scenegraph::Envelope m_maxTessellationFactor;

    Scenegraph::NodeInput m_proceduralRoot{"Procedural Root", 1};
    Scenegraph::NodeInput m_boundingBox{"Bounding Box", 1};
    Scenegraph::NodeInput m_renderTransform{"Render Transform", 1};
    Scenegraph::NodeInput m_materialInput{"Material", 1000};

    // ---- this frame's mesh (for inspection; null before a generation)
    D3D11::StructuredBuffer* GetPositions() const { return m_positions; }
    D3D11::StructuredBuffer* GetNormals() const { return m_normals; }
    D3D11::StructuredBuffer* GetColours() const { return m_colours; }
    D3D11::StructuredBuffer* GetUVs() const { return m_uvs; }
    D3D11::StructuredBuffer* GetIndices() const { return m_indices; }
    D3D11::StructuredBuffer* GetVertexCount() const { return m_vertexCount; }
    D3D11::StructuredBuffer* GetTriangleCount() const { return m_triangleCount; }
    D3D11::DrawIndirectArgumentBuffer* GetDrawArguments() const { return m_drawArguments.Get(); }
    const Core::Matrix44& GetLastGridToWorld() const { return m_lastGridToWorld; }
    const BoundingBoxDrawer* GetBoundsDrawer() const { return m_boundsDrawer.get(); }

private:
    // The generated shader with the tree's values set, or null.
    BaseShader* PrepareFrame(RenderContext* context, MeshingBaseRootNode* root);
    // Smoothing passes over the positions and the final normals.
    void SmoothAndMakeNormals(RenderContext* context, BaseShader* shader);
    // One normal technique over this frame's positions and vertex lists
    // (the triangle indices and vertex count bound) into the buffer.
    void MakeNormals(RenderContext* context, BaseShader* shader, const char* technique,
                     D3D11::StructuredBuffer* normals);
    // This frame's buffers onto the geometry and the node's elements.
    void AttachBuffers(RenderManager* manager);
    void GiveBackMesh();

    Core::Ref<MeshingMeshGeneratorJob> m_preRender;
    Core::Ref<MeshingMeshGeneratorJob> m_postRender;
    Core::Ref<D3D11::DrawIndirectArgumentBuffer> m_dispatchArguments;
    Core::Ref<D3D11::DrawIndirectArgumentBuffer> m_vertexArguments;
    Core::Ref<D3D11::DrawIndirectArgumentBuffer> m_drawArguments;
    Core::Ref<D3D11::GenerateDrawCall> m_generateDrawCall;
    std::unique_ptr<NoiseTextures> m_noiseTextures;
    std::unique_ptr<BoundingBoxDrawer> m_boundsDrawer; // made on the first editor draw
    Shader* m_uberShader = nullptr; // one reference on the default uber shader
    D3D11::Texture* m_lookups[2] = {}; // this node's references on the class tables
    Core::Matrix44 m_lastGridToWorld;

    D3D11::StructuredBuffer* m_positions = nullptr;
    D3D11::StructuredBuffer* m_normals = nullptr;
    D3D11::StructuredBuffer* m_colours = nullptr;
    D3D11::StructuredBuffer* m_uvs = nullptr;
    D3D11::StructuredBuffer* m_indices = nullptr;
    D3D11::StructuredBuffer* m_vertexCount = nullptr;
    D3D11::StructuredBuffer* m_triangleCount = nullptr;
    D3D11::StructuredBuffer* m_indexCount = nullptr;
    D3D11::StructuredBuffer* m_vertexListCounts = nullptr;
    D3D11::StructuredBuffer* m_vertexLists = nullptr;
    uint32_t m_vertexCapacity = 0;
    uint32_t m_triangleCapacity = 0;
};

inline constexpr Scenegraph::Parameter<MeshingMeshGeneratorNode> kMeshingMeshGeneratorNodeParameters[] = {
        {&MeshingMeshGeneratorNode::m_smoothingIterations, "Smoothing Iterations"},
        {&MeshingMeshGeneratorNode::m_normalSmoothing, "Normal Smoothing", "1"},
        {&MeshingMeshGeneratorNode::m_errorTolerance, "Error Tolerance"},
        {&MeshingMeshGeneratorNode::m_relaxIterations, "Relax Iterations"},
        {&MeshingMeshGeneratorNode::m_visible, "Visible", "1.0"},
        {&MeshingMeshGeneratorNode::m_maxTessellationFactor, "Max Tessellation Factor", "1"},
        Scenegraph::ListedBlock<MeshingMeshGeneratorNode, &MeshingMeshGeneratorNode::m_material>(),
};
constexpr const auto& ParametersOf(const MeshingMeshGeneratorNode*) { return kMeshingMeshGeneratorNodeParameters; }

} // namespace Tessarine::Fwd
