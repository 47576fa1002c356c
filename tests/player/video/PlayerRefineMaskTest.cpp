// "Refine Mask By Segmentation" in a played document: a flat opaque layer
// (its alpha is the rough mask) through the node, shown on an image plane.
#include "PlayerTestSupport.h"

#include "support/NoDisplay.h"

#include <gtest/gtest.h>

#include <string>

using namespace TessTest;

namespace {

// Builds the player document around a single effect node. The settings text lands verbatim inside
// the node's "Attributes" group, so it must be whole <PRP> lines, such as RefineMaskSetting
// returns.
std::string RefineMaskDocument(const std::string& settings)
{
    // One guid stands for both ends of the chain and for the effect itself; the three must stay
    // equal, since the links find the node by it.
    const std::string guid = "0c000000-0000-4000-8000-000000000000";
    std::string document = ReadPlayerData("video-filter-chain.script");
    document = Replace(document, "FIRST_FILTER", guid);
    document = Replace(document, "LAST_FILTER", guid);
    document = Replace(document, "SOURCE_WIDTH", "32");
    document = Replace(document, "SOURCE_HEIGHT", "16");
    // The last component is the alpha: 1 makes the rough mask full everywhere, which is why the
    // mask case expects 255 in each channel.
    document = Replace(document, "SOURCE_COLOUR", "0.2,1,0,1");
    return Replace(document, "FILTERS",
                   "<Effect classId=\"F9A15F98-9191-4118-909C-AE8E834838AD\" name=\"Refine\" guid=\"" + guid +
                           "\" rect=\"0 120 130 142\">\n<Time><Segment start=\"0\" end=\"1000\"/></Time>\n"
                           "<PropertyManager><GRP name=\"Attributes\">\n" +
                           settings + "</GRP></PropertyManager>\n</Effect>\n");
}

// Name and value are not escaped, so neither may hold quotes, "&" or "<". The closing newline lets
// calls be joined with +.
std::string RefineMaskSetting(const char* name, const char* value)
{
    return std::string("<PRP name=\"") + name + "\" propertyType=\"1\" numChannels=\"1\" value=\"" + value + "\"/>\n";
}

TEST(PlayerRefineMaskGpuTest, AnOpaqueLayerRefinesToAWhiteMaskAndWithoutFlowTheVelocityIsBlack)
{
    NoDisplay noDisplay;
    TempFolder folder;
    struct Case {
        const char* name;
        // An owning string, because the joined settings are temporaries that a const char* would
        // outlive.
        std::string settings;
        Rgb expected;
    } cases[] = {
            // Out-of-range counts are clamped (1 iteration, 7 levels) and play on.
            {"mask", RefineMaskSetting("Num Iterations", "0") + RefineMaskSetting("Num Downsample Levels", "10"),
             {255, 255, 255}},
            {"velocity", RefineMaskSetting("Output Mode", "2") + RefineMaskSetting("Num Iterations", "100"), {0, 0, 0}},
    };
    for (const Case& c : cases) {
        std::string output;
        const std::string png = PlayToFrame(folder, c.name, RefineMaskDocument(c.settings), 3, output);
        // Stops the whole test, later cases included, as there is no frame to read a pixel from.
        ASSERT_FALSE(png.empty()) << output;
        EXPECT_EQ(output.find("ERROR"), std::string::npos) << output;
        ExpectRgbNear(PixelRgb(png, 32, 18), c.expected, 2, c.name);
    }
}

} // namespace
