#pragma once
// Immediate-mode drawing for overlays and node thumbnails: filled and
// gradient rectangles, 2D and 3D line lists, thick line strips, convex
// polygons, textured rectangles and SDF text, through the view and
// projection matrices of the base (set them before drawing).
//
// Every draw writes its vertices into the next buffer of a ring of small
// dynamic vertex buffers (no allocation per draw; a buffer is rewritten only
// when its ring comes round to it again, 64 or 16 draws later), sets the
// colour, texture and matrix of one shared effect and draws once per pass.
// Long line lists and thick lines go in batches of 128; polygons of more
// points than the largest buffer holds are drawn in several batches of the
// same fan. Every technique has the scissor test on: set the scissor
// rectangle first.
//
// Blend modes of the textured draws: -1 opaque, 0 alpha blending, 1
// additive, 2 the texture's alpha only (its colour taken as white), each
// tinted by the colour; other modes are refused with a record.
//
// The render device makes one draw context; it also keeps the textures made
// by CreateTexture and one SDF font per face name.

#include "core/renderer/BaseDrawContext.h"
#include "core/renderer/RenderDeviceListener.h"
#include "core/system/DynamicArray.h"
#include "d3d11/VertexStream.h"

#include <cstdint>

namespace Tessarine::Platform::Gpu {
class BlendState;
}

namespace Tessarine::D3D11 {

class SDFText;
class Shader;
class Texture;
class VertexBuffer;

class DrawContext : public Core::RenderDeviceListener, public Core::BaseDrawContext {
public:
    // Vertex formats.
    struct PlainVertex {
        float x, y, z;
    };
    struct ColouredVertex {
        float x, y, z;
        uint32_t argb; // bytes B, G, R, A in memory
    };
    struct TexturedVertex {
        float x, y, z, u, v;
    };

    enum RingKind { kSmallRing, kTexturedRing, kColouredRing, kMediumRing, kLargeRing, kRingCount };
    static constexpr uint32_t kLineBatch = 128;
    static constexpr uint32_t kMaxPlainVertices = 2048;
    static constexpr int32_t kFontSize = 64;

    DrawContext();

    bool OnLostDevice() override { return true; }
    bool OnResetDevice() override { return true; }
    void OnEndFrame() override {}

    // Makes the rings, the effect and the blend states. Always true.
    bool Create();

    void SetScissorRect(int32_t left, int32_t top, int32_t right, int32_t bottom) override;
    void DrawRect(const Core::Vector2& cornerA, const Core::Vector2& cornerB, const Core::Colour& colour) override;
    void DrawRectAtDepth(const Core::Vector3& cornerA, const Core::Vector2& cornerB,
                         const Core::Colour& colour) override;
    // The A.y edge has the top colour, the B.y edge the bottom colour.
    void DrawGradientRect(const Core::Vector2& cornerA, const Core::Vector2& cornerB, const Core::Colour& top,
                          const Core::Colour& bottom) override;
    // Points taken in pairs.
    void DrawLines(const Core::Vector2* points, uint32_t lineCount, const Core::Colour& colour) override;
    // Segments (x0, y0, x1, y1) joined into a strip of quads of the half width.
    void DrawThickLines(const Core::Vector4* segments, uint32_t count, const Core::Colour& colour,
                        float halfWidth) override;
    // A convex polygon as a fan from the first point; fewer than 3 points draw nothing.
    void DrawPolygon(const Core::Vector2* points, uint32_t count, const Core::Colour& colour) override;
    // SDF text of the face (made at size 64 on first use) `size × scale`
    // units high, rotated by the angle about the position.
    void DrawText(const char* fontName, int32_t size, const char* text, const Core::Vector2& position, float scale,
                  const Core::Colour& colour, float angleDegrees) override;
    // The widest line's width at the size, truncated; 0 for a size of 0 or less.
    int32_t GetTextWidth(const char* fontName, int32_t size, const char* text) override;
    void DrawLines3D(const Core::Vector3* points, uint32_t lineCount, const Core::Colour& colour) override;
    // The first listed texture of that exact name, or id; else null.
    Core::BaseTexture* FindTexture(const char* name) override;
    Core::BaseTexture* FindTextureById(int32_t id) override;
    // A listed RGBA8 texture from 24-bit (R, G, B) or 32-bit (R, G, B, A)
    // pixels; null for any other depth or a texture that cannot be made.
    Core::BaseTexture* CreateTexture(int32_t id, const char* name, const uint8_t* pixels, uint32_t width,
                                     uint32_t height, int32_t bitsPerPixel) override;
    // Source corners are in texels.
    void DrawTexture(Core::BaseTexture* texture, const Core::Vector2& cornerA, const Core::Vector2& cornerB,
                     const Core::Vector2& sourceA, const Core::Vector2& sourceB, const Core::Colour& colour,
                     int32_t blendMode) override;
    // As DrawTexture, the texel's alpha multiplied by the mask's alpha.
    void DrawTextureMasked(Core::BaseTexture* texture, Core::BaseTexture* mask, const Core::Vector2& cornerA,
                           const Core::Vector2& cornerB, const Core::Vector2& sourceA, const Core::Vector2& sourceB,
                           const Core::Colour& colour, int32_t blendMode) override;

    // The whole texture over the rectangle, untinted, through blend index
    // 0 (opaque) to 3.
    bool DrawTexturedRect(const Core::Vector2& cornerA, const Core::Vector2& cornerB, const Texture* texture,
                          int32_t blendIndex);

    // The submitters of the drawing operations.
    bool RenderTriangles(VertexBuffer* buffer, uint32_t triangleCount);
    bool RenderColouredTriangles(VertexBuffer* buffer);
    bool RenderLines(VertexBuffer* buffer, uint32_t lineCount);
    bool RenderTexturedTriangles(VertexBuffer* buffer, int32_t blendIndex, bool masked);

    Shader* GetShader() const { return m_shader; }
    uint32_t GetCursor(RingKind ring) const { return m_rings[ring].cursor; }
    int32_t GetFontCount() const { return m_fonts.GetCount(); }
    int32_t GetTextureCount() const { return m_textures.GetCount(); }

protected:
    ~DrawContext() override;

private:
    struct Ring {
        DynamicArray<VertexBuffer*> buffers;
        uint32_t cursor = 0;
        uint32_t vertexCapacity = 0;
    };

    // The next buffer of the ring for `count` vertices of `stride` bytes,
    // locked; null when the ring or the lock fails.
    void* LockNext(RingKind ring, uint32_t count, uint32_t stride, VertexBuffer*& buffer);
    // The plain ring that holds n vertices.
    static RingKind PlainRing(uint32_t n);
    // Sets DRAWCOLOUR and WORLDVIEWPROJECTION.
    void SetCommon(const Core::Colour& colour);
    // Draws plain triangles (3 × count vertices), written by `write`.
    template <class Write>
    void DrawPlain(uint32_t vertexCount, Write write, bool lines);
    // Line lists of 2D or 3D points in batches of kLineBatch lines.
    template <class Point>
    void DrawLineList(const Point* points, uint32_t lineCount, const Core::Colour& colour);
    bool DrawTextured(const Texture* texture, const Texture* mask, const Core::Vector2& a, const Core::Vector2& b,
                      const float uv[4], const Core::Colour& colour, int32_t blendIndex);
    SDFText* FindFont(const char* fontName);

    Ring m_rings[kRingCount];
    Fwd::VertexStream m_plainElements[1];
    Fwd::VertexStream m_colouredElements[2];
    Fwd::VertexStream m_texturedElements[2];
    Shader* m_shader = nullptr;
    DynamicArray<SDFText*> m_fonts;
    DynamicArray<Texture*> m_textures;
    DynamicArray<int32_t> m_textureIds; // the id of each listed texture
    Platform::Gpu::BlendState* m_blendStates[3] = {};
};

} // namespace Tessarine::D3D11
