#pragma once
// "Ripple Deformer": circular waves spreading from the deformer (or its
// falloff node) over the object or particles it hangs below. The node type
// pushes its properties into its embedded run-time deformer; it has no
// "Animation Rate" (the waves run at the clock's own rate).

#include "fwd/deformers/RippleDeformerNode.h"
#include "fwdfx/deformers/FwdBaseObjectDeformerNode.h"

namespace Tessarine::FwdFX {

class FwdRippleDeformerNode : public DeformerTypeOf<FwdRippleDeformerNode, Fwd::RippleDeformerNode> {
public:
    using N = Fwd::RippleDeformerNode;
    using Row = FXBase::PropertyRow<N>;
    static constexpr const char* kClassId = "B78E8022-A2C3-453a-BADD-F2EDB36ED324";
    static constexpr Row kRows[] = {
            Row::Of("Attributes", Fwd::kRippleDeformerParameters, &N::m_displacementAmount).Default("0.05"),
            Row::Of("Attributes", Fwd::kRippleDeformerParameters, &N::m_maxDisplacement),
            Row::Of("Attributes", Fwd::kRippleDeformerParameters, &N::m_rippleSpeed),
            Row::Of("Attributes", Fwd::kRippleDeformerParameters, &N::m_ripplePeakSharpness),
            Row::Of("Attributes", Fwd::kRippleDeformerParameters, &N::m_rippleScale),
            Row::Of("Attributes", Fwd::kRippleDeformerParameters, &N::m_rippleRepeatRate),
            Row{"Attributes", "Displacment Direction", "0"}
                    .Copies(&N::m_displacementDirectionMode)
                    .NumberedChoices(kDisplacementDirections),
    };
};

} // namespace Tessarine::FwdFX
