// "Procedural Emitter" in a played document. Documents cannot build a
// meshing tree yet, so the emitter below the "Particle Root" finds neither
// a tree nor a stored effect: it emits nothing, and says nothing. A point
// emitter of the same system, 2 units to the left, shows that the system
// runs; the procedural emitter sits 2 units to the right. The "Point
// Renderer" draws each particle as one white pixel over magenta; the
// root's camera looks 10 units down Z. ImageMagick reads the frame.
#include "PlayerTestSupport.h"

#include "support/NoDisplay.h"
#include "support/Shell.h"

#include <gtest/gtest.h>

#include <string>

using namespace TessTest;

namespace {

TEST(PlayerProceduralEmitterPeerGpuTest, WithoutATreeItEmitsNothingSilently)
{
    NoDisplay noDisplay;
    TempFolder folder;
    std::string output;
    const std::string png = PlayFilesToFrame(folder, "procedural", {{"Tessarine.script", ReadPlayerData("procedural-emitter.script")}},
                                             4, output, " +width 128 +height 128");
    ASSERT_FALSE(png.empty()) << output;
    const auto lit = CoveredPixels(png);
    ASSERT_GT(lit.size(), 5u) << "the control emitter's particles are drawn\n" << output;
    for (const auto& [x, y] : lit) EXPECT_LT(x, 64) << "a particle on the procedural emitter's side at " << x << "," << y;
    for (const char* word : {"Procedural", "MeshingParticleGenerator", "shader error", "Baked"})
        EXPECT_EQ(output.find(word), std::string::npos) << word << " in\n" << output;
}

} // namespace
