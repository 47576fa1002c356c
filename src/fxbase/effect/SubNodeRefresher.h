#pragma once
// A node type whose sub-nodes own run-time copies brings the copies of an
// instance of it (or its own, with null) up to date through this seam: an
// instance calls it on its source while applying its properties.

namespace Tessarine::FXBase {

class Node;

class SubNodeRefresher {
public:
    virtual ~SubNodeRefresher() = default;
    virtual void RefreshSubNodes(Node* instance) = 0;
};

} // namespace Tessarine::FXBase
