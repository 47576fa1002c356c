#pragma once
// "Sine Deformer": a sine wave across the deformer's Z and X axes moving
// the points of the object (or particles) it hangs below. The node type
// pushes its properties into its embedded run-time deformer.

#include "fwd/deformers/SineDeformerNode.h"
#include "fwdfx/deformers/FwdBaseObjectDeformerNode.h"

namespace Tessarine::FwdFX {

class FwdSineDeformerNode : public FwdBaseObjectDeformerNode {
public:
    FwdSineDeformerNode();
    ~FwdSineDeformerNode() override;

    // Base values, then the envelopes, the direction and the shader into
    // the given run-time node when it is a sine deformer, else into this
    // type's own.
    void ApplyProperties(FXBase::RuntimeNode* target) override;
    const char* GetTypeName() const override { return "Sine Deformer"; }
    Fwd::SineDeformerNode* GetDeformerNode() override { return &m_node; }

private:
    Fwd::SineDeformerNode m_node;
};

} // namespace Tessarine::FwdFX
