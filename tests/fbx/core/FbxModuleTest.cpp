// Module-wide values of the FBX core: the unit presets, the small-angle tolerances, the geometric defaults and the
// fixed name lists.

#include "sdk/fbx/core/FbxModule.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

using namespace Tessarine::fbx;

namespace {

TEST(FbxModule, UnitPresets)
{
    // Rows are matched to the preset table by position, so the order here is part of the check: a
    // preset added in the middle needs its value at the same place, and the list must hold
    // FbxUnitPresetCount entries for the loop to read.
    const double centimetres[] = {0.1, 1.0, 10.0, 100.0, 100000.0, 2.54, 30.48, 91.44, 160934.4};
    const FbxUnitPreset* presets = FbxUnitPresets();
    for (int i = 0; i < FbxUnitPresetCount; ++i) {
        EXPECT_DOUBLE_EQ(presets[i].centimetresPerUnit, centimetres[i]) << i;
        EXPECT_DOUBLE_EQ(presets[i].multiplier, 1.0) << i;
    }
    // Ties the enumerator to its row, since 2.54 stands once in the list, at index 5.
    EXPECT_DOUBLE_EQ(presets[static_cast<int>(FbxUnitPresetIndex::Inch)].centimetresPerUnit, 2.54);
}

TEST(FbxModule, TolerancesAndGeometricDefaults)
{
    EXPECT_DOUBLE_EQ(FbxSmallAngleSine(), std::sin(M_PI / 180.0 / 100000.0));
    EXPECT_DOUBLE_EQ(FbxSmallAngleCosineSquared(), FbxSmallAngleCosine() * FbxSmallAngleCosine());
    // The squared sine is about 3.05e-14, some thirty times the tolerance, so the sum would miss 1
    // if the sine term were left out.
    EXPECT_NEAR(FbxSmallAngleSineSquared() + FbxSmallAngleCosineSquared(), 1.0, 1e-15);
    EXPECT_DOUBLE_EQ(FbxToleranceSquared, FbxTolerance * FbxTolerance);

    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) EXPECT_EQ(FbxIdentityMatrix4x4().ElementAt(r, c), r == c ? 1.0 : 0.0);
    }
    EXPECT_TRUE(FbxIdentityAffineMatrix().IsIdentity(0.0));
    EXPECT_EQ(FbxVec4dOnes().x + FbxVec4dOnes().y + FbxVec4dOnes().z + FbxVec4dOnes().w, 4.0);
    EXPECT_EQ(FbxVec4dPoint().w, 1.0);
    EXPECT_EQ(FbxVec4dPoint().x, 0.0);
    EXPECT_EQ(FbxVec4dZero().w, 0.0);
}

TEST(FbxModule, NameLists)
{
    const char* const* channels = FbxTextureChannelNames();
    EXPECT_STREQ(channels[0], "DiffuseColor");
    EXPECT_STREQ(channels[8], "ShininessExponent");
    EXPECT_STREQ(channels[FbxTextureChannelCount - 1], "VectorDisplacementColor");
    // A null pointer follows the last name, so the list can be walked without its count.
    EXPECT_EQ(channels[FbxTextureChannelCount], nullptr);
    const char* const* tags = FbxMayaCacheTags();
    for (int i = 0; i < FbxMayaCacheTagCount; ++i) EXPECT_EQ(std::strlen(tags[i]), 4u) << i;
    EXPECT_STREQ(tags[0], "BOOL");
    EXPECT_STREQ(tags[FbxMayaCacheTagCount - 1], "VRSN");
}

} // namespace
