// Screen velocities in played documents: an orange box moving right above a
// still green one. "Motion Blur" on the antialiased (multisampled) layer
// trails the moving box behind it and leaves the still box as it is;
// "Motion Datamosh" with "Use Scene Motion Vectors" drags the held image
// along the scene's motion while the still box stays put. "Temporal
// Antialiasing" with motion vectors keeps a still striped plane (stripes
// two pixels wide, so every pixel's neighbourhood holds black and white and
// the history's clip to it cannot hide a misplaced history) as sharp as
// the frame drawn without it, and the same stripes moving one pixel a frame
// sharp only while the history is fetched along the velocities. Under a
// group of two linked cameras, one still and one moving, "Motion Blur"
// trails a still box in the moving camera's view only; under a still
// stereo camera jittered by "Temporal Antialiasing" it trails it in
// neither eye.
#include "PlayerTestSupport.h"

#include "support/NoDisplay.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace TessTest;

namespace {

constexpr const char* kVelocityMotionBlurClass = "3C1C6EDD-8C42-4e75-87BB-0B1FEB6FF5E8";
constexpr const char* kVelocityDatamoshClass = "0187DB56-F1A9-4DEF-A943-46DEC9D63394";
constexpr Rgb kVelocityBackground{51, 102, 204}, kVelocityMoving{255, 128, 0}, kVelocityStill{0, 255, 0};

std::string VelocitySetting(const char* name, const std::string& value)
{
    return std::string("<PRP name=\"") + name + "\" propertyType=\"1\" numChannels=\"1\" value=\"" + value + "\"/>\n";
}

std::string VelocityDocument(const char* effectClass, const std::string& settings, bool antialiasing)
{
    std::string text = ReadPlayerData("moving-boxes-effect.script");
    text = Replace(text, "EFFECT_CLASS", effectClass);
    text = Replace(text, "EFFECT_SETTINGS", settings);
    return Replace(text, "ANTIALIASING", antialiasing ? "1" : "0");
}

// The first row from the top holding a pixel near the colour (-1: none).
int VelocityRowOf(const PlayedFrame& frame, const Rgb& colour)
{
    for (int y = 0; y < frame.height; ++y)
        for (int x = 0; x < frame.width; ++x)
            if (RgbNear(frame.At(x, y), colour, 8)) return y;
    return -1;
}

// Along a row: the columns of the colour, and the pixels that are neither
// the colour nor the background, left and right of the colour's span.
struct VelocityRow {
    int first = -1, last = -1, mixedLeft = 0, mixedRight = 0;
};

VelocityRow VelocityRowAt(const PlayedFrame& frame, int y, const Rgb& colour)
{
    VelocityRow row;
    for (int x = 0; x < frame.width; ++x)
        if (RgbNear(frame.At(x, y), colour, 8)) {
            if (row.first < 0) row.first = x;
            row.last = x;
        }
    for (int x = 0; x < frame.width; ++x) {
        const Rgb c = frame.At(x, y);
        if (RgbNear(c, colour, 8) || RgbNear(c, kVelocityBackground, 8)) continue;
        if (x < row.first) ++row.mixedLeft;
        if (x > row.last) ++row.mixedRight;
    }
    return row;
}

class PlayerScreenVelocityPeerGpuTest : public ::testing::Test {
protected:
    // The frames of one run: the asked frame and, when given, an earlier one.
    std::pair<PlayedFrame, PlayedFrame> Play(const std::string& name, const std::string& document, int frame,
                                             int earlier = -1)
    {
        std::string output;
        const std::string options = earlier >= 0 ? " +automatedtestingalso " + std::to_string(earlier) : "";
        const std::string png = PlayFilesToFrame(m_folder, name, {{"Tessarine.script", document}}, frame, output, options);
        EXPECT_FALSE(png.empty()) << output;
        EXPECT_EQ(output.find("rror"), std::string::npos) << output;
        EXPECT_EQ(output.find("WARNING"), std::string::npos) << output;
        PlayedFrame before;
        if (earlier >= 0)
            before = ReadPlayedFrame(m_folder.Disk("out-" + name + "/" + name + "-" + std::to_string(earlier) + ".png"));
        return {ReadPlayedFrame(png), before};
    }

    NoDisplay m_noDisplay;
    TempFolder m_folder;
};

TEST_F(PlayerScreenVelocityPeerGpuTest, MotionBlurOnFourSamplesTrailsTheMovingBoxOnly)
{
    const PlayedFrame frame =
        Play("blur", VelocityDocument(kVelocityMotionBlurClass, VelocitySetting("Blur Scale", "6"), true), 10).first;
    ASSERT_GT(frame.width, 16);
    const int movingY = VelocityRowOf(frame, kVelocityMoving) + 2, stillY = VelocityRowOf(frame, kVelocityStill) + 2;
    ASSERT_GT(movingY, 1);
    ASSERT_GT(stillY, movingY);
    const VelocityRow moving = VelocityRowAt(frame, movingY, kVelocityMoving);
    const VelocityRow still = VelocityRowAt(frame, stillY, kVelocityStill);
    ASSERT_GE(moving.first, 0);
    ASSERT_GE(still.first, 0);
    // Behind the box (it moves right) its colour fades into the background.
    EXPECT_GE(moving.mixedLeft, 4) << "a trail behind the moving box";
    EXPECT_LE(moving.mixedRight, 1) << "no trail ahead of it";
    // The still box keeps its colour and its edges: at most the one
    // antialiased pixel at each side.
    EXPECT_LE(still.mixedLeft, 1);
    EXPECT_LE(still.mixedRight, 1);
    ExpectRgbNear(frame.At((still.first + still.last) / 2, stillY), kVelocityStill, 2, "the still box");
}

TEST_F(PlayerScreenVelocityPeerGpuTest, SceneMotionVectorsDragTheMoshedImageAlongTheMotion)
{
    // Every pixel is held for 10 seconds: only the scene's motion moves the
    // held image after the first frame.
    const std::string settings = VelocitySetting("Hold Time", "10") + VelocitySetting("Velocity Update Rate", "0") +
                                 VelocitySetting("Use Scene Motion Vectors", "1");
    const auto [moshed, start] = Play("mosh", VelocityDocument(kVelocityDatamoshClass, settings, false), 10, 0);
    ASSERT_GT(moshed.width, 16);
    ASSERT_EQ(start.width, moshed.width);
    const int movingY = VelocityRowOf(start, kVelocityMoving) + 2, stillY = VelocityRowOf(start, kVelocityStill) + 2;
    ASSERT_GT(movingY, 1);
    const VelocityRow first = VelocityRowAt(start, movingY, kVelocityMoving);
    const VelocityRow held = VelocityRowAt(moshed, movingY, kVelocityMoving);
    ASSERT_GE(first.first, 0);
    ASSERT_GE(held.first, 0) << "the held box is still seen";
    EXPECT_GT(held.last, first.last + 3) << "dragged right, along the box's motion";
    // The still box has no motion: the held image keeps it where it was.
    for (int x = 0; x < moshed.width; ++x)
        EXPECT_TRUE(RgbNear(moshed.At(x, stillY), start.At(x, stillY), 2)) << "column " << x;
}

TEST_F(PlayerScreenVelocityPeerGpuTest, TemporalAntialiasingWithMotionVectorsKeepsStillStripesSharp)
{
    // The antialiasing runs for the first half second (frame 12); frame 27
    // is drawn without it.
    const auto [plain, smoothed] = Play("taa", ReadPlayerData("striped-plane-taa.script"), 27, 12);
    ASSERT_GT(plain.width, 16);
    ASSERT_EQ(smoothed.width, plain.width);
    int stripes = 0, wrong = 0;
    for (int y = 0; y < plain.height; ++y)
        for (int x = 0; x < plain.width; ++x) {
            const Rgb c = plain.At(x, y);
            if (RgbNear(c, Rgb{0, 0, 0}, 8) || RgbNear(c, Rgb{255, 255, 255}, 8)) ++stripes;
            if (!RgbNear(smoothed.At(x, y), c, 16) && ++wrong <= 5)
                ADD_FAILURE() << "(" << x << ", " << y << "): " << smoothed.At(x, y) << " where the plain frame has " << c;
        }
    EXPECT_GT(stripes, 40) << "the stripes are seen";
    EXPECT_EQ(wrong, 0);
}

// The moving striped plane of "moving-stripes-taa.script" in frame k, as
// the camera (5.76 pixels a unit) draws it: twelve columns from 7 + k (one
// pixel a frame), rows 12 to 23; from its left edge one black column, then
// white and black pairs, one black column at the right edge. (-1: not on
// the plane.)
int MovingStripe(int frame, int x, int y)
{
    const int o = x - (7 + frame);
    if (o < 0 || o >= 12 || y < 12 || y >= 24) return -1;
    return o % 4 == 1 || o % 4 == 2 ? 255 : 0;
}

TEST_F(PlayerScreenVelocityPeerGpuTest, TemporalAntialiasingFetchesAMovingPlanesHistoryAlongItsVelocities)
{
    // Frames 0 to 12 are antialiased along the motion vectors, frames 13 to
    // 25 (a second node, its own history) through the depth buffer only.
    constexpr int kAlong = 12, kDepthOnly = 25;
    const auto [depthOnly, along] = Play("moving", ReadPlayerData("moving-stripes-taa.script"), kDepthOnly, kAlong);
    ASSERT_EQ(along.width, 64);
    ASSERT_EQ(depthOnly.width, along.width);
    const Rgb red{255, 0, 0};
    int wrong = 0;
    for (int y = 0; y < along.height; ++y)
        for (int x = 0; x < along.width; ++x) {
            const int stripe = MovingStripe(kAlong, x, y);
            // Behind the plane's trailing edge the neighbourhood of the one
            // column it just left still holds the edge's black, so that
            // column may keep its history; nothing further behind may.
            if (stripe < 0 && x == 6 + kAlong && y >= 12 && y < 24) continue;
            // The still red plane below has edges on pixel centres (checked
            // below).
            if (y >= 27 && y < 33 && x >= 40 && x <= 48) continue;
            const Rgb expected = stripe < 0 ? kVelocityBackground : Rgb{stripe, stripe, stripe};
            if (!RgbNear(along.At(x, y), expected, 24) && ++wrong <= 5)
                ADD_FAILURE() << "(" << x << ", " << y << "): " << along.At(x, y) << " where the moving plane has "
                              << expected;
        }
    EXPECT_EQ(wrong, 0) << "the stripes moved one pixel a frame stay sharp, with no trail behind them";
    // The jitter reaches the drawing: the still plane's edges, which lie on
    // pixel centres, are smoothed while its inside stays red.
    for (int y = 27; y < 33; ++y) {
        for (const int x : {40, 48}) {
            const Rgb c = along.At(x, y);
            EXPECT_TRUE(c.r > 92 && c.r < 214 && c.b > 41 && c.b < 163)
                    << "(" << x << ", " << y << "): " << c << " is not between the plane's red and the background";
        }
        ExpectRgbNear(along.At(44, y), red, 8, "inside the still plane");
        ExpectRgbNear(along.At(39, y), kVelocityBackground, 8, "left of the still plane");
        ExpectRgbNear(along.At(49, y), kVelocityBackground, 8, "right of the still plane");
    }
    // Without the velocities the history of the moving stripes lies a pixel
    // behind each frame: the stripes grey.
    int greyed = 0;
    for (int y = 12; y < 24; ++y)
        for (int x = 0; x < depthOnly.width; ++x) {
            const int stripe = MovingStripe(kDepthOnly, x, y);
            if (stripe >= 0 && !RgbNear(depthOnly.At(x, y), Rgb{stripe, stripe, stripe}, 48)) ++greyed;
        }
    EXPECT_GE(greyed, 108) << "at least three in four of the plane's 144 pixels greyed through the depth buffer alone";
}

TEST_F(PlayerScreenVelocityPeerGpuTest, UnderTwoLinkedCamerasMotionBlurTrailsOnlyInTheMovingCamerasView)
{
    // The still camera's view fills the frame's left half, the moving
    // camera's the right half; both look at one still green box.
    const PlayedFrame frame = Play("views", ReadPlayerData("multi-view-motion-blur.script"), 10).first;
    ASSERT_EQ(frame.width, 64);
    const int y = frame.height / 2, half = frame.width / 2;
    ASSERT_TRUE(RgbNear(frame.At(half / 2, y), kVelocityStill, 8)) << "the box before the still camera";
    int stillGreen = 0, stillMixed = 0, movingMixed = 0;
    for (int x = 0; x < frame.width; ++x) {
        const Rgb c = frame.At(x, y);
        const bool green = RgbNear(c, kVelocityStill, 8), background = RgbNear(c, kVelocityBackground, 8);
        if (x < half) {
            stillGreen += green ? 1 : 0;
            stillMixed += green || background ? 0 : 1;
        } else {
            movingMixed += green || background ? 0 : 1;
        }
    }
    EXPECT_GT(stillGreen, 4) << "the still view shows the box";
    EXPECT_EQ(stillMixed, 0) << "the still camera sees a still box without a trail";
    EXPECT_GT(movingMixed, 0) << "the moving camera sees it trail";
}

TEST_F(PlayerScreenVelocityPeerGpuTest, TheAntialiasingsJitterGivesAStereoCamerasStillBoxNoTrailInEitherEye)
{
    // A long "Motion Blur" after an antialiasing of no softness (which
    // shows the current, jittered frame): any velocity left in a still
    // scene smears the box.
    const PlayedFrame frame = Play("eyes", ReadPlayerData("stereo-jitter-motion-blur.script"), 10).first;
    ASSERT_EQ(frame.width, 64);
    const int half = frame.width / 2;
    for (const int y : {frame.height / 2 - 3, frame.height / 2, frame.height / 2 + 3})
        for (int eye = 0; eye < 2; ++eye) {
            int green = 0, mixed = 0;
            for (int x = eye * half; x < (eye + 1) * half; ++x) {
                const Rgb c = frame.At(x, y);
                const bool isGreen = RgbNear(c, kVelocityStill, 8);
                green += isGreen ? 1 : 0;
                mixed += isGreen || RgbNear(c, kVelocityBackground, 8) ? 0 : 1;
            }
            EXPECT_GT(green, 3) << "eye " << eye << " sees the box in row " << y;
            EXPECT_EQ(mixed, 0) << "eye " << eye << ", row " << y;
        }
}

} // namespace
