/*
 * Declares the beat pulse's properties as rows bound to members of the run-time node, then adds a
 * reset on request and a sampled preview curve. The base constructor receives the complete row
 * list, so the constructor body has nothing left to do.
 */
#include "fwdfx/modifiers/FwdBeatPulseModifierNode.h"

#include "fxbase/application/Event.h"

namespace Tessarine::FwdFX {

namespace {

// The number of entries is repeated as a literal 2 in the constructor, so an added choice needs
// that number raised too.
const FXBase::PropertyChoice kInputTimes[] = {{0, "Node-Local"}, {1, "Global"}};

using Pulse = Scenegraph::BeatPulseModifierNode;

} // namespace

FwdBeatPulseModifierNode::FwdBeatPulseModifierNode()
    : FwdModifierNode("Beat Pulse Modifier",
                      {
                          DropDown("Time Mode", "1", &Pulse::m_timeMode, kModifierTimeModes, 2, true),
                          DropDown("Input Time", "1", &Pulse::m_inputTime, kInputTimes, 2, true),
                          Operation(),
                          Animated("BPM", "120", &Pulse::m_bpm),
                          Animated("Num Beats", "1", &Pulse::m_numBeats),
                          Animated("Num Beats Offset", "0", &Pulse::m_numBeatsOffset),
                          Animated("Time Offset", "0", &Pulse::m_timeOffset),
                          Animated("Attack", "0.1", &Pulse::m_attack),
                          Animated("Decay", "1", &Pulse::m_decay),
                          Animated("Scale", "1", &Pulse::m_scale),
                          Animated("Pulse Sharpness", "1", &Pulse::m_pulseSharpness),
                          PreviewCurve(),
                      },
                      true)
{
}

void FwdBeatPulseModifierNode::OnEvent(FXBase::Event& event)
{
    // The base handles the event first, and the run-time state is reset afterwards, so the reset
    // has the last word.
    Effect::OnEvent(event);
    if (event.GetType() == FXBase::EVENT_RESETSTATE) m_runtime.ResetState();
}

bool FwdBeatPulseModifierNode::AnswerPreview(FXBase::PropertyRequest& request)
{
    return AnswerSampledPreview(request, -1.0f);
}

} // namespace Tessarine::FwdFX
