// The SPH affector in a played document (the force affectors' document: a
// "Particle Root" of one particle at the origin, never dying, two
// affector slots, a small orange box following particle 0, the camera 10
// units back). Each mode of the SPH affector and the flock affector load
// and play without an error record and the followed box is drawn;
// out-of-range "Grid Resolution" values load rounded to a listed value and
// play like the others. The particle's motion is not checked here: in
// this document no particle is alive while either affector is present
// (left open), so the motion is covered by the GPU tests.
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

TEST_F(PlayerParticleFluidAffectorsGpuTest, EverySPHModePlaysCleanly)
{
    struct Case {
        const char* name;
        std::string props;
    };
    const std::string gravity = FluidProperty("Gravity", "20");
    const Case cases[] = {
        {"force-model", gravity + FluidProperty("Mode", "0")},
        {"position-based", gravity + FluidProperty("Mode", "2")},
        {"inter-particle-force", gravity + FluidProperty("Mode", "3")},
        {"grid-resolution-out-of-range", gravity + FluidProperty("Mode", "0") + FluidProperty("Grid Resolution", "7")},
        {"grid-resolution-above-the-list", FluidProperty("Mode", "3") + FluidProperty("Grid Resolution", "40")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string png = Play(c.name, c.props);
        ASSERT_FALSE(png.empty()) << m_output;
        EXPECT_EQ(m_output.find("ERROR"), std::string::npos) << m_output;
        float x = 0, y = 0;
        ASSERT_TRUE(FluidBoxOffset(png, x, y)) << "only the box is drawn; " << m_output;
    }
}

TEST_F(PlayerParticleFluidAffectorsGpuTest, TheFlockPlaysCleanly)
{
    struct Case {
        const char* name;
        std::string props;
    };
    const std::string speeds = FluidProperty("Min Speed", "3") + FluidProperty("Max Speed", "5");
    const Case cases[] = {
        {"flock", speeds},
        {"flock-grid-resolution-out-of-range", speeds + FluidProperty("Grid Resolution", "7")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string png = Play(c.name, c.props, kFluidFlockClass);
        ASSERT_FALSE(png.empty()) << m_output;
        EXPECT_EQ(m_output.find("ERROR"), std::string::npos) << m_output;
        float x = 0, y = 0;
        ASSERT_TRUE(FluidBoxOffset(png, x, y)) << "only the box is drawn; " << m_output;
    }
}

} // namespace
