#include "fwdfx/cameras/FwdHMDCamera.h"

#include "fwdfx/base/PropertyAnswers.h"
#include "fwdfx/resources/ShaderResource.h"
#include "fxbase/application/PropertyRequest.h"
#include "fwdfx/cameras/FwdCamera.h"
#include "fxbase/effect/PropertyRows.h"
#include "fxbase/effect/SceneNodeOf.h"
#include "fxbase/property/Property.h"
#include "fxbase/property/PropertyGroup.h"

namespace Tessarine::FwdFX {

namespace {

const char* const kHMDAttributes = "Attributes";
const char* const kDynamic = "Dynamic Resolution";

using N = Fwd::HMDCameraNode;
using HeadsetRow = FXBase::PropertyRow<N, FwdHMDCamera>;
constexpr int32_t kHMDCheckBox = FXBase::PropertyRequest::WIDGET_CHECKBOX;

} // namespace

FwdHMDCamera::FwdHMDCamera() : FwdBaseNode("VR Headset Camera")
{
    BindSceneNode(&m_camera);
    static const HeadsetRow kRows[] = {
            HeadsetRow{kHMDAttributes, "Focal Plane Distance", "10"}.Drives(&N::m_focalPlaneDistance),
            HeadsetRow{kHMDAttributes, "Focal Range", "8"}.Drives(&N::m_focalRange),
            HeadsetRow{kHMDAttributes, "Focal Bluriness", "1"}.Drives(&N::m_focalBluriness),
            HeadsetRow{kHMDAttributes, "Near Clip", "0.01"}.Copies(&N::m_nearPlane),
            HeadsetRow{kHMDAttributes, "Far Clip", "300"}.Copies(&N::m_farPlane),
            HeadsetRow{kHMDAttributes, "Priority", "0"}.Drives(&N::m_priority),
            HeadsetRow{kDynamic, "Use Dynamic Resolution Scaling", "0"}
                    .Copies(&N::m_useDynamicResolution)
                    .Widget(kHMDCheckBox),
            HeadsetRow::Of(kDynamic, Fwd::kHMDCameraNodeParameters, &N::m_dynamicMinScale).Default("0.5"),
            HeadsetRow::Of(kDynamic, Fwd::kHMDCameraNodeParameters, &N::m_dynamicMaxScale).Default("1.0"),
            HeadsetRow{kHMDAttributes, "Recentre Headset X To 0", "0"}.Copies(&N::m_recentreX).Widget(kHMDCheckBox),
            HeadsetRow{kHMDAttributes, "Recentre Headset Y To 0", "0"}.Copies(&N::m_recentreY).Widget(kHMDCheckBox),
            HeadsetRow{kHMDAttributes, "Recentre Headset Z To 0", "0"}.Copies(&N::m_recentreZ).Widget(kHMDCheckBox),
            HeadsetRow{kHMDAttributes, "Shader", "0"}.Keeps(&FwdHMDCamera::m_shader).Accepts(kShaderResourceTypes),
    };
    FXBase::AddPropertyRows(*this, kRows, m_camera);
    SetName("VR Headset Camera");
}

FwdHMDCamera::~FwdHMDCamera()
{
    BindSceneNode(nullptr);
}

void FwdHMDCamera::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBaseNode::ApplyProperties(target);
    Fwd::HMDCameraNode& camera =
            FXBase::ApplyTargetOf<Fwd::HMDCameraNode>(target, m_camera, Fwd::HMDCameraNode::kTypeId);
    camera.m_shaderOverride = ShaderResource::GetShaderOf(m_shader);
}

bool FwdHMDCamera::DescribeProperty(FXBase::PropertyRequest& request)
{
    // The clip planes' ranges are the perspective camera's.
    return CameraPropertySet::Describe(*this, request) || FwdBaseNode::DescribeProperty(request);
}

} // namespace Tessarine::FwdFX
