/*
 * Pushes the sample text into the run-time node at each apply, through a row table whose address
 * the constructor keeps, and rewinds playback on a reset-state event.
 */
#include "fwdfx/geometry/FwdJSONGraphSourceNode.h"

#include "fxbase/application/Event.h"
#include "fxbase/effect/PropertyRows.h"
#include "fxbase/effect/SceneNodeOf.h"

namespace Tessarine::FwdFX {

// The pointer is set once here and read at every apply without a null test.
FwdJSONGraphSourceNode::FwdJSONGraphSourceNode() : m_sampleText(&FXBase::AddPropertyRows(*this, kSample, m_node)) {}

void FwdJSONGraphSourceNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBaseModifier::ApplyProperties(target);
    FXBase::ApplyTargetOf<Fwd::JSONGraphSourceNode>(target, m_node).SetSampleText(m_sampleText->Values().m_texts[0]);
}

void FwdJSONGraphSourceNode::OnEvent(FXBase::Event& event)
{
    FwdBaseModifier::OnEvent(event);
    if (event.GetType() == FXBase::EVENT_RESETSTATE) m_node.m_playPosition = 0.0f;
    FwdBaseModifier::OnEvent(event);
}

} // namespace Tessarine::FwdFX
