#pragma once
// "Noise": the node type of the cell noise generator. Its
// float properties drive the generator's envelopes; "RGB Noise" and
// "Mode" (0 points, 1 lines, 2 time-filtered points) are copied. "Attack"
// and "Decay" are offered only in the time-filtered mode.

#include "fwd/generators/NoiseGeneratorNode.h"
#include "fwdfx/generators/FwdBaseGeneratorNode.h"

namespace Tessarine::FwdFX {

// The values the noise type reads in its own steps.
struct NoiseTypeValues {
    int32_t m_rgbNoise = 0, m_mode = 0;
};

namespace NoiseRows {
constexpr FXBase::PropertyChoice kModes[] = {{0, "Points"}, {1, "Lines"}, {2, "Time Filtered Points"}};
}

// A document-side class for answers of its own (DescribeProperty), values it keeps itself, an apply step of its own.
class FwdNoiseGeneratorNode : public GeneratorTypeOf<FwdNoiseGeneratorNode, Fwd::NoiseGeneratorNode, NoiseTypeValues> {
public:
    using N = Fwd::NoiseGeneratorNode;
    using Row = FXBase::PropertyRow<N, NoiseTypeValues>;
    static constexpr const char* kClassId = "7350573A-5B66-4580-94E0-6F463CCCFAC5";
    static constexpr Row kRows[] = {
            Row::Of("Attributes", Fwd::kNoiseParameters, &N::m_intensity),
            Row::Of("Attributes", Fwd::kNoiseParameters, &N::m_amount),
            Row::Of("Attributes", Fwd::kNoiseParameters, &N::m_noiseScale).Named("Scale"),
            Row::Of("Attributes", Fwd::kNoiseParameters, &N::m_animationRate),
            Row::Of("Attributes", Fwd::kNoiseParameters, &N::m_attack),
            Row::Of("Attributes", Fwd::kNoiseParameters, &N::m_decay),
            Row{"Attributes", "RGB Noise", "0"}
                    .Keeps(&NoiseTypeValues::m_rgbNoise)
                    .Widget(FXBase::PropertyRequest::WIDGET_CHECKBOX),
            Row{"Attributes", "Mode", "0"}.Keeps(&NoiseTypeValues::m_mode).NumberedChoices(NoiseRows::kModes),
    };

    void ApplyProperties(FXBase::RuntimeNode* target) override;
    bool DescribeProperty(FXBase::PropertyRequest& request) override;
};

} // namespace Tessarine::FwdFX
