#include "fxbase/application/OutputFeedManager.h"

namespace Tessarine::FXBase {

OutputFeedManager::~OutputFeedManager()
{
    for (OutputDisplay* display : m_displays) delete display;
    for (OutputFeed* feed : m_feeds) delete feed;
}

void OutputFeedManager::AddDisplay(OutputDisplay* display)
{
    if (display) m_displays.push_back(display);
}

void OutputFeedManager::AddFeed(OutputFeed* feed)
{
    if (feed) m_feeds.push_back(feed);
}

} // namespace Tessarine::FXBase
