#pragma once
// The project's output layout as the render device presents it: the output
// displays and the feed regions shown on them, in the order they were added.
// The lists own their records (made with new): the destructor deletes every
// record still listed, while RemoveDisplay and RemoveFeed hand a record back
// to the caller without deleting it. The document model derives from this
// class and adds the editable properties. Main thread only.

#include "core/system/DynamicArray.h"

#include <cstdint>

namespace Tessarine::Core {

struct OutputDisplay;
struct OutputFeed;

class OutputFeedManager {
public:
    static constexpr uint32_t kNotFound = 0xFFFFFFFFu;

    OutputFeedManager() = default;
    virtual ~OutputFeedManager();

    OutputFeedManager(const OutputFeedManager&) = delete;
    OutputFeedManager& operator=(const OutputFeedManager&) = delete;

    virtual void AddDisplay(OutputDisplay* display);
    // Removes the last entry equal to the pointer (the rest keep their
    // order) and returns its index; kNotFound when it is not listed.
    virtual uint32_t RemoveDisplay(OutputDisplay* display);
    virtual void AddFeed(OutputFeed* feed);
    virtual uint32_t RemoveFeed(OutputFeed* feed);

    const DynamicArray<OutputDisplay*>& GetDisplays() const { return m_displays; }
    const DynamicArray<OutputFeed*>& GetFeeds() const { return m_feeds; }

protected:
    DynamicArray<OutputDisplay*> m_displays;
    DynamicArray<OutputFeed*> m_feeds;
};

} // namespace Tessarine::Core
