#pragma once
// "Trigger": restarts the time of its sub-tree (or makes it visible) when a
// condition rises above a threshold, at most once per retrigger time.

#include "fxbase/effect/ValueModifierNode.h"
#include "scenegraph/logic/TriggerNode.h"

namespace Tessarine::FXBase {

class TriggerNode : public ValueModifierNode<Scenegraph::TriggerNode> {
public:
    static constexpr int32_t kColour = 0x6464DC;

    TriggerNode();
};

} // namespace Tessarine::FXBase
