#pragma once
// Tree walkers over the resource properties of a document (or of a scene,
// layer or node): counting the properties that refer to a resource, and
// telling their owners that the resource behind them changed.

#include "fxbase/application/TreeNode.h"

#include <cstdint>

namespace Tessarine::FXBase {

class PropertyResource;

// The resource property a tree node is, or null.
PropertyResource* AsResourceProperty(TreeNode* node);

// Counts the properties whose combined id equals the id in all 32 bits.
class ResourceRefIterator : public TreeNodeIterator {
public:
    explicit ResourceRefIterator(int32_t combinedId) : m_id(combinedId) {}
    void Visit(TreeNode* node) override;
    int32_t GetCount() const { return m_count; }

private:
    int32_t m_id;
    int32_t m_count = 0;
};

// Tells the owner of every property that refers to the resource (or to any
// of its sub-resources) that the property changed; a node's change is also
// announced to the current document as a layer-change event.
class NotifyPropertyChanged : public TreeNodeIterator {
public:
    explicit NotifyPropertyChanged(int32_t combinedId) : m_id(combinedId) {}
    void Visit(TreeNode* node) override;

    // The owner's change handler: the node's (then, with sendEvent, the
    // layer-change event), or the property manager's own.
    static void NotifyOwner(PropertyResource* property, bool sendEvent);

private:
    int32_t m_id;
};

} // namespace Tessarine::FXBase
