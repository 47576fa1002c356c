// "Point Renderer" in played documents: below a "Particle Root" of 64
// particles (deterministic), a 3D grid "Primitive Emitter" places 8
// particles on the corners of a cube of half-size 1.5 and a directional
// "Velocity Affector" pushes them all alike; the renderer draws them as
// single-pixel points (or sprites) over the magenta background. The root's
// camera looks 10 units down Z (zoom 3.2). ImageMagick reads the frame: the
// dots must lie where the grid points project, and, pushed, where the
// grid points moved by one common displacement project.
#include "PlayerTestSupport.h"

#include "support/NoDisplay.h"
#include "support/Shell.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>
#include <vector>

using namespace TessTest;

namespace {

constexpr int kDotsWidth = 128, kDotsHeight = 72; // the player's 16:9 frame of a 128-wide request
constexpr float kDotsZoom = 3.2f, kDotsDistance = 10.0f;

struct DotsPoint {
    float x, y, z;
};

// Where a point lands in the frame, in pixels.
void DotsProject(const DotsPoint& p, float& px, float& py)
{
    const float aspect = float(kDotsWidth) / float(kDotsHeight);
    const float depth = kDotsDistance + p.z;
    px = (p.x * kDotsZoom / (depth * aspect) + 1.0f) * 0.5f * float(kDotsWidth);
    py = (1.0f - p.y * kDotsZoom / depth) * 0.5f * float(kDotsHeight);
}

std::vector<DotsPoint> DotsGrid()
{
    std::vector<DotsPoint> grid;
    for (float z : {-1.5f, 1.5f})
        for (float y : {-1.5f, 1.5f})
            for (float x : {-1.5f, 1.5f}) grid.push_back({x, y, z});
    return grid;
}

// The largest distance from a grid point moved by d, projected, to the
// nearest lit pixel centre.
float DotsWorstMiss(const std::vector<std::pair<int, int>>& lit, const DotsPoint& d)
{
    float worst = 0.0f;
    for (const DotsPoint& g : DotsGrid()) {
        float px = 0, py = 0;
        DotsProject({g.x + d.x, g.y + d.y, g.z + d.z}, px, py);
        float best = 1e9f;
        for (const auto& [x, y] : lit) best = std::min(best, std::hypot(float(x) + 0.5f - px, float(y) + 0.5f - py));
        worst = std::max(worst, best);
    }
    return worst;
}

class PlayerPointRendererPeerGpuTest : public ::testing::Test {
protected:
    std::string Play(const std::string& name, const std::string& amount, const std::string& geometry,
                     const std::string& framesX, int frame)
    {
        std::string document = ReadPlayerData("point-renderer-grid.script");
        document = ReplaceAll(document, "@AMOUNT@", amount);
        document = ReplaceAll(document, "@GEOMETRY@", geometry);
        document = ReplaceAll(document, "@SIZE@", geometry == "0" ? "1" : "40");
        document = ReplaceAll(document, "@FRAMESX@", framesX);
        document = ReplaceAll(document, "@BLEND@", "0");
        return PlayFilesToFrame(m_folder, name, {{"Tessarine.script", document}}, frame, m_output,
                                " +width " + std::to_string(kDotsWidth) + " +height " + std::to_string(kDotsWidth));
    }

    NoDisplay m_noDisplay;
    TempFolder m_folder;
    std::string m_output;
};

TEST_F(PlayerPointRendererPeerGpuTest, DotsLieWhereTheGridPointsProject)
{
    const std::string png = Play("still", "0", "0", "1", 8);
    ASSERT_FALSE(png.empty()) << m_output;
    const auto lit = CoveredPixels(png);
    EXPECT_EQ(lit.size(), 8u) << "one pixel a particle";
    for (const FramePixel& p : ReadFramePixels(png)) {
        if (!RgbNear(p.colour, {255, 0, 255}, 0)) {
            EXPECT_TRUE(RgbNear(p.colour, {255, 255, 255}, 2)) << "white dots";
        }
    }
    EXPECT_LT(DotsWorstMiss(lit, {0, 0, 0}), 1.0f);
}

TEST_F(PlayerPointRendererPeerGpuTest, PushedDotsLieWhereOneCommonDisplacementProjects)
{
    const std::string png = Play("pushed", "3", "0", "1", 12);
    ASSERT_FALSE(png.empty()) << m_output;
    const auto lit = CoveredPixels(png);
    ASSERT_EQ(lit.size(), 8u) << m_output;
    // The displacement that best explains the dots, found by a shrinking
    // pattern search from rest.
    DotsPoint d{0, 0, 0};
    float miss = DotsWorstMiss(lit, d);
    for (float step = 0.5f; step > 1e-3f;) {
        bool moved = false;
        for (int axis = 0; axis < 3; ++axis)
            for (float sign : {-1.0f, 1.0f}) {
                DotsPoint t = d;
                (axis == 0 ? t.x : axis == 1 ? t.y : t.z) += sign * step;
                const float m = DotsWorstMiss(lit, t);
                if (m < miss) {
                    miss = m;
                    d = t;
                    moved = true;
                }
            }
        if (!moved) step *= 0.5f;
    }
    EXPECT_LT(miss, 1.0f) << "every dot where the common displacement puts its particle";
    EXPECT_GT(std::hypot(d.x, d.y, d.z), 0.3f) << "the particles moved";
    EXPECT_GT(DotsWorstMiss(lit, {0, 0, 0}), 3.0f) << "not where they started";
}

TEST_F(PlayerPointRendererPeerGpuTest, ASheetOfNoColumnsLoadsLogsAndStillDrawsSprites)
{
    const std::string png = Play("no-columns", "0", "1", "-3", 6);
    ASSERT_FALSE(png.empty()) << m_output;
    EXPECT_NE(m_output.find("\"Num Frames X\" -3"), std::string::npos) << m_output;
    const CoveredArea area = CoveredCentre(png);
    EXPECT_GT(area.count, 8 * 20) << "eight sprites of several pixels";
    EXPECT_NEAR(area.x, 0.5f * float(kDotsWidth), 1.5f);
    EXPECT_NEAR(area.y, 0.5f * float(kDotsHeight), 1.5f);
}

} // namespace
