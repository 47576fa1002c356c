#pragma once
// "Sine Deformer": a sine wave across the deformer's Z and X axes moving
// the points of the object (or particles) it hangs below. The node type
// pushes its properties into its embedded run-time deformer.

#include "fwd/deformers/SineDeformerNode.h"
#include "fwdfx/deformers/FwdBaseObjectDeformerNode.h"

namespace Tessarine::FwdFX {

class FwdSineDeformerNode : public DeformerTypeOf<FwdSineDeformerNode, Fwd::SineDeformerNode> {
public:
    using N = Fwd::SineDeformerNode;
    using Row = FXBase::PropertyRow<N>;
    static constexpr const char* kClassId = "33EC9267-E2E2-4B21-9CB5-E7E7BABD2003";
    static constexpr Row kRows[] = {
            Row::Of("Attributes", Fwd::kSineDeformerParameters, &N::m_sineScaleMajorAxis),
            Row::Of("Attributes", Fwd::kSineDeformerParameters, &N::m_sineScaleMinorAxis),
            Row::Of("Attributes", Fwd::kSineDeformerParameters, &N::m_displacementAmount).Default("0.05"),
            Row::Of("Attributes", Fwd::kSineDeformerParameters, &N::m_noiseAmount).Default("1"),
            Row::Of("Attributes", Fwd::kSineDeformerParameters, &N::m_maxDisplacement),
            Row{"Attributes", "Animation Rate", "0"}.Drives(&N::m_animationRate),
            Row{"Attributes", "Displacement Direction", "2"}
                    .Copies(&N::m_displacementDirectionMode)
                    .NumberedChoices(kDisplacementDirections),
    };
};

} // namespace Tessarine::FwdFX
