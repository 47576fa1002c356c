#pragma once
// "Fluid 2D": the document side of the stand-alone 2D fluid. The colour and
// the three speeds go into the embedded run-time node; "Shader" replaces
// its dye-plane effect and "Solver Shader" the solver's effect.

#include "fwd/fields/Fluid2DNode.h"
#include "fwdfx/base/FwdBaseNode.h"

namespace Tessarine::FXBase {
class Resource;
}

namespace Tessarine::FwdFX {

class FwdFluid2DNode : public FwdBaseNode {
public:
    FwdFluid2DNode();
    ~FwdFluid2DNode() override;

    const char* GetTypeName() const override { return "Fluid 2D"; }
    bool Activate() override;
    void ApplyProperties(FXBase::RuntimeNode* target) override;
    int OnPropertyChanged(FXBase::Property* property) override;

    Fwd::Fluid2DNode& GetFluid() { return m_node; }

private:
    FXBase::Resource* m_shader = nullptr;
    FXBase::Resource* m_solverShader = nullptr;
    float m_colour[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    Fwd::Fluid2DNode m_node;
};

} // namespace Tessarine::FwdFX
