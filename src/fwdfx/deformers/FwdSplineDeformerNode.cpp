/*
 * Applies the spline deformer's values in two stages: the base step, then the kept values that no
 * row writes into the run-time node.
 */
#include "fwdfx/deformers/FwdSplineDeformerNode.h"

#include "fwdfx/resources/ShaderResource.h"
#include "fxbase/effect/SceneNodeOf.h"

namespace Tessarine::FwdFX {

void FwdSplineDeformerNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBaseModifier::ApplyProperties(target);
    N& node = FXBase::ApplyTargetOf<N>(target, m_node);
    // The pointer form of dynamic_cast yields null on a mismatch, so another kind of node skips
    // all four values without an error.
    if (auto* deformer = dynamic_cast<Fwd::SplineDeformerNode*>(&node)) {
        deformer->SetEffectOverride(ShaderResource::GetShaderOf(m_shader));
        deformer->m_showSpline = m_showSpline != 0;
        deformer->m_subdivisionOrder = m_subdivisionOrder;
        deformer->m_subdivisionLevel = m_subdivisionLevel;
    }
}

} // namespace Tessarine::FwdFX
