/*
 * Copies the shown date, time and rate settings out of a clock-time modifier.
 */
#include "scenegraph/feeds/FeedClock.h"

#include "scenegraph/modifiers/ClockTimeModifierNode.h"

namespace Tessarine::Scenegraph {

bool FeedClock::Read(BaseNode* node, FeedClock& out)
{
    // The type test has to precede the static_cast, which checks nothing itself. On false, out
    // keeps its former values.
    if (!node || !node->IsKindOf(ClockTimeModifierNode::kTypeId))
        return false;
    const auto* clock = static_cast<const ClockTimeModifierNode*>(node);
    out.monthIndex = clock->m_shown.month;
    out.day = clock->m_shown.day;
    out.hour = clock->m_shown.hour;
    out.minute = clock->m_shown.minute;
    out.timeMode = clock->m_timeMode;
    out.clockRate = clock->m_clockRate;
    return true;
}

} // namespace Tessarine::Scenegraph
