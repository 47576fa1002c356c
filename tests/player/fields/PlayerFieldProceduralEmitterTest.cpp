// The procedural emitter in a played document: a "Procedural Emitter" whose
// child is a meshing sphere fills a 2D field with white inside the sphere,
// shown by a "Field Renderer"; without the sphere the emitter's tree is
// empty and the field stays black.
#include "PlayerTestSupport.h"

#include "support/NoDisplay.h"

#include <gtest/gtest.h>

#include <string>

using namespace TessTest;

namespace {

class PlayerFieldProceduralEmitterGpuTest : public ::testing::Test {
protected:
    NoDisplay m_noDisplay;
    TempFolder m_folder;
    std::string m_output;
};

TEST_F(PlayerFieldProceduralEmitterGpuTest, AProceduralEmitterFillsTheFieldInsideItsSphere)
{
    const std::string document = ReadPlayerData("fields/procedural-emitter-2d.script");
    const std::string child = "<ChildLink guid=\"f1e1ec00-0000-4000-8000-000000000004\" subNodeId=\"\"/>";
    ASSERT_NE(document.find(child), std::string::npos);
    const std::string empty = Replace(document, child, "");
    const struct {
        const char* name;
        const std::string* document;
        Rgb inside;
    } cases[] = {
        {"sphere", &document, {255, 255, 255}},
        {"no tree", &empty, {0, 0, 0}},
    };
    for (const auto& c : cases) {
        const std::string png = PlayFilesToFrame(m_folder, c.name, {{"Tessarine.script", *c.document}}, 3, m_output);
        ASSERT_FALSE(png.empty()) << c.name << "\n" << m_output;
        EXPECT_EQ(m_output.find("ERROR"), std::string::npos) << c.name << "\n" << m_output;
        EXPECT_EQ(m_output.find("shader error"), std::string::npos) << c.name << "\n" << m_output;
        // The 64 x 36 frame shows the field's square over x 18..45, y 4..31;
        // the sphere (0.2 in the field's scale of 2.5) covers half of it
        // each way from the centre, over x 25..38, y 11..24.
        ExpectRgbNear(PixelRgb(png, 32, 18), c.inside, 3, std::string(c.name) + " centre");
        ExpectRgbNear(PixelRgb(png, 35, 15), c.inside, 3, std::string(c.name) + " inside, off centre");
        ExpectRgbNear(PixelRgb(png, 21, 18), Rgb{0, 0, 0}, 1, std::string(c.name) + " outside, in the field");
        ExpectRgbNear(PixelRgb(png, 32, 7), Rgb{0, 0, 0}, 1, std::string(c.name) + " outside, above");
        ExpectRgbNear(PixelRgb(png, 8, 18), Rgb{0, 0, 0}, 1, std::string(c.name) + " beside the field");
    }
}

} // namespace
