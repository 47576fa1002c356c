#pragma once
// The smallest drawable unit: vertex streams (each its own vertex buffer and
// input-element description), an optional index buffer, counts, a primitive
// topology and object-space bounds. It draws through every pass of a
// shader's selected technique: plainly, instanced with a count, or instanced
// from GPU-written indirect arguments; per-instance data always comes from a
// second geometry whose streams become per-instance streams.
//
// Callers fill the counts, topology and bounds directly. A new geometry's
// bounds cover all space, so one whose creator sets none is never culled.
//
// Meshes whose streams live in structured buffers (float4 per vertex, uint
// indices) read by vertex index in the shaders use the second set of members
// below: no input layout is involved, and the geometry does not own them.

#include "core/system/DynamicArray.h"
#include "core/system/RefCounter.h"
#include "d3d11/VertexStream.h"
#include "platform/gpu/GpuTypes.h"

#include <cstdint>
#include <functional>
#include <vector>

namespace Tessarine::D3D11 {
class DrawIndirectArgumentBuffer;
class IndexBuffer;
class StructuredBuffer;
class VertexBuffer;
} // namespace Tessarine::D3D11

namespace Tessarine::Platform::Gpu {
class Context;
}

namespace Tessarine::Fwd {

class BaseShader;
class RenderContext;
struct ObjectGeometryState;

// What a caller gives for a new stream: the element description (its input
// slot is ignored), the stride and the byte offset of the first vertex.
struct VertexStreamDesc {
    Platform::Gpu::InputElementDesc m_element;
    uint32_t m_stride = 0;
    uint32_t m_offset = 0;
};

class BaseGeometry : public Core::RefCounter {
public:
    // The input assembler's slot count: the streams of a geometry and of the
    // instance source it is drawn with together.
    static constexpr uint32_t kMaxStreams = 32;

    BaseGeometry();
    ~BaseGeometry() override;

    // Plain draw; false (nothing drawn) without primitives.
    virtual bool Render(RenderContext* context, BaseShader* shader);
    // Instanced, arguments from the GPU; needs an instance source with
    // primitives and an indexed geometry.
    virtual bool DrawIndexedInstancedIndirect(RenderContext* context, BaseShader* shader,
                                              BaseGeometry* instanceSource,
                                              D3D11::DrawIndirectArgumentBuffer* arguments);
    // Instanced, arguments from the GPU; the instance source may be null.
    virtual bool DrawInstancedIndirect(RenderContext* context, BaseShader* shader, BaseGeometry* instanceSource,
                                       D3D11::DrawIndirectArgumentBuffer* arguments);
    // Instanced; a count of 0 takes the instance source's primitive count.
    virtual bool DrawInstanced(RenderContext* context, BaseShader* shader, BaseGeometry* instanceSource,
                               uint32_t instanceCount);

    // Appends a stream in the next input slot and takes a reference on the buffer.
    void AddVertexStream(D3D11::VertexBuffer* buffer, const VertexStreamDesc& desc);
    // Attaches an index buffer (a reference is taken; the old one is released
    // when owned).
    void SetIndexBuffer(D3D11::IndexBuffer* indexBuffer);
    // Binds the index buffer, the topology and the vertex streams (own, then
    // the instance source's) from slot 0.
    bool BindStreams(BaseGeometry* instanceSource);
    // 1, 2 or 3 for the point, line and triangle topologies (and their
    // adjacency forms and the 3-control-point patch list); 0 otherwise.
    static uint32_t GetVerticesPerPrimitive(uint32_t topology);

    void SetBounds(const float minimum[3], const float maximum[3]);
    // Minimum corner, then maximum corner.
    void GetBounds(float bounds[6]) const;

    float m_boundsMin[3];
    float m_boundsMax[3];
    // Its triangles, by point, make closed surfaces whose pieces all
    // enclose their space one way round (ObjectTopology::ClosedSurfaceSign):
    // +1 or -1 by that way, 0 when not (or not known). Drawn at its own
    // positions and seen from outside its bounds, the faces wound the other
    // way lie behind its other faces.
    int32_t m_closedSign = 0;
    DynamicArray<VertexStream> m_streams;
    D3D11::IndexBuffer* m_indexBuffer = nullptr;
    uint32_t m_startVertex = 0;
    uint32_t m_vertexCount = 0;
    uint32_t m_primitiveCount = 0;
    Platform::Gpu::PrimitiveTopology m_topology = Platform::Gpu::PRIMITIVE_TOPOLOGY_TRIANGLELIST;
    bool m_ownsIndexBuffer = true;

    // ---- structured-buffer streams, read by vertex index

    // Vertices drawn: the index count with an index buffer, else the vertex count.
    uint32_t GetDrawCount() const { return m_indices ? m_indexCount : m_vertexCount; }
    uint32_t GetDrawCount(const BaseShader* effect) const { return DrawsCorners(effect) ? m_cornerCount : GetDrawCount(); }
    // With both index buffers (the structured one and `m_indexBuffer`
    // holding the same indices) and an effect that reads
    // "OBJECTHASINDEXBUFFER", Draw is indexed: the vertex shader then sees
    // the point index as its vertex id, shares the work of corners that
    // name one point, and the effect is told of no index buffer. An effect
    // that does not ask reads the structured indices of an unindexed draw.
    bool DrawsIndexed(const BaseShader* effect) const;
    uint32_t GetPrimitiveCount() const;
    // Puts the streams into the object geometry state the shaders read
    // (for the effect that draws them, when known).
    void SetInto(ObjectGeometryState& state, const BaseShader* effect = nullptr) const;
    // One draw of the bound technique pass of the effect, without an input
    // layout. With `patches` a triangle list goes to the hull stage as
    // patches of three control points; other topologies draw as they are.
    // With `welded` (see WeldCorners) the corner streams draw indexed
    // through the welded corner list.
    // With the context whose state was bound, a draw by corner whose corner
    // streams are sliced (m_cornerSlices) draws slice after slice, each
    // through its own range views.
    void Draw(BaseShader* effect = nullptr, bool patches = false, bool welded = false,
              RenderContext* context = nullptr) const;
    // The same draw once per instance, its arguments written by the GPU
    // (an indexed draw's when the draw is indexed).
    void DrawIndirect(const BaseShader* effect, D3D11::DrawIndirectArgumentBuffer* arguments,
                      bool patches = false) const;
    // The topology a draw uses: the patch list for a triangle list drawn as
    // patches, else the geometry's own.
    Platform::Gpu::PrimitiveTopology DrawTopology(bool patches) const;

    // ---- draws in pieces
    // A plain draw (Render, Draw) of a list topology over more primitives
    // than kMostPrimitivesPerDraw is made of several draw calls over
    // consecutive ranges of whole primitives, with a quit request answered
    // between them: one call over millions of triangles cannot be
    // interrupted, and a software renderer may spend seconds in one (a
    // piece of large triangles fills its bins again and again). Before a
    // piece is submitted the one before the last is waited for, so that
    // the device's queue holds at most a piece ahead and a quit waits for
    // no more; a draw of several pieces after a quit request is not begun.
    // A primitive's id restarts at 0 in each call: an effect that reads it
    // declares "FIRSTPRIMITIVE", which is set to the first primitive of each
    // piece and adds it to the id.
    // A draw the device trims (an unrasterized draw that leaves nothing
    // behind: Context::SetUnrasterizedDrawsTrimmed) runs one primitive
    // whatever its count, so it is never cut: its pieces would each run a
    // primitive and wait for the one before the last, so that a warm-up
    // waited on every clear before it (a large frame's clears, some
    // milliseconds each) rather than letting them run beside its own work.
    // On the software rasterizer a million-triangle mesh in pieces of
    // 16,384 takes less CPU time and less time to its frame than in pieces
    // of 32,768 or 65,536 (its binning and rasterizing of a smaller piece
    // overlap sooner); pieces of 4,096 to 16,384 cost about the same.
    static constexpr uint32_t kMostPrimitivesPerDraw = 1u << 14;
    // The primitives of one piece (kMostPrimitivesPerDraw unless a test
    // lowered it; a run of the player takes it from
    // TESS_TEST_DRAW_PRIMITIVES). 0 puts the default back.
    static uint32_t GetMostPrimitivesPerDraw();
    static void SetMostPrimitivesPerDraw(uint32_t primitives);

    D3D11::StructuredBuffer* m_positions = nullptr;
    D3D11::StructuredBuffer* m_normals = nullptr;
    D3D11::StructuredBuffer* m_uvs = nullptr;
    D3D11::StructuredBuffer* m_colours = nullptr;
    D3D11::StructuredBuffer* m_indices = nullptr;
    uint32_t m_indexCount = 0;

    // ---- triangle-corner streams (an object layer's surfaces)
    // For an effect that reads "OBJECTCORNERLISTBUFFER" the geometry draws
    // one vertex per entry of the corner list, unindexed: each entry names a
    // triangle corner, whose point comes from the corner points and whose
    // normal and UVs come from the corner streams, so that corners sharing a
    // point keep their own (hard edges, UV seams). Other effects draw the
    // per-point streams above.
    bool DrawsCorners(const BaseShader* effect) const;
    D3D11::StructuredBuffer* m_cornerList = nullptr;    // uint per drawn vertex
    D3D11::StructuredBuffer* m_cornerPoints = nullptr;  // uint per corner
    D3D11::StructuredBuffer* m_cornerNormals = nullptr; // float4 per corner
    D3D11::StructuredBuffer* m_cornerUVs = nullptr;     // float2 per corner
    uint32_t m_cornerCount = 0;                         // entries of the corner list
    // The corner list welded: one entry per distinct corner (point, normal,
    // UVs and tangent all alike) and, per entry of the corner list, the
    // index of its welded entry. Drawn through them, a vertex that several
    // triangles share is shaded once, as a point-indexed draw would, while
    // corners that differ keep their own streams.
    D3D11::StructuredBuffer* m_weldedCorners = nullptr;
    D3D11::IndexBuffer* m_weldedIndices = nullptr;
    // The corner streams the welding compared (points, normals, UV sets,
    // tangents): a draw whose streams are others (a deformation's, made
    // each frame) draws the plain corner list.
    const D3D11::StructuredBuffer* m_weldedStreams[7] = {};
    // Points the state at the welded corner list when the state draws this
    // geometry's corner list from streams the welding compared; true then,
    // and Draw is to be told.
    bool WeldCorners(ObjectGeometryState& state) const;

    // ---- shared vertices (an object layer's surfaces that nothing deforms)
    // The corners welded into shared vertices, each with its own streams:
    // per entry of the corner list its vertex (m_vertexList; the welded
    // draw's index buffer holds the same numbers), per vertex its point and
    // the values drawn (normal, UV sets, tangent), equal bit for bit to
    // those of the corners welded into it. The layer's per-corner streams
    // (the corner members above and m_weldedStreams) stay unmade until a
    // reader by triangle corner asks: m_makeCornerStreams makes them and
    // fills the state's empty corner slots with them.
    D3D11::StructuredBuffer* m_vertexList = nullptr;
    D3D11::StructuredBuffer* m_vertexPoints = nullptr;
    D3D11::StructuredBuffer* m_vertexNormals = nullptr;
    D3D11::StructuredBuffer* m_vertexUVs[4] = {};
    D3D11::StructuredBuffer* m_vertexTangents = nullptr;
    std::function<void(ObjectGeometryState&)> m_makeCornerStreams;
    // For a state that draws this geometry's corner list: with shared
    // vertices, a draw that does not read by corner number (byCorner false)
    // and whose corner slots hold nothing but the layer's corner streams or
    // the vertex streams is pointed at the vertex list and streams (true
    // then); any other draw gets the corner streams, made first when they
    // are not yet. Nothing changes for a geometry without shared vertices.
    bool ResolveVertexStreams(ObjectGeometryState& state, bool byCorner) const;

    // ---- corner streams wider than one storage-buffer view
    // A run of whole triangles of the corner list (entries [m_firstEntry,
    // m_firstEntry + m_entries)) whose corners all lie in [m_firstCorner,
    // m_firstCorner + m_corners): every corner stream is bound as that range.
    struct CornerSlice {
        uint32_t m_firstEntry = 0, m_entries = 0, m_firstCorner = 0, m_corners = 0;
    };
    // Empty while every corner stream binds as one view.
    std::vector<CornerSlice> m_cornerSlices;
    // The slices of a corner list of ascending corner numbers for views of
    // viewBytes: corner ranges of at most viewBytes / 16 corners (the widest
    // stream's elements), runs of at most viewBytes / 4 entries, each first
    // element a multiple of `unit` entries or corners (whole triangles, the
    // device's view alignment). Empty when one view holds them all, or when
    // a unit of the list spans more corners than a view.
    // The list is given by its entries and the corner of each (entry k's:
    // cornerOf(k)), so that a list of every corner in order need not be held.
    static std::vector<CornerSlice> SliceCorners(size_t entries, const std::function<uint32_t(size_t)>& cornerOf,
                                                 uint32_t corners, uint64_t viewBytes, uint32_t unit);
    // Puts slice `slice` into the state when the state draws this geometry's
    // corner list and the list is sliced; false otherwise (the state's slice
    // cleared).
    bool SelectCornerSlice(ObjectGeometryState& state, size_t slice) const;

private:
    // `count` vertices (indexed: indices) from `first` in pieces of whole
    // primitives of the draw topology, the effect's pass applied again
    // between pieces when it reads "FIRSTPRIMITIVE". The quit request stops
    // the pieces that remain (with a record).
    // firstPrimitive: the primitive the first vertex starts (for
    // "FIRSTPRIMITIVE").
    static void DrawPieces(BaseShader* effect, Platform::Gpu::Context* context, Platform::Gpu::PrimitiveTopology topology,
                           uint32_t count, uint32_t first, bool indexed, uint32_t firstPrimitive = 0);
    void DrawCornerSlices(BaseShader* effect, Platform::Gpu::Context* gpu, Platform::Gpu::PrimitiveTopology topology,
                          RenderContext& context) const;
    // The shared steps of the instanced draws: the stream limit, the
    // bindings, the combined element list and the passes.
    enum class InstancedCall { Direct, Indirect, IndexedIndirect };
    bool DrawInstancedPasses(RenderContext* context, BaseShader* shader, BaseGeometry* instanceSource,
                             InstancedCall call, uint32_t instanceCount, D3D11::DrawIndirectArgumentBuffer* arguments);
    // False, with a record, when the streams do not fit the input assembler.
    bool StreamsFit(const BaseGeometry* instanceSource) const;
};

} // namespace Tessarine::Fwd
