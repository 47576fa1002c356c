// "Particle Bounding Box" in played documents: a "Particle Root" of 64
// particles whose 3D grid "Primitive Emitter" puts 8 particles on the
// corners of a cube (half-size "Size", moved along X), and, beside the
// root, a bounding box node linked to it carrying an orange box of size 1
// (the cube [-1, 1]^3). Once the read-back ring has filled, the box must
// cover exactly the particles' cube: ImageMagick reads the frame, and the
// box's covered pixels must span the projections of the cube's corners
// (the camera 10 units back, zoom 3.2).
#include "PlayerTestSupport.h"

#include "support/NoDisplay.h"
#include "support/Shell.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

using namespace TessTest;

namespace {

constexpr int kBoundsWidth = 128, kBoundsHeight = 72; // the player's 16:9 frame of a 128-wide request
constexpr float kBoundsZoom = 3.2f, kBoundsDistance = 10.0f;

float BoundsProjectX(float x, float z)
{
    const float aspect = float(kBoundsWidth) / float(kBoundsHeight);
    return (x * kBoundsZoom / ((kBoundsDistance + z) * aspect) + 1.0f) * 0.5f * float(kBoundsWidth);
}

class PlayerParticleBoundingBoxPeerGpuTest : public ::testing::Test {
protected:
    NoDisplay m_noDisplay;
    TempFolder m_folder;
};

TEST_F(PlayerParticleBoundingBoxPeerGpuTest, TheBoxCoversTheParticleCloud)
{
    const struct {
        const char* name;
        const char* x;
        const char* size;
        float cx, half;
    } cases[] = {
        {"centred", "0", "1.5", 0.0f, 1.5f},
        {"moved", "2", "1.5", 2.0f, 1.5f},
        {"smaller", "0", "0.75", 0.0f, 0.75f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string document = ReadPlayerData("particle-bounding-box.script");
        document = ReplaceAll(document, "@X@", c.x);
        document = ReplaceAll(document, "@SIZE@", c.size);
        std::string output;
        const std::string png = PlayFilesToFrame(m_folder, c.name, {{"Tessarine.script", document}}, 12, output,
                                                 " +width " + std::to_string(kBoundsWidth) + " +height " +
                                                     std::to_string(kBoundsWidth));
        ASSERT_FALSE(png.empty()) << output;
        EXPECT_EQ(output.find("ERROR"), std::string::npos) << output;
        const auto lit = CoveredPixels(png);
        ASSERT_GT(lit.size(), 10u) << output;
        int left = kBoundsWidth, right = -1;
        for (const auto& [x, y] : lit) {
            left = std::min(left, x);
            right = std::max(right, x + 1);
        }
        float expectedLeft = 1e9f, expectedRight = -1e9f;
        for (float z : {-c.half, c.half})
            for (float x : {c.cx - c.half, c.cx + c.half}) {
                expectedLeft = std::min(expectedLeft, BoundsProjectX(x, z));
                expectedRight = std::max(expectedRight, BoundsProjectX(x, z));
            }
        EXPECT_NEAR(float(left), expectedLeft, 1.5f);
        EXPECT_NEAR(float(right), expectedRight, 1.5f);
    }
}

} // namespace
