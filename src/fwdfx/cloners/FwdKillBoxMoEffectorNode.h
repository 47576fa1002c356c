#pragma once
// "Kill Box Effector": removes the clones inside its falloff (a sphere by
// default). It has only the properties every effector has.

#include "fwd/cloners/KillBoxMoEffectorNode.h"
#include "fwdfx/cloners/FwdBaseMoEffectorNode.h"

namespace Tessarine::FwdFX {

class FwdKillBoxMoEffectorNode : public FwdBaseMoEffectorNode {
public:
    FwdKillBoxMoEffectorNode();
    ~FwdKillBoxMoEffectorNode() override;

    const char* GetTypeName() const override { return "Kill Box Effector"; }
    Fwd::KillBoxMoEffectorNode* GetEffectorNode() override { return &m_node; }

private:
    Fwd::KillBoxMoEffectorNode m_node;
};

} // namespace Tessarine::FwdFX
