// "Dot Matrix" and the error-diffusion modes of "Dither" played from a
// document: the box over its (0.2, 0.4, 0.8) background with the effect
// among the layer's nodes.
#include "PlayerTestSupport.h"

#include "support/NoDisplay.h"
#include "support/StyliseReference.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

using namespace TessTest;

namespace {

std::string StyliseSetting(const char* name, const std::string& value)
{
    return std::string("<PRP name=\"") + name + "\" propertyType=\"1\" numChannels=\"1\" value=\"" + value + "\"/>\n";
}

class PlayerStyliseEffectsGpuTest : public ::testing::Test {
protected:
    PlayedFrame Play(const std::string& name, const char* classId, const std::string& settings)
    {
        PlayedFrame frame = PlayFilterBox(m_folder, name, classId, settings, m_output);
        EXPECT_EQ(m_output.find("WARNING"), std::string::npos) << m_output;
        return frame;
    }

    NoDisplay m_noDisplay;
    TempFolder m_folder;
    std::string m_output;
};

const char* const kDotMatrixClass = "C1E73D05-430A-4E2B-923D-55A283433612";
const char* const kDitherClass = "FE22F717-679D-4BDD-88BC-2EFA48ECE808";

TEST_F(PlayerStyliseEffectsGpuTest, DotMatrixDrawsTheDiscsOfTheCpuModel)
{
    // "Flat": equal white discs on every cell whatever the image, cells of
    // 8 pixels (4.5 down a 36-pixel frame, keyed over a stored 9).
    const PlayedFrame flat =
            Play("flat", kDotMatrixClass, KeyedNumberSetting("Resolution", "9", "4.5") + StyliseSetting("Mode", "0"));
    ASSERT_GT(flat.width, 16);
    StyliseImage image(flat.width, flat.height);
    for (int y = 0; y < flat.height; ++y)
        for (int x = 0; x < flat.width; ++x) {
            const int want = int(std::lround(StyliseDotMatrixProcedural(image, x, y, 4.5f, 0)[0] * 255));
            const Rgb got = flat.At(x, y);
            ASSERT_NEAR(got.r, want, 2) << x << "," << y;
            ASSERT_EQ(got.r, got.g);
            ASSERT_EQ(got.g, got.b);
        }
    EXPECT_EQ(flat.At(3, 3).r, 255) << "a cell centre";
    EXPECT_EQ(flat.At(0, 0).r, 0) << "a cell corner";

    // "Colour": the background's cells tinted with its colour; a
    // "Resolution" of 0 counts as one cell down the frame, not a division
    // by zero.
    const PlayedFrame colour =
            Play("colour", kDotMatrixClass, StyliseSetting("Resolution", "4.5") + StyliseSetting("Mode", "1"));
    ExpectRgbNear(colour.At(3, 3), Rgb{51, 102, 204}, 2, "tinted dot");
    ExpectRgbNear(colour.At(0, 0), Rgb{0, 0, 0}, 2, "between dots");
    const PlayedFrame one = Play("one", kDotMatrixClass, StyliseSetting("Resolution", "0") + StyliseSetting("Mode", "0"));
    EXPECT_EQ(one.At(one.width / 2, one.height / 2).r, 255) << "one big disc";
    EXPECT_EQ(one.At(0, 0).r, 0);
}

TEST_F(PlayerStyliseEffectsGpuTest, ErrorDiffusionModesQuantiseThePlayedFrame)
{
    // Black and white: every pixel black or white, the background about as
    // often white as its luminance.
    const PlayedFrame bw = Play("atkinson", kDitherClass, StyliseSetting("Mode", "1"));
    ASSERT_GT(bw.width, 16);
    int white = 0, count = 0;
    for (int y = 0; y < bw.height; ++y)
        for (int x = 0; x < 8; ++x) {
            const Rgb c = bw.At(x, y);
            ASSERT_TRUE((c.r == 0 || c.r == 255) && c.r == c.g && c.g == c.b) << x << "," << y;
            white += c.r == 255;
            ++count;
        }
    EXPECT_NEAR(float(white) / float(count), 0.3f * 0.2f + 0.59f * 0.4f + 0.11f * 0.8f, 0.1f);

    // RGB565: every channel on its 31 or 63 levels.
    const PlayedFrame rgb565 = Play("rgb565", kDitherClass, StyliseSetting("Mode", "2"));
    for (int y = 0; y < rgb565.height; ++y)
        for (int x = 0; x < rgb565.width; ++x) {
            const Rgb c = rgb565.At(x, y);
            const float levels[3] = {c.r * 31.0f / 255.0f, c.g * 63.0f / 255.0f, c.b * 31.0f / 255.0f};
            for (float l : levels) ASSERT_NEAR(l, std::round(l), 0.13f) << x << "," << y;
        }
}

} // namespace
