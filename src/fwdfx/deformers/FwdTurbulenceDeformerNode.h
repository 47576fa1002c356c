#pragma once
// "Turbulence Deformer": 4D simplex noise turbulence moving the points of the object (or particles) it hangs below. The node type pushes its properties into its
// embedded run-time deformer; it has no "Max Displacement" (the run-time
// clamp stays 10).

#include "fwd/deformers/TurbulenceDeformerNode.h"
#include "fwdfx/deformers/FwdBaseObjectDeformerNode.h"

namespace Tessarine::FwdFX {

class FwdTurbulenceDeformerNode : public FwdBaseObjectDeformerNode {
public:
    FwdTurbulenceDeformerNode();
    ~FwdTurbulenceDeformerNode() override;

    // Base values, then the envelopes and the shader into the given
    // run-time node when it is a turbulence deformer, else into this type's own.
    void ApplyProperties(FXBase::RuntimeNode* target) override;
    const char* GetTypeName() const override { return "Turbulence Deformer"; }
    Fwd::TurbulenceDeformerNode* GetDeformerNode() override { return &m_node; }

private:
    Fwd::TurbulenceDeformerNode m_node;
};

} // namespace Tessarine::FwdFX
