// "ImageBlit" in a played document (a box over a plain background, the
// effect among the layer's nodes) without a linked image: the image reads
// as transparent black, so "Blend" at half amount halves the frame, and
// "Add" leaves it as it is.
#include "PlayerTestSupport.h"

#include "support/NoDisplay.h"

#include <gtest/gtest.h>

#include <string>

using namespace TessTest;

namespace {

constexpr const char* kImageBlitClass = "320F39E7-0E60-4064-912D-91A0CC7D2C9F";
constexpr Rgb kBlitBackground{51, 102, 204}, kBlitBox{255, 128, 0};

class PlayerImageBlitGpuTest : public ::testing::Test {
protected:
    NoDisplay m_noDisplay;
    TempFolder m_folder;
};

TEST_F(PlayerImageBlitGpuTest, WithoutAnImageBlendsTowardsTransparentBlack)
{
    struct Case {
        const char* name;
        const char* mode;
        double factor;
    } cases[] = {
        {"blit-blend-half", "1", 0.5},
        {"blit-add", "2", 1.0},
    };
    for (const Case& c : cases) {
        std::string output;
        const PlayedFrame frame = PlayFilterBox(
            m_folder, c.name, kImageBlitClass,
            NumberSetting("Blend Mode (RGB)", c.mode) + NumberSetting("Blend Amount", "0.5"), output);
        ASSERT_GT(frame.width, 16) << output;
        auto scaled = [&](const Rgb& v) {
            return Rgb{int(v.r * c.factor + 0.5), int(v.g * c.factor + 0.5), int(v.b * c.factor + 0.5)};
        };
        ExpectRgbNear(frame.At(2, 2), scaled(kBlitBackground), 2, std::string(c.name) + ": background");
        ExpectRgbNear(frame.At(frame.width / 2, frame.height / 2), scaled(kBlitBox), 2, std::string(c.name) + ": box");
    }
}

} // namespace
