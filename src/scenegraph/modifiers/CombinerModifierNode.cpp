/*
 * Evaluates the node's envelopes, combines the two values with the chosen operation, and stores
 * the result before handing over to the base modifier.
 */
#include "scenegraph/modifiers/CombinerModifierNode.h"

#include <algorithm>
#include <cmath>

namespace Tessarine::Scenegraph {

namespace {

// Every table listed for the checks that walk them all.
[[maybe_unused]] const bool g_combinerModifierNodeListed =
        ListParameterTable("CombinerModifierNode", kCombinerModifierNodeParameters);

} // namespace

CombinerModifierNode::CombinerModifierNode()
{
    NameParameters(*this, kCombinerModifierNodeParameters);
    m_value1.SetFlagWord(1);
    m_value2.SetFlagWord(1);
}

// Depends on its arguments alone, so it can be called without a node. The saturated forms limit
// the result to 0 to 1: 0.75 + 0.5 gives 1, and 0.25 - 0.5 gives 0.
float CombinerModifierNode::Combine(int32_t operation, float a, float b)
{
    switch (operation) {
    case kAdd:
        return a + b;
    case kAddSaturated:
        return std::clamp(a + b, 0.0f, 1.0f);
    case kSubtract:
        return a - b;
    case kSubtractSaturated:
        return std::clamp(a - b, 0.0f, 1.0f);
    case kMultiply:
        return a * b;
    case kMin:
        return std::min(a, b);
    case kMax:
        return std::max(a, b);
    case kDivide:
        // A zero divisor, of either sign, gives 0 rather than an infinity or NaN.
        return std::fabs(b) > 0.0f ? a / b : 0.0f;
    default:
        // An operation number outside the enum yields 0.
        return 0.0f;
    }
}

void CombinerModifierNode::ApplyToEnvelope(RenderContext* context, BaseNode* owner, Envelope* envelope,
                                           float ownerTime, bool flag)
{
    // Comes first so that both operands are current when they are read.
    EvaluateOwnEnvelopes(context, flag);
    StoreValue(Combine(m_combinerOperation, m_value1.GetValue(), m_value2.GetValue()));
    BaseModifierNode::ApplyToEnvelope(context, owner, envelope, ownerTime, flag);
}

} // namespace Tessarine::Scenegraph
