/*
 * Declares a threshold test as a property table for the ValueModifierNode base: a value, a
 * threshold, when to trigger and how to compare.
 */
#include "fxbase/effect/ConditionModifierNode.h"

namespace Tessarine::FXBase {

namespace {

const PropertyChoice kTriggerModes[] = {
    {0, "Constant"}, {1, "On Change"}, {2, "On Change To True"}, {3, "On Change To False"}};

const PropertyChoice kTriggerConditions[] = {
    {0, "Greater Than Threshold"}, {1, "Less Than Threshold"}, {2, "Equal To Threshold"}};

} // namespace

using R = Scenegraph::ConditionModifierNode;

// The counts 4 and 3 must match the lengths of kTriggerModes and kTriggerConditions, so a new
// choice needs its count changed too.
ConditionModifierNode::ConditionModifierNode()
    : ValueModifierNode("Conditional", "Conditional",
                        {{"Attributes", "Value", "0", &R::m_valueEnvelope, nullptr},
        {"Attributes", "Threshold", "0.5", &R::m_threshold, nullptr},
        {"Attributes", "Trigger Mode", "0", nullptr, &R::m_triggerMode, kTriggerModes, 4},
        {"Attributes", "Trigger Condition", "0", nullptr, &R::m_triggerCondition, kTriggerConditions, 3},
        ModifierOperationProperty<R>()})
{}

} // namespace Tessarine::FXBase
