// Fields in played documents: a 2D "Field Root" with a "Primitive Emitter"
// circle drawn by a "Field Renderer" at frame 30, and the sizes a document
// may give a field (zero, negative, huge) played without a crash.
#include "PlayerTestSupport.h"

#include "support/NoDisplay.h"

#include <gtest/gtest.h>

#include <string>

using namespace TessTest;

namespace {

class PlayerFieldGpuTest : public ::testing::Test {
protected:
    std::string PlayField(const std::string& name, const std::string& document, int frame)
    {
        const std::string png = PlayToFrame(m_folder, name, document, frame, m_output);
        EXPECT_EQ(m_output.find("ERROR"), std::string::npos) << name << "\n" << m_output;
        EXPECT_EQ(m_output.find("shader error"), std::string::npos) << name << "\n" << m_output;
        return png;
    }

    NoDisplay m_noDisplay;
    TempFolder m_folder;
    std::string m_output;
};

const char* const kFieldSize = "<PRP name=\"Width\" propertyType=\"1\" numChannels=\"1\" value=\"64\"/>";

TEST_F(PlayerFieldGpuTest, A2DFieldShowsItsEmittedCircleAtFrame30)
{
    const std::string document = ReadPlayerData("fields/field-2d.script");
    ASSERT_NE(document.find(kFieldSize), std::string::npos);
    const std::string png = PlayField("field-2d", document, 30);
    ASSERT_FALSE(png.empty()) << m_output;
    // The circle's colour in the middle, the background outside it.
    // The field spans about 30 pixels, the circle's radius is a fifth of that.
    ExpectRgbNear(PixelRgb(png, 32, 18), Rgb{255, 128, 64}, 3, "centre");
    ExpectRgbNear(PixelRgb(png, 35, 18), Rgb{255, 128, 64}, 3, "inside");
    ExpectRgbNear(PixelRgb(png, 42, 18), Rgb{0, 0, 0}, 1, "outside the circle");
    ExpectRgbNear(PixelRgb(png, 1, 1), Rgb{0, 0, 0}, 1, "corner");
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
