// Documents seen through several views in one frame, played through the
// player (64 x 36 frames). A "Stereo Camera" 10 units in front of a small
// orange marker, eyes one unit to each side: side by side the left eye's
// image (marker right of its centre) fills the frame's left half and the
// right eye's its right half; "View Right" stretches the right eye's image
// over the frame; "Anaglyph" shows the left eye in red and the right in
// cyan. A "Multi Camera" linking two cameras shows each in its own half.
// Marker positions are projected on the CPU with the cameras' lenses.
#include "PlayerTestSupport.h"

#include "support/NoDisplay.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

using namespace TessTest;

namespace {

constexpr int kGridFrameWidth = 64, kGridFrameHeight = 36, kGridRow = 18;
const Rgb kGridBackground{51, 102, 204}, kGridMarker{255, 128, 0};

// The pixel column at which a point at view-space x, depth z, shows in a
// cell of the given width and aspect, through the default zoom of 3.2.
int GridColumn(float viewX, float depth, float cellWidth, float aspect)
{
    const float ndc = 3.2f / aspect * viewX / depth;
    return int(std::floor((ndc + 1.0f) * 0.5f * cellWidth));
}

class PlayerViewGridCameraPeerGpuTest : public ::testing::Test {
protected:
    std::string Play(const std::string& name, const std::string& document)
    {
        const std::string png = PlayToFrame(m_folder, name, document, 3, m_output);
        EXPECT_FALSE(png.empty()) << m_output;
        EXPECT_EQ(m_output.find("ERROR"), std::string::npos) << m_output;
        EXPECT_EQ(m_output.find("WARNING"), std::string::npos) << m_output;
        return png;
    }

    NoDisplay m_noDisplay;
    TempFolder m_folder;
    std::string m_output;
};

TEST_F(PlayerViewGridCameraPeerGpuTest, StereoLayoutsPlaceTheMarkerByTheEyeOffset)
{
    const std::string document = ReadPlayerData("cameras/stereo-box.script");
    const float aspect = float(kGridFrameWidth) / float(kGridFrameHeight);
    // The left eye sits one unit left of the camera: the marker is one unit
    // right of its view's centre; the right eye sees it one unit left.
    const int leftEye = GridColumn(1.0f, 10.0f, kGridFrameWidth, aspect);
    const int rightEye = GridColumn(-1.0f, 10.0f, kGridFrameWidth, aspect);
    const int leftHalf = GridColumn(1.0f, 10.0f, kGridFrameWidth / 2.0f, aspect);
    const int rightHalf = kGridFrameWidth / 2 + GridColumn(-1.0f, 10.0f, kGridFrameWidth / 2.0f, aspect);
    ASSERT_GT(leftEye - rightEye, 6) << "the eyes see the marker apart";
    struct Point {
        int x;
        Rgb colour;
    };
    struct Case {
        const char* name;
        const char* mode;
        std::vector<Point> points;
    } cases[] = {
        {"side-by-side", "0",
         {{leftHalf, kGridMarker}, {rightHalf, kGridMarker}, {kGridFrameWidth / 2, kGridBackground}}},
        {"view-right", "2", {{rightEye, kGridMarker}, {leftEye, kGridBackground}}},
        // Red from the left eye, green and blue from the right.
        {"anaglyph", "3",
         {{leftEye, {255, 102, 204}}, {rightEye, {51, 128, 0}}, {kGridFrameWidth / 2, kGridBackground}}},
    };
    for (const Case& c : cases) {
        const std::string png = Play(c.name, ReplaceAll(document, "STEREO_MODE", c.mode));
        ASSERT_FALSE(png.empty()) << c.name;
        for (const Point& p : c.points)
            ExpectRgbNear(PixelRgb(png, p.x, kGridRow), p.colour, 2,
                          std::string(c.name) + " at x " + std::to_string(p.x));
    }
}

TEST_F(PlayerViewGridCameraPeerGpuTest, MultiCameraShowsEachLinkedCameraInItsCell)
{
    const std::string png = Play("multi", ReadPlayerData("cameras/multi-camera-grid.script"));
    ASSERT_FALSE(png.empty());
    // Two cameras share the width: cells of 32 x 36.
    const float cell = kGridFrameWidth / 2.0f, aspect = cell / float(kGridFrameHeight);
    const int centre = GridColumn(0.0f, 10.0f, cell, aspect);
    const int aside = int(cell) + GridColumn(-1.0f, 10.0f, cell, aspect); // that camera stands 1 to the right
    ExpectRgbNear(PixelRgb(png, centre, kGridRow), kGridMarker, 2, "first camera's cell");
    ExpectRgbNear(PixelRgb(png, aside, kGridRow), kGridMarker, 2, "second camera's cell");
    ExpectRgbNear(PixelRgb(png, int(cell) + centre, kGridRow), kGridBackground, 2, "not where the first sees it");
    ExpectRgbNear(PixelRgb(png, 2, 2), kGridBackground, 2, "corner");
}

} // namespace
