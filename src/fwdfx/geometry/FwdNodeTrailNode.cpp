/*
 * Hands the kept trail settings to the run-time node on apply, and clears the recorded trail on
 * certain events before the base handles them.
 */
#include "fwdfx/geometry/FwdNodeTrailNode.h"

#include "fwdfx/base/PropertyAnswers.h"
#include "fwdfx/resources/ShaderResource.h"
#include "fxbase/application/Event.h"
#include "fxbase/application/PropertyRequest.h"
#include "fxbase/effect/PropertyRows.h"
#include "fxbase/effect/SceneNodeOf.h"

namespace Tessarine::FwdFX {

void FwdNodeTrailNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBaseNode::ApplyProperties(target);
    Fwd::NodeTrailNode& node = FXBase::ApplyTargetOf<Fwd::NodeTrailNode>(target, m_node);
    node.m_showSpline = m_showSpline != 0 ? 1 : 0;
    node.m_generatorShader = ShaderResource::GetShaderOf(m_shader);
}

void FwdNodeTrailNode::OnEvent(FXBase::Event& event)
{
    // The test below reads m_updateTimeMode, so the properties are evaluated ahead of it.
    EvaluateProperties(0.0f, 0.0f);
    const int32_t type = event.GetType();
    // With the default mode 1 a time loop keeps the trail; with mode 0 it clears it.
    if (type == FXBase::EVENT_OUTOFRANGE || type == FXBase::EVENT_RESETSTATE
        || (type == FXBase::EVENT_TIMELOOPED && m_updateTimeMode == 0))
        m_node.Reset();
    FwdBaseNode::OnEvent(event);
}

} // namespace Tessarine::FwdFX
