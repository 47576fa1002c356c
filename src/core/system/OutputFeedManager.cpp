/*
 * Keeps displays and feeds in two parallel owning lists with the same add, remove and delete
 * logic. Both record headers are included because delete needs the complete types.
 */
#include "core/system/OutputFeedManager.h"

#include "core/system/OutputDisplay.h"
#include "core/system/OutputFeed.h"

namespace Tessarine::Core {

namespace {

// Scans the whole list so that the last match wins, then moves later entries down one place:
// removing A from [A, B, A] returns 2 and leaves [A, B].
template <typename T>
uint32_t RemoveLast(DynamicArray<T*>& list, T* item)
{
    int32_t found = -1;
    for (int32_t i = 0; i < list.GetCount(); ++i)
        if (list[i] == item) found = i;
    if (found < 0) return OutputFeedManager::kNotFound;
    for (int32_t i = found; i + 1 < list.GetCount(); ++i) list[i] = list[i + 1];
    list.SetCount(list.GetCount() - 1);
    return uint32_t(found);
}

// Deletes every listed record once, even one listed more than once.
template <typename T>
void DeleteAll(DynamicArray<T*>& list)
{
    for (int32_t i = 0; i < list.GetCount(); ++i) {
        bool seen = false;
        // Compares pointer values without reading the records, since earlier ones are already
        // deleted.
        for (int32_t j = 0; j < i && !seen; ++j) seen = list[j] == list[i];
        if (!seen) delete list[i];
    }
    list.SetCount(0);
}

} // namespace

OutputFeedManager::~OutputFeedManager()
{
    DeleteAll(m_displays);
    DeleteAll(m_feeds);
}

void OutputFeedManager::AddDisplay(OutputDisplay* display) { m_displays.PushBack(display); }

uint32_t OutputFeedManager::RemoveDisplay(OutputDisplay* display) { return RemoveLast(m_displays, display); }

void OutputFeedManager::AddFeed(OutputFeed* feed) { m_feeds.PushBack(feed); }

uint32_t OutputFeedManager::RemoveFeed(OutputFeed* feed) { return RemoveLast(m_feeds, feed); }

} // namespace Tessarine::Core
