/*
 * Connects the tracking camera's document properties to its run-time node in both directions. The
 * constructor declares the properties, and ApplyProperties carries the values this class keeps
 * itself to the camera. Update goes the other way, reading the tracked position out of m_node and
 * writing it back into the three shown properties. The group and position names are shared by the
 * constructor and Update, which finds the properties again by those names.
 */
#include "fwdfx/cameras/FwdNCAMCamera.h"

#include "core/system/StringUtils.h"
#include "fwdfx/base/PropertyAnswers.h"
#include "fwdfx/cameras/CameraPropertyNames.h"
#include "fwdfx/cameras/WideAngleCameraProperties.h"
#include "fwdfx/resources/ShaderResource.h"
#include "fxbase/application/PropertyRequest.h"
#include "fxbase/effect/PropertyRows.h"
#include "fxbase/effect/SceneNodeOf.h"
#include "fxbase/property/Property.h"

#include <iterator>

namespace Tessarine::FwdFX {

namespace {

const char* const kNCAMProperties = "NCAM Properties";
// The index ties three things together: name i, m_trackedPosition[i] and element 12 + i of the
// tracking matrix. Reordering the names would show a coordinate under the wrong label.
const char* const kPositionNames[3] = {"NCAM Position X", "NCAM Position Y", "NCAM Position Z"};
using NCAMR = FXBase::PropertyRequest;

// "Aspect Ratio" counts only while the aspect is locked.
const std::vector<WideAngleEnableRule> kNCAMEnableRules = {
        {CameraNames::kAspectRatio, CameraNames::kLockAspectRatio, -1}};

using NCAMRow = FXBase::PropertyRow<Fwd::NCAMCameraNode, NCAMCameraValues>;

} // namespace

FwdNCAMCamera::FwdNCAMCamera()
{
    // Shown, never applied: the camera reads the tracker itself.
    for (int i = 0; i < 3; ++i) AddFloatProperty(kNCAMProperties, kPositionNames[i], "0", &m_trackedPosition[i]);
    using N = Fwd::NCAMCameraNode;
    using T = NCAMCameraValues;
    // Built once, when the first camera is constructed, and shared by later ones. That works
    // because the rows hold pointers to members and no address of a particular camera.
    static const NCAMRow kRows[] = {
            NCAMRow{CameraNames::kAttributes, "Focal Plane Distance", "10"}.Drives(&N::m_focalPlaneDistance),
            NCAMRow{CameraNames::kAttributes, "Focal Range", "8"}.Drives(&N::m_focalRange),
            NCAMRow{CameraNames::kAttributes, "Focal Bluriness", "1"}.Drives(&N::m_focalBluriness),
            NCAMRow{CameraNames::kAttributes, "Near Clip", "0.1"}.Copies(&N::m_nearPlane),
            NCAMRow{CameraNames::kAttributes, "Far Clip", "10000"}.Copies(&N::m_farPlane),
            NCAMRow{CameraNames::kAttributes, "Priority", "0"}.Drives(&N::m_priority),
            NCAMRow{CameraNames::kAttributes, "Field Of View", "60"}.Drives(&N::m_fieldOfView),
            NCAMRow{CameraNames::kAttributes, "FOV Offset", "0"}.Drives(&N::m_fovOffset),
            NCAMRow{CameraNames::kAttributes, "Display Head Index", "0"}.Copies(&N::m_cameraKey),
            // Only the engine's own tracking camera has these three.
            NCAMRow{CameraNames::kAttributes, "Use Colour Data", "0"}
                    .Keeps(&T::m_useColourData)
                    .Widget(CameraNames::kCheckBox),
            NCAMRow{CameraNames::kAttributes, "Use Depth Data", "0"}
                    .Keeps(&T::m_useDepthData)
                    .Widget(CameraNames::kCheckBox),
            NCAMRow{CameraNames::kAttributes, "Use Distort Data", "0"}
                    .Keeps(&T::m_useDistortData)
                    .Widget(CameraNames::kCheckBox),
            NCAMRow{CameraNames::kAttributes, "Override FOV", "0"}
                    .Copies(&N::m_overrideFieldOfView)
                    .Widget(CameraNames::kCheckBox),
            NCAMRow{CameraNames::kAttributes, CameraNames::kLockAspectRatio, "1"}
                    .Copies(&N::m_lockAspectRatio)
                    .Widget(CameraNames::kCheckBox),
            NCAMRow{CameraNames::kAttributes, CameraNames::kAspectRatio, "1.777"}.Drives(&N::m_aspectRatio),
            NCAMRow{CameraNames::kAttributes, "Shader", "0"}.Keeps(&T::m_shader).Accepts(kShaderResourceTypes),
    };
    // The instance comes in here: &m_node for the rows that name a member of N, and this for those
    // that name a member of T. ApplyProperties passes the same type id to ApplyTargetOf.
    FXBase::KeepRowTable<N, T>(*this, kRows, std::size(kRows), &m_node, this, Scenegraph::BaseCameraNode::kTypeId);
}

void FwdNCAMCamera::Update(FXBase::UpdateContext& context)
{
    // The base update comes first, so the matrix is read as it stands after that step.
    FwdBaseNode::Update(context);
    const Core::Matrix44& pose = m_node.m_trackingMatrix;
    for (int i = 0; i < 3; ++i) {
        // X, Y and Z are elements 12, 13 and 14 of the matrix.
        m_trackedPosition[i] = pose.Element(12 + i);
        // A property that is not found is skipped, though its field has already been set. The text
        // has six decimals, so 1.5 is written as "1.500000".
        if (FXBase::Property* property = FindProperty(kNCAMProperties, kPositionNames[i]))
            property->FromString(Core::FormatString("%f", double(m_trackedPosition[i])));
    }
}

void FwdNCAMCamera::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBaseNode::ApplyProperties(target);
    Scenegraph::NCAMCameraNode& camera =
            FXBase::ApplyTargetOf<Scenegraph::NCAMCameraNode>(target, m_node, Scenegraph::BaseCameraNode::kTypeId);
    // Set after the base step on each apply, so this camera stays a perspective one whatever the
    // flag held before.
    camera.m_orthographic = false;
    // The target may be a plain Scenegraph::NCAMCameraNode, which lacks the members below. The
    // cast then gives null and the data flags and the shader are skipped.
    if (auto* tracked = dynamic_cast<Fwd::NCAMCameraNode*>(&camera)) {
        // The document keeps these flags as integers; any value other than 0 turns one on.
        tracked->m_useColourData = m_useColourData != 0;
        tracked->m_useDepthData = m_useDepthData != 0;
        tracked->m_useDistortData = m_useDistortData != 0;
        tracked->SetOverrideEffect(ShaderResource::GetShaderOf(m_shader));
    }
}

// The base is asked only when the wide-angle answers return false. For the aspect ratio's enabled
// state the rule reads the lock: 0 gives disabled, 1 gives enabled.
bool FwdNCAMCamera::DescribeProperty(FXBase::PropertyRequest& request)
{
    // The clip ranges and the rule's answers are those the wide-angle
    // cameras give.
    return DescribeWideAngleProperty(*this, request, kNCAMEnableRules) || FwdBaseNode::DescribeProperty(request);
}

} // namespace Tessarine::FwdFX
