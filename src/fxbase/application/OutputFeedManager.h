#pragma once
// The document's output layout: the displays and the feed regions that copy
// parts of the rendered frame onto them, stored as the OutputFeedManager
// element. Its property side shows every display and feed region as
// editable properties, with a "Remove" button each and a drop-down for a
// feed's target display. The manager owns its records: a record removed
// from a list is deleted.

#include "fxbase/property/PropertyManager.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Tessarine::FXBase {

class PropertyGroup;

struct OutputDisplay {
    int32_t m_id = 0;
    std::string m_name = "<Unnamed>";
    // Left and top stay 0: right and bottom are the width and height.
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
    int32_t m_displayIndex = 0; // the target display's position, -1 for none
    Rect m_source;
    Rect m_destination;
};

class OutputFeedManager : public PropertyManager {
public:
    OutputFeedManager();
    ~OutputFeedManager() override;

    // Take ownership and rebuild the properties.
    virtual void AddDisplay(OutputDisplay* display);
    virtual void AddFeed(OutputFeed* feed);
    // Delete the record when it is listed; the properties are rebuilt.
    virtual void RemoveDisplay(OutputDisplay* display);
    virtual void RemoveFeed(OutputFeed* feed);
    const std::vector<OutputDisplay*>& GetDisplays() const { return m_displays; }
    const std::vector<OutputFeed*>& GetFeeds() const { return m_feeds; }

    // "Target Display" is a drop-down of the displays by position, then
    // "<None>" (-1); "Remove" is a button.
    bool DescribeProperty(PropertyRequest& request) override;
    // "Remove" removes its display or feed region; other properties write
    // their value into the record they show.
    int OnPropertyChanged(Property* property) override;

private:
    void RebuildProperties();

    std::vector<OutputDisplay*> m_displays;
    std::vector<OutputFeed*> m_feeds;
    // The groups of the previous rebuild, kept alive for a change handler
    // that is still running inside one of them.
    std::vector<PropertyGroup*> m_retainedGroups;
};

} // namespace Tessarine::FXBase
