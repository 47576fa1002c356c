// "Spline Emitter" in played documents: below a "Particle Root" of 64
// particles, a spline emitter bears particles along a spline through two
// nulls at (-2, -1, 0) and (2, 1, 0); a "Point Renderer" draws each as one
// white pixel over the magenta background. The root's camera looks 10
// units down Z (zoom 3.2). ImageMagick reads the frame: with radius 0 the
// dots lie on the projected segment and spread along it; with radius 1
// they lie off the curve, no further than one unit's projection.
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

constexpr int kSplineDotsWidth = 128, kSplineDotsHeight = 72; // the player's 16:9 frame of a 128-wide request
constexpr float kSplineDotsZoom = 3.2f, kSplineDotsDistance = 10.0f;

void SplineDotsProject(float x, float y, float& px, float& py)
{
    const float aspect = float(kSplineDotsWidth) / float(kSplineDotsHeight);
    px = (x * kSplineDotsZoom / (kSplineDotsDistance * aspect) + 1.0f) * 0.5f * float(kSplineDotsWidth);
    py = (1.0f - y * kSplineDotsZoom / kSplineDotsDistance) * 0.5f * float(kSplineDotsHeight);
}

// Pixel distance from a lit pixel's centre to the projected segment from
// (-2, -1) to (2, 1).
float SplineDotsMiss(int x, int y)
{
    float ax = 0, ay = 0, bx = 0, by = 0;
    SplineDotsProject(-2.0f, -1.0f, ax, ay);
    SplineDotsProject(2.0f, 1.0f, bx, by);
    const float cx = float(x) + 0.5f - ax, cy = float(y) + 0.5f - ay;
    const float dx = bx - ax, dy = by - ay;
    const float t = std::clamp((cx * dx + cy * dy) / (dx * dx + dy * dy), 0.0f, 1.0f);
    return std::hypot(cx - t * dx, cy - t * dy);
}

class PlayerSplineEmitterPeerGpuTest : public ::testing::Test {
protected:
    std::string Play(const std::string& name, const char* radius)
    {
        const std::string document = ReplaceAll(ReadPlayerData("spline-emitter-line.script"), "@RADIUS@", radius);
        return PlayFilesToFrame(m_folder, name, {{"Tessarine.script", document}}, 4, m_output,
                                " +width " + std::to_string(kSplineDotsWidth) + " +height " +
                                    std::to_string(kSplineDotsWidth));
    }

    NoDisplay m_noDisplay;
    TempFolder m_folder;
    std::string m_output;
};

TEST_F(PlayerSplineEmitterPeerGpuTest, BirthsLieOnTheCurveOrOneRadiusOffIt)
{
    // One world unit in the plane z = 0 spans this many pixels; a radius
    // that leans towards or away from the camera (|z| <= 1) projects no
    // larger than 10/9 of it.
    float unitX = 0, unitY = 0, originX = 0, originY = 0;
    SplineDotsProject(1.0f, 0.0f, unitX, unitY);
    SplineDotsProject(0.0f, 0.0f, originX, originY);
    const float unit = unitX - originX;
    const struct {
        const char* m_radius;
        float m_nearest, m_furthest; // pixel distance from the projected curve
    } cases[] = {{"0", 0.0f, 1.5f}, {"1", 3.0f, unit * 10.0f / 9.0f + 1.5f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.m_radius);
        const std::string png = Play(std::string("radius-") + c.m_radius, c.m_radius);
        ASSERT_FALSE(png.empty()) << m_output;
        const auto lit = CoveredPixels(png);
        ASSERT_GT(lit.size(), 20u) << m_output;
        int left = kSplineDotsWidth, right = 0;
        for (const auto& [x, y] : lit) {
            const float miss = SplineDotsMiss(x, y);
            EXPECT_GE(miss, c.m_nearest) << x << "," << y;
            EXPECT_LE(miss, c.m_furthest) << x << "," << y;
            left = std::min(left, x);
            right = std::max(right, x);
        }
        EXPECT_GT(float(right - left), 0.7f * 4.0f * unit) << "spread along the whole curve";
    }
}

} // namespace
