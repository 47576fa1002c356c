// A "Ray Collision Affector" in a played document: below a "Particle Root"
// of 64 particles (deterministic), a 3D grid "Primitive Emitter" places 8
// particles on the corners of a cube of half-size 1.5 and a directional
// "Velocity Affector" pushes them down; a "Shape 3D" plane of 8 x 8 units,
// turned flat two units below the centre (seen edge on, so it covers no
// pixel), is linked to the collision affector's "Object Node". The dots
// come to rest on the plane, one particle radius (0.05) above it, where the
// grid's corners project; without the link they fall on past it. The
// root's camera looks 10 units down Z (zoom 3.2); ImageMagick reads the
// frame.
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

constexpr int kCollisionWidth = 128, kCollisionHeight = 72; // the player's 16:9 frame of a 128-wide request
constexpr float kCollisionZoom = 3.2f, kCollisionDistance = 10.0f;
constexpr float kCollisionRestY = -2.0f + 0.05f;
constexpr const char* kCollisionLink =
    "\t\t\t\t<InputLinks>\n\t\t\t\t\t<InputLink guid=\"c0a11d3e-2b4f-4a6c-8d9e-0f1a2b3c4d57\" "
    "nodeInputName=\"Out\" inputName=\"Object Node\"/>\n\t\t\t\t</InputLinks>";

// The largest distance from a grid corner at height y, projected, to the
// nearest lit pixel centre.
float CollisionWorstMiss(const std::vector<std::pair<int, int>>& lit, float y)
{
    const float aspect = float(kCollisionWidth) / float(kCollisionHeight);
    float worst = 0.0f;
    for (float z : {-1.5f, 1.5f})
        for (float x : {-1.5f, 1.5f}) {
            const float depth = kCollisionDistance + z;
            const float px = (x * kCollisionZoom / (depth * aspect) + 1.0f) * 0.5f * float(kCollisionWidth);
            const float py = (1.0f - y * kCollisionZoom / depth) * 0.5f * float(kCollisionHeight);
            float best = 1e9f;
            for (const auto& [lx, ly] : lit)
                best = std::min(best, std::hypot(float(lx) + 0.5f - px, float(ly) + 0.5f - py));
            worst = std::max(worst, best);
        }
    return worst;
}

class PlayerParticleCollisionPeerGpuTest : public ::testing::Test {
protected:
    std::string Play(const std::string& name, bool linked, const std::string& props)
    {
        std::string document = ReadPlayerData("particle-ray-collision.script");
        document = ReplaceAll(document, "@AMOUNT@", "6");
        document = ReplaceAll(document, "@PITCH@", "-90");
        document = ReplaceAll(document, "@LINK@", linked ? kCollisionLink : "");
        document = ReplaceAll(document, "@PROPS@", props);
        return PlayFilesToFrame(m_folder, name, {{"Tessarine.script", document}}, 16, m_output,
                                " +width " + std::to_string(kCollisionWidth) + " +height " +
                                    std::to_string(kCollisionWidth));
    }

    NoDisplay m_noDisplay;
    TempFolder m_folder;
    std::string m_output;
};

TEST_F(PlayerParticleCollisionPeerGpuTest, DotsComeToRestOnThePlane)
{
    const std::string png = Play("resting", true, "");
    ASSERT_FALSE(png.empty()) << m_output;
    EXPECT_EQ(m_output.find("ERROR"), std::string::npos) << m_output;
    const auto lit = CoveredPixels(png);
    EXPECT_GE(lit.size(), 4u) << m_output;
    EXPECT_LE(lit.size(), 8u) << "one pixel a particle, nothing else";
    EXPECT_LT(CollisionWorstMiss(lit, kCollisionRestY), 1.0f) << "every corner rests on the plane";
}

TEST_F(PlayerParticleCollisionPeerGpuTest, WithoutTheObjectTheDotsFallPastThePlane)
{
    const std::string png = Play("falling", false, "");
    ASSERT_FALSE(png.empty()) << m_output;
    const auto lit = CoveredPixels(png);
    for (const auto& [x, y] : lit) {
        const float yPlane = (1.0f + 2.0f * kCollisionZoom / (kCollisionDistance + 1.5f)) * 0.5f * kCollisionHeight;
        EXPECT_GT(float(y), yPlane) << "below where the plane would hold it";
    }
}

TEST_F(PlayerParticleCollisionPeerGpuTest, OutOfRangePropertiesLoadWithoutACrash)
{
    const std::string props = "\t\t\t\t\t\t<PRP name=\"Flip Normals\" propertyType=\"1\" numChannels=\"1\" value=\"7\"/>\n"
                              "\t\t\t\t\t\t<PRP name=\"Dynamic Collision Objects\" propertyType=\"1\" numChannels=\"1\" "
                              "value=\"-3\"/>\n";
    std::string document = ReadPlayerData("particle-ray-collision.script");
    document = ReplaceAll(document, "value=\"0.05\"", "value=\"-4\"");
    document = ReplaceAll(document, "@AMOUNT@", "1e30");
    document = ReplaceAll(document, "@PITCH@", "-90");
    document = ReplaceAll(document, "@LINK@", kCollisionLink);
    document = ReplaceAll(document, "@PROPS@", props);
    const std::string png = PlayFilesToFrame(m_folder, "odd", {{"Tessarine.script", document}}, 4, m_output,
                                             " +width " + std::to_string(kCollisionWidth) + " +height " +
                                                 std::to_string(kCollisionWidth));
    ASSERT_FALSE(png.empty()) << m_output;
}

} // namespace
