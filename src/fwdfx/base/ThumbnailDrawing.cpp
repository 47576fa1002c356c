/*
 * Draws node-graph previews with the device's shared draw context, in pixels of the target that is
 * bound at the time. Both drawing functions check their input, then let BeginThumbnail set the
 * projection and paint the optional background, and draw their image or line on top. Input that is
 * refused therefore leaves the target without even the fill.
 */
#include "fwdfx/base/ThumbnailDrawing.h"

#include "core/math/Colour.h"
#include "core/math/Vector2.h"
#include "d3d11/DrawContext.h"
#include "d3d11/RenderDevice.h"
#include "d3d11/Texture.h"
#include "platform/gpu/Context.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace Tessarine::FwdFX {

// A 200 by 100 image in the rectangle 0, 0, 100, 100 has aspect 2 against 1, so the inset is (100
// - 50) / 2 = 25 and the result is 0, 25, 100, 75. An empty image or rectangle gives back rect
// unchanged, which also avoids dividing by zero.
void FitThumbnail(const int32_t rect[4], int32_t width, int32_t height, int32_t out[4])
{
    for (int32_t i = 0; i < 4; ++i) out[i] = rect[i];
    const int32_t w = rect[2] - rect[0], h = rect[3] - rect[1];
    if (width <= 0 || height <= 0 || w <= 0 || h <= 0) return;
    const float aspect = float(width) / float(height);
    if (aspect > float(w) / float(h)) {
        const int32_t inset = (h - int32_t(float(w) / aspect)) / 2;
        out[1] += inset;
        out[3] -= inset;
    } else {
        const int32_t inset = (w - int32_t(aspect * float(h))) / 2;
        out[0] += inset;
        out[2] -= inset;
    }
}

namespace {

// The device's draw context set to draw in pixels of the bound target, over
// a fill of rect when one is given; null without one.
D3D11::DrawContext* BeginThumbnail(const int32_t rect[4], const float* fill)
{
    D3D11::RenderDevice* device = D3D11::RenderDevice::GetInstance();
    auto* draw = device ? static_cast<D3D11::DrawContext*>(device->GetDrawContext()) : nullptr;
    if (!draw) return nullptr;
    // The rectangle is in pixels of the target being drawn into.
    Platform::Gpu::Viewport viewport = device->GetViewport();
    if (Platform::Gpu::Context* gpu = device->GetContext()) {
        // The count goes in as the room available and comes back as the number of viewports bound.
        // With none bound, or an empty one, the device's own viewport is kept.
        uint32_t count = 1;
        Platform::Gpu::Viewport bound;
        gpu->RSGetViewports(&count, &bound);
        if (count > 0 && bound.Width > 0.0f && bound.Height > 0.0f) viewport = bound;
    }
    draw->m_view.SetIdentity();
    draw->SetPixelProjection(0.0f, 0.0f, viewport.Width, viewport.Height);
    if (fill)
        draw->DrawRect(Core::Vector2(float(rect[0]), float(rect[1])), Core::Vector2(float(rect[2]), float(rect[3])),
                       Core::Colour(fill[0], fill[1], fill[2], fill[3]));
    return draw;
}

} // namespace

bool DrawThumbnailTexture(const D3D11::Texture* texture, const int32_t rect[4], const float* fill)
{
    if (!texture) return false;
    D3D11::DrawContext* draw = BeginThumbnail(rect, fill);
    if (!draw) return false;
    int32_t fitted[4];
    FitThumbnail(rect, int32_t(texture->GetWidth()), int32_t(texture->GetHeight()), fitted);
    return draw->DrawTexturedRect(Core::Vector2(float(fitted[0]), float(fitted[1])),
                                  Core::Vector2(float(fitted[2]), float(fitted[3])), texture, 1);
}

bool DrawThumbnailCurve(const float* values, uint32_t count, const int32_t rect[4], const float colour[4],
                        const float* fill)
{
    if (!values || count < 2) return false;
    D3D11::DrawContext* draw = BeginThumbnail(rect, fill);
    if (!draw) return false;
    // Starting from 0 and 1 keeps high - low at 1 or more, so the division in point cannot be by
    // zero. Values from 0.2 to 3 give the range 0 to 3.
    float low = 0.0f, high = 1.0f;
    for (uint32_t i = 0; i < count; ++i)
        if (std::isfinite(values[i])) {
            low = std::min(low, values[i]);
            high = std::max(high, values[i]);
        }
    // Pixel centres of the first and last column and row.
    const float left = float(rect[0]) + 0.5f, width = float(rect[2] - rect[0]) - 1.0f;
    const float bottom = float(rect[3]) - 0.5f, height = float(rect[3] - rect[1]) - 1.0f;
    // In a rectangle from 0 to 101 across, five values lie 25 pixels apart, from 0.5 to 100.5. A
    // value that is not finite is drawn at the bottom, so the line stays unbroken.
    auto point = [&](uint32_t i) {
        const float v = std::isfinite(values[i]) ? values[i] : low;
        return Core::Vector2(left + width * float(i) / float(count - 1), bottom - height * (v - low) / (high - low));
    };
    std::vector<Core::Vector2> lines;
    lines.reserve(size_t(count - 1) * 2);
    // Each segment carries both its ends, so inner points are stored twice: four values make three
    // segments and six points. DrawLines is given the number of segments, not of points.
    for (uint32_t i = 0; i + 1 < count; ++i) {
        lines.push_back(point(i));
        lines.push_back(point(i + 1));
    }
    draw->DrawLines(lines.data(), count - 1, Core::Colour(colour[0], colour[1], colour[2], colour[3]));
    return true;
}

} // namespace Tessarine::FwdFX
