// Collision affectors in a played document: below a "Particle Root" of 64
// particles (deterministic), a 3D grid "Primitive Emitter" places 8
// particles on the corners of a cube of half-size 1.5, a directional
// "Velocity Affector" may push them down, and an invisible object, a slab
// of 8 x 0.5 x 8 units whose top lies two units below the centre (an OBJ
// file written here), is linked to the affector under test. With a "Ray
// Collision Affector" the pushed dots come to rest on the slab, one
// particle radius (0.05) above its top: the frame no longer changes, and
// every dot lies in the band where the top projects; without the
// link they fall out of the frame. A "Mesh Attractor" pulls the unpushed
// dots straight down onto the slab, where the grid's corners moved to its
// top project (an upper and a lower corner meet there). An "Object Distance
// Field Affector" in attractor mode draws them onto the slab through its
// distance volume (32 voxels a side over 8.6 units), to within a voxel or
// two of its top. An "Object Collision Affector" (its own triangle octree
// over the slab) holds the pushed dots on the slab too; they live 5 s, as
// it leaves out the first 0.5 % of a particle's life. With a "Particle
// Event" of "Light Hit Triangles" linked, every hit halves the dot's colour
// (and adds it to the struck triangle's light cache): the resting dots fade
// out. The root's camera looks 10 units down Z (zoom 3.2);
// ImageMagick reads the frames.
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
constexpr const char* kRayCollisionClass = "1DFA28C2-6928-46e0-BE82-D6447FAF6903";
constexpr const char* kMeshAttractorClass = "665D77E6-FCC6-4E60-8E3E-F18639F880D9";
constexpr const char* kDistanceFieldClass = "ACC8B497-A1F4-4718-BD69-B91426A432D8";
constexpr const char* kObjectCollisionClass = "CDD822C3-479B-4cc1-929A-003E4519044B";

std::string CollisionLink(const char* input)
{
    return std::string("\t\t\t\t<InputLinks>\n\t\t\t\t\t<InputLink guid=\"c0a11d3e-2b4f-4a6c-8d9e-0f1a2b3c4d57\" "
                       "nodeInputName=\"Out\" inputName=\"")
           + input + "\"/>\n\t\t\t\t</InputLinks>";
}

std::string CollisionProperty(const std::string& name, const std::string& value)
{
    return "\t\t\t\t\t\t<PRP name=\"" + name + "\" propertyType=\"1\" numChannels=\"1\" value=\"" + value + "\"/>\n";
}

// The ray collision affector's settings: no bounce, both sides.
std::string CollisionRayProps(const std::string& radius = "0.05")
{
    return CollisionProperty("Collision Velocity Scale", "0") + CollisionProperty("Point Collision Radius", radius)
           + CollisionProperty("Double Sided", "1");
}
// A slab 8 x 0.5 x 8 whose top is at its origin.
constexpr const char* kCollisionFloor = "v -4 -0.5 -4\nv 4 -0.5 -4\nv 4 -0.5 4\nv -4 -0.5 4\n"
                                        "v -4 0 -4\nv 4 0 -4\nv 4 0 4\nv -4 0 4\n"
                                        "f 1 2 3 4\nf 8 7 6 5\nf 1 5 6 2\nf 2 6 7 3\nf 3 7 8 4\nf 4 8 5 1\n";

// The frame row where a point of the resting height lands at a depth.
float CollisionRow(float depth)
{
    return (1.0f - kCollisionRestY * kCollisionZoom / depth) * 0.5f * float(kCollisionHeight);
}

class PlayerParticleCollisionPeerGpuTest : public ::testing::Test {
protected:
    std::string Play(const std::string& name, const char* affector, const std::string& link, const std::string& props,
                     int frame, const std::string& amount = "6", const std::string& life = "100",
                     const std::string& extra = "")
    {
        std::string document = ReadPlayerData("particle-object-collisions.script");
        document = ReplaceAll(document, "@LIFE@", life);
        document = ReplaceAll(document, "@EXTRA@\n", extra);
        document = ReplaceAll(document, "@CLASS@", affector);
        document = ReplaceAll(document, "@AMOUNT@", amount);
        document = ReplaceAll(document, "@PITCH@", "90");
        document = ReplaceAll(document, "@LINK@", link);
        document = ReplaceAll(document, "@PROPS@\n", props);
        return PlayFilesToFrame(
                m_folder, name, {{"Tessarine.script", document}, {"floor.obj", kCollisionFloor}}, frame, m_output,
                " +width " + std::to_string(kCollisionWidth) + " +height " + std::to_string(kCollisionWidth));
    }

    NoDisplay m_noDisplay;
    TempFolder m_folder;
    std::string m_output;
};

TEST_F(PlayerParticleCollisionPeerGpuTest, DotsComeToRestOnTheSlab)
{
    const std::string link = CollisionLink("Object Node");
    const std::string earlier = Play("resting-30", kRayCollisionClass, link, CollisionRayProps(), 30);
    ASSERT_FALSE(earlier.empty()) << m_output;
    const std::string png = Play("resting-36", kRayCollisionClass, link, CollisionRayProps(), 36);
    ASSERT_FALSE(png.empty()) << m_output;
    EXPECT_EQ(m_output.find("ERROR"), std::string::npos) << m_output;
    const auto lit = CoveredPixels(png);
    EXPECT_EQ(lit.size(), 8u) << "one pixel a particle, all eight on the frame";
    EXPECT_EQ(CoveredPixels(earlier), lit) << "at rest: nothing moves any more";
    // On the slab's top (depths 6 to 14), one radius above it.
    for (const auto& [x, y] : lit) {
        EXPECT_GE(float(y) + 0.5f, CollisionRow(14.0f)) << x;
        EXPECT_LE(float(y) + 0.5f, CollisionRow(6.0f)) << x;
    }
}

TEST_F(PlayerParticleCollisionPeerGpuTest, WithoutTheObjectTheDotsFallOutOfTheFrame)
{
    const std::string png = Play("falling", kRayCollisionClass, "", CollisionRayProps(), 36);
    ASSERT_FALSE(png.empty()) << m_output;
    EXPECT_TRUE(CoveredPixels(png).empty()) << "nothing holds them";
}

TEST_F(PlayerParticleCollisionPeerGpuTest, AMeshAttractorPullsTheDotsOntoTheSlab)
{
    const std::string props = CollisionProperty("Velocity Scale", "8") + CollisionProperty("Radius", "10");
    const std::string png = Play("attracted", kMeshAttractorClass, CollisionLink("Object Nodes"), props, 36, "0");
    ASSERT_FALSE(png.empty()) << m_output;
    EXPECT_EQ(m_output.find("ERROR"), std::string::npos) << m_output;
    const auto lit = CoveredPixels(png);
    EXPECT_EQ(lit.size(), 4u) << "the upper and lower corners meet on the slab";
    const float aspect = float(kCollisionWidth) / float(kCollisionHeight);
    float worst = 0.0f;
    for (float z : {-1.5f, 1.5f})
        for (float x : {-1.5f, 1.5f}) {
            const float depth = kCollisionDistance + z;
            const float px = (x * kCollisionZoom / (depth * aspect) + 1.0f) * 0.5f * float(kCollisionWidth);
            const float py = (1.0f + 2.0f * kCollisionZoom / depth) * 0.5f * float(kCollisionHeight);
            float best = 1e9f;
            for (const auto& [lx, ly] : lit)
                best = std::min(best, std::hypot(float(lx) + 0.5f - px, float(ly) + 0.5f - py));
            worst = std::max(worst, best);
        }
    EXPECT_LT(worst, 1.0f) << "every corner moved straight down onto the slab";
}

TEST_F(PlayerParticleCollisionPeerGpuTest, ADistanceFieldAttractorDrawsTheDotsOntoTheSlab)
{
    const std::string props = CollisionProperty("Mode", "0") + CollisionProperty("Velocity Scale", "6")
                              + CollisionProperty("Radius", "10") + CollisionProperty("SDF Width", "32")
                              + CollisionProperty("SDF Height", "32") + CollisionProperty("SDF Depth", "32");
    const std::string png = Play("field", kDistanceFieldClass, CollisionLink("Object Nodes"), props, 24, "0");
    ASSERT_FALSE(png.empty()) << m_output;
    EXPECT_EQ(m_output.find("ERROR"), std::string::npos) << m_output;
    const auto lit = CoveredPixels(png);
    EXPECT_GE(lit.size(), 4u);
    // Heights -1.6 to -2.1 at depths 8.5 to 11.5; the upper corners started
    // at 1.5, far above that band.
    const auto row = [](float y, float depth) { return (1.0f - y * kCollisionZoom / depth) * 0.5f * kCollisionHeight; };
    for (const auto& [x, y] : lit) {
        EXPECT_GE(float(y) + 0.5f, row(-1.6f, 11.5f)) << x;
        EXPECT_LE(float(y) + 0.5f, row(-2.1f, 8.5f)) << x;
    }
}

TEST_F(PlayerParticleCollisionPeerGpuTest, AnObjectCollisionAffectorHoldsTheDotsOnTheSlab)
{
    const std::string props = CollisionProperty("Collision Velocity Scale", "0")
                              + CollisionProperty("Particle Collision Radius", "0.05")
                              + CollisionProperty("Dynamic Collision Objects", "0");
    const std::string link = CollisionLink("Object Nodes");
    const std::string earlier = Play("octree-30", kObjectCollisionClass, link, props, 30, "6", "5");
    ASSERT_FALSE(earlier.empty()) << m_output;
    const std::string png = Play("octree-36", kObjectCollisionClass, link, props, 36, "6", "5");
    ASSERT_FALSE(png.empty()) << m_output;
    EXPECT_EQ(m_output.find("ERROR"), std::string::npos) << m_output;
    const auto lit = CoveredPixels(png);
    EXPECT_GE(lit.size(), 6u) << "the dots stay on the frame";
    EXPECT_EQ(CoveredPixels(earlier), lit) << "at rest: nothing moves any more";
    const auto row = [](float y, float depth) { return (1.0f - y * kCollisionZoom / depth) * 0.5f * kCollisionHeight; };
    for (const auto& [x, y] : lit) {
        EXPECT_GE(float(y) + 0.5f, row(-1.5f, 11.5f)) << x;
        EXPECT_LE(float(y) + 0.5f, row(-2.1f, 6.0f)) << x;
    }
}

TEST_F(PlayerParticleCollisionPeerGpuTest, LightHitTrianglesFadesTheDotsThatRestOnTheSlab)
{
    const std::string props = CollisionProperty("Collision Velocity Scale", "0")
                              + CollisionProperty("Particle Collision Radius", "0.05")
                              + CollisionProperty("Dynamic Collision Objects", "0");
    const std::string link = "\t\t\t\t<InputLinks>\n"
                             "\t\t\t\t\t<InputLink guid=\"c0a11d3e-2b4f-4a6c-8d9e-0f1a2b3c4d57\" nodeInputName=\"Out\" "
                             "inputName=\"Object Nodes\"/>\n"
                             "\t\t\t\t\t<InputLink guid=\"c0a11d3e-2b4f-4a6c-8d9e-0f1a2b3c4d58\" nodeInputName=\"Out\" "
                             "inputName=\"Collision Event Nodes\"/>\n\t\t\t\t</InputLinks>";
    const std::string event = "\t\t\t<Effect classId=\"34D30C4C-B9A9-4762-8A51-22994D2F9D46\" name=\"Light\" "
                              "guid=\"c0a11d3e-2b4f-4a6c-8d9e-0f1a2b3c4d58\" rect=\"320 160 130 22\">\n"
                              "\t\t\t\t<Time><Segment start=\"0\" end=\"1000\"/></Time>\n"
                              "\t\t\t\t<PropertyManager><GRP name=\"Attributes\">\n"
                              + CollisionProperty("Cause Type", "0") + CollisionProperty("Event Type", "3")
                              + "\t\t\t\t</GRP></PropertyManager>\n\t\t\t</Effect>\n";
    const std::string png = Play("light", kObjectCollisionClass, link, props, 30, "6", "5", event);
    ASSERT_FALSE(png.empty()) << m_output;
    EXPECT_EQ(m_output.find("ERROR"), std::string::npos) << m_output;
    EXPECT_TRUE(CoveredPixels(png).empty()) << "the dots gave their light to the slab";
}

TEST_F(PlayerParticleCollisionPeerGpuTest, OutOfRangePropertiesLoadWithoutACrash)
{
    const std::string props = CollisionRayProps("-4") + CollisionProperty("Flip Normals", "7")
                              + CollisionProperty("Dynamic Collision Objects", "-3");
    const std::string png = Play("odd", kRayCollisionClass, CollisionLink("Object Node"), props, 2, "1e30");
    ASSERT_FALSE(png.empty()) << m_output;
    // Volume sides outside 16-256 are taken as 64, with a record each.
    const std::string sizes = CollisionProperty("Mode", "3") + CollisionProperty("SDF Width", "100000")
                              + CollisionProperty("SDF Height", "-8") + CollisionProperty("SDF Depth", "0");
    ASSERT_FALSE(Play("odd-field", kDistanceFieldClass, CollisionLink("Object Nodes"), sizes, 2).empty()) << m_output;
    EXPECT_NE(m_output.find("SDF Width 100000 is outside 16-256: 64 is used"), std::string::npos) << m_output;
    EXPECT_NE(m_output.find("SDF Height -8 is outside"), std::string::npos) << m_output;
}

} // namespace
