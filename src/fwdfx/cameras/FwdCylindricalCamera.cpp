/*
 * Applies a cylindrical camera's properties in two steps, the base class's first and then the
 * clamped cube face size and the shader, and answers property requests from the wide-angle rules
 * before the base class's.
 */
#include "fwdfx/cameras/FwdCylindricalCamera.h"

#include "fwdfx/base/DocumentSizeLimits.h"
#include "fwdfx/cameras/CameraPropertyNames.h"
#include "fwdfx/resources/ShaderResource.h"
#include "fwdfx/base/PropertyAnswers.h"
#include "fwdfx/cameras/FwdCamera.h"
#include "fxbase/effect/PropertyRows.h"
#include "fxbase/effect/SceneNodeOf.h"

namespace Tessarine::FwdFX {

void FwdCylindricalCamera::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBaseNode::ApplyProperties(target);
    Scenegraph::CylindricalCameraNode& camera =
            FXBase::ApplyTargetOf<Scenegraph::CylindricalCameraNode>(target, m_node);
    // The size and the effect are set through the Fwd class, so another kind of cylindrical target
    // gets the base step alone.
    if (auto* own = dynamic_cast<Fwd::CylindricalCameraNode*>(&camera)) {
        // With the limits of 1 and 2048, a document value of 4096 reaches the camera as 2048.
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
