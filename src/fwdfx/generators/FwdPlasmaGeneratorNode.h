#pragma once
// "Plasma": the node type of the plasma generator. Adds "Mode" and the
// "Param 0" to "Param 2" and "Palette Animation Rate" values to the
// generator base's properties.

#include "fwd/generators/PlasmaGeneratorNode.h"
#include "fwdfx/generators/FwdBaseGeneratorNode.h"

namespace Tessarine::FwdFX {

class FwdPlasmaGeneratorNode : public FwdBaseGeneratorNode {
public:
    static const char* const kClassId;

    FwdPlasmaGeneratorNode();
    ~FwdPlasmaGeneratorNode() override;

    const char* GetTypeName() const override { return "Plasma"; }
    void ApplyProperties(FXBase::RuntimeNode* target) override;
    Fwd::PlasmaGeneratorNode& GetGeneratorNode() { return m_node; }

private:
    Fwd::PlasmaGeneratorNode m_node;
};

} // namespace Tessarine::FwdFX
