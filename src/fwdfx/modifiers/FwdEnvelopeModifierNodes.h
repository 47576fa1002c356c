#pragma once
// The envelope modifiers: an animated "Value" turned into a modifier
// output. "Envelope Modifier" reshapes it (inverted, against a threshold,
// absolute, modulo), "Smooth Envelope Modifier" follows it with attack and
// decay rates, "Triggerable Envelope Modifier" plays its keys from the
// start whenever its trigger fires.

#include "fwdfx/modifiers/FwdModifierNode.h"
#include "scenegraph/modifiers/EnvelopeModifierNode.h"
#include "scenegraph/modifiers/SmoothEnvelopeModifierNode.h"
#include "scenegraph/modifiers/TriggerableEnvelopeModifierNode.h"

namespace Tessarine::FwdFX {

// A document-side class for its rows in the value modifiers' own shape (FwdModifierNode).
class FwdEnvelopeModifierNode : public FwdModifierNode<Scenegraph::EnvelopeModifierNode> {
public:
    FwdEnvelopeModifierNode();
};

// A document-side class for its rows in the value modifiers' own shape (FwdModifierNode).
class FwdSmoothEnvelopeModifierNode : public FwdModifierNode<Scenegraph::SmoothEnvelopeModifierNode> {
public:
    FwdSmoothEnvelopeModifierNode();

    // A reset-state event clears the follower and the running sum.
    void OnEvent(FXBase::Event& event) override;
};

// A document-side class for its rows in the value modifiers' own shape (FwdModifierNode).
class FwdTriggerableEnvelopeModifierNode : public FwdModifierNode<Scenegraph::TriggerableEnvelopeModifierNode> {
public:
    FwdTriggerableEnvelopeModifierNode();
};

} // namespace Tessarine::FwdFX
