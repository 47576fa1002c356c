/*
 * Looks up the incoming value in the node's gradient and stores the result before the base
 * modifier applies it, keeping no state between calls.
 */
#include "scenegraph/modifiers/GradientRemapModifierNode.h"

#include <algorithm>

namespace Tessarine::Scenegraph {

namespace {

// Every table listed for the checks that walk them all.
[[maybe_unused]] const bool g_gradientRemapModifierNodeListed =
        ListParameterTable("GradientRemapModifierNode", kGradientRemapModifierNodeParameters);

} // namespace

GradientRemapModifierNode::GradientRemapModifierNode()
{
    NameParameters(*this, kGradientRemapModifierNodeParameters);
    m_valueEnvelope.SetFlagWord(1);
}

// Inputs outside the range take the colour-free end values of the gradient: 1.7 is evaluated as 1
// and -0.2 as 0.
float GradientRemapModifierNode::Remap(float value) const { return m_gradient.Evaluate(std::clamp(value, 0.0f, 1.0f)); }

void GradientRemapModifierNode::ApplyToEnvelope(RenderContext* context, BaseNode* owner, Envelope* envelope,
                                                float ownerTime, bool flag)
{
    EvaluateOwnEnvelopes(context, flag);
    StoreValue(Remap(m_valueEnvelope.GetValue()));
    BaseModifierNode::ApplyToEnvelope(context, owner, envelope, ownerTime, flag);
}

} // namespace Tessarine::Scenegraph
