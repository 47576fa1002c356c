// "Primitive Emitter" in played documents: below a "Particle Root" of 64
// particles (deterministic, so that one step's emission fills particles 0
// upwards) a grid emitter of size 1.5 places its particles on its grid, and
// a "Parent To Vertex" node beside it carries a small orange box to the
// particle it names. The root's perspective camera looks 10 units down Z
// (zoom 3.2); the frame's covered pixels, read by ImageMagick, must centre
// where the grid point of that particle projects.
#include "PlayerTestSupport.h"

#include "support/NoDisplay.h"
#include "support/Shell.h"

#include <gtest/gtest.h>

#include <string>

using namespace TessTest;

namespace {

constexpr int kEmitterWidth = 128, kEmitterHeight = 72; // the player's 16:9 frame of a 128-wide request
constexpr float kEmitterZoom = 3.2f, kEmitterDistance = 10.0f;

// Where a point lands in the frame, in pixels.
void Project(float x, float y, float z, float& px, float& py)
{
    const float aspect = float(kEmitterWidth) / float(kEmitterHeight);
    const float depth = kEmitterDistance + z;
    px = (x * kEmitterZoom / (depth * aspect) + 1.0f) * 0.5f * float(kEmitterWidth);
    py = (1.0f - y * kEmitterZoom / depth) * 0.5f * float(kEmitterHeight);
}

class PlayerPrimitiveEmitterPeerGpuTest : public ::testing::Test {
protected:
    NoDisplay m_noDisplay;
    TempFolder m_folder;
};

TEST_F(PlayerPrimitiveEmitterPeerGpuTest, GridParticlesLieOnTheirGridPoints)
{
    const struct {
        const char* name;
        const char* type;
        const char* count;
        const char* emitterX;
        const char* index;
        float x, y, z; // the particle's place
    } cases[] = {
        // 9 particles: a 3 x 3 grid over x and z from -1.5 to 1.5.
        {"grid2d-first", "4", "9", "0", "0", -1.5f, 0.0f, -1.5f},
        {"grid2d-third", "4", "9", "0", "2", 1.5f, 0.0f, -1.5f},
        {"grid2d-eighth", "4", "9", "0", "7", 0.0f, 0.0f, 1.5f},
        {"grid2d-moved", "4", "9", "1", "0", -0.5f, 0.0f, -1.5f},
        // 8 particles: a 2 x 2 x 2 grid, x fastest, then y, then z.
        {"grid3d-fourth", "5", "8", "0", "3", 1.5f, 1.5f, -1.5f},
        {"grid3d-fifth", "5", "8", "0", "4", -1.5f, -1.5f, 1.5f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string document = ReadPlayerData("primitive-emitter-grid.script");
        document = ReplaceAll(document, "@TYPE@", c.type);
        document = ReplaceAll(document, "@COUNT@", c.count);
        document = ReplaceAll(document, "@EMITTER_X@", c.emitterX);
        document = ReplaceAll(document, "@INDEX@", c.index);
        std::string output;
        const std::string png = PlayFilesToFrame(m_folder, c.name, {{"Tessarine.script", document}}, 5, output,
                                                 " +width " + std::to_string(kEmitterWidth) + " +height " +
                                                     std::to_string(kEmitterWidth));
        ASSERT_FALSE(png.empty()) << output;
        int count = 0;
        float cx = 0, cy = 0;
        for (const auto& [x, y] : CoveredPixels(png)) {
            ++count;
            cx += float(x) + 0.5f;
            cy += float(y) + 0.5f;
        }
        ASSERT_GT(count, 4) << output;
        ASSERT_LT(count, 200) << "only the box is drawn";
        float px = 0, py = 0;
        Project(c.x, c.y, c.z, px, py);
        EXPECT_NEAR(cx / float(count), px, 1.5f);
        EXPECT_NEAR(cy / float(count), py, 1.5f);
    }
}

} // namespace
