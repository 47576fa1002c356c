/*
 * Declares the border property with its older alias, then "Priority", and copies the border to the
 * camera on apply.
 */
#include "fwdfx/cameras/FwdUVCamera.h"

#include "fxbase/effect/SceneNodeOf.h"
#include "fxbase/property/PropertyNumber.h"

namespace Tessarine::FwdFX {

FwdUVCamera::FwdUVCamera()
{
    // Written by the apply step: the property keeps an older name too.
    if (FXBase::PropertyNumber* border =
                AddIntProperty(CameraNames::kAttributes, "UV Border (Pixels)", "0", &m_uvBorderPixels))
        border->AddAlias("Gutter Fill Amount (Pixels)");
    FXBase::AddPropertyRows(*this, kPriority, m_node);
}

void FwdUVCamera::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBaseNode::ApplyProperties(target);
    Scenegraph::UVCameraNode& camera = FXBase::ApplyTargetOf<Scenegraph::UVCameraNode>(target, m_node);
    // The border is bound to a field of this class, so without this line an edit would not reach
    // the camera.
    camera.m_uvBorderPixels = m_uvBorderPixels;
}

} // namespace Tessarine::FwdFX
