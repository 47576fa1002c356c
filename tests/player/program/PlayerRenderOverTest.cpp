// A layer whose root composites in render-over mode (7) starts from a copy
// of what the layers before it drew instead of its own background, and
// draws its objects over that copy: played by the program, a red layer and
// over it a box layer with a blue-grey background. In the ordinary mode the
// box layer's background covers the red one.
#include "PlayerTestSupport.h"

#include "support/NoDisplay.h"

#include <gtest/gtest.h>

using namespace TessTest;

namespace {

class PlayerRenderOverPeerGpuTest : public ::testing::Test {
protected:
    NoDisplay m_noDisplay;
    TempFolder m_folder;
    std::string m_output;
};

TEST_F(PlayerRenderOverPeerGpuTest, RenderOverShowsTheLayersBelowBehindTheLayersObjects)
{
    const std::string document = ReadPlayerData("render-over.script");
    const std::string mode7 = "<PRP name=\"Composite Blend Mode\" propertyType=\"1\" numChannels=\"1\" value=\"7\"/>";
    ASSERT_NE(document.find(mode7), std::string::npos);
    const std::string ordinary =
        Replace(document, mode7, "<PRP name=\"Composite Blend Mode\" propertyType=\"1\" numChannels=\"1\" value=\"0\"/>");
    const std::string deferred =
        Replace(document, mode7, mode7 + "<PRP name=\"Deferred Rendering\" propertyType=\"1\" numChannels=\"1\" value=\"1\"/>");

    const Rgb red{255, 0, 0}, ownBackground{51, 102, 204}, orange{255, 128, 0};
    struct Case {
        const char* name;
        const std::string* document;
        Rgb around;
        bool deferred;
    } cases[] = {
        {"render-over", &document, red, false},
        {"render-over-deferred", &deferred, red, true},
        {"ordinary", &ordinary, ownBackground, false},
    };
    for (const Case& c : cases) {
        const std::string png = PlayToFrame(m_folder, c.name, *c.document, 3, m_output);
        ASSERT_FALSE(png.empty()) << c.name << "\n" << m_output;
        EXPECT_EQ(m_output.find("ERROR"), std::string::npos) << c.name << "\n" << m_output;
        // The frame is 64 x 36 (the document's 16:9 view).
        for (const auto& [x, y] : {std::pair{1, 1}, std::pair{62, 1}, std::pair{1, 34}, std::pair{62, 34}})
            ExpectRgbNear(PixelRgb(png, x, y), c.around, 1,
                          std::string(c.name) + " corner " + std::to_string(x) + "," + std::to_string(y));
        // The box is drawn over whatever the layer started from (unlit and
        // in its own colour when forward; the deferred frame has no light).
        const Rgb centre = PixelRgb(png, 32, 18);
        EXPECT_FALSE(RgbNear(centre, c.around, 10)) << c.name << " centre " << centre;
        if (!c.deferred) ExpectRgbNear(centre, orange, 1, std::string(c.name) + " centre");
    }
}

} // namespace
