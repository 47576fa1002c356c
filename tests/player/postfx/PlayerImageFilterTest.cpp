// The filter and morphology post effects played from a document: a box
// (1, 0.5, 0) over a (0.2, 0.4, 0.8) background with one filter among the
// layer's nodes. Each type changes the frame its own way: Bit Crush
// quantises the brightness, Dilate grows the box by the passes, Erode
// shrinks it and darkens the frame's rim, Median Filter rounds its corners,
// Crop cuts the left half away, Generate Normal Map turns the flat
// background into the upright normal and Edge Detect (Sobel, "Multiply")
// keeps only the box's outline. Edge-Aware Blur over a noisy picture,
// guided by a second picture, smooths the noise and keeps the guide's edges
// only.
#include "PlayerTestSupport.h"

#include "support/NoDisplay.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

using namespace TessTest;

namespace {

using FilterFrame = PlayedFrame;

std::string FilterSetting(const char* name, const std::string& value) { return NumberSetting(name, value); }

class PlayerImageFilterPeerGpuTest : public ::testing::Test {
protected:
    FilterFrame Play(const std::string& name, const char* classId, const std::string& settings)
    {
        std::string output;
        return PlayFilterBox(m_folder, name, classId, settings, output);
    }

    NoDisplay m_noDisplay;
    TempFolder m_folder;
};

constexpr Rgb kBackground{51, 102, 204}, kBox{255, 128, 0};

// The first and last box column on the middle row.
void BoxColumns(const FilterFrame& frame, int& left, int& right)
{
    left = right = -1;
    for (int x = 0; x < frame.width; ++x)
        if (RgbNear(frame.At(x, frame.height / 2), kBox, 2)) {
            if (left < 0) left = x;
            right = x;
        }
}

TEST_F(PlayerImageFilterPeerGpuTest, EachFilterTypeChangesThePlayedFrameItsOwnWay)
{
    // Dilate with no passes leaves the frame: the plain box.
    const FilterFrame plain = Play("plain", "E69869DE-0E48-4647-A7B3-15F6E422BCD8",
                                   FilterSetting("Iterations (Effect Size)", "0"));
    ASSERT_GT(plain.width, 16);
    int left = -1, right = -1;
    BoxColumns(plain, left, right);
    ASSERT_GT(left, 4);
    ASSERT_LT(right, plain.width - 5);
    const int mid = plain.height / 2, centre = (left + right) / 2;
    ExpectRgbNear(plain.At(1, 1), kBackground, 1, "plain background");

    // Dilate, 3 passes of the square: the per-channel maximum spreads 3 pixels.
    const FilterFrame dilated = Play("dilate", "E69869DE-0E48-4647-A7B3-15F6E422BCD8",
                                     FilterSetting("Iterations (Effect Size)", "3"));
    ExpectRgbNear(dilated.At(left - 3, mid), {255, 128, 204}, 1, "dilate: 3 pixels out");
    ExpectRgbNear(dilated.At(left - 4, mid), kBackground, 1, "dilate: 4 pixels out");

    // Erode, 2 passes of the cross: the minimum eats 2 pixels, and the
    // black beyond the frame darkens its rim.
    const FilterFrame eroded = Play("erode", "ECD26E35-AD5B-4D56-BA87-1367BA930E3B",
                                    FilterSetting("Iterations (Effect Size)", "2") + FilterSetting("Mode", "4"));
    ExpectRgbNear(eroded.At(left + 1, mid), {51, 102, 0}, 1, "erode: inside the old edge");
    ExpectRgbNear(eroded.At(centre, mid), kBox, 1, "erode: the box's middle");
    ExpectRgbNear(eroded.At(0, mid), {0, 0, 0}, 1, "erode: the rim");
    ExpectRgbNear(eroded.At(3, mid), kBackground, 1, "erode: inside the rim");

    // Bit Crush with 2 levels: the brightness quantised, the hue kept.
    const FilterFrame crushed = Play("crush", "D0ECD505-BD7C-42EC-B4E0-5B4D73E6B15A", FilterSetting("Level Count", "2"));
    auto crush = [](Rgb c) {
        const double l = (c.r + c.g + c.b) / (3.0 * 255.0), q = std::trunc(l * 2 * 1.2 + 0.5) / 2;
        return Rgb{int(std::lround(c.r / l * q)), int(std::lround(c.g / l * q)), int(std::lround(std::min(255.0, c.b / l * q)))};
    };
    ExpectRgbNear(crushed.At(1, 1), crush(kBackground), 2, "crush: background");
    ExpectRgbNear(crushed.At(centre, mid), crush(kBox), 2, "crush: box");

    // Median: the box's corner pixel has five background neighbours.
    int top = -1;
    for (int y = 0; y < plain.height && top < 0; ++y)
        if (RgbNear(plain.At(centre, y), kBox, 2)) top = y;
    ASSERT_GT(top, 0);
    // (Its composite reads through the filtering unit: a little of the
    // neighbours may come along.)
    const FilterFrame median = Play("median", "573A461A-4053-4B11-8E36-E930660F302E", "");
    ExpectRgbNear(median.At(left, top), kBackground, 3, "median: the corner");
    ExpectRgbNear(median.At(left + 1, top), kBox, 3, "median: beside the corner");

    // Crop: the left half goes, the right half stays.
    const FilterFrame cropped = Play("crop", "B9593827-CB45-4552-95B1-39E2CE12C863",
                                     "</GRP><GRP name=\"Crop\">" + FilterSetting("Crop Left", "0.5"));
    ExpectRgbNear(cropped.At(1, 1), {0, 0, 0}, 1, "crop: left");
    ExpectRgbNear(cropped.At(plain.width - 2, 1), kBackground, 1, "crop: right");

    // Normal map: flat areas face up; the box's left edge tilts x.
    const FilterFrame normals = Play("normals", "FFBF3599-A9D0-440C-9FB3-6891C8DD4D27", FilterSetting("Depth Scale", "0.5"));
    ExpectRgbNear(normals.At(1, 1), {128, 128, 255}, 1, "normals: flat");
    EXPECT_GT(std::abs(normals.At(left, mid).r - 128), 20) << "normals: the edge";

    // Edge Detect, Sobel 3 x 3 under its default "Multiply": black but for the outline.
    const FilterFrame edges = Play("edges", "2E88866D-E4C4-4868-A5DA-CA34A8886D93", FilterSetting("Mode", "1"));
    ExpectRgbNear(edges.At(1, 1), {0, 0, 0}, 1, "edges: flat background");
    ExpectRgbNear(edges.At(centre, mid), {0, 0, 0}, 1, "edges: flat box");
    ExpectRgbNear(edges.At(left, mid), kBox, 1, "edges: the box's edge");
    ExpectRgbNear(edges.At(left - 1, mid), kBackground, 1, "edges: beside it");
}

// Columns of a 64 x 64 grey picture, with noise when asked (a fixed
// sequence of up to +-24 levels), written through ImageMagick as a PNG.
std::string WriteGreyPicture(const TempFolder& folder, const std::string& name, int (*level)(int x), bool noisy)
{
    std::string pgm = "P5\n64 64\n255\n";
    uint32_t seed = 7;
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
            seed = seed * 1664525u + 1013904223u;
            const int noise = noisy ? int(seed >> 24) % 49 - 24 : 0;
            pgm += char(uint8_t(std::clamp(level(x) + noise, 0, 255)));
        }
    folder.Write(name + ".pgm", pgm);
    return MagickPicture(folder, name, ShellQuote(folder.Disk(name + ".pgm"))).empty() ? ""
                                                                                       : folder.Disk(name + ".png");
}

TEST_F(PlayerImageFilterPeerGpuTest, EdgeAwareBlurSmoothsNoiseAndKeepsOnlyTheEdgesOfItsGuide)
{
    // The picture: 60 | 190 | 60 with steps at x = 16 and 48, noisy. The
    // guide, a video node linked to "Colour Image": 60 | 190 with the step
    // at x = 16 only. The blur keeps the guide's edge and smooths across
    // the picture's second step, which the guide does not have.
    const std::string picture = WriteGreyPicture(
            m_folder, "noisy", [](int x) { return x < 16 || x >= 48 ? 60 : 190; }, true);
    const std::string guide = WriteGreyPicture(
            m_folder, "guide", [](int x) { return x < 16 ? 60 : 190; }, false);
    ASSERT_FALSE(picture.empty());
    ASSERT_FALSE(guide.empty());
    std::string document = Replace(ReadPlayerData("video/edge-aware-picture.script"), "PICTURE_PATH", picture);
    document = Replace(document, "GUIDE_PATH", guide);
    std::string output;
    const std::string png = PlayToFrame(m_folder, "edge-aware", document, 3, output);
    ASSERT_FALSE(png.empty()) << output;
    EXPECT_EQ(output.find("ERROR"), std::string::npos) << output;
    const FilterFrame frame = ReadPlayedFrame(png);
    // (The picture's columns fill the frame's 64 columns.)
    ASSERT_EQ(frame.width, 64);
    ASSERT_GT(frame.height, 16);
    // The picture's middle band: the noise of +-24 levels is gone.
    int lowest = 255, highest = 0;
    for (int y = 4; y < frame.height - 4; ++y)
        for (int x = 24; x < 40; ++x) {
            lowest = std::min(lowest, frame.At(x, y).r);
            highest = std::max(highest, frame.At(x, y).r);
        }
    EXPECT_LT(highest - lowest, 12) << lowest << " to " << highest;
    EXPECT_NEAR((lowest + highest) / 2, 190, 8);
    for (int y = 4; y < frame.height - 4; y += 4) {
        // The guide's edge stays a step.
        EXPECT_NEAR(frame.At(14, y).r, 60, 10) << y;
        EXPECT_NEAR(frame.At(17, y).r, 190, 10) << y;
        // The step the guide lacks is smoothed away: a ramp around x = 48.
        EXPECT_LT(std::abs(frame.At(47, y).r - frame.At(48, y).r), 30) << y;
        EXPECT_GT(frame.At(44, y).r, frame.At(52, y).r + 20) << y;
    }
}

} // namespace
