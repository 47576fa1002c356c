// The SPH affector in a played document (the force affectors' document: a
// "Particle Root" of one particle at the origin, never dying, two
// affector slots, a small orange box following particle 0, the camera 10
// units back). Alone, the particle has no neighbours: the force model
// leaves it only gravity, so it falls; the inter-particle force adds
// nothing, so it stays. An out-of-range "Grid Resolution" loads rounded
// to a listed value and plays like the others. A flock affector one unit
// left of the centre, without goal links, is itself the goal: the
// particle flies left towards it.
#include "PlayerTestSupport.h"

#include "support/NoDisplay.h"
#include "support/Shell.h"

#include <gtest/gtest.h>

#include <string>

using namespace TessTest;

namespace {

constexpr int kFluidWidth = 128;
constexpr const char* kFluidSPHClass = "504CC288-4FFB-442d-A58E-40DBDF66FD13";
constexpr const char* kFluidFlockClass = "90F03D36-A5AD-4e31-9804-0B22524BE12B";
constexpr const char* kFluidSpringClass = "E2986921-416A-464E-85CA-C0D7CE31C836";

std::string FluidProperty(const std::string& name, const std::string& value)
{
    return "\t\t\t\t\t\t<PRP name=\"" + name + "\" propertyType=\"1\" numChannels=\"1\" value=\"" + value + "\"/>\n";
}

class PlayerParticleFluidAffectorsGpuTest : public ::testing::Test {
protected:
    std::string Play(const std::string& name, const std::string& props, const char* affector = kFluidSPHClass)
    {
        std::string document = ReadPlayerData("particle-force-affectors.script");
        document = ReplaceAll(document, "@CLASS1@", affector);
        document = ReplaceAll(document, "@PROPS1@\n", props);
        document = ReplaceAll(document, "@CLASS2@", kFluidSpringClass);
        document = ReplaceAll(document, "@PROPS2@\n", FluidProperty("Spring Strength", "0"));
        return PlayFilesToFrame(m_folder, name, {{"Tessarine.script", document}}, 12, m_output,
                                " +width " + std::to_string(kFluidWidth) + " +height " + std::to_string(kFluidWidth));
    }

    // The centre of the box's pixels relative to the frame's centre (x
    // right, y down); false when the box is not found alone.
    static bool FluidBoxOffset(const std::string& png, float& x, float& y)
    {
        int count = 0;
        x = y = 0;
        for (const auto& [px, py] : CoveredPixels(png)) {
            x += float(px) + 0.5f;
            y += float(py) + 0.5f;
            ++count;
        }
        if (count <= 4 || count >= 300) return false;
        x = x / float(count) - 0.5f * float(kFluidWidth);
        y = y / float(count) - 0.5f * float(kFluidWidth * 9 / 16);
        return true;
    }

    NoDisplay m_noDisplay;
    TempFolder m_folder;
    std::string m_output;
};

TEST_F(PlayerParticleFluidAffectorsGpuTest, ALoneParticleFallsUnderTheForceModelOnly)
{
    struct Case {
        const char* name;
        std::string props;
        bool falls;
    };
    const std::string gravity = FluidProperty("Gravity", "20");
    const Case cases[] = {
        {"force-model", gravity + FluidProperty("Mode", "0"), true},
        {"inter-particle-force", gravity + FluidProperty("Mode", "3"), false},
        {"grid-resolution-out-of-range", gravity + FluidProperty("Mode", "0") + FluidProperty("Grid Resolution", "7"),
         true},
        {"no-gravity", FluidProperty("Gravity", "0"), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string png = Play(c.name, c.props);
        ASSERT_FALSE(png.empty()) << m_output;
        EXPECT_EQ(m_output.find("ERROR"), std::string::npos) << m_output;
        float x = 0, y = 0;
        ASSERT_TRUE(FluidBoxOffset(png, x, y)) << "only the box is drawn; " << m_output;
        EXPECT_NEAR(x, 0.0f, 1.5f);
        if (c.falls) EXPECT_GT(y, 4.0f) << "falls; offset " << y;
        else EXPECT_NEAR(y, 0.0f, 1.5f);
    }
}

TEST_F(PlayerParticleFluidAffectorsGpuTest, AFlockParticleFliesToItsGoal)
{
    struct Case {
        const char* name;
        std::string props;
    };
    const Case cases[] = {
        {"flock", ""},
        {"flock-grid-resolution-out-of-range", FluidProperty("Grid Resolution", "7")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string png = Play(c.name, c.props, kFluidFlockClass);
        ASSERT_FALSE(png.empty()) << m_output;
        EXPECT_EQ(m_output.find("ERROR"), std::string::npos) << m_output;
        float x = 0, y = 0;
        ASSERT_TRUE(FluidBoxOffset(png, x, y)) << "only the box is drawn; " << m_output;
        EXPECT_LT(x, -4.0f) << "flies left";
        EXPECT_NEAR(y, 0.0f, 1.5f);
    }
}

} // namespace
