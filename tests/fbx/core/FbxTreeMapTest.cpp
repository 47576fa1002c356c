#include "sdk/fbx/core/FbxTreeMap.h"

#include <gtest/gtest.h>

namespace Tessarine::fbx
{
namespace
{

TEST(FbxTreeMapSmoke, InsertFind)
{
    FbxTreeMap<int, int> map;
    EXPECT_TRUE(map.Insert(3, 30).second);
    EXPECT_FALSE(map.Insert(3, 31).second);
    EXPECT_EQ(map.Find(3)->value, 30);
}

} // namespace
} // namespace Tessarine::fbx
