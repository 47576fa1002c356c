// Two documents. A lit box and sphere over a checkerboard, graded by a chain of post
// effects in a played document: "Colour Correction" with saturation 0, a
// red "3D Object Outline", and "Film Grading" with its vignette only. A
// frame before the effects are keyed on gives the image the chain starts
// from; the graded frame must be that image's luminance through the
// grade's tone curve (on the 2 x 2 texels at each pixel's corner, where the
// grade samples) times the vignette, with red lines round the objects.
// And an orange box whose red channel "RGB Distortion" shifts sideways by
// a sine of the row while green and blue stay, under white "Noise" dots
// lit everywhere and mixed in at half strength.
#include "PlayerTestSupport.h"

#include "support/NoDisplay.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

using namespace TessTest;

namespace {

constexpr float kLookVignette = 0.3f;

// The chain's document with every effect off until 0.4 s and on from
// 0.41 s: the early frame shows the image the chain starts from, the late
// one the graded image.
constexpr int kLookPlainFrame = 3, kLookGradedFrame = 20;

std::string LookSwitch(const char* name, const char* off, const char* on, int channels = 1)
{
    const std::string head = std::string("<PRP name=\"") + name + "\" propertyType=\"1\" numChannels=\""
                             + std::to_string(channels) + "\" value=\"" + off + "\"><Keyframe pre=\"1\" post=\"1\">";
    auto key = [](int time, const char* value) {
        return "<Key time=\"" + std::to_string(time) + "\" value=\"" + value + "\" interp=\"3\"/>";
    };
    return head + key(0, off) + key(40, off) + key(41, on) + "</Keyframe></PRP>";
}

std::string LookDocument()
{
    std::string document = ReadPlayerData("post3d-chain.script");
    document = Replace(document, "COLOUR_CORRECTION_ACTIVE", LookSwitch("Active", "0", "1"));
    document = Replace(document, "OUTLINE_COLOUR", LookSwitch("Colour", "1,0,0,0", "1,0,0,1", 4));
    return Replace(document, "FILM_GRADING_BLEND", LookSwitch("Blend Amount", "0", "1"));
}

// The grade's filmic tone curve.
double LookTone(double average)
{
    const double A = 0.15, B = 0.35, C = 0.1, D = 0.2, E = 0.02, F = 0.3, W = 3.2;
    auto curve = [&](double x) { return (x * (A * x + C * B) + D * E) / (x * (A * x + B) + D * F) - E / F; };
    return std::pow(curve(std::pow(average, 2.2) * 2.0) / curve(W), 1.0 / 2.2);
}

class PlayerCameraLookPeerGpuTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // 128 x 128, squares of 16 in 30% and 80% grey.
        const std::string path = m_folder.Disk("checkerboard.png");
        RunCommand("convert -size 16x16 'xc:gray(30%)' -size 16x16 'xc:gray(80%)' +append \\( -size 16x16 "
                   "'xc:gray(80%)' -size 16x16 'xc:gray(30%)' +append \\) -append -write mpr:t +delete -size 128x128 "
                   "tile:mpr:t PNG32:"
                   + ShellQuote(path));
        m_picture = ReadFile(path);
    }

    // The plain and the graded frame's pixels, row by row, from one run.
    std::pair<std::vector<FramePixel>, std::vector<FramePixel>> Play(const std::string& name)
    {
        const std::string png = PlayFilesToFrame(
                m_folder, name, {{"Tessarine.script", LookDocument()}, {"images/checkerboard.png", m_picture}},
                kLookGradedFrame, m_output, " +automatedtestingalso " + std::to_string(kLookPlainFrame));
        EXPECT_FALSE(png.empty()) << m_output;
        EXPECT_EQ(m_output.find("ERROR"), std::string::npos) << m_output;
        EXPECT_EQ(m_output.find("WARNING"), std::string::npos) << m_output;
        if (png.empty()) return {};
        const std::string plain =
                m_folder.Disk("out-" + name + "/" + name + "-" + std::to_string(kLookPlainFrame) + ".png");
        return {ReadFramePixels(plain), ReadFramePixels(png)};
    }

    NoDisplay m_noDisplay;
    TempFolder m_folder;
    std::string m_picture;
    std::string m_output;
};

TEST_F(PlayerCameraLookPeerGpuTest, GreyFromLuminanceRedSilhouettesAndVignettedCorners)
{
    const auto [plain, graded] = Play("chain");
    ASSERT_GT(m_picture.size(), 8u) << "ImageMagick made no picture";
    ASSERT_FALSE(plain.empty());
    ASSERT_EQ(graded.size(), plain.size());
    const int width = plain.back().x + 1, height = plain.back().y + 1;
    auto at = [&](const std::vector<FramePixel>& f, int x, int y) -> const Rgb& {
        return f[size_t(std::clamp(y, 0, height - 1) * width + std::clamp(x, 0, width - 1))].colour;
    };
    // The luminance the colour correction leaves, as 8 bits.
    auto luminance = [&](int x, int y) {
        const Rgb& c = at(plain, x, y);
        return std::round((0.3086 * c.r + 0.6094 * c.g + 0.0820 * c.b)) / 255.0;
    };
    auto expected = [&](int x, int y) {
        const double average =
                (luminance(x - 1, y - 1) + luminance(x, y - 1) + luminance(x - 1, y) + luminance(x, y)) / 4;
        const double qx = double(x) / width * 2 - 1, qy = double(y) / height * 2 - 1;
        const double vignette = std::clamp(1.0 - (qx * qx + qy * qy) * kLookVignette, 0.0, 1.0);
        return 255.0 * LookTone(average) * vignette;
    };

    // The box: the plain frame's orange pixels (red well above blue).
    int minX = width, maxX = -1, minY = height, maxY = -1;
    for (const FramePixel& p : plain)
        if (p.colour.r > p.colour.b + 100 && p.colour.g < p.colour.r - 40 && p.x < width / 2) {
            minX = std::min(minX, p.x), maxX = std::max(maxX, p.x);
            minY = std::min(minY, p.y), maxY = std::max(maxY, p.y);
        }
    ASSERT_GT(maxX - minX, 8) << "no box in the plain frame";
    int inside = 0;
    for (int y = minY + 2; y <= maxY - 2; ++y)
        for (int x = minX + 2; x <= maxX - 2; ++x) {
            const Rgb& c = at(graded, x, y);
            ++inside;
            EXPECT_LE(std::max({c.r, c.g, c.b}) - std::min({c.r, c.g, c.b}), 1) << "grey at " << x << "," << y;
            EXPECT_NEAR(c.g, expected(x, y), 2.0) << "box at " << x << "," << y << ": plain " << at(plain, x, y);
        }
    EXPECT_GT(inside, 40);

    // Red lines along the box's sides, and round the ball (the grade's
    // corner sampling mixes them half and half with their neighbours).
    auto isRed = [](const Rgb& c) { return c.r > c.g + 60 && std::abs(c.g - c.b) <= 2; };
    int red = 0;
    for (const FramePixel& p : graded) red += isRed(p.colour);
    EXPECT_GT(red, 2 * ((maxX - minX) + (maxY - minY))) << "silhouettes";
    const int midY = (minY + maxY) / 2;
    bool leftRed = false;
    for (int x = minX - 1; x <= minX + 1; ++x) {
        const Rgb& c = at(graded, x, midY);
        leftRed = leftRed || isRed(c);
    }
    EXPECT_TRUE(leftRed) << "the box's left side";

    // The corners: inside one checker square, darkened by the vignette.
    for (const auto& [x, y] :
         {std::pair{2, 2}, std::pair{width - 3, 2}, std::pair{2, height - 3}, std::pair{width - 3, height - 3}}) {
        const Rgb& c = at(graded, x, y);
        EXPECT_NEAR(c.g, expected(x, y), 2.0) << "corner " << x << "," << y << ": plain " << at(plain, x, y);
        EXPECT_LT(c.g, 255.0 * LookTone(luminance(x, y)) - 20) << "corner " << x << "," << y << " is darkened";
    }
}

TEST_F(PlayerCameraLookPeerGpuTest, RgbDistortionShiftsRedByTheRowsSineUnderHalfWhiteNoise)
{
    std::string output;
    const std::string png = PlayToFrame(m_folder, "row-shift", ReadPlayerData("row-shift-noise.script"), 3, output);
    ASSERT_FALSE(png.empty()) << output;
    EXPECT_EQ(output.find("WARNING"), std::string::npos) << output;
    const std::vector<FramePixel> frame = ReadFramePixels(png);
    ASSERT_FALSE(frame.empty());
    const int width = frame.back().x + 1, height = frame.back().y + 1;
    // Every dot lit, mixed in by half: 0.5 + 0.5 x the background (0.2, 0.4, 0.8).
    ExpectRgbNear(frame[size_t(width + 1)].colour, {153, 179, 230}, 1, "background under the noise");
    // Red 2 with "Disort Y Scale" 0.5 and "Sine Scale" 0.1: red reads from
    // u + 0.2 sin(row), row 0 at the top; green and blue do not move. The
    // box's centre in each channel is the mean column of its coverage.
    int rows = 0;
    for (int y = height / 2 - 3; y <= height / 2 + 3; ++y) {
        double redSum = 0, redAt = 0, greenSum = 0, greenAt = 0;
        for (int x = 0; x < width; ++x) {
            const Rgb& c = frame[size_t(y * width + x)].colour;
            const double red = std::clamp((c.r - 153) / 102.0, 0.0, 1.0),
                         green = std::clamp((c.g - 179) / 12.5, 0.0, 1.0);
            redSum += red, redAt += red * (x + 0.5);
            greenSum += green, greenAt += green * (x + 0.5);
        }
        if (redSum < 3 || greenSum < 3) continue;
        ++rows;
        const double shift = 0.2 * std::sin((y + 0.5) / height) * width;
        EXPECT_NEAR(greenAt / greenSum - redAt / redSum, shift, 0.35) << "row " << y;
        EXPECT_NEAR(redSum, greenSum, 0.5) << "row " << y << ": red keeps the box's width";
    }
    EXPECT_GE(rows, 5);
}

} // namespace
