#pragma once
// "Ripple Effector": rings of waves run out from the effector through the
// clones, along a line, around its z axis or from its centre ("Direction"),
// scaling the effector transform applied to each clone. Declared by its
// catalogue row and rows (EffectorTypeOf).

#include "fwd/cloners/RippleMoEffectorNode.h"
#include "fwdfx/base/PropertyAnswers.h"
#include "fwdfx/cloners/FwdBaseMoEffectorNode.h"

namespace Tessarine::FwdFX {

// A document-side class for the document side's shared update-time choices its rows name.
class FwdRippleMoEffectorNode : public EffectorTypeOf<FwdRippleMoEffectorNode, Fwd::RippleMoEffectorNode> {
public:
    using N = Fwd::RippleMoEffectorNode;
    using Row = FXBase::PropertyRow<N>;
    static constexpr const char* kClassId = "15E0BA83-4DD0-49F7-B82C-13D966F40DB8";
    // The effector transform starts at nothing.
    static constexpr const char* kTransformDefaults[9] = {"0", "0", "0", "0", "0", "0", "0", "0", "0"};
    static constexpr EffectorShape kShape{.m_transformDefaults = kTransformDefaults};
    static constexpr PropertyChoice kDirections[] = {{0, "Linear"}, {1, "Radial"}, {2, "Spherical"}};
    static constexpr Row kRows[] = {
            Row::Of("Attributes", Fwd::kRippleMoEffectorNodeParameters, &N::m_animationRate),
            Row::Of("Attributes", Fwd::kRippleMoEffectorNodeParameters, &N::m_rippleSpeed),
            Row::Of("Attributes", Fwd::kRippleMoEffectorNodeParameters, &N::m_ripplePeakSharpness),
            Row::Of("Attributes", Fwd::kRippleMoEffectorNodeParameters, &N::m_rippleScale),
            Row::Of("Attributes", Fwd::kRippleMoEffectorNodeParameters, &N::m_rippleRepeatRate),
            Row{"Attributes", "Direction", "0"}.Copies(&N::m_direction).NumberedChoices(kDirections),
            Row{"Attributes", "Update Time Mode", "0"}.Copies(&N::m_updateTimeMode).NumberedChoices(kUpdateTimeModes),
    };
};

} // namespace Tessarine::FwdFX
