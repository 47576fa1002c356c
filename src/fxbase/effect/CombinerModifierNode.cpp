/*
 * Declares the combiner's properties as a table that the ValueModifierNode base takes in its
 * constructor.
 */
#include "fxbase/effect/CombinerModifierNode.h"

namespace Tessarine::FXBase {

namespace {

const PropertyChoice kCombinerOperations[] = {
    {0, "Add"}, {1, "Add Saturated"}, {2, "Subtract"}, {3, "Subtract Saturated"},
    {4, "Multiply"}, {5, "Min"}, {6, "Max"}, {7, "Divide"}};

} // namespace

using CombinerR = Scenegraph::CombinerModifierNode;

// Each row written out here fills one of its two member pointers and leaves the other null. The 8
// must match the number of entries in kCombinerOperations.
CombinerModifierNode::CombinerModifierNode()
    : ValueModifierNode("Combiner", "Combiner",
                        {{"Attributes", "Value 1", "0", &CombinerR::m_value1, nullptr},
        {"Attributes", "Value 2", "0", &CombinerR::m_value2, nullptr},
        {"Attributes", "Combiner Operation", "0", nullptr, &CombinerR::m_combinerOperation, kCombinerOperations, 8},
        ModifierOperationProperty<CombinerR>()})
{}

} // namespace Tessarine::FXBase
