/*
 * Completes the base class's apply step for a fisheye camera with the values that need more than a
 * plain copy, and answers property requests from the wide-angle rules first.
 */
#include "fwdfx/cameras/FwdFishEyeCamera.h"

#include "fwdfx/base/DocumentSizeLimits.h"
#include "fwdfx/resources/ShaderResource.h"
#include "fxbase/effect/SceneNodeOf.h"

namespace Tessarine::FwdFX {

void FwdFishEyeCamera::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBaseNode::ApplyProperties(target);
    Scenegraph::FishEyeCameraNode& camera = FXBase::ApplyTargetOf<Scenegraph::FishEyeCameraNode>(target, m_node);
    // This type declares no "Orthographic" property, so the flag is forced off on whichever camera
    // is the target.
    camera.m_orthographic = false;
    camera.m_cubeFaceResolution =
            ClampDocumentSize(*this, CameraNames::kCubeFaceResolution, m_cubeFaceResolution,
                              Fwd::FishEyeCameraNode::kMinimumResolution, Fwd::FishEyeCameraNode::kMaximumResolution);
    // The size above goes to any fisheye target; the effect needs the Fwd class.
    if (auto* own = dynamic_cast<Fwd::FishEyeCameraNode*>(&camera))
        own->SetOverrideEffect(ShaderResource::GetShaderOf(m_shader));
}

bool FwdFishEyeCamera::DescribeProperty(FXBase::PropertyRequest& request)
{
    return DescribeWideAngleProperty(*this, request) || FwdBaseNode::DescribeProperty(request);
}

} // namespace Tessarine::FwdFX
