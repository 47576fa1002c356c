/*
 * Declares the trigger's condition, threshold, retrigger time and action as property rows, which
 * the base class registers and applies to the run-time node. The final false leaves out the
 * "Current Value" property.
 */
#include "fxbase/effect/TriggerNode.h"

namespace Tessarine::FXBase {

namespace {

const PropertyChoice kTriggerActions[] = {{0, "Restart"}, {1, "Make Visible"}};

} // namespace

using R = Scenegraph::TriggerNode;

TriggerNode::TriggerNode()
    : ValueModifierNode("Trigger", "Trigger",
                        {{"Attributes", "Condition", "0", &R::m_condition, nullptr},
                         {"Attributes", "Condition Threshold", "0.5", &R::m_conditionThreshold, nullptr},
                         {"Attributes", "Retrigger Time", "100", &R::m_retriggerTime, nullptr},
                         // "Make Visible" keeps the sub-tree's own time.
                         {"Attributes", "Trigger Action", "0", nullptr, &R::m_keepChildTime, kTriggerActions, 2}},
                        false)
{
    // The base constructor has already set its own shape and colour, so these calls must come
    // after it to take effect.
    SetNodeShape(-1);
    SetColour(kColour);
}

} // namespace Tessarine::FXBase
