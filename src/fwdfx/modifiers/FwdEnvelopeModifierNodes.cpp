/*
 * Binds the smooth envelope's properties to its run-time node and clears that node's state on a
 * reset-state event.
 */
#include "fwdfx/modifiers/FwdEnvelopeModifierNodes.h"

#include "fxbase/application/Event.h"

namespace Tessarine::FwdFX {

namespace {

using Smooth = Scenegraph::SmoothEnvelopeModifierNode;

} // namespace

// "Restore Values" is stored in m_direct, so look for that name when following the checkbox into
// the run-time node.
FwdSmoothEnvelopeModifierNode::FwdSmoothEnvelopeModifierNode()
    : FwdModifierNode("Smooth Envelope Modifier",
                      {
                          Animated("Value", "0", &Smooth::m_valueEnvelope),
                          Animated("Scale", "1", &Smooth::m_scale),
                          Animated("Attack", "0.5", &Smooth::m_attack),
                          Animated("Decay", "0.5", &Smooth::m_decay),
                          Operation(),
                          Checkbox("Restore Values", "1", &Smooth::m_direct),
                      },
                      false)
{
}

void FwdSmoothEnvelopeModifierNode::OnEvent(FXBase::Event& event)
{
    // The state is cleared before the base sees the event, so base handling starts from the reset
    // node.
    if (event.GetType() == FXBase::EVENT_RESETSTATE) m_runtime.ResetState();
    FwdModifierNode::OnEvent(event);
}

} // namespace Tessarine::FwdFX
