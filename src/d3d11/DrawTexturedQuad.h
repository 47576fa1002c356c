#pragma once
// Copies a texture, or a flat colour, onto the bound render target as a
// screen-aligned quad, a rectangle or a transformed quad. No vertex buffer:
// every draw is six vertices of a triangle list whose corners the vertex
// shader takes from constant tables by vertex index.
//
// Quads: corner c in -1..1 lands at (c - offset) * scale in clip space, so
// scale (1, 1) and offset (0, 0) cover the viewport with the texture upright
// (texture row 0 at the top); the device's fit rules shrink the scale.
// Rectangles are given in target coordinates 0..1 growing upward (0 is the
// bottom of the target); the source rectangle is in texture coordinates
// whose v is flipped to match, so source and destination (0, 0, 1, 1) is a
// full upright copy.
//
// Each owner makes its own instance; Create compiles the effect once.

#include "core/renderer/RenderDeviceListener.h"
#include "core/system/RefCounter.h"

namespace Tessarine::Core {
struct Colour;
struct Matrix44;
struct Vector2;
struct Vector4;
} // namespace Tessarine::Core

namespace Tessarine::D3D11 {

class Shader;
class Texture;

class DrawTexturedQuad : public Core::RenderDeviceListener, public Core::RefCounter {
public:
    DrawTexturedQuad();

    bool OnLostDevice() override { return true; }
    bool OnResetDevice() override { return true; }
    void OnEndFrame() override {}

    // Compiles the effect; a second call is refused ("DrawTexturedQuad
    // already created.", false). A failed compile still answers true: later
    // draws then find no technique and draw nothing.
    bool Create();

    // The texture over the quad, sampled linearly or by point. A null
    // texture draws with nothing bound.
    void DrawQuad(Texture* texture, const Core::Vector2& scale, const Core::Vector2& offset, bool linear,
                  const Core::Colour& border);
    // The texture (point sampled, times the tint, blended by its alpha) over
    // the quad (-1..1) transformed by the row-vector matrix into clip space.
    void DrawQuadTransformed(Texture* texture, const Core::Matrix44& transform, const Core::Colour& tint,
                             int ignored, const Core::Colour& border);
    // Rectangles (x0, y0, x1, y1): the source in texture coordinates, the
    // destination in target coordinates; point sampled.
    void DrawSourceRect(Texture* texture, const Core::Vector4& sourceRect, const Core::Vector4& destinationRect,
                        int ignored);
    // Sets alpha to 1 inside the quad and keeps the colour channels.
    void ClearAlpha(const Core::Vector2& scale, const Core::Vector2& offset, const Core::Colour& border);
    // A flat colour blended by its alpha over the quad or the rectangle.
    void DrawUntexturedQuad(const Core::Vector2& scale, const Core::Vector2& offset, const Core::Colour& colour);
    void DrawUntexturedRect(const Core::Vector4& destinationRect, const Core::Colour& colour);

    Shader* GetShader() const { return m_shader; }

protected:
    ~DrawTexturedQuad() override;

private:
    // Sets the quad's scale, offset and border colour.
    void SetQuadPlacement(const Core::Vector2& scale, const Core::Vector2& offset, const Core::Colour& border);
    void Draw(const char* technique);

    Shader* m_shader = nullptr;
};

} // namespace Tessarine::D3D11
