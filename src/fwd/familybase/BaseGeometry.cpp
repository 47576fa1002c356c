/*
 * Draws meshes in two ways: from vertex streams in the input assembler (Render and the instanced
 * calls), and from structured buffers that the shader reads without an input layout (Draw and
 * DrawIndirect). For the second way SetInto first puts the buffers into the state,
 * ResolveVertexStreams and then WeldCorners may exchange the corner list in it, and Draw is told
 * through its welded flag whether the weld applies. Render and Draw both end in DrawPieces, which
 * cuts long lists so that a quit request can stop them. The stream and index buffers are
 * reference-counted, with a reference held for each one set here.
 */
#include "fwd/familybase/BaseGeometry.h"

#include "core/system/LogMessage.h"
#include "d3d11/DrawIndirectArgumentBuffer.h"
#include "d3d11/EffectDraw.h"
#include "d3d11/IndexBuffer.h"
#include "d3d11/RenderDevice.h"
#include "d3d11/ShaderParam.h"
#include "d3d11/VertexBuffer.h"
#include "fwd/render/BaseShader.h"
#include "fwd/familybase/ObjectGeometryState.h"
#include "fwd/render/RenderContext.h"
#include "platform/gpu/Context.h"
#include "platform/os/QuitRequest.h"

#include <algorithm>
#include <cfloat>
#include <cstdlib>
#include <iterator>

namespace Tessarine::Fwd {

namespace Gpu = Platform::Gpu;

namespace {
const char* const kBaseSource = "BaseGeometry";

uint32_t PrimitivesPerDraw(unsigned long long requested)
{
    // Zero stands for no limit asked for and gives the greatest one. Clamping in 64 bits before
    // narrowing keeps a huge request from wrapping round to a small number.
    return requested == 0 ? BaseGeometry::kMostPrimitivesPerDraw
                          : uint32_t(std::min<unsigned long long>(requested, BaseGeometry::kMostPrimitivesPerDraw));
}

// Lowered by tests only: in process, or for a run of the player through
// TESS_TEST_DRAW_PRIMITIVES.
uint32_t g_mostPrimitivesPerDraw = [] {
    // Text that is not a number makes strtoull return 0, which selects the normal limit just as an
    // unset variable does.
    const char* text = std::getenv("TESS_TEST_DRAW_PRIMITIVES");
    return PrimitivesPerDraw(text ? std::strtoull(text, nullptr, 10) : 0);
}();

// Vertices per primitive of the topologies whose primitives are
// consecutive runs of vertices (lists and patch lists); 0 for strips and
// the others, which are drawn in one piece.
uint32_t ListVerticesPerPrimitive(Gpu::PrimitiveTopology topology)
{
    switch (topology) {
    case Gpu::PRIMITIVE_TOPOLOGY_POINTLIST: return 1;
    case Gpu::PRIMITIVE_TOPOLOGY_LINELIST: return 2;
    case Gpu::PRIMITIVE_TOPOLOGY_TRIANGLELIST:
    case Gpu::PRIMITIVE_TOPOLOGY_3_CONTROL_POINT_PATCHLIST: return 3;
    default: return 0;
    }
}
// Waits for the commands before the mark, looking at the quit request
// every few milliseconds; true when a quit request came first.
bool WaitForPieceOrQuit(Gpu::Context* context, void* mark)
{
    constexpr uint64_t kQuitPollNs = 10'000'000;
    for (;;) {
        // The quit request is looked at before each wait, so it wins even when the mark has been
        // reached already.
        if (Platform::IsQuitRequested()) return true;
        if (context->WaitForMark(mark, kQuitPollNs)) return false;
    }
}
} // namespace

uint32_t BaseGeometry::GetMostPrimitivesPerDraw() { return g_mostPrimitivesPerDraw; }

void BaseGeometry::SetMostPrimitivesPerDraw(uint32_t primitives) { g_mostPrimitivesPerDraw = PrimitivesPerDraw(primitives); }

// Draws count vertices or indices beginning at first. The last argument, base, is the number of
// primitives that earlier draws of the same mesh have covered, so that the shader can go on
// numbering from there.
void BaseGeometry::DrawPieces(BaseShader* effect, Gpu::Context* context, Gpu::PrimitiveTopology topology,
                              uint32_t count, uint32_t first, bool indexed, uint32_t base)
{
    const uint32_t perPrimitive = ListVerticesPerPrimitive(topology);
    // The limit counts primitives, the piece counts vertices. With a limit of 1000, a triangle
    // list of 7500 vertices is drawn as 3000, 3000 and 1500, with FIRSTPRIMITIVE at 0, 1000 and
    // 2000. The product is formed in 64 bits because it can exceed 32.
    const uint64_t piece = uint64_t(g_mostPrimitivesPerDraw) * perPrimitive;
    const bool whole = perPrimitive == 0 || count <= piece || context->DrawsTrimmed();
    // The system's primitive id starts from 0 in each draw call, so a shader that needs the number
    // within the mesh adds FIRSTPRIMITIVE. It is looked up only when some draw starts past
    // primitive 0, and stays null for a shader that lacks it.
    D3D11::ShaderParam* firstPrimitive =
        effect && (!whole || base > 0) ? effect->GetVariableBySemantic("FIRSTPRIMITIVE") : nullptr;
    if (whole) {
        if (firstPrimitive && base > 0) {
            // The pass is applied again after the value is set, so that the draw below runs with
            // it; the same pair of calls restores 0 afterwards.
            firstPrimitive->SetUInt(base);
            effect->ApplyPassAgain();
        }
        if (indexed) context->DrawIndexed(count, first, 0);
        else context->Draw(count, first);
        if (firstPrimitive && base > 0) {
            firstPrimitive->SetUInt(0);
            effect->ApplyPassAgain();
        }
        return;
    }
    // A draw of several pieces after a quit request is not begun: the frame
    // is given up.
    if (Platform::IsQuitRequested()) return;
    // Each piece's mark: before a piece is submitted, the one before the
    // last is waited for (looking at the quit request), so that one piece
    // at most is queued ahead of the one being drawn and a quit waits for
    // no more than that.
    void* marks[2] = {nullptr, nullptr};
    for (uint32_t start = 0, k = 0; start < count; start += uint32_t(piece), ++k) {
        if (start > 0) Platform::SignalAtTestPoint("draw");
        // Slot k % 2 holds the mark of piece k - 2: before piece 2 is submitted the wait is for
        // piece 0, while piece 1 may still be running.
        if (start > 0 && WaitForPieceOrQuit(context, marks[k % 2])) {
            TESS_LOG(1, kBaseSource, "") << "Quit requested: a draw of " << count / perPrimitive << " primitives stopped after "
                                     << start / perPrimitive << ".";
            break;
        }
        // The first piece of a draw with base 0 needs no update, since the value is put back to 0
        // after each use.
        if (firstPrimitive && (start > 0 || base > 0)) {
            firstPrimitive->SetUInt(base + start / perPrimitive);
            effect->ApplyPassAgain();
        }
        const uint32_t n = uint32_t(std::min<uint64_t>(piece, count - start));
        if (indexed) context->DrawIndexed(n, first + start, 0);
        else context->Draw(n, first + start);
        // Leaving here keeps start below count, so the loop's addition cannot wrap, and the last
        // piece gets no mark because nothing waits for it.
        if (count - start <= piece) break;
        // The slot's old mark has served its wait by now and is released before the new one
        // overwrites it.
        context->ReleaseMark(marks[k % 2]);
        marks[k % 2] = context->MarkSubmitted();
    }
    // Also reached after a quit request, when the marks of pieces still in flight have to be
    // released.
    for (void* mark : marks) context->ReleaseMark(mark);
    // Later draws in the same pass start from the first primitive again.
    if (firstPrimitive) {
        firstPrimitive->SetUInt(0);
        effect->ApplyPassAgain();
    }
}

BaseGeometry::BaseGeometry()
{
    // Until SetBounds is called the box holds every finite point, so a mesh of unknown extent does
    // not count as small or empty.
    for (int j = 0; j < 3; ++j) {
        m_boundsMin[j] = -FLT_MAX;
        m_boundsMax[j] = FLT_MAX;
    }
}

BaseGeometry::~BaseGeometry()
{
    for (VertexStream& stream : m_streams) {
        if (stream.m_buffer) stream.m_buffer->Release();
        stream = VertexStream();
    }
    m_streams.SetCount(0);
    // The flag tells whether this object holds a reference on the index buffer; without one the
    // pointer is only dropped.
    if (m_indexBuffer && m_ownsIndexBuffer) m_indexBuffer->Release();
    m_indexBuffer = nullptr;
}

void BaseGeometry::AddVertexStream(D3D11::VertexBuffer* buffer, const VertexStreamDesc& desc)
{
    VertexStream stream;
    stream.m_buffer = buffer;
    stream.m_element = desc.m_element;
    // The caller's slot number is replaced by the stream's position, because BindStreams binds the
    // streams in list order from slot 0 and the element has to name the same slot.
    stream.m_element.InputSlot = uint32_t(m_streams.GetCount());
    stream.m_stride = desc.m_stride;
    stream.m_offset = desc.m_offset;
    // The reference is held until the destructor. A null buffer is accepted too; BindStreams then
    // takes the stream's m_vertexBuffer.
    if (buffer) buffer->AddRef();
    m_streams.PushBack(stream);
}

void BaseGeometry::SetIndexBuffer(D3D11::IndexBuffer* indexBuffer)
{
    // The new buffer gains its reference before the old one loses its own, so setting the same
    // buffer again cannot destroy it. Null takes the index buffer away.
    if (indexBuffer) indexBuffer->AddRef();
    if (m_indexBuffer && m_ownsIndexBuffer) m_indexBuffer->Release();
    m_indexBuffer = indexBuffer;
    m_ownsIndexBuffer = true;
}

void BaseGeometry::SetBounds(const float minimum[3], const float maximum[3])
{
    for (int j = 0; j < 3; ++j) {
        m_boundsMin[j] = minimum[j];
        m_boundsMax[j] = maximum[j];
    }
}

void BaseGeometry::GetBounds(float bounds[6]) const
{
    // The result holds the three minimum values first, then the three maximum values.
    for (int j = 0; j < 3; ++j) {
        bounds[j] = m_boundsMin[j];
        bounds[j + 3] = m_boundsMax[j];
    }
}

// Gives the factor from primitives to indices: a 3 control point patch list of 200 primitives
// draws 600 indices. A topology not listed gives 0, and with it an index count of 0.
uint32_t BaseGeometry::GetVerticesPerPrimitive(uint32_t topology)
{
    switch (topology) {
    case 1: return 1;
    case 2:
    case 3:
    case 10:
    case 11: return 2;
    case 4:
    case 5:
    case 12:
    case 13:
    case Gpu::PRIMITIVE_TOPOLOGY_3_CONTROL_POINT_PATCHLIST: return 3;
    default: return 0;
    }
}

bool BaseGeometry::StreamsFit(const BaseGeometry* instanceSource) const
{
    // The mesh and the instance source share one range of slots, so their sum counts: 20 and 12
    // streams fit, 20 and 13 do not. This check keeps the fixed arrays in BindStreams and
    // DrawInstancedPasses from overrunning.
    const uint32_t count = uint32_t(m_streams.GetCount()) + (instanceSource ? uint32_t(instanceSource->m_streams.GetCount()) : 0u);
    TESS_GUARD_FALSE(count <= kMaxStreams, Error, kBaseSource, "streams <= 32",
                     "Error: geometry has " << count << " vertex streams, more than 32; not drawn.");
    return true;
}

bool BaseGeometry::BindStreams(BaseGeometry* instanceSource)
{
    Gpu::Context* context = D3D11::RenderDevice::GetGpuContext();
    if (!context || !StreamsFit(instanceSource)) return false;
    if (m_indexBuffer) m_indexBuffer->Bind();
    context->IASetPrimitiveTopology(m_topology);
    Gpu::Buffer* buffers[kMaxStreams];
    uint32_t strides[kMaxStreams];
    uint32_t offsets[kMaxStreams];
    uint32_t n = 0;
    // The mesh's own streams take the first slots and the instance source's follow without a gap.
    // DrawInstancedPasses numbers its elements in this same order, so the two loops have to change
    // together.
    for (const BaseGeometry* geometry : {static_cast<const BaseGeometry*>(this), static_cast<const BaseGeometry*>(instanceSource)}) {
        if (!geometry) continue;
        for (const VertexStream& stream : geometry->m_streams) {
            // A stream without a wrapper object is bound through its raw buffer pointer.
            buffers[n] = stream.m_buffer ? stream.m_buffer->GetVertexBuffer() : stream.m_vertexBuffer;
            strides[n] = stream.m_stride;
            offsets[n] = stream.m_offset;
            ++n;
        }
    }
    if (n) context->IASetVertexBuffers(0, n, buffers, strides, offsets);
    return true;
}

bool BaseGeometry::Render(RenderContext* context, BaseShader* shader)
{
    if (m_primitiveCount == 0 || !shader || !context) return false;
    if (!BindStreams(nullptr)) return false;
    BaseShader::BindStandardSemantics(*context, shader->GetStandardParameters());
    // The callback captures nothing and gets its data through the user pointer, so what it needs
    // is packed into a local that lives until the passes have run.
    struct Work {
        const BaseGeometry* self;
        BaseShader* shader;
    } work{this, shader};
    D3D11::RunTechniquePasses(
        kBaseSource, shader, m_streams.GetItems(), uint32_t(m_streams.GetCount()),
        [](void* user, Gpu::Context* c) {
            const Work& w = *static_cast<const Work*>(user);
            const BaseGeometry& g = *w.self;
            // An indexed mesh takes its count from the primitives and starts at index 0; a mesh
            // without indices uses its vertex count and start vertex instead.
            if (g.m_indexBuffer)
                DrawPieces(w.shader, c, g.m_topology, GetVerticesPerPrimitive(g.m_topology) * g.m_primitiveCount, 0,
                           true);
            else
                DrawPieces(w.shader, c, g.m_topology, g.m_vertexCount, g.m_startVertex, false);
        },
        &work);
    return true;
}

bool BaseGeometry::DrawInstanced(RenderContext* context, BaseShader* shader, BaseGeometry* instanceSource,
                                 uint32_t instanceCount)
{
    // A count of 0 asks for one instance per primitive of the source: a source of 50 primitives
    // gives 50 instances. With no source either, nothing is drawn and the result is false.
    if (instanceCount == 0) instanceCount = instanceSource ? instanceSource->m_primitiveCount : 0;
    if (instanceCount == 0) return false;
    return DrawInstancedPasses(context, shader, instanceSource, InstancedCall::Direct, instanceCount, nullptr);
}

bool BaseGeometry::DrawInstancedIndirect(RenderContext* context, BaseShader* shader, BaseGeometry* instanceSource,
                                         D3D11::DrawIndirectArgumentBuffer* arguments)
{
    // The instance count stands in the argument buffer, so only a source known to be empty is
    // refused here. A call without any source is allowed, unlike in DrawIndexedInstancedIndirect.
    if (instanceSource && instanceSource->m_primitiveCount == 0) return false;
    return DrawInstancedPasses(context, shader, instanceSource, InstancedCall::Indirect, 0, arguments);
}

bool BaseGeometry::DrawIndexedInstancedIndirect(RenderContext* context, BaseShader* shader,
                                                BaseGeometry* instanceSource,
                                                D3D11::DrawIndirectArgumentBuffer* arguments)
{
    if (!instanceSource || instanceSource->m_primitiveCount == 0) return false;
    return DrawInstancedPasses(context, shader, instanceSource, InstancedCall::IndexedIndirect, 0, arguments);
}

// Common end of the three instanced calls: it binds both sets of streams, builds one combined
// element list, and lets the callback pick the draw call for each pass.
bool BaseGeometry::DrawInstancedPasses(RenderContext* context, BaseShader* shader, BaseGeometry* instanceSource,
                                       InstancedCall call, uint32_t instanceCount,
                                       D3D11::DrawIndirectArgumentBuffer* arguments)
{
    if (m_primitiveCount == 0 || !shader || !context) return false;
    if (!BindStreams(instanceSource)) return false;

    // The instance source's streams advance once per instance, whatever
    // descriptions their creator gave them.
    VertexStream elements[kMaxStreams];
    uint32_t n = 0;
    // The elements are copied, so the changes below leave the source's own descriptions as they
    // were and it can still be drawn by itself.
    for (const VertexStream& stream : m_streams) elements[n++] = stream;
    if (instanceSource) {
        for (const VertexStream& stream : instanceSource->m_streams) {
            VertexStream& e = elements[n];
            e = stream;
            // Slots go on after the mesh's streams: with 3 of them, a source's two streams get
            // slots 3 and 4, where BindStreams has bound their buffers.
            e.m_element.InputSlot = n;
            e.m_element.InputSlotClass = Gpu::INPUT_PER_INSTANCE_DATA;
            e.m_element.InstanceDataStepRate = 1;
            ++n;
        }
    }

    struct Call {
        const BaseGeometry* self;
        InstancedCall call;
        uint32_t instanceCount;
        D3D11::DrawIndirectArgumentBuffer* arguments;
    } work{this, call, instanceCount, arguments};
    BaseShader::BindStandardSemantics(*context, shader->GetStandardParameters());
    D3D11::RunTechniquePasses(
        kBaseSource, shader, elements, n,
        [](void* user, Gpu::Context* c) {
            const Call& w = *static_cast<const Call*>(user);
            const BaseGeometry& g = *w.self;
            const bool indexed = g.m_indexBuffer != nullptr;
            switch (w.call) {
            case InstancedCall::Direct:
                if (indexed)
                    c->DrawIndexedInstanced(GetVerticesPerPrimitive(g.m_topology) * g.m_primitiveCount,
                                            w.instanceCount, 0, 0, 0);
                else
                    c->DrawInstanced(g.m_vertexCount, w.instanceCount, 0, 0);
                break;
            case InstancedCall::Indirect:
                if (!w.arguments) break;
                if (indexed) w.arguments->DrawIndexedInstances();
                else w.arguments->DrawInstances();
                break;
            case InstancedCall::IndexedIndirect:
                // This kind of call has no fallback for a mesh without an index buffer: it leaves
                // a record and draws nothing.
                if (!indexed) TESS_LOG(1, kBaseSource, "") << "Indexed meshes only";
                else if (w.arguments) w.arguments->DrawIndexedInstancesUnchecked();
                break;
            }
        },
        &work);
    return true;
}

// ---------------------------------------------------------------- structured-buffer streams

uint32_t BaseGeometry::GetPrimitiveCount() const
{
    // Derived from the draw count, not from m_primitiveCount. Incomplete primitives are dropped:
    // 10 vertices make 3 triangles as a list and 8 as a strip. The tests for short strips keep the
    // unsigned subtraction from wrapping.
    const uint32_t n = GetDrawCount();
    switch (m_topology) {
    case Gpu::PRIMITIVE_TOPOLOGY_POINTLIST: return n;
    case Gpu::PRIMITIVE_TOPOLOGY_LINELIST: return n / 2;
    case Gpu::PRIMITIVE_TOPOLOGY_LINESTRIP: return n > 1 ? n - 1 : 0;
    case Gpu::PRIMITIVE_TOPOLOGY_TRIANGLELIST: return n / 3;
    case Gpu::PRIMITIVE_TOPOLOGY_TRIANGLESTRIP: return n > 2 ? n - 2 : 0;
    default: return 0;
    }
}

// True when the input assembler reads the indices. A shader without OBJECTHASINDEXBUFFER gets them
// as a structured buffer from SetInto instead, and is then drawn one vertex per entry.
bool BaseGeometry::DrawsIndexed(const BaseShader* effect) const
{
    // A corner list is drawn one vertex per entry: the vertex id must be
    // the entry, never a point index from the index buffer.
    return m_indices && m_indexBuffer && effect && effect->GetVariableBySemantic("OBJECTHASINDEXBUFFER") &&
           !DrawsCorners(effect);
}

// Needs the list, its points, a count above 0 and a shader that reads the list; when one is absent
// the mesh falls back to its point data.
bool BaseGeometry::DrawsCorners(const BaseShader* effect) const
{
    return m_cornerList && m_cornerPoints && m_cornerCount > 0 && effect &&
           effect->GetVariableBySemantic("OBJECTCORNERLISTBUFFER");
}

// Fills the state to match the way Draw will choose for the same shader, so both have to be given
// the same effect. Of the texture coordinate slots only the first is set.
void BaseGeometry::SetInto(ObjectGeometryState& state, const BaseShader* effect) const
{
    state.m_objectPositionBuffer = m_positions;
    state.m_colourBuffer = m_colours;
    if (DrawsCorners(effect)) {
        state.m_cornerListBuffer = m_cornerList;
        // In a corner draw the index slot carries the point of each corner, so positions stay per
        // point while normals and texture coordinates are per corner.
        state.m_indexBuffer = m_cornerPoints;
        state.m_normalBuffer = m_cornerNormals;
        state.m_uvBuffers[0] = m_cornerUVs;
    } else {
        state.m_cornerListBuffer = nullptr;
        // With a real index buffer the vertex id already is the point, so the slot is emptied;
        // filling it would apply the indices twice.
        state.m_indexBuffer = DrawsIndexed(effect) ? nullptr : m_indices;
        state.m_normalBuffer = m_normals;
        state.m_uvBuffers[0] = m_uvs;
    }
    state.m_hasVertexNormals = state.m_normalBuffer != nullptr;
    state.m_hasVertexUVs = state.m_uvBuffers[0] != nullptr;
    // Whole buffers until a sliced draw selects its slice.
    state.m_cornerSliceFirst = state.m_cornerSliceCount = state.m_cornerListSliceFirst = state.m_cornerListSliceCount = 0;
}

Gpu::PrimitiveTopology BaseGeometry::DrawTopology(bool patches) const
{
    // Only triangle lists become patches; other topologies are drawn as they are even when patches
    // are asked for. A patch has three vertices like a triangle, so counts and piece sizes stay
    // the same.
    return patches && m_topology == Gpu::PRIMITIVE_TOPOLOGY_TRIANGLELIST
               ? Gpu::PRIMITIVE_TOPOLOGY_3_CONTROL_POINT_PATCHLIST
               : m_topology;
}

// Decides between shared vertices and separate corners for a surface whose corner list is in the
// state. True means that the state now holds the vertex list and vertex streams, false that it
// stays with corners or was not this surface's.
bool BaseGeometry::ResolveVertexStreams(ObjectGeometryState& state, bool byCorner) const
{
    if (!m_vertexList || !m_cornerList || state.m_cornerListBuffer != m_cornerList) return false;
    // The position k names the same stream in slots, in vertex and in m_weldedStreams, so the
    // three have to keep one order.
    D3D11::StructuredBuffer** slots[7] = {&state.m_indexBuffer,   &state.m_normalBuffer,  &state.m_uvBuffers[0],
                                          &state.m_uvBuffers[1],  &state.m_uvBuffers[2],  &state.m_uvBuffers[3],
                                          &state.m_tangentBuffer};
    D3D11::StructuredBuffer* const vertex[7] = {m_vertexPoints, m_vertexNormals, m_vertexUVs[0], m_vertexUVs[1],
                                                m_vertexUVs[2],  m_vertexUVs[3],  m_vertexTangents};
    // Sharing needs each slot to be empty or to hold a stream this mesh knows. If a pass has put
    // its own normals into slot 1, they are per corner and cannot be read by vertex, so the whole
    // surface goes by corner.
    bool shared = !byCorner;
    for (int k = 0; k < 7 && shared; ++k)
        shared = !*slots[k] || *slots[k] == m_weldedStreams[k] || *slots[k] == vertex[k];
    if (shared) {
        state.m_cornerListBuffer = m_vertexList;
        for (int k = 0; k < 7; ++k) *slots[k] = vertex[k];
    } else {
        // A stream a pass made this frame stays; the slots still empty, or
        // left at a vertex stream, take the layer's corner streams.
        for (int k = 0; k < 7; ++k)
            if (*slots[k] == vertex[k]) *slots[k] = nullptr;
        if (m_makeCornerStreams) m_makeCornerStreams(state);
    }
    // The slots may have been filled or emptied above, so both flags are taken from them anew.
    state.m_hasVertexNormals = state.m_normalBuffer != nullptr;
    state.m_hasVertexUVs = state.m_uvBuffers[0] != nullptr;
    return shared;
}

// Exchanges the list in the state for the welded one and returns true when Draw may use the welded
// indices. On false the state is unchanged. It runs after ResolveVertexStreams, whose vertex list
// the first case recognises.
bool BaseGeometry::WeldCorners(ObjectGeometryState& state) const
{
    // Shared vertices: the welded draw names each vertex once, in order.
    if (m_vertexList && state.m_cornerListBuffer == m_vertexList) {
        if (!m_weldedCorners || !m_weldedIndices) return false;
        state.m_cornerListBuffer = m_weldedCorners;
        return true;
    }
    if (!m_weldedCorners || !m_weldedIndices || !m_cornerList || state.m_cornerListBuffer != m_cornerList) return false;
    const D3D11::StructuredBuffer* streams[] = {state.m_indexBuffer,   state.m_normalBuffer,  state.m_uvBuffers[0],
                                                state.m_uvBuffers[1],  state.m_uvBuffers[2],  state.m_uvBuffers[3],
                                                state.m_tangentBuffer};
    // Corners were joined because they agree in the streams of m_weldedStreams. A stream from
    // elsewhere may differ between joined corners, so a single one rules the weld out; empty slots
    // do not matter.
    for (const D3D11::StructuredBuffer* stream : streams)
        if (stream && std::find(std::begin(m_weldedStreams), std::end(m_weldedStreams), stream) ==
                          std::end(m_weldedStreams))
            return false;
    state.m_cornerListBuffer = m_weldedCorners;
    return true;
}

std::vector<BaseGeometry::CornerSlice> BaseGeometry::SliceCorners(size_t entries,
                                                                  const std::function<uint32_t(size_t)>& cornerOf,
                                                                  uint32_t corners, uint64_t viewBytes, uint32_t unit)
{
    std::vector<CornerSlice> slices;
    // A corner takes 16 bytes in its widest stream and a list entry takes 4, so a view of 1600
    // bytes holds 100 corners or 400 entries.
    const uint64_t mostCorners = viewBytes / 16, mostEntries = viewBytes / 4;
    const size_t n = entries;
    unit = std::max(unit, 1u);
    // An empty result means that the list is not sliced. It is returned when everything fits one
    // view, and also when no valid cut exists.
    if (n == 0 || (uint64_t(corners) <= mostCorners && n <= mostEntries)) return slices;
    if (unit > mostCorners || unit > mostEntries) return slices;
    for (size_t first = 0; first < n;) {
        // Rounded down to a whole unit, so that a slice never begins inside one: with units of 3,
        // corner 100 gives 99.
        const uint32_t firstCorner = cornerOf(first) / unit * unit;
        // Whole units while their corners and entries fit one view.
        size_t end = first;
        while (end < n) {
            const size_t next = std::min(n, end + unit);
            // Only the corner of the last entry is tested, so corners must not fall from unit to
            // unit along the list. With 240 entries naming corners 0 to 239, units of 3 and room
            // for 100 corners, the slices hold 99, 99 and 42 entries.
            if (next - first > mostEntries || uint64_t(cornerOf(next - 1)) - firstCorner + 1 > mostCorners) break;
            end = next;
        }
        if (end == first) return {}; // one unit spans more corners than a view
        slices.push_back({uint32_t(first), uint32_t(end - first), firstCorner, cornerOf(end - 1) - firstCorner + 1});
        first = end;
    }
    return slices;
}

bool BaseGeometry::SelectCornerSlice(ObjectGeometryState& state, size_t slice) const
{
    // An index past the last slice, or a state whose list has been exchanged for another, selects
    // all zeros, which stands for the whole buffers.
    const bool sliced = slice < m_cornerSlices.size() && m_cornerList && state.m_cornerListBuffer == m_cornerList;
    const CornerSlice s = sliced ? m_cornerSlices[slice] : CornerSlice();
    state.m_cornerSliceFirst = s.m_firstCorner;
    state.m_cornerSliceCount = s.m_corners;
    state.m_cornerListSliceFirst = s.m_firstEntry;
    state.m_cornerListSliceCount = s.m_entries;
    return sliced;
}

void BaseGeometry::DrawCornerSlices(BaseShader* effect, Gpu::Context* gpu, Gpu::PrimitiveTopology topology,
                                    RenderContext& context) const
{
    ObjectGeometryState& g = context.m_objectDeformContext;
    // At least 1, because topologies that are not lists give 0 and the value is a divisor below.
    const uint32_t perPrimitive = std::max(ListVerticesPerPrimitive(topology), 1u);
    for (size_t k = 0; k < m_cornerSlices.size(); ++k) {
        if (k > 0 && Platform::IsQuitRequested()) {
            TESS_LOG(1, kBaseSource, "") << "Quit requested: a draw of " << m_cornerSlices.size()
                                     << " corner slices stopped after " << k << ".";
            break;
        }
        // The order matters: the slice is chosen in the state, the streams are bound from that
        // state, and the pass is applied before the draw that reads them.
        SelectCornerSlice(g, k);
        BaseShader::BindCornerStreams(context, effect->GetStandardParameters());
        effect->ApplyPassAgain();
        const CornerSlice& s = m_cornerSlices[k];
        // The base keeps primitive numbers running across slices: a triangle slice that starts at
        // entry 99 begins with primitive 33.
        DrawPieces(effect, gpu, topology, s.m_entries, s.m_firstEntry, false, s.m_firstEntry / perPrimitive);
    }
    // A later pass of the technique binds the first slice, never the whole
    // (too wide) buffers.
    SelectCornerSlice(g, 0);
    BaseShader::BindCornerStreams(context, effect->GetStandardParameters());
}

void BaseGeometry::Draw(BaseShader* effect, bool patches, bool welded, RenderContext* drawContext) const
{
    Gpu::Context* context = D3D11::RenderDevice::GetGpuContext();
    if (!context || GetDrawCount(effect) == 0) return;
    // The vertices come from structured buffers, so a layout left by an earlier stream draw is
    // taken off.
    context->IASetInputLayout(nullptr);
    const Gpu::PrimitiveTopology topology = DrawTopology(patches);
    context->IASetPrimitiveTopology(topology);
    // The first way that fits is taken: welded indices, corner slices, the plain corner list, the
    // index buffer, then bare vertices. Slices also need the draw context, since their ranges are
    // selected in its state, and that state must still hold the unwelded corner list.
    if (welded && m_weldedIndices && DrawsCorners(effect) && m_weldedIndices->Bind()) {
        // The welded index list has one index per corner entry, so the count stays m_cornerCount
        // while repeated indices let the GPU reuse shaded vertices.
        DrawPieces(effect, context, topology, m_cornerCount, 0, true);
        // The list goes with its surface: the context keeps no hold on it.
        context->IASetIndexBuffer(nullptr, Gpu::FORMAT_R32_UINT, 0);
    } else if (DrawsCorners(effect) && drawContext && !m_cornerSlices.empty() &&
               drawContext->m_objectDeformContext.m_cornerListBuffer == m_cornerList)
        DrawCornerSlices(effect, context, topology, *drawContext);
    else if (DrawsCorners(effect))
        DrawPieces(effect, context, topology, m_cornerCount, 0, false);
    else if (DrawsIndexed(effect) && m_indexBuffer->Bind())
        DrawPieces(effect, context, topology, GetDrawCount(), 0, true);
    else
        DrawPieces(effect, context, topology, GetDrawCount(), 0, false);
}

// The counts come from the argument buffer, so this draw is neither cut into pieces nor sliced,
// and a quit request does not interrupt it.
void BaseGeometry::DrawIndirect(const BaseShader* effect, D3D11::DrawIndirectArgumentBuffer* arguments,
                                bool patches) const
{
    Gpu::Context* context = D3D11::RenderDevice::GetGpuContext();
    if (!context || !arguments || GetDrawCount(effect) == 0) return;
    context->IASetInputLayout(nullptr);
    context->IASetPrimitiveTopology(DrawTopology(patches));
    // Corner draws take the second branch, because DrawsIndexed is false for them.
    if (DrawsIndexed(effect) && m_indexBuffer->Bind())
        arguments->DrawIndexedInstances();
    else
        arguments->DrawInstances();
}

} // namespace Tessarine::Fwd
