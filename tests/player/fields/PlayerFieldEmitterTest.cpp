// Field emitters and level sets in played documents: a "3D Object Emitter"
// in filled mode fills a 2D field with the section of a linked slab, shown
// by an image plane that takes the field as its image (without the link it
// emits nothing); a "Field Level Set Root" keeps the distance of an emitted
// sphere, drawn by a "Field Renderer" (negative inside red, outside blue);
// a "Field Emitter" copies another field's circle and an "Image Emitter"
// adds a generator's colour; in voxel mode the "3D Object Emitter" marks
// where a box is drawn (its renderer moved beside the box to show it).
#include "PlayerTestSupport.h"

#include "support/NoDisplay.h"
#include "support/gpu/GoldenImage.h"

#include <gtest/gtest.h>

#include <string>

using namespace TessTest;

namespace {

// A box from (-0.5, -0.5, -1.5) to (0.5, 0.5, 1.5): a 2D field sees the
// emitter's plane z = -1, where its section is the square of half side 0.5.
const char* const kFieldSlabObj =
    "v -0.5 -0.5 -1.5\nv 0.5 -0.5 -1.5\nv 0.5 0.5 -1.5\nv -0.5 0.5 -1.5\n"
    "v -0.5 -0.5 1.5\nv 0.5 -0.5 1.5\nv 0.5 0.5 1.5\nv -0.5 0.5 1.5\n"
    "f 1 3 2\nf 1 4 3\nf 5 6 7\nf 5 7 8\nf 1 2 6\nf 1 6 5\n"
    "f 4 7 3\nf 4 8 7\nf 1 5 8\nf 1 8 4\nf 2 3 7\nf 2 7 6\n";

class PlayerFieldEmitterGpuTest : public ::testing::Test {
protected:
    std::string PlayField(const std::string& name, const std::string& document, int frame)
    {
        const std::string png = PlayFilesToFrame(m_folder, name,
                                                 {{"Tessarine.script", document}, {"slab.obj", kFieldSlabObj}}, frame,
                                                 m_output);
        EXPECT_EQ(m_output.find("ERROR"), std::string::npos) << name << "\n" << m_output;
        EXPECT_EQ(m_output.find("shader error"), std::string::npos) << name << "\n" << m_output;
        return png;
    }

    NoDisplay m_noDisplay;
    TempFolder m_folder;
    std::string m_output;
};

TEST_F(PlayerFieldEmitterGpuTest, AFilledObjectEmitterShowsItsObjectsSectionAndNothingWithoutIt)
{
    const std::string document = ReadPlayerData("fields/mesh-emitter-2d.script");
    const std::string link = "<InputLink guid=\"f1e1dc00-0000-4000-8000-000000000005\" inputName=\"Object\"/>";
    ASSERT_NE(document.find(link), std::string::npos);
    const std::string unlinked = Replace(document, link, "");
    const struct {
        const char* name;
        const std::string* document;
        Rgb centre;
    } cases[] = {
        {"linked", &document, {255, 128, 64}},
        {"unlinked", &unlinked, {0, 0, 0}},
    };
    for (const auto& c : cases) {
        const std::string png = PlayField(c.name, *c.document, 3);
        ASSERT_FALSE(png.empty()) << c.name << "\n" << m_output;
        // The 64 x 36 frame shows the field's square over x 22..42; the
        // section, half of it each way, over x 27..37 and y 12..22.
        ExpectRgbNear(PixelRgb(png, 32, 17), c.centre, 3, std::string(c.name) + " centre");
        ExpectRgbNear(PixelRgb(png, 29, 20), c.centre, 3, std::string(c.name) + " inside the section");
        ExpectRgbNear(PixelRgb(png, 24, 17), Rgb{0, 0, 0}, 1, std::string(c.name) + " left of it");
        ExpectRgbNear(PixelRgb(png, 40, 17), Rgb{0, 0, 0}, 1, std::string(c.name) + " right of it");
        ExpectRgbNear(PixelRgb(png, 1, 1), Rgb{0, 0, 0}, 1, std::string(c.name) + " corner");
    }
}

TEST_F(PlayerFieldEmitterGpuTest, ALevelSetRootKeepsTheDistanceOfAnEmittedSphere)
{
    const std::string document = ReadPlayerData("fields/level-set-sphere.script");
    const std::string depth = "<PRP name=\"Depth\" propertyType=\"1\" numChannels=\"1\" value=\"1\"/>";
    ASSERT_NE(document.find(depth), std::string::npos);
    const std::string png = PlayField("level-set", document, 5);
    ASSERT_FALSE(png.empty()) << m_output;
    // The field's square spans x 18..46; the sphere's section, radius 0.4 of
    // the field's 1, about 6 pixels around the centre.
    ExpectRgbNear(PixelRgb(png, 32, 18), Rgb{255, 0, 0}, 1, "inside");
    ExpectRgbNear(PixelRgb(png, 35, 20), Rgb{255, 0, 0}, 1, "inside, off centre");
    ExpectRgbNear(PixelRgb(png, 32, 8), Rgb{0, 0, 255}, 1, "outside, in the field");
    ExpectRgbNear(PixelRgb(png, 21, 18), Rgb{0, 0, 255}, 1, "outside, at the field's edge");
    ExpectRgbNear(PixelRgb(png, 8, 18), Rgb{0, 0, 0}, 1, "beside the field");
    EXPECT_TRUE(PngMatchesGolden("golden/player-level-set-sphere", png, {.tolerance = 3, .allowedPixels = 4}));

    // Bad sizes: a zero width, a negative height and a huge depth play.
    for (const char* depthValue : {"0", "-5", "900"}) {
        const std::string changed = Replace(
            Replace(document, depth,
                    std::string("<PRP name=\"Depth\" propertyType=\"1\" numChannels=\"1\" value=\"") + depthValue +
                        "\"/>"),
            "<PRP name=\"Width\" propertyType=\"1\" numChannels=\"1\" value=\"32\"/>",
            "<PRP name=\"Width\" propertyType=\"1\" numChannels=\"1\" value=\"0\"/>");
        EXPECT_FALSE(PlayField(std::string("level-set-depth-") + depthValue, changed, 2).empty()) << m_output;
    }
}

TEST_F(PlayerFieldEmitterGpuTest, AFieldEmitterCopiesAnotherFieldAndAnImageEmitterAddsAnImage)
{
    const std::string document = ReadPlayerData("fields/field-and-image-emitters.script");
    const std::string png = PlayField("field-and-image", document, 5);
    ASSERT_FALSE(png.empty()) << m_output;
    // The source field's orange circle, plus half of the generator's blue
    // everywhere in the field (the image emitter's amount of one half comes
    // from its keys; the stored one is 0).
    ExpectRgbNear(PixelRgb(png, 32, 18), Rgb{255, 128, 191}, 3, "in the copied circle");
    ExpectRgbNear(PixelRgb(png, 32, 8), Rgb{0, 0, 128}, 3, "outside it");
    ExpectRgbNear(PixelRgb(png, 8, 18), Rgb{0, 0, 0}, 1, "beside the field");
}

TEST_F(PlayerFieldEmitterGpuTest, AVoxelObjectEmitterMarksWhereItsBoxIsDrawn)
{
    const std::string document = ReadPlayerData("fields/voxel-emitter-2d.script");
    const std::string png = PlayField("voxel", document, 5);
    ASSERT_FALSE(png.empty()) << m_output;
    // The box itself (white) at x 18..30 and the field drawn 2.4 to its
    // right: the box's voxels in the emitter's green, the rest of the field
    // empty.
    ExpectRgbNear(PixelRgb(png, 24, 18), Rgb{255, 255, 255}, 1, "the box");
    ExpectRgbNear(PixelRgb(png, 39, 18), Rgb{0, 255, 0}, 1, "its voxels");
    ExpectRgbNear(PixelRgb(png, 34, 14), Rgb{0, 255, 0}, 1, "its voxels near the edge");
    ExpectRgbNear(PixelRgb(png, 48, 18), Rgb{0, 0, 0}, 1, "the field beside them");
}

} // namespace
