// "Procedural Emitter" in a played document. Documents cannot build a
// meshing tree yet, so the emitter below the "Particle Root" finds neither
// a tree nor a stored effect: it emits nothing, and says nothing. A point
// emitter of the same system, 2 units to the left, shows that the system
// runs; the procedural emitter sits 2 units to the right. The "Point
// Renderer" draws each particle as one white pixel over magenta; the
// root's camera looks 10 units down Z. ImageMagick reads the frame. The
// emitter still compiles its (empty) tree and keeps the compiled effect as
// its "Baked Shader" block, but writes nothing beside the project.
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
    for (const char* word : {"WARNING", "ASSERT", "Procedural", "shader error"})
        EXPECT_EQ(output.find(word), std::string::npos) << word << " in\n" << output;

    // Its compiled effect is kept as the "Baked Shader" block in memory and
    // in the shader cache: nothing is written beside the project.
    EXPECT_FALSE(folder.Exists("Procedural_Emitter5d1c7a30-8e2b-4f61-a9c4-3b7e1f0d2c84"));
}

} // namespace
