#pragma once
// One block of a render mesh on the GPU. Besides the typed vertex streams
// of its base it keeps: a process-wide unique id; structured buffers that
// map vertices and triangle corners back to source vertices and hold the
// decoded normals; a sequential index buffer (corner i has index i + 3 ×
// first triangle) for drawing from structured buffers; two geometries (one
// with no streams whose vertex shader fetches everything from structured
// buffers, one with the classic vertex streams); and the GPU subdivision
// levels added after load (level k is the k-th added, level 0 the block).
//
// Every draw sets, by semantic where the effect has it:
//   MESHGEOMETRYUNIQUEID            the unique id
//   VERTEXBASEINDEX                 0 for a GPU subdivision level, else the
//                                   block's first vertex
//   SOURCEVERTEXINDEXBUFFER         the context's override, else the block's
//   SOURCEVERTEXINDEXBUFFERACTIVE   1
// and a dispatch also NUMTRIANGLESPERINSTANCE, INSTANCECOUNT (1) and
// NUMTRIANGLES. The GPU subdivision level and the tessellation flag come
// from the render context's object geometry state. Main thread only.

#include "core/system/DynamicArray.h"
#include "resource/MeshGeometry.h"

#include <cstdint>

namespace Tessarine::D3D11 {
class DrawIndirectArgumentBuffer;
class GenerateDrawCall;
class IndexBuffer;
class StructuredBuffer;
} // namespace Tessarine::D3D11

namespace Tessarine::Fwd {

class BaseGeometry;
class BaseShader;
class RenderContext;

class MeshGeometry : public TessarineResource::MeshGeometry {
public:
    // A GPU subdivision level of the block.
    struct SubdivisionEntry {
        D3D11::IndexBuffer* m_indexBuffer = nullptr;         // sequential indices
        D3D11::StructuredBuffer* m_cornerBuffer = nullptr;   // the level's corner vertex indices
        uint32_t m_vertexCount = 0;
        uint32_t m_triangleCount = 0;
        BaseGeometry* m_geometry = nullptr;
    };

    // The element description of a stream type: semantic name, semantic
    // index and format. Types without an entry log "unknown stream" and give
    // an empty name, index 0 or format 0.
    static const char* GetStreamSemanticName(uint32_t type);
    static uint32_t GetStreamSemanticIndex(uint32_t type);
    static uint32_t GetStreamFormat(uint32_t type);
    // The next block's unique id (ids are never reused).
    static uint32_t PeekNextUniqueId();

    MeshGeometry();
    ~MeshGeometry() override;

    // Builds the two geometries once the streams are loaded; nothing
    // without a render device.
    void CreateGeometry() override;
    // The normal, source-index and sequential-index buffers. A loaded
    // layer does not make them: a block makes them (and uploads the vertex
    // and index buffers its reader left to it) the first time it is
    // dispatched or drawn, so a mesh that only its layer draws never holds
    // them on the GPU.
    void CreateSourceIndexBuffers();
    bool HasSourceIndexBuffers() const { return m_sourceIndexBuffersMade; }
    // A GPU subdivision level from the polygon list of the whole subdivided
    // layer (vertex indices of all polygons in a row, corner count per
    // polygon); the block's polygons are those the subdivision made from its
    // own (four per polygon and step). False, with a record, for a list that
    // does not hold them.
    bool AddSubdivisionLevel(const int32_t* polygonVertices, uint32_t polygonVertexCount,
                             const int32_t* polygonSizes, uint32_t polygonCount, uint32_t depth,
                             uint32_t vertexCount);
    // Level 0 the block's triangles, level k the k-th added level's; an
    // invalid level logs "Invalid subdivision level" and gives the block's.
    uint32_t GetTriangleCount(uint32_t level) const;

    void Dispatch(BaseShader* shader, RenderContext* context);
    void Draw(BaseShader* shader, RenderContext* context);
    void DrawIndirect(BaseShader* shader, RenderContext* context, D3D11::StructuredBuffer* countBuffer);
    void DrawVertexStreams(BaseShader* shader, RenderContext* context);

    uint32_t GetUniqueId() const { return m_uniqueId; }
    uint32_t GetSubdivisionLevelCount() const { return uint32_t(m_subdivisionLevels.GetCount()); }
    const SubdivisionEntry& GetSubdivisionLevel(uint32_t k) const { return m_subdivisionLevels[int32_t(k) - 1]; }

    D3D11::StructuredBuffer* m_vertexSourceIndexBuffer = nullptr;
    D3D11::StructuredBuffer* m_cornerSourceIndexBuffer = nullptr;
    D3D11::StructuredBuffer* m_normalBuffer = nullptr;
    D3D11::IndexBuffer* m_sequentialIndexBuffer = nullptr;
    D3D11::DrawIndirectArgumentBuffer* m_indirectArguments = nullptr;
    D3D11::GenerateDrawCall* m_drawCallGenerator = nullptr;
    uint32_t m_firstPolygon = 0;
    BaseGeometry* m_structuredGeometry = nullptr;
    BaseGeometry* m_streamGeometry = nullptr;

private:
    // The level the context asks for; false (after the warning) for one
    // that was not added.
    bool ValidLevel(const RenderContext* context, uint32_t& level) const;
    void SetDrawValues(BaseShader* shader, const RenderContext* context, uint32_t level) const;
    // Renders the geometry, as 3-control-point patches while the context
    // asks for tessellation.
    static void RenderGeometry(BaseGeometry* geometry, BaseShader* shader, RenderContext* context);
    // The deferred vertex and index buffers made, then
    // CreateSourceIndexBuffers, unless done already (with a device).
    void EnsureGpuSide();

    uint32_t m_uniqueId;
    bool m_sourceIndexBuffersMade = false;
    bool m_buffersUploaded = false;
    DynamicArray<SubdivisionEntry> m_subdivisionLevels;
};

} // namespace Tessarine::Fwd
