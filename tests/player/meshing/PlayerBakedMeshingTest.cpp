// A played "Baked Meshing Node" drawing a small baked sphere (16^3 cells,
// two frames at 15 a second; the first shown at the start) from a ".mba"
// packed with the document: the sphere covers the frame's centre in its
// normal colours, the corners keep the background, and the log has no
// warning. Without the animation resource the node draws nothing. Drawn
// deferred and shown through "Output GBuffer" as view-space normals, the
// G-buffer holds the same normals the colour pass shows.
#include "PlayerTestSupport.h"

#include "support/NoDisplay.h"
#include "support/TestPaths.h"

#include <gtest/gtest.h>

#include <string>

using namespace TessTest;

namespace {

TEST(PlayerBakedMeshingGpuTest, ABakedSphereIsDrawnFromItsFile)
{
    NoDisplay noDisplay;
    TempFolder folder;
    const std::string document = ReadPlayerData("meshing/baked-meshing.script");
    const std::string deferred = ReadPlayerData("meshing/baked-meshing-gbuffer.script");
    const std::string mba = ReadFile(TessTest::TestDataDir() + "/player/meshing/baked-sphere.mba");
    ASSERT_FALSE(document.empty());
    ASSERT_FALSE(deferred.empty());
    ASSERT_FALSE(mba.empty());
    const Rgb background{51, 102, 204};
    const struct {
        const char* name;
        const std::string& document;
        const char* animation;
        bool drawn;
    } cases[] = {{"sphere", document, "1", true}, {"none", document, "0", false}, {"gbuffer", deferred, "1", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string output;
        const std::string png =
                PlayFilesToFrame(folder, c.name,
                                 {{"Tessarine.script", ReplaceAll(c.document, "@ANIMATION@", c.animation)},
                                  {"anim/baked-sphere.mba", mba}},
                                 2, output);
        ASSERT_FALSE(png.empty()) << output;
        EXPECT_EQ(output.find("WARNING"), std::string::npos) << output;
        EXPECT_EQ(output.find("ERROR"), std::string::npos) << output;
        // The frame is the document's 16:9 output, 64 x 36. The net puts a
        // cell's vertex at the cell's lower corner, so the sphere's centre
        // lies half a cell (about half a pixel) left of the frame's.
        // (The G-buffer view shows no background where nothing was drawn.)
        if (&c.document == &document) {
            for (auto [x, y] : {std::pair{2, 2}, std::pair{61, 2}, std::pair{2, 33}, std::pair{61, 33}})
                ExpectRgbNear(PixelRgb(png, x, y), background, 1, "corner");
        }
        const Rgb centre = PixelRgb(png, 31, 18);
        if (!c.drawn) {
            ExpectRgbNear(centre, background, 1, "centre");
            continue;
        }
        // Facing the camera (looking along +z) the normal is (0, 0, -1):
        // the colour pass shows (0.5, 0.5, 0) times white, and so does the
        // G-buffer's view-space normal shown as n x 0.5 + 0.5.
        ExpectRgbNear(centre, Rgb{128, 128, 0}, 16, "centre");
        // Its left and right rims turn towards -x and +x.
        EXPECT_LT(PixelRgb(png, 28, 18).r + 40, PixelRgb(png, 34, 18).r);
    }
}

} // namespace
