#pragma once
// The matrix a transformable node's local transform is multiplied by to
// give its world transform: the parent's world matrix, filtered by the
// parent's channel values when the node does not inherit every channel;
// identity without a parent. For nodes that place themselves without
// Node's own world-transform step.

namespace Tessarine::Core {
struct Matrix44;
}

namespace Tessarine::Scenegraph {

class BaseNode;
class Node;

Core::Matrix44 ParentTransform(const Node& node, const BaseNode* parent);

} // namespace Tessarine::Scenegraph
