#pragma once
// "Select Child Node": lets one of its sub-nodes run, chosen by an animated index.

#include "fxbase/effect/SingleValueNode.h"
#include "scenegraph/logic/SelectChildNode.h"

namespace Tessarine::FXBase {

class SelectChildNode
    : public SingleValueNode<Scenegraph::SelectChildNode, &Scenegraph::SelectChildNode::m_childNodeIndex> {
public:
    SelectChildNode();
};

} // namespace Tessarine::FXBase
