/*
 * Places a camera from tracking instance 0 and builds its projection from the tracked lens angle.
 * SetWorldTransform refreshes the tracking matrix and composes it with the node's and the
 * parent's; SetAspectRatio then inverts that world matrix into the view, so the transform must be
 * current first. A missing tracker is no error: the pose adds nothing and the angle falls back to
 * a constant.
 */
#include "scenegraph/cameras/NCAMCameraNode.h"

#include "core/system/NCAMManager.h"
#include "scenegraph/cameras/CameraNode.h"
#include "scenegraph/ParentTransform.h"

#include <initializer_list>

namespace Tessarine::Scenegraph {

namespace {

// Every table listed for the checks that walk them all.
[[maybe_unused]] const bool g_nCAMCameraNodeListed = ListParameterTable("NCAMCameraNode", kNCAMCameraNodeParameters);

} // namespace

namespace {

constexpr const char* kSource = "NCAMCameraNode";
constexpr double kDegreesToRadians = 0.017453292519943295;

// Null when there is no manager or it holds no instance; callers test for that rather than for
// tracking itself.
Core::NCAMManager::BaseNCAMInstance* FirstInstance()
{
    const Core::NCAMManager* manager = Core::NCAMManager::GetManager();
    if (!manager || manager->GetInstanceCount() < 1)
        return nullptr;
    return manager->GetInstance(0);
}

} // namespace

NCAMCameraNode::NCAMCameraNode() { NameParameters(*this, kNCAMCameraNodeParameters); }

NCAMCameraNode::~NCAMCameraNode() = default;

const Core::Matrix44& NCAMCameraNode::UpdateTrackingMatrix()
{
    // Reset before the early return, so a tracker that goes away leaves identity and not its last
    // pose.
    m_trackingMatrix.SetIdentity();
    const Core::NCAMManager::BaseNCAMInstance* instance = FirstInstance();
    if (!instance)
        return m_trackingMatrix;
    Core::Matrix44 pose;
    for (int i = 0; i < 16; ++i)
        pose.Element(i) = float(instance->m_renderCopy.m_cameraMatrix[i]);
    // The tracker's axes to the engine's left-handed ones.
    for (int i : {0, 1, 6, 10, 14})
        pose.Element(i) = -pose.Element(i);
    Core::Matrix44 flip;
    flip.SetScale(1.0f, -1.0f, -1.0f);
    // Matrices here apply left to right, as in local * parent: the flip of y and z comes first,
    // then the inverse of the tracker's matrix.
    m_trackingMatrix = flip * Core::MatrixInverse(nullptr, pose);
    return m_trackingMatrix;
}

void NCAMCameraNode::SetWorldTransform(RenderContext*, BaseNode* parent)
{
    UpdateTrackingMatrix();
    UpdateLocalTransform(parent);
    // The tracked pose goes on the left matrix's result, before the parent's, so moving the parent
    // moves the whole tracked space. UpdateLocalTransform must have rebuilt m_localMatrix first,
    // or the pose would pile up call after call.
    m_localMatrix = m_localMatrix * m_trackingMatrix;
    m_parentMatrix = ParentTransform(*this, parent);
    m_worldMatrix = m_localMatrix * m_parentMatrix;
}

float* NCAMCameraNode::GetDepthOfField(float* out, float)
{
    return CameraNode::DepthOfFieldWithFocusChildren(*this, m_focalPlaneDistance.GetValue(), m_focalRange.GetValue(),
                                                     m_focalBluriness.GetValue(), out);
}

void NCAMCameraNode::SetAspectRatio(float aspectRatio)
{
    float a = UsesViewportAspect() ? aspectRatio : 1.0f;
    // A locked ratio wins over both the viewport's and the 1.0 fallback.
    if (m_lockAspectRatio)
        a = m_aspectRatio.GetValue();
    double tracked = kUntrackedFieldOfView;
    if (Core::NCAMManager::BaseNCAMInstance* instance = FirstInstance())
        if (instance->IsValid())
            tracked = instance->m_renderCopy.m_lens[Core::NCAMManager::CameraData::kFieldOfView];
    // Degrees. Untracked with an offset of 5 gives 60 + 5 = 65; the override ignores tracker and
    // offset alike.
    const float angle = m_overrideFieldOfView ? m_fieldOfView.GetValue()
                                              : float(double(m_fovOffset.GetValue()) + tracked);
    m_currentFieldOfView = angle;
    Core::Matrix44 projection;
    projection.SetPerspectiveFovLH(float(double(angle) * kDegreesToRadians), a, m_nearPlane, m_farPlane);
    // A refused projection leaves m_projection as it was, but the view below still follows the
    // camera.
    m_projectionGuard.Apply(projection, m_projection, kSource, m_name);
    m_view.SetInverse(m_worldMatrix, false, nullptr);
}

float NCAMCameraNode::GetNearPlane() { return m_nearPlane; }

float NCAMCameraNode::GetFarPlane() { return m_farPlane; }

float NCAMCameraNode::GetPriority() { return m_priority.GetValue(); }

bool NCAMCameraNode::IsOrthographic() { return m_orthographic; }

} // namespace Tessarine::Scenegraph
