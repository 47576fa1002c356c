/*
 * Draws a camera in the editor as a symbol plus a view pyramid, through one CameraViewportDrawing
 * held by each camera object. The renderer is made at the first Draw that has a context and is
 * released with its holder. The pyramid is an outline scaled to the lens and then placed by the
 * camera's world matrix.
 */
#include "fwd/cameras/CameraNode.h"

#include "d3d11/RenderDevice.h"
#include "fwd/cameras/CameraCommon.h"
#include "fwd/render/EditorObjectRenderer.h"
#include "scenegraph/RenderContext.h"

#include <cmath>

namespace Tessarine::Fwd {

CameraViewportDrawing::~CameraViewportDrawing()
{
    if (m_renderer) m_renderer->Release();
}

// A vertical angle of 90 degrees at aspect 2 gives a half-angle tangent of 1 and the scale (10, 5,
// 5). The same angle taken as horizontal first becomes about 53.1 degrees vertically, tangent 0.5,
// and gives (5, 2.5, 5).
void CameraViewportDrawing::FrustumScale(float fieldOfViewDegrees, float aspect, bool horizontal, float out[3])
{
    float f = float(double(fieldOfViewDegrees) * kDegreesToRadians);
    if (horizontal) f = 2.0f * std::atan(std::tan(f * 0.5f) / aspect);
    const float t = std::tan(f * 0.5f);
    out[0] = kFrustumDepth * t * aspect;
    out[1] = kFrustumDepth * t;
    out[2] = kFrustumDepth;
}

void CameraViewportDrawing::Draw(Scenegraph::CameraNode& camera, Scenegraph::RenderContext* context)
{
    if (!context) return;
    if (!m_renderer) m_renderer = new EditorObjectRenderer();
    if (!m_renderer || context->m_camera == &camera) return;
    m_renderer->DrawPart(context, camera.m_worldMatrix, kCameraSymbolPart, false, 0);

    float aspect = 1.0f;
    if (D3D11::RenderDevice* device = D3D11::RenderDevice::GetInstance()) {
        const Platform::Gpu::Viewport& viewport = device->GetViewport();
        if (viewport.Width > 0.0f && viewport.Height > 0.0f) aspect = viewport.Width / viewport.Height;
    }
    // A locked ratio wins over the viewport's, which in turn wins over the square default.
    if (camera.m_lockAspectRatio) aspect = camera.m_aspectRatio.GetValue();
    // A zero aspect or a field of view of 180 degrees would make the
    // outline infinite: it is left out.
    if (!(aspect > 0.0f) || !std::isfinite(aspect)) return;
    float scale[3];
    FrustumScale(camera.GetFieldOfViewDegrees(), aspect, camera.m_fieldOfViewIsHorizontal && camera.m_useFieldOfView,
                 scale);
    // At 180 degrees the float tangent is not infinite but a huge finite number that can be
    // negative, so the magnitude is tested too.
    if (!std::isfinite(scale[0]) || !std::isfinite(scale[1]) || std::fabs(scale[1]) > 1.0e6f) return;
    Core::Matrix44 matrix;
    matrix.SetScale(scale[0], scale[1], scale[2]);
    const float colour[4] = {1.0f, 1.0f, 1.0f, 0.7f};
    m_renderer->DrawFrustumOutline(context, matrix * camera.m_worldMatrix, colour);
}

CameraNode::CameraNode() = default;

CameraNode::~CameraNode() = default;

void CameraNode::DrawInViewport(Scenegraph::RenderContext* context) { m_drawing.Draw(*this, context); }

OrbitCameraNode::OrbitCameraNode() = default;

OrbitCameraNode::~OrbitCameraNode() = default;

void OrbitCameraNode::DrawInViewport(Scenegraph::RenderContext* context) { m_drawing.Draw(*this, context); }

} // namespace Tessarine::Fwd
