/*
 * Pairs the numbers of the feed nodes' two drop-down lists with their labels. Order matters,
 * because a shorter list is a prefix of the full one.
 */
#include "fxbase/effect/FeedChoices.h"

namespace Tessarine::FXBase {

// The first kFeedDisplayModes entries, 0 to 5, form the shorter list.
const PropertyChoice FeedChoices::kDisplayModes[11] = {
    {0, "Titles"},
    {1, "Titles and Times"},
    {2, "Descriptions"},
    {3, "Times"},
    {4, "Titles and Descriptions"},
    {5, "Titles, Times and Descriptions"},
    {6, "Mandarin Titles and Times"},
    {7, "Mandarin Titles, Times and Descriptions"},
    {8, "Mandarin Titles"},
    {9, "Mandarin Descriptions"},
    {10, "Caption"},
};

// Entries 0 to 3 form the shorter list, so additions belong at the end.
const PropertyChoice FeedChoices::kEntryModes[8] = {
    {0, "Sequential"},
    {1, "Random"},
    {2, "Coming Next In Time"},
    {3, "Random - Bias to Most Recent"},
    {4, "Sequential (Alternating)"},
    {5, "Coming Next In Time (Alternating)"},
    {6, "Most Recent"},
    {7, "Selected Index"},
};

} // namespace Tessarine::FXBase
