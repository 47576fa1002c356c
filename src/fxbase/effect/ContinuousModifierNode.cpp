/*
 * Ties editable attributes with default texts to members of the run-time node and passes a state
 * reset on to it.
 */
#include "fxbase/effect/ContinuousModifierNode.h"

namespace Tessarine::FXBase {

namespace {

// The default text "0" of Time Mode picks the first entry. The property row passes the count 2
// separately, so a new mode has to raise it too.
const PropertyChoice kTimeModes[] = {{0, "Use Deltas (Continuous/Looping)"}, {1, "Locked To Timecode"}};

} // namespace

using ContinuousR = Scenegraph::ContinuousModifierNode;

ContinuousModifierNode::ContinuousModifierNode()
    : ValueModifierNode("Continuous Modifier", "Continuous Modifier",
                        {{"Attributes", "Speed", "1", &ContinuousR::m_speed, nullptr},
        {"Attributes", "Scale", "1", &ContinuousR::m_scale, nullptr},
        ModifierOperationProperty<ContinuousR>(),
        {"Attributes", "Time Mode", "0", nullptr, &ContinuousR::m_timeMode, kTimeModes, 2}})
{}

void ContinuousModifierNode::ResetRuntimeState()
{
    m_runtime.ResetState();
}

} // namespace Tessarine::FXBase
