/*
 * Applies the mirror's kept values to the run-time node: the reflection target's size, the shader
 * and all four tint components. The animatable blend amount goes through its row instead.
 */
#include "fwdfx/lights/FwdPlanarReflectionNode.h"

#include "fwdfx/base/PropertyAnswers.h"
#include "fwdfx/resources/ShaderResource.h"
#include "fxbase/application/PropertyRequest.h"
#include "fxbase/effect/PropertyRows.h"
#include "fxbase/effect/SceneNodeOf.h"

#include <algorithm>

namespace Tessarine::FwdFX {

namespace {

// Zero and negative sizes give 1, so the target never gets an empty side; 1024 passes unchanged,
// and there is no upper limit here.
int32_t ReflectionTargetSize(int32_t value) { return value < 2 ? 1 : value; }

} // namespace

void FwdPlanarReflectionNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBaseNode::ApplyProperties(target);
    Fwd::PlanarReflectionNode& node = FXBase::ApplyTargetOf<Fwd::PlanarReflectionNode>(target, m_node);
    node.m_reflectionWidth = ReflectionTargetSize(m_width);
    node.m_reflectionHeight = ReflectionTargetSize(m_height);
    node.SetShader(ShaderResource::GetShaderOf(m_shader));
    std::copy(m_tint, m_tint + 4, node.m_colour);
}

} // namespace Tessarine::FwdFX
