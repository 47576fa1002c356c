// The vortex, primitive, turbulence, kill box, shockwave, scale and field
// affectors in played documents: below a deterministic "Particle Root" of
// 64 slots, a 3D grid "Primitive Emitter" puts 8 particles on the corners
// of a cube of half-size 1.5, one affector acts on them and a "Point
// Renderer" draws them as single-pixel dots (sprites for the scale case)
// over the magenta background; the camera looks 10 units down Z (zoom
// 3.2); the field case adds a flow field for the affector to follow.
// ImageMagick reads the frame.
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

constexpr int kShapesWidth = 128, kShapesHeight = 72; // the player's 16:9 frame of a 128-wide request
constexpr float kShapesZoom = 3.2f, kShapesDistance = 10.0f;

struct ShapesDot {
    float x, y;
};

// The corners' projections, in pixels.
std::vector<ShapesDot> ShapesCorners()
{
    std::vector<ShapesDot> dots;
    const float aspect = float(kShapesWidth) / float(kShapesHeight);
    for (float z : {-1.5f, 1.5f})
        for (float y : {-1.5f, 1.5f})
            for (float x : {-1.5f, 1.5f}) {
                const float depth = kShapesDistance + z;
                dots.push_back({(x * kShapesZoom / (depth * aspect) + 1.0f) * 0.5f * float(kShapesWidth),
                                (1.0f - y * kShapesZoom / depth) * 0.5f * float(kShapesHeight)});
            }
    return dots;
}

// The distance of a lit pixel's centre from the nearest corner projection.
float ShapesMiss(int px, int py)
{
    float best = 1e9f;
    for (const ShapesDot& d : ShapesCorners())
        best = std::min(best, std::hypot(float(px) + 0.5f - d.x, float(py) + 0.5f - d.y));
    return best;
}

float ShapesRadius(float x, float y)
{
    return std::hypot(x - 0.5f * float(kShapesWidth), y - 0.5f * float(kShapesHeight));
}

class PlayerParticleAffectorShapesPeerGpuTest : public ::testing::Test {
protected:
    std::vector<std::pair<int, int>> Play(const std::string& name, const std::string& classId, const std::string& x,
                                          const std::string& attributes, bool sprites = false,
                                          const std::string& scale = "1", const std::string& extra = "")
    {
        std::string document = ReadPlayerData("particle-affector-shapes.script");
        document = ReplaceAll(document, "@CLASSID@", classId);
        document = ReplaceAll(document, "@X@", x);
        document = ReplaceAll(document, "@SCALE@", scale);
        // A linked velocity source: the extra nodes, a child of the root
        // and the affector's "Field Node" link to it.
        const std::string source = "a4f0c2d1-6b8e-4c3a-9d51-7e2f3a4b5c70";
        document = ReplaceAll(document, "@EXTRA@", extra);
        document = ReplaceAll(document, "@ROOTCHILDREN@",
                              extra.empty() ? "" : "\t\t\t\t\t<ChildLink guid=\"" + source + "\" subNodeId=\"\"/>");
        document = ReplaceAll(document, "@INPUTLINKS@",
                              extra.empty() ? "" : "\t\t\t\t<InputLinks><InputLink guid=\"" + source +
                                                       "\" nodeInputName=\"Out\" inputName=\"Field Node\"/></InputLinks>");
        document = ReplaceAll(document, "@ATTRIBUTES@", attributes);
        document = ReplaceAll(document, "@GEOMETRY@", sprites ? "1" : "0");
        document = ReplaceAll(document, "@SIZE@", sprites ? "30" : "1");
        m_png = PlayFilesToFrame(m_folder, name, {{"Tessarine.script", document}}, 12, m_output,
                                 " +width " + std::to_string(kShapesWidth) + " +height " + std::to_string(kShapesWidth));
        EXPECT_FALSE(m_png.empty()) << m_output;
        EXPECT_EQ(m_output.find("ERROR"), std::string::npos) << m_output;
        return m_png.empty() ? std::vector<std::pair<int, int>>{} : CoveredPixels(m_png);
    }

    static std::string Property(const std::string& name, const std::string& value)
    {
        return "\t\t\t\t\t\t<PRP name=\"" + name + "\" propertyType=\"1\" numChannels=\"1\" value=\"" + value + "\"/>\n";
    }

    NoDisplay m_noDisplay;
    TempFolder m_folder;
    std::string m_output;
    std::string m_png;
};

// A kill box at x = 1.5 scaled by 2 (x from -0.5 to 3.5) empties the
// right half of the grid: only the four left dots stay.
TEST_F(PlayerParticleAffectorShapesPeerGpuTest, KillBoxEmptiesItsBox)
{
    const auto lit = Play("kill-box", "DADC5CB8-5557-4F79-B8A6-BC159322F0DA", "1.5", Property("Kill Mode", "0"), false, "2");
    ASSERT_EQ(lit.size(), 4u) << m_output;
    for (const auto& [x, y] : lit) {
        EXPECT_LT(x, kShapesWidth / 2) << "a left dot";
        EXPECT_LT(ShapesMiss(x, y), 1.0f) << "where it was emitted";
    }
}

// A vortex about Z (no spread, on the orbit) turns the ring of dots: each
// leaves its corner but keeps its distance from the frame's centre.
TEST_F(PlayerParticleAffectorShapesPeerGpuTest, VortexTurnsTheRing)
{
    const auto lit = Play("vortex", "9B3294AA-6FBF-4CD5-A33E-A92D712BE158", "0",
                          Property("Velocity Scale", "2") + Property("Radius", "10") +
                              Property("Outward Velocity Amount / Blend", "0"));
    ASSERT_EQ(lit.size(), 8u) << m_output;
    std::vector<float> radii;
    for (const ShapesDot& d : ShapesCorners()) radii.push_back(ShapesRadius(d.x, d.y));
    for (const auto& [x, y] : lit) {
        EXPECT_GT(ShapesMiss(x, y), 2.0f) << "turned away from its corner";
        float best = 1e9f;
        for (float r : radii) best = std::min(best, std::fabs(ShapesRadius(float(x) + 0.5f, float(y) + 0.5f) - r));
        EXPECT_LT(best, 1.5f) << "at its corner's distance from the centre";
    }
}

// A unit sphere at the centre attracts the corners (at 2.6 units) onto it:
// every dot is drawn well inside the corners' ring.
TEST_F(PlayerParticleAffectorShapesPeerGpuTest, PrimitiveSpherePullsTheDotsIn)
{
    const auto lit = Play("primitive", "0CEE2553-F7AF-474D-B35F-9633F4217906", "0",
                          Property("Velocity Scale", "20") + Property("Radius", "10"));
    ASSERT_EQ(lit.size(), 8u) << m_output;
    float smallest = 1e9f;
    for (const ShapesDot& d : ShapesCorners()) smallest = std::min(smallest, ShapesRadius(d.x, d.y));
    for (const auto& [x, y] : lit)
        EXPECT_LT(ShapesRadius(float(x) + 0.5f, float(y) + 0.5f), 0.6f * smallest) << x << "," << y;
}

// Turbulence (a new node's mode) and a standing shockwave (its phase fixed
// where the corners lie, so its push keeps one sense) move the dots away
// from their corners; a field affector with no field linked leaves them.
TEST_F(PlayerParticleAffectorShapesPeerGpuTest, TurbulenceAndShockwaveMoveTheDotsAFieldlessFieldAffectorDoesNot)
{
    struct Case {
        const char* name;
        const char* classId;
        std::string attributes;
        bool moves;
    };
    const Case cases[] = {
        {"turbulence", "7B8C7189-897A-41D0-96A8-280B7CF1207A", Property("Velocity Amount", "6"), true},
        {"standing shockwave", "4FDE6A7D-6680-4AA7-BA72-AB7DDE52F94C",
         Property("Simulation Speed", "4") + Property("Travel Speed", "0"), true},
        {"field without a field", "1BA6AC71-70D3-4369-8AB3-45CE16CB9799", Property("Velocity Scale", "5"), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto lit = Play(c.name, c.classId, "0", c.attributes);
        ASSERT_FALSE(lit.empty()) << m_output;
        float worst = 0.0f;
        for (const auto& [x, y] : lit) worst = std::max(worst, ShapesMiss(x, y));
        if (c.moves) EXPECT_GT(worst, 1.5f) << "some dot left its corner";
        else {
            EXPECT_EQ(lit.size(), 8u);
            EXPECT_LT(worst, 1.0f) << "every dot at its corner";
        }
    }
}

// A scale affector on the right (blend to 3 within 4 units) grows the
// right sprites; the left ones, beyond its reach, keep their size.
TEST_F(PlayerParticleAffectorShapesPeerGpuTest, ScaleAffectorGrowsTheDotsNearIt)
{
    const auto lit = Play("scale", "70DED956-BAB1-4B1A-B9EA-9332F326B7C0", "3",
                          Property("Scale Amount", "3") + Property("Radius", "4"), true);
    int left = 0, right = 0;
    for (const auto& [x, y] : lit) (x < kShapesWidth / 2 ? left : right)++;
    EXPECT_GT(left, 8) << m_output;
    EXPECT_GT(right, 3 * left) << "left " << left << ", right " << right;
}

// A "Flow Field" (6 units across, its velocity pushed out from its centre
// by a field "Velocity Affector" in repel mode) linked to a "Field
// Affector" carries every dot away from the centre; the flow field draws
// nothing of its own.
TEST_F(PlayerParticleAffectorShapesPeerGpuTest, FieldAffectorCarriesTheDotsAlongALinkedFlowField)
{
    const std::string flow =
        "\t\t\t<Effect classId=\"838F0044-5F12-48E8-B7F8-2BA6E1552C46\" name=\"Flow\" "
        "guid=\"a4f0c2d1-6b8e-4c3a-9d51-7e2f3a4b5c70\" rect=\"0 200 130 22\">\n"
        "\t\t\t\t<Time><Segment start=\"0\" end=\"1000\"/></Time>\n"
        "\t\t\t\t<CLS><ChildLink guid=\"a4f0c2d1-6b8e-4c3a-9d51-7e2f3a4b5c71\" subNodeId=\"\"/></CLS>\n"
        "\t\t\t\t<PropertyManager>\n"
        "\t\t\t\t\t<GRP name=\"Transform\">\n" +
        Property("Scale X", "3") + Property("Scale Y", "3") +
        "\t\t\t\t\t</GRP>\n\t\t\t\t\t<GRP name=\"Attributes\">\n" + Property("Width", "32") + Property("Height", "32") +
        Property("Depth", "1") + Property("Visualise Flow Field", "0") +
        "\t\t\t\t\t</GRP>\n\t\t\t\t</PropertyManager>\n\t\t\t</Effect>\n"
        "\t\t\t<Effect classId=\"E5F4C33B-AEAB-49E1-A6EB-8CAF11BA7F6A\" name=\"Repel\" "
        "guid=\"a4f0c2d1-6b8e-4c3a-9d51-7e2f3a4b5c71\" rect=\"0 240 130 22\">\n"
        "\t\t\t\t<Time><Segment start=\"0\" end=\"1000\"/></Time>\n"
        "\t\t\t\t<PropertyManager><GRP name=\"Attributes\">\n" +
        Property("Velocity Amount", "2") + Property("Mode", "1") + "\t\t\t\t</GRP></PropertyManager>\n\t\t\t</Effect>\n";
    const auto lit =
        Play("field", "1BA6AC71-70D3-4369-8AB3-45CE16CB9799", "0", Property("Velocity Scale", "0.1"), false, "1", flow);
    ASSERT_EQ(lit.size(), 8u) << m_output;
    // Outward: each dot, in order of its distance from the frame's centre,
    // lies farther out than the corner of the same rank.
    std::vector<float> dots, corners;
    for (const auto& [x, y] : lit) dots.push_back(ShapesRadius(float(x) + 0.5f, float(y) + 0.5f));
    for (const ShapesDot& d : ShapesCorners()) corners.push_back(ShapesRadius(d.x, d.y));
    std::sort(dots.begin(), dots.end());
    std::sort(corners.begin(), corners.end());
    for (size_t i = 0; i < dots.size(); ++i) EXPECT_GT(dots[i], corners[i] + 2.0f) << "rank " << i;
}

} // namespace
