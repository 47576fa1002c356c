#pragma once
// The "Null" node type: a transform with nothing to draw, which other nodes
// are parented to so that they move, rotate and scale together. Its
// run-time node is a plain Scenegraph::Node.

#include "fwdfx/base/FwdBaseNode.h"
#include "scenegraph/Node.h"

namespace Tessarine::FwdFX {

// A document-side class for a constructor step of its own (its property
// lists trimmed to the base's) and its type name, "Node", not the
// catalogue's.
class FwdNode : public FwdBaseNode {
public:
    FwdNode();
    ~FwdNode() override;

    Scenegraph::Node* GetTransformNode() { return &m_node; }

private:
    Scenegraph::Node m_node;
};

} // namespace Tessarine::FwdFX
