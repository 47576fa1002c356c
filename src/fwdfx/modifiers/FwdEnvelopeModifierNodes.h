#pragma once
// The envelope modifiers: an animated "Value" turned into a modifier
// output. "Envelope Modifier" reshapes it (inverted, against a threshold,
// absolute, modulo), "Smooth Envelope Modifier" follows it with attack and
// decay rates, "Triggerable Envelope Modifier" plays its keys from the
// start whenever its trigger fires.

#include "fwdfx/base/DeclaredNodeType.h"
#include "fwdfx/modifiers/FwdModifierNode.h"
#include "scenegraph/modifiers/EnvelopeModifierNode.h"
#include "scenegraph/modifiers/SmoothEnvelopeModifierNode.h"
#include "scenegraph/modifiers/TriggerableEnvelopeModifierNode.h"

namespace Tessarine::FwdFX {

using FwdEnvelopeModifierNode = DeclaredNodeType<Scenegraph::EnvelopeModifierNodeType, ModifierTypeOf>;

// A document-side class for events of its own.
class FwdSmoothEnvelopeModifierNode : public FwdModifierNode<Scenegraph::SmoothEnvelopeModifierNode> {
public:
    FwdSmoothEnvelopeModifierNode();

    // A reset-state event clears the follower and the running sum.
    void OnEvent(FXBase::Event& event) override;
};

using FwdTriggerableEnvelopeModifierNode =
        DeclaredNodeType<Scenegraph::TriggerableEnvelopeModifierNodeType, ModifierTypeOf>;

} // namespace Tessarine::FwdFX
