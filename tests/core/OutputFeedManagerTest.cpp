// Output displays and feed regions held for presentation.
#include "core/system/OutputDisplay.h"
#include "core/system/OutputFeed.h"
#include "core/system/OutputFeedManager.h"

#include <gtest/gtest.h>

using namespace Tessarine::Core;

TEST(OutputFeedManagerTest, NewRecordsHoldTheirDefaults)
{
    OutputDisplay display;
    EXPECT_EQ(display.m_id, 0);
    EXPECT_EQ(display.m_name, "<Unnamed>");
    EXPECT_EQ(display.m_left, 0);
    EXPECT_EQ(display.m_top, 0);
    EXPECT_EQ(display.m_right, 640);
    EXPECT_EQ(display.m_bottom, 480);
    OutputFeed feed;
    EXPECT_EQ(feed.m_displayIndex, 0);
    EXPECT_EQ(feed.m_srcRight, 640.0f);
    EXPECT_EQ(feed.m_destBottom, 480.0f);
    EXPECT_EQ(feed.m_srcLeft + feed.m_srcTop + feed.m_destLeft + feed.m_destTop, 0.0f);
}

TEST(OutputFeedManagerTest, RemoveTakesTheLastEqualEntryAndKeepsOrder)
{
    OutputFeedManager manager;
    OutputDisplay a, b, c;
    manager.AddDisplay(&a);
    manager.AddDisplay(&b);
    manager.AddDisplay(&a);
    manager.AddDisplay(&c);

    EXPECT_EQ(manager.RemoveDisplay(&a), 2u);
    ASSERT_EQ(manager.GetDisplays().GetCount(), 3);
    EXPECT_EQ(manager.GetDisplays()[0], &a);
    EXPECT_EQ(manager.GetDisplays()[1], &b);
    EXPECT_EQ(manager.GetDisplays()[2], &c);

    OutputDisplay stranger;
    EXPECT_EQ(manager.RemoveDisplay(&stranger), OutputFeedManager::kNotFound);
    EXPECT_EQ(manager.GetDisplays().GetCount(), 3);

    EXPECT_EQ(manager.RemoveDisplay(&a), 0u);
    EXPECT_EQ(manager.RemoveDisplay(&b), 0u);
    EXPECT_EQ(manager.RemoveDisplay(&c), 0u);
    EXPECT_EQ(manager.GetDisplays().GetCount(), 0);
    EXPECT_EQ(manager.RemoveDisplay(&a), OutputFeedManager::kNotFound); // empty list

    OutputFeed f;
    EXPECT_EQ(manager.RemoveFeed(&f), OutputFeedManager::kNotFound);
    manager.AddFeed(&f);
    EXPECT_EQ(manager.RemoveFeed(&f), 0u);
    EXPECT_EQ(manager.GetFeeds().GetCount(), 0);
}

TEST(OutputFeedManagerTest, ListsGrowFromSixteenByDoubling)
{
    OutputFeedManager manager;
    EXPECT_EQ(manager.GetDisplays().GetCapacity(), 0);
    for (int i = 0; i < 16; ++i) manager.AddDisplay(new OutputDisplay);
    EXPECT_EQ(manager.GetDisplays().GetCapacity(), 16);
    manager.AddDisplay(new OutputDisplay);
    EXPECT_EQ(manager.GetDisplays().GetCapacity(), 32);
    EXPECT_EQ(manager.GetDisplays().GetCount(), 17);
}

TEST(OutputFeedManagerTest, DestructorDeletesListedRecordsOnceRemovedOnesNot)
{
    // A record listed twice is deleted once (glibc aborts on a double free;
    // the sanitizer build reports it), and a removed one stays the caller's.
    auto* removed = new OutputDisplay;
    {
        OutputFeedManager manager;
        auto* twice = new OutputDisplay;
        manager.AddDisplay(new OutputDisplay);
        manager.AddDisplay(twice);
        manager.AddDisplay(twice);
        manager.AddDisplay(removed);
        auto* feed = new OutputFeed;
        manager.AddFeed(feed);
        manager.AddFeed(feed);
        EXPECT_EQ(manager.RemoveDisplay(removed), 3u);
    }
    removed->m_name = "still mine";
    EXPECT_EQ(removed->m_name, "still mine");
    delete removed;
}
