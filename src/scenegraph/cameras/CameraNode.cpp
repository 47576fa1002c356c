/*
 * Turns the lens settings into the projection and view matrices that the base class stores.
 * SetAspectRatio does the main work, asking the virtual UsesViewportAspect, GetFieldOfViewDegrees
 * and GetLensMatrix, so a derived camera can change the lens without repeating the matrix code. It
 * reads m_worldMatrix, which must be up to date by then. The depth-of-field values are worked out
 * separately, from the camera's envelopes or a focus child.
 */
#include "scenegraph/cameras/CameraNode.h"

#include "core/math/MatrixFunctions.h"
#include "scenegraph/cameras/CameraFocusNode.h"

#include <cmath>
#include <initializer_list>

namespace Tessarine::Scenegraph {

namespace {

// Every table listed for the checks that walk them all.
[[maybe_unused]] const bool g_cameraNodeListed = ListParameterTable("CameraNode", kCameraNodeParameters);

} // namespace

namespace {

constexpr const char* kSource = "CameraNode";
constexpr double kDegreesToRadians = 0.017453292519943295;
constexpr float kMinimumOrthographicZoom = 0.001f;

} // namespace

CameraNode::CameraNode()
{
    NameParameters(*this, kCameraNodeParameters);
    TargetNodeInput().SetFlag(1);
}

CameraNode::~CameraNode() = default;

uint32_t CameraNode::GetTypeId() const { return kTypeId; }

void CameraNode::ResetInstanceCounts(BaseNode* parent)
{
    // Cleared first, so that a removed link or a target of an unsuitable type leaves no old
    // pointer behind. Only the first link is looked at.
    m_goalNode = nullptr;
    if (TargetNodeInput().GetNumLinks() > 0) {
        BaseNode* target = TargetNodeInput().GetNode(0);
        if (target && target->IsKindOf(Node::kTypeId))
            m_goalNode = target;
    }
    BaseNode::ResetInstanceCounts(parent);
}

void CameraNode::CopyTo(BaseNode* destination)
{
    Node::CopyTo(destination);
    // A destination of another type, or the camera itself, gets no shared track.
    auto* camera = dynamic_cast<CameraNode*>(destination);
    if (camera && camera != this)
        m_zoom.ShareTrack(&camera->m_zoom);
}

float* CameraNode::DepthOfFieldWithFocusChildren(const BaseNode& camera, float distance, float range, float amount,
                                                 float* out)
{
    for (uint32_t i = 0; i < camera.GetNumChildren(); ++i) {
        BaseNode* child = camera.GetChild(i);
        // By class, not by kind: the RealFlow particle node shares the
        // focus node's prime.
        auto* focus = dynamic_cast<CameraFocusNode*>(child);
        if (!focus)
            continue;
        // A direct child's local matrix is relative to the camera, so its translation length is
        // the distance from the camera. A child at (3, 0, 4) with range 8 and amount 1 gives (5,
        // 8, 3.2, 1). The loop runs on, which lets the last focus child win.
        distance = Core::MatrixGetTranslation(focus->m_localMatrix).Length();
        range = focus->m_focusRange.GetValue();
        amount = focus->m_dofAmount.GetValue();
    }
    out[0] = distance;
    out[1] = range;
    out[2] = range * 0.4f;
    out[3] = amount;
    return out;
}

float* CameraNode::GetDepthOfField(float* out, float)
{
    return DepthOfFieldWithFocusChildren(*this, m_focalPlaneDistance.GetValue(), m_focalRange.GetValue(),
                                         m_focalBluriness.GetValue(), out);
}

float CameraNode::GetFieldOfViewDegrees()
{
    if (m_useFieldOfView)
        return m_fieldOfViewY.GetValue();
    // Twice the arc tangent of 1 / zoom, in degrees: zoom 3 gives about 36.9. atan2 avoids the
    // division, so zoom 0 gives 180.
    return float(std::atan2(1.0, double(m_zoom.GetValue())) * 360.0 / 3.1415927);
}

Core::Matrix44& CameraNode::GetLensMatrix(Core::Matrix44& out)
{
    out.SetIdentity();
    return out;
}

void CameraNode::SetAspectRatio(float aspectRatio)
{
    float a = UsesViewportAspect() ? aspectRatio : 1.0f;
    // A locked ratio wins over both the viewport's and the square 1.0 of cameras that ignore the
    // viewport.
    if (m_lockAspectRatio)
        a = m_aspectRatio.GetValue();
    const float fov = GetFieldOfViewDegrees();

    Core::Matrix44 projection;
    if (m_orthographic) {
        const float zoom = m_zoom.GetValue();
        // Keeps the division below finite for a zoom of zero or less and limits the view height to
        // 2000. Zoom 4 shows a height of 0.5.
        const float z = zoom > kMinimumOrthographicZoom ? zoom : kMinimumOrthographicZoom;
        const float h = 2.0f / z;
        projection.SetOrthographic(h * a, h, m_nearPlane, m_farPlane);
    } else {
        float f = float(double(fov) * kDegreesToRadians);
        // SetPerspectiveFovLH is given a vertical angle, so a horizontal one is converted through
        // its tangent: 90 degrees at ratio 1.7777778 becomes about 58.7. An angle derived from
        // zoom is vertical already and skips this.
        if (m_fieldOfViewIsHorizontal && m_useFieldOfView)
            f = 2.0f * std::atan(std::tan(f * 0.5f) / a);
        projection.SetPerspectiveFovLH(f, a, m_nearPlane, m_farPlane);
    }
    Core::Matrix44 filmOffset;
    filmOffset.SetTranslation(m_filmOffsetX.GetValue(), m_filmOffsetY.GetValue(), 0.0f);
    // The film offset multiplies after the projection, so it shifts the projected image and leaves
    // the view matrix alone.
    m_projectionGuard.Apply(projection * filmOffset, m_projection, kSource, m_name);

    Core::Matrix44 lens;
    GetLensMatrix(lens);
    // The lens matrix and the world matrix together place the camera in the world; the view is the
    // inverse of that placement.
    m_view.SetInverse(lens * m_worldMatrix, false, nullptr);
}

float CameraNode::GetNearPlane() { return m_nearPlane; }

float CameraNode::GetFarPlane() { return m_farPlane; }

float CameraNode::GetPriority() { return m_priority.GetValue(); }

bool CameraNode::IsOrthographic() { return m_orthographic; }

} // namespace Tessarine::Scenegraph
