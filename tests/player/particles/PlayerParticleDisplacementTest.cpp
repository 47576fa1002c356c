// Particle displacement nodes and the particle modulator in a played
// document: below a "Particle Root" of 64 particles (deterministic), a 3D
// grid "Primitive Emitter" puts 8 particles on the corners of a cube of
// half-size 1.5, drawn as single-pixel dots by a "Point Renderer" (the
// camera 10 units back, zoom 3.2). Beside them: a directional "Velocity
// Affector" whose amount a spherical "Modulator" of an all-black "Colour
// Ramp" scales, a "Displace To Shape" onto the unit sphere around its
// position, and an "Image Displacement" adding the luminance of an
// all-white ramp along z, its "Blend Amount" keyed from 0 to a half over
// the first six frames (key times in hundredths of a second). ImageMagick
// reads the frame: the dots must lie where the moved grid points project.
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

constexpr int kShiftWidth = 128, kShiftHeight = 72; // the player's 16:9 frame of a 128-wide request
constexpr float kShiftZoom = 3.2f, kShiftDistance = 10.0f;

using ShiftPoint = std::array<float, 3>;

std::vector<ShiftPoint> ShiftGrid()
{
    std::vector<ShiftPoint> grid;
    for (float z : {-1.5f, 1.5f})
        for (float y : {-1.5f, 1.5f})
            for (float x : {-1.5f, 1.5f}) grid.push_back({x, y, z});
    return grid;
}

// The largest distance from a point, projected, to the nearest lit pixel
// centre.
float ShiftWorstMiss(const std::vector<std::pair<int, int>>& lit, const std::vector<ShiftPoint>& points)
{
    const float aspect = float(kShiftWidth) / float(kShiftHeight);
    float worst = 0.0f;
    for (const ShiftPoint& p : points) {
        const float depth = kShiftDistance + p[2];
        const float px = (p[0] * kShiftZoom / (depth * aspect) + 1.0f) * 0.5f * float(kShiftWidth);
        const float py = (1.0f - p[1] * kShiftZoom / depth) * 0.5f * float(kShiftHeight);
        float best = 1e9f;
        for (const auto& [x, y] : lit) best = std::min(best, std::hypot(float(x) + 0.5f - px, float(y) + 0.5f - py));
        worst = std::max(worst, best);
    }
    return worst;
}

class PlayerParticleDisplacementPeerGpuTest : public ::testing::Test {
protected:
    NoDisplay m_noDisplay;
    TempFolder m_folder;
};

TEST_F(PlayerParticleDisplacementPeerGpuTest, DotsLieWhereTheDisplacementNodesPutThem)
{
    std::vector<ShiftPoint> onSphere, lifted, grid = ShiftGrid();
    for (const ShiftPoint& g : grid) {
        onSphere.push_back({1.0f + std::cos(g[1]) * std::sin(g[0]), std::sin(g[1]), std::cos(g[1]) * std::cos(g[0])});
        lifted.push_back({g[0], g[1], g[2] + 0.5f * 0.9999f});
    }
    struct Case {
        const char* name;
        const char* amount;         // the velocity affector's push
        const char* modulatorBlend; // the black image's strength
        const char* shapeBlend;
        const char* imageBlend;                  // the white image's strength, keyed when "keyed"
        const std::vector<ShiftPoint>* expected; // null: not on the grid
    };
    const Case cases[] = {
            {"still", "0", "1", "0", "0", &grid},
            {"push stopped by the black modulator", "3", "1", "0", "0", &grid},
            {"push without the modulator", "3", "0", "0", "0", nullptr},
            {"onto the sphere", "0", "1", "1", "0", &onSphere},
            {"lifted halfway by the white image", "0", "1", "0", "keyed", &lifted},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string document = ReadPlayerData("particle-displacement-grid.script");
        document = ReplaceAll(document, "@AMOUNT@", c.amount);
        document = ReplaceAll(document, "@MODULATORBLEND@", c.modulatorBlend);
        document = ReplaceAll(document, "@SHAPEX@", "1");
        document = ReplaceAll(document, "@SHAPEBLEND@", c.shapeBlend);
        if (std::string(c.imageBlend) == "keyed")
            document =
                    ReplaceAll(document, "value=\"@IMAGEBLEND@\"/>",
                               "value=\"0\"><Keyframe pre=\"1\" post=\"1\"><Key time=\"0\" value=\"0\" interp=\"3\"/>"
                               "<Key time=\"24\" value=\"0.5\" interp=\"3\"/></Keyframe></PRP>");
        document = ReplaceAll(document, "@IMAGEBLEND@", c.imageBlend);
        std::string output;
        const std::string png =
                PlayFilesToFrame(m_folder, c.name, {{"Tessarine.script", document}}, 12, output,
                                 " +width " + std::to_string(kShiftWidth) + " +height " + std::to_string(kShiftWidth));
        ASSERT_FALSE(png.empty()) << output;
        EXPECT_EQ(output.find("ERROR"), std::string::npos) << output;
        const auto lit = CoveredPixels(png);
        ASSERT_GE(lit.size(), 4u) << output;
        ASSERT_LE(lit.size(), 8u) << output;
        if (c.expected) EXPECT_LT(ShiftWorstMiss(lit, *c.expected), 1.0f);
        else EXPECT_GT(ShiftWorstMiss(lit, grid), 3.0f) << "the push moved the dots";
    }
}

} // namespace
