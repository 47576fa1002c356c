/*
 * Holds feed items by pointer and deletes them with the list. Null items are not stored, so a null
 * from Get means an index out of range.
 */
#include "scenegraph/feeds/RSSFeedItemList.h"

#include "scenegraph/feeds/RSSFeedItem.h"
#include "core/system/OwnedPointers.h"

namespace Tessarine::Scenegraph {

RSSFeedItemList::~RSSFeedItemList()
{
    Core::DeleteOwned(m_items);
}

void RSSFeedItemList::Append(RSSFeedItem* item)
{
    if (item)
        m_items.PushBack(item);
}

RSSFeedItem* RSSFeedItemList::Get(int32_t index) const
{
    return index >= 0 && index < m_items.GetCount() ? m_items[index] : nullptr;
}

} // namespace Tessarine::Scenegraph
