/*
 * Completes the stereo camera's apply step: after the base has applied, the "Shader" resource's
 * effect is stored as the camera's override.
 */
#include "fwdfx/cameras/FwdStereoCamera.h"

#include "fxbase/effect/SceneNodeOf.h"

namespace Tessarine::FwdFX {

void FwdStereoCamera::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBaseNode::ApplyProperties(target);
    Fwd::StereoCameraNode& camera =
            FXBase::ApplyTargetOf<Fwd::StereoCameraNode>(target, m_node, Fwd::StereoCameraNode::kTypeId);
    camera.m_shaderOverride = ShaderResource::GetShaderOf(m_shader);
}

} // namespace Tessarine::FwdFX
