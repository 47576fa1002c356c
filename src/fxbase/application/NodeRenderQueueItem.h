#pragma once
// Renders one node of a layer of the first scene.

#include "fxbase/application/RenderQueueItem.h"

namespace Tessarine::FXBase {

class Node;

class NodeRenderQueueItem : public RenderQueueItem {
public:
    // The node's name; empty when the layer or the node is gone.
    std::string GetDescription() const override;
    // Written without an export profile.
    bool Save(SaveContext* saveContext) const override;
    int GetKind() const override { return KIND_NODE; }

    // Takes the node's GUID, and its layer's GUID when it has a layer.
    void SetNode(Node* node);
    Node* GetNode() const;

    std::string m_nodeId;
    std::string m_layerId;
};

} // namespace Tessarine::FXBase
