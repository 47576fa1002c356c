// Contours, junctions and region masks in played documents, on 64 x 36
// pictures made by ImageMagick:
// - "Find Contour Edges" linked to the "Edge Detect" node before it draws
//   the outline of a white rectangle as lines, pink at the left to red at
//   the right; without the link the edges pass on as they are.
// - "Find Features" in its "Edge Junctions" mode marks the corners of a
//   white square, not its sides, and no corner when the branches must lie
//   further apart than the sides' right angle.
// - "Region Mask" masks a picture by a square "Region 2D" in the centre:
//   the mask, its inverse, the mask eroded near the region's edge, and the
//   picture passed on while the region is out of its time range.
#include "PlayerTestSupport.h"

#include "support/NoDisplay.h"
#include "support/Shell.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

using namespace TessTest;

namespace {


// The frame's pixels, row by row, read with one ImageMagick call; empty
// when the frame is unreadable.
std::vector<Rgb> ContourRegionPixels(const std::string& png, int& width)
{
    std::istringstream in(ShellOutput("convert " + ShellQuote(png) + " -depth 8 -compress none ppm:-"));
    std::string magic;
    int height = 0, maximum = 0;
    width = 0;
    in >> magic >> width >> height >> maximum;
    std::vector<Rgb> pixels;
    Rgb c;
    while (in >> c.r >> c.g >> c.b) pixels.push_back(c);
    if (magic != "P3" || pixels.size() != size_t(width) * size_t(height)) pixels.clear();
    return pixels;
}

std::string ContourRegionPicture(const TempFolder& folder, const std::string& name, const std::string& arguments)
{
    const std::string path = folder.Disk(name + "-picture.png");
    EXPECT_EQ(RunCommand("convert -size 64x36 " + arguments + " PNG32:" + ShellQuote(path)), 0);
    return path;
}

std::string ContourRegionSetting(const char* name, const char* value, int channels = 1)
{
    return std::string("<PRP name=\"") + name + "\" propertyType=\"1\" numChannels=\"" + std::to_string(channels) +
           "\" value=\"" + value + "\"/>\n";
}

TEST(PlayerContourRegionGpuTest, ContourEdgesOfALinkedEdgeImageAreDrawnAsLines)
{
    NoDisplay noDisplay;
    TempFolder folder;
    const std::string picture =
            ContourRegionPicture(folder, "rectangle", "xc:black -fill white -draw 'rectangle 16,8 47,27'");
    const std::string link = "<InputLink guid=\"c0e70000-0000-4000-8000-0000000000a5\" nodeInputName=\"Out\" "
                             "inputName=\"Edge Image Node\"/>";
    for (const bool linked : {true, false}) {
        const std::string name = linked ? "linked" : "unlinked";
        std::string document = ReplaceAll(ReadPlayerData("video/contour-edges-picture.script"), "PICTURE_PATH", picture);
        document = Replace(document, "EDGE_IMAGE_LINK", linked ? link : "");
        document = Replace(document, "CONTOUR_SETTINGS", ContourRegionSetting("Threshold", "0.5"));
        std::string output;
        const std::string png = PlayToFrame(folder, name, document, 3, output);
        ASSERT_FALSE(png.empty()) << output;
        EXPECT_EQ(output.find("ERROR"), std::string::npos) << output;
        int width = 0;
        const std::vector<Rgb> pixels = ContourRegionPixels(png, width);
        ASSERT_FALSE(pixels.empty());
        // The brightest red of the 3 x 3 block around (x, y), with its green.
        auto brightestNear = [&](int x, int y) {
            Rgb best{-1, -1, -1};
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx) {
                    const Rgb& at = pixels.at(size_t(y + dy) * size_t(width) + size_t(x + dx));
                    if (at.r > best.r) best = at;
                }
            return best;
        };
        // Inside and outside the outline stay dark either way.
        for (const auto& [x, y] : {std::pair{32, 18}, {5, 3}, {58, 32}})
            EXPECT_LE(pixels.at(size_t(y) * size_t(width) + size_t(x)).r, 10) << name << " " << x << "," << y;
        const Rgb left = brightestNear(16, 18);
        const Rgb right = brightestNear(47, 18);
        const Rgb top = brightestNear(32, 8);
        for (const Rgb& side : {left, right, top}) EXPECT_GE(side.r, 200) << name;
        if (linked) {
            // Lines from (1, 0.7, 0.7) to red across the image.
            EXPECT_LT(left.g, 200) << left;
            EXPECT_GT(left.g, right.g + 40) << left << " " << right;
        } else {
            // The edge image itself: grey.
            EXPECT_GE(left.g, 200) << left;
            EXPECT_GE(right.g, 200) << right;
        }
    }
}

TEST(PlayerContourRegionGpuTest, EdgeJunctionModeMarksTheCornersOfASquare)
{
    NoDisplay noDisplay;
    TempFolder folder;
    const std::string picture = ContourRegionPicture(folder, "square", "xc:black -fill white -draw 'rectangle 20,6 43,29'");
    const std::vector<std::pair<int, int>> corners = {{20, 6}, {44, 6}, {20, 30}, {44, 30}};
    const std::vector<std::pair<int, int>> sides = {{32, 6}, {20, 18}, {32, 18}, {44, 18}, {32, 30}};
    struct Case {
        const char* name;
        const char* angle;
        bool cornersMarked;
    } cases[] = {
            {"junctions", "15", true},
            // The square's sides meet at 90 degrees: with branches needing
            // 100 degrees between them, no corner is a junction.
            {"wide angle", "100", false},
    };
    for (const Case& c : cases) {
        std::string document = ReplaceAll(ReadPlayerData("video/find-features-board.script"), "PICTURE_PATH", picture);
        document = Replace(document, "FEATURE_SETTINGS",
                           ContourRegionSetting("Mode", "1") + ContourRegionSetting("Feature Threshold", "0.5") +
                                   ContourRegionSetting("Edge Junction Radius", "8") +
                                   ContourRegionSetting("Edge Junction Angle Threshold", c.angle));
        std::string output;
        const std::string png = PlayToFrame(folder, c.name, document, 3, output);
        ASSERT_FALSE(png.empty()) << output;
        EXPECT_EQ(output.find("ERROR"), std::string::npos) << output;
        int width = 0;
        const std::vector<Rgb> pixels = ContourRegionPixels(png, width);
        ASSERT_FALSE(pixels.empty());
        // The bluest pixel of the 5 x 5 block around (x, y), as blue minus red.
        auto blueNear = [&](int x, int y) {
            int best = -255;
            for (int dy = -2; dy <= 2; ++dy)
                for (int dx = -2; dx <= 2; ++dx) {
                    const Rgb& at = pixels.at(size_t(y + dy) * size_t(width) + size_t(x + dx));
                    best = std::max(best, at.b - at.r);
                }
            return best;
        };
        for (const auto& [x, y] : corners)
            EXPECT_EQ(blueNear(x, y) >= 150, c.cornersMarked) << c.name << " " << x << "," << y;
        for (const auto& [x, y] : sides) EXPECT_LE(blueNear(x, y), 10) << c.name << " " << x << "," << y;
    }
}

TEST(PlayerContourRegionGpuTest, RegionMaskFollowsTheRegionAndItsTimeRange)
{
    NoDisplay noDisplay;
    TempFolder folder;
    const std::string orange = ContourRegionPicture(folder, "orange", "xc:'rgb(255,128,0)'");
    const std::string white = ContourRegionPicture(folder, "white", "xc:white");
    auto attributes = [](const std::string& properties) { return "<GRP name=\"Attributes\">" + properties + "</GRP>"; };
    const std::string maskOnly = ContourRegionSetting("Output Mask Only", "1");
    const Rgb black{0, 0, 0}, full{255, 255, 255}, picture{255, 128, 0};
    struct Case {
        const char* name;
        std::string picture;
        std::string settings;
        const char* regionStart;
        Rgb centre, nearEdge, outside;
    } cases[] = {
            {"mask", orange, attributes(maskOnly), "0", full, full, black},
            {"inverted", orange, attributes(maskOnly + ContourRegionSetting("Invert Mask", "1")), "0", black, black,
             full},
            // White keyed against a white foreground: kept where the region
            // is deep enough, eroded near its edge.
            {"eroded", white,
             attributes(maskOnly) + "<GRP name=\"Mask Erosion\">" + ContourRegionSetting("Erosion Active", "1") +
                     ContourRegionSetting("Distance From Mask Edge", "0.5") +
                     ContourRegionSetting("Colour Difference", "0.5") + "</GRP>",
             "0", full, black, black},
            // Out of its time range the region masks nothing: the picture
            // passes on.
            {"later region", orange, attributes(maskOnly), "500", picture, picture, picture},
    };
    for (const Case& c : cases) {
        std::string document = ReplaceAll(ReadPlayerData("video/region-mask-picture.script"), "PICTURE_PATH", c.picture);
        document = Replace(document, "MASK_SETTINGS", c.settings);
        document = Replace(document, "REGION_START", c.regionStart);
        std::string output;
        const std::string png = PlayToFrame(folder, c.name, document, 3, output);
        ASSERT_FALSE(png.empty()) << output;
        EXPECT_EQ(output.find("ERROR"), std::string::npos) << output;
        ExpectRgbNear(PixelRgb(png, 32, 18), c.centre, 3, std::string(c.name) + " centre");
        ExpectRgbNear(PixelRgb(png, 18, 18), c.nearEdge, 3, std::string(c.name) + " near the edge");
        ExpectRgbNear(PixelRgb(png, 6, 3), c.outside, 3, std::string(c.name) + " outside");
    }
}

} // namespace
