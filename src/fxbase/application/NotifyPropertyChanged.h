#pragma once
// Tells the owners of resource properties that the resource behind them
// changed (after a reload or a replacement).

#include "fxbase/application/TreeNode.h"

#include <cstdint>

namespace Tessarine::FXBase {

class PropertyResource;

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
