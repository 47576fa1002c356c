/*
 * Draws one fixed, closed wave mesh in one of five ways chosen by m_mode. Render only queues an
 * element; its callback leads to DrawWave, which sets the common inputs and branches to plain
 * passes, slabs of view depth, vertical screen slices or a coarse triangle grid. The mesh is built
 * once on the CPU and shared, while each node keeps GPU copies made by EnsureResources. The slice
 * and grid modes borrow a target and two buffers through the same three members and give them back
 * before returning.
 */
#include "fwd/geometry/BackgroundWaveNode.h"

#include "core/system/LogMessage.h"
#include "d3d11/RenderDevice.h"
#include "d3d11/RenderTarget.h"
#include "d3d11/RenderTargetCache.h"
#include "d3d11/ShaderParam.h"
#include "d3d11/StructuredBuffer.h"
#include "d3d11/VertexBuffer.h"
#include "fwd/familybase/BaseGeometry.h"
#include "fwd/geometry/GeometryCommon.h"
#include "fwd/familybase/PrimitiveGeometry.h"
#include "fwd/postfxbase/PostEffectPasses.h"
#include "fwd/render/BaseShader.h"
#include "fwd/render/EffectRenderElement.h"
#include "fwd/render/RenderContext.h"
#include "fwd/render/RenderManager.h"
#include "platform/gpu/Context.h"
#include "platform/gpu/View.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace Tessarine::Fwd {

namespace Gpu = Platform::Gpu;
using namespace PostEffectPasses;

namespace {

const char* const kBackgroundWaveSource = "Fwd\\BackgroundWaveNode";

// The wave: a torus around the y axis (ring radius 100) whose tube (radius
// 38) swells and shrinks five times around the ring and rises and falls
// three times, in the stored units.
void WavePoint(uint32_t ring, uint32_t tube, float out[3])
{
    const float kTwoPi = 6.2831855f;
    // Ring and tube numbers run from 0 to one below their segment counts, so the full turn is
    // never computed: it would repeat the first point.
    const float u = kTwoPi * float(ring) / float(BackgroundWaveNode::kRingSegments);
    const float v = kTwoPi * float(tube) / float(BackgroundWaveNode::kTubeSegments);
    // The radius runs from 32 to 44. The 5 here and the 3 below are whole numbers, so the surface
    // meets itself after a full turn without a step.
    const float r = 38.0f + 6.0f * std::sin(5.0f * u);
    // At least 100 - 44 = 56, so the tube never reaches the axis. Ring 0, tube 0 has r = 38 and
    // lands at (138, 0, 0).
    const float reach = 100.0f + r * std::cos(v);
    out[0] = reach * std::cos(u);
    out[1] = r * std::sin(v) + 12.0f * std::sin(3.0f * u);
    out[2] = reach * std::sin(u);
}

WaveMesh BuildWaveMesh()
{
    using N = BackgroundWaveNode;
    WaveMesh mesh;
    mesh.m_vertices.resize(N::kVertexCount);
    std::vector<float> positions(size_t(N::kVertexCount) * 3), normals(size_t(N::kVertexCount) * 3);
    // Vertices lie ring by ring, at i * kTubeSegments + j; the index arithmetic below relies on
    // this order.
    for (uint32_t i = 0; i < N::kRingSegments; ++i)
        for (uint32_t j = 0; j < N::kTubeSegments; ++j) WavePoint(i, j, &positions[(i * N::kTubeSegments + j) * 3]);
    mesh.m_indices.reserve(size_t(N::kTriangleCount) * 3);
    for (uint32_t i = 0; i < N::kRingSegments; ++i)
        for (uint32_t j = 0; j < N::kTubeSegments; ++j) {
            // Wrapping joins the last segment to the first in both directions, so the surface
            // closes without doubled vertices and the normals run smoothly across the joins.
            const uint32_t i1 = (i + 1) % N::kRingSegments, j1 = (j + 1) % N::kTubeSegments;
            const uint32_t a = i * N::kTubeSegments + j, b = i1 * N::kTubeSegments + j;
            const uint32_t c = i * N::kTubeSegments + j1, d = i1 * N::kTubeSegments + j1;
            // Both face out of the tube.
            mesh.m_indices.insert(mesh.m_indices.end(), {a, c, b, b, c, d});
        }
    // Needs the complete triangle list as well as the positions, so it comes after both loops.
    ComputeVertexNormals(positions.data(), normals.data(), mesh.m_indices.data(), N::kVertexCount,
                         N::kTriangleCount);
    for (uint32_t v = 0; v < N::kVertexCount; ++v) {
        WaveVertex& record = mesh.m_vertices[v];
        std::memcpy(record.m_position, &positions[v * 3], sizeof(record.m_position));
        std::memcpy(record.m_normal, &normals[v * 3], sizeof(record.m_normal));
        record.m_unused[0] = record.m_unused[1] = 0.0f;
    }
    return mesh;
}

// A null buffer clears the variable; a semantic that the effect lacks is passed over.
void SetResource(BaseShader* effect, const char* semantic, D3D11::StructuredBuffer* buffer)
{
    if (D3D11::ShaderParam* p = effect->GetVariableBySemantic(semantic))
        p->SetShaderResourceView(buffer ? buffer->GetShaderResourceView() : nullptr);
}

// A buffer is either written or read in a draw, never both: these move a
// buffer between the effect's writing (unordered-access) and reading
// variables.
void BindForWriting(BaseShader* effect, const char* write, const char* read, D3D11::StructuredBuffer* buffer)
{
    // The other side is cleared first, so at no moment do both variables name the buffer.
    SetResource(effect, read, nullptr);
    SetUAV(effect, write, buffer);
}

void BindForReading(BaseShader* effect, const char* write, const char* read, D3D11::StructuredBuffer* buffer)
{
    // The cast gives the null pointer a type, which tells the compiler which SetUAV is meant.
    SetUAV(effect, write, static_cast<D3D11::StructuredBuffer*>(nullptr));
    SetResource(effect, read, buffer);
}

// Left and right are edges, not a start and a width: a slice of 480 pixels at 480 has right = 960.
// The rectangle only acts in techniques whose rasterizer state enables scissoring.
void SetScissor(uint32_t left, uint32_t right, uint32_t height)
{
    if (Gpu::Context* gpu = D3D11::RenderDevice::GetGpuContext()) {
        Gpu::Rect rect;
        rect.left = int32_t(left);
        rect.right = int32_t(right);
        rect.top = 0;
        rect.bottom = int32_t(height);
        gpu->RSSetScissorRects(1, &rect);
    }
}

// Takes the buffers a draw wrote through unordered access off the output
// stage, keeping the render targets, so that the next draw can read them.
void EndPixelWrites()
{
    Gpu::Context* gpu = D3D11::RenderDevice::GetGpuContext();
    if (!gpu) return;
    Gpu::RenderTargetView* targets[8] = {};
    Gpu::DepthStencilView* depth = nullptr;
    // Direct3D adds a reference to each view it returns here, which the Release calls below give
    // back. Leaving them out would leak the views.
    gpu->OMGetRenderTargets(8, targets, &depth);
    uint32_t count = 0;
    // One past the last bound slot, not the number of bound views: with slots 0 and 2 in use it is
    // 3, so the gap is kept.
    for (uint32_t i = 0; i < 8; ++i)
        if (targets[i]) count = i + 1;
    gpu->OMSetRenderTargetsAndUnorderedAccessViews(count, targets, depth, 0, 0, nullptr, nullptr);
    for (Gpu::RenderTargetView* target : targets)
        if (target) target->Release();
    if (depth) depth->Release();
}

} // namespace

const WaveMesh& BackgroundWaveNode::GetWaveMesh()
{
    // Built at the first call, once even if several threads arrive together, and kept until the
    // program ends, so the reference can be held.
    static const WaveMesh mesh = BuildWaveMesh();
    return mesh;
}

uint32_t BackgroundWaveNode::PackNormal(const float normal[3])
{
    uint32_t packed = 0;
    for (int k = 0; k < 3; ++k) {
        // Maps -1..1 to 0..255 and drops the fraction, so 0 becomes 127. The normal (0, 1, 0)
        // gives the bytes 127, 255, 127 and packs to 0x7FFF7F, x in the lowest byte.
        const float scaled = (normal[k] * 0.5f + 0.5f) * 255.0f;
        const uint32_t byte = scaled <= 0.0f ? 0u : scaled >= 255.0f ? 255u : uint32_t(scaled);
        packed |= byte << (8 * k);
    }
    return packed;
}

void BackgroundWaveNode::GetSlice(uint32_t width, uint32_t k, uint32_t& x, uint32_t& sliceWidth)
{
    // The last slice takes the remainder: if there were 4 slices, a width of 1003 would give 250,
    // 250, 250 and 253. A frame with fewer pixels than slices gives s = 0, so every slice but the
    // last is empty.
    const uint32_t s = width / kSlices;
    x = k * s;
    sliceWidth = k + 1 == kSlices ? width - x : s;
}

std::vector<float> BackgroundWaveNode::GetSlabStarts(float z0, float z1)
{
    std::vector<float> starts;
    // An infinite or NaN bound has no usable range: the list stays empty and no slab is drawn.
    if (!std::isfinite(z0) || !std::isfinite(z1)) return starts;
    for (uint32_t k = 0;; ++k) {
        // Computed from k instead of adding up, so rounding errors do not build up from slab to
        // slab.
        const float z = z0 + float(k) * kSlabDepth;
        // Goes on until a start is a whole slab past z1, so a z1 right on a boundary is still
        // covered: with a depth of 10, the range 0 to 20 gives the starts 0, 10 and 20.
        if (!(z < z1 + kSlabDepth)) break;
        // The cap also bounds the loop when the range is huge. Starts rise from z0, so what is
        // dropped is the end with the highest z.
        if (k == kMaxSlabs) {
            TESS_LOG(Core::LogLevel::Warning, kBackgroundWaveSource, "slabs")
                << "the wave spans " << (z1 - z0) << " units of view depth: drawn in the first " << kMaxSlabs
                << " slabs";
            break;
        }
        starts.push_back(z);
    }
    return starts;
}

BackgroundWaveNode::BackgroundWaveNode()
{
    // Holds no vertices of its own; DrawTriangleGrid sets its counts before each use.
    m_triangleGeometry = new BaseGeometry();
    // The result is not needed here: Render calls this again and draws nothing until everything
    // exists.
    EnsureResources();
}

bool BackgroundWaveNode::EnsureResources()
{
    // Each part below is made only if it is missing, so a later call picks up where an incomplete
    // one stopped.
    if (m_meshGeometry && m_triangleBuffer && m_fullScreenTriangle) return true;
    if (!D3D11::RenderDevice::GetGpuDevice()) return false;
    const WaveMesh& mesh = GetWaveMesh();
    std::vector<float> positions(size_t(kVertexCount) * 3), normals(size_t(kVertexCount) * 3);
    for (uint32_t v = 0; v < kVertexCount; ++v)
        for (int k = 0; k < 3; ++k) {
            // The scaled positions feed both the mesh and the triangle buffer, so all modes show
            // the same size. Normals stay as they are, since a uniform scale does not turn them.
            positions[v * 3 + k] = mesh.m_vertices[v].m_position[k] * kScale;
            normals[v * 3 + k] = mesh.m_vertices[v].m_normal[k];
        }
    if (!m_meshGeometry) {
        m_meshGeometry = CreateTriangleMeshGeometry(positions.data(), kVertexCount, mesh.m_indices.data(),
                                                    uint32_t(mesh.m_indices.size()));
        auto* buffer = new D3D11::VertexBuffer();
        if (buffer->Create(uint32_t(normals.size() * sizeof(float)), false, normals.data())) {
            VertexStreamDesc desc;
            desc.m_element.SemanticName = "NORMAL";
            desc.m_element.SemanticIndex = 0;
            desc.m_element.Format = Gpu::FORMAT_R32G32B32_FLOAT;
            desc.m_element.AlignedByteOffset = 0;
            desc.m_stride = 12;
            m_meshGeometry->AddVertexStream(buffer, desc);
        }
        // Drops the local reference whether or not the stream was added.
        buffer->Release();
    }
    if (!m_triangleBuffer) {
        // Spells out the corners of every triangle, so that they can be fetched by triangle number
        // without an index buffer. Vertices shared in the mesh are therefore repeated here.
        std::vector<WaveTriangle> triangles(kTriangleCount);
        for (uint32_t t = 0; t < kTriangleCount; ++t)
            for (uint32_t c = 0; c < 3; ++c) {
                const uint32_t v = mesh.m_indices[t * 3 + c];
                WaveTriangle::Corner& corner = triangles[t].m_corners[c];
                for (int k = 0; k < 3; ++k) corner.m_position[k] = positions[v * 3 + k];
                corner.m_normal = PackNormal(mesh.m_vertices[v].m_normal);
            }
        m_triangleBuffer = new D3D11::StructuredBuffer();
        if (!m_triangleBuffer->Create(kTriangleCount, sizeof(WaveTriangle), false, false, triangles.data())) {
            m_triangleBuffer->Release();
            // Null again, so that the test at the top sees the buffer as missing and the next call
            // retries.
            m_triangleBuffer = nullptr;
        }
    }
    if (!m_fullScreenTriangle) m_fullScreenTriangle = CreateFullScreenTriangleGeometry();
    return m_meshGeometry && m_triangleBuffer && m_fullScreenTriangle;
}

BackgroundWaveNode::~BackgroundWaveNode()
{
    GiveBackWork();
    // Some of these are still null if there never was a device.
    for (BaseGeometry* geometry : {m_meshGeometry, m_triangleGeometry, m_fullScreenTriangle})
        if (geometry) geometry->Release();
    if (m_triangleBuffer) m_triangleBuffer->Release();
}

void BackgroundWaveNode::Render(Scenegraph::RenderContext* sceneContext, Scenegraph::BaseRenderManager* sceneManager)
{
    auto* context = static_cast<RenderContext*>(sceneContext);
    auto* manager = static_cast<RenderManager*>(sceneManager);
    if (!m_shader || !context || !manager || !EnsureResources()) return;
    context->m_world = m_worldMatrix;
    context->UpdateWorldMatrices();
    EffectRenderElement* element = manager->AddEffectRenderElement(context, m_meshGeometry, m_shader);
    if (!element) return;
    element->m_callback = &DrawCallback;
    // The element gets plain pointers to this node, so the node must live until the callback has
    // run.
    element->m_callbackUser = this;
    element->m_node = this;
}

bool BackgroundWaveNode::DrawCallback(void* user, EffectRenderElement*, RenderContext* context, RenderManager*,
                                      int32_t, BaseShader*)
{
    return user && context ? static_cast<BackgroundWaveNode*>(user)->DrawWave(context) : false;
}

void BackgroundWaveNode::GiveBackWork()
{
    // Also called when nothing is borrowed: by the destructor, and at the start of both modes that
    // borrow.
    GiveBack(m_workTarget);
    GiveBack(m_workBufferA);
    GiveBack(m_workBufferB);
}

bool BackgroundWaveNode::Select(const char* technique)
{
    // False when the effect has no such technique; callers then skip that draw instead of drawing
    // with the one selected before.
    D3D11::ShaderTechnique* selected = m_shader->GetTechnique(technique);
    return selected && m_shader->SetTechnique(selected);
}

void BackgroundWaveNode::DrawMesh(RenderContext* context) { m_meshGeometry->Render(context, m_shader); }

void BackgroundWaveNode::DrawBackground(RenderContext* context)
{
    if (m_fullScreenTriangle) m_fullScreenTriangle->Render(context, m_shader);
}

// Returns false on every path, drawn or not, so the result says nothing about success.
bool BackgroundWaveNode::DrawWave(RenderContext* context)
{
    if (!m_shader || !m_meshGeometry) return false;
    m_shader->SetTexture("BACKGROUNDTEXTURE", m_backgroundTexture);
    m_shader->SetStructuredBuffer("TRIANGLEBUFFER", m_triangleBuffer);
    uint32_t width = context->m_frameWidth, height = context->m_frameHeight;
    // A context without a frame size falls back on the device's current viewport, with fractions
    // cut off. If there is no device either, the size stays 0 and the slice and grid modes return
    // early.
    if ((width == 0 || height == 0) && D3D11::RenderDevice::GetInstance()) {
        const Gpu::Viewport& viewport = D3D11::RenderDevice::GetInstance()->GetViewport();
        width = uint32_t(viewport.Width);
        height = uint32_t(viewport.Height);
    }
    switch (m_mode) {
    case 4:
        if (Select("RenderGeometry")) DrawMesh(context);
        break;
    case 1:
        if (Select("RenderBackground")) DrawBackground(context);
        // The same mesh is drawn three times on top of the background. The list gives the drawing
        // order, and each pass lands on the results of those before it.
        for (const char* technique : {"RenderDepthGeometry", "RenderBackGeometry", "RenderFrontGeometry"})
            if (Select(technique)) DrawMesh(context);
        break;
    case 3:
        DrawSlabs(context);
        break;
    case 0:
        DrawSlices(context, width, height);
        break;
    case 2:
        DrawTriangleGrid(context, width, height);
        break;
    default:
        break;
    }
    return false;
}

void BackgroundWaveNode::DrawSlabs(RenderContext* context)
{
    float bounds[6];
    m_meshGeometry->GetBounds(bounds);
    const Core::Matrix44& m = context->m_worldView;
    // Start values beyond either end, so that the first corner replaces both.
    float z0 = 3.4e38f, z1 = -3.4e38f;
    for (int corner = 0; corner < 8; ++corner) {
        // The bits of the corner number choose between minimum (0 to 2) and maximum (3 to 5) per
        // axis: corner 5, binary 101, takes the largest x, the smallest y and the largest z.
        const float x = bounds[(corner & 1) ? 3 : 0], y = bounds[(corner & 2) ? 4 : 1], z = bounds[(corner & 4) ? 5 : 2];
        // Only the view-space z is needed: the point as a row vector times the matrix's third
        // column, plus the translation. The box encloses the mesh, so the range covers it in any
        // rotation.
        const float viewZ = x * m.m[0][2] + y * m.m[1][2] + z * m.m[2][2] + m.m[3][2];
        z0 = std::min(z0, viewZ);
        z1 = std::max(z1, viewZ);
    }
    if (Select("RenderBackground")) DrawBackground(context);
    if (!Select("RenderDepthPeelGeometry")) return;
    // The same mesh is drawn once per slab, from the lowest view depth upwards, with ZBOUNDS
    // telling the shader which part to keep. More depth therefore costs more full draws.
    for (float z : GetSlabStarts(z0, z1)) {
        const float range[2] = {z, z + kSlabDepth};
        if (D3D11::ShaderParam* p = m_shader->GetVariableBySemantic("ZBOUNDS")) p->SetFloat2(range);
        DrawMesh(context);
    }
}

void BackgroundWaveNode::DrawSlices(RenderContext* context, uint32_t width, uint32_t height)
{
    // The work members are shared with the grid mode, so anything still held goes back before they
    // are overwritten.
    GiveBackWork();
    D3D11::RenderDevice* device = D3D11::RenderDevice::GetInstance();
    D3D11::RenderTargetCache* cache = device ? device->GetRenderTargetCache() : nullptr;
    if (!cache || width == 0 || height == 0) return;
    // Sized for the widest slice: the last one takes the rest.
    uint32_t x = 0, widest = 0;
    GetSlice(width, kSlices - 1, x, widest);
    widest = std::max(widest, width / kSlices);
    m_workTarget = cache->GetRenderTarget(int32_t(width), int32_t(height), Gpu::FORMAT_R8G8B8A8_UNORM, 1);
    // Room for kSamplesPerPixel records per pixel of one slice, not of the whole frame: cutting
    // the frame into slices keeps this buffer small.
    m_workBufferA = cache->GetStructuredBuffer(kSamplesPerPixel * widest * height, 12, false, true);
    // One 4-byte entry per pixel of the widest slice: 480 x 1080 pixels would need 518,400
    // entries, or 2,073,600 bytes.
    m_workBufferB = cache->GetStructuredBuffer(widest * height, 4, false, false);
    // The mode needs all three; whichever were obtained go back.
    if (!m_workTarget || !m_workBufferA || !m_workBufferB) {
        TESS_LOG(Core::LogLevel::Warning, kBackgroundWaveSource, "work") << "no work buffers for the transparent wave";
        GiveBackWork();
        return;
    }
    for (uint32_t k = 0; k < kSlices; ++k) {
        uint32_t sliceX = 0, sliceWidth = 0;
        GetSlice(width, k, sliceX, sliceWidth);
        if (sliceWidth == 0) continue;
        // Every slice uses the same two buffers, so the entries and the counter are set back
        // first. Otherwise a slice would start from its predecessor's samples.
        m_workBufferB->ClearUnorderedAccessView(0xFFFFFFFFu);
        m_workBufferA->ResetCounter();
        m_shader->SetInt("SLICEWIDTH", int32_t(sliceWidth));
        m_shader->SetInt("SLICEX", int32_t(sliceX));
        BindForWriting(m_shader, "RWOITSAMPLEBUFFER", "OITSAMPLEBUFFER", m_workBufferA);
        BindForWriting(m_shader, "RWOITLISTBUFFER", "OITLISTBUFFER", m_workBufferB);
        m_workTarget->Clear(0, 0, 0, 0);
        // The colours drawn here are not read afterwards: what the pass passes on to the composite
        // lies in the two buffers.
        D3D11::RenderTarget* target = m_workTarget;
        device->PushRenderTargets(&target, 1, nullptr, false);
        // Keeps the mesh to the columns of this slice, since the buffers hold no room for the rest
        // of the frame.
        SetScissor(sliceX, sliceX + sliceWidth, height);
        if (Select("RenderOIT")) DrawMesh(context);
        device->PopRenderTargets();
        // Must come before the buffers are bound for reading: Direct3D 11 does not let a resource
        // be a shader input while it is still bound for output, and sets the input to null.
        EndPixelWrites();
        BindForReading(m_shader, "RWOITSAMPLEBUFFER", "OITSAMPLEBUFFER", m_workBufferA);
        BindForReading(m_shader, "RWOITLISTBUFFER", "OITLISTBUFFER", m_workBufferB);
        // Set again after the pop, so that the full-screen composite touches this slice alone and
        // does not blend over its neighbours.
        SetScissor(sliceX, sliceX + sliceWidth, height);
        if (Select("CompositeOIT")) DrawBackground(context);
        device->SetViewportRect(0, 0, width, height);
    }
    // The rectangle stays on the device after this function; left at the last slice, it would clip
    // later draws that use scissoring.
    SetScissor(0, width, height);
    // Unbound before the buffers go back to the cache, where the next borrower may want to write
    // them.
    SetResource(m_shader, "OITSAMPLEBUFFER", nullptr);
    SetResource(m_shader, "OITLISTBUFFER", nullptr);
    GiveBackWork();
}

void BackgroundWaveNode::DrawTriangleGrid(RenderContext* context, uint32_t width, uint32_t height)
{
    GiveBackWork();
    D3D11::RenderDevice* device = D3D11::RenderDevice::GetInstance();
    D3D11::RenderTargetCache* cache = device ? device->GetRenderTargetCache() : nullptr;
    if (!cache || width == 0 || height == 0 || !m_triangleBuffer) return;
    // One cell per 8 x 8 pixels; a frame narrower than a cell still has one.
    const uint32_t gridWidth = std::max(1u, uint32_t(float(width) * 0.125f));
    // 1920 x 1080 gives 240 x 135 cells. The fraction is dropped, so a height of 1083 also gives
    // 135 rows.
    const uint32_t gridHeight = std::max(1u, uint32_t(float(height) * 0.125f));
    // Taken from the buffer, so the draw covers exactly the triangles stored in it.
    m_triangleGeometry->m_vertexCount = 3 * m_triangleBuffer->GetElementCount();
    m_triangleGeometry->m_primitiveCount = m_triangleBuffer->GetElementCount();
    // One pixel per grid cell, so that rasterizing a triangle into this target visits cells
    // instead of screen pixels.
    m_workTarget = cache->GetRenderTarget(int32_t(gridWidth), int32_t(gridHeight), Gpu::FORMAT_R8G8B8A8_UNORM, 1);
    // A fixed number of records for the whole grid, whatever the frame size, unlike the sample
    // buffer of the slice mode.
    m_workBufferA = cache->GetStructuredBuffer(kTriangleListNodes, 8, false, true);
    // One entry per cell: 240 x 135 cells make 32,400 entries of 4 bytes.
    m_workBufferB = cache->GetStructuredBuffer(gridWidth * gridHeight, 4, false, false);
    if (!m_workTarget || !m_workBufferA || !m_workBufferB) {
        TESS_LOG(Core::LogLevel::Warning, kBackgroundWaveSource, "work") << "no work buffers for the traced wave";
        GiveBackWork();
        return;
    }
    // Buffers from the cache may carry the contents of an earlier use, so both are cleared and the
    // counter set back before the triangles are entered.
    m_workBufferA->ClearUnorderedAccessView(0);
    m_workBufferA->ResetCounter();
    m_workBufferB->ClearUnorderedAccessView(0xFFFFFFFFu);
    BindForWriting(m_shader, "RWTRIANGLELINKEDLISTBUFFER", "TRIANGLELINKEDLISTBUFFER", m_workBufferA);
    BindForWriting(m_shader, "RWTRIANGLEGRIDBUFFER", "TRIANGLEGRIDBUFFER", m_workBufferB);
    SetUInt(m_shader, "TRIANGLEGRIDWIDTH", gridWidth);
    SetUInt(m_shader, "TRIANGLEGRIDHEIGHT", gridHeight);
    m_workTarget->Clear(0, 0, 0, 0);
    D3D11::RenderTarget* target = m_workTarget;
    device->PushRenderTargets(&target, 1, nullptr, false);
    // Three corners per triangle, fetched from the triangle buffer.
    if (Select("RenderTriangles")) m_triangleGeometry->Render(context, m_shader);
    device->PopRenderTargets();
    // As in the slice mode, the buffers must leave the output stage before the tracing pass can
    // read them.
    EndPixelWrites();
    BindForReading(m_shader, "RWTRIANGLELINKEDLISTBUFFER", "TRIANGLELINKEDLISTBUFFER", m_workBufferA);
    BindForReading(m_shader, "RWTRIANGLEGRIDBUFFER", "TRIANGLEGRIDBUFFER", m_workBufferB);
    // Runs once the pop has taken the small grid target off, so the full-screen triangle goes to
    // the targets that were bound before.
    if (Select("TraceTriangles")) DrawBackground(context);
    // The shader must not keep views of buffers that are about to be lent out again.
    SetResource(m_shader, "TRIANGLELINKEDLISTBUFFER", nullptr);
    SetResource(m_shader, "TRIANGLEGRIDBUFFER", nullptr);
    GiveBackWork();
}

} // namespace Tessarine::Fwd
