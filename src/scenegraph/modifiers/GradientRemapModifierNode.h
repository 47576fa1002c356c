/*
 * Declares a modifier whose output is shaped entirely by its gradient member; ApplyToEnvelope
 * feeds the value envelope through Remap on each call.
 */
#pragma once
// Maps "Value" (clamped to 0..1) through a gradient of up to eight keys.

#include "core/math/GradientCurve.h"
#include "scenegraph/modifiers/BaseModifierNode.h"
#include "scenegraph/Parameter.h"

namespace Tessarine::Scenegraph {

class GradientRemapModifierNode : public WithParameters<GradientRemapModifierNode, BaseModifierNode, BaseNode> {
public:
    GradientRemapModifierNode();
    ~GradientRemapModifierNode() override = default;

    void ApplyToEnvelope(RenderContext* context, BaseNode* owner, Envelope* envelope, float ownerTime,
                         bool flag) override;

    // Clamps its own argument, so callers may pass any finite value; it reads the gradient and
    // changes nothing.
    float Remap(float value) const;

    Envelope m_valueEnvelope;
    // Not part of the parameter table below, so it has to be filled in separately from the
    // envelopes.
    Core::GradientCurve m_gradient;
};

using GradientRemapModifierNodeParameter = Parameter<GradientRemapModifierNode>;
inline constexpr GradientRemapModifierNodeParameter kGradientRemapModifierNodeParameters[] = {
        GradientRemapModifierNodeParameter{&GradientRemapModifierNode::m_valueEnvelope, "Value", "0"},
        Listed<GradientRemapModifierNode>(&GradientRemapModifierNode::m_blendAmount),
};
// Chosen by the pointer's type alone; the pointer itself is unused, so null will do.
constexpr const auto& ParametersOf(const GradientRemapModifierNode*) { return kGradientRemapModifierNodeParameters; }

} // namespace Tessarine::Scenegraph
