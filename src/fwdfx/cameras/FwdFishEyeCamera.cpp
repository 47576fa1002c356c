#include "fwdfx/cameras/FwdFishEyeCamera.h"

#include "fwdfx/base/DocumentSizeLimits.h"
#include "fwdfx/resources/ShaderResource.h"
#include "fwdfx/base/PropertyAnswers.h"
#include "fwdfx/cameras/FwdCamera.h"
#include "fxbase/effect/PropertyRows.h"
#include "fxbase/effect/SceneNodeOf.h"

#include <algorithm>

namespace Tessarine::FwdFX {

namespace {

const char* const kFishEyeAttributes = "Attributes";

const char* const kFishEyeCubeFaceResolution = "Cube Face Resolution";
using FishEyeRow = FXBase::PropertyRow<Scenegraph::FishEyeCameraNode, FwdFishEyeCamera>;

} // namespace

FwdFishEyeCamera::FwdFishEyeCamera() : FwdBaseNode("Fisheye Camera")
{
    BindSceneNode(&m_camera);
    using N = Scenegraph::FishEyeCameraNode;
    static const FishEyeRow kAngle[] = {FishEyeRow{kFishEyeAttributes, "Angle", "180"}.Drives(&N::m_angle)};
    static const FishEyeRow kRows[] = {
            FishEyeRow{kFishEyeAttributes, kFishEyeCubeFaceResolution, "1024"}.Keeps(&FwdFishEyeCamera::m_cubeFaceResolution),
            FishEyeRow{kFishEyeAttributes, "Shader", "0"}.Keeps(&FwdFishEyeCamera::m_shader).Accepts(kShaderResourceTypes),
    };
    FXBase::AddPropertyRows(*this, kAngle, m_camera);
    CameraPropertySet::RegisterFocusClipAndPriority(*this, m_camera, N::kTypeId);
    FXBase::AddPropertyRows(*this, kRows, m_camera);
    SetName("Fisheye Camera");
}

FwdFishEyeCamera::~FwdFishEyeCamera()
{
    BindSceneNode(nullptr);
}

void FwdFishEyeCamera::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBaseNode::ApplyProperties(target);
    Scenegraph::FishEyeCameraNode& camera = FXBase::ApplyTargetOf<Scenegraph::FishEyeCameraNode>(target, m_camera);
    camera.m_orthographic = false;
    camera.m_cubeFaceResolution =
            ClampDocumentSize(*this, kFishEyeCubeFaceResolution, m_cubeFaceResolution,
                              Fwd::FishEyeCameraNode::kMinimumResolution, Fwd::FishEyeCameraNode::kMaximumResolution);
    if (auto* own = dynamic_cast<Fwd::FishEyeCameraNode*>(&camera))
        own->SetOverrideEffect(ShaderResource::GetShaderOf(m_shader));
}

bool FwdFishEyeCamera::DescribeProperty(FXBase::PropertyRequest& request)
{
    return DescribeWideAngleProperty(*this, request) || FwdBaseNode::DescribeProperty(request);
}

} // namespace Tessarine::FwdFX
