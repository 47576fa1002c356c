#pragma once
// "Beat Pulse Modifier": a pulse on every beat of a tempo, rising over
// "Attack" and falling over "Decay" (fractions of the pulse period),
// sharpened by a power and scaled; timed by the timecode (the node's own
// or the global time) or by a running time of its own.

#include "fwdfx/modifiers/FwdModifierNode.h"
#include "scenegraph/modifiers/BeatPulseModifierNode.h"

namespace Tessarine::FwdFX {

// A document-side class for events and answers of its own (the preview curve).
class FwdBeatPulseModifierNode : public FwdModifierNode<Scenegraph::BeatPulseModifierNode> {
public:
    FwdBeatPulseModifierNode();

    // A reset-state event restarts the running time.
    void OnEvent(FXBase::Event& event) override;

protected:
    bool AnswerPreview(FXBase::PropertyRequest& request) override;
};

} // namespace Tessarine::FwdFX
