#include "fwdfx/modifiers/FwdEnvelopeModifierNodes.h"

#include "fxbase/application/Event.h"

namespace Tessarine::FwdFX {

namespace {

const FXBase::PropertyChoice kIncomingOperations[] = {
    {0, "None"},     {1, "Invert"},   {2, "Above Threshold"},         {3, "Below Threshold"},
    {4, "Absolute"}, {5, "Modulo (with Threshold)"}, {6, "Positive Modulo (with Threshold)"},
};
const FXBase::PropertyChoice kTriggerModes[] = {
    {0, "Constant"}, {1, "On Change"}, {2, "On Change To True"}, {3, "On Change To False"}};

const char* const kTriggerAttributes = "Trigger Attributes";

using Envelope = Scenegraph::EnvelopeModifierNode;
using Smooth = Scenegraph::SmoothEnvelopeModifierNode;
using Triggerable = Scenegraph::TriggerableEnvelopeModifierNode;

} // namespace

FwdEnvelopeModifierNode::FwdEnvelopeModifierNode()
    : FwdModifierNode("Envelope Modifier",
                      {
                          Animated("Value", "0", &Envelope::m_valueEnvelope),
                          Animated("Scale", "1", &Envelope::m_scale),
                          Animated("Threshold", "0.5", &Envelope::m_threshold),
                          Operation(),
                          DropDown("Incoming Operation", "0", &Envelope::m_incomingOperation, kIncomingOperations,
                                   std::size(kIncomingOperations)),
                      },
                      false)
{
}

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
    if (event.GetType() == FXBase::EVENT_RESETSTATE) m_runtime.ResetState();
    FwdModifierNode::OnEvent(event);
}

FwdTriggerableEnvelopeModifierNode::FwdTriggerableEnvelopeModifierNode()
    : FwdModifierNode("Triggerable Envelope Modifier",
                      {
                          Animated("Value", "0", &Triggerable::m_valueEnvelope),
                          Animated("Scale", "1", &Triggerable::m_scale),
                          Operation(),
                          Animated("Trigger", "0", &Triggerable::m_trigger, kTriggerAttributes),
                          Checkbox("Instant Retrigger", "0", &Triggerable::m_retriggerAnytime, kTriggerAttributes),
                          Animated("Trigger Threshold", "0.5", &Triggerable::m_triggerThreshold, kTriggerAttributes),
                          DropDown("Trigger Mode", "0", &Triggerable::m_triggerMode, kTriggerModes,
                                   std::size(kTriggerModes), false, kTriggerAttributes),
                      },
                      false)
{
}

} // namespace Tessarine::FwdFX
