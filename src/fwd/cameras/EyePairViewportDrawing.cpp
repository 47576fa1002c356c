/*
 * Follows the same route as CameraViewportDrawing::Draw and uses its FrustumScale, so the outlines
 * of both camera kinds agree in depth and shape. The renderer is made at the first Draw with a
 * context and reused until the destructor releases it.
 */
#include "fwd/cameras/EyePairViewportDrawing.h"

#include "d3d11/RenderDevice.h"
#include "fwd/cameras/CameraNode.h"
#include "fwd/render/EditorObjectRenderer.h"
#include "scenegraph/RenderContext.h"

#include <cmath>

namespace Tessarine::Fwd {

EyePairViewportDrawing::~EyePairViewportDrawing()
{
    if (m_renderer) m_renderer->Release();
}

void EyePairViewportDrawing::Draw(Scenegraph::CameraNode& camera, Scenegraph::RenderContext* context)
{
    if (!context) return;
    if (!m_renderer) m_renderer = new EditorObjectRenderer();
    if (!m_renderer || context->m_camera == &camera) return;
    m_renderer->DrawPart(context, camera.m_worldMatrix, kSymbolPart, false, 0);

    float aspect = 1.0f;
    if (D3D11::RenderDevice* device = D3D11::RenderDevice::GetInstance()) {
        const Platform::Gpu::Viewport& viewport = device->GetViewport();
        if (viewport.Width > 0.0f && viewport.Height > 0.0f) aspect = viewport.Width / viewport.Height;
    }
    if (camera.m_lockAspectRatio) aspect = camera.m_aspectRatio.GetValue();
    if (!(aspect > 0.0f) || !std::isfinite(aspect)) return;
    float scale[3];
    // The angle is taken as vertical whatever the camera's horizontal setting says: 90 degrees at
    // aspect 1.5 gives (7.5, 5, 5).
    CameraViewportDrawing::FrustumScale(camera.GetFieldOfViewDegrees(), aspect, false, scale);
    // An angle close to 180 degrees yields a huge or negative height, and then only the symbol is
    // drawn.
    if (!std::isfinite(scale[0]) || !std::isfinite(scale[1]) || std::fabs(scale[1]) > 1.0e6f) return;
    Core::Matrix44 matrix;
    matrix.SetScale(scale[0], scale[1], scale[2]);
    const float colour[4] = {1.0f, 1.0f, 1.0f, 0.7f};
    m_renderer->DrawFrustumOutline(context, matrix * camera.m_worldMatrix, colour);
}

} // namespace Tessarine::Fwd
