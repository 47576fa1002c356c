#pragma once
// "Distortion Deformer": a disturbed-video-signal shift of the points of the object (or particles) it hangs below. The node type pushes its properties into its
// embedded run-time deformer; it has no "Max Displacement" (the run-time
// clamp stays 10).

#include "fwd/deformers/DistortionDeformerNode.h"
#include "fwdfx/deformers/FwdBaseObjectDeformerNode.h"

namespace Tessarine::FwdFX {

class FwdDistortionDeformerNode : public DeformerTypeOf<FwdDistortionDeformerNode, Fwd::DistortionDeformerNode> {
public:
    using N = Fwd::DistortionDeformerNode;
    using Row = FXBase::PropertyRow<N>;
    static constexpr const char* kClassId = "F858C8F9-A7C9-47B6-97A3-D94821477E59";
    static constexpr Row kRows[] = {
            Row::Of("Attributes", Fwd::kDistortionDeformerParameters, &N::m_displacementAmount).Default("0.05"),
            Row::Of("Attributes", Fwd::kDistortionDeformerParameters, &N::m_noiseScale),
            Row::Of("Attributes", Fwd::kDistortionDeformerParameters, &N::m_sineScale),
            Row::Of("Attributes", Fwd::kDistortionDeformerParameters, &N::m_distortYScale).Default("1"),
            Row{"Attributes", "Animation Rate", "1"}.Drives(&N::m_animationRate),
    };
};

} // namespace Tessarine::FwdFX
