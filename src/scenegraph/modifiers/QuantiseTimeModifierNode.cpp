/*
 * Evaluates the node's own envelopes, then floors the passed envelope's value in place, without
 * going through BaseModifierNode::ApplyToEnvelope.
 */
#include "scenegraph/modifiers/QuantiseTimeModifierNode.h"

#include <cmath>

namespace Tessarine::Scenegraph {

void QuantiseTimeModifierNode::ApplyToEnvelope(RenderContext* context, BaseNode*, Envelope* envelope, float, bool flag)
{
    EvaluateOwnEnvelopes(context, flag);
    if (!envelope || !(m_step > 0.0f))
        return;
    const double step = double(m_step);
    // Floor goes towards minus infinity: with a step of 0.5, 1.3 becomes 1.0 and -0.2 becomes
    // -0.5.
    const double quantised = std::floor(double(envelope->GetValue()) / step) * step;
    if (std::isfinite(quantised))
        envelope->SetValue(float(quantised));
}

} // namespace Tessarine::Scenegraph
