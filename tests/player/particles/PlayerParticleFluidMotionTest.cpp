// The flock, SPH and FLIP affectors moving particles in played documents:
// the shapes document (a deterministic "Particle Root" whose grid "Primitive
// Emitter" puts 8 particles on the corners of a cube, drawn as single-pixel
// dots over magenta by a "Point Renderer", the camera 10 units down Z at
// zoom 3.2) with the affector under test, and for the FLIP case a second
// affector under the system. ImageMagick reads the frame.
// - Flock: with no goal linked the goal is the affector's own origin, 3
//   units right of the cube's centre: every dot gathers there; with a
//   square object linked as the goal every dot settles on the square.
// - SPH: gravity pulls every dot down; in a cube 0.06 units wide the
//   pressure between neighbours spreads the dots apart, which a pressure
//   scale of 0 does not.
// - FLIP: in a cube 0.5 units wide, a "Velocity Affector" on the left
//   pushes only the left dots; the fluid, whose cells (1 unit) each hold
//   left and right dots, carries the push through to the right dots,
//   which stay at their corners with the solver stopped.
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

constexpr int kMotionWidth = 128, kMotionHeight = 72; // the player's 16:9 frame of a 128-wide request
constexpr float kMotionZoom = 3.2f, kMotionDistance = 10.0f;
constexpr const char* kMotionFlockClass = "90F03D36-A5AD-4e31-9804-0B22524BE12B";
constexpr const char* kMotionSPHClass = "504CC288-4FFB-442d-A58E-40DBDF66FD13";
constexpr const char* kMotionFlipClass = "3E39E1A4-B756-4f54-B74A-E6ECA8AC5C85";
constexpr const char* kMotionPushGuid = "a4f0c2d1-6b8e-4c3a-9d51-7e2f3a4b5c7a";

struct MotionDot {
    float x, y;
};

// A point's projection, in pixels.
MotionDot MotionProject(float x, float y, float z)
{
    const float aspect = float(kMotionWidth) / float(kMotionHeight), depth = kMotionDistance + z;
    return {(x * kMotionZoom / (depth * aspect) + 1.0f) * 0.5f * float(kMotionWidth),
            (1.0f - y * kMotionZoom / depth) * 0.5f * float(kMotionHeight)};
}

// The corners of the cube of the given half-size, projected.
std::vector<MotionDot> MotionCorners(float half)
{
    std::vector<MotionDot> dots;
    for (float z : {-half, half})
        for (float y : {-half, half})
            for (float x : {-half, half}) dots.push_back(MotionProject(x, y, z));
    return dots;
}

float MotionDistance(float x, float y, const MotionDot& d)
{
    return std::hypot(x - d.x, y - d.y);
}

std::string MotionProperty(const std::string& name, const std::string& value)
{
    return "\t\t\t\t\t\t<PRP name=\"" + name + "\" propertyType=\"1\" numChannels=\"1\" value=\"" + value + "\"/>\n";
}

class PlayerParticleFluidMotionPeerGpuTest : public ::testing::Test {
protected:
    // The lit pixels' centres of the played frame: the shapes document with
    // the affector (its position x, uniform scale and attributes), the
    // cube's half-size, and optionally a second affector in the system.
    std::vector<MotionDot> Play(const std::string& name, const std::string& classId, const std::string& x,
                                const std::string& scale, const std::string& attributes,
                                const std::string& half = "1.5", const std::string& second = "")
    {
        return PlayWith(name, classId, x, scale, attributes, half, second, "", "", "", {});
    }

    // The same with an extra node of the layer (a child of the root), links
    // of the affector's inputs, document resources and project files.
    std::vector<MotionDot> PlayWith(const std::string& name, const std::string& classId, const std::string& x,
                                    const std::string& scale, const std::string& attributes, const std::string& half,
                                    const std::string& second, const std::string& rootNode,
                                    const std::string& inputLinks, const std::string& resources,
                                    std::vector<std::pair<std::string, std::string>> files)
    {
        std::string document = ReadPlayerData("particle-affector-shapes.script");
        document = ReplaceAll(document, "@CLASSID@", classId);
        document = ReplaceAll(document, "@X@", x);
        document = ReplaceAll(document, "@SCALE@", scale);
        document = ReplaceAll(document, "@ATTRIBUTES@", attributes);
        document = ReplaceAll(document, "@GEOMETRY@", "0");
        document = ReplaceAll(document, "@SIZE@", "1");
        // The extra node hangs below the scene's root.
        const size_t guidAt = rootNode.find("guid=\"");
        document = ReplaceAll(document, "@ROOTCHILDREN@",
                              guidAt == std::string::npos
                                  ? ""
                                  : "\t\t\t\t\t<ChildLink " + rootNode.substr(guidAt, 43) + " subNodeId=\"\"/>");
        document = ReplaceAll(document, "@INPUTLINKS@", inputLinks);
        document = Replace(document, "\t</Settings>\n", "\t</Settings>\n" + resources);
        document = Replace(document, "<PRP name=\"Size\" propertyType=\"1\" numChannels=\"1\" value=\"1.5\"/>",
                           "<PRP name=\"Size\" propertyType=\"1\" numChannels=\"1\" value=\"" + half + "\"/>");
        if (!second.empty()) {
            const std::string dots = "<ChildLink guid=\"a4f0c2d1-6b8e-4c3a-9d51-7e2f3a4b5c65\" subNodeId=\"\"/>";
            document = Replace(document, dots,
                               dots + "\n\t\t\t\t\t<ChildLink guid=\"" + kMotionPushGuid + "\" subNodeId=\"\"/>");
        }
        document = ReplaceAll(document, "@EXTRA@", second + rootNode);
        files.emplace_back("Tessarine.script", document);
        const std::string png = PlayFilesToFrame(m_folder, name, files, 12, m_output,
                                                 " +width " + std::to_string(kMotionWidth) + " +height " +
                                                     std::to_string(kMotionWidth));
        EXPECT_FALSE(png.empty()) << m_output;
        EXPECT_EQ(m_output.find("ERROR"), std::string::npos) << m_output;
        std::vector<MotionDot> lit;
        if (!png.empty())
            for (const auto& [px, py] : CoveredPixels(png)) lit.push_back({float(px) + 0.5f, float(py) + 0.5f});
        return lit;
    }

    NoDisplay m_noDisplay;
    TempFolder m_folder;
    std::string m_output;
};

// The goal (the affector's origin at x = 3) lies 1.5 units beyond the right
// face; at up to 20 units a second, slowing within 1 unit of it, every dot
// arrives there within the 0.4 seconds played.
TEST_F(PlayerParticleFluidMotionPeerGpuTest, TheFlockGathersAtItsGoal)
{
    const std::vector<MotionDot> lit =
        Play("flock", kMotionFlockClass, "3", "1",
             MotionProperty("Min Speed", "0") + MotionProperty("Max Speed", "20") +
                 MotionProperty("Slowdown At Goal Distance", "1") + MotionProperty("Rotation Limit", "2000") +
                 MotionProperty("Avoidance", "0") + MotionProperty("Cohesion", "0") + MotionProperty("Alignment", "0"));
    ASSERT_FALSE(lit.empty()) << m_output;
    const MotionDot goal = MotionProject(3.0f, 0.0f, 0.0f);
    float nearestCorner = 1e9f;
    for (const MotionDot& c : MotionCorners(1.5f)) nearestCorner = std::min(nearestCorner, MotionDistance(c.x, c.y, goal));
    for (const MotionDot& d : lit)
        EXPECT_LT(MotionDistance(d.x, d.y, goal), 0.25f * nearestCorner) << d.x << "," << d.y;
}

// A square of the plane x = 3 (y and z from -1 to 1), an object loaded from
// an OBJ file and drawn nowhere, linked as the flock's goal: every dot
// settles on a point of its surface.
TEST_F(PlayerParticleFluidMotionPeerGpuTest, TheFlockGathersOnAGoalObjectsSurface)
{
    const std::string objectGuid = "a4f0c2d1-6b8e-4c3a-9d51-7e2f3a4b5c7b";
    const std::string resources =
        "\t<ResourceManager numResources=\"1\">\n\t\t<Resource id=\"1\" classId=\"00AE5BFB-9B31-4550-97E5-8A257EAB9B74\">\n"
        "\t\t\t<PropertyManager>\n\t\t\t\t<GRP name=\"\" expand=\"1\">\n"
        "\t\t\t\t\t<PRP name=\"Filename\" propertyType=\"0\" numChannels=\"1\" value=\"square.obj\"/>\n"
        "\t\t\t\t\t<PRP name=\"Retain Vertex Data\" propertyType=\"1\" numChannels=\"1\" value=\"1\"/>\n"
        "\t\t\t\t</GRP>\n\t\t\t</PropertyManager>\n\t\t</Resource>\n\t</ResourceManager>\n";
    const std::string object =
        "\t\t\t<Effect classId=\"CEE5226F-0FCB-4DB0-B20F-5C8D4759B7C1\" name=\"Square\" guid=\"" + objectGuid +
        "\" rect=\"0 200 130 22\">\n\t\t\t\t<Time><Segment start=\"0\" end=\"1000\"/></Time>\n"
        "\t\t\t\t<PropertyManager><GRP name=\"Attributes\">\n" +
        MotionProperty("Layer Index", "1") + MotionProperty("Visible", "0") +
        "\t\t\t\t\t\t<PRP name=\"Object\" propertyType=\"2\" numChannels=\"1\" value=\"1\"/>\n"
        "\t\t\t\t</GRP></PropertyManager>\n\t\t\t</Effect>\n";
    const std::string links = "\t\t\t\t<InputLinks><InputLink guid=\"" + objectGuid +
                              "\" nodeInputName=\"Out\" inputName=\"Flock Goal Nodes\"/></InputLinks>";
    const std::string square = "v 3 -1 -1\nv 3 1 -1\nv 3 1 1\nv 3 -1 1\nf 1 2 3 4\n";
    const std::vector<MotionDot> lit = PlayWith(
        "flock-surface", kMotionFlockClass, "0", "1",
        MotionProperty("Min Speed", "0") + MotionProperty("Max Speed", "20") +
            MotionProperty("Slowdown At Goal Distance", "1") + MotionProperty("Rotation Limit", "2000") +
            MotionProperty("Avoidance", "0") + MotionProperty("Cohesion", "0") + MotionProperty("Alignment", "0"),
        "1.5", "", object, links, resources, {{"square.obj", square}});
    ASSERT_FALSE(lit.empty()) << m_output;
    // The square's projection: x from its far edge (z = 1) to its near one.
    const float left = MotionProject(3.0f, 0.0f, 1.0f).x, right = MotionProject(3.0f, 0.0f, -1.0f).x;
    for (const MotionDot& d : lit) {
        EXPECT_GT(d.x, left - 1.5f) << d.x << "," << d.y;
        EXPECT_LT(d.x, right + 1.5f) << d.x << "," << d.y;
    }
}

TEST_F(PlayerParticleFluidMotionPeerGpuTest, SPHGravityPullsTheDotsDownAndPressureSpreadsThem)
{
    {
        SCOPED_TRACE("gravity");
        const std::vector<MotionDot> lit = Play("sph-gravity", kMotionSPHClass, "0", "1",
                                                MotionProperty("Gravity", "10") + MotionProperty("Mode", "0"));
        ASSERT_EQ(lit.size(), 8u) << m_output;
        // All eight still drawn, together lower than the corners they left.
        float dots = 0.0f, corners = 0.0f;
        for (const MotionDot& d : lit) dots += d.y / 8.0f;
        for (const MotionDot& c : MotionCorners(1.5f)) corners += c.y / 8.0f;
        EXPECT_GT(dots, corners + 3.0f);
    }
    // Corners 0.06 apart: every particle among the others' neighbours.
    struct Case {
        const char* name;
        const char* pressure;
        bool spreads;
    };
    for (const Case c : {Case{"sph-pressure", "60", true}, Case{"sph-no-pressure", "0", false}}) {
        SCOPED_TRACE(c.name);
        const std::vector<MotionDot> lit =
            Play(c.name, kMotionSPHClass, "0", "1",
                 MotionProperty("Gravity", "0") + MotionProperty("Mode", "0") + MotionProperty("Cell Size", "0.3") +
                     MotionProperty("Pressure Scale", c.pressure) + MotionProperty("Viscosity", "0") +
                     MotionProperty("Max Force", "1000") +
                     MotionProperty("Grid Resolution", "32"),
                 "0.03");
        ASSERT_FALSE(lit.empty()) << m_output;
        const MotionDot centre{0.5f * kMotionWidth, 0.5f * kMotionHeight};
        float farthest = 0.0f;
        for (const MotionDot& d : lit) farthest = std::max(farthest, MotionDistance(d.x, d.y, centre));
        if (c.spreads) EXPECT_GT(farthest, 4.0f);
        else EXPECT_LT(farthest, 1.5f);
    }
}

// The fluid's box (scale 4: [-4, 4]^3, 8 cells a side) holds the cube of
// half-size 0.25; the push (a repelling "Velocity Affector" at x = -1.25,
// reaching 1.3 units) moves only the left dots. With the solver stopped
// ("Simulation Speed" 0) the right dots stay at their corners; with it
// running the grid they share with the left dots moves them too.
TEST_F(PlayerParticleFluidMotionPeerGpuTest, TheFluidCarriesAPushThroughToTheOtherDots)
{
    const std::string push =
        std::string("\t\t\t<Effect classId=\"959E701E-C589-49E9-A339-920E46F0B14C\" name=\"Push\" guid=\"") +
        kMotionPushGuid +
        "\" rect=\"160 160 130 22\">\n"
        "\t\t\t\t<Time><Segment start=\"0\" end=\"1000\"/></Time>\n"
        "\t\t\t\t<PropertyManager>\n\t\t\t\t\t<GRP name=\"Transform\">\n" +
        MotionProperty("Position X", "-1.25") + "\t\t\t\t\t</GRP>\n\t\t\t\t\t<GRP name=\"Attributes\">\n" +
        MotionProperty("Velocity Amount", "10") + MotionProperty("Radius", "1.3") +
        MotionProperty("Inner Radius", "1.2") + MotionProperty("Mode", "1") +
        "\t\t\t\t\t</GRP>\n\t\t\t\t</PropertyManager>\n\t\t\t</Effect>\n";
    const std::string grid = MotionProperty("Grid Width", "8") + MotionProperty("Grid Height", "8") +
                             MotionProperty("Grid Depth", "8");
    struct Case {
        const char* name;
        std::string attributes;
        bool carried;
    };
    const Case cases[] = {
        {"flip-stopped", grid + MotionProperty("Simulation Speed", "0"), false},
        {"flip-pic", grid, true},
    };
    const std::vector<MotionDot> corners = MotionCorners(0.25f);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<MotionDot> lit = Play(c.name, kMotionFlipClass, "0", "4", c.attributes, "0.25", push);
        ASSERT_FALSE(lit.empty()) << m_output;
        // The dots right of the frame's centre, each by its nearest right
        // corner: at it (within a pixel) without the fluid, all moved on
        // with it.
        float nearest = 1e9f, farthest = 0.0f;
        int right = 0;
        for (const MotionDot& d : lit) {
            if (d.x < 0.5f * kMotionWidth + 1.0f) continue;
            ++right;
            float best = 1e9f;
            for (const MotionDot& k : corners)
                if (k.x > 0.5f * kMotionWidth) best = std::min(best, MotionDistance(d.x, d.y, k));
            nearest = std::min(nearest, best);
            farthest = std::max(farthest, best);
        }
        ASSERT_GT(right, 0) << m_output;
        if (c.carried) EXPECT_GT(nearest, 2.0f) << "every right dot moved";
        else EXPECT_LT(farthest, 1.0f) << "every right dot at its corner";
    }
}

} // namespace
