// Flat shapes, clip boxes and block grids played by the program, each fact
// checked on the frame against the CPU's projection through the default
// view (a camera at z = -10 looking along +Z with a zoom of 3.2):
// - a "Shape 2D" disc covers the pixels whose centres lie within its
//   projected radius;
// - a box under a "Clip Box" shows only its part inside the clip box: no
//   pixel left of the clip box's face at x = 0;
// - a "Transform Array" linked to two nulls draws its child box at each
//   null's position;
// - a "Block Grid Geometry" linked to a white "Flat Colour" image stands
//   out by its full depth (its front faces at z = -1 appear larger than
//   those of a grid without an image, which stays flat at z = 0).
#include "PlayerTestSupport.h"

#include "support/NoDisplay.h"
#include "support/Shell.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

using namespace TessTest;

namespace {

struct FlatClipFrame {
    std::vector<FramePixel> m_pixels;
    int m_width = 0, m_height = 0;
};

// The pixels' bounds of one colour, and how many there are.
struct FlatClipBounds {
    int m_count = 0;
    int m_minX = 1 << 20, m_minY = 1 << 20, m_maxX = -1, m_maxY = -1;
};

class PlayerFlatShapeClipBoxPeerGpuTest : public ::testing::Test {
protected:
    FlatClipFrame Play(const std::string& name, const std::string& documentName)
    {
        const std::string document = ReadPlayerData("geometry/" + documentName);
        EXPECT_FALSE(document.empty()) << documentName;
        const std::string png = PlayToFrame(m_folder, name, document, 3, m_output);
        EXPECT_FALSE(png.empty()) << m_output;
        EXPECT_EQ(m_output.find("ERROR"), std::string::npos) << m_output;
        FlatClipFrame frame;
        if (png.empty()) return frame;
        frame.m_pixels = ReadFramePixels(png);
        for (const FramePixel& p : frame.m_pixels) {
            frame.m_width = std::max(frame.m_width, p.x + 1);
            frame.m_height = std::max(frame.m_height, p.y + 1);
        }
        return frame;
    }
    // Of the pixels of one colour (within columns [x0, x1) when given).
    static FlatClipBounds Bounds(const FlatClipFrame& frame, const Rgb& colour, int x0 = 0, int x1 = 1 << 20)
    {
        FlatClipBounds b;
        for (const FramePixel& p : frame.m_pixels) {
            if (!RgbNear(p.colour, colour, 2) || p.x < x0 || p.x >= x1) continue;
            ++b.m_count;
            b.m_minX = std::min(b.m_minX, p.x), b.m_maxX = std::max(b.m_maxX, p.x);
            b.m_minY = std::min(b.m_minY, p.y), b.m_maxY = std::max(b.m_maxY, p.y);
        }
        return b;
    }
    // A world point's pixel coordinates (continuous) through the default view.
    static void Project(const FlatClipFrame& frame, float x, float y, float z, float& px, float& py)
    {
        const float aspect = float(frame.m_width) / float(frame.m_height);
        const float depth = z + 10.0f, zoom = 3.2f;
        px = (zoom / aspect * x / depth + 1.0f) * 0.5f * float(frame.m_width);
        py = (1.0f - zoom * y / depth) * 0.5f * float(frame.m_height);
    }
    // The pixels whose centres a projected box of corners spans.
    static FlatClipBounds Expected(const FlatClipFrame& frame, const std::vector<std::vector<float>>& corners)
    {
        float lo[2] = {1e9f, 1e9f}, hi[2] = {-1e9f, -1e9f};
        for (const std::vector<float>& c : corners) {
            float p[2];
            Project(frame, c[0], c[1], c[2], p[0], p[1]);
            for (int k = 0; k < 2; ++k) lo[k] = std::min(lo[k], p[k]), hi[k] = std::max(hi[k], p[k]);
        }
        FlatClipBounds b;
        b.m_minX = int(std::ceil(lo[0] - 0.5f)), b.m_maxX = int(std::floor(hi[0] - 0.5f));
        b.m_minY = int(std::ceil(lo[1] - 0.5f)), b.m_maxY = int(std::floor(hi[1] - 0.5f));
        return b;
    }
    static void ExpectBounds(const FlatClipBounds& actual, const FlatClipBounds& expected, const char* what)
    {
        EXPECT_NEAR(actual.m_minX, expected.m_minX, 1) << what;
        EXPECT_NEAR(actual.m_maxX, expected.m_maxX, 1) << what;
        EXPECT_NEAR(actual.m_minY, expected.m_minY, 1) << what;
        EXPECT_NEAR(actual.m_maxY, expected.m_maxY, 1) << what;
    }
    static std::vector<std::vector<float>> BoxCorners(float x0, float x1, float y0, float y1, float z0, float z1)
    {
        std::vector<std::vector<float>> corners;
        for (float x : {x0, x1})
            for (float y : {y0, y1})
                for (float z : {z0, z1}) corners.push_back({x, y, z});
        return corners;
    }

    NoDisplay m_noDisplay;
    TempFolder m_folder;
    std::string m_output;
};

const Rgb kFlatClipOrange{255, 128, 0}, kFlatClipGreen{0, 255, 0};

TEST_F(PlayerFlatShapeClipBoxPeerGpuTest, ADiscIsRoundAndAClippedBoxEndsAtTheClipBoxsFace)
{
    const FlatClipFrame frame = Play("flat-clip", "shape-2d-clip-box.script");
    ASSERT_GT(frame.m_width, 0);

    // The disc: radius 1 around (-1.5, 0) at z = 0; every pixel whose
    // centre is clearly inside is orange, every one clearly outside is not.
    float cx, cy, edge, unused;
    Project(frame, -1.5f, 0.0f, 0.0f, cx, cy);
    Project(frame, -0.5f, 0.0f, 0.0f, edge, unused);
    const float radius = edge - cx;
    int wrong = 0, inside = 0;
    for (const FramePixel& p : frame.m_pixels) {
        const float d = std::hypot(float(p.x) + 0.5f - cx, float(p.y) + 0.5f - cy);
        if (std::fabs(d - radius) < 1.0f) continue;
        const bool orange = RgbNear(p.colour, kFlatClipOrange, 2);
        inside += d < radius;
        wrong += orange != (d < radius);
    }
    EXPECT_EQ(wrong, 0);
    EXPECT_GT(inside, 60);

    // The box spans x -0.6 to 1.4; the clip box keeps x >= 0.
    const FlatClipBounds box = Bounds(frame, kFlatClipGreen);
    ASSERT_GT(box.m_count, 20);
    ExpectBounds(box, Expected(frame, BoxCorners(0.0f, 1.4f, -1.0f, 1.0f, -0.5f, 0.5f)), "clipped box");
    float middle;
    Project(frame, 0.0f, 0.0f, 0.0f, middle, unused);
    for (const FramePixel& p : frame.m_pixels)
        if (RgbNear(p.colour, kFlatClipGreen, 2)) { EXPECT_GE(float(p.x) + 1.0f, middle) << p.x << "," << p.y; }
}

TEST_F(PlayerFlatShapeClipBoxPeerGpuTest, ABlockGridStandsOutByTheBrightnessOfItsImage)
{
    const FlatClipFrame frame = Play("block-grid", "block-grid.script");
    ASSERT_GT(frame.m_width, 0);
    // White image: the front faces at z = -1, walls back to z = 0.
    const FlatClipBounds relief = Bounds(frame, kFlatClipOrange);
    ASSERT_GT(relief.m_count, 20);
    ExpectBounds(relief, Expected(frame, BoxCorners(-2.2f, -0.2f, -1.0f, 1.0f, -1.0f, 0.0f)), "relief");
    // The front faces alone cover their projected rectangle: no gaps.
    const FlatClipBounds front = Expected(frame, BoxCorners(-2.2f, -0.2f, -1.0f, 1.0f, -1.0f, -1.0f));
    EXPECT_GE(relief.m_count, (front.m_maxX - front.m_minX + 1) * (front.m_maxY - front.m_minY + 1));
    // No image: flat at z = 0.
    const FlatClipBounds flat = Bounds(frame, kFlatClipGreen);
    ASSERT_GT(flat.m_count, 20);
    ExpectBounds(flat, Expected(frame, BoxCorners(0.2f, 2.2f, -1.0f, 1.0f, 0.0f, 0.0f)), "flat");
    EXPECT_GT(relief.m_maxX - relief.m_minX, flat.m_maxX - flat.m_minX) << "the relief is nearer the camera";
}

TEST_F(PlayerFlatShapeClipBoxPeerGpuTest, ATransformArrayDrawsItsChildAtEachLinkedNode)
{
    const FlatClipFrame frame = Play("transform-array", "transform-array.script");
    ASSERT_GT(frame.m_width, 0);
    // The nulls at (-1.5, 0.5) and (1.5, -0.5); the child a box of half-size 0.4.
    struct Marker {
        float m_x, m_y;
        int m_x0, m_x1; // the columns searched
    };
    const int half = frame.m_width / 2;
    for (const Marker& m : {Marker{-1.5f, 0.5f, 0, half}, Marker{1.5f, -0.5f, half, frame.m_width}}) {
        const FlatClipBounds marker = Bounds(frame, kFlatClipGreen, m.m_x0, m.m_x1);
        ASSERT_GT(marker.m_count, 4) << m.m_x;
        ExpectBounds(marker,
                     Expected(frame, BoxCorners(m.m_x - 0.4f, m.m_x + 0.4f, m.m_y - 0.4f, m.m_y + 0.4f, -0.4f, -0.4f)),
                     m.m_x < 0 ? "left marker" : "right marker");
    }
}

TEST_F(PlayerFlatShapeClipBoxPeerGpuTest, AnUnknownFlatShapeTypeLoadsAndCoversItsWholeSquare)
{
    const std::string type = "<PRP name=\"Shape Type\" propertyType=\"1\" numChannels=\"1\" value=\"0\"/>";
    std::string document = ReadPlayerData("geometry/shape-2d-clip-box.script");
    ASSERT_NE(document.find(type), std::string::npos);
    document = Replace(document, type, "<PRP name=\"Shape Type\" propertyType=\"1\" numChannels=\"1\" value=\"9\"/>");
    // The clip box and its box left out of the scene.
    const std::string clipLink = "<ChildLink guid=\"6a7b8c9d-0e1f-4a2b-8c3d-4e5f6a7b8c03\" subNodeId=\"\"/>";
    ASSERT_NE(document.find(clipLink), std::string::npos);
    document = Replace(document, clipLink, "");
    const std::string png = PlayToFrame(m_folder, "flat-unknown", document, 3, m_output);
    ASSERT_FALSE(png.empty()) << m_output;
    EXPECT_EQ(m_output.find("ERROR"), std::string::npos) << m_output;
    FlatClipFrame frame;
    frame.m_pixels = ReadFramePixels(png);
    for (const FramePixel& p : frame.m_pixels) {
        frame.m_width = std::max(frame.m_width, p.x + 1);
        frame.m_height = std::max(frame.m_height, p.y + 1);
    }
    // The quad, scaled by 2 around (-1.5, 0): all of it, in the material colour.
    const FlatClipBounds square = Bounds(frame, kFlatClipOrange);
    const FlatClipBounds expected = Expected(frame, BoxCorners(-3.5f, 0.5f, -2.0f, 2.0f, 0.0f, 0.0f));
    ExpectBounds(square, expected, "square");
    EXPECT_EQ(square.m_count, (square.m_maxX - square.m_minX + 1) * (square.m_maxY - square.m_minY + 1));
}

} // namespace
