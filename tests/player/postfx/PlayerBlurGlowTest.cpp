// The blur post-effect types played from a document: a box (1, 0.5, 0)
// over a (0.2, 0.4, 0.8) background with one blur among the layer's nodes.
// Directional Blur smears the box's left edge along x by the CPU profile of
// its 50 taps and darkens the frame's right rim; Glow (additive by
// default) puts a red halo round the box and leaves the far background;
// Blur softens the edge; Edge-Aware Blur passes the frame through.
#include "PlayerTestSupport.h"

#include "support/NoDisplay.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

using namespace TessTest;

namespace {

std::string BlurSetting(const char* name, const std::string& value)
{
    return std::string("<PRP name=\"") + name + "\" propertyType=\"1\" numChannels=\"1\" value=\"" + value + "\"/>\n";
}

struct BlurFrame {
    std::vector<FramePixel> pixels;
    int width = 0, height = 0;

    Rgb At(int x, int y) const
    {
        for (const FramePixel& p : pixels)
            if (p.x == x && p.y == y) return p.colour;
        return Rgb{-1, -1, -1};
    }
};

class PlayerBlurGlowGpuTest : public ::testing::Test {
protected:
    BlurFrame Play(const std::string& name, const char* classId, const std::string& settings)
    {
        std::string document = Replace(ReadPlayerData("image-filter-box.script"), "FILTER_CLASS", classId);
        document = Replace(document, "FILTER_SETTINGS", settings);
        std::string output;
        const std::string png = PlayToFrame(m_folder, name, document, 3, output);
        EXPECT_FALSE(png.empty()) << output;
        EXPECT_EQ(output.find("ERROR"), std::string::npos) << output;
        EXPECT_EQ(output.find("WARN"), std::string::npos) << output;
        BlurFrame frame;
        if (png.empty()) return frame;
        frame.pixels = ReadFramePixels(png);
        for (const FramePixel& p : frame.pixels) {
            frame.width = std::max(frame.width, p.x + 1);
            frame.height = std::max(frame.height, p.y + 1);
        }
        return frame;
    }

    NoDisplay m_noDisplay;
    TempFolder m_folder;
};

constexpr const char* kDirectionalBlurClass = "613DA65D-6515-40F4-B586-DE0013D54F29";
constexpr const char* kGlowClass = "8F1C8815-BAB2-4C13-A34A-71DCFB078C69";
constexpr const char* kBlurClass = "32ECC0C0-D2CD-4412-B796-74DC44463DFC";
constexpr const char* kEdgeAwareBlurClass = "203C4881-71F5-4939-B58C-528D4E382821";
constexpr Rgb kBlurBackground{51, 102, 204}, kBlurBox{255, 128, 0};

// The channel c of the row y sampled bilinearly at x (pixel units, centres
// at .5), transparent black beyond the frame.
double BlurRowSample(const BlurFrame& frame, int y, double x, int c)
{
    const double t = x - 0.5;
    const int x0 = int(std::floor(t));
    const double f = t - x0;
    auto at = [&](int xi) -> double {
        if (xi < 0 || xi >= frame.width) return 0.0;
        const Rgb p = frame.At(xi, y);
        return c == 0 ? p.r : c == 1 ? p.g : p.b;
    };
    return at(x0) * (1 - f) + at(x0 + 1) * f;
}

TEST_F(PlayerBlurGlowGpuTest, EachBlurTypeChangesThePlayedFrameItsOwnWay)
{
    // A zero-length directional blur leaves the frame.
    const BlurFrame plain = Play("plain", kDirectionalBlurClass, BlurSetting("Blur Length", "0"));
    ASSERT_GT(plain.width, 16);
    const int mid = plain.height / 2;
    int left = -1, right = -1;
    for (int x = 0; x < plain.width; ++x)
        if (RgbNear(plain.At(x, mid), kBlurBox, 2)) {
            if (left < 0) left = x;
            right = x;
        }
    ASSERT_GT(left, 8);
    ASSERT_LT(right, plain.width - 8);
    ExpectRgbNear(plain.At(1, 1), kBlurBackground, 1, "plain background");

    // Along x, 0.1 long: each pixel the mean of 50 taps 0.002 apart to its right.
    const BlurFrame smeared = Play("directional", kDirectionalBlurClass, BlurSetting("Blur Length", "0.1"));
    for (int x = 0; x < plain.width; ++x) {
        Rgb expected{};
        int* channels[3] = {&expected.r, &expected.g, &expected.b};
        for (int c = 0; c < 3; ++c) {
            double sum = 0;
            for (int k = 0; k < 50; ++k) sum += BlurRowSample(plain, mid, x + 0.5 + k * 0.002 * plain.width, c);
            *channels[c] = int(std::lround(sum * 0.02));
        }
        ExpectRgbNear(smeared.At(x, mid), expected, 3, "directional, column " + std::to_string(x));
    }
    EXPECT_GT(smeared.At(left - 3, mid).r, kBlurBackground.r + 40) << "the box reaches left";
    EXPECT_LT(smeared.At(plain.width - 1, mid).b, kBlurBackground.b - 40) << "the rim darkens";

    // Glow above 0.85: only the box's red glows, added round it.
    const BlurFrame glow = Play("glow", kGlowClass, BlurSetting("Threshold", "0.85"));
    ExpectRgbNear(glow.At(1, 1), kBlurBackground, 1, "glow: far background");
    EXPECT_GT(glow.At(left - 1, mid).r, kBlurBackground.r + 8) << "glow: halo beside the box";
    EXPECT_LE(std::abs(glow.At(left - 1, mid).g - kBlurBackground.g), 1) << "glow: green does not glow";
    ExpectRgbNear(glow.At((left + right) / 2, mid), kBlurBox, 1, "glow: the box");

    // Blur, two passes: the edge softens, the box's red falls off towards it.
    const BlurFrame blurred = Play("blur", kBlurClass, BlurSetting("Iterations (Effect Size)", "2.7"));
    const Rgb edge = blurred.At(left, mid);
    EXPECT_LT(edge.r, kBlurBox.r - 10) << "blur: the edge";
    EXPECT_GT(edge.r, kBlurBackground.r + 10) << "blur: the edge";
    EXPECT_GT(blurred.At((left + right) / 2, mid).r, edge.r + 10) << "blur: the middle";

    // Edge-Aware Blur passes the image through for now.
    const BlurFrame edgeAware = Play("edge-aware", kEdgeAwareBlurClass, BlurSetting("Sharpness", "4"));
    for (int x = 0; x < plain.width; ++x) ExpectRgbNear(edgeAware.At(x, mid), plain.At(x, mid), 1, "edge-aware");
}

} // namespace
