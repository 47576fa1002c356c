/*
 * Owns the items appended to it: the destructor deletes each one, so an item must come from new
 * and be appended once.
 */
#include "scenegraph/RSSFeedItemList.h"

#include "scenegraph/RSSFeedItem.h"

namespace Tessarine::Scenegraph {

RSSFeedItemList::~RSSFeedItemList()
{
    for (RSSFeedItem* item : m_items)
        delete item;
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
