// Materials and render layers played by the program: a "Shape 3D" box
// linked to a "Material" node shows the material's colour instead of its
// own while the material is in its time range, and a box in a "Render
// Layer" of its own is composed over the scene even where the scene hides
// it, with the layer's alpha.
#include "PlayerTestSupport.h"

#include "support/NoDisplay.h"
#include "support/Shell.h"
#include "support/gpu/GoldenImage.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

using namespace TessTest;

namespace {

// The player writes frames of the document's 16:9 shape, 64 x 36 here; the
// middle pixel shows the scene's origin.
class PlayerMaterialPeerGpuTest : public ::testing::Test {
protected:
    std::string Play(const std::string& name, const std::string& document)
    {
        const std::string png = PlayToFrame(m_folder, name, document, 3, m_output);
        EXPECT_FALSE(png.empty()) << name << "\n" << m_output;
        EXPECT_EQ(m_output.find("ERROR"), std::string::npos) << name << "\n" << m_output;
        return png;
    }
    // The frame against its golden image: unlit flat colours, so two steps
    // of rounding per channel and no pixel beyond them.
    void ExpectGolden(const std::string& png, const std::string& golden)
    {
        EXPECT_TRUE(PngMatchesGolden(golden, png, {.tolerance = 2, .allowedPixels = 0}));
    }

    NoDisplay m_noDisplay;
    TempFolder m_folder;
    std::string m_output;
};

TEST_F(PlayerMaterialPeerGpuTest, ABoxLinkedToAMaterialShowsTheMaterialsColour)
{
    const std::string document = ReadPlayerData("material-box.script");
    ASSERT_NE(document.find("inputName=\"Material\""), std::string::npos);
    const std::string png = Play("material", document);
    ASSERT_FALSE(png.empty());
    // The material's (0.2, 0.8, 0.4) where the box is, not the box's own
    // orange; the background around it.
    EXPECT_EQ(PngPixel(png, 32, 18), "51,204,102");
    EXPECT_EQ(PngPixel(png, 2, 2), "51,102,204");
    ExpectGolden(png, "golden/player-material-box");

    // Without the link the box keeps its own colour.
    const std::string unlinked = Replace(document, "inputName=\"Material\"", "inputName=\"Nothing\"");
    ASSERT_NE(unlinked, document);
    const std::string own = Play("unlinked", unlinked);
    ASSERT_FALSE(own.empty());
    EXPECT_EQ(PngPixel(own, 32, 18), "255,128,0");

    // A material whose time comes later is not in effect yet: the box keeps
    // its own colour until the material's range begins.
    const std::string greenHeader =
        "name=\"Green\" guid=\"5c1e0f3a-7d2b-4e61-9a08-2b2c3d4e5f63\" rect=\"160 40 290 62\">\n\t\t\t\t<Time>\n"
        "\t\t\t\t\t<Segment start=\"0\" end=\"1000\"/>";
    const std::string later = Replace(document, greenHeader,
                                      Replace(greenHeader, "start=\"0\" end=\"1000\"", "start=\"500\" end=\"1000\""));
    ASSERT_NE(later, document);
    const std::string before = Play("later", later);
    ASSERT_FALSE(before.empty());
    EXPECT_EQ(PngPixel(before, 32, 18), "255,128,0");
}

TEST_F(PlayerMaterialPeerGpuTest, ABoxInItsOwnRenderLayerIsComposedOverTheScene)
{
    const std::string document = ReadPlayerData("render-layer.script");
    // Opaque layer: the red box covers the white wall in front of it.
    const std::string opaque = Play("layer", Replace(document, "ALPHA", "1"));
    ASSERT_FALSE(opaque.empty());
    EXPECT_EQ(PngPixel(opaque, 32, 18), "255,0,0");
    EXPECT_EQ(PngPixel(opaque, 2, 2), "51,102,204");
    ExpectGolden(opaque, "golden/player-render-layer");

    // Half the layer's alpha: half red over the white wall.
    const std::string half = Play("half", Replace(document, "ALPHA", "0.5"));
    ASSERT_FALSE(half.empty());
    const std::string centre = PngPixel(half, 32, 18);
    int r = 0, g = 0, b = 0;
    ASSERT_EQ(std::sscanf(centre.c_str(), "%d,%d,%d", &r, &g, &b), 3) << centre;
    EXPECT_NEAR(r, 255, 2);
    EXPECT_NEAR(g, 128, 2);
    EXPECT_NEAR(b, 128, 2);

    // The same box as a plain child of the root is hidden behind the wall.
    const std::string flat = Replace(Replace(document, "ALPHA", "1"),
                                     "<ChildLink guid=\"7a2e0f3a-7d2b-4e61-9a08-2b2c3d4e5f63\" subNodeId=\"\"/>",
                                     "<ChildLink guid=\"7a2e0f3a-7d2b-4e61-9a08-2b2c3d4e5f64\" subNodeId=\"\"/>");
    const std::string behind = Play("flat", flat);
    ASSERT_FALSE(behind.empty());
    EXPECT_EQ(PngPixel(behind, 32, 18), "255,255,255");
}

} // namespace
