#pragma once
// Immediate-mode overlay drawing of the render device: rectangles, lines,
// polygons, text and textures in 2D, lines in 3D, through the view and
// projection matrices it holds (identity until set).

#include "core/math/Matrix44.h"
#include "core/system/RefCounter.h"

#include <cstdint>

namespace Tessarine::Core {

class BaseTexture;
struct Colour;
struct Vector2;
struct Vector3;
struct Vector4;

class BaseDrawContext : public RefCounter {
public:
    BaseDrawContext() = default;
    ~BaseDrawContext() override = default;

    virtual void SetScissorRect(int32_t left, int32_t top, int32_t right, int32_t bottom);
    virtual void DrawRect(const Vector2& cornerA, const Vector2& cornerB, const Colour& colour) = 0;
    virtual void DrawRectAtDepth(const Vector3& cornerA, const Vector2& cornerB, const Colour& colour) = 0;
    // Here: DrawRect with the top colour.
    virtual void DrawGradientRect(const Vector2& cornerA, const Vector2& cornerB, const Colour& top,
                                  const Colour& bottom);
    virtual void DrawLines(const Vector2* points, uint32_t lineCount, const Colour& colour) = 0;
    virtual void DrawThickLines(const Vector4* segments, uint32_t count, const Colour& colour, float halfWidth) = 0;
    virtual void DrawPolygon(const Vector2* points, uint32_t count, const Colour& colour) = 0;
    virtual void DrawText(const char* fontName, int32_t size, const char* text, const Vector2& position, float scale,
                          const Colour& colour, float angleDegrees) = 0;
    virtual int32_t GetTextWidth(const char* fontName, int32_t size, const char* text) = 0;
    virtual void DrawLines3D(const Vector3* points, uint32_t lineCount, const Colour& colour) = 0;
    virtual BaseTexture* FindTexture(const char* name) = 0;
    virtual BaseTexture* FindTextureById(int32_t id) = 0;
    // bitsPerPixel is 24 or 32.
    virtual BaseTexture* CreateTexture(int32_t id, const char* name, const uint8_t* pixels, uint32_t width,
                                       uint32_t height, int32_t bitsPerPixel) = 0;
    virtual void DrawTexture(BaseTexture* texture, const Vector2& cornerA, const Vector2& cornerB,
                             const Vector2& sourceA, const Vector2& sourceB, const Colour& colour,
                             int32_t blendMode) = 0;
    virtual void DrawTextureMasked(BaseTexture* texture, BaseTexture* mask, const Vector2& cornerA,
                                   const Vector2& cornerB, const Vector2& sourceA, const Vector2& sourceB,
                                   const Colour& colour, int32_t blendMode) = 0;

    // The projection that maps pixels of the viewport (x, y, width, height)
    // to clip space: x_clip = 2 (px - x) / width - 1, y_clip = 1 - 2 (py - y) / height.
    void SetPixelProjection(float x, float y, float width, float height);

    Matrix44 m_view;
    Matrix44 m_projection;
};

} // namespace Tessarine::Core
