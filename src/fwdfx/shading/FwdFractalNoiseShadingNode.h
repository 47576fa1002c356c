#pragma once
// The "Fractal Noise Shading Node" type: a shading node whose value is
// a fractal noise pattern in its own space; its "Fractal Noise Attributes" drive the
// run-time node it embeds.

#include "fwd/shading/FractalNoiseShadingNode.h"
#include "fwdfx/shading/FwdShadingBaseNode.h"
#include "fxbase/effect/PropertyRows.h"

namespace Tessarine::FwdFX {

// The "Fractal Noise Attributes" rows, which the procedural shading type
// declares too, for its run-time class N.
template <class N> struct FractalNoiseRows {
    using Row = FXBase::PropertyRow<N>;
    static constexpr const char* kAttributes = "Fractal Noise Attributes";
    static constexpr FXBase::PropertyChoice kNoiseTypes[] = {
            {0, "FBM"}, {1, "Turbulence"}, {2, "Ridged Multifractal"}, {3, "Marble"}};
    static constexpr Row kRows[] = {
            Row{kAttributes, "Noise Type", "0"}.Copies(&N::m_noiseType).NumberedChoices(kNoiseTypes),
            Row{kAttributes, "Threshold", "0"}.Drives(&N::m_threshold),
            Row{kAttributes, "Ramp Power", "1"}.Drives(&N::m_rampPower),
            Row{kAttributes, "Scale", "1"}.Drives(&N::m_noiseScale),
            Row{kAttributes, "Offset Amount", "1"}.Drives(&N::m_offsetScale),
            Row{kAttributes, "Num Octaves", "1"}.Copies(&N::m_octaves),
    };
};

class FwdFractalNoiseShadingNode : public ShadingTypeOf<FwdFractalNoiseShadingNode, Fwd::FractalNoiseShadingNode> {
public:
    static constexpr const char* kClassId = "CF93D34B-568B-497E-A1E3-11DBF393411C";
    static constexpr const char* kTypeName = "Fractal Noise";
    static constexpr const auto& kRows = FractalNoiseRows<Fwd::FractalNoiseShadingNode>::kRows;
};

} // namespace Tessarine::FwdFX
