#pragma once
// "Random Cloner": clones of its children scattered in a box around the
// node with random turns and shrinks (Fwd::RandomClonerNode), the same
// layout in every frame. Its properties are pushed into the embedded
// run-time node.

#include "fwd/cloners/RandomClonerNode.h"
#include "fwdfx/cloners/FwdClonerBaseNode.h"

namespace Tessarine::FwdFX {

class FwdRandomCloner : public FwdClonerBaseNode {
public:
    FwdRandomCloner();
    ~FwdRandomCloner() override;

    // The base's, then the switches, the spawn mode and the envelopes into
    // the given run-time node when it is a random cloner, else into the
    // embedded one.
    void ApplyProperties(FXBase::RuntimeNode* target) override;
    const char* GetTypeName() const override { return "Random Cloner"; }
    Fwd::RandomClonerNode& GetClonerNode() { return m_node; }

private:
    Fwd::RandomClonerNode m_node;
    float m_values[9] = {};
    int32_t m_spawnMode = 1;
    int32_t m_rotateClones = 1;
    int32_t m_scaleClones = 1;
};

} // namespace Tessarine::FwdFX
