#pragma once
// "Turbulence Deformer": 4D simplex noise turbulence moving the points of the object (or particles) it hangs below. The node type pushes its properties into its
// embedded run-time deformer; it has no "Max Displacement" (the run-time
// clamp stays 10).

#include "fwd/deformers/TurbulenceDeformerNode.h"
#include "fwdfx/deformers/FwdBaseObjectDeformerNode.h"

namespace Tessarine::FwdFX {

class FwdTurbulenceDeformerNode : public DeformerTypeOf<FwdTurbulenceDeformerNode, Fwd::TurbulenceDeformerNode> {
public:
    using N = Fwd::TurbulenceDeformerNode;
    using Row = FXBase::PropertyRow<N>;
    static constexpr const char* kClassId = "7F637A1D-5025-43ED-B422-936B3E661D4D";
    static constexpr Row kRows[] = {
            Row::Of("Attributes", Fwd::kTurbulenceDeformerParameters, &N::m_displacementAmount).Default("0.05"),
            Row::Of("Attributes", Fwd::kTurbulenceDeformerParameters, &N::m_noiseScale),
            Row::Of("Attributes", Fwd::kTurbulenceDeformerParameters, &N::m_lacunarity),
            Row::Of("Attributes", Fwd::kTurbulenceDeformerParameters, &N::m_gain),
            Row{"Attributes", "Animation Rate", "1"}.Drives(&N::m_animationRate),
    };
};

} // namespace Tessarine::FwdFX
