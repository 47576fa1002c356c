#pragma once
// The document's output layout: the displays and the feed regions that copy
// parts of the rendered frame onto them, stored as the OutputFeedManager
// element. The lists and records are the core manager's, so the document's
// manager goes straight to the render device's PresentFeeds. The property
// side shows every display and feed region as editable properties, with a
// "Remove" button each and a drop-down for a feed's target display. The
// manager owns its records: a record removed from a list is deleted.

#include "core/system/OutputFeedManager.h"
#include "fxbase/property/PropertyManager.h"

#include <vector>

namespace Tessarine::FXBase {

class PropertyGroup;

using OutputDisplay = Core::OutputDisplay;
using OutputFeed = Core::OutputFeed;

class OutputFeedManager : public Core::OutputFeedManager, public PropertyManager {
public:
    OutputFeedManager();
    ~OutputFeedManager() override;

    // Take ownership and rebuild the properties.
    void AddDisplay(OutputDisplay* display) override;
    void AddFeed(OutputFeed* feed) override;
    // Remove the record when it is listed and delete it; the properties are
    // rebuilt either way. Returns the record's former index or kNotFound.
    uint32_t RemoveDisplay(OutputDisplay* display) override;
    uint32_t RemoveFeed(OutputFeed* feed) override;

    // "Target Display" is a drop-down of the displays by position, then
    // "<None>" (-1); "Remove" is a button.
    bool DescribeProperty(PropertyRequest& request) override;
    // "Remove" removes its display or feed region; other properties write
    // their value into the record they show.
    int OnPropertyChanged(Property* property) override;

private:
    void RebuildProperties();

    // The groups of the previous rebuild, kept alive for a change handler
    // that is still running inside one of them.
    std::vector<PropertyGroup*> m_retainedGroups;
};

} // namespace Tessarine::FXBase
