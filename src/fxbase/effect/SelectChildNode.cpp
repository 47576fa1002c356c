/*
 * Registers the one animated float that picks the sub-node, starting at index 0.
 */
#include "fxbase/effect/SelectChildNode.h"

namespace Tessarine::FXBase {

SelectChildNode::SelectChildNode() : SingleValueNode("Child Node Index", "0")
{}

} // namespace Tessarine::FXBase
