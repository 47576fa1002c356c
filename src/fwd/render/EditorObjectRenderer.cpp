/*
 * Draws the editor's helper shapes, line lists and manipulator parts, and tells whether the mouse
 * is over a part. Shaders, primitives and part meshes are shared through process-wide slots, while
 * the line buffers belong to one renderer because their contents are rewritten. Primitives and
 * lines go through DrawPrimitive with the editor effect; parts go through DrawPart with a shader
 * permutation chosen per draw. Both change the context's matrices and viewport for each view, then
 * restore view state and unbind the geometry. HitTestPart works on the CPU copy of the same mesh
 * that DrawPart renders.
 */
#include "fwd/render/EditorObjectRenderer.h"

#include "d3d11/DepthStencil.h"
#include "d3d11/RenderDevice.h"
#include "d3d11/ShaderParam.h"
#include "d3d11/Texture.h"
#include "d3d11/VertexBuffer.h"
#include "fwd/familybase/BaseGeometry.h"
#include "fwd/render/BaseShader.h"
#include "fwd/render/EditorManipulatorMeshes.h"
#include "fwd/EmbeddedEffects.h"
#include "fwd/familybase/PrimitiveGeometry.h"
#include "fwd/render/ProcessShared.h"
#include "fwd/render/RenderContext.h"
#include "fwd/render/RenderLayer.h"
#include "fwd/render/RenderManager.h"
#include "fwd/render/Shader.h"
#include "platform/gpu/Context.h"
#include "platform/gpu/SavedViewports.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

namespace Tessarine::Fwd {

namespace Gpu = Platform::Gpu;

// The manipulator meshes of every part id, with their GPU geometry.
struct EditorObjectRenderer::SharedParts : Core::RefCounter {
    struct Part {
        ManipulatorMesh mesh;
        // Null marks an id that has no mesh or whose geometry could not be made; GetPartMesh tests
        // this and not the mesh.
        BaseGeometry* geometry = nullptr;
    };
    SharedParts()
    {
        // The part id is the array index, so ids without a shape keep an empty entry.
        for (int32_t id = 0; id < kPartCount; ++id) {
            Part& part = m_parts[id];
            if (!BuildManipulatorMesh(id, part.mesh)) continue;
            part.geometry = CreateTriangleMeshGeometry(part.mesh.m_positions.data(),
                                                       uint32_t(part.mesh.m_positions.size() / 3),
                                                       part.mesh.m_indices.data(),
                                                       uint32_t(part.mesh.m_indices.size()));
        }
    }
    // The parts own their geometries, so this runs when the last reference to the shared set goes.
    ~SharedParts() override
    {
        for (Part& part : m_parts)
            if (part.geometry) part.geometry->Release();
    }
    Part m_parts[kPartCount];
};

namespace {

// Two end points per line; this is the capacity of both line buffers.
constexpr int32_t kLineVertices = 2 * EditorObjectRenderer::kLinesPerBatch;

// Indexed by primitive kind, in step with m_primitives. TakeShared fills these slots and
// ReleaseShared gives them up.
BaseGeometry* g_primitives[EditorObjectRenderer::kPrimitiveCount] = {};
BaseShader* g_editorShader = nullptr;
Shader* g_gizmoShader = nullptr;
EditorObjectRenderer::SharedParts* g_parts = nullptr;

// Makes the unit shape for a slot. A kind without a case gives null, which DrawPrimitive takes as
// nothing to draw.
BaseGeometry* MakePrimitive(int32_t kind)
{
    switch (kind) {
    case EditorObjectRenderer::kCone: return CreateCylinderGeometry(16, true, 1.0f, false, 0.0f, 1, 1.0f);
    case EditorObjectRenderer::kBox: return CreateBoxGeometry(false, false, 1.0f, false, 1.0f, 1.0f);
    case EditorObjectRenderer::kBoxOutline: return CreateBoxLinesGeometry();
    case EditorObjectRenderer::kCircle: return CreateCircleLinesGeometry(64);
    // The arrow: a cone along +Z from the origin to 1.
    case EditorObjectRenderer::kArrow: return CreateCylinderGeometry(16, true, 0.25f, false, 0.0f, 2, 0.5f);
    case EditorObjectRenderer::kGridLines: return CreateGridLinesGeometry(10, 10, kPlaneXZ);
    case EditorObjectRenderer::kQuad: return CreateQuadGeometry(false, false, false);
    case EditorObjectRenderer::kSphereOutline: return CreateSphereLinesGeometry(64, 3);
    case EditorObjectRenderer::kCylinderOutline: return CreateCylinderLinesGeometry(32);
    case EditorObjectRenderer::kFrustumOutline: return CreatePyramidLinesGeometry();
    default: return nullptr;
    }
}

// Builds an empty line list with room for one batch, which DrawLines refills. The stream order
// matters: DrawLines writes positions to stream 0 and colours to stream 1.
BaseGeometry* MakeLineGeometry()
{
    auto* geometry = new BaseGeometry();
    struct Stream {
        const char* semantic;
        Gpu::Format format;
        uint32_t stride;
    };
    for (const Stream& s : {Stream{"POSITION", Gpu::FORMAT_R32G32B32_FLOAT, 12},
                            Stream{"TEXCOORD", Gpu::FORMAT_R32G32B32A32_FLOAT, 16}}) {
        auto* buffer = new D3D11::VertexBuffer();
        // When a buffer fails, the half-built geometry is dropped as well. The renderer's
        // m_lineGeometry then stays null, so the next DrawLines tries again.
        if (!buffer->Create(uint32_t(kLineVertices) * s.stride, true, nullptr)) {
            buffer->Release();
            geometry->Release();
            return nullptr;
        }
        VertexStreamDesc desc;
        desc.m_element.SemanticName = s.semantic;
        desc.m_element.SemanticIndex = 0;
        desc.m_element.Format = s.format;
        desc.m_element.AlignedByteOffset = 0;
        desc.m_stride = s.stride;
        geometry->AddVertexStream(buffer, desc);
        // Drops the creating reference; from here the buffer lives through the geometry's stream,
        // which DrawLines reads it back from.
        buffer->Release();
    }
    geometry->m_topology = Gpu::PRIMITIVE_TOPOLOGY_LINELIST;
    // Fixed bounds that do not follow the lines written later.
    const float lo[3] = {-1, -1, -1}, hi[3] = {1, 1, 1};
    geometry->SetBounds(lo, hi);
    return geometry;
}

// False for a missing buffer or a failed lock. The size is not checked against the buffer, so the
// caller must keep within one batch.
bool Write(D3D11::VertexBuffer* buffer, const float* data, size_t bytes)
{
    void* target = buffer ? buffer->Lock() : nullptr;
    if (!target) return false;
    std::memcpy(target, data, bytes);
    buffer->Unlock();
    return true;
}

// Does nothing when the shader has no parameter with this semantic.
void EditorSetFloat2(BaseShader* shader, const char* semantic, float x, float y)
{
    const float v[2] = {x, y};
    if (D3D11::ShaderParam* p = shader->GetVariableBySemantic(semantic)) p->SetFloat2(v);
}

// The shared buffers and layouts stay bound to nothing once drawn, so that
// the last renderer can free them.
void UnbindGeometry(Gpu::Context* gpu)
{
    // Two slots cover the position and colour streams of the line geometry.
    Gpu::Buffer* const none[2] = {nullptr, nullptr};
    const uint32_t zero[2] = {0, 0};
    gpu->IASetVertexBuffers(0, 2, none, zero, zero);
    gpu->IASetIndexBuffer(nullptr, Gpu::FORMAT_R32_UINT, 0);
    gpu->IASetInputLayout(nullptr);
}

// Distance from p to the segment a-b.
float SegmentDistance(const float p[2], const float a[2], const float b[2])
{
    const float dx = b[0] - a[0], dy = b[1] - a[1];
    const float length2 = dx * dx + dy * dy;
    // Position of the nearest point along the segment, clamped to its ends. With a = (0, 0), b =
    // (2, 0) and p = (3, 1), t is 6 / 4 = 1.5, clamped to 1, and the distance is that to b, about
    // 1.41. A segment of no length uses t = 0, the distance to a.
    float t = length2 > 0 ? ((p[0] - a[0]) * dx + (p[1] - a[1]) * dy) / length2 : 0.0f;
    t = std::clamp(t, 0.0f, 1.0f);
    const float ex = a[0] + t * dx - p[0], ey = a[1] + t * dy - p[1];
    return std::sqrt(ex * ex + ey * ey);
}

// Accepts both windings, so triangles facing away count too. A point on an edge gives a zero and
// is outside. A triangle seen edge-on has no inside, since its three values add up to zero and
// cannot share a sign.
bool StrictlyInside(const float p[2], const float a[2], const float b[2], const float c[2])
{
    auto side = [&](const float* u, const float* v) {
        return (v[0] - u[0]) * (p[1] - u[1]) - (v[1] - u[1]) * (p[0] - u[0]);
    };
    const float d0 = side(a, b), d1 = side(b, c), d2 = side(c, a);
    return (d0 > 0 && d1 > 0 && d2 > 0) || (d0 < 0 && d1 < 0 && d2 < 0);
}

} // namespace

EditorObjectRenderer::EditorObjectRenderer() { TakeSharedResources(); }

void EditorObjectRenderer::TakeSharedResources()
{
    // A renderer made before the device takes them when it first draws.
    if (m_sharedTaken || !D3D11::RenderDevice::GetInstance()) return;
    // Set before the takes, so they happen once per renderer, and a resource that failed stays
    // null.
    m_sharedTaken = true;
    m_editorShader =
        TakeShared(g_editorShader, [] { return BaseShader::CreateFromEmbedded("EditorObjectShader.fx").Detach(); });
    // The gizmo shader is compiled in permutations. DrawPart passes 1 or 0 for the custom define
    // to choose between the variants with and without scene depth.
    m_gizmoShader = TakeShared(g_gizmoShader, []() -> Shader* {
        const EmbeddedEffect* source = FindEmbeddedEffect("EditorManipulatorShader.fx");
        if (!source) return nullptr;
        auto* shader = new Shader(source->m_data, source->m_size);
        shader->m_customDefineNames = {"USE_DEPTH"};
        return shader;
    });
    m_parts = TakeShared(g_parts, [] { return new SharedParts(); });
    for (int32_t kind = 0; kind < kPrimitiveCount; ++kind)
        m_primitives[kind] = TakeShared(g_primitives[kind], [kind] { return MakePrimitive(kind); });
}

EditorObjectRenderer::~EditorObjectRenderer()
{
    // Each member is paired with the slot it came from in TakeSharedResources.
    ReleaseShared(m_editorShader, g_editorShader);
    ReleaseShared(m_gizmoShader, g_gizmoShader);
    ReleaseShared(m_parts, g_parts);
    for (int32_t kind = 0; kind < kPrimitiveCount; ++kind) ReleaseShared(m_primitives[kind], g_primitives[kind]);
    // The line geometry has no shared slot, so this renderer releases it directly.
    if (m_lineGeometry) m_lineGeometry->Release();
}

// Null before the shared resources are taken, for an id out of range and for a part without
// geometry. The mesh lies inside the shared parts, so the pointer must not be kept beyond this
// renderer's life.
const ManipulatorMesh* EditorObjectRenderer::GetPartMesh(int32_t part) const
{
    if (!m_parts || part < 0 || part >= kPartCount || !m_parts->m_parts[part].geometry) return nullptr;
    return &m_parts->m_parts[part].mesh;
}

// Common path of the primitives and the line batches. The technique name selects the look, and the
// draw count grows by one per view.
void EditorObjectRenderer::DrawPrimitive(RenderContext* context, BaseGeometry* geometry, const Matrix44& matrix,
                                         const float* colour, const char* technique)
{
    D3D11::RenderDevice* device = D3D11::RenderDevice::GetInstance();
    // The geometry argument was already read by the caller, so this call cannot supply a missing
    // one. Callers that pass a shared primitive must take the resources themselves first.
    TakeSharedResources();
    if (!context || !geometry || !m_editorShader || !device) return;
    // The world matrix stays set in the context after the draw; the projection is the part that is
    // restored.
    context->m_world = matrix;
    context->UpdateWorldProducts();
    RenderManager* manager = context->GetRenderManager();
    D3D11::DepthStencil* depth = nullptr;
    if (manager && manager->GetRenderLayerCount() > 0)
        depth = manager->GetRenderLayer(0)->GetDepthStencil(context);

    // A null colour draws in white.
    if (D3D11::ShaderParam* p = m_editorShader->GetVariableBySemantic("CONECOLOUR")) {
        const float white[4] = {1, 1, 1, 1};
        p->SetFloat4(colour ? colour : white);
    }
    if (!m_editorShader->SetTechnique(m_editorShader->GetTechnique(technique))) return;

    const MultiViewState& views = context->m_activeViewState;
    // A single active view also takes this path, with its own viewport and transform.
    if (views.m_viewCount > 0) {
        Gpu::Context* gpu = device->GetContext();
        const Matrix44 projection = context->m_projection;
        // Every viewport the caller bound comes back when the views are drawn.
        const Gpu::SavedViewports kept(gpu);
        const Gpu::Viewport& saved = kept.First();
        // Depth pixels per viewport pixel: a depth 3840 wide under a viewport 1920 wide gives 2.
        // The size test keeps zero out of the division.
        if (depth && saved.Width > 0 && saved.Height > 0)
            EditorSetFloat2(m_editorShader, "MVSCALE", float(depth->GetWidth()) / saved.Width,
                      float(depth->GetHeight()) / saved.Height);
        const int32_t n = std::min(views.m_viewCount, int32_t(MultiViewState::kMaxViews));
        for (int32_t v = 0; v < n; ++v) {
            const MultiViewState::Viewport& source = views.m_viewports[v];
            // Start of the view in pixels, from its own width: for views 960 wide the offsets are
            // 0 and 960.
            EditorSetFloat2(m_editorShader, "MVOFFSET", float(int32_t(source.m_width) * v), 0.0f);
            Gpu::Viewport viewport;
            // The view's own rectangle and depth range are used as stored, not a share of the
            // caller's viewport as in DrawPart.
            viewport.TopLeftX = source.m_x;
            viewport.TopLeftY = source.m_y;
            viewport.Width = source.m_width;
            viewport.Height = source.m_height;
            viewport.MinDepth = source.m_minDepth;
            viewport.MaxDepth = source.m_maxDepth;
            gpu->RSSetViewports(1, &viewport);
            // The per-view transform goes into the projection and leaves the camera's view matrix
            // alone. View matrices are refreshed before the world products, and both before
            // Render, so the draw does not use the previous view's matrices.
            context->m_projection = views.m_viewTransforms[v] * views.m_projections[v];
            context->UpdateViewMatrices();
            context->UpdateWorldProducts();
            geometry->Render(context, m_editorShader);
            ++m_drawCount;
        }
        // The derived matrices are recomputed too, or later draws would still see the last view's
        // projection.
        context->m_projection = projection;
        context->UpdateViewMatrices();
        context->UpdateWorldProducts();
    } else {
        EditorSetFloat2(m_editorShader, "MVSCALE", 1.0f, 1.0f);
        EditorSetFloat2(m_editorShader, "MVOFFSET", 0.0f, 0.0f);
        geometry->Render(context, m_editorShader);
        ++m_drawCount;
    }
    UnbindGeometry(device->GetContext());
}

// Defines one public draw method per shape. The resources are taken before m_primitives is
// indexed; otherwise the first draw of a renderer made before the device would pass null.
#define TESS_EDITOR_PRIMITIVE(Name, kind, technique)                                                                \
    void EditorObjectRenderer::Name(Scenegraph::RenderContext* context, const Matrix44& matrix, const float* colour) \
    {                                                                                                               \
        TakeSharedResources();                                                                                      \
        DrawPrimitive(static_cast<RenderContext*>(context), m_primitives[kind], matrix, colour, technique);         \
    }
// DrawQuad and DrawGridPlane share the same quad and differ in technique alone.
TESS_EDITOR_PRIMITIVE(DrawCone, kCone, "RenderSolid")
TESS_EDITOR_PRIMITIVE(DrawBox, kBox, "RenderSolid")
TESS_EDITOR_PRIMITIVE(DrawBoxOutline, kBoxOutline, "RenderSolid")
TESS_EDITOR_PRIMITIVE(DrawCircle, kCircle, "RenderSolid")
TESS_EDITOR_PRIMITIVE(DrawArrow, kArrow, "RenderSolid")
TESS_EDITOR_PRIMITIVE(DrawGridLines, kGridLines, "RenderSolid")
TESS_EDITOR_PRIMITIVE(DrawQuad, kQuad, "RenderSolid")
TESS_EDITOR_PRIMITIVE(DrawGridPlane, kQuad, "RenderGridPlane")
TESS_EDITOR_PRIMITIVE(DrawSphereOutline, kSphereOutline, "RenderSolid")
TESS_EDITOR_PRIMITIVE(DrawCylinderOutline, kCylinderOutline, "RenderSolid")
TESS_EDITOR_PRIMITIVE(DrawFrustumOutline, kFrustumOutline, "RenderSolid")
#undef TESS_EDITOR_PRIMITIVE

void EditorObjectRenderer::DrawLines(Scenegraph::RenderContext* context, const Matrix44& matrix,
                                     const float* positions, const float* colours, int32_t lineCount)
{
    // Comes before the checks because m_editorShader may still be null on the first draw.
    TakeSharedResources();
    if (!context || !positions || !colours || lineCount <= 0 || !m_editorShader) return;
    // Made on first use and kept for later calls.
    if (!m_lineGeometry) m_lineGeometry = MakeLineGeometry();
    if (!m_lineGeometry || m_lineGeometry->m_streams.GetCount() < 2) return;
    D3D11::VertexBuffer* positionBuffer = m_lineGeometry->m_streams[0].m_buffer;
    D3D11::VertexBuffer* colourBuffer = m_lineGeometry->m_streams[1].m_buffer;
    const float white[4] = {1, 1, 1, 1};
    // The buffers hold one batch; longer lists are drawn batch by batch.
    for (int32_t first = 0; first < lineCount; first += kLinesPerBatch) {
        // The last batch takes what is left: a list one line longer than a batch gives a full pass
        // and then n = 1.
        const int32_t n = std::min(kLinesPerBatch, lineCount - first);
        // A line has two positions of 3 floats (6 floats, 24 bytes) and two colours of 4 floats (8
        // floats, 32 bytes). The offsets count floats and the sizes count bytes. A failed write
        // ends the call, but batches already drawn stay drawn.
        if (!Write(positionBuffer, positions + size_t(first) * 6, size_t(n) * 24) ||
            !Write(colourBuffer, colours + size_t(first) * 8, size_t(n) * 32))
            return;
        // The counts shrink with the batch, so lines left in the buffers by a longer one are not
        // drawn again.
        m_lineGeometry->m_vertexCount = uint32_t(2 * n);
        m_lineGeometry->m_primitiveCount = uint32_t(n);
        // White is passed as the effect's colour; the lines' own colours come from the second
        // stream.
        DrawPrimitive(static_cast<RenderContext*>(context), m_lineGeometry, matrix, white, "RenderLines");
    }
}

void EditorObjectRenderer::DrawPart(Scenegraph::RenderContext* baseContext, const Matrix44& matrix, int32_t part,
                                    bool highlighted, int32_t flags)
{
    D3D11::RenderDevice* device = D3D11::RenderDevice::GetInstance();
    TakeSharedResources();
    auto* context = static_cast<RenderContext*>(baseContext);
    const ManipulatorMesh* mesh = GetPartMesh(part);
    // These exits come before the context is changed, so there is nothing to restore.
    if (!mesh || !m_gizmoShader || !context || !device) return;
    BaseGeometry* geometry = m_parts->m_parts[part].geometry;
    RenderManager* manager = context->GetRenderManager();
    D3D11::DepthStencil* depth = nullptr;
    if (manager && manager->GetRenderLayerCount() > 0) {
        D3D11::DepthStencil* layerDepth = manager->GetRenderLayer(0)->GetDepthStencil(context);
        if (layerDepth && layerDepth->GetSampleCount() > 1 && layerDepth->GetTexture() &&
            layerDepth->GetTexture()->GetMultisampleView())
            depth = layerDepth;
    }
    // The scene's depth replaces the depth test unless the flags turn it off.
    const bool useDepth = depth && (flags & 0xFF) == 0;

    const float highlight[4] = {1.0f, 1.0f, 0.8f, 1.0f};
    // The caller's material is set aside so that the part is drawn from a reset state with just
    // its colour, or the highlight colour, filled in.
    const MaterialShadingState savedMaterial = context->m_materialState;
    context->m_materialState.Reset();
    std::copy(highlighted ? highlight : mesh->m_colour, (highlighted ? highlight : mesh->m_colour) + 4,
              context->m_materialState.m_colour);
    context->m_world = matrix;

    Gpu::Context* gpu = device->GetContext();
    // Every viewport the caller bound comes back after the views.
    const Gpu::SavedViewports kept(gpu);
    const Gpu::Viewport& saved = kept.First();
    const Matrix44 savedView = context->m_view, savedProjection = context->m_projection;
    const MultiViewState& views = context->m_activeViewState;
    // At least 1, so a frame without views still runs the loop once with the caller's projection
    // and viewport.
    const int32_t viewCount = std::clamp(views.m_viewCount, 1, int32_t(MultiViewState::kMaxViews));
    for (int32_t v = 0; v < viewCount; ++v) {
        Gpu::Viewport viewport = saved;
        if (views.m_viewCount > 1) {
            // Each view's transform follows the camera's view, as every
            // multi-view draw of the frame takes it.
            context->m_projection = views.m_viewTransforms[v] * views.m_projections[v];
            // The caller's viewport is shared out evenly from its own left edge: x = 100 and width
            // 1200 with two views gives 600 at x = 100 and 600 at x = 700.
            viewport.Width = saved.Width / float(viewCount);
            viewport.TopLeftX = saved.TopLeftX + float(v) * viewport.Width;
        }
        context->UpdateViewMatrices();
        context->UpdateWorldProducts();
        gpu->RSSetViewports(1, &viewport);
        ShaderPermutation* permutation =
            m_gizmoShader->GetPermutationForDraw(context, manager, false, false, false, 0, 0, 0, useDepth ? 1u : 0u,
                                                 false, false, false, false, false, false);
        D3D11::ShaderTechnique* technique = permutation ? permutation->GetTechniqueForPass(0) : nullptr;
        BaseShader* shader = permutation ? permutation->m_shader.Get() : nullptr;
        // A missing permutation or technique skips this view's draw but not the loop, so the
        // restoring code below still runs.
        if (shader && technique && shader->SetTechnique(technique)) {
            if (D3D11::ShaderParam* p = shader->GetVariableBySemantic("MATERIALCOLOUR"))
                p->SetFloat4(context->m_materialState.m_colour);
            if (useDepth) {
                if (D3D11::ShaderParam* p = shader->GetVariableBySemantic("DEPTHBUFFERMS"))
                    p->SetShaderResourceView(depth->GetTexture()->GetMultisampleView());
                // Scaled by the whole saved viewport, not the view's share of it. An empty
                // viewport falls back to 1 to avoid dividing by zero.
                EditorSetFloat2(shader, "MVSCALE", saved.Width > 0 ? float(depth->GetWidth()) / saved.Width : 1.0f,
                          saved.Height > 0 ? float(depth->GetHeight()) / saved.Height : 1.0f);
                // Start of this view in whole pixels, counted from the first view: 0 and 600 for
                // views 600 wide.
                EditorSetFloat2(shader, "MVOFFSET", float(int32_t(viewport.Width) * v), 0.0f);
            }
            geometry->Render(context, shader);
            ++m_drawCount;
            // The shader is shared and outlives the frame, so its parameter must not keep pointing
            // at this layer's depth.
            if (useDepth)
                if (D3D11::ShaderParam* p = shader->GetVariableBySemantic("DEPTHBUFFERMS"))
                    p->SetShaderResourceView(nullptr);
        }
    }
    // View and projection go back before the updates, which derive the other matrices from them.
    // The viewports return when kept leaves scope, and the world matrix stays set to the part's.
    context->m_view = savedView;
    context->m_projection = savedProjection;
    context->UpdateViewMatrices();
    context->UpdateWorldProducts();
    context->m_materialState = savedMaterial;
    UnbindGeometry(gpu);
}

// Tests the mouse against the part's triangles after projecting them to the screen. The mouse must
// be in the same space as the projected points, normalised device coordinates from -1 to 1. The
// first hit ends the search and no distance is returned, so choosing between overlapping parts is
// up to the caller. The last argument has no effect.
bool EditorObjectRenderer::HitTestPart(Scenegraph::RenderContext* context, const Vector2& mouse,
                                       const Matrix44& matrix, int32_t part, int32_t)
{
    TakeSharedResources();
    const ManipulatorMesh* mesh = GetPartMesh(part);
    if (!mesh || !context || mesh->m_indices.size() < 3) return false;
    // Row vectors are used: a point is multiplied from the left and the translation is in row 3,
    // so the order is world, view, projection.
    const Matrix44 M = matrix * context->m_view * context->m_projection;
    const float point[2] = {mouse.x, mouse.y};
    auto project = [&](uint32_t index, float out[2]) {
        const float* p = &mesh->m_positions[size_t(index) * 3];
        float r[4];
        for (int c = 0; c < 4; ++c) r[c] = p[0] * M.m[0][c] + p[1] * M.m[1][c] + p[2] * M.m[2][c] + M.m[3][c];
        // Perspective divide, which brings x and y to the mouse's space.
        out[0] = r[0] / r[3];
        out[1] = r[1] / r[3];
    };
    for (size_t t = 0; t + 2 < mesh->m_indices.size(); t += 3) {
        float a[2], b[2], c[2];
        project(mesh->m_indices[t], a);
        project(mesh->m_indices[t + 1], b);
        project(mesh->m_indices[t + 2], c);
        if (StrictlyInside(point, a, b, c)) return true;
        // Widens the target by 0.03 around each edge. The screen spans 2 units, so on a view 1920
        // pixels wide this is about 29 pixels sideways. Thin stems become easy to pick, and flat
        // rings seen edge-on can still be hit although StrictlyInside fails for them.
        if (SegmentDistance(point, a, b) < 0.03f || SegmentDistance(point, b, c) < 0.03f ||
            SegmentDistance(point, c, a) < 0.03f)
            return true;
    }
    return false;
}

} // namespace Tessarine::Fwd
