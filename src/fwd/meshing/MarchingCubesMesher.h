#pragma once
// Extracts a triangle mesh from a sampled distance field entirely on the
// GPU and refines it there: marching cubes (method 0) or surface nets
// (method 1) over a distance volume, then smoothing, edge collapse,
// subdivision, normals, morphing onto another field, the drawable index
// buffer and the capture of several meshes into one. Every count stays on
// the GPU: hidden counters become indirect arguments in one-thread kernels
// of the compute effect "MarchingCubes", and every later pass is dispatched
// or drawn from them.
//
// Positions are in grid units (a grid point's index over the grid size, 0
// to 1 across the grid), so the owner's grid-to-world matrix places the
// mesh. Working buffers are borrowed from the render device's target cache
// and given back by ReleaseFrame, the next extraction or the destructor.
// The effect and the five lookup textures are shared by every mesher.
//
// Capacities (n = W x H x D grid points): marching cubes 3n/8 vertices and
// 2n triangles, surface nets 3n/16 vertices and n/4 triangles, capture
// 0x200000 vertices and 524,288 triangles. Kernels never write past a
// buffer and the indirect arguments never count past a capacity; a mesh
// that would be larger keeps what fitted.
//
// Main thread only.

#include "core/system/Ref.h"

#include <cstdint>

namespace Tessarine::Core {
struct Matrix44;
}

namespace Tessarine::D3D11 {
class DrawIndirectArgumentBuffer;
class IndexBuffer;
class RawBuffer;
class StructuredBuffer;
class Texture;
class VolumeTexture;
} // namespace Tessarine::D3D11

namespace Tessarine::Fwd {

class BaseGeometry;
class BaseShader;
class RenderContext;

class MarchingCubesMesher {
public:
    enum Method : int32_t { kMarchingCubes = 0, kSurfaceNets = 1 };

    // Fixed capture capacities.
    static constexpr uint32_t kCaptureVertices = 0x200000;
    static constexpr uint32_t kCaptureTriangles = 524288;
    // Bounds on the CPU side of the refinement loops.
    static constexpr int32_t kMaxSmoothingPasses = 50;
    static constexpr int32_t kMaxCollapsePasses = 30;
    static constexpr int32_t kMaxSubdivisions = 4;
    static constexpr int32_t kMorphPasses = 10;
    static constexpr uint32_t kOctreeBaseLevelSize = 16;
    static constexpr int32_t kMaxOctreeLevels = 4;

    MarchingCubesMesher();
    ~MarchingCubesMesher();
    MarchingCubesMesher(const MarchingCubesMesher&) = delete;
    MarchingCubesMesher& operator=(const MarchingCubesMesher&) = delete;

    // ---- extraction
    // The previous frame's mesh goes back; then the mesh of the volume's
    // surface at the potential target (samples below it are inside), by
    // the method, with colours from the colour volume (white without one)
    // and the vertex connectivity.
    void GenerateMarchingCubesGeometry(float potentialTarget, RenderContext* context, D3D11::VolumeTexture* distance,
                                       D3D11::VolumeTexture* colour);
    // Surface nets over the last level of a sparse octree (levels below the
    // 16^3 level 0, at most 4): the previous frame's mesh goes back; the
    // dispatch arguments cover the last level's cells, whose range the
    // level record (element 0 of the level-offset buffer) gives.
    void GenerateGeometrySurfaceNetsOctree(RenderContext* context, D3D11::StructuredBuffer* octree,
                                           D3D11::DrawIndirectArgumentBuffer* dispatch,
                                           D3D11::StructuredBuffer* levelOffsets, int32_t levels,
                                           float potentialTarget);
    // Each cell's surface-net configuration (bit k for the corner
    // (k & 1, k >> 1 & 1, k >> 2 & 1) below the target) into the
    // destination at x + y W + z W H; nothing when the destination is
    // shorter than the grid.
    void GenerateSurfaceNetMasks(float potentialTarget, D3D11::StructuredBuffer* destination,
                                 D3D11::VolumeTexture* distance, RenderContext* context = nullptr);
    // Per vertex: its triangles (at most 12 recorded) and its distinct
    // neighbours (at most 15).
    void BuildVertexConnections(D3D11::StructuredBuffer* triangles, uint32_t vertexCapacity);
    void ReleaseConnectivity();

    // ---- refinement
    void SmoothVertices();
    void CollapseEdges(float maxEdgeLength, int32_t iterations, const float directionWeights[3], float noiseScale);
    // min(subdivision iterations, 4) steps, each splitting every triangle
    // into four.
    void Subdivide(RenderContext* context);
    void GenerateNormals();
    // Moves the vertices most of the way onto the volume's surface. The
    // distance scale turns the volume's values into its 0-1 coordinates
    // (1 for a volume that already holds them).
    void MorphToSdf(D3D11::VolumeTexture* volume, const Core::Matrix44& sdfToWorld, const Core::Matrix44& gridToWorld,
                    float distanceScale = 1.0f);

    // ---- output
    void GenerateIndexBuffer();
    void UpdateIndexDrawArguments(RenderContext* context);
    void BeginCapture(uint32_t width, uint32_t height, uint32_t depth);
    // Appends this mesher's current mesh to the destination's capture.
    void CaptureVertices(MarchingCubesMesher* destination, RenderContext* context);
    void ReleaseFrame();
    // Draws (or, for pass type -15, copies into the scene triangles) with
    // the technique of the pass type; the drawn geometry or null.
    BaseGeometry* RenderGeometry(RenderContext* context, BaseShader* shader, D3D11::VolumeTexture* distance,
                                 float potentialTarget, int32_t passType, float normalSmoothing);

    // ---- CPU-side counts of the refinement loops
    static int32_t SmoothingPassCount(float iterations);
    // The weight of pass i of the smoothing.
    static float SmoothingPassWeight(float iterations, int32_t pass);
    static int32_t CollapsePassCount(int32_t iterations);
    static int32_t SubdivisionStepCount(int32_t iterations);

    // The published marching-cubes triangle table: per configuration up to
    // five triangles as edge triples, -1 after the last.
    static const int8_t (&TriangleTable())[256][16];

    // ---- settings (the owner's)
    float m_smoothingIterations = 0.0f;
    int32_t m_subdivisionIterations = 0;
    int32_t m_relaxIterations = 0;
    int32_t m_method = kMarchingCubes;

    // ---- results
    D3D11::StructuredBuffer* GetVertexPositions() const { return m_vertexPositions; }
    D3D11::StructuredBuffer* GetVertexColours() const { return m_vertexColours; }
    D3D11::StructuredBuffer* GetVertexNormals() const { return m_vertexNormals; }
    D3D11::StructuredBuffer* GetTriangleList() const { return m_triangleList; }
    D3D11::IndexBuffer* GetIndexBuffer() const { return m_indexBuffer; }
    D3D11::StructuredBuffer* GetConnectedVertices() const { return m_connectedVertices; }
    D3D11::StructuredBuffer* GetVertexTriangleCounts() const { return m_vertexTriangleCounts; }
    D3D11::StructuredBuffer* GetVertexTriangleIndices() const { return m_vertexTriangleIndices; }
    D3D11::StructuredBuffer* GetVertexCountBuffer() const { return m_vertexCountBuffer.Get(); }
    D3D11::RawBuffer* GetTriangleCountBuffer() const { return m_triangleCountBuffer.Get(); }
    D3D11::DrawIndirectArgumentBuffer* GetVertexDispatchArguments() const { return m_vertexDispatchArguments.Get(); }
    D3D11::DrawIndirectArgumentBuffer* GetTriangleDispatchArguments() const
    {
        return m_triangleDispatchArguments.Get();
    }
    D3D11::DrawIndirectArgumentBuffer* GetIndexDrawArguments() const { return m_indexDrawArguments.Get(); }
    BaseGeometry* GetTriangleGeometry() const { return m_triangleGeometry.Get(); }
    BaseShader* GetComputeShader() const { return m_computeShader; }
    void SetComputeShader(BaseShader* shader) { m_computeShader = shader ? shader : m_ownShader; }
    uint32_t GetTriangleCountScale() const { return m_triangleCountScale; }
    uint32_t GetGridWidth() const { return m_gridWidth; }
    uint32_t GetGridHeight() const { return m_gridHeight; }
    uint32_t GetGridDepth() const { return m_gridDepth; }

    // The shared lookup textures (for inspection).
    static D3D11::Texture* GetTriangleEdgeTexture();
    static D3D11::Texture* GetTriangleCountTexture();
    static D3D11::Texture* GetEdgeLookupTexture();
    static D3D11::Texture* GetSurfaceNetCornerPairTexture();
    static D3D11::Texture* GetSurfaceNetEdgeMaskTexture();

private:
    uint64_t GridPoints() const { return uint64_t(m_gridWidth) * m_gridHeight * m_gridDepth; }
    // The grid variables, capacities and shared tables on the shader.
    void BindGrid();
    void BindCapacities();
    bool Has(const char* technique) const;
    // Direct and indirect dispatches of a technique; false when missing.
    bool Run(RenderContext* context, const char* technique, uint32_t x, uint32_t y, uint32_t z);
    bool RunIndirect(RenderContext* context, const char* technique, D3D11::DrawIndirectArgumentBuffer* arguments);
    // Hidden vertex counter -> append count -> vertex count and arguments.
    void UpdateVertexArguments(RenderContext* context, D3D11::StructuredBuffer* positions);
    void UpdateTriangleArguments(RenderContext* context);
    // Marching cubes over the sign pass's words, which GenerateMarchingCubesGeometry binds.
    void ExtractMarchingCubes(RenderContext* context, D3D11::VolumeTexture* colour);
    void ExtractSurfaceNets(RenderContext* context, D3D11::VolumeTexture* colour);
    void GenerateVertexColours(RenderContext* context, D3D11::VolumeTexture* colour);
    // The surface net's relaxation passes and quads (dense or octree cells).
    void RelaxAndJoinSurfaceNet(RenderContext* context, bool ready, bool octree, uint64_t triangleCapacity);
    void ReleaseMesh();

    D3D11::StructuredBuffer* Borrow(uint64_t count, uint32_t elementSize, bool counter);
    void GiveBack(D3D11::StructuredBuffer*& buffer);

    Core::Ref<D3D11::DrawIndirectArgumentBuffer> m_indexDrawArguments;
    Core::Ref<D3D11::DrawIndirectArgumentBuffer> m_vertexDispatchArguments;
    Core::Ref<D3D11::DrawIndirectArgumentBuffer> m_triangleDispatchArguments;
    Core::Ref<BaseGeometry> m_triangleGeometry;
    Core::Ref<BaseGeometry> m_instanceGeometry;
    Core::Ref<D3D11::RawBuffer> m_appendCountBuffer;
    Core::Ref<D3D11::StructuredBuffer> m_vertexCountBuffer;
    Core::Ref<D3D11::RawBuffer> m_triangleCountBuffer;

    D3D11::StructuredBuffer* m_vertexPositions = nullptr;
    D3D11::StructuredBuffer* m_vertexColours = nullptr;
    D3D11::StructuredBuffer* m_vertexNormals = nullptr;
    D3D11::IndexBuffer* m_indexBuffer = nullptr;
    D3D11::StructuredBuffer* m_triangleList = nullptr;
    D3D11::StructuredBuffer* m_connectedVertices = nullptr;
    D3D11::StructuredBuffer* m_vertexTriangleCounts = nullptr;
    D3D11::StructuredBuffer* m_vertexTriangleIndices = nullptr;

    BaseShader* m_computeShader = nullptr;
    BaseShader* m_ownShader = nullptr; // one reference on the shared effect
    D3D11::Texture* m_lookupTextures[5] = {}; // this mesher's references on the shared tables
    uint32_t m_gridWidth = 0;
    uint32_t m_gridHeight = 0;
    uint32_t m_gridDepth = 0;
    uint32_t m_triangleCountScale = 1;
    // Capacities of the current position buffer and triangle list.
    uint32_t m_vertexCapacity = 0;
    uint32_t m_triangleCapacity = 0;
};

} // namespace Tessarine::Fwd
