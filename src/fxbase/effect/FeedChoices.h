#pragma once
// The drop-down lists shared by the feed nodes ("RSS Feed Node" and "RSS
// Text Selector"): what is shown of an entry and how the next entry is
// chosen. The selector offers the longer lists; the feed node their first
// entries.

#include "fxbase/effect/PropertyChoices.h"

namespace Tessarine::FXBase {

struct FeedChoices {
    static constexpr size_t kFeedDisplayModes = 6;
    static constexpr size_t kFeedEntryModes = 4;
    static const PropertyChoice kDisplayModes[11];
    static const PropertyChoice kEntryModes[8];
};

} // namespace Tessarine::FXBase
