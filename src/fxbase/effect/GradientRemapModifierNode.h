#pragma once
// "Gradient Remap": maps a value in [0, 1] through a curve whose points are
// the channel pairs (x, y) of its "Gradient" property.

#include "fxbase/effect/ValueModifierNode.h"
#include "fxbase/property/CurvePoints.h"
#include "scenegraph/modifiers/GradientRemapModifierNode.h"

namespace Tessarine::FXBase {

class GradientRemapModifierNode : public ValueModifierNode<Scenegraph::GradientRemapModifierNode> {
public:
    GradientRemapModifierNode();

    bool DescribeProperty(PropertyRequest& request) override;

protected:
    void ApplyExtra(Scenegraph::GradientRemapModifierNode* target) override;

private:
    CurvePoints m_points;
};

} // namespace Tessarine::FXBase
