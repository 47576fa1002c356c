// Tessellated surfaces played by the program: a "Shape 3D" sphere with
// "Tessellation Enabled" whose material links a displacement map (an image
// plane far outside the view, its picture made by ImageMagick) grows by the
// material's "Displacement" along its normals, so its outline widens. The
// same sphere without tessellation, with a black map or with no
// displacement keeps its outline. An object node's model drawn tessellated
// (its surfaces as patches) shows the same lit frame as drawn plainly.
#include "PlayerTestSupport.h"

#include "support/NoDisplay.h"
#include "support/Shell.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>

using namespace TessTest;

namespace {

class PlayerTessellationPeerGpuTest : public ::testing::Test {
protected:
    // A picture of one colour, as ImageMagick writes it.
    std::string Picture(const std::string& colour)
    {
        const std::string path = m_folder.Disk("heights-" + colour + ".png");
        RunCommand("convert -size 8x8 xc:" + colour + " PNG32:" + ShellQuote(path));
        std::ifstream in(path, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }

    NoDisplay m_noDisplay;
    TempFolder m_folder;
    std::string m_output;
};

// The sphere's extent in pixels, and pixels neither background nor orange.
struct Outline {
    int width = 0, height = 0, foreign = 0;
};

Outline Measure(const std::string& png)
{
    const Rgb background{51, 102, 204}, orange{255, 128, 0};
    int minX = 1 << 20, maxX = -1, minY = 1 << 20, maxY = -1;
    Outline o;
    for (const FramePixel& p : ReadFramePixels(png)) {
        if (RgbNear(p.colour, background, 1)) continue;
        if (!RgbNear(p.colour, orange, 1)) ++o.foreign;
        minX = std::min(minX, p.x), maxX = std::max(maxX, p.x);
        minY = std::min(minY, p.y), maxY = std::max(maxY, p.y);
    }
    o.width = maxX >= minX ? maxX - minX + 1 : 0;
    o.height = maxY >= minY ? maxY - minY + 1 : 0;
    return o;
}

TEST_F(PlayerTessellationPeerGpuTest, ADisplacementMapMovesATessellatedSurfaceAlongItsNormals)
{
    const std::string white = Picture("white"), black = Picture("black");
    ASSERT_GT(white.size(), 8u) << "ImageMagick made no picture";
    ASSERT_GT(black.size(), 8u) << "ImageMagick made no picture";
    const std::string document = ReadPlayerData("tessellated-sphere.script");
    ASSERT_NE(document.find("TESSELLATION"), std::string::npos);
    ASSERT_NE(document.find("DISPLACEMENT"), std::string::npos);
    auto variant = [&](const char* tessellation, const char* displacement) {
        return ReplaceAll(ReplaceAll(document, "\"TESSELLATION\"", std::string("\"") + tessellation + "\""),
                          "\"DISPLACEMENT\"", std::string("\"") + displacement + "\"");
    };
    struct Case {
        const char* name;
        const char* tessellation;
        const char* displacement;
        const std::string* heights;
        bool grows; // radius 1 + 0.5 of white height
    } cases[] = {
        {"flat", "0", "0", &white, false},
        {"displaced", "1", "0.5", &white, true},
        {"untessellated", "0", "0.5", &white, false},
        {"no-amount", "1", "0", &white, false},
        {"black-map", "1", "0.5", &black, false},
    };
    Outline flat;
    for (const Case& c : cases) {
        const std::string png =
            PlayFilesToFrame(m_folder, c.name,
                             {{"Tessarine.script", variant(c.tessellation, c.displacement)},
                              {"images/heights.png", *c.heights}},
                             3, m_output);
        ASSERT_FALSE(png.empty()) << c.name << "\n" << m_output;
        EXPECT_EQ(m_output.find("ERROR"), std::string::npos) << c.name << "\n" << m_output;
        const Outline o = Measure(png);
        EXPECT_EQ(o.foreign, 0) << c.name << ": the material's flat colour everywhere on the sphere";
        ASSERT_GT(o.width, 4) << c.name;
        if (std::string(c.name) == "flat") flat = o;
        if (c.grows) {
            // Half as wide again (a little more: the near side comes closer).
            EXPECT_GE(o.width * 10, flat.width * 14) << c.name << " " << o.width << " vs " << flat.width;
            EXPECT_LE(o.width * 10, flat.width * 19) << c.name << " " << o.width << " vs " << flat.width;
            EXPECT_GE(o.height * 10, flat.height * 14) << c.name;
        } else {
            EXPECT_NEAR(o.width, flat.width, 1) << c.name;
            EXPECT_NEAR(o.height, flat.height, 1) << c.name;
        }
        // The middle of the 64 x 36 frame is the sphere in every case.
        ExpectRgbNear(PixelRgb(png, 32, 18), Rgb{255, 128, 0}, 1, std::string(c.name) + " centre");
    }
}

TEST_F(PlayerTessellationPeerGpuTest, ATessellatedObjectShowsTheSameLitFrame)
{
    // A white square OBJ model facing the camera under a blue light.
    const char* quad = "v -0.5 -0.5 0\nv 0.5 -0.5 0\nv 0.5 0.5 0\nv -0.5 0.5 0\nf 1 2 3 4\n";
    const std::string lit = "<PRP name=\"Lit\" propertyType=\"1\" numChannels=\"1\" value=\"@LIT@\"/>";
    const std::string document = ReplaceAll(ReplaceAll(ReadPlayerData("object-lit.script"), "@SUN@", "1"), "@LIT@", "1");
    ASSERT_NE(ReadPlayerData("object-lit.script").find(lit), std::string::npos);
    const std::string tessellated =
        Replace(document, "<PRP name=\"Culling Enabled\"",
                "<PRP name=\"Tessellation Enabled\" propertyType=\"1\" numChannels=\"1\" value=\"1\"/>"
                "<PRP name=\"Max Tessellation Factor\" propertyType=\"1\" numChannels=\"1\" value=\"6\"/>"
                "<PRP name=\"Culling Enabled\"");
    ASSERT_NE(tessellated, document);
    std::vector<FramePixel> frames[2];
    int index = 0;
    for (const auto& [name, text] : {std::make_pair("plain", &document), std::make_pair("patches", &tessellated)}) {
        const std::string png =
            PlayFilesToFrame(m_folder, name, {{"Tessarine.script", *text}, {"quad.obj", quad}}, 1, m_output);
        ASSERT_FALSE(png.empty()) << name << "\n" << m_output;
        EXPECT_EQ(m_output.find("ERROR"), std::string::npos) << name << "\n" << m_output;
        frames[index++] = ReadFramePixels(png);
    }
    ASSERT_EQ(frames[0].size(), frames[1].size());
    ASSERT_FALSE(frames[0].empty());
    int differing = 0;
    for (size_t i = 0; i < frames[0].size(); ++i) differing += !RgbNear(frames[0][i].colour, frames[1][i].colour, 2);
    EXPECT_EQ(differing, 0);
    // The square is there in the middle of the 64 x 36 frame, lit blue.
    const auto middle = std::find_if(frames[1].begin(), frames[1].end(),
                                     [](const FramePixel& p) { return p.x == 32 && p.y == 18; });
    ASSERT_NE(middle, frames[1].end());
    EXPECT_LT(middle->colour.r, 40) << middle->colour;
    EXPECT_GT(middle->colour.b, middle->colour.g) << middle->colour;
}

} // namespace
