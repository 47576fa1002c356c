// "Voronoi Post Process" in a played document: a particle system's 5 x 5
// grid emitter (the XY plane, size 1.5, the seeds 0.75 apart) is linked as
// the seed source of the layer's cells over a grey background; the root's
// perspective camera looks 10 units down Z (zoom 3.2). In "Cell Colour"
// mode with "Amount" 1 every cell takes the flat grey at its seed, so only
// the cell borders (the bisectors between neighbouring seeds) change.
#include "PlayerTestSupport.h"

#include "support/NoDisplay.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

using namespace TessTest;

namespace {

constexpr int kVoronoiPostWidth = 128, kVoronoiPostHeight = 72; // the 16:9 frame of a 128-wide request
const Rgb kVoronoiPostGrey{128, 128, 128};

// Where a point of the z = 0 plane lands in the frame, in pixels.
float VoronoiPostProjectX(float x)
{
    const float aspect = float(kVoronoiPostWidth) / float(kVoronoiPostHeight);
    return (x * 3.2f / (10.0f * aspect) + 1.0f) * 0.5f * float(kVoronoiPostWidth);
}

class PlayerVoronoiPostPeerGpuTest : public ::testing::Test {
protected:
    std::string Play(const std::string& name, const std::string& settings)
    {
        const std::string document =
                Replace(ReadPlayerData("voronoi-post-grid.script"), "VORONOI_SETTINGS", settings);
        std::string output;
        const std::string png = PlayFilesToFrame(m_folder, name, {{"Tessarine.script", document}}, 5, output,
                                                 " +width 128 +height 128");
        EXPECT_FALSE(png.empty()) << output;
        EXPECT_EQ(output.find("ERROR"), std::string::npos) << output;
        EXPECT_EQ(output.find("WARNING"), std::string::npos) << output;
        return png;
    }

    NoDisplay m_noDisplay;
    TempFolder m_folder;
};

std::string VoronoiPostSetting(const char* name, const char* value)
{
    return std::string("\t\t\t\t\t\t<PRP name=\"") + name + "\" propertyType=\"1\" numChannels=\"1\" value=\"" + value +
           "\"/>\n";
}

TEST_F(PlayerVoronoiPostPeerGpuTest, CellBordersLieOnTheBisectorsBetweenSeeds)
{
    const std::string cells = VoronoiPostSetting("Mode", "1") + VoronoiPostSetting("Noise Distortion", "0");
    const std::string png = Play("cells", cells);
    ASSERT_FALSE(png.empty());
    const int row = kVoronoiPostHeight / 2;
    // The seed columns' bisectors along the centre row.
    std::vector<float> borders;
    for (int k = -2; k < 2; ++k) borders.push_back(VoronoiPostProjectX(0.75f * (float(k) + 0.5f)));
    int changed = 0;
    for (int x = 0; x < kVoronoiPostWidth; ++x) {
        const Rgb c = PixelRgb(png, x, row);
        if (RgbNear(c, kVoronoiPostGrey, 2)) continue;
        ++changed;
        float nearest = 1e9f;
        for (float b : borders) nearest = std::min(nearest, std::fabs(float(x) - b));
        EXPECT_LE(nearest, 2.0f) << "changed pixel " << x << " away from every border";
    }
    EXPECT_GE(changed, 4) << "every border shows";
    for (int k = -2; k <= 2; ++k) {
        const int x = int(VoronoiPostProjectX(0.75f * float(k)));
        ExpectRgbNear(PixelRgb(png, x, row), kVoronoiPostGrey, 2, "at a seed");
    }

    // "Active" below 0.1 (keyed over a stored 1) leaves the frame alone.
    const std::string off = Play("off", cells + KeyedNumberSetting("Active", "1", "0"));
    for (int x = 0; x < kVoronoiPostWidth; x += 5)
        ExpectRgbNear(PixelRgb(off, x, row), kVoronoiPostGrey, 1, "switched off");
}

} // namespace
