// Procedural meshing trees reaching the frame through a played document.
// Four "Procedural Emitter"s below one "Particle Root" each fill the shape
// of the "Procedural Root" linked to their "Procedural Root" input; the
// "Point Renderer" draws every particle as one white pixel over magenta.
// The emitters sit at (+-1.5, +-1.5) and their shapes span the unit box
// around them:
//   top left      a sphere of radius 0.7;
//   top right     a sphere of radius 0.3 smooth-united with a box of
//                 half-size 0.1 repeated along X every 0.5 (three copies);
//   bottom left   a sphere of radius 0.7 less a sphere of radius 0.6 at
//                 x = 0.6;
//   bottom right  a sphere of radius 0.7 intersected with "Fractal Noise";
//   own child     a sphere of radius 0.35, the own child of an emitter at
//                 (0.5, 0) with no link (the emitter is then the root): its
//                 transform counts once, through the child.
// The root's camera looks 10 units down Z (zoom 3.2); the frame of a
// 128-wide request is 128 x 72. ImageMagick reads it. Every dot must lie on
// a ray that meets its analytic shape (grown by a tolerance): a fourth box
// beyond the repeat's limit or a dot in the bite would fail. Points well
// inside each shape must be drawn. A broken "Custom CSG Code" logs the
// compiler's message once over the frames played, and the other trees draw.
#include "PlayerTestSupport.h"

#include "support/NoDisplay.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

using namespace TessTest;

namespace {

constexpr int kTreeWidth = 128, kTreeHeight = 72;
constexpr float kTreeZoom = 3.2f, kTreeDistance = 10.0f;
// A fine cell of the emitter's 256-cell grid over the 2-unit box is 0.008;
// particles are jittered within one. Dots are rounded to pixels (about
// 0.09 units here), which the rays cover by sampling the pixel's edges.
constexpr float kTreeTolerance = 0.03f;

using TreeVec = std::array<float, 3>;
using TreeSdf = std::function<float(const TreeVec&)>;

float TreeLength(float x, float y, float z) { return std::sqrt(x * x + y * y + z * z); }

float TreeSphere(const TreeVec& p, float r, float cx = 0.0f) { return TreeLength(p[0] - cx, p[1], p[2]) - r; }

float TreeBox(const TreeVec& p, float h)
{
    float inside = -1e9f, outside = 0.0f;
    for (float c : p) {
        const float d = std::fabs(c) - h;
        inside = std::max(inside, d);
        outside += std::max(d, 0.0f) * std::max(d, 0.0f);
    }
    return inside > 0.0f ? std::sqrt(outside) : inside;
}

// X repeated every spacing, cells -limit..limit (outer cells continue).
float TreeRepeatX(float x, float spacing, float limit)
{
    const float cell = std::clamp(std::round(x / spacing), -limit, limit);
    return x - cell * spacing;
}

float TreeSmoothUnion(float a, float b, float blend)
{
    const float h = std::clamp(0.5f + 0.5f * (b - a) / blend, 0.0f, 1.0f);
    return b + (a - b) * h - blend * h * (1.0f - h);
}

struct TreeShape {
    const char* name;
    float x, y; // the emitter's position
    TreeSdf sdf;
    std::vector<TreeVec> inside; // points that must be drawn
};

std::vector<TreeShape> TreeShapes()
{
    return {
        {"sphere", -1.5f, 1.5f, [](const TreeVec& p) { return TreeSphere(p, 0.7f); }, {{0, 0, 0}, {0.45f, 0.3f, 0}}},
        {"repeat", 1.5f, 1.5f,
         [](const TreeVec& p) {
             const float box = TreeBox({TreeRepeatX(p[0], 0.5f, 1.0f), p[1], p[2]}, 0.1f);
             return TreeSmoothUnion(TreeSphere(p, 0.3f), box, 0.2f);
         },
         {{0, 0, 0}, {0.5f, 0, 0}, {-0.5f, 0, 0}}},
        {"subtract", -1.5f, -1.5f, [](const TreeVec& p) { return std::max(TreeSphere(p, 0.7f), -TreeSphere(p, 0.6f, 0.6f)); },
         {{-0.4f, 0, 0}, {-0.2f, 0.4f, 0}}},
        // The noise only ever removes: the sphere bounds it.
        {"fractal", 1.5f, -1.5f, [](const TreeVec& p) { return TreeSphere(p, 0.7f); }, {}},
        {"own child", 0.5f, 0.0f, [](const TreeVec& p) { return TreeSphere(p, 0.35f); }, {{0, 0, 0}, {0.2f, 0.15f, 0}}},
    };
}

// The pixel a world point lands in.
void TreeProject(const TreeVec& p, float& px, float& py)
{
    const float aspect = float(kTreeWidth) / float(kTreeHeight);
    const float depth = kTreeDistance + p[2];
    px = (p[0] * kTreeZoom / (depth * aspect) + 1.0f) * 0.5f * float(kTreeWidth);
    py = (1.0f - p[1] * kTreeZoom / depth) * 0.5f * float(kTreeHeight);
}

// The smallest distance of the shape (in its emitter's box) along the rays
// through the pixel's corners, centre and edge midpoints.
float TreeRayDistance(const TreeShape& shape, int x, int y)
{
    const float aspect = float(kTreeWidth) / float(kTreeHeight);
    float best = 1e9f;
    for (float ox : {0.0f, 0.5f, 1.0f})
        for (float oy : {0.0f, 0.5f, 1.0f}) {
            const float nx = (float(x) + ox) / float(kTreeWidth) * 2.0f - 1.0f;
            const float ny = 1.0f - (float(y) + oy) / float(kTreeHeight) * 2.0f;
            for (float z = -1.0f; z <= 1.0f; z += 0.005f) {
                const float depth = kTreeDistance + z;
                const TreeVec p = {nx * aspect * depth / kTreeZoom - shape.x, ny * depth / kTreeZoom - shape.y, z};
                best = std::min(best, shape.sdf(p));
            }
        }
    return best;
}

// The own child's shape spans about 4 pixels around its projected centre,
// the others keep more than 8 pixels away from it.
const TreeShape& TreeShapeAt(const std::vector<TreeShape>& shapes, int x, int y)
{
    float cx = 0, cy = 0;
    TreeProject({shapes[4].x, shapes[4].y, 0.0f}, cx, cy);
    if (std::fabs(float(x) + 0.5f - cx) <= 6.0f && std::fabs(float(y) + 0.5f - cy) <= 6.0f) return shapes[4];
    const bool right = x >= kTreeWidth / 2, bottom = y >= kTreeHeight / 2;
    return shapes[size_t(bottom ? 2 : 0) + size_t(right ? 1 : 0)];
}

bool TreeLit(const PlayedFrame& frame, const TreeShape& shape, const TreeVec& point)
{
    float px = 0, py = 0;
    TreeProject({point[0] + shape.x, point[1] + shape.y, point[2]}, px, py);
    const Rgb c = frame.At(int(px), int(py));
    return c.r >= 0 && !RgbNear(c, Rgb{255, 0, 255}, 0);
}

std::string PlayTrees(const TempFolder& folder, const char* name, const std::string& document, int frame,
                      std::string& output)
{
    return PlayFilesToFrame(folder, name, {{"Tessarine.script", document}}, frame, output, " +width 128 +height 128");
}

TEST(PlayerProceduralTreeGpuTest, ShapesOfLinkedTreesAreFilledWithParticles)
{
    NoDisplay noDisplay;
    TempFolder folder;
    std::string output;
    const std::string png = PlayTrees(folder, "trees", ReadPlayerData("meshing/procedural-trees.script"), 3, output);
    ASSERT_FALSE(png.empty()) << output;
    for (const char* word : {"WARNING", "ERROR", "ASSERT", "error"}) EXPECT_EQ(output.find(word), std::string::npos) << output;
    const PlayedFrame frame = ReadPlayedFrame(png);
    ASSERT_EQ(frame.width, kTreeWidth);
    ASSERT_EQ(frame.height, kTreeHeight);

    const std::vector<TreeShape> shapes = TreeShapes();
    int litCount[5] = {0, 0, 0, 0, 0};
    for (const auto& [x, y] : CoveredPixels(png)) {
        const TreeShape& shape = TreeShapeAt(shapes, x, y);
        ++litCount[&shape - shapes.data()];
        EXPECT_LE(TreeRayDistance(shape, x, y), kTreeTolerance) << shape.name << ": a dot off the shape at " << x << ","
                                                               << y;
    }
    for (const TreeShape& shape : shapes) {
        SCOPED_TRACE(shape.name);
        for (const TreeVec& p : shape.inside)
            EXPECT_TRUE(TreeLit(frame, shape, p)) << "inside point " << p[0] << "," << p[1] << "," << p[2];
    }
    // The noise takes a visible part of the sphere away but leaves most of
    // it: against the plain sphere of the same radius.
    EXPECT_GT(litCount[0], 100) << "the sphere is drawn";
    EXPECT_LT(litCount[3], litCount[0] * 9 / 10) << "the fractal carves the sphere";
    EXPECT_GT(litCount[3], litCount[0] * 3 / 10) << "the fractal leaves part of the sphere";
}

TEST(PlayerProceduralTreeGpuTest, BrokenCustomCsgCodeIsReportedOnceAndPlayContinues)
{
    NoDisplay noDisplay;
    TempFolder folder;
    const std::string document = ReadPlayerData("meshing/procedural-trees.script");
    const std::string subtract = "<PRP name=\"CSG Mode\" propertyType=\"1\" numChannels=\"1\" value=\"3\"/>";
    ASSERT_NE(document.find(subtract), std::string::npos);
    const std::string broken = Replace(document, subtract,
                                       "<PRP name=\"CSG Mode\" propertyType=\"1\" numChannels=\"1\" value=\"6\"/>\n"
                                       "<PRP name=\"Custom CSG Code\" propertyType=\"0\" numChannels=\"1\" "
                                       "value=\"sdf = not valid code;\"/>");
    std::string output;
    const std::string png = PlayTrees(folder, "broken", broken, 5, output);
    ASSERT_FALSE(png.empty()) << "the player exits 0 with its frame\n" << output;
    // The message once, though five frames are played.
    const std::string create = "Shader.Create";
    const size_t first = output.find(create);
    ASSERT_NE(first, std::string::npos) << output;
    EXPECT_EQ(output.find(create, first + 1), std::string::npos) << output;
    EXPECT_NE(output.find("error:"), std::string::npos) << "the compiler's message\n" << output;

    // The broken tree emits nothing; the others draw.
    const std::vector<TreeShape> shapes = TreeShapes();
    int litCount[5] = {0, 0, 0, 0, 0};
    for (const auto& [x, y] : CoveredPixels(png)) ++litCount[&TreeShapeAt(shapes, x, y) - shapes.data()];
    EXPECT_EQ(litCount[2], 0);
    for (int i : {0, 1, 3, 4}) EXPECT_GT(litCount[i], 20) << shapes[size_t(i)].name;
}

} // namespace
