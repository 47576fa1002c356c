#pragma once
// The document's output layout: the displays and the feed regions that map
// parts of the rendered frame onto them. Written and read as the
// OutputFeedManager element.

#include <cstdint>
#include <string>
#include <vector>

namespace Tessarine::FXBase {

struct OutputDisplay {
    int32_t m_id = 0;
    std::string m_name = "<Unnamed>";
    // The reader stores width in right and height in bottom.
    int32_t m_left = 0;
    int32_t m_top = 0;
    int32_t m_right = 640;
    int32_t m_bottom = 480;
};

struct OutputFeed {
    struct Rect {
        float m_left = 0.0f;
        float m_top = 0.0f;
        float m_right = 640.0f;
        float m_bottom = 480.0f;
    };
    int32_t m_displayIndex = 0;
    Rect m_source;
    Rect m_destination;
};

class OutputFeedManager {
public:
    OutputFeedManager() = default;
    virtual ~OutputFeedManager();

    OutputFeedManager(const OutputFeedManager&) = delete;
    OutputFeedManager& operator=(const OutputFeedManager&) = delete;

    // Take ownership of the records.
    void AddDisplay(OutputDisplay* display);
    void AddFeed(OutputFeed* feed);
    const std::vector<OutputDisplay*>& GetDisplays() const { return m_displays; }
    const std::vector<OutputFeed*>& GetFeeds() const { return m_feeds; }

private:
    std::vector<OutputDisplay*> m_displays;
    std::vector<OutputFeed*> m_feeds;
};

} // namespace Tessarine::FXBase
