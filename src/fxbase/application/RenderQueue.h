#pragma once
// The queued exports of a document (the whole scene, layers, nodes,
// resource transcodes), stored as the RenderQueue element. The queue owns
// its items: an item taken out of the list is deleted. Nothing here runs an
// export.

#include "core/system/RefCounter.h"

#include <vector>

namespace Tessarine::FXBase {

class RenderQueueItem;
class SaveContext;

class RenderQueue : public Core::RefCounter {
public:
    RenderQueue() = default;
    ~RenderQueue() override;

    // Takes ownership; a null item is logged.
    void AddItem(RenderQueueItem* item);
    // Removes and deletes the item; nothing happens when it is not queued.
    void RemoveItem(RenderQueueItem* item);
    // Puts the item directly before (after) the anchor; an item not queued
    // yet is inserted there. With an anchor that is not queued the item
    // leaves the queue and is deleted.
    void MoveItemBefore(RenderQueueItem* anchor, RenderQueueItem* item);
    void MoveItemAfter(RenderQueueItem* anchor, RenderQueueItem* item);
    // Deletes the layer and node items whose layer or node is gone.
    void RemoveStaleItems();
    void Clear();
    const std::vector<RenderQueueItem*>& GetItems() const { return m_items; }

    // Writes the RenderQueue element.
    bool Save(SaveContext* saveContext) const;

private:
    // Deletes the items of the old list that the new one lacks.
    void ReplaceList(std::vector<RenderQueueItem*> items);

    std::vector<RenderQueueItem*> m_items;
};

} // namespace Tessarine::FXBase
