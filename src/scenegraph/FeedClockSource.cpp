/*
 * Reads a linked node's clock after a type-id test and a dynamic cast, leaving the output
 * untouched when either fails.
 */
#include "scenegraph/FeedClockSource.h"

#include "scenegraph/BaseNode.h"

namespace Tessarine::Scenegraph {

bool FeedClockSource::Read(BaseNode* node, FeedClock& out)
{
    if (!node || !node->IsKindOf(kClockTypeId))
        return false;
    const auto* source = dynamic_cast<const FeedClockSource*>(node);
    if (!source)
        return false;
    out = source->GetFeedClock();
    return true;
}

} // namespace Tessarine::Scenegraph
