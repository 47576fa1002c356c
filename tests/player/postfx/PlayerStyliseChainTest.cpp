// The stylising chain played from a document: a colour gradient through
// "Pixellate" (32 cells down the frame, 32 steps), "Dither" (ordered),
// "VHS Scanlines" and "Sharpen". The same document with the four effects
// switched off gives the plain frame; the CPU chain over it must match the
// played frame within 2 LSB (a channel whose dither lands on a rounding
// tie may take either level).
#include "PlayerTestSupport.h"

#include "support/NoDisplay.h"
#include "support/StyliseReference.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <vector>
#include <string>

using namespace TessTest;

namespace {

const uint8_t kStyliseChainNoTable[64] = {};

class PlayerStyliseChainGpuTest : public ::testing::Test {
protected:
    PlayedFrame Play(const std::string& name, bool effects, bool sharpen)
    {
        std::string document = ReadPlayerData("stylise-chain.script");
        const char* on = effects ? "1" : "0";
        for (const char* key : {"PIXELLATE_ACTIVE", "DITHER_ACTIVE", "SCANLINES_ACTIVE"})
            document = Replace(document, key, on);
        document = Replace(document, "SHARPEN_AMOUNT", sharpen ? "1" : "0");
        const std::string png = PlayToFrame(m_folder, name, document, 3, m_output);
        EXPECT_FALSE(png.empty()) << m_output;
        EXPECT_EQ(m_output.find("rror"), std::string::npos) << m_output;
        EXPECT_EQ(m_output.find("WARNING"), std::string::npos) << m_output;
        return ReadPlayedFrame(png);
    }

    NoDisplay m_noDisplay;
    TempFolder m_folder;
    std::string m_output;
};

TEST_F(PlayerStyliseChainGpuTest, TheChainMatchesTheCpuModelOfItsFourEffects)
{
    const PlayedFrame plain = Play("plain", false, false);
    const PlayedFrame unsharp = Play("unsharp", true, false);
    const PlayedFrame styled = Play("styled", true, true);
    ASSERT_GT(plain.width, 8);
    ASSERT_EQ(plain.width, styled.width);
    ASSERT_EQ(plain.height, styled.height);
    const int w = plain.width, h = plain.height;

    // The gradient must give the chain something to work on.
    StyliseImage input(w, h);
    float lowest = 1, highest = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const Rgb c = plain.At(x, y);
            input.At(x, y) = {c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, 1.0f};
            lowest = std::min(lowest, input.At(x, y)[0]);
            highest = std::max(highest, input.At(x, y)[0]);
        }
    ASSERT_GT(highest - lowest, 0.3f) << "a gradient in red";

    // Pixellate, then the ordered dither, then scanlines. The frame read
    // back is rounded to 8 bits: a cell whose value lies within that
    // rounding of a quantisation step (or of a dither tie) may take either
    // level, and that channel is not compared.
    const StyliseImage cells = StylisePixellate(input, 18.0f, 0, 32.0f, kStyliseChainNoTable);
    StyliseImage chain = StylisePixellate(input, 18.0f, 1, 32.0f, kStyliseChainNoTable);
    StyliseImage dithered(w, h);
    std::vector<std::array<bool, 3>> tie(size_t(w) * size_t(h), {false, false, false});
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            auto& c = chain.At(x, y);
            StyliseQuantise8(c);
            for (int k = 0; k < 3; ++k) {
                const float steps = cells.At(x, y)[k] * 32.0f;
                const bool stepTie = std::fabs(steps - std::round(steps)) < 0.07f;
                tie[size_t(y) * size_t(w) + size_t(x)][k] = stepTie || StyliseNearDitherTie(c[k], x, y, 4.0f, 2e-3f);
                c[k] = StyliseOrderedDither(c[k], x, y, 4.0f);
                // Values on 4 steps per unit.
                ASSERT_EQ(std::fmod(c[k] * 4.0f, 1.0f), 0.0f);
            }
            // The layer's targets hold 8 bits a channel between the effects.
            StyliseQuantise8(c);
            dithered.At(x, y) = c;
            const float gain = StyliseScanlineGain(x, y, 40.0f, 0.5f, 0.5f, 0.05f);
            for (int k = 0; k < 3; ++k) c[k] *= gain;
            StyliseQuantise8(c);
        }

    // The first three effects: exact but where a dither tie may go either way.
    int compared = 0, darkened = 0;
    StyliseImage played(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const Rgb got = unsharp.At(x, y);
            played.At(x, y) = {got.r / 255.0f, got.g / 255.0f, got.b / 255.0f, 1.0f};
            const auto& e = chain.At(x, y);
            const int gotChannels[3] = {got.r, got.g, got.b};
            for (int k = 0; k < 3; ++k) {
                if (tie[size_t(y) * size_t(w) + size_t(x)][k]) continue;
                ASSERT_NEAR(gotChannels[k], int(std::lround(e[k] * 255)), 2) << x << "," << y << " channel " << k;
                ++compared;
                if (gotChannels[k] < int(std::lround(dithered.At(x, y)[k] * 255)) / 2) ++darkened;
            }
        }
    EXPECT_GT(compared, w * h * 3 * 3 / 4) << "most pixels are away from dither ties";
    EXPECT_GT(darkened, 0) << "the scanline pattern darkens cell edges";

    // Sharpen over what the first three gave, clamped at the frame's edges.
    const StyliseImage expected = StyliseSharpen(played, 1.0f, 1, 2, true);
    int overshoot = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const auto& e = expected.At(x, y);
            const Rgb want{int(std::lround(std::min(e[0], 1.0f) * 255)), int(std::lround(std::min(e[1], 1.0f) * 255)),
                           int(std::lround(std::min(e[2], 1.0f) * 255))};
            const Rgb got = styled.At(x, y);
            ASSERT_NEAR(got.r, want.r, 2) << x << "," << y;
            ASSERT_NEAR(got.g, want.g, 2) << x << "," << y;
            ASSERT_NEAR(got.b, want.b, 2) << x << "," << y;
            if (e[0] > played.At(x, y)[0] + 0.05f) ++overshoot;
        }
    EXPECT_GT(overshoot, 0) << "the sharpening overshoots at borders";
}

} // namespace
