/*
 * Runs the base apply step, then hands the kept "Shader" to the target headset camera, with null
 * meaning no override.
 */
#include "fwdfx/cameras/FwdHMDCamera.h"

#include "fxbase/effect/SceneNodeOf.h"

namespace Tessarine::FwdFX {

void FwdHMDCamera::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBaseNode::ApplyProperties(target);
    Fwd::HMDCameraNode& camera = FXBase::ApplyTargetOf<Fwd::HMDCameraNode>(target, m_node, Fwd::HMDCameraNode::kTypeId);
    camera.m_shaderOverride = ShaderResource::GetShaderOf(m_shader);
}

} // namespace Tessarine::FwdFX
