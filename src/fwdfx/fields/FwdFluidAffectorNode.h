#pragma once
// "Fluid Affector": the document side of the field fluid affector. The four
// floats drive the run-time affector's envelopes, "Solver Iterations" (the
// walled projection's count under a level-set root) is clamped to 0..500,
// and a "Shader" resource replaces both solvers' own effects.

#include "fwd/fields/FieldFluidAffectorNode.h"
#include "fwdfx/base/FwdBaseNode.h"

#include <cstdint>

namespace Tessarine::FXBase {
class Resource;
}

namespace Tessarine::FwdFX {

class FwdFluidAffectorNode : public FwdBaseNode {
public:
    FwdFluidAffectorNode();
    ~FwdFluidAffectorNode() override;

    const char* GetTypeName() const override { return "Field Fluid Affector"; }
    void ApplyProperties(FXBase::RuntimeNode* target) override;

    Fwd::FieldFluidAffectorNode& GetAffector() { return m_node; }

private:
    int32_t m_solverIterations = 20;
    FXBase::Resource* m_shader = nullptr;
    Fwd::FieldFluidAffectorNode m_node;
};

} // namespace Tessarine::FwdFX
