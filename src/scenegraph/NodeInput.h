#pragma once
// A node's named, type-filtered list of links to other nodes (its "Target
// Node", "Transform Modifiers" and the like). Inputs inside envelopes are the
// envelopes' own.

#include "core/system/NodeInput.h"

#include <cstdint>

namespace Tessarine::Scenegraph {

class BaseNode;

class NodeInput : public Core::NodeInput {
public:
    static constexpr int32_t kMaxLinks = 1000;

    explicit NodeInput(const char* name, int32_t maxLinks = kMaxLinks);
    ~NodeInput() override = default;

    // The node of link i (below GetNumLinks), as a scene-graph node.
    BaseNode* GetNode(uint32_t i) const;
};

} // namespace Tessarine::Scenegraph
