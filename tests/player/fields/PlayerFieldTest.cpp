// Fields in played documents: a 2D "Field Root" with a "Primitive Emitter"
// circle and a "Fluid Affector" drawn by a "Field Renderer" at frame 30, a
// 3D field filled from a box object by a "3D Object Emitter" and drawn by
// ray marching (stopping at an opaque object in front of it), and the sizes
// a document may give
// a field (zero, negative, huge) played without a crash.
#include "PlayerTestSupport.h"

#include "support/NoDisplay.h"
#include "support/gpu/GoldenImage.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

using namespace TessTest;

namespace {

class PlayerFieldGpuTest : public ::testing::Test {
protected:
    std::string PlayField(const std::string& name, const std::string& document, int frame)
    {
        return PlayFieldFiles(name, {{"Tessarine.script", document}}, frame);
    }
    std::string PlayFieldFiles(const std::string& name, const std::vector<std::pair<std::string, std::string>>& files,
                               int frame)
    {
        const std::string png = PlayFilesToFrame(m_folder, name, files, frame, m_output);
        EXPECT_EQ(m_output.find("ERROR"), std::string::npos) << name << "\n" << m_output;
        EXPECT_EQ(m_output.find("shader error"), std::string::npos) << name << "\n" << m_output;
        return png;
    }

    NoDisplay m_noDisplay;
    TempFolder m_folder;
    std::string m_output;
};

// A cube of side 2 about the origin.
const char* const kFieldBoxObj = "v -1 -1 -1\nv 1 -1 -1\nv 1 1 -1\nv -1 1 -1\n"
                                 "v -1 -1 1\nv 1 -1 1\nv 1 1 1\nv -1 1 1\n"
                                 "f 1 3 2\nf 1 4 3\nf 5 6 7\nf 5 7 8\nf 1 2 6\nf 1 6 5\n"
                                 "f 4 7 3\nf 4 8 7\nf 1 5 8\nf 1 8 4\nf 2 3 7\nf 2 7 6\n";

const char* const kFieldSize = "<PRP name=\"Width\" propertyType=\"1\" numChannels=\"1\" value=\"64\"/>";

TEST_F(PlayerFieldGpuTest, A2DFieldShowsItsEmittedCircleAtFrame30)
{
    const std::string document = ReadPlayerData("fields/field-2d.script");
    ASSERT_NE(document.find(kFieldSize), std::string::npos);
    const std::string png = PlayField("field-2d", document, 30);
    ASSERT_FALSE(png.empty()) << m_output;
    // The circle's colour in the middle, the background outside it.
    // The field spans about 30 pixels, the circle's radius is a fifth of
    // that; the repelling velocity carries colour out along the axes.
    ExpectRgbNear(PixelRgb(png, 32, 18), Rgb{255, 128, 64}, 3, "centre");
    ExpectRgbNear(PixelRgb(png, 35, 18), Rgb{255, 128, 64}, 3, "inside");
    EXPECT_GT(PixelRgb(png, 40, 18).r, 16) << "carried outside the circle";
    ExpectRgbNear(PixelRgb(png, 1, 1), Rgb{0, 0, 0}, 1, "corner");
    EXPECT_TRUE(PngMatchesGolden("golden/player-field-2d", png, {.tolerance = 3, .allowedPixels = 4}));
}

TEST_F(PlayerFieldGpuTest, A3DFieldOfABoxObjectIsRayMarched)
{
    const std::string document = ReadPlayerData("fields/field-3d.script");
    ASSERT_NE(document.find("Raymarch 3D Fields"), std::string::npos);
    const std::string png = PlayFieldFiles("field-3d", {{"Tessarine.script", document}, {"box.obj", kFieldBoxObj}}, 10);
    ASSERT_FALSE(png.empty()) << m_output;
    // Looking through the middle of the filled box: the emitter's colour,
    // opaque after a few steps.
    ExpectRgbNear(PixelRgb(png, 32, 18), Rgb{64, 128, 255}, 6, "centre");
    ExpectRgbNear(PixelRgb(png, 47, 18), Rgb{0, 0, 0}, 1, "beside the box");
    // A small white box in front of the field's left part: the march stops at
    // its depth, so it shows, not the field behind it.
    ExpectRgbNear(PixelRgb(png, 27, 17), Rgb{255, 255, 255}, 3, "the object in front");
    ExpectRgbNear(PixelRgb(png, 1, 1), Rgb{0, 0, 0}, 1, "corner");
    EXPECT_TRUE(PngMatchesGolden("golden/player-field-3d-box", png, {.tolerance = 3, .allowedPixels = 4}));

    // Without its object the emitter writes nothing: an empty field, no crash.
    const std::string link = "<InputLink guid=\"f1e3d000-0000-4000-8000-000000000006\" inputName=\"Object\"/>";
    ASSERT_NE(document.find(link), std::string::npos);
    const std::string empty =
        PlayFieldFiles("field-3d-no-object", {{"Tessarine.script", Replace(document, link, "")}}, 10);
    ASSERT_FALSE(empty.empty()) << m_output;
    ExpectRgbNear(PixelRgb(empty, 32, 18), Rgb{0, 0, 0}, 1, "centre without an object");
}

TEST_F(PlayerFieldGpuTest, ZeroNegativeAndHugeSizesClampAndPlay)
{
    const std::string document = ReadPlayerData("fields/field-2d.script");
    const struct {
        const char* name;
        const char* width;
        const char* depth;
    } cases[] = {
        {"zero", "0", "1"},
        {"negative", "-20", "1"},
        {"huge-2d", "100000", "1"},
        {"huge-depth", "0", "700"},
    };
    for (const auto& c : cases) {
        std::string changed = Replace(document, kFieldSize,
                                      std::string("<PRP name=\"Width\" propertyType=\"1\" numChannels=\"1\" value=\"") +
                                          c.width + "\"/>");
        changed = Replace(changed, "<PRP name=\"Depth\" propertyType=\"1\" numChannels=\"1\" value=\"1\"/>",
                          std::string("<PRP name=\"Depth\" propertyType=\"1\" numChannels=\"1\" value=\"") + c.depth +
                              "\"/>");
        const std::string png = PlayField(c.name, changed, 2);
        EXPECT_FALSE(png.empty()) << c.name << "\n" << m_output;
    }
}

} // namespace
