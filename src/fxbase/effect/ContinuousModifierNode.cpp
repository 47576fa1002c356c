#include "fxbase/effect/ContinuousModifierNode.h"

namespace Tessarine::FXBase {

namespace {

const PropertyChoice kTimeModes[] = {{0, "Use Deltas (Continuous/Looping)"}, {1, "Locked To Timecode"}};

} // namespace

using R = Scenegraph::ContinuousModifierNode;

ContinuousModifierNode::ContinuousModifierNode()
    : ValueModifierNode("Continuous Modifier", "Continuous Modifier",
                        {{"Attributes", "Speed", "1", &R::m_speed, nullptr},
        {"Attributes", "Scale", "1", &R::m_scale, nullptr},
        ModifierOperationProperty<R>(),
        {"Attributes", "Time Mode", "0", nullptr, &R::m_timeMode, kTimeModes, 2}})
{}

void ContinuousModifierNode::ResetRuntimeState()
{
    m_runtime.ResetState();
}

} // namespace Tessarine::FXBase
