#include "fwdfx/cameras/FwdCylindricalCamera.h"

#include "fwdfx/base/DocumentSizeLimits.h"
#include "fwdfx/cameras/CameraPropertyNames.h"
#include "fwdfx/resources/ShaderResource.h"
#include "fwdfx/base/PropertyAnswers.h"
#include "fwdfx/cameras/FwdCamera.h"
#include "fxbase/effect/PropertyRows.h"
#include "fxbase/effect/SceneNodeOf.h"

namespace Tessarine::FwdFX {

namespace {

const char* const kCylindricalAttributes = "Attributes";

using CylindricalRow = FXBase::PropertyRow<Scenegraph::CylindricalCameraNode, FwdCylindricalCamera>;

} // namespace

FwdCylindricalCamera::FwdCylindricalCamera() : FwdBaseNode("Cylindrical Camera")
{
    BindSceneNode(&m_camera);
    using N = Scenegraph::CylindricalCameraNode;
    using T = FwdCylindricalCamera;
    static const CylindricalRow kRows[] = {
            CylindricalRow{kCylindricalAttributes, "Display Head Index", "0"}.Copies(&N::m_cameraKey),
            CylindricalRow{kCylindricalAttributes, CameraNames::kCubeFaceResolution, "1024"}.Keeps(
                    &T::m_cubeFaceResolution),
            CylindricalRow{kCylindricalAttributes, "Shader", "0"}.Keeps(&T::m_shader).Accepts(kShaderResourceTypes),
    };
    CameraPropertySet::RegisterFocusClipAndPriority(*this, m_camera, N::kTypeId);
    FXBase::AddPropertyRows(*this, kRows, m_camera);
    SetName("Cylindrical Camera");
}

FwdCylindricalCamera::~FwdCylindricalCamera() { BindSceneNode(nullptr); }

void FwdCylindricalCamera::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBaseNode::ApplyProperties(target);
    Scenegraph::CylindricalCameraNode& camera =
            FXBase::ApplyTargetOf<Scenegraph::CylindricalCameraNode>(target, m_camera);
    if (auto* own = dynamic_cast<Fwd::CylindricalCameraNode*>(&camera)) {
        own->m_cubeFaceResolution = ClampDocumentSize(*this, CameraNames::kCubeFaceResolution, m_cubeFaceResolution,
                                                      Fwd::CylindricalCameraNode::kMinimumResolution,
                                                      Fwd::CylindricalCameraNode::kMaximumResolution);
        own->SetOverrideEffect(ShaderResource::GetShaderOf(m_shader));
    }
}

bool FwdCylindricalCamera::DescribeProperty(FXBase::PropertyRequest& request)
{
    return DescribeWideAngleProperty(*this, request) || FwdBaseNode::DescribeProperty(request);
}

} // namespace Tessarine::FwdFX
