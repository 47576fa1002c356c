// OBJ and DXF files played through "FBX Scene"s of "Imported 3D Scene"s, in
// one run of the real program (tests/data/player/objects/fbx-obj-dxf.script,
// camera looking along +Z, a lamp beside it):
// - tests/data/player/objects/obj_panels: two panels whose materials come
//   from panels.mtl beside the OBJ in the project, "Red" (red diffuse) above
//   and "Blue" (white, with a 4x4 blue texture that ImageMagick made,
//   maps\blue.png) below. The player runs in a folder that holds a stray
//   panels.mtl painting both green: it is never read.
// - assimp's PinkEggFromLW.dxf, turned so that its poles face the camera:
//   its pole caps are LightWave's triangles written with a repeated first
//   corner; with them the egg is closed, and no background shows through
//   its middle.
#include "PlayerTestSupport.h"

#include "support/NoDisplay.h"
#include "support/TestPaths.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

using namespace TessTest;

namespace {

std::string Panels(const std::string& name)
{
    return ReadFile(TessTest::TestDataDir() + "/player/objects/obj_panels/" + name);
}

class PlayerFbxSceneObjDxfTest : public ::testing::Test {
protected:
    NoDisplay m_noDisplay;
    TempFolder m_folder;
    std::string m_output;
};

TEST_F(PlayerFbxSceneObjDxfTest, ObjLibrariesComeFromTheProjectAndTheDxfEggIsClosed)
{
    const std::string egg = ReadFile("/usr/share/assimp/models/DXF/PinkEggFromLW.dxf");
    ASSERT_FALSE(egg.empty()) << "assimp-testmodels is installed by scripts/install-deps";
    m_folder.Write("panels.mtl", "newmtl Red\nKd 0 1 0\nnewmtl Blue\nKd 0 1 0\n");
    const std::vector<std::pair<std::string, std::string>> files = {
            {"Tessarine.script", ReadPlayerData("objects/fbx-obj-dxf.script")},
            {"scenes/obj/panels.obj", Panels("panels.obj")},
            {"scenes/obj/panels.mtl", Panels("panels.mtl")},
            {"scenes/obj/maps/blue.png", Panels("maps/blue.png")},
            {"scenes/egg.dxf", egg}};
    const std::string frame = PlayFilesToFrame(m_folder, "objdxf", files, 1, m_output, "", true);
    ASSERT_FALSE(frame.empty()) << m_output;

    // The 64x36 frame: the panels in the left third (the red one above the
    // middle row), the egg right of the middle.
    constexpr int kWidth = 64, kHeight = 36;
    int red = 0, blue = 0, green = 0, eggCovered = 0;
    std::vector<bool> covered(kWidth * kHeight, false);
    for (const FramePixel& p : ReadFramePixels(frame)) {
        if (p.x < 0 || p.y < 0 || p.x >= kWidth || p.y >= kHeight || RgbNear(p.colour, {255, 0, 255}, 0)) continue;
        covered[size_t(p.y * kWidth + p.x)] = true;
        const Rgb& c = p.colour;
        green += c.g > c.r + 60 && c.g > c.b + 60;
        if (p.x < 24) {
            red += p.y < kHeight / 2 && c.r > c.g + 60 && c.r > c.b + 60;
            blue += p.y >= kHeight / 2 && c.b > c.r + 60 && c.b > c.g + 60;
        } else {
            ++eggCovered;
        }
    }
    // Each panel covers about 8x9 pixels, in its own colour.
    EXPECT_GT(red, 40) << m_output;
    EXPECT_GT(blue, 40) << m_output;
    EXPECT_EQ(green, 0) << "the stray library in the player's folder was read\n" << m_output;

    // Holes in the egg (some 200 pixels): background pixels with the egg's
    // cover on all four sides, where the open caps left a hole right
    // through it.
    ASSERT_GT(eggCovered, 150) << m_output;
    int holes = 0;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 24; x < kWidth; ++x) {
            if (covered[size_t(y * kWidth + x)]) continue;
            const auto any = [&](int dx, int dy) {
                for (int u = x + dx, v = y + dy; u >= 24 && u < kWidth && v >= 0 && v < kHeight; u += dx, v += dy)
                    if (covered[size_t(v * kWidth + u)]) return true;
                return false;
            };
            holes += any(-1, 0) && any(1, 0) && any(0, -1) && any(0, 1);
        }
    EXPECT_EQ(holes, 0) << m_output;
    for (const char* fault : {"unable to load", "Unable to load material library", "unable to find texture"})
        EXPECT_EQ(m_output.find(fault), std::string::npos) << fault << "\n" << m_output;
}

} // namespace
