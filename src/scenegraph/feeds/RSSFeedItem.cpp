/*
 * Maps a display field number to one of the item's texts. The pointer leads into the item itself
 * and is valid only while the item lives.
 */
#include "scenegraph/feeds/RSSFeedItem.h"

namespace Tessarine::Scenegraph {

const std::u16string* RSSFeedItem::GetTextField(int32_t field) const
{
    switch (field) {
    case 0: return &title;
    case 1: return &display;
    case 2: return &description;
    case 3: return &timeRange;
    case 4: return &titleAndDescription;
    case 5: return &displayAndDescription;
    case 6: return &mandarinDisplay;
    case 7: return &mandarinDisplayAndContent;
    case 8: return &mandarinTitle;
    case 9: return &mandarinContent;
    case 10: return &caption;
    default: return nullptr;
    }
}

} // namespace Tessarine::Scenegraph
