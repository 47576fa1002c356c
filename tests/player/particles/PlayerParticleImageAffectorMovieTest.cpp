// "Image Affector" playing a movie in the force affectors' document (one
// particle born at the centre, the affector one unit left, a box following
// the particle): its "Image" is a video resource of four 16 x 16 PNG
// frames made by ImageMagick, the first two with one white dot near their
// top row, the last two near their bottom row. At one frame a second
// ("Avi FPS" 1) the affector shows frame truncate(("Time Offset" + time) x
// 1): with no offset it pulls the particle towards the first dot, with an
// offset of 2 seconds towards the other, the opposite way up.
#include "PlayerTestSupport.h"

#include "support/NoDisplay.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

using namespace TessTest;

namespace {

constexpr int kAffectorMovieWidth = 128;

std::string AffectorMovieProperty(const std::string& name, const std::string& value)
{
    return "<PRP name=\"" + name + "\" propertyType=\"1\" numChannels=\"1\" value=\"" + value + "\"/>\n";
}

TEST(PlayerParticleImageAffectorMoviePeerGpuTest, TimeOffsetPicksTheFrameThatPulls)
{
    NoDisplay noDisplay;
    TempFolder folder;
    std::vector<std::pair<std::string, std::string>> files = {{"Tessarine.script", ""}};
    for (int i = 1; i <= 4; ++i) {
        const std::string name = "shot_000" + std::to_string(i);
        files.emplace_back(name + ".png",
                           MagickPicture(folder, name,
                                         std::string("-size 16x16 xc:none -fill white -draw 'point 8,") +
                                             (i <= 2 ? "1'" : "14'")));
        ASSERT_FALSE(files.back().second.empty());
    }
    std::string base = ReadPlayerData("particle-force-affectors.script");
    base = ReplaceAll(base, "</Settings>",
                      "</Settings>\n<ResourceManager numResources=\"1\">\n"
                      "<Resource id=\"1\" classId=\"955F23B0-D04A-41fc-B3F3-4C4A1303FA02\">\n"
                      "<PropertyManager>\n<GRP name=\"\" expand=\"0\">\n"
                      "<PRP name=\"Filename\" propertyType=\"0\" numChannels=\"1\" value=\"shot_0001.png\"/>\n"
                      "<PRP name=\"Resource Offline\" propertyType=\"0\" numChannels=\"1\" value=\"0\"/>\n"
                      "</GRP>\n</PropertyManager>\n</Resource>\n</ResourceManager>");
    base = ReplaceAll(base, "@CLASS1@", "18F7CCF6-A70B-498E-BBEC-BF0BF3F5C6BE");
    base = ReplaceAll(base, "@CLASS2@", "E2986921-416A-464E-85CA-C0D7CE31C836"); // an idle spring
    base = ReplaceAll(base, "@PROPS2@\n", AffectorMovieProperty("Spring Strength", "0"));
    float ys[2] = {0, 0};
    for (int c = 0; c < 2; ++c) {
        const std::string offset = c == 0 ? "0" : "2";
        SCOPED_TRACE(offset);
        files[0].second = ReplaceAll(
            base, "@PROPS1@\n",
            "<PRP name=\"Image\" propertyType=\"2\" numChannels=\"1\" value=\"1\"/>\n" +
                AffectorMovieProperty("Mode", "1") + AffectorMovieProperty("Velocity Scale", "4") +
                AffectorMovieProperty("Radius", "20") + AffectorMovieProperty("Alpha Threshold", "0.5") +
                AffectorMovieProperty("Avi FPS", "1") + AffectorMovieProperty("Time Offset", offset));
        std::string output;
        const std::string png =
            PlayFilesToFrame(folder, "offset" + offset, files, 12, output,
                             " +width " + std::to_string(kAffectorMovieWidth) + " +height " +
                                 std::to_string(kAffectorMovieWidth));
        ASSERT_FALSE(png.empty()) << output;
        EXPECT_EQ(output.find("ERROR"), std::string::npos) << output;
        const CoveredArea box = CoveredCentre(png);
        ASSERT_GT(box.count, 4) << output;
        ASSERT_LT(box.count, 300) << "only the box is drawn";
        ys[c] = box.y - 0.5f * float(kAffectorMovieWidth * 9 / 16);
        EXPECT_LT(box.x - 0.5f * float(kAffectorMovieWidth), 0.0f) << "the dots are left of the centre";
    }
    // Rows 1 and 14 of the frames lie on opposite sides of the centre.
    EXPECT_GT(std::abs(ys[0]), 2.0f);
    EXPECT_GT(std::abs(ys[1]), 2.0f);
    EXPECT_LT(ys[0] * ys[1], 0.0f) << "frame 0 pulls one way, frame 2 the other";
}

} // namespace
