#pragma once
// The "Gradient Shading Node" type: a shading node whose value is
// a ramp along one axis of its own space; its "Gradient Attributes" drive the
// run-time node it embeds.

#include "fwd/shading/GradientShadingNode.h"
#include "fwdfx/base/PropertyAnswers.h"
#include "fwdfx/shading/FwdShadingBaseNode.h"

namespace Tessarine::FwdFX {

class FwdGradientShadingNode : public ShadingTypeOf<FwdGradientShadingNode, Fwd::GradientShadingNode> {
public:
    using N = Fwd::GradientShadingNode;
    using Row = FXBase::PropertyRow<N>;
    static constexpr const char* kClassId = "A97B7544-1DC4-4A6B-B979-E1A75C104E98";
    static constexpr const char* kTypeName = "Gradient";
    static constexpr const char* kAttributes = "Gradient Attributes";
    static constexpr PropertyChoice kAxes[] = {{0, "X"}, {1, "Y"}, {2, "Z"}};
    static constexpr Row kRows[] = {
            Row::Of(kAttributes, Fwd::kGradientShadingNodeParameters, &N::m_minPosition),
            Row::Of(kAttributes, Fwd::kGradientShadingNodeParameters, &N::m_maxPosition).Default("1"),
            Row::Of(kAttributes, Fwd::kGradientShadingNodeParameters, &N::m_power).Default("1.0"),
            Row{kAttributes, "Axis", "0"}.Copies(&N::m_axis).NumberedChoices(kAxes),
    };
};

} // namespace Tessarine::FwdFX
