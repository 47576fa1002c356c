// Screen projection in a played document (a 64 x 36 frame): the camera (90
// degrees high, six units before the plane z = 0) sees a red slide over
// x -6..0 of that plane, left of the frame's centre, and the grey
// background elsewhere. "Red Half" is a quad over the slide drawn into the
// output's right half; "Grey Quarter" a quad over x 0..6 drawn into the
// output's lower left quarter. Each output pixel shows the frame's colour
// at the point the CPU maps it to (through the output rectangle to the
// quad, mirrored in x as the quad is seen from behind, then through the
// camera); the upper left quarter, which no node draws, stays transparent
// black. With "Output Enabled" off on both nodes the frame passes as it was
// rendered.
#include "PlayerTestSupport.h"

#include "support/NoDisplay.h"
#include "support/Shell.h"

#include <gtest/gtest.h>

#include <string>

using namespace TessTest;

namespace {

constexpr int kSpWidth = 64, kSpHeight = 36;
const Rgb kSpRed{255, 0, 0}, kSpGrey{51, 51, 51};

// The frame's colour at frame x (-1..1): the slide covers the plane's
// x -6..0, and the frame spans six units up and down at the plane.
Rgb SpFrameColour(float frameX)
{
    const float worldX = frameX * 6.0f * kSpWidth / kSpHeight;
    return worldX >= -6.0f && worldX < 0.0f ? kSpRed : kSpGrey;
}

// The colour of output pixel (x, y): the frame's colour where one of the
// document's two nodes draws, black elsewhere.
Rgb SpOutputColourAt(int x, int y)
{
    const float ox = (float(x) + 0.5f) / (kSpWidth / 2) - 1, oy = 1 - (float(y) + 0.5f) / (kSpHeight / 2);
    struct Node {
        float x0, y0, x1, y1; // output rectangle
        float placeX, scaleX; // the quad's centre and half width on the plane
    } const nodes[] = {{0, -1, 1, 1, -3, 3}, {-1, -1, 0, 0, 3, 3}};
    for (const Node& n : nodes) {
        const float qx = (ox - (n.x0 + n.x1) / 2) / ((n.x1 - n.x0) / 2);
        const float qy = (oy - (n.y0 + n.y1) / 2) / ((n.y1 - n.y0) / 2);
        if (qx < -1 || qx > 1 || qy < -1 || qy > 1) continue;
        const float worldX = n.placeX - qx * n.scaleX;
        return SpFrameColour(worldX / (6.0f * kSpWidth / kSpHeight));
    }
    return Rgb{0, 0, 0};
}

class PlayerScreenProjectionPeerGpuTest : public ::testing::Test {
protected:
    std::string Play(const std::string& name, const char* deferred, const char* output)
    {
        const std::string path = m_folder.Disk("red.png");
        RunCommand("convert -size 8x8 xc:red PNG32:" + ShellQuote(path));
        const std::string red = ReadFile(path);
        EXPECT_GT(red.size(), 8u) << "ImageMagick made no picture";
        std::string document = ReadPlayerData("cameras/screen-projection.script");
        document = ReplaceAll(document, "@DEFERRED@", deferred);
        document = ReplaceAll(document, "@OUTPUT@", output);
        const std::string png = PlayFilesToFrame(
            m_folder, name, {{"images/red.png", red}, {"Tessarine.script", document}}, 3, m_output);
        EXPECT_FALSE(png.empty()) << name << "\n" << m_output;
        EXPECT_EQ(m_output.find("ERROR"), std::string::npos) << name << "\n" << m_output;
        return png;
    }

    NoDisplay m_noDisplay;
    TempFolder m_folder;
    std::string m_output;
};

TEST_F(PlayerScreenProjectionPeerGpuTest, EachNodePlacesItsPartOfTheFrameInItsRectangle)
{
    const std::string png = Play("remapped", "1", "1");
    if (png.empty()) return;
    // Clear of the rectangles' and the slide's edges.
    for (int y : {4, 14, 22, 31})
        for (int x : {4, 12, 20, 28, 36, 44, 52, 60}) {
            const Rgb want = SpOutputColourAt(x, y), seen = PixelRgb(png, x, y);
            EXPECT_TRUE(RgbNear(seen, want, 2)) << "at " << x << "," << y << ": " << seen << " not " << want;
        }
}

TEST_F(PlayerScreenProjectionPeerGpuTest, WithTheOutputOffTheFramePassesUnchanged)
{
    const std::string png = Play("unchanged", "0", "0");
    if (png.empty()) return;
    for (int x : {4, 20, 28, 36, 60}) {
        const Rgb want = SpFrameColour((float(x) + 0.5f) / (kSpWidth / 2) - 1);
        const Rgb seen = PixelRgb(png, x, 18);
        EXPECT_TRUE(RgbNear(seen, want, 2)) << x << ": " << seen << " not " << want;
    }
}

} // namespace
