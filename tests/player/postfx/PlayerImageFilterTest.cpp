// The filter and morphology post effects played from a document: a box
// (1, 0.5, 0) over a (0.2, 0.4, 0.8) background with one filter among the
// layer's nodes. Each type changes the frame its own way: Bit Crush
// quantises the brightness, Dilate grows the box by the passes, Erode
// shrinks it and darkens the frame's rim, Median Filter rounds its corners,
// Crop cuts the left half away, Generate Normal Map turns the flat
// background into the upright normal and Edge Detect (Sobel, "Multiply")
// keeps only the box's outline.
#include "PlayerTestSupport.h"

#include "support/NoDisplay.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

using namespace TessTest;

namespace {

std::string FilterSetting(const char* name, const std::string& value)
{
    return std::string("<PRP name=\"") + name + "\" propertyType=\"1\" numChannels=\"1\" value=\"" + value + "\"/>\n";
}

struct FilterFrame {
    std::vector<FramePixel> pixels;
    int width = 0, height = 0;

    Rgb At(int x, int y) const
    {
        for (const FramePixel& p : pixels)
            if (p.x == x && p.y == y) return p.colour;
        return Rgb{-1, -1, -1};
    }
};

class PlayerImageFilterPeerGpuTest : public ::testing::Test {
protected:
    FilterFrame Play(const std::string& name, const char* classId, const std::string& settings)
    {
        std::string document = Replace(ReadPlayerData("image-filter-box.script"), "FILTER_CLASS", classId);
        document = Replace(document, "FILTER_SETTINGS", settings);
        std::string output;
        const std::string png = PlayToFrame(m_folder, name, document, 3, output);
        EXPECT_FALSE(png.empty()) << output;
        EXPECT_EQ(output.find("ERROR"), std::string::npos) << output;
        FilterFrame frame;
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

} // namespace
