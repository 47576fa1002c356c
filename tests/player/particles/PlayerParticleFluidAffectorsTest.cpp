// The SPH and flock affectors in a played document (the force affectors'
// document: a "Particle Root" of one particle at the origin, never dying,
// two affector slots, a small orange box following particle 0, the camera
// 10 units back, frames of 1/30 s). Every mode plays without an error
// record, out-of-range "Grid Resolution" values load rounded to a listed
// value and play like the others, and the box shows how the lone particle
// moves, read at frames 4, 8 and 12 of one run:
// - SPH, force model: with no neighbour only gravity acts, so the particle
//   falls with the constant acceleration of "Gravity" (the drop of frames
//   8 to 12 exceeds that of 4 to 8 by g (4/30)^2). The position-based and
//   inter-particle modes move a particle only against its neighbours: it
//   stays where it was born, gravity or not.
// - Flock: with no goal linked the goal is the affector's own origin, one
//   unit left of the particle; the particle heads there at a speed held
//   between "Min Speed" and "Max Speed".
#include "PlayerTestSupport.h"

#include "support/NoDisplay.h"
#include "support/Shell.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

using namespace TessTest;

namespace {

constexpr int kFluidWidth = 128;
// Pixels per unit, across and down, at the particle's depth (the 128 x 72
// frame of a 128-wide request, zoom 3.2 at 10 units) and the frames read.
constexpr float kFluidPixelsPerUnit = 0.5f * float(kFluidWidth * 9 / 16) * 3.2f / 10.0f;
constexpr int kFluidFrames[3] = {4, 8, 12};
constexpr float kFluidFrameTime = 1.0f / 30.0f;
constexpr const char* kFluidSPHClass = "504CC288-4FFB-442d-A58E-40DBDF66FD13";
constexpr const char* kFluidFlockClass = "90F03D36-A5AD-4e31-9804-0B22524BE12B";
constexpr const char* kFluidSpringClass = "E2986921-416A-464E-85CA-C0D7CE31C836";

std::string FluidProperty(const std::string& name, const std::string& value)
{
    return "\t\t\t\t\t\t<PRP name=\"" + name + "\" propertyType=\"1\" numChannels=\"1\" value=\"" + value + "\"/>\n";
}

class PlayerParticleFluidAffectorsGpuTest : public ::testing::Test {
protected:
    // The box's offsets (FluidBoxOffset) at the frames of kFluidFrames from
    // the first asked for, played in one run; false (with a failure) when a
    // frame is missing or the box is not found alone in it.
    bool PlayBox(const std::string& name, const std::string& props, float (&x)[3], float (&y)[3],
                 const char* affector = kFluidSPHClass, int first = 0)
    {
        const std::string last = Play(name, props, affector);
        EXPECT_FALSE(last.empty()) << m_output;
        EXPECT_EQ(m_output.find("ERROR"), std::string::npos) << m_output;
        for (int i = first; i < 3; ++i) {
            const std::string png = i == 2 ? last
                                           : m_folder.Disk("out-" + name + "/" + name + "-" +
                                                           std::to_string(kFluidFrames[i]) + ".png");
            if (last.empty() || !FluidBoxOffset(png, x[i], y[i])) {
                ADD_FAILURE() << "frame " << kFluidFrames[i] << ": only the box is drawn; " << m_output;
                return false;
            }
        }
        return true;
    }

    std::string Play(const std::string& name, const std::string& props, const char* affector)
    {
        std::string document = ReadPlayerData("particle-force-affectors.script");
        document = ReplaceAll(document, "@CLASS1@", affector);
        document = ReplaceAll(document, "@PROPS1@\n", props);
        document = ReplaceAll(document, "@CLASS2@", kFluidSpringClass);
        document = ReplaceAll(document, "@PROPS2@\n", FluidProperty("Spring Strength", "0"));
        std::string also;
        for (int f : {kFluidFrames[0], kFluidFrames[1]}) also += " +automatedtestingalso " + std::to_string(f);
        return PlayFilesToFrame(m_folder, name, {{"Tessarine.script", document}}, kFluidFrames[2], m_output,
                                " +width " + std::to_string(kFluidWidth) + " +height " + std::to_string(kFluidWidth) +
                                    also);
    }

    // The centre of the box's pixels relative to the frame's centre (x
    // right, y down); false when the box is not found alone.
    static bool FluidBoxOffset(const std::string& png, float& x, float& y)
    {
        const CoveredArea box = CoveredCentre(png);
        if (box.count <= 4 || box.count >= 300) return false;
        x = box.x - 0.5f * float(kFluidWidth);
        y = box.y - 0.5f * float(kFluidWidth * 9 / 16);
        return true;
    }

    NoDisplay m_noDisplay;
    TempFolder m_folder;
    std::string m_output;
};

TEST_F(PlayerParticleFluidAffectorsGpuTest, ALoneParticleFallsWithGravityInTheForceModelAlone)
{
    struct Case {
        const char* name;
        std::string props;
        float gravity; // the fall's acceleration, 0 for a particle that stays
    };
    const std::string gravity = FluidProperty("Gravity", "20");
    const Case cases[] = {
        {"force-model", gravity + FluidProperty("Mode", "0"), 20.0f},
        {"position-based", gravity + FluidProperty("Mode", "2"), 0.0f},
        {"inter-particle-force", gravity + FluidProperty("Mode", "3"), 0.0f},
        {"grid-resolution-out-of-range", gravity + FluidProperty("Mode", "0") + FluidProperty("Grid Resolution", "7"),
         20.0f},
        {"grid-resolution-above-the-list", FluidProperty("Mode", "3") + FluidProperty("Grid Resolution", "40"), 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        float x[3], y[3];
        // A particle that stays is read at the last frame only.
        if (!PlayBox(c.name, c.props, x, y, kFluidSPHClass, c.gravity == 0.0f ? 2 : 0)) continue;
        if (c.gravity == 0.0f) {
            EXPECT_NEAR(x[2], 0.0f, 0.5f);
            EXPECT_NEAR(y[2], 0.0f, 0.5f);
            continue;
        }
        for (int i = 0; i < 3; ++i) EXPECT_NEAR(x[i], 0.0f, 0.5f) << "frame " << kFluidFrames[i];
        // Equal steps of k frames under a constant acceleration: the second
        // drop exceeds the first by g (k dt)^2.
        const float step = float(kFluidFrames[1] - kFluidFrames[0]) * kFluidFrameTime;
        const float expected = c.gravity * step * step * kFluidPixelsPerUnit;
        const float first = y[1] - y[0], second = y[2] - y[1];
        EXPECT_GT(first, 1.0f) << "it falls";
        EXPECT_NEAR(second - first, expected, 1.5f) << "drops " << first << " and " << second;
    }
}

TEST_F(PlayerParticleFluidAffectorsGpuTest, TheFlockHeadsForItsGoalWithinItsSpeeds)
{
    struct Case {
        const char* name;
        std::string props;
    };
    const float minSpeed = 3.0f, maxSpeed = 5.0f;
    const std::string speeds = FluidProperty("Min Speed", "3") + FluidProperty("Max Speed", "5");
    const Case cases[] = {
        {"flock", speeds},
        {"flock-grid-resolution-out-of-range", speeds + FluidProperty("Grid Resolution", "7")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        float x[3], y[3];
        if (!PlayBox(c.name, c.props, x, y, kFluidFlockClass)) continue;
        for (int i = 0; i < 3; ++i) EXPECT_NEAR(y[i], 0.0f, 0.5f) << "frame " << kFluidFrames[i];
        // Frames 4 to 8 lie before the goal, one unit to the left, is reached.
        const float frames = float(kFluidFrames[1] - kFluidFrames[0]);
        const float speed = (x[0] - x[1]) / (frames * kFluidFrameTime * kFluidPixelsPerUnit);
        EXPECT_GE(speed, minSpeed - 0.3f) << "leftward speed";
        EXPECT_LE(speed, maxSpeed + 0.3f) << "leftward speed";
        EXPECT_LT(x[2], x[1]) << "still heading left";
    }
}

} // namespace
