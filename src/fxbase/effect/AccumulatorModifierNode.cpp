/*
 * Describes the accumulator's editable properties as one table, in which each row ties a named
 * property to a field of the runtime node, and clears that node's state on request.
 */
#include "fxbase/effect/AccumulatorModifierNode.h"

namespace Tessarine::FXBase {

namespace {

// The table in the constructor repeats this array's length by hand, so a third mode here also
// needs the 2 there raised.
const PropertyChoice kAccumulatorModes[] = {{0, "Value"}, {1, "Value Delta"}};

const PropertyChoice kWrapModes[] = {{0, "None"}, {1, "Clamp To Max"}, {2, "Wrap"}};

} // namespace

using AccumulatorR = Scenegraph::AccumulatorModifierNode;

// Rows with a choice list bind an integer field, the others an envelope.
AccumulatorModifierNode::AccumulatorModifierNode()
    : ValueModifierNode("Accumulator", "Accumulator",
                        {{"Attributes", "Value", "0", &AccumulatorR::m_valueEnvelope, nullptr},
        {"Attributes", "Accumulator Mode", "0", nullptr, &AccumulatorR::m_mode, kAccumulatorModes, 2},
        {"Attributes", "Wrap Mode", "0", nullptr, &AccumulatorR::m_wrapMode, kWrapModes, 3},
        {"Attributes", "Attack", "1", &AccumulatorR::m_attack, nullptr},
        {"Attributes", "Change Threshold", "0", &AccumulatorR::m_changeThreshold, nullptr},
        {"Attributes", "Scale", "1", &AccumulatorR::m_scale, nullptr},
        ModifierOperationProperty<AccumulatorR>(),
        {"Attributes", "Max Value", "1", &AccumulatorR::m_maxValue, nullptr}})
{}

void AccumulatorModifierNode::ResetRuntimeState()
{
    m_runtime.ResetState();
}

} // namespace Tessarine::FXBase
