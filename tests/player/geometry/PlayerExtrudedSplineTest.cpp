// Tubes in played documents. geometry/extruded-spline.script: a "Spline"
// through three nulls at x = -2, 0 and 2 swept by an "Extruded Spline" of
// radius 0.3 with an unlit red material: the frame (read by ImageMagick)
// holds one red band along the CPU projection of the line, as thick as the
// tube, and nothing red elsewhere; segment counts of -1 and 10^9 still load
// and draw (a flat ribbon) without an error. geometry/node-trail.script: a
// null keyframed from x = -2 to 2 over the first second, recorded by a
// "Node Trail" and swept by an "Extruded Spline": at 1 s the red tube runs
// from -2 to 2; with the tube's triangles off and "Show Spline" on the trail
// draws itself as a white line instead.
#include "PlayerTestSupport.h"

#include "support/NoDisplay.h"
#include "support/Shell.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

using namespace TessTest;

namespace {

// The pixels of one colour: their count and extent.
struct ColourBand {
    int count = 0, minX = 1 << 20, maxX = -1, minY = 1 << 20, maxY = -1;
};

ColourBand BandOf(const PlayedFrame& frame, const Rgb& colour)
{
    ColourBand band;
    for (const FramePixel& p : frame.pixels) {
        if (!RgbNear(p.colour, colour, 40)) continue;
        ++band.count;
        band.minX = std::min(band.minX, p.x);
        band.maxX = std::max(band.maxX, p.x);
        band.minY = std::min(band.minY, p.y);
        band.maxY = std::max(band.maxY, p.y);
    }
    return band;
}

class PlayerExtrudedSplinePeerGpuTest : public ::testing::Test {
protected:
    PlayedFrame Play(const std::string& name, const std::string& document, int frame)
    {
        std::string output;
        const std::string png = PlayToFrame(m_folder, name, document, frame, output);
        EXPECT_FALSE(png.empty()) << output;
        EXPECT_EQ(output.find("ERROR"), std::string::npos) << output;
        return ReadPlayedFrame(png);
    }
    // The pixel column of world x on the plane z = 0 (camera at z = -10, zoom 3.2).
    static float ProjectX(float x, const PlayedFrame& f)
    {
        const float aspect = float(f.width) / float(f.height);
        return (x * 3.2f / (10.0f * aspect) + 1.0f) * 0.5f * float(f.width);
    }
    // Half the tube's height in pixels for a radius.
    static float HalfHeight(float radius, const PlayedFrame& f) { return radius * 3.2f / 10.0f * 0.5f * float(f.height); }

    static void ExpectBand(const PlayedFrame& f, const ColourBand& band, float fromX, float toX, float halfHeight)
    {
        ASSERT_GT(band.count, 0);
        const float centreY = 0.5f * float(f.height);
        EXPECT_NEAR(float(band.minX), ProjectX(fromX, f), 2.0f);
        EXPECT_NEAR(float(band.maxX) + 1.0f, ProjectX(toX, f), 2.0f);
        EXPECT_GE(float(band.minY), centreY - halfHeight - 1.5f);
        EXPECT_LE(float(band.maxY) + 1.0f, centreY + halfHeight + 1.5f);
    }

    NoDisplay m_noDisplay;
    TempFolder m_folder;
};

TEST_F(PlayerExtrudedSplinePeerGpuTest, ASplineBecomesATubeAndBadSegmentCountsStillDraw)
{
    const Rgb red{255, 0, 0};
    std::string document = ReadPlayerData("geometry/extruded-spline.script");
    const PlayedFrame tube =
        Play("tube", ReplaceAll(ReplaceAll(document, "@RADIAL@", "4"), "@ALONG@", "1000"), 3);
    ASSERT_GT(tube.width, 0);
    const ColourBand band = BandOf(tube, red);
    ExpectBand(tube, band, -2.0f, 2.0f, HalfHeight(0.3f, tube));
    // A solid band: the middle row is red all along.
    const int middle = tube.height / 2;
    for (int x = int(ProjectX(-1.8f, tube)); x <= int(ProjectX(1.8f, tube)); ++x)
        EXPECT_TRUE(RgbNear(tube.At(x, middle), red, 40)) << x;

    const PlayedFrame ribbon =
        Play("ribbon", ReplaceAll(ReplaceAll(document, "@RADIAL@", "-1"), "@ALONG@", "1000000000"), 3);
    ASSERT_GT(ribbon.width, 0);
    ExpectBand(ribbon, BandOf(ribbon, red), -2.0f, 2.0f, HalfHeight(0.3f, ribbon));
}

TEST_F(PlayerExtrudedSplinePeerGpuTest, ATrailIsSweptIntoATubeOrDrawnAsALine)
{
    const std::string document = ReadPlayerData("geometry/node-trail.script");
    const Rgb red{255, 0, 0}, white{255, 255, 255};
    const PlayedFrame tube = Play("trail-tube", ReplaceAll(ReplaceAll(document, "@SHOW@", "0"), "@TRIANGLES@", "1"), 30);
    ASSERT_GT(tube.width, 0);
    ExpectBand(tube, BandOf(tube, red), -2.0f, 2.0f, HalfHeight(0.2f, tube));
    EXPECT_EQ(BandOf(tube, white).count, 0);

    const PlayedFrame line = Play("trail-line", ReplaceAll(ReplaceAll(document, "@SHOW@", "1"), "@TRIANGLES@", "0"), 30);
    ASSERT_GT(line.width, 0);
    EXPECT_EQ(BandOf(line, red).count, 0);
    ExpectBand(line, BandOf(line, white), -2.0f, 2.0f, 1.0f);
}

} // namespace
