/*
 * Turns a mesh block's CPU streams into GPU buffers and issues its dispatches and draws. The
 * geometries can be built before their helper buffers exist: the first dispatch or draw uploads
 * what is still deferred, makes the source-index buffers and hooks the sequential indices into the
 * structured geometry. The level-aware paths then check the requested subdivision level, bind the
 * shared shader values and pick either the block's own buffers or those of the level. Changes to
 * the render context or to a geometry's topology last for one call and are put back afterwards.
 */
#include "fwd/objects/MeshGeometry.h"

#include "core/system/LogMessage.h"
#include "d3d11/DrawIndirectArgumentBuffer.h"
#include "d3d11/GenerateDrawCall.h"
#include "d3d11/IndexBuffer.h"
#include "d3d11/RenderDevice.h"
#include "d3d11/ShaderParam.h"
#include "d3d11/StructuredBuffer.h"
#include "d3d11/VertexBuffer.h"
#include "fwd/familybase/BaseGeometry.h"
#include "fwd/familybase/ObjectComputePass.h"
#include "fwd/render/BaseShader.h"
#include "fwd/render/RenderContext.h"
#include "fwd/shaders/common/ShaderStreams.h"

#include <cstring>
#include <vector>

namespace Tessarine::Fwd {

namespace Gpu = Platform::Gpu;

namespace {

const char* const kMeshGeometrySource = "MeshGeometry";
constexpr uint32_t kTrianglesPerGroup = 64;

// Shared by all blocks and advanced without a lock, which is enough while blocks are made on one
// thread. It starts at 1, so 0 is not handed out before the counter wraps.
uint32_t g_nextUniqueId = 1;

struct StreamElement {
    const char* semantic; // null: no entry
    uint32_t index;
    Gpu::Format format;
};

// Types 0 to 24 (ShaderStreams.h); 8, 9 and 10 have a format only.
const StreamElement kStreamElements[STREAM_TYPE_COUNT] = {
    {"POSITION", 0, Gpu::FORMAT_R32G32B32_FLOAT},
    {"NORMAL", 0, Gpu::FORMAT_B8G8R8A8_UNORM},
    {"COLOR", 0, Gpu::FORMAT_R8G8B8A8_UNORM},
    {"TEXCOORD", STREAM_UV_TEXCOORD, Gpu::FORMAT_R32G32_FLOAT},
    {"TEXCOORD", STREAM_DIFFUSE_UV_TEXCOORD, Gpu::FORMAT_R32G32_FLOAT},
    {"TEXCOORD", STREAM_TIME_TEXCOORD, Gpu::FORMAT_R32_FLOAT},
    {"TEXCOORD", STREAM_WEIGHTS_TEXCOORD, Gpu::FORMAT_R8G8B8A8_UNORM},
    {"TANGENT", 0, Gpu::FORMAT_R8G8B8A8_UNORM},
    {nullptr, 0, Gpu::FORMAT_R32G32B32_FLOAT},
    {nullptr, 0, Gpu::FORMAT_R8G8B8A8_UNORM},
    {nullptr, 0, Gpu::FORMAT_R8G8B8A8_UNORM},
    {"COLOR", 1, Gpu::FORMAT_R16G16B16A16_UINT},
    // The instance streams.
    {"TEXCOORD", 6, Gpu::FORMAT_R32G32B32A32_FLOAT},  {"TEXCOORD", 7, Gpu::FORMAT_R32G32B32_FLOAT},
    {"TEXCOORD", 5, Gpu::FORMAT_R32G32B32A32_FLOAT},  {"TEXCOORD", 6, Gpu::FORMAT_R32G32B32A32_FLOAT},
    {"TEXCOORD", 6, Gpu::FORMAT_R32G32B32_FLOAT},     {"TEXCOORD", 7, Gpu::FORMAT_R32G32B32_FLOAT},
    {"TEXCOORD", 6, Gpu::FORMAT_R32G32B32A32_FLOAT},  {"TEXCOORD", 5, Gpu::FORMAT_R32G32B32A32_FLOAT},
    {"TEXCOORD", 6, Gpu::FORMAT_R32G32B32A32_FLOAT},  {"TEXCOORD", 7, Gpu::FORMAT_R32G32B32A32_FLOAT},
    {"TEXCOORD", STREAM_SMOOTHED_NORMAL_TEXCOORD, Gpu::FORMAT_R8G8B8A8_UNORM},
    {"POSITION", 0, Gpu::FORMAT_R32G32B32_FLOAT},
    {"TEXCOORD", STREAM_SOURCE_VERTEX_TEXCOORD, Gpu::FORMAT_R32_UINT},
};

// The stream types the stream geometry binds, in this order.
const uint32_t kGeometryStreams[] = {STREAM_POSITION, STREAM_NORMAL,  STREAM_COLOUR,  STREAM_UV,
                                     STREAM_DIFFUSE_UV, STREAM_TIME, STREAM_TANGENT, STREAM_SMOOTHED_NORMAL};

// Looks up a stream type, returning null after a log entry when it is out of range. With
// needsSemantic set, the entries that have only a format fail too, so type 8 yields a format but
// no semantic name or index.
const StreamElement* Element(uint32_t type, bool needsSemantic)
{
    if (type < STREAM_TYPE_COUNT && (!needsSemantic || kStreamElements[type].semantic)) return &kStreamElements[type];
    TESS_LOG(2, kMeshGeometrySource, "0") << "unknown stream";
    return nullptr;
}

// Gives up this object's reference and nulls the pointer, so calling it again on the same member
// does nothing.
template <class T>
void ReleaseAndClear(T*& object)
{
    if (object) object->Release();
    object = nullptr;
}

// The caller holds the returned reference and has to release it. The count is in elements and
// elementSize in bytes.
D3D11::StructuredBuffer* MakeMeshBuffer(uint32_t count, uint32_t elementSize, const void* data)
{
    auto* buffer = new D3D11::StructuredBuffer();
    buffer->Create(count, elementSize, false, false, data);
    return buffer;
}

// Makes count 32-bit indices that rise by one from first: count 3 and first 6 give 6, 7, 8. Create
// takes the size in bytes, hence the factor of 4.
D3D11::IndexBuffer* MakeSequentialIndices(uint32_t count, uint32_t first)
{
    std::vector<uint32_t> indices(count);
    for (uint32_t i = 0; i < count; ++i) indices[i] = first + i;
    auto* buffer = new D3D11::IndexBuffer();
    buffer->Create(count * 4, false, indices.data(), false);
    return buffer;
}

// Draws the geometry as 3-control-point patches for its lifetime while the
// context asks for tessellation.
class TessellationSwitch {
public:
    // Stores the topology before changing it, so the destructor restores the right one whether or
    // not tessellation is on. The geometry must not be null, and the object has to stay in scope
    // until the draw call has been issued.
    TessellationSwitch(BaseGeometry* geometry, const RenderContext* context)
        : m_geometry(geometry), m_saved(geometry->m_topology)
    {
        if (context->m_objectDeformContext.m_tessellation)
            geometry->m_topology = Gpu::PRIMITIVE_TOPOLOGY_3_CONTROL_POINT_PATCHLIST;
    }
    ~TessellationSwitch() { m_geometry->m_topology = m_saved; }
    // A copy would restore the topology a second time, at the end of its own lifetime.
    TessellationSwitch(const TessellationSwitch&) = delete;
    TessellationSwitch& operator=(const TessellationSwitch&) = delete;

private:
    BaseGeometry* m_geometry;
    Gpu::PrimitiveTopology m_saved;
};

} // namespace

const char* MeshGeometry::GetStreamSemanticName(uint32_t type)
{
    const StreamElement* e = Element(type, true);
    return e ? e->semantic : "";
}

uint32_t MeshGeometry::GetStreamSemanticIndex(uint32_t type)
{
    const StreamElement* e = Element(type, true);
    return e ? e->index : 0;
}

uint32_t MeshGeometry::GetStreamFormat(uint32_t type)
{
    const StreamElement* e = Element(type, false);
    return e ? uint32_t(e->format) : 0;
}

uint32_t MeshGeometry::PeekNextUniqueId() { return g_nextUniqueId; }

// The id is taken at construction and kept for the block's lifetime, so rebuilding buffers or
// geometries does not change it.
MeshGeometry::MeshGeometry() : m_uniqueId(g_nextUniqueId++) {}

MeshGeometry::~MeshGeometry()
{
    ReleaseAndClear(m_structuredGeometry);
    ReleaseAndClear(m_streamGeometry);
    ReleaseAndClear(m_vertexSourceIndexBuffer);
    ReleaseAndClear(m_cornerSourceIndexBuffer);
    ReleaseAndClear(m_normalBuffer);
    ReleaseAndClear(m_sequentialIndexBuffer);
    ReleaseAndClear(m_indirectArguments);
    ReleaseAndClear(m_drawCallGenerator);
    // Entries hold plain pointers and release nothing themselves, so each level's three objects
    // are released here before the list is emptied.
    for (SubdivisionEntry& entry : m_subdivisionLevels) {
        ReleaseAndClear(entry.m_indexBuffer);
        ReleaseAndClear(entry.m_cornerBuffer);
        ReleaseAndClear(entry.m_geometry);
    }
    m_subdivisionLevels.SetCount(0);
}

// Can be called again: the previous pair of geometries is released first. The buffers are not
// copied, the new geometries refer to the ones the block already has.
void MeshGeometry::CreateGeometry()
{
    if (!D3D11::RenderDevice::GetInstance()) return;
    ReleaseAndClear(m_structuredGeometry);
    ReleaseAndClear(m_streamGeometry);
    m_structuredGeometry = new BaseGeometry();
    m_streamGeometry = new BaseGeometry();
    for (uint32_t type : kGeometryStreams) {
        // The cast gives null for a stream the block lacks, and that stream is then left out of
        // the layout.
        auto* buffer = dynamic_cast<D3D11::VertexBuffer*>(GetStream(type));
        if (!buffer) continue;
        VertexStreamDesc desc;
        desc.m_element.SemanticName = GetStreamSemanticName(type);
        desc.m_element.SemanticIndex = GetStreamSemanticIndex(type);
        desc.m_element.Format = Gpu::Format(GetStreamFormat(type));
        // Each stream has a vertex buffer of its own, so its element starts at offset 0 and the
        // stride is the size of that one element.
        desc.m_element.AlignedByteOffset = 0;
        desc.m_stride = TessarineResource::GetStreamElementSize(type);
        m_streamGeometry->AddVertexStream(buffer, desc);
    }
    // The structured geometry counts one vertex per triangle corner, without sharing: 10 triangles
    // make 30 vertices. The stream geometry below uses the block's own index buffer and shares its
    // m_numVertices vertices.
    m_structuredGeometry->m_vertexCount = 3 * m_numTriangles;
    m_structuredGeometry->m_primitiveCount = m_numTriangles;
    // These indices are often not made yet at this point. CreateSourceIndexBuffers attaches them
    // later if the geometry exists by then, so the two methods can run in either order.
    if (m_sequentialIndexBuffer) m_structuredGeometry->SetIndexBuffer(m_sequentialIndexBuffer);
    m_streamGeometry->SetIndexBuffer(dynamic_cast<D3D11::IndexBuffer*>(m_indexBuffer));
    m_streamGeometry->m_vertexCount = m_numVertices;
    m_streamGeometry->m_primitiveCount = m_numTriangles;
}

void MeshGeometry::CreateSourceIndexBuffers()
{
    if (m_vertexSourceIndexBuffer)
        TESS_LOG(2, kMeshGeometrySource, "m_vertexSourceIndexBuffer == 0") << "source index buffers made again";
    ReleaseAndClear(m_vertexSourceIndexBuffer);
    ReleaseAndClear(m_cornerSourceIndexBuffer);
    ReleaseAndClear(m_sequentialIndexBuffer);
    // Set before the early returns below, so a block without source-vertex data is not tried again
    // on every draw.
    m_sourceIndexBuffersMade = true;

    // Only as much CPU data is read as the buffers hold.
    auto cpuWords = [](Core::BaseVertexBuffer* buffer, uint32_t words) -> const uint32_t* {
        // The comparison is done in 64 bits, so a large word count cannot wrap and pass the size
        // test.
        return buffer && buffer->GetData() && buffer->GetSize() >= uint64_t(words) * 4
                   ? reinterpret_cast<const uint32_t*>(buffer->GetData())
                   : nullptr;
    };
    // Stream 1 holds normals packed as B8G8R8A8, with x in bits 16 to 23, y in bits 8 to 15 and z
    // in the low byte. Each byte maps from 0..255 to -1..1: 0x00FF8000 becomes about (1, 0.004,
    // -1). The fourth float is padding to 16 bytes and stays 0.
    if (const uint32_t* packed = cpuWords(GetStream(1), m_numVertices); packed && m_numVertices) {
        ReleaseAndClear(m_normalBuffer);
        std::vector<float> normals(size_t(m_numVertices) * 4);
        for (uint32_t i = 0; i < m_numVertices; ++i) {
            const uint32_t c = packed[i];
            normals[4 * i] = float((c >> 16) & 255u) / 255.0f * 2.0f - 1.0f;
            normals[4 * i + 1] = float((c >> 8) & 255u) / 255.0f * 2.0f - 1.0f;
            normals[4 * i + 2] = float(c & 255u) / 255.0f * 2.0f - 1.0f;
            normals[4 * i + 3] = 0.0f;
        }
        m_normalBuffer = MakeMeshBuffer(m_numVertices, 16, normals.data());
    }

    const uint32_t corners = 3 * m_numTriangles;
    const uint32_t* sources = cpuWords(GetStream(STREAM_SOURCE_VERTEX), m_numVertices);
    Core::BaseIndexBuffer* indexBuffer = GetIndexBuffer();
    // Without source vertices or CPU indices the block ends up with no source-index or sequential
    // buffers, but the normal buffer made above is kept.
    if (!sources || !indexBuffer || !indexBuffer->GetData() || !m_numVertices || !corners) return;
    TESS_GUARD_VOID(indexBuffer->GetSize() >= uint64_t(corners) * 4, Error, kMeshGeometrySource, "indexCount >= 3 * triangles",
                    "Error: mesh index buffer holds fewer indices than its triangles need.");
    const auto* indices = reinterpret_cast<const uint32_t*>(indexBuffer->GetData());
    m_vertexSourceIndexBuffer = MakeMeshBuffer(m_numVertices, 4, sources);
    std::vector<uint32_t> cornerSources(corners);
    uint32_t outside = 0;
    // Resolves each corner through its vertex to the source vertex. Indices {2, 0, 1} with sources
    // {5, 5, 9} give {9, 5, 5}. Bad indices are counted and reported once after the loop instead
    // of one by one.
    for (uint32_t i = 0; i < corners; ++i) {
        // An index past the block's vertices maps to its first vertex.
        const uint32_t index = indices[i] < m_numVertices ? indices[i] : (++outside, 0u);
        cornerSources[i] = sources[index];
    }
    if (outside) TESS_LOG(1, kMeshGeometrySource, "index < numVertices") << "Error: " << outside << " mesh indices out of range.";
    m_cornerSourceIndexBuffer = MakeMeshBuffer(corners, 4, cornerSources.data());
    // Numbering starts at the block's first corner: with m_firstTriangle at 10 the indices begin
    // at 30.
    m_sequentialIndexBuffer = MakeSequentialIndices(corners, 3 * m_firstTriangle);
    // A geometry built earlier had no index buffer to take, so it gets the new one here.
    if (m_structuredGeometry) m_structuredGeometry->SetIndexBuffer(m_sequentialIndexBuffer);
}

// Checks the whole list in a first pass and creates GPU objects only after that, so a rejected
// list leaves the block's levels as they were.
bool MeshGeometry::AddSubdivisionLevel(const int32_t* polygonVertices, uint32_t polygonVertexCount,
                                       const int32_t* polygonSizes, uint32_t polygonCount, uint32_t depth,
                                       uint32_t vertexCount)
{
    TESS_GUARD_FALSE(depth < 12, Error, kMeshGeometrySource, "depth < 12", "Error: subdivision depth " << depth << " too large.");
    // Each step splits a polygon into four, and depth 0 is already one step: depth 0 gives 4,
    // depth 1 gives 16. A block with m_firstPolygon 3 and 2 polygons at depth 0 owns polygons 12
    // to 19. The depth limit keeps the factor at 2^24 or less, so the products fit in 64 bits.
    const uint64_t factor = uint64_t(1) << (2 * (depth + 1));
    const uint64_t first = uint64_t(m_firstPolygon) * factor, count = uint64_t(m_numPolygons) * factor;
    TESS_GUARD_FALSE(polygonVertices && polygonSizes && first + count <= polygonCount, Error, kMeshGeometrySource,
                     "first + count <= polygonCount", "Error: subdivided polygon list does not hold the mesh's polygons.");

    // Triangles before the range (its base) and in it.
    uint64_t corner = 0, before = 0, triangles = 0;
    // Polygon sizes vary, so the place of the block's first corner is known only by adding up all
    // sizes from the start of the list. This pass also proves that the corner reads of the second
    // pass stay inside the list.
    for (uint64_t p = 0; p < first + count; ++p) {
        const int32_t size = polygonSizes[p];
        TESS_GUARD_FALSE(size >= 0 && corner + uint64_t(size) <= polygonVertexCount, Error, kMeshGeometrySource,
                         "corner + size <= vertexCount", "Error: subdivided polygon list is shorter than its sizes.");
        // A polygon of n corners is cut into n - 2 triangles, so a quad counts 2. Fewer than three
        // corners make none, though they still advance the corner position.
        const uint64_t t = size >= 3 ? uint64_t(size) - 2 : 0;
        (p < first ? before : triangles) += t;
        corner += uint64_t(size);
    }
    // The sequential indices run up to 3 * (before + triangles) - 1 and must fit in 32 bits.
    TESS_GUARD_FALSE(3 * (before + triangles) <= UINT32_MAX, Error, kMeshGeometrySource, "triangles < 2^30",
                     "Error: too many subdivided triangles.");

    std::vector<uint32_t> corners, sequential;
    corners.reserve(size_t(3 * triangles));
    corner = 0;
    for (uint64_t p = 0; p < first + count; ++p) {
        const uint32_t size = uint32_t(polygonSizes[p]);
        // Fans each polygon out from its first corner: a quad gives (0, 1, 2) and (0, 2, 3).
        // Polygons ahead of the range only move the corner position on.
        if (p >= first)
            for (uint32_t j = 2; j < size; ++j)
                for (uint32_t k : {0u, j - 1, j}) {
                    const int32_t v = polygonVertices[corner + k];
                    // A negative or too large vertex index becomes vertex 0, which keeps the
                    // corner count equal to three per counted triangle.
                    corners.push_back(v >= 0 && uint32_t(v) < vertexCount ? uint32_t(v) : 0u);
                }
        corner += size;
    }
    // Numbering continues after the triangles of the preceding polygons: 12 quads before the range
    // are 24 triangles, so the first index is 72.
    for (uint64_t i = 0; i < corners.size(); ++i) sequential.push_back(uint32_t(3 * before + i));

    SubdivisionEntry entry;
    entry.m_triangleCount = uint32_t(triangles);
    entry.m_vertexCount = vertexCount;
    entry.m_indexBuffer = new D3D11::IndexBuffer();
    entry.m_indexBuffer->Create(uint32_t(sequential.size() * 4), false, sequential.data(), false);
    entry.m_cornerBuffer = MakeMeshBuffer(uint32_t(corners.size()), 4, corners.data());
    entry.m_geometry = new BaseGeometry();
    entry.m_geometry->SetIndexBuffer(entry.m_indexBuffer);
    entry.m_geometry->m_primitiveCount = entry.m_triangleCount;
    entry.m_geometry->m_vertexCount = 3 * entry.m_triangleCount;
    // The list stores the pointers as they are, and from here on the block's destructor releases
    // them.
    m_subdivisionLevels.PushBack(entry);
    return true;
}

uint32_t MeshGeometry::GetTriangleCount(uint32_t level) const
{
    if (level == 0) return m_numTriangles;
    if (level <= GetSubdivisionLevelCount()) return GetSubdivisionLevel(level).m_triangleCount;
    TESS_LOG(1, kMeshGeometrySource, "") << "Invalid subdivision level";
    return m_numTriangles;
}

// Writes the requested level even when it returns false, so callers must leave before using it. A
// negative request turns into a very large unsigned number and fails the comparison.
bool MeshGeometry::ValidLevel(const RenderContext* context, uint32_t& level) const
{
    level = uint32_t(context->m_objectDeformContext.m_subdivisionLevel);
    if (level <= GetSubdivisionLevelCount()) return true;
    TESS_LOG(1, kMeshGeometrySource, "") << "Invalid subdivision level";
    return false;
}

// Has to run after EnsureGpuSide, which may only then create the source-index buffer bound here.
void MeshGeometry::SetDrawValues(BaseShader* shader, const RenderContext* context, uint32_t level) const
{
    ObjectCompute::BindUInt(shader, "MESHGEOMETRYUNIQUEID", m_uniqueId);
    // A subdivision level's corners index the vertices of the whole subdivided layer, so no block
    // offset is added for it.
    ObjectCompute::BindUInt(shader, "VERTEXBASEINDEX", level ? 0u : m_vertexBase);
    D3D11::StructuredBuffer* override = context->m_objectDeformContext.m_sourceVertexIndexBuffer;
    shader->SetStructuredBuffer("SOURCEVERTEXINDEXBUFFER", override ? override : m_vertexSourceIndexBuffer);
    shader->SetInt("SOURCEVERTEXINDEXBUFFERACTIVE", 1);
}

// Leaves both flags unset while there is no device, so a later call can still do the work. Once
// both are set it returns at once, which makes it cheap enough to call before each draw.
void MeshGeometry::EnsureGpuSide()
{
    if ((m_buffersUploaded && m_sourceIndexBuffersMade) || !D3D11::RenderDevice::GetInstance()) return;
    if (!m_buffersUploaded) {
        m_buffersUploaded = true;
        for (uint32_t type = 0; type < STREAM_TYPE_COUNT; ++type)
            if (auto* buffer = dynamic_cast<D3D11::VertexBuffer*>(GetStream(type))) buffer->CreateDeferred();
        if (auto* indices = dynamic_cast<D3D11::IndexBuffer*>(GetIndexBuffer())) indices->CreateDeferred();
    }
    // Has a flag of its own because the source-index buffers can also be requested directly,
    // before any draw. Making them again would log a warning and rebuild them.
    if (!m_sourceIndexBuffersMade) CreateSourceIndexBuffers();
}

void MeshGeometry::RenderGeometry(BaseGeometry* geometry, BaseShader* shader, RenderContext* context)
{
    // The geometries are null until CreateGeometry has run with a device, and nothing is drawn
    // then.
    if (!geometry) return;
    TessellationSwitch patches(geometry, context);
    geometry->Render(context, shader);
}

void MeshGeometry::Dispatch(BaseShader* shader, RenderContext* context)
{
    uint32_t level = 0;
    if (!shader || !context || !ValidLevel(context, level)) return;
    EnsureGpuSide();
    SetDrawValues(shader, context, level);
    // The context is shared with the caller and other blocks, so its index buffer is replaced for
    // this dispatch only and put back at the end.
    D3D11::StructuredBuffer* saved = context->m_objectDeformContext.m_indexBuffer;
    const uint32_t triangles = level ? GetSubdivisionLevel(level).m_triangleCount : m_numTriangles;
    // Read after EnsureGpuSide, since the block's own corner buffer may have been created there.
    context->m_objectDeformContext.m_indexBuffer =
        level ? GetSubdivisionLevel(level).m_cornerBuffer : m_cornerSourceIndexBuffer;
    // With a single instance, the count per instance and the total are the same number.
    ObjectCompute::BindUInt(shader, "NUMTRIANGLESPERINSTANCE", triangles);
    ObjectCompute::BindUInt(shader, "INSTANCECOUNT", 1);
    ObjectCompute::BindUInt(shader, "NUMTRIANGLES", triangles);
    // Rounded up so that the last, partly filled group still runs: 128 triangles take 2 groups,
    // 130 take 3 and 0 take none.
    shader->DispatchAllPasses(*context, (triangles + kTrianglesPerGroup - 1) / kTrianglesPerGroup, 1, 1);
    context->m_objectDeformContext.m_indexBuffer = saved;
}

void MeshGeometry::Draw(BaseShader* shader, RenderContext* context)
{
    uint32_t level = 0;
    if (!shader || !context || !ValidLevel(context, level)) return;
    EnsureGpuSide();
    SetDrawValues(shader, context, level);
    // Level 0 uses the block's structured geometry. Added levels have their own, with their own
    // sequential indices and counts.
    RenderGeometry(level ? GetSubdivisionLevel(level).m_geometry : m_structuredGeometry, shader, context);
}

void MeshGeometry::DrawIndirect(BaseShader* shader, RenderContext* context, D3D11::StructuredBuffer* countBuffer)
{
    // Made on the first indirect draw and reused by later ones, so blocks that are never drawn
    // this way do not hold them.
    if (!m_indirectArguments) {
        m_indirectArguments = new D3D11::DrawIndirectArgumentBuffer();
        m_indirectArguments->Create(D3D11::DrawIndirectArgumentBuffer::kDrawIndexedInstanced);
        m_drawCallGenerator = new D3D11::GenerateDrawCall();
    }
    uint32_t level = 0;
    if (!shader || !context || !ValidLevel(context, level)) return;
    EnsureGpuSide();
    SetDrawValues(shader, context, level);
    BaseGeometry* geometry = level ? GetSubdivisionLevel(level).m_geometry : m_structuredGeometry;
    if (!geometry) return;
    // The index count is vertices per primitive times primitives: 10 primitives of three vertices
    // give 30. The arguments must be generated before the draw below, which reads them from the
    // buffer.
    m_drawCallGenerator->GenerateDrawIndexedInstanced(
        m_indirectArguments, countBuffer, 0,
        BaseGeometry::GetVerticesPerPrimitive(geometry->m_topology) * geometry->m_primitiveCount, 0);
    // Kept in scope through the draw. The index count above is taken before the switch, and a
    // patch of three control points uses as many indices as a triangle.
    TessellationSwitch patches(geometry, context);
    geometry->DrawInstancedIndirect(context, shader, nullptr, m_indirectArguments);
}

// Ignores the context's subdivision level and draws the block itself, because added levels have no
// vertex streams. The values are therefore bound for level 0.
void MeshGeometry::DrawVertexStreams(BaseShader* shader, RenderContext* context)
{
    if (!shader || !context) return;
    EnsureGpuSide();
    SetDrawValues(shader, context, 0);
    RenderGeometry(m_streamGeometry, shader, context);
}

} // namespace Tessarine::Fwd
