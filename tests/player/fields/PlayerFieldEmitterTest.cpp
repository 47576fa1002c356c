// Field emitters in played documents: a "3D Object Emitter" in filled mode
// fills a 2D field with the section of a linked slab, shown by an image
// plane that takes the field as its image; without the link it emits
// nothing.
#include "PlayerTestSupport.h"

#include "support/NoDisplay.h"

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

} // namespace
