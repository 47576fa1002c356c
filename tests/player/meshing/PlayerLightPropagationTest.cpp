// "Light Propagation" in played documents: a white cube (half-size 0.6)
// lit by a sun and facing the camera, and a light-propagation root whose
// grid box (its unit box moved 1 to the left) holds the left half of the
// cube's face. There is no point cache, so no light reaches the box: with
// "Subsurface Blend" 0.7 the lit samples inside it keep 0.3 of their
// light and those outside keep all of it; with 0 nothing changes. The
// volume sizes asked for (16) are brought up to the smallest allowed.
// meshing/light-propagation-cache.script links a real "Point Cache" of the
// sunlit cube: with "Subsurface Blend" 1 the samples inside the box, which
// keep nothing of their own light, show the light the cache's points
// propagate through the volume.
#include "PlayerTestSupport.h"

#include "support/NoDisplay.h"

#include <gtest/gtest.h>

#include <string>

using namespace TessTest;

namespace {

TEST(PlayerLightPropagationGpuTest, LitSamplesInsideTheGridBoxLoseLightAndOthersKeepIt)
{
    NoDisplay noDisplay;
    TempFolder folder;
    const std::string document = ReadPlayerData("meshing/light-propagation.script");
    Rgb left[2], right[2];
    const char* blends[2] = {"0", "0.7"};
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(blends[i]);
        std::string output;
        const std::string png = PlayToFrame(folder, std::string("propagation") + std::to_string(i),
                                            ReplaceAll(document, "@BLEND@", blends[i]), 3, output);
        ASSERT_FALSE(png.empty()) << output;
        EXPECT_EQ(output.find("ERROR"), std::string::npos) << output;
        EXPECT_EQ(output.find("unable to create effect"), std::string::npos) << output;
        const PlayedFrame frame = ReadPlayedFrame(png);
        ASSERT_GT(frame.width, 0);
        // World x = -0.3 and +0.3 on the face (0.6 from the box's edge).
        const int offset = int(0.3f / 3.4f * 3.2f * 0.5f * float(frame.height));
        const int cx = frame.width / 2, cy = frame.height / 2;
        left[i] = frame.At(cx - offset, cy);
        right[i] = frame.At(cx + offset, cy);
    }
    // Without blending the face is lit on both sides of the box's edge.
    EXPECT_GT(left[0].r, 40) << left[0];
    EXPECT_GT(right[0].r, 40) << right[0];
    // Inside the box the light drops; outside it is as it was.
    EXPECT_LT(left[1].r, left[0].r * 3 / 4) << left[1] << " against " << left[0];
    EXPECT_LT(left[1].g, left[0].g * 3 / 4) << left[1] << " against " << left[0];
    ExpectRgbNear(right[1], right[0], 1, "outside the box");
}

TEST(PlayerLightPropagationGpuTest, APointCacheOfTheLitCubeLightsTheSamplesInsideTheGridBox)
{
    NoDisplay noDisplay;
    TempFolder folder;
    std::string output;
    const std::string png =
            PlayToFrame(folder, "propagation-cache", ReadPlayerData("meshing/light-propagation-cache.script"), 3, output);
    ASSERT_FALSE(png.empty()) << output;
    EXPECT_EQ(output.find("ERROR"), std::string::npos) << output;
    EXPECT_EQ(output.find("Point Density"), std::string::npos) << output;
    const PlayedFrame frame = ReadPlayedFrame(png);
    ASSERT_GT(frame.width, 0);
    // The face's columns at world x from -0.5 to -0.1 (inside the box) and
    // from 0.1 to 0.5 (outside), along the middle row.
    const double unit = 3.2f / 3.4f * 0.5f * float(frame.height);
    const int cx = frame.width / 2, cy = frame.height / 2;
    double inside = 0, outside = 0;
    int n = 0;
    for (int x = int(cx - 0.5 * unit); x <= int(cx - 0.1 * unit); ++x, ++n) {
        inside += frame.At(x, cy).r;
        outside += frame.At(2 * cx - 1 - x, cy).r;
    }
    ASSERT_GT(n, 2);
    inside /= n;
    outside /= n;
    // Without a cache these samples would be black.
    EXPECT_GT(inside, 15.0) << "propagated light inside the box";
    EXPECT_LT(inside, outside * 0.6) << "below the direct light outside it";
    EXPECT_GT(outside, 120.0);
}

} // namespace
