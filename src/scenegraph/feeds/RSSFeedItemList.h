#pragma once
// The items of one feed channel (or of all entries of an Atom feed), in
// document order; the list owns them.

#include "core/system/DynamicArray.h"

#include <cstdint>

namespace Tessarine::Scenegraph {

struct RSSFeedItem;

class RSSFeedItemList {
public:
    RSSFeedItemList() = default;
    ~RSSFeedItemList();

    RSSFeedItemList(const RSSFeedItemList&) = delete;
    RSSFeedItemList& operator=(const RSSFeedItemList&) = delete;

    // Takes ownership.
    void Append(RSSFeedItem* item);
    int32_t GetCount() const { return m_items.GetCount(); }
    // Null outside the list.
    RSSFeedItem* Get(int32_t index) const;

private:
    DynamicArray<RSSFeedItem*> m_items;
};

} // namespace Tessarine::Scenegraph
