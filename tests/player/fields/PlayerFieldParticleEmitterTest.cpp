// The field "Particle Emitter" in played documents: a particle system's
// eight grid particles (x = +-1, y = 1.4 or -0.6, z = +-1) splatted into a
// 2D field and into a 3D field (ray marched), each drawn by a "Field
// Renderer". The spots must show where the particles are, not mirrored
// about the field's middle.
#include "PlayerTestSupport.h"

#include "support/NoDisplay.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

using namespace TessTest;

namespace {

class PlayerFieldParticleEmitterGpuTest : public ::testing::Test {
protected:
    NoDisplay m_noDisplay;
    TempFolder m_folder;
};

// The brightest red in the square of side 2r + 1 about (x, y).
int BrightestRed(const PlayedFrame& frame, int x, int y, int r)
{
    int best = 0;
    for (int j = y - r; j <= y + r; ++j)
        for (int i = x - r; i <= x + r; ++i) best = std::max(best, frame.At(i, j).r);
    return best;
}

TEST_F(PlayerFieldParticleEmitterGpuTest, ParticlesShowWhereTheyAreIn2DAnd3DFields)
{
    const struct {
        const char* name;
        const char* depth;
        const char* velocities;
    } cases[] = {
        {"particle-emitter-2d", "1", "1"},
        {"particle-emitter-3d", "16", "0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string document = ReadPlayerData("fields/particle-emitter.script");
        document = ReplaceAll(document, "@DEPTH@", c.depth);
        document = ReplaceAll(document, "@SIZE@", "3");
        document = ReplaceAll(document, "@VELOCITIES@", c.velocities);
        std::string output;
        const std::string png = PlayToFrame(m_folder, c.name, document, 10, output);
        ASSERT_FALSE(png.empty()) << output;
        const PlayedFrame frame = ReadPlayedFrame(png);
        ASSERT_GT(frame.height, 30);
        EXPECT_EQ(output.find("ERROR"), std::string::npos) << output;
        EXPECT_EQ(output.find("shader error"), std::string::npos) << output;
        // The field spans 6 pixels a unit about (32, 18): the particles at
        // y = 1.4 near row 9, those at y = -0.6 near row 22, x at 26 and 38.
        for (int x : {26, 38}) {
            EXPECT_GT(BrightestRed(frame, x, 9, 2), 150) << "upper spot at x " << x;
            EXPECT_GT(BrightestRed(frame, x, 22, 2), 150) << "lower spot at x " << x;
            // Their mirror images about the middle row stay dark.
            EXPECT_LT(BrightestRed(frame, x, 27, 1), 40) << "below, mirrored, at x " << x;
            EXPECT_LT(BrightestRed(frame, x, 14, 1), 40) << "above the middle, mirrored, at x " << x;
        }
        EXPECT_LT(BrightestRed(frame, 32, 18, 2), 40) << "the middle";
    }
}

} // namespace
