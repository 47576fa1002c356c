/*
 * Hands the run-time node the two values that the type keeps itself, the shader and the sample
 * count, after the base has applied its own.
 */
#include "fwdfx/raytrace/FwdGlossyReflectionRaytraceNode.h"

#include "fwdfx/resources/ShaderResource.h"
#include "fxbase/effect/SceneNodeOf.h"

#include <algorithm>

namespace Tessarine::FwdFX {

void FwdGlossyReflectionRaytraceNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBaseModifier::ApplyProperties(target);
    Fwd::GlossyReflectionRaytraceNode& node = FXBase::ApplyTargetOf<Fwd::GlossyReflectionRaytraceNode>(target, m_node);
    // The shader is looked up from the kept resource on each apply, so a changed "Shader" property
    // reaches the node with the next one.
    node.SetEffect(ShaderResource::GetShaderOf(m_shader));
    // A negative count from a document means none.
    node.m_numSamples = uint32_t(std::max(m_numSamples, 0));
}

} // namespace Tessarine::FwdFX
