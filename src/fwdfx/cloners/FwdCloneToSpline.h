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
    bool DescribeProperty(FXBase::PropertyRequest& request) override;
    const char* GetTypeName() const override { return "Clone To Spline"; }
    bool IsSourceAvailable() const override { return m_node.HasSource(); }

    Fwd::CloneToSplineNode& GetClonerNode() { return m_node; }

private:
    float m_numClones = 100.0f;
    float m_firstClone = 0.0f;
    float m_splineOffset = 0.0f;
    float m_splineUseAmount = 1.0f;
    int32_t m_splineTimeMode = 0;
    float m_cloneOffset = 0.0f;
    float m_cloneScale = 1.0f;
    int32_t m_rotationMode = 1;
    int32_t m_useBank = 1;
    int32_t m_scaleBySpline = 0;
    int32_t m_staticSpread = 0;
    Fwd::CloneToSplineNode m_node;
};

} // namespace Tessarine::FwdFX
