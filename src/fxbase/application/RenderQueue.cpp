/*
 * Keeps an ordered list of item pointers and deletes the items that leave it. The two moves and
 * the stale sweep do not edit the list in place: they build the list they want and pass it to
 * ReplaceList, which deletes what the new list lacks.
 */
#include "fxbase/application/RenderQueue.h"

#include "core/system/LogMessage.h"
#include "core/system/Stream.h"
#include "fxbase/application/LayerRenderQueueItem.h"
#include "fxbase/application/NodeRenderQueueItem.h"
#include "fxbase/application/SaveContext.h"
#include "core/system/OwnedPointers.h"

#include <algorithm>

namespace Tessarine::FXBase {

namespace {
const char* const kSource = "Application\\RenderQueue";
}

RenderQueue::~RenderQueue()
{
    Clear();
}

void RenderQueue::AddItem(RenderQueueItem* item)
{
    if (!item) {
        TESS_LOG(2, kSource, "false") << "invalid resource";
        return;
    }
    // Duplicates are not looked for; an item should be queued once, because RemoveItem erases one
    // entry and then deletes the item.
    m_items.push_back(item);
}

void RenderQueue::RemoveItem(RenderQueueItem* item)
{
    const auto it = std::find(m_items.begin(), m_items.end(), item);
    if (!item || it == m_items.end()) return;
    m_items.erase(it);
    delete item;
}

void RenderQueue::MoveItemBefore(RenderQueueItem* anchor, RenderQueueItem* item)
{
    // In the queue A, B, C, moving C before A gives C, A, B: C is inserted at the anchor and
    // skipped at its old place. With the item as its own anchor the order stays as it was.
    std::vector<RenderQueueItem*> items;
    for (RenderQueueItem* entry : m_items) {
        if (entry == anchor) items.push_back(item);
        if (entry != item) items.push_back(entry);
    }
    ReplaceList(std::move(items));
}

void RenderQueue::MoveItemAfter(RenderQueueItem* anchor, RenderQueueItem* item)
{
    std::vector<RenderQueueItem*> items;
    for (RenderQueueItem* entry : m_items) {
        // The entry goes in before the anchor test, so the item lands behind the anchor: moving A
        // after C turns A, B, C into B, C, A.
        if (entry != item) items.push_back(entry);
        if (entry == anchor) items.push_back(item);
    }
    ReplaceList(std::move(items));
}

void RenderQueue::RemoveStaleItems()
{
    std::vector<RenderQueueItem*> items;
    for (RenderQueueItem* item : m_items) {
        // Items of other kinds are always kept. The casts below rely on GetKind matching the
        // item's class.
        bool keep = true;
        if (item->GetKind() == RenderQueueItem::KIND_LAYER)
            keep = static_cast<LayerRenderQueueItem*>(item)->GetLayer() != nullptr;
        else if (item->GetKind() == RenderQueueItem::KIND_NODE)
            keep = static_cast<NodeRenderQueueItem*>(item)->GetNode() != nullptr;
        if (keep) items.push_back(item);
    }
    ReplaceList(std::move(items));
}

void RenderQueue::ReplaceList(std::vector<RenderQueueItem*> items)
{
    for (RenderQueueItem* item : m_items)
        if (std::find(items.begin(), items.end(), item) == items.end()) delete item;
    m_items = std::move(items);
}

void RenderQueue::Clear()
{
    Core::DeleteOwned(m_items);
    m_items.clear();
}

bool RenderQueue::Save(SaveContext* saveContext) const
{
    Core::Stream* s = GetSaveStream(saveContext, kSource);
    if (!s) return false;
    s->Printf("\t\t<RenderQueue>\n");
    for (const RenderQueueItem* item : m_items) item->Save(saveContext);
    s->Printf("\t\t</RenderQueue>\n");
    return true;
}

} // namespace Tessarine::FXBase
