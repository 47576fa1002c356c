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

    const char* GetTypeName() const override { return "Random Cloner"; }
    Fwd::RandomClonerNode& GetClonerNode() { return m_node; }

private:
    Fwd::RandomClonerNode m_node;
};

} // namespace Tessarine::FwdFX
