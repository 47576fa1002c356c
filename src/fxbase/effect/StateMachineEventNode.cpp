/*
 * Registers "Activate" at 0, below the 0.5 at which the event fires.
 */
#include "fxbase/effect/StateMachineEventNode.h"

namespace Tessarine::FXBase {

StateMachineEventNode::StateMachineEventNode() : SingleValueNode("Activate", "0")
{
    SetNodeShape(8);
}

} // namespace Tessarine::FXBase
