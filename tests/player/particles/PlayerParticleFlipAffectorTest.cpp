// The FLIP fluid affector in a played document: the velocity affector's
// document (one particle at the origin, pushed right by a repelling
// "Velocity Affector" one unit to its left; a "Parent To Vertex" box
// follows it) with a "Fluid FLIP Affector" beside the emitter whose box
// (scaled by 4) holds the particle, read at frames 4, 8, 12 and 16 of one
// run. With the solver stopped ("Simulation Speed" 0) the push alone moves
// the particle right at a steady pace. Every update splats the particle's
// motion into the grid and the solver projects it: in PIC mode (3D or on
// the plane) that motion, push included, comes back as its velocity, so the
// push adds up and the particle speeds away; in FLIP mode only the change
// the projection made comes back, which takes from a lone particle's
// motion, so it falls behind the stopped one. Out-of-range grid sizes load
// clamped and play without error.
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

constexpr int kFlipFrames[4] = {4, 8, 12, 16};

class PlayerParticleFlipAffectorGpuTest : public ::testing::Test {
protected:
    // Plays the document to the last frame of kFlipFrames, the others saved
    // on the way; false when the run failed.
    bool Play(const std::string& name, const std::string& props)
    {
        std::string document = ReadPlayerData("particle-flip-affector.script");
        document = ReplaceAll(document, "@FLIPPROPS@", props);
        std::string also;
        for (int i = 0; i < 3; ++i) also += " +automatedtestingalso " + std::to_string(kFlipFrames[i]);
        m_name = name;
        m_last = PlayFilesToFrame(m_folder, name, {{"Tessarine.script", document}}, kFlipFrames[3], m_output,
                                  " +width " + std::to_string(kFlipWidth) + " +height " + std::to_string(kFlipWidth) + also);
        EXPECT_FALSE(m_last.empty()) << m_output;
        EXPECT_EQ(m_output.find("ERROR"), std::string::npos) << m_output;
        return !m_last.empty();
    }

    // The box's x offset from the frame's centre at frame kFlipFrames[i] of
    // the last run (each frame read only when a check needs it).
    float BoxX(int i)
    {
        const std::string png =
                i == 3 ? m_last : m_folder.Disk("out-" + m_name + "/" + m_name + "-" + std::to_string(kFlipFrames[i]) + ".png");
        const CoveredArea box = CoveredCentre(png);
        EXPECT_TRUE(box.count > 4 && box.count < 300) << "frame " << kFlipFrames[i] << ": " << box.count
                                                      << " pixels, only the box is drawn";
        return box.x - 0.5f * float(kFlipWidth);
    }

    NoDisplay m_noDisplay;
    TempFolder m_folder;
    std::string m_name, m_last, m_output;
};

TEST_F(PlayerParticleFlipAffectorGpuTest, PICKeepsThePushedMotionAndFLIPTakesTheProjectionsChange)
{
    const std::string grid16 =
        FlipProperty("Grid Width", "16") + FlipProperty("Grid Height", "16") + FlipProperty("Grid Depth", "16");
    enum Motion { Steady, Faster, Slower, Right };
    struct Case {
        const char* name;
        std::string props;
        Motion motion;
    };
    const Case cases[] = {
        // First: the others are measured against it.
        {"solver-stopped", grid16 + FlipProperty("Simulation Speed", "0"), Steady},
        {"pic", grid16, Faster},
        {"flip", grid16 + FlipProperty("Solver Mode", "1"), Slower},
        {"plane", FlipProperty("Grid Width", "16") + FlipProperty("Grid Height", "16") +
                      FlipProperty("Use 3D Solver", "0"), Faster},
        // Clamped to the largest and smallest listed sizes.
        {"out-of-range-3d", FlipProperty("Grid Width", "100000") + FlipProperty("Grid Height", "-5") +
                                FlipProperty("Grid Depth", "0"), Right},
        {"out-of-range-plane", FlipProperty("Grid Width", "0") + FlipProperty("Grid Height", "-7") +
                                   FlipProperty("Use 3D Solver", "0"), Right},
    };
    float stopped[4] = {};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (!Play(c.name, c.props)) continue;
        switch (c.motion) {
        case Steady: {
            for (int i = 0; i < 4; ++i) stopped[i] = BoxX(i);
            const float first = stopped[1] - stopped[0];
            EXPECT_GT(first, 1.0f) << "pushed right";
            EXPECT_NEAR(stopped[2] - stopped[1], first, 1.0f) << "at a steady pace";
            EXPECT_NEAR(stopped[3] - stopped[2], first, 1.0f) << "at a steady pace";
            break;
        }
        case Faster: {
            // Frames 4 to 12: the particle is still inside the fluid's box.
            const float x[3] = {BoxX(0), BoxX(1), BoxX(2)};
            const float first = x[1] - x[0], second = x[2] - x[1];
            EXPECT_GT(second, 1.3f * first) << "speeding up: " << first << " then " << second;
            EXPECT_GT(x[2], stopped[2] + 8.0f) << "ahead of the stopped solver's particle";
            break;
        }
        case Slower: {
            const float x = BoxX(3);
            EXPECT_GT(x, 1.0f) << "still pushed right";
            EXPECT_LT(x, stopped[3] - 2.0f) << "behind the stopped solver's particle";
            break;
        }
        case Right: EXPECT_GT(BoxX(3), 2.0f); break;
        }
    }
}

} // namespace
