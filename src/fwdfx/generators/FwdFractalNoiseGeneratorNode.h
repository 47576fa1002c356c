#pragma once
// "Fractal Noise": the node type of the fractal noise generator.
// "Amount", "Noise Threshold", "Noise Scale", "Lacunarity", "Gain" and
// "Animation Speed" drive the generator's envelopes; "Num Octaves" is
// copied (the generator clamps it to 1..16).

#include "fwd/generators/FractalNoiseGeneratorNode.h"
#include "fwdfx/generators/FwdBaseGeneratorNode.h"

namespace Tessarine::FwdFX {

class FwdFractalNoiseGeneratorNode
    : public GeneratorTypeOf<FwdFractalNoiseGeneratorNode, Fwd::FractalNoiseGeneratorNode> {
public:
    using N = Fwd::FractalNoiseGeneratorNode;
    using Row = FXBase::PropertyRow<N>;
    static constexpr const char* kClassId = "27330175-4CC3-445A-AD7F-C7DFB59C251D";
    static constexpr Row kRows[] = {
            Row::Of("Attributes", Fwd::kFractalNoiseParameters, &N::m_amount).Default("1"),
            Row::Of("Attributes", Fwd::kFractalNoiseParameters, &N::m_threshold).Named("Noise Threshold"),
            Row::Of("Attributes", Fwd::kFractalNoiseParameters, &N::m_noiseScale).Default("1"),
            Row::Of("Attributes", Fwd::kFractalNoiseParameters, &N::m_lacunarity).Default("2"),
            Row::Of("Attributes", Fwd::kFractalNoiseParameters, &N::m_gain).Default("0.5"),
            Row::Of("Attributes", Fwd::kFractalNoiseParameters, &N::m_animationSpeed).Default("0.1"),
            Row{"Attributes", "Num Octaves", "4"}.Copies(&N::m_numOctaves),
    };
};

} // namespace Tessarine::FwdFX
