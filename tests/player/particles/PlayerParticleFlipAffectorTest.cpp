// The FLIP fluid affector in a played document: the velocity affector's
// document (one particle at the origin, pushed right by a repelling
// "Velocity Affector" one unit to its left; a "Parent To Vertex" box
// follows it) with a "Fluid FLIP Affector" beside the emitter whose box
// (scaled by 4) holds the particle. The fluid carries the particle along:
// with the solver running in PIC, FLIP or 2D mode it still moves right, as
// it does with the solver stopped ("Simulation Speed" 0). Out-of-range
// grid sizes load clamped and play without error.
#include "PlayerTestSupport.h"

#include "support/NoDisplay.h"
#include "support/Shell.h"

#include <gtest/gtest.h>

#include <string>

using namespace TessTest;

namespace {

constexpr int kFlipWidth = 128;

std::string FlipProperty(const std::string& name, const std::string& value)
{
    return "\t\t\t\t\t\t<PRP name=\"" + name + "\" propertyType=\"1\" numChannels=\"1\" value=\"" + value + "\"/>";
}

class PlayerParticleFlipAffectorGpuTest : public ::testing::Test {
protected:
    std::string Play(const std::string& name, const std::string& props)
    {
        std::string document = ReadPlayerData("particle-flip-affector.script");
        document = ReplaceAll(document, "@FLIPPROPS@", props);
        return PlayFilesToFrame(m_folder, name, {{"Tessarine.script", document}}, 12, m_output,
                                " +width " + std::to_string(kFlipWidth) + " +height " + std::to_string(kFlipWidth));
    }

    NoDisplay m_noDisplay;
    TempFolder m_folder;
    std::string m_output;
};

TEST_F(PlayerParticleFlipAffectorGpuTest, TheFluidCarriesThePushedParticle)
{
    const std::string grid16 =
        FlipProperty("Grid Width", "16") + FlipProperty("Grid Height", "16") + FlipProperty("Grid Depth", "16");
    struct Case {
        const char* name;
        std::string props;
    };
    const Case cases[] = {
        {"solver-stopped", grid16 + FlipProperty("Simulation Speed", "0")},
        {"pic", grid16},
        {"flip", grid16 + FlipProperty("Solver Mode", "1")},
        {"plane", FlipProperty("Grid Width", "16") + FlipProperty("Grid Height", "16") +
                      FlipProperty("Use 3D Solver", "0")},
        // Clamped to the largest and smallest listed sizes.
        {"out-of-range-3d", FlipProperty("Grid Width", "100000") + FlipProperty("Grid Height", "-5") +
                                FlipProperty("Grid Depth", "0")},
        {"out-of-range-plane", FlipProperty("Grid Width", "0") + FlipProperty("Grid Height", "-7") +
                                   FlipProperty("Use 3D Solver", "0")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string png = Play(c.name, c.props);
        ASSERT_FALSE(png.empty()) << m_output;
        EXPECT_EQ(m_output.find("ERROR"), std::string::npos) << m_output;
        float x = 0;
        int count = 0;
        for (const auto& [px, py] : CoveredPixels(png)) {
            x += float(px) + 0.5f;
            ++count;
        }
        ASSERT_GT(count, 4) << m_output;
        ASSERT_LT(count, 300) << "only the box is drawn";
        const float offset = x / float(count) - 0.5f * float(kFlipWidth);
        EXPECT_GT(offset, 2.0f) << "offset " << offset;
    }
}

} // namespace
