/*
 * Turns drawing calls into vertices in a ring buffer and a draw with a technique of the shared
 * effect. A shape draw sets the effect's colour and matrix, locks a buffer through LockNext,
 * writes the vertices, unlocks, and hands the buffer to one of the Render methods, which bind it
 * and call DrawTechnique. Effect parameters and ring cursors are shared between calls, so a draw
 * must set what it depends on. Text goes another way: an SDFText font draws itself with a matrix
 * made here. Create must run first, as shape draws return early without the effect.
 */
#include "d3d11/DrawContext.h"

#include "core/math/Colour.h"
#include "core/math/Matrix44.h"
#include "core/math/Vector2.h"
#include "core/math/Vector3.h"
#include "core/math/Vector4.h"
#include "core/system/LogMessage.h"
#include "d3d11/DeviceAccess.h"
#include "d3d11/EffectDraw.h"
#include "d3d11/SDFText.h"
#include "d3d11/Shader.h"
#include "d3d11/ShaderParam.h"
#include "d3d11/Texture.h"
#include "d3d11/VertexBuffer.h"
#include "platform/gpu/Context.h"
#include "platform/gpu/Device.h"
#include "platform/gpu/StateObjects.h"

#include <cmath>
#include <cstring>
#include <vector>

namespace Tessarine::D3D11 {

namespace Gpu = Platform::Gpu;

namespace {

constexpr const char* kSource = "DrawContext";
// The three tables are indexed by RingKind and must keep its order. The medium ring, for instance,
// has 16 buffers of 256 vertices at 12 bytes, 3072 bytes apiece.
constexpr uint32_t kRingSizes[DrawContext::kRingCount] = {64, 64, 64, 16, 16};
constexpr uint32_t kRingVertices[DrawContext::kRingCount] = {32, 32, 32, 256, 2048};
constexpr uint32_t kRingStrides[DrawContext::kRingCount] = {12, 20, 16, 12, 12};
constexpr int32_t kMaxTextureSide = 16384;

Fwd::VertexStream Element(const char* semantic, Gpu::Format format, uint32_t offset, uint32_t stride)
{
    Fwd::VertexStream stream;
    stream.m_element.SemanticName = semantic;
    stream.m_element.Format = format;
    stream.m_element.AlignedByteOffset = offset;
    stream.m_stride = stride;
    return stream;
}

Core::Vector2 Normalised(float x, float y)
{
    const float length = std::sqrt(x * x + y * y);
    return length > 0.0f ? Core::Vector2(x / length, y / length) : Core::Vector2(x, y);
}

Core::Vector2 Direction(const Core::Vector4& segment)
{
    return Normalised(segment.z - segment.x, segment.w - segment.y);
}

DrawContext::PlainVertex Position(const Core::Vector2& p) { return {p.x, p.y, 0.0f}; }
DrawContext::PlainVertex Position(const Core::Vector3& p) { return {p.x, p.y, p.z}; }

// A 2D texture of this component, or null.
Texture* AsTexture(Core::BaseTexture* texture)
{
    if (!texture || texture->GetDimensionKind() != Core::BaseTexture::kDimension2D) return nullptr;
    return static_cast<Texture*>(texture);
}

// The six corners of a rectangle in the order of the two triangles:
// (A.x, A.y), (A.x, B.y), (B.x, A.y), (B.x, A.y), (A.x, B.y), (B.x, B.y).
// `fill` gets the vertex, its position and whether it lies on A's x and on
// A's y.
template <class Vertex, class Fill>
void WriteRect(Vertex* v, float ax, float ay, float bx, float by, Fill fill)
{
    // The flags let a fill pick a colour or texture coordinate by edge. Comparing positions
    // instead would fail for a rectangle without width or height, where two edges coincide.
    const bool onAX[6] = {true, true, false, false, true, false};
    const bool onAY[6] = {true, false, true, true, false, false};
    for (int i = 0; i < 6; ++i) fill(v[i], onAX[i] ? ax : bx, onAY[i] ? ay : by, onAX[i], onAY[i]);
}

} // namespace

DrawContext::DrawContext()
{
    AddDeviceListener(this);
    // Offsets and strides mirror the vertex structs: the position takes 12 bytes, so the colour or
    // texture coordinate starts at byte 12. A change to a struct must be repeated here and in
    // kRingStrides.
    m_plainElements[0] = Element("POSITION", Gpu::FORMAT_R32G32B32_FLOAT, 0, 12);
    m_colouredElements[0] = Element("POSITION", Gpu::FORMAT_R32G32B32_FLOAT, 0, 16);
    m_colouredElements[1] = Element("COLOR", Gpu::FORMAT_B8G8R8A8_UNORM, 12, 16);
    m_texturedElements[0] = Element("POSITION", Gpu::FORMAT_R32G32B32_FLOAT, 0, 20);
    m_texturedElements[1] = Element("TEXCOORD", Gpu::FORMAT_R32G32_FLOAT, 12, 20);
}

DrawContext::~DrawContext()
{
    RemoveDeviceListener(this);
    for (Ring& ring : m_rings)
        for (VertexBuffer* buffer : ring.buffers)
            if (buffer) buffer->Release();
    for (Gpu::BlendState*& state : m_blendStates) {
        if (state) state->Release();
        state = nullptr;
    }
    if (m_shader) m_shader->Release();
    for (SDFText* font : m_fonts) font->Release();
    for (Texture* texture : m_textures) texture->Release();
}

bool DrawContext::Create()
{
    for (int kind = 0; kind < kRingCount; ++kind) {
        Ring& ring = m_rings[kind];
        // A repeated call makes just what is absent. A ring with any slots counts as filled, null
        // ones included.
        if (ring.buffers.GetCount()) continue;
        ring.vertexCapacity = kRingVertices[kind];
        for (uint32_t i = 0; i < kRingSizes[kind]; ++i) {
            auto* buffer = new VertexBuffer();
            if (!buffer->Create(kRingVertices[kind] * kRingStrides[kind], true, nullptr)) {
                buffer->Release();
                // The failed buffer still takes a slot, which keeps the ring at its full length; a
                // draw that lands on the slot is skipped.
                buffer = nullptr;
            }
            ring.buffers.PushBack(buffer);
        }
    }
    if (!m_shader) m_shader = CompileEffect("DrawContextShader", "DrawContext.fx");
    Gpu::Device* device = GetGpuDevice();
    for (int i = 0; i < 3 && device; ++i) {
        if (m_blendStates[i]) continue;
        Gpu::BlendDesc desc;
        Gpu::RenderTargetBlendDesc& rt = desc.RenderTarget[0];
        rt.BlendEnable = true;
        rt.SrcBlend = Gpu::BLEND_SRC_ALPHA;
        // State i serves blend index i + 1: state 1 adds to the target, while 0 and 2 blend by
        // source alpha. Index 3 differs from index 1 in the AlphaOnlyTexture parameter, not in the
        // blend state.
        rt.DestBlend = i == 1 ? Gpu::BLEND_ONE : Gpu::BLEND_INV_SRC_ALPHA;
        rt.BlendOp = Gpu::BLEND_OP_ADD;
        rt.SrcBlendAlpha = Gpu::BLEND_SRC_ALPHA;
        // Target alpha accumulates: source alpha 0.5 over 0.25 gives 0.5 × 0.5 + 0.25 = 0.5.
        rt.DestBlendAlpha = Gpu::BLEND_ONE;
        rt.BlendOpAlpha = Gpu::BLEND_OP_ADD;
        device->CreateBlendState(&desc, &m_blendStates[i]);
    }
    return true;
}

// ------------------------------------------------------------------ rings

DrawContext::RingKind DrawContext::PlainRing(uint32_t n)
{
    // A rectangle's 6 vertices go to the small ring, a full line batch of 256 to the medium one
    // and a full thick-line batch of 768 to the large one. Counts above 2048 also get the large
    // ring, where LockNext refuses them.
    return n <= 32 ? kSmallRing : n <= 256 ? kMediumRing : kLargeRing;
}

void* DrawContext::LockNext(RingKind kind, uint32_t count, uint32_t stride, VertexBuffer*& buffer)
{
    Ring& ring = m_rings[kind];
    buffer = nullptr;
    if (!ring.buffers.GetCount() || count > ring.vertexCapacity || stride != kRingStrides[kind]) return nullptr;
    buffer = ring.buffers[int32_t(ring.cursor)];
    // The cursor moves on even if the slot is null or the lock fails, so the next draw tries
    // another buffer.
    ring.cursor = (ring.cursor + 1) % uint32_t(ring.buffers.GetCount());
    return buffer ? buffer->Lock() : nullptr;
}

void DrawContext::SetCommon(const Core::Colour& colour)
{
    // Callers test m_shader first, as it is used here unchecked. A parameter the effect lacks is
    // skipped. No world matrix is applied, so vertices must already be in world space.
    if (ShaderParam* p = m_shader->GetParamBySemantic("DRAWCOLOUR")) p->SetColour(colour);
    if (ShaderParam* p = m_shader->GetParamBySemantic("WORLDVIEWPROJECTION")) p->SetMatrix(m_view * m_projection);
}

// ------------------------------------------------------------------ submitters

namespace {

void BindVertices(VertexBuffer* buffer, uint32_t stride)
{
    Gpu::Context* context = GetGpuContext();
    if (!context) return;
    Gpu::Buffer* vertices = buffer->GetVertexBuffer();
    const uint32_t offset = 0;
    context->IASetVertexBuffers(0, 1, &vertices, &stride, &offset);
}

} // namespace

bool DrawContext::RenderTriangles(VertexBuffer* buffer, uint32_t triangleCount)
{
    if (!m_shader || !buffer) return false;
    BindVertices(buffer, sizeof(PlainVertex));
    return DrawTechnique(kSource, m_shader, "RenderUntexturedTriangles", m_plainElements, 1,
                         Gpu::PRIMITIVE_TOPOLOGY_TRIANGLELIST, triangleCount * 3) > 0;
}

bool DrawContext::RenderColouredTriangles(VertexBuffer* buffer)
{
    if (!m_shader || !buffer) return false;
    BindVertices(buffer, sizeof(ColouredVertex));
    return DrawTechnique(kSource, m_shader, "RenderUntexturedColouredTriangles", m_colouredElements, 2,
                         Gpu::PRIMITIVE_TOPOLOGY_TRIANGLELIST, 6) > 0;
}

bool DrawContext::RenderLines(VertexBuffer* buffer, uint32_t lineCount)
{
    if (!m_shader || !buffer) return false;
    BindVertices(buffer, sizeof(PlainVertex));
    return DrawTechnique(kSource, m_shader, "RenderLines", m_plainElements, 1, Gpu::PRIMITIVE_TOPOLOGY_LINELIST,
                         lineCount * 2) > 0;
}

bool DrawContext::RenderTexturedTriangles(VertexBuffer* buffer, int32_t blendIndex, bool masked)
{
    if (!m_shader || !buffer || blendIndex < 0 || blendIndex > 3) return false;
    BindVertices(buffer, sizeof(TexturedVertex));
    const char* technique = blendIndex == 0 ? "RenderTexturedTrianglesOpaque"
                            : masked        ? "RenderTexturedTrianglesAlpha"
                                            : "RenderTexturedTriangles";
    if (blendIndex >= 1) {
        if (ShaderParam* p = m_shader->GetParamByName("BlendMode")) p->SetBlendState(m_blendStates[blendIndex - 1]);
        // Written as 0 for indices 1 and 2 as well, because the effect is shared and a 1 left by
        // an earlier draw could otherwise still apply.
        if (ShaderParam* p = m_shader->GetParamByName("AlphaOnlyTexture")) p->SetInt(blendIndex == 3 ? 1 : 0);
    }
    return DrawTechnique(kSource, m_shader, technique, m_texturedElements, 2, Gpu::PRIMITIVE_TOPOLOGY_TRIANGLELIST,
                         6) > 0;
}

// ------------------------------------------------------------------ drawing

template <class Write>
void DrawContext::DrawPlain(uint32_t vertexCount, Write write, bool lines)
{
    VertexBuffer* buffer = nullptr;
    // vertexCount is in vertices for both kinds: 6 means 2 triangles or 3 lines. Without a locked
    // buffer the draw is dropped silently.
    auto* vertices = static_cast<PlainVertex*>(LockNext(PlainRing(vertexCount), vertexCount, 12, buffer));
    if (!vertices) return;
    write(vertices);
    // Direct3D 11 cannot draw from a mapped buffer, so the unlock has to come before the submit.
    buffer->Unlock();
    if (lines) RenderLines(buffer, vertexCount / 2);
    else RenderTriangles(buffer, vertexCount / 3);
}

void DrawContext::SetScissorRect(int32_t left, int32_t top, int32_t right, int32_t bottom)
{
    Gpu::Context* context = GetGpuContext();
    if (!context) return;
    Gpu::Rect rect;
    rect.left = left;
    rect.top = top;
    rect.right = right;
    rect.bottom = bottom;
    context->RSSetScissorRects(1, &rect);
}

void DrawContext::DrawRect(const Core::Vector2& cornerA, const Core::Vector2& cornerB, const Core::Colour& colour)
{
    DrawRectAtDepth(Core::Vector3(cornerA.x, cornerA.y, 0.0f), cornerB, colour);
}

void DrawContext::DrawRectAtDepth(const Core::Vector3& cornerA, const Core::Vector2& cornerB,
                                  const Core::Colour& colour)
{
    if (!m_shader) return;
    SetCommon(colour);
    DrawPlain(6, [&](PlainVertex* v) {
        WriteRect(v, cornerA.x, cornerA.y, cornerB.x, cornerB.y, [&](PlainVertex& p, float x, float y, bool, bool) {
            p = {x, y, cornerA.z};
        });
    }, false);
}

void DrawContext::DrawGradientRect(const Core::Vector2& cornerA, const Core::Vector2& cornerB,
                                   const Core::Colour& top, const Core::Colour& bottom)
{
    if (!m_shader) return;
    // White is the neutral tint; the gradient's own colours travel in the vertices.
    SetCommon(Core::Colour(1, 1, 1, 1));
    VertexBuffer* buffer = nullptr;
    auto* v = static_cast<ColouredVertex*>(LockNext(kColouredRing, 6, sizeof(ColouredVertex), buffer));
    if (!v) return;
    const uint32_t topColour = top.ToARGB(), bottomColour = bottom.ToARGB();
    WriteRect(v, cornerA.x, cornerA.y, cornerB.x, cornerB.y, [&](ColouredVertex& p, float x, float y, bool, bool onAY) {
        p = {x, y, 0.0f, onAY ? topColour : bottomColour};
    });
    buffer->Unlock();
    RenderColouredTriangles(buffer);
}

template <class Point>
void DrawContext::DrawLineList(const Point* points, uint32_t lineCount, const Core::Colour& colour)
{
    if (!m_shader || !points) return;
    SetCommon(colour);
    for (uint32_t first = 0; first < lineCount; first += kLineBatch) {
        const uint32_t batch = std::min(kLineBatch, lineCount - first);
        DrawPlain(batch * 2, [&](PlainVertex* v) {
            for (uint32_t i = 0; i < batch * 2; ++i) v[i] = Position(points[first * 2 + i]);
        }, true);
    }
}

void DrawContext::DrawLines(const Core::Vector2* points, uint32_t lineCount, const Core::Colour& colour)
{
    DrawLineList(points, lineCount, colour);
}

void DrawContext::DrawLines3D(const Core::Vector3* points, uint32_t lineCount, const Core::Colour& colour)
{
    DrawLineList(points, lineCount, colour);
}

// Builds two triangles per segment from four corners: a and b at its start, c and d at its end.
// The end normal becomes the next segment's start normal, so neighbours share corners when one
// begins where the previous one ends.
void DrawContext::DrawThickLines(const Core::Vector4* segments, uint32_t count, const Core::Colour& colour,
                                 float halfWidth)
{
    if (!m_shader || !segments || count == 0) return;
    SetCommon(colour);
    const Core::Vector2 firstDirection = Direction(segments[0]);
    // A quarter turn of the direction: (1, 0) gives (0, 1). normal and current live outside the
    // batch loop because a joint must carry over from one batch to the next.
    Core::Vector2 normal(-firstDirection.y, firstDirection.x);
    Core::Vector2 current = firstDirection;
    const float w = halfWidth;
    for (uint32_t first = 0; first < count; first += kLineBatch) {
        const uint32_t batch = std::min(kLineBatch, count - first);
        DrawPlain(batch * 6, [&](PlainVertex* v) {
            for (uint32_t s = first; s < first + batch; ++s) {
                const Core::Vector4& seg = segments[s];
                // The last segment takes itself as its successor, so its end is cut square.
                const Core::Vector2 next = Direction(s + 1 < count ? segments[s + 1] : seg);
                // At a joint the end normal comes from the mean of the two directions. For (0, 0,
                // 10, 0) followed by (10, 0, 10, 10) at half width 1, mean is (0.71, 0.71), end is
                // (-0.71, 0.71), and c and d are (9.29, 0.71) and (10.71, -0.71).
                const Core::Vector2 mean = Normalised((current.x + next.x) * 0.5f, (current.y + next.y) * 0.5f);
                Core::Vector2 end(-mean.y, mean.x);
                // Two sharp turns in a row can put the new normal on the opposite side; flipping
                // it keeps a and c on the same side, so the quad does not cross itself.
                if (end.x * normal.x + end.y * normal.y < 0.0f) end = Core::Vector2(-end.x, -end.y);
                const Core::Vector2 a(seg.x + normal.x * w, seg.y + normal.y * w);
                const Core::Vector2 b(seg.x - normal.x * w, seg.y - normal.y * w);
                const Core::Vector2 c(seg.z + end.x * w, seg.w + end.y * w);
                const Core::Vector2 d(seg.z - end.x * w, seg.w - end.y * w);
                *v++ = {a.x, a.y, 0.0f};
                *v++ = {b.x, b.y, 0.0f};
                *v++ = {c.x, c.y, 0.0f};
                *v++ = {c.x, c.y, 0.0f};
                *v++ = {b.x, b.y, 0.0f};
                *v++ = {d.x, d.y, 0.0f};
                normal = end;
                current = next;
            }
        }, false);
    }
}

void DrawContext::DrawPolygon(const Core::Vector2* points, uint32_t count, const Core::Colour& colour)
{
    if (!m_shader || !points || count < 3) return;
    SetCommon(colour);
    // A fan (p0, p[i], p[i+1]); more triangles than the largest buffer
    // holds are drawn in several batches.
    const uint32_t maxTriangles = kMaxPlainVertices / 3;
    // Five points give 3 triangles: (0, 1, 2), (0, 2, 3) and (0, 3, 4). The subtraction cannot
    // wrap, since counts below 3 have returned.
    const uint32_t triangles = count - 2;
    // A large-ring buffer takes 682 whole triangles, so 1000 points are drawn as 682 and 316.
    // Triangles restart from point 0, so a batch needs nothing from the one before.
    for (uint32_t first = 0; first < triangles; first += maxTriangles) {
        const uint32_t batch = std::min(maxTriangles, triangles - first);
        DrawPlain(batch * 3, [&](PlainVertex* v) {
            for (uint32_t t = first; t < first + batch; ++t) {
                *v++ = {points[0].x, points[0].y, 0.0f};
                *v++ = {points[t + 1].x, points[t + 1].y, 0.0f};
                *v++ = {points[t + 2].x, points[t + 2].y, 0.0f};
            }
        }, false);
    }
}

// ------------------------------------------------------------------ text

SDFText* DrawContext::FindFont(const char* fontName)
{
    const char* name = fontName ? fontName : "";
    for (SDFText* font : m_fonts)
        if (font->GetFaceName() == name && font->GetSize() == uint32_t(kFontSize)) return font;
    // The font is listed whatever Create returns, and the list holds its reference: callers get a
    // pointer that they must not release.
    auto* font = new SDFText();
    font->Create(name, kFontSize);
    m_fonts.PushBack(font);
    return font;
}

int32_t DrawContext::GetTextWidth(const char* fontName, int32_t size, const char* text)
{
    if (size <= 0 || !text) return 0;
    // MeasureWidth gives the width for size 1: 2.53 at size 20 is 50.6, returned as 50.
    return int32_t(FindFont(fontName)->MeasureWidth(text) * float(size));
}

void DrawContext::DrawText(const char* fontName, int32_t size, const char* text, const Core::Vector2& position,
                           float scale, const Core::Colour& colour, float angleDegrees)
{
    if (size < 1 || !text) return;
    SDFText* font = FindFont(fontName);
    Core::Matrix44 transform;
    // The angle is negated, so positive degrees turn the opposite way to SetRotationZ's positive
    // radians; 90 becomes about -1.571.
    transform.SetRotationZ(-angleDegrees * float(M_PI) / 180.0f);
    // Row 3 is the translation of a row-vector matrix and applies after the rotation. The text is
    // laid out from (0, 0), so it turns about the given position.
    transform.m[3][0] = position.x;
    transform.m[3][1] = position.y;
    transform.m[3][2] = 0.0f;
    transform = transform * (m_view * m_projection);
    font->DrawTransformed(float(size) * scale, text, Core::Vector2(0, 0), colour, transform);
}

// ------------------------------------------------------------------ textures

Core::BaseTexture* DrawContext::FindTexture(const char* name)
{
    if (!name) return nullptr;
    for (Texture* texture : m_textures)
        if (texture->GetName() == name) return texture;
    return nullptr;
}

Core::BaseTexture* DrawContext::FindTextureById(int32_t id)
{
    for (int32_t i = 0; i < m_textures.GetCount(); ++i)
        if (m_textureIds[i] == id) return m_textures[i];
    return nullptr;
}

Core::BaseTexture* DrawContext::CreateTexture(int32_t id, const char* name, const uint8_t* pixels, uint32_t width,
                                              uint32_t height, int32_t bitsPerPixel)
{
    if (bitsPerPixel != 24 && bitsPerPixel != 32) return nullptr;
    if (!pixels || width == 0 || height == 0 || width > uint32_t(kMaxTextureSide) ||
        height > uint32_t(kMaxTextureSide)) {
        TESS_LOG(1, kSource, "") << "DrawContext.CreateTexture: invalid pixels or size " << width << "x" << height;
        return nullptr;
    }
    std::vector<uint8_t> expanded;
    const uint8_t* rgba = pixels;
    // DXGI has no 24-bit RGB texture format, so pixels are widened to four bytes with alpha 255: a
    // 2 × 1 image of 6 bytes becomes 8. Input rows must be tightly packed at both depths, as no
    // row padding is skipped.
    if (bitsPerPixel == 24) {
        const size_t count = size_t(width) * height;
        expanded.resize(count * 4);
        for (size_t i = 0; i < count; ++i) {
            expanded[i * 4 + 0] = pixels[i * 3 + 0];
            expanded[i * 4 + 1] = pixels[i * 3 + 1];
            expanded[i * 4 + 2] = pixels[i * 3 + 2];
            expanded[i * 4 + 3] = 255;
        }
        rgba = expanded.data();
    }
    auto* texture = new Texture();
    if (!texture->Create(width, height, 1, Gpu::FORMAT_R8G8B8A8_UNORM, false, rgba, width * 4, Gpu::FORMAT_UNKNOWN,
                         false, Gpu::FORMAT_UNKNOWN)) {
        texture->Release();
        return nullptr;
    }
    texture->SetName(name ? name : "");
    // The list takes over the reference from new, so the caller gets none of its own. Texture and
    // id are appended together because FindTextureById pairs the two arrays by position; duplicate
    // names and ids are accepted.
    m_textures.PushBack(texture);
    m_textureIds.PushBack(id);
    return texture;
}

bool DrawContext::DrawTextured(const Texture* texture, const Texture* mask, const Core::Vector2& a,
                               const Core::Vector2& b, const float uv[4], const Core::Colour& colour,
                               int32_t blendIndex)
{
    if (!m_shader || !texture) return false;
    if (blendIndex < 0 || blendIndex > 3) {
        // Prints the public blend mode, which is one below the index: mode 3 arrives here as index
        // 4 and is reported as 3.
        TESS_LOG(1, kSource, "") << "DrawContext: blend mode " << blendIndex - 1 << " is not supported.";
        return false;
    }
    SetCommon(colour);
    if (ShaderParam* p = m_shader->GetParamBySemantic("DRAWTEXTURE")) p->SetTexture(const_cast<Texture*>(texture));
    ShaderParam* maskParam = mask ? m_shader->GetParamBySemantic("ALPHADRAWTEXTURE") : nullptr;
    if (maskParam) maskParam->SetTexture(const_cast<Texture*>(mask));
    VertexBuffer* buffer = nullptr;
    auto* v = static_cast<TexturedVertex*>(LockNext(kTexturedRing, 6, sizeof(TexturedVertex), buffer));
    if (!v) return false;
    WriteRect(v, a.x, a.y, b.x, b.y, [&](TexturedVertex& p, float x, float y, bool onAX, bool onAY) {
        // Corner A gets (uv[0], uv[1]) and corner B (uv[2], uv[3]), so swapping the source corners
        // mirrors the image.
        p = {x, y, 0.0f, onAX ? uv[0] : uv[2], onAY ? uv[1] : uv[3]};
    });
    buffer->Unlock();
    return RenderTexturedTriangles(buffer, blendIndex, mask != nullptr);
}

bool DrawContext::DrawTexturedRect(const Core::Vector2& cornerA, const Core::Vector2& cornerB,
                                   const Texture* texture, int32_t blendIndex)
{
    const float uv[4] = {0.0f, 0.0f, 1.0f, 1.0f};
    return DrawTextured(texture, nullptr, cornerA, cornerB, uv, Core::Colour(1, 1, 1, 1), blendIndex);
}

void DrawContext::DrawTexture(Core::BaseTexture* texture, const Core::Vector2& cornerA, const Core::Vector2& cornerB,
                              const Core::Vector2& sourceA, const Core::Vector2& sourceB, const Core::Colour& colour,
                              int32_t blendMode)
{
    DrawTextureMasked(texture, nullptr, cornerA, cornerB, sourceA, sourceB, colour, blendMode);
}

void DrawContext::DrawTextureMasked(Core::BaseTexture* texture, Core::BaseTexture* mask,
                                    const Core::Vector2& cornerA, const Core::Vector2& cornerB,
                                    const Core::Vector2& sourceA, const Core::Vector2& sourceB,
                                    const Core::Colour& colour, int32_t blendMode)
{
    Texture* colourTexture = AsTexture(texture);
    if (!colourTexture || colourTexture->GetWidth() == 0 || colourTexture->GetHeight() == 0) return;
    const float w = float(colourTexture->GetWidth()), h = float(colourTexture->GetHeight());
    // Texels become fractions of the texture: at 256 × 128, (64, 32) to (128, 64) gives 0.25,
    // 0.25, 0.5, 0.5. Zero sizes were turned away above because of these divisions. A vertex
    // carries one coordinate pair, so the mask gets none of its own.
    const float uv[4] = {sourceA.x / w, sourceA.y / h, sourceB.x / w, sourceB.y / h};
    // A mask that is not a 2D texture becomes null and the draw goes on unmasked. Adding 1 turns
    // blend mode -1 (opaque) into index 0.
    DrawTextured(colourTexture, AsTexture(mask), cornerA, cornerB, uv, colour, blendMode + 1);
}

} // namespace Tessarine::D3D11
