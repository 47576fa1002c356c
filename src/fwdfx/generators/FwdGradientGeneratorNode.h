#pragma once
// "Gradient": the node type of the gradient generator. "Inner
// Range", "Outer Range" and "Falloff Power" drive the generator's envelopes;
// "Mode" (0 linear, 1 radial, 2 linear clamped, 3 angular) and
// "Inverted" are copied.

#include "fwd/generators/GradientGeneratorNode.h"
#include "fwdfx/generators/FwdBaseGeneratorNode.h"

namespace Tessarine::FwdFX {

namespace GradientRows {
constexpr FXBase::PropertyChoice kModes[] = {{0, "Linear"}, {1, "Radial"}, {2, "Linear Clamped"}, {3, "Angular"}};
}

class FwdGradientGeneratorNode : public GeneratorTypeOf<FwdGradientGeneratorNode, Fwd::GradientGeneratorNode> {
public:
    using N = Fwd::GradientGeneratorNode;
    using Row = FXBase::PropertyRow<N>;
    static constexpr const char* kClassId = "B111470D-5C2F-40C1-8BD6-8A9139FF804D";
    static constexpr Row kRows[] = {
            Row{"Attributes", "Mode", "0"}.Copies(&N::m_gradientMode).NumberedChoices(GradientRows::kModes),
            Row{"Attributes", "Inverted", "0"}.Copies(&N::m_invert).Widget(FXBase::PropertyRequest::WIDGET_CHECKBOX),
            Row::Of("Attributes", Fwd::kGradientParameters, &N::m_innerRange),
            Row::Of("Attributes", Fwd::kGradientParameters, &N::m_outerRange).Default("1"),
            Row::Of("Attributes", Fwd::kGradientParameters, &N::m_falloffPower).Default("1"),
    };
};

} // namespace Tessarine::FwdFX
