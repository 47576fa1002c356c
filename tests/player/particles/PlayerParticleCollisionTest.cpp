// A "Ray Collision Affector" in a played document: below a "Particle Root"
// of 64 particles (deterministic), a 3D grid "Primitive Emitter" places 8
// particles on the corners of a cube of half-size 1.5 and a directional
// "Velocity Affector" pushes them down; an invisible object, a square of
// 8 x 8 units lying flat two units below the centre (an OBJ file written
// here), is linked to the collision affector's "Object Node". The dots come
// to rest on the square, one particle radius (0.05) above it: the frame no
// longer changes, and every dot lies in the band where the square's
// surface projects. Without the link they fall out of the frame. The
// root's camera looks 10 units down Z (zoom 3.2); ImageMagick reads the
// frames.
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
constexpr const char* kCollisionFloor = "v -4 0 -4\nv 4 0 -4\nv 4 0 4\nv -4 0 4\nf 1 2 3 4\n";

// The frame row where a point of the resting height lands at a depth.
float CollisionRow(float depth)
{
    return (1.0f - kCollisionRestY * kCollisionZoom / depth) * 0.5f * float(kCollisionHeight);
}

class PlayerParticleCollisionPeerGpuTest : public ::testing::Test {
protected:
    std::string Play(const std::string& name, bool linked, const std::string& props, int frame,
                     const std::string& radius = "0.05", const std::string& amount = "6")
    {
        std::string document = ReadPlayerData("particle-ray-collision.script");
        document = ReplaceAll(document, "\"Point Collision Radius\" propertyType=\"1\" numChannels=\"1\" value=\"0.05\"",
                              "\"Point Collision Radius\" propertyType=\"1\" numChannels=\"1\" value=\"" + radius + "\"");
        document = ReplaceAll(document, "@AMOUNT@", amount);
        document = ReplaceAll(document, "@PITCH@", "90");
        document = ReplaceAll(document, "@LINK@", linked ? kCollisionLink : "");
        document = ReplaceAll(document, "@PROPS@\n", props);
        return PlayFilesToFrame(m_folder, name, {{"Tessarine.script", document}, {"floor.obj", kCollisionFloor}},
                                frame, m_output,
                                " +width " + std::to_string(kCollisionWidth) + " +height " +
                                    std::to_string(kCollisionWidth));
    }

    NoDisplay m_noDisplay;
    TempFolder m_folder;
    std::string m_output;
};

TEST_F(PlayerParticleCollisionPeerGpuTest, DotsComeToRestOnThePlane)
{
    const std::string earlier = Play("resting-30", true, "", 30);
    ASSERT_FALSE(earlier.empty()) << m_output;
    const std::string png = Play("resting-36", true, "", 36);
    ASSERT_FALSE(png.empty()) << m_output;
    EXPECT_EQ(m_output.find("ERROR"), std::string::npos) << m_output;
    const auto lit = CoveredPixels(png);
    EXPECT_EQ(lit.size(), 8u) << "one pixel a particle, all eight on the frame";
    EXPECT_EQ(CoveredPixels(earlier), lit) << "at rest: nothing moves any more";
    // On the square (depths 6 to 14), one radius above it.
    for (const auto& [x, y] : lit) {
        EXPECT_GE(float(y) + 0.5f, CollisionRow(14.0f)) << x;
        EXPECT_LE(float(y) + 0.5f, CollisionRow(6.0f)) << x;
    }
}

TEST_F(PlayerParticleCollisionPeerGpuTest, WithoutTheObjectTheDotsFallOutOfTheFrame)
{
    const std::string png = Play("falling", false, "", 36);
    ASSERT_FALSE(png.empty()) << m_output;
    EXPECT_TRUE(CoveredPixels(png).empty()) << "nothing holds them";
}

TEST_F(PlayerParticleCollisionPeerGpuTest, OutOfRangePropertiesLoadWithoutACrash)
{
    const std::string props = "\t\t\t\t\t\t<PRP name=\"Flip Normals\" propertyType=\"1\" numChannels=\"1\" value=\"7\"/>\n"
                              "\t\t\t\t\t\t<PRP name=\"Dynamic Collision Objects\" propertyType=\"1\" numChannels=\"1\" "
                              "value=\"-3\"/>\n";
    const std::string png = Play("odd", true, props, 4, "-4", "1e30");
    ASSERT_FALSE(png.empty()) << m_output;
}

} // namespace
