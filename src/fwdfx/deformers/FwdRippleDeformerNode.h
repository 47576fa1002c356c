#pragma once
// "Ripple Deformer": circular waves spreading from the deformer (or its
// falloff node) over the object or particles it hangs below. The node type
// pushes its properties into its embedded run-time deformer; it has no
// "Animation Rate" (the waves run at the clock's own rate).

#include "fwd/deformers/RippleDeformerNode.h"
#include "fwdfx/deformers/FwdBaseObjectDeformerNode.h"

namespace Tessarine::FwdFX {

class FwdRippleDeformerNode : public FwdBaseObjectDeformerNode {
public:
    FwdRippleDeformerNode();
    ~FwdRippleDeformerNode() override;

    // Base values, then the envelopes, the direction and the shader into
    // the given run-time node when it is a ripple deformer, else into this
    // type's own.
    void ApplyProperties(FXBase::RuntimeNode* target) override;
    const char* GetTypeName() const override { return "Ripple Deformer"; }
    Fwd::RippleDeformerNode* GetDeformerNode() override { return &m_node; }

private:
    Fwd::RippleDeformerNode m_node;
};

} // namespace Tessarine::FwdFX
