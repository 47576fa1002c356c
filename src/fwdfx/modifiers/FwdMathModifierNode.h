#pragma once
// "Math Modifier": a periodic or noise function of time (sine, cosine,
// square, saw, triangle, three noises), scaled and offset, read at the
// target's time or at a running time of its own; with "Restore Values"
// "No" its output builds up over the frames.

#include "fwdfx/modifiers/FwdModifierNode.h"
#include "scenegraph/modifiers/MathModifierNode.h"

namespace Tessarine::FwdFX {

// A document-side class for events and answers of its own (the preview curve).
class FwdMathModifierNode : public FwdModifierNode<Scenegraph::MathModifierNode> {
public:
    FwdMathModifierNode();

    // A reset-state event restarts the running time and the running sum.
    void OnEvent(FXBase::Event& event) override;

protected:
    bool AnswerPreview(FXBase::PropertyRequest& request) override;
};

} // namespace Tessarine::FwdFX
