// The blur post-effect types played from a document: a box (1, 0.5, 0)
// over a (0.2, 0.4, 0.8) background with one blur among the layer's nodes.
// Directional Blur smears the box's left edge along x by the CPU profile of
// its 50 taps and darkens the frame's right rim; Glow (additive by
// default) puts a red halo round the box and leaves the far background;
// Blur softens the edge; Edge-Aware Blur passes the frame through. VHS
// Blur smears the channels and applies its colour gain, Radial Blur streams
// the box's colour towards the middle, Feedback Blur pulls the row at its
// stretch position down the frame, Frame Feedback lays a shifted ghost
// beside the box, and Temporal Antialiasing with no softness keeps the
// current frame. On a multisampled layer ("Antialiasing" on) Glow and
// Temporal Antialiasing do the same.
#include "PlayerTestSupport.h"

#include "support/NoDisplay.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

using namespace TessTest;

namespace {

using BlurFrame = PlayedFrame;

std::string BlurSetting(const char* name, const std::string& value) { return NumberSetting(name, value); }

class PlayerBlurGlowGpuTest : public ::testing::Test {
protected:
    BlurFrame Play(const std::string& name, const char* classId, const std::string& settings)
    {
        std::string output;
        const PlayedFrame frame = PlayFilterBox(m_folder, name, classId, settings, output);
        EXPECT_EQ(output.find("WARN"), std::string::npos) << output;
        return frame;
    }
    // The same document with multisampled layers.
    BlurFrame PlayMultisampled(const std::string& name, const char* classId, const std::string& settings)
    {
        const std::string clear = "<PRP name=\"Clear Screen Enabled\" propertyType=\"1\" numChannels=\"1\" value=\"1\"/>";
        std::string document = Replace(ReadPlayerData("image-filter-box.script"), "FILTER_CLASS", classId);
        document = Replace(document, "FILTER_SETTINGS", settings);
        document = Replace(document, clear, clear + NumberSetting("Antialiasing", "1"));
        std::string output;
        const std::string png = PlayToFrame(m_folder, name, document, 3, output);
        EXPECT_FALSE(png.empty()) << output;
        EXPECT_EQ(output.find("ERROR"), std::string::npos) << output;
        EXPECT_EQ(output.find("WARN"), std::string::npos) << output;
        return ReadPlayedFrame(png);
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

// The first and last columns of the box's colour in the row (-1 when none).
void BlurBoxColumns(const BlurFrame& frame, int row, int& left, int& right)
{
    left = right = -1;
    for (int x = 0; x < frame.width; ++x)
        if (RgbNear(frame.At(x, row), kBlurBox, 2)) {
            if (left < 0) left = x;
            right = x;
        }
}

// Glow above 0.85 round the box spanning left to right in the row: only
// the box's red glows, added beside it; the far background and the box stay.
void ExpectBoxGlow(const BlurFrame& glow, int mid, int left, int right)
{
    ExpectRgbNear(glow.At(1, 1), kBlurBackground, 1, "glow: far background");
    EXPECT_GT(glow.At(left - 1, mid).r, kBlurBackground.r + 8) << "glow: halo beside the box";
    EXPECT_LE(std::abs(glow.At(left - 1, mid).g - kBlurBackground.g), 1) << "glow: green does not glow";
    ExpectRgbNear(glow.At((left + right) / 2, mid), kBlurBox, 1, "glow: the box");
}

TEST_F(PlayerBlurGlowGpuTest, EachBlurTypeChangesThePlayedFrameItsOwnWay)
{
    // A zero-length directional blur leaves the frame.
    const BlurFrame plain = Play("plain", kDirectionalBlurClass, BlurSetting("Blur Length", "0"));
    ASSERT_GT(plain.width, 16);
    const int mid = plain.height / 2;
    int left = -1, right = -1;
    BlurBoxColumns(plain, mid, left, right);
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
    ExpectBoxGlow(glow, mid, left, right);

    // Blur, two passes (keyed over a stored 0): the edge softens, the box's
    // red falls off towards it.
    const BlurFrame blurred = Play("blur", kBlurClass, KeyedNumberSetting("Iterations (Effect Size)", "0", "2.7"));
    const Rgb edge = blurred.At(left, mid);
    EXPECT_LT(edge.r, kBlurBox.r - 10) << "blur: the edge";
    EXPECT_GT(edge.r, kBlurBackground.r + 10) << "blur: the edge";
    EXPECT_GT(blurred.At((left + right) / 2, mid).r, edge.r + 10) << "blur: the middle";

    // Edge-Aware Blur passes the image through for now.
    const BlurFrame edgeAware = Play("edge-aware", kEdgeAwareBlurClass, BlurSetting("Sharpness", "4"));
    for (int x = 0; x < plain.width; ++x) ExpectRgbNear(edgeAware.At(x, mid), plain.At(x, mid), 1, "edge-aware");
}

constexpr const char* kVHSBlurClass = "2EFAD670-DB6E-4F80-B5BD-A3ACE4EC904B";
constexpr const char* kRadialBlurClass = "3F40FE2A-F771-4C72-8478-718D819D4B6F";
constexpr const char* kFeedbackBlurClass = "35FD6A86-B398-4C2B-9DB7-B7520EADF821";
constexpr const char* kFrameFeedbackClass = "FC60C4D1-F565-4810-9437-7F27C203314F";
constexpr const char* kTemporalAntialiasClass = "D8A2AAB6-6D3A-41FF-A0B5-788495681BD5";

TEST_F(PlayerBlurGlowGpuTest, TheFeedbackAndStreakTypesPlayFromADocument)
{
    const BlurFrame plain = Play("plain", kEdgeAwareBlurClass, "");
    ASSERT_GT(plain.width, 16);
    const int mid = plain.height / 2, cx = plain.width / 2;
    int left = -1, right = -1, top = -1, bottom = -1;
    for (int x = 0; x < plain.width; ++x)
        if (RgbNear(plain.At(x, mid), kBlurBox, 2)) {
            if (left < 0) left = x;
            right = x;
        }
    for (int y = 0; y < plain.height; ++y)
        if (RgbNear(plain.At(cx, y), kBlurBox, 2)) {
            if (top < 0) top = y;
            bottom = y;
        }
    ASSERT_GT(left, 8);
    ASSERT_LT(right, plain.width - 8);
    ASSERT_LT(bottom, plain.height - 8);

    // VHS Blur at its defaults: gain (1.4, 1, 1.2) on the flat background.
    const BlurFrame vhs = Play("vhs", kVHSBlurClass, "");
    ExpectRgbNear(vhs.At(1, 1), {71, 102, 245}, 2, "vhs: background with the gain");
    EXPECT_GT(vhs.At(left - 1, mid).r, 71 + 20) << "vhs: red smears out of the box";

    // Radial Blur: the middle keeps the box, the corner gets its rays.
    const BlurFrame radial = Play("radial", kRadialBlurClass, "");
    ExpectRgbNear(radial.At(cx, mid), kBlurBox, 3, "radial: the centre");
    EXPECT_GT(radial.At(left - 4, top - 4).r, kBlurBackground.r + 20) << "radial: rays beyond the corner";

    // Feedback Blur, no sideways spread: above the ramp the frame stays;
    // below the band the seven rows round the box's middle row are pulled
    // down to the bottom (their mean; the noise moves the taps by up to
    // half a pixel).
    const int bandRow = (top + bottom) / 2;
    const std::string band = std::to_string((float(bandRow) + 0.5f) / float(plain.height));
    const BlurFrame feedback = Play("feedback", kFeedbackBlurClass,
                                    BlurSetting("Stretch Position", band) + BlurSetting("Blur Scale", "0"));
    ExpectRgbNear(feedback.At(cx, 1), plain.At(cx, 1), 2, "feedback: above the ramp");
    Rgb bandMean{0, 0, 0};
    for (int j = -3; j <= 3; ++j) {
        const Rgb p = plain.At(cx, std::clamp(bandRow + j, 0, plain.height - 1));
        bandMean.r += p.r;
        bandMean.g += p.g;
        bandMean.b += p.b;
    }
    bandMean = {bandMean.r / 7, bandMean.g / 7, bandMean.b / 7};
    ExpectRgbNear(feedback.At(cx, plain.height - 1), bandMean, 16, "feedback: the stretched band");
    EXPECT_GT(feedback.At(cx, plain.height - 1).r, kBlurBackground.r + 80) << "feedback: the stretched box";

    // Frame Feedback with two ghosts 0.2 to the right: a half-weight ghost
    // of the box beside it.
    const BlurFrame ghosts = Play("ghosts", kFrameFeedbackClass,
                                  "</GRP><GRP name=\"Ghosting\">" + BlurSetting("Ghost Alpha", "1") +
                                          BlurSetting("Num Ghosts", "2"));
    const int ghostX = cx + int(std::lround(0.2 * plain.width));
    EXPECT_GT(ghosts.At(ghostX, mid).r, kBlurBackground.r + 20) << "frame feedback: the ghost";
    ExpectRgbNear(ghosts.At(ghostX, 1), kBlurBackground, 4, "frame feedback: no ghost above");
    ExpectRgbNear(ghosts.At(1, 1), kBlurBackground, 4, "frame feedback: background");

    // Temporal Antialiasing without softness: the current frame.
    const BlurFrame temporal = Play("temporal", kTemporalAntialiasClass, BlurSetting("Softness", "0"));
    ExpectRgbNear(temporal.At(1, 1), kBlurBackground, 1, "temporal: background");
    ExpectRgbNear(temporal.At(cx, mid), kBlurBox, 1, "temporal: the box");
}

TEST_F(PlayerBlurGlowGpuTest, GlowAndTemporalAntialiasingPlayOnMultisampledLayers)
{
    const BlurFrame plain = Play("plain", kEdgeAwareBlurClass, "");
    ASSERT_GT(plain.width, 16);
    const int mid = plain.height / 2;
    int left = -1, right = -1;
    BlurBoxColumns(plain, mid, left, right);
    ASSERT_GT(left, 8);

    // Glow above 0.85: the red halo round the box, as on a single-sampled layer.
    const BlurFrame glow = PlayMultisampled("glow-ms", kGlowClass, BlurSetting("Threshold", "0.85"));
    ExpectBoxGlow(glow, mid, left, right);

    // Temporal Antialiasing without softness: the current frame.
    const BlurFrame temporal = PlayMultisampled("temporal-ms", kTemporalAntialiasClass, BlurSetting("Softness", "0"));
    ExpectRgbNear(temporal.At(1, 1), kBlurBackground, 1, "temporal: background");
    ExpectRgbNear(temporal.At((left + right) / 2, mid), kBlurBox, 1, "temporal: the box");
}

} // namespace
