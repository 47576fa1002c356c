/*
 * Passes the base the property name and its value text "1".
 */
#include "fxbase/effect/ExecuteChildrenNode.h"

namespace Tessarine::FXBase {

ExecuteChildrenNode::ExecuteChildrenNode() : SingleValueNode("Execute Child Nodes", "1")
{}

} // namespace Tessarine::FXBase
