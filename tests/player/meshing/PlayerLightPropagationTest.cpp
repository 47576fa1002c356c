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
// propagate through the volume. The cube's face lies in slice 6.4 of the
// 32 the sweep runs (z = -0.6 in a box from -1 to 1), so its points enter
// the sweep at slice 7: each sample reads the slices around its own,
// jittered along z by its pixel's hash, and is the brighter the further
// its jitter carries it towards slice 7, as a CPU model of the reads says
// pixel by pixel.
#include "PlayerTestSupport.h"

#include "support/NoDisplay.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

using namespace TessTest;

namespace {

// The pixel hash the lighting jitters the samples' grid position by, onto
// [-1, 1).
double PropagationHash(uint32_t n)
{
    n = (n << 13) ^ n;
    n = (n * (n * n * 15731u + 789221u) + 1376312589u) & 0x7fffffffu;
    return double(n) / 1073741824.0 - 1.0;
}

// The share of the face's propagated light that the sample of pixel (x, y)
// on the face reads: the three reads half at its slice position, a
// quarter one slice before and after, each blending linearly between slice
// centres, where the slices up to 6 hold nothing and those from 7 on the
// face's light.
double PropagationShare(int x, int y)
{
    const double t = 0.2 * 32.0 - 0.5 + 0.25 * PropagationHash(uint32_t(1771 * y + 215 * x));
    auto lit = [](double at) { return std::clamp(at - 6.0, 0.0, 1.0); };
    return 0.5 * lit(t) + 0.25 * lit(t - 1.0) + 0.25 * lit(t + 1.0);
}

TEST(PlayerLightPropagationGpuTest, LitSamplesInsideTheGridBoxLoseLightAndOthersKeepIt)
{
    NoDisplay noDisplay;
    TempFolder folder;
    const std::string document = ReadPlayerData("meshing/light-propagation.script");
    Rgb left[2], right[2], corner;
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
        // World (0.5, 0.5), near the face's corner.
        if (i == 0) corner = frame.At(cx + offset * 5 / 3, cy - offset * 5 / 3);
    }
    // The face is flat: under the sun it is lit alike out to its corners
    // (drawn with the box's diagonal point normals it fell from 254 in the
    // middle to 186 there).
    ExpectRgbNear(corner, right[0], 2, "near the face's corner");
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

    // Each of the face's samples well inside the box and off its edges
    // against the CPU model: its share of the light the face's points carry
    // into the sweep, that light being the face's own at the mirrored pixel
    // outside the box (the face is lit symmetrically about x = 0), up to one
    // scale for all samples (the points gather their light in a pass of
    // their own).
    std::vector<std::pair<double, double>> samples; // model, played
    for (int y = 0; y < frame.height; ++y)
        for (int x = 0; x < frame.width; ++x) {
            const double wx = (x + 0.5 - cx) / unit, wy = (cy - (y + 0.5)) / unit;
            if (wx > -0.45 && wx < -0.12 && std::fabs(wy) < 0.45)
                samples.emplace_back(PropagationShare(x, y) * frame.At(frame.width - 1 - x, y).r, frame.At(x, y).r);
        }
    ASSERT_GT(samples.size(), 30u);
    double fit[2] = {0, 0};
    for (const auto& [model, played] : samples) {
        fit[0] += model * played;
        fit[1] += model * model;
    }
    ASSERT_GT(fit[1], 0.0);
    const double scale = fit[0] / fit[1];
    EXPECT_GT(scale, 0.6);
    EXPECT_LT(scale, 1.1);
    int far = 0;
    for (const auto& [model, played] : samples) far += std::fabs(played - scale * model) > 12.0 ? 1 : 0;
    EXPECT_EQ(far, 0) << "samples more than 12 levels off the model, of " << samples.size() << " (scale " << scale
                      << ")";
}

} // namespace
