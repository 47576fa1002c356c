#pragma once
// "Execute Child Nodes": switches its sub-nodes on and off by an animated value.

#include "fxbase/effect/SingleValueNode.h"
#include "scenegraph/logic/ExecuteChildrenNode.h"

namespace Tessarine::FXBase {

class ExecuteChildrenNode
    : public SingleValueNode<Scenegraph::ExecuteChildrenNode, &Scenegraph::ExecuteChildrenNode::m_executeChildNodes> {
public:
    ExecuteChildrenNode();
};

} // namespace Tessarine::FXBase
