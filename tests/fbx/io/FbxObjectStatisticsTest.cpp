// Object statistics: pairs kept in order, reads by index, and copies that stand on their own.

#include "sdk/fbx/core/FbxText.h"
#include "sdk/fbx/io/FbxObjectStatistics.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

using namespace Tessarine::fbx;

namespace {

std::vector<std::pair<std::string, int>> StatsItems(const FbxObjectStatistics& statistics)
{
    std::vector<std::pair<std::string, int>> items;
    for (int i = 0; i < statistics.GetCount(); ++i) {
        FbxText name;
        int count = -1;
        EXPECT_TRUE(statistics.GetItem(i, name, count));
        items.emplace_back(name.GetChars(), count);
    }
    return items;
}

TEST(StatsTest, PairsInOrderAndIndexBounds)
{
    FbxObjectStatistics statistics;
    EXPECT_EQ(statistics.GetCount(), 0);
    ASSERT_TRUE(statistics.AddItem("Model", 12));
    ASSERT_TRUE(statistics.AddItem(nullptr, 0));
    ASSERT_TRUE(statistics.AddItem("Model", -1));
    const std::vector<std::pair<std::string, int>> expected = {{"Model", 12}, {"", 0}, {"Model", -1}};
    EXPECT_EQ(StatsItems(statistics), expected);

    FbxText name("untouched");
    int count = 77;
    EXPECT_FALSE(statistics.GetItem(3, name, count));
    EXPECT_FALSE(statistics.GetItem(-1, name, count));
    EXPECT_STREQ(name.GetChars(), "untouched");
    EXPECT_EQ(count, 77);

    statistics.Clear();
    EXPECT_EQ(statistics.GetCount(), 0);
    ASSERT_TRUE(statistics.AddItem("Geometry", 3));
    EXPECT_EQ(statistics.GetCount(), 1);
}

TEST(StatsTest, CopiesStandOnTheirOwn)
{
    FbxObjectStatistics source;
    source.AddItem("Model", 2);
    source.AddItem("Material", 5);
    const std::vector<std::pair<std::string, int>> expected = {{"Model", 2}, {"Material", 5}};

    FbxObjectStatistics constructed(source);
    FbxObjectStatistics assigned;
    assigned.AddItem("Stale", 9);
    assigned = source;
    FbxObjectStatistics copied;
    copied.AddItem("Stale", 9);
    EXPECT_TRUE(copied.CopyFrom(source));

    // Changing or clearing the source leaves the copies as they were.
    source.AddItem("Texture", 1);
    source.Clear();
    EXPECT_EQ(StatsItems(constructed), expected);
    EXPECT_EQ(StatsItems(assigned), expected);
    EXPECT_EQ(StatsItems(copied), expected);

    // A copy of itself keeps the list; a copy of an empty one empties it.
    EXPECT_TRUE(copied.CopyFrom(copied));
    copied = copied;
    EXPECT_EQ(StatsItems(copied), expected);
    EXPECT_TRUE(copied.CopyFrom(source));
    EXPECT_EQ(copied.GetCount(), 0);
}

} // namespace
