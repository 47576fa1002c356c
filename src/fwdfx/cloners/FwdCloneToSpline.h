#pragma once
// "Clone To Spline": clones of the children spread along the spline linked
// to "Source Spline". The node type pushes its values into its run-time
// cloner.

#include "fwd/cloners/CloneToSplineNode.h"
#include "fwdfx/cloners/FwdSourceCloner.h"

namespace Tessarine::FwdFX {

class FwdCloneToSpline : public FwdSourceCloner {
public:
    FwdCloneToSpline();
    ~FwdCloneToSpline() override;

    void ApplyProperties(FXBase::RuntimeNode* target) override;
    const char* GetTypeName() const override { return "Clone To Spline"; }
    bool IsSourceAvailable() const override { return m_node.HasSource(); }

    Fwd::CloneToSplineNode& GetClonerNode() { return m_node; }

private:
    int32_t m_useBank = 1;
    Fwd::CloneToSplineNode m_node;
};

} // namespace Tessarine::FwdFX
