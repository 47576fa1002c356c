#pragma once
// "Plain Effector": adds a fixed translation, rotation and scale to the
// clones it reaches (or multiplies them by it, or moves them towards the
// generated values plus it), weighted by its falloff. Its properties are
// pushed into the embedded run-time plain effector.

#include "fwd/cloners/PlainMoEffectorNode.h"
#include "fwdfx/cloners/FwdBaseMoEffectorNode.h"

namespace Tessarine::FwdFX {

class FwdPlainMoEffectorNode : public FwdBaseMoEffectorNode {
public:
    FwdPlainMoEffectorNode();
    ~FwdPlainMoEffectorNode() override;

    // The base's, then all three channels active, the apply modes and the
    // effector envelopes, into the given run-time node when it is a plain
    // effector, else into this type's own.
    void ApplyProperties(FXBase::RuntimeNode* target) override;
    const char* GetTypeName() const override { return "Plain Effector"; }
    Fwd::PlainMoEffectorNode* GetEffectorNode() override { return &m_node; }

private:
    Fwd::PlainMoEffectorNode m_node;
};

} // namespace Tessarine::FwdFX
