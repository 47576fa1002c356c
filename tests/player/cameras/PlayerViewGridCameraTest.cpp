// Documents seen through several views in one frame, played through the
// player (64 x 36 frames). A "Stereo Camera" 10 units in front of a small
// orange marker, eyes one unit to each side: side by side the left eye's
// image (marker right of its centre) fills the frame's left half and the
// right eye's its right half; "Anaglyph" shows the left eye in red and the
// right in cyan. A "Multi Camera" linking five cameras shows each in its own cell,
// the fifth in a second row.
// Marker positions are projected on the CPU with the cameras' lenses. A
// "UV Camera" draws a box (placed far off to the side) at its texture
// coordinates, over a transparent background, and spreads it into the
// gutter "UV Border (Pixels)" texels wide. A "VR Headset Camera" without a
// headset draws both eyes from its own place, side by side.
#include "PlayerTestSupport.h"

#include "support/NoDisplay.h"
#include "support/Shell.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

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

// The alpha of each pixel, 8 bits, read in one call (empty when unreadable).
std::vector<int> GridAlphas(const std::string& png, const std::vector<std::pair<int, int>>& points)
{
    std::string format;
    for (const auto& [x, y] : points)
        format += "%[fx:int(255*p{" + std::to_string(x) + "," + std::to_string(y) + "}.a)] ";
    const std::string text = ShellOutput("convert " + ShellQuote(png) + " -depth 8 -format '" + format + "' info:");
    std::vector<int> alphas;
    for (size_t at = 0; at < text.size();) {
        char* end = nullptr;
        const long value = std::strtol(text.c_str() + at, &end, 10);
        if (end == text.c_str() + at) break;
        alphas.push_back(int(value));
        at = size_t(end - text.c_str());
    }
    return alphas;
}

// A pixel of a frame read once with ReadFramePixels.
Rgb GridPixel(const std::vector<FramePixel>& pixels, int x, int y)
{
    for (const FramePixel& p : pixels)
        if (p.x == x && p.y == y) return p.colour;
    return Rgb{};
}

class PlayerViewGridCameraPeerGpuTest : public ::testing::Test {
protected:
    std::string Play(const std::string& name, const std::string& document)
    {
        const std::string png = PlayToFrame(m_folder, name, document, 3, m_output);
        EXPECT_FALSE(png.empty()) << m_output;
        EXPECT_EQ(m_output.find("ERROR"), std::string::npos) << m_output;
        // The one warning a document may give: a headset camera's notice
        // that this platform has no headset runtime.
        const std::string headset = "WARNING: VR Headset Camera: not available on Linux";
        std::string warned = m_output;
        if (const size_t at = warned.find(headset); at != std::string::npos) warned.erase(at, headset.size());
        EXPECT_EQ(warned.find("WARNING"), std::string::npos) << m_output;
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
    // right of its view's centre; the right eye sees it one unit left. The
    // "Interoccular Distance" is keyframed from 0 to 1 by a twentieth of a
    // second: the eyes see the marker apart only when the keys drive the
    // camera.
    const int leftEye = GridColumn(1.0f, 10.0f, kGridFrameWidth, aspect);
    const int rightEye = GridColumn(-1.0f, 10.0f, kGridFrameWidth, aspect);
    const int leftHalf = GridColumn(1.0f, 10.0f, kGridFrameWidth / 2.0f, aspect);
    const int rightHalf = kGridFrameWidth / 2 + GridColumn(-1.0f, 10.0f, kGridFrameWidth / 2.0f, aspect);
    ASSERT_GT(leftEye - rightEye, 6) << "the eyes see the marker apart";
    struct Point {
        int x;
        Rgb colour;
    };
    // Locked to a square, each eye's view is drawn at the aspect 1 whatever
    // the frame's: the marker lies farther from the centre.
    const int lockedLeftEye = GridColumn(1.0f, 10.0f, kGridFrameWidth, 1.0f);
    const int lockedRightEye = GridColumn(-1.0f, 10.0f, kGridFrameWidth, 1.0f);
    ASSERT_GT(lockedLeftEye, leftEye) << "the lock moves the marker";
    const std::string square = R"(<PRP name="Lock Aspect Ratio" propertyType="1" numChannels="1" value="1"/>)"
                               R"(<PRP name="Aspect Ratio" propertyType="1" numChannels="1" value="1"/>)";
    struct Case {
        const char* name;
        const char* mode;
        bool deferred;
        std::vector<Point> points;
        std::string extra = {}; // properties of the camera
    } cases[] = {
        {"side-by-side", "0", false,
         {{leftHalf, kGridMarker}, {rightHalf, kGridMarker}, {kGridFrameWidth / 2, kGridBackground}}},
        // Red from the left eye, green and blue from the right.
        {"anaglyph", "3", false,
         {{leftEye, {255, 102, 204}}, {rightEye, {51, 128, 0}}, {kGridFrameWidth / 2, kGridBackground}}},
        // The deferred copy scales the layer of both eyes (twice the
        // frame's width) to the frame as the forward copy does, where it
        // once showed the left eye's view alone at full width. Unlit, the
        // marker is black.
        {"deferred side-by-side", "0", true,
         {{leftHalf, {0, 0, 0}}, {rightHalf, {0, 0, 0}}, {kGridFrameWidth / 2, kGridBackground}}},
        {"anaglyph locked square", "3", false,
         {{lockedLeftEye, {255, 102, 204}}, {lockedRightEye, {51, 128, 0}}, {kGridFrameWidth / 2, kGridBackground}},
         square},
    };
    const std::string clear = R"(<PRP name="Clear Screen Enabled" propertyType="1" numChannels="1" value="1"/>)";
    ASSERT_NE(document.find(clear), std::string::npos);
    for (const Case& c : cases) {
        std::string played = ReplaceAll(ReplaceAll(document, "\"STEREO_MODE\"/>", "\"STEREO_MODE\"/>" + c.extra),
                                        "STEREO_MODE", c.mode);
        if (c.deferred)
            played = ReplaceAll(played, clear,
                                clear + R"(<PRP name="Deferred Rendering" propertyType="1" numChannels="1" value="1"/>)");
        const std::string png = Play(c.name, played);
        ASSERT_FALSE(png.empty()) << c.name;
        const std::vector<FramePixel> pixels = ReadFramePixels(png);
        for (const Point& p : c.points)
            ExpectRgbNear(GridPixel(pixels, p.x, kGridRow), p.colour, 2,
                          std::string(c.name) + " at x " + std::to_string(p.x));
    }
}

TEST_F(PlayerViewGridCameraPeerGpuTest, MultiCameraShowsEachLinkedCameraInItsCell)
{
    // Five cameras 3 units apart along x share the width: cells of 12 x 36
    // in two rows (48 x 72), which fill the 64 x 36 frame. One marker stands
    // before the first camera, one before the fifth, in the second row.
    const std::string png = Play("multi", ReadPlayerData("cameras/multi-camera-grid.script"));
    ASSERT_FALSE(png.empty());
    const int cellWidth = kGridFrameWidth / 5, cellHeight = kGridFrameHeight;
    const float toFrameX = float(kGridFrameWidth) / float(4 * cellWidth), toFrameY = 0.5f;
    auto frameX = [&](int view, float viewX) {
        const int column = GridColumn(viewX, 10.0f, float(cellWidth), float(cellWidth) / float(cellHeight));
        return int(float((view % 4) * cellWidth + column) * toFrameX);
    };
    auto frameY = [&](int view) { return int(float((view / 4) * cellHeight + cellHeight / 2) * toFrameY); };
    const std::vector<FramePixel> pixels = ReadFramePixels(png);
    for (int view : {0, 4})
        ExpectRgbNear(GridPixel(pixels, frameX(view, 0.0f), frameY(view)), kGridMarker, 2,
                      "the marker before camera " + std::to_string(view));
    for (int view : {1, 2, 3})
        ExpectRgbNear(GridPixel(pixels, frameX(view, 0.0f), frameY(view)), kGridBackground, 2,
                      "nothing before camera " + std::to_string(view));
}

TEST_F(PlayerViewGridCameraPeerGpuTest, UVCameraDrawsTheBoxInTextureSpaceAndFillsTheGutter)
{
    // The box's faces take the middle half of texture space (u and v from
    // 0.25 to 0.75): columns 16 to 47 and rows 9 to 26 of the frame, grown
    // by the border.
    const std::string document = ReadPlayerData("cameras/uv-camera-box.script");
    struct Case {
        const char* border;
        int reach; // texels added around the layout
    } cases[] = {{"3", 3}}; // without a border: the GPU tests
    for (const Case& c : cases) {
        const std::string png = Play(std::string("uv-border-") + c.border, ReplaceAll(document, "UV_BORDER", c.border));
        ASSERT_FALSE(png.empty()) << c.border;
        const int left = 16 - c.reach, right = 47 + c.reach, top = 9 - c.reach, bottom = 26 + c.reach;
        struct Point {
            int x, y;
            bool covered;
        } points[] = {{32, 18, true},           {left, 18, true},         {left - 1, 18, false},
                      {right, 18, true},        {right + 1, 18, false},   {32, top, true},
                      {32, top - 1, false},     {32, bottom, true},       {32, bottom + 1, false},
                      {left, top, true},        {left - 1, top - 1, false}};
        std::vector<std::pair<int, int>> at;
        for (const Point& p : points) at.emplace_back(p.x, p.y);
        const std::vector<int> alphas = GridAlphas(png, at);
        ASSERT_EQ(alphas.size(), at.size()) << c.border;
        for (size_t i = 0; i < at.size(); ++i)
            EXPECT_EQ(alphas[i], points[i].covered ? 255 : 0)
                << "border " << c.border << " at " << points[i].x << "," << points[i].y;
    }
}

TEST_F(PlayerViewGridCameraPeerGpuTest, HeadsetCameraWithoutAHeadsetDrawsBothEyesFromItsOwnPlace)
{
    // Two eye cells of 1332 x 1586 fill the frame's halves; the marker
    // straight ahead of the camera is at the centre of each.
    const std::string png = Play("headset", ReadPlayerData("cameras/headset-box.script"));
    ASSERT_FALSE(png.empty());
    const std::vector<FramePixel> pixels = ReadFramePixels(png);
    ExpectRgbNear(GridPixel(pixels, kGridFrameWidth / 4, kGridRow), kGridMarker, 2, "left eye");
    ExpectRgbNear(GridPixel(pixels, 3 * kGridFrameWidth / 4, kGridRow), kGridMarker, 2, "right eye");
    ExpectRgbNear(GridPixel(pixels, kGridFrameWidth / 2, kGridRow), kGridBackground, 2, "between the eyes");
}

} // namespace
