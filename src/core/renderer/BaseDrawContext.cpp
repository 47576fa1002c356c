/*
 * Fallbacks for contexts without scissoring or gradients, and the projection that lets the draw
 * calls take pixel coordinates.
 */
#include "core/renderer/BaseDrawContext.h"

namespace Tessarine::Core {

void BaseDrawContext::SetScissorRect(int32_t, int32_t, int32_t, int32_t) {}

void BaseDrawContext::DrawGradientRect(const Vector2& cornerA, const Vector2& cornerB, const Colour& top,
                                       const Colour&)
{
    DrawRect(cornerA, cornerB, top);
}

void BaseDrawContext::SetPixelProjection(float x, float y, float width, float height)
{
    // Clip space to 0..1 (y down), then 0..1 to the viewport's pixels.
    Matrix44 clipToUnit;
    clipToUnit.SetScale(0.5f, -0.5f, 1.0f);
    clipToUnit.m[3][0] = 0.5f;
    clipToUnit.m[3][1] = 0.5f;
    Matrix44 unitToPixels;
    unitToPixels.SetScale(width, height, 1.0f);
    unitToPixels.m[3][0] = x;
    unitToPixels.m[3][1] = y;
    // The product takes clip space to pixels, so its inverse takes pixels to clip space: in a 200
    // by 100 viewport at 0, 0, pixel (200, 100) becomes (1, -1).
    m_projection = MatrixInverse(nullptr, clipToUnit * unitToPixels);
}

} // namespace Tessarine::Core
