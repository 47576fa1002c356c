/*
 * Multiplies the reading picked by m_channel by the "Scale" envelope, stores the product as the
 * node's value and leaves applying it to the caller's envelope to the base class.
 */
#include "scenegraph/modifiers/InputSensorModifierNode.h"

namespace Tessarine::Scenegraph {

namespace {

// Every table listed for the checks that walk them all.
[[maybe_unused]] const bool g_inputSensorModifierNodeListed =
        ListParameterTable("InputSensorModifierNode", kInputSensorModifierNodeParameters);

} // namespace

InputSensorModifierNode::InputSensorModifierNode() { NameParameters(*this, kInputSensorModifierNodeParameters); }

float InputSensorModifierNode::GetReading() const
{
    // The range test comes before the indexing, so -1 or 7 gives 0 without touching the array.
    return m_channel >= 0 && m_channel < kNumReadings ? m_readings[m_channel] : 0.0f;
}

void InputSensorModifierNode::ApplyToEnvelope(RenderContext* context, BaseNode* owner, Envelope* envelope,
                                              float ownerTime, bool flag)
{
    EvaluateOwnEnvelopes(context, flag);
    StoreValue(GetReading() * m_scale.GetValue());
    BaseModifierNode::ApplyToEnvelope(context, owner, envelope, ownerTime, flag);
}

} // namespace Tessarine::Scenegraph
