/*
 * Derives view and projection from two corner points, an axis and a distance. FramesRegion gates
 * both: while the region is degenerate, BuildView returns the last view built and SetAspectRatio
 * keeps the last projection. SetWorldTransform and SetAspectRatio each rebuild the view from the
 * current envelopes, so neither relies on the other having run.
 */
#include "scenegraph/cameras/RegionCameraNode.h"

#include "scenegraph/cameras/CameraNode.h"
#include "scenegraph/ParentTransform.h"

#include <cmath>
#include <initializer_list>

namespace Tessarine::Scenegraph {

namespace {

// Every table listed for the checks that walk them all.
[[maybe_unused]] const bool g_regionCameraNodeListed =
        ListParameterTable("RegionCameraNode", kRegionCameraNodeParameters);

} // namespace

namespace {

constexpr const char* kRegionSource = "RegionCameraNode";
// Used for every orthographic projection in place of m_nearPlane and m_farPlane; the negative near
// value keeps geometry behind the eye in range.
constexpr float kOrthographicNear = -2000.0f;
constexpr float kOrthographicFar = 2000.0f;

} // namespace

RegionCameraNode::RegionCameraNode()
{
    NameParameters(*this, kRegionCameraNodeParameters);
    m_view.SetIdentity();
    m_previousView.SetIdentity();
    m_projection.SetIdentity();
}

RegionCameraNode::~RegionCameraNode() = default;

// The corners' X and Y map to different world axes: on axis 0, X runs along z; on axis 1, Y runs
// along z. Corners (2, 1) and (6, 3) have centre (4, 2), which becomes (0, 2, 4) on axis 0 and (4,
// 0, 2) on axis 1.
Core::Vector3 RegionCameraNode::GetRectangleCentre() const
{
    const float centreX = (m_topLeftX.GetValue() + m_bottomRightX.GetValue()) * 0.5f;
    const float centreY = (m_topLeftY.GetValue() + m_bottomRightY.GetValue()) * 0.5f;
    switch (m_axis) {
    case 0: return Core::Vector3(0, centreY, centreX);
    case 1: return Core::Vector3(centreX, 0, centreY);
    default: return Core::Vector3(centreX, centreY, 0);
    }
}

bool RegionCameraNode::FramesRegion() const
{
    // Absolute values let the corners come in either order and the distance have either sign.
    const float w = std::fabs(m_bottomRightX.GetValue() - m_topLeftX.GetValue());
    const float h = std::fabs(m_bottomRightY.GetValue() - m_topLeftY.GetValue());
    const float d = std::fabs(m_distance.GetValue());
    // NaN fails the comparisons with zero; the isfinite tests catch infinities.
    return w > 0.0f && h > 0.0f && d > 0.0f && std::isfinite(w) && std::isfinite(h) && std::isfinite(d);
}

const Core::Matrix44& RegionCameraNode::BuildView()
{
    if (!FramesRegion()) return m_regionView;
    Core::Vector3 direction, up;
    switch (m_axis) {
    case 0:
        direction = Core::Vector3(1, 0, 0);
        up = Core::Vector3(0, 1, 0);
        break;
    case 1:
        direction = Core::Vector3(0, -1, 0);
        // This axis looks along y, so up must be z: an up vector parallel to the view direction
        // defines no look-at.
        up = Core::Vector3(0, 0, 1);
        break;
    default:
        direction = Core::Vector3(0, 0, 1);
        up = Core::Vector3(0, 1, 0);
        break;
    }
    const Core::Vector3 centre = GetRectangleCentre();
    // Target first, then eye. With the defaults the eye is at (0, 0, -10) looking along +z; a
    // negative distance views the plane from the other side.
    m_regionView.SetLookAt(centre, centre - direction * m_distance.GetValue(), up);
    return m_regionView;
}

void RegionCameraNode::SetWorldTransform(RenderContext*, BaseNode* parent)
{
    // The local matrix is the inverse of the view, so UpdateLocalTransform is not called and the
    // node's own transform has no effect.
    m_localMatrix.SetInverse(BuildView(), false, nullptr);
    m_parentMatrix = ParentTransform(*this, parent);
    m_worldMatrix = m_localMatrix * m_parentMatrix;
}

float* RegionCameraNode::GetDepthOfField(float* out, float)
{
    return CameraNode::DepthOfFieldWithFocusChildren(*this, m_focalPlaneDistance.GetValue(), m_focalRange.GetValue(),
                                                     m_focalBluriness.GetValue(), out);
}

void RegionCameraNode::SetAspectRatio(float)
{
    // Tested before any division: a zero height would spoil w / h, a zero distance the angle.
    if (!FramesRegion()) {
        // Nothing to frame: the last projection and view stay.
        m_projectionGuard.Refuse(kRegionSource, m_name);
        m_view = BuildView();
        return;
    }
    const float w = std::fabs(m_bottomRightX.GetValue() - m_topLeftX.GetValue());
    const float h = std::fabs(m_bottomRightY.GetValue() - m_topLeftY.GetValue());
    Core::Matrix44 projection;
    if (m_orthographic) {
        projection.SetOrthographic(w, h, kOrthographicNear, kOrthographicFar);
    } else {
        // Vertical angle in radians that makes the height fit exactly: the defaults give h = 20
        // and distance 10, so 2 * atan(10 / 10), or 90 degrees. With w / h as the aspect, the
        // width fits too.
        const float angle = 2.0f * std::atan(std::fabs(h * 0.5f) / std::fabs(m_distance.GetValue()));
        projection.SetPerspectiveFovLH(angle, w / h, m_nearPlane, m_farPlane);
    }
    m_projectionGuard.Apply(projection, m_projection, kRegionSource, m_name);
    m_view = BuildView();
}

float RegionCameraNode::GetNearPlane() { return m_nearPlane; }

float RegionCameraNode::GetFarPlane() { return m_farPlane; }

float RegionCameraNode::GetPriority() { return m_priority.GetValue(); }

bool RegionCameraNode::IsOrthographic() { return m_orthographic; }

} // namespace Tessarine::Scenegraph
