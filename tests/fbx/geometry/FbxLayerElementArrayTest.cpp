#include <gtest/gtest.h>

#include "sdk/fbx/geometry/FbxLayerElementArray.h"

using namespace Tessarine::fbx;

namespace {

TEST(LayerArrayTest, Smoke)
{
    FbxLayerChannelArray array(kFbxDoubleType);
    EXPECT_EQ(array.GetCount(), 0);
}

} // namespace
