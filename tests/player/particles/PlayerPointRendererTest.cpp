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
#include <functional>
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
        if (m_transform) document = m_transform(document);
        return PlayFilesToFrame(m_folder, name, {{"Tessarine.script", document}}, frame, m_output,
                                " +width " + std::to_string(kDotsWidth) + " +height " + std::to_string(kDotsWidth));
    }

    NoDisplay m_noDisplay;
    TempFolder m_folder;
    std::string m_output;
    // Applied to the document after its placeholders, when set.
    std::function<std::string(std::string)> m_transform;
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

// The renderer below the emitter draws that emitter's particles only, from
// the system's list of them by emitter; the grid emitter is the system's
// only one, so the update lists its particles itself and leaves out the
// pass that lists the others'. Still and pushed, the dots are where the
// renderer beside the emitter puts them.
TEST_F(PlayerPointRendererPeerGpuTest, ARendererBelowItsEmitterDrawsItsListedParticles)
{
    const std::string rendererLink = "\t\t\t\t\t<ChildLink guid=\"5e2b9a41-7c3d-4e8f-9a10-2b3c4d5e6f75\" subNodeId=\"\"/>\n";
    for (const char* amount : {"0", "3"}) {
        SCOPED_TRACE(amount);
        const std::string name = std::string("amount-") + amount;
        const std::string beside = Play(name + "-beside", amount, "0", "1", 12);
        m_transform = [&](std::string document) {
            document = ReplaceAll(document, rendererLink, "");
            const std::string emitterEnd = "\t\t\t\t</PropertyManager>\n\t\t\t</Effect>\n\t\t\t<Effect "
                                           "classId=\"959E701E-C589-49E9-A339-920E46F0B14C\"";
            EXPECT_NE(document.find(emitterEnd), std::string::npos);
            return ReplaceAll(document, emitterEnd,
                              "\t\t\t\t</PropertyManager>\n\t\t\t\t<CLS>\n\t" + rendererLink +
                                  "\t\t\t\t</CLS>\n\t\t\t</Effect>\n\t\t\t<Effect "
                                  "classId=\"959E701E-C589-49E9-A339-920E46F0B14C\"");
        };
        const std::string below = Play(name + "-below", amount, "0", "1", 12);
        m_transform = nullptr;
        ASSERT_FALSE(beside.empty()) << m_output;
        ASSERT_FALSE(below.empty()) << m_output;
        EXPECT_EQ(m_output.find("ERROR"), std::string::npos) << m_output;
        const auto besideDots = CoveredPixels(beside), belowDots = CoveredPixels(below);
        EXPECT_EQ(belowDots.size(), 8u) << "one pixel a particle\n" << m_output;
        EXPECT_EQ(belowDots, besideDots);
    }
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
