// A morph target in a played document: a "Marching Cubes Meshing" sphere
// of radius 0.3 with the assimp test models' unit cube (scaled to a
// half-size of 0.6, raised by 0.1, not drawn itself) linked to "Morph
// Target Object". The cube's cached distance volume pulls the sphere's
// vertices about 89 % of the way onto the cube's faces, so the drawn shape
// reaches well past the sphere, further up (the top face at 0.7) than down
// (the bottom face at -0.5), over a magenta background; the root's camera
// looks 4 units down z (zoom 5). The frame keeps the project's 16:9
// (64 x 36): a unit at the origin spans 5 / 4 x 18 pixels.
#include "PlayerTestSupport.h"

#include "support/NoDisplay.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

using namespace TessTest;

namespace {

constexpr float kMorphZoom = 5.0f, kMorphDistance = 4.0f;

bool MorphCovered(const Rgb& c) { return !RgbNear(c, Rgb{255, 0, 255}, 24); }

// Covered pixels from the frame's centre along a direction, counted until
// the first uncovered one.
int MorphReach(const PlayedFrame& frame, int dx, int dy)
{
    int reach = 0;
    int x = frame.width / 2 + (dx < 0 ? -1 : 0), y = frame.height / 2 + (dy < 0 ? -1 : 0);
    while (MorphCovered(frame.At(x, y))) {
        ++reach;
        x += dx;
        y += dy;
    }
    return reach;
}

// Pixels from the centre to a point at the given height above the axis,
// its depth in front of the origin.
float MorphPixels(const PlayedFrame& frame, float offset, float nearer)
{
    return offset * kMorphZoom / (kMorphDistance - nearer) * 0.5f * float(frame.height);
}

// The document with the cube linked to the sphere's "Morph Target Object".
std::string MorphDocument()
{
    return Replace(ReadPlayerData("meshing/marching-cubes-morph.script"), "@MORPHLINK@",
                   R"(<InputLinks><InputLink guid="3e5c0000-0000-4000-8000-000000000105" nodeInputName="Out" )"
                   R"(inputName="Morph Target Object"/></InputLinks>)");
}

// The frame of the sphere pulled onto the cube.
void ExpectPulledOntoTheCube(const PlayedFrame& frame)
{
    ASSERT_GT(frame.width, 0);
    // The sphere alone would reach about 0.3 x 5 / 4 of the half-frame
    // (6.75 pixels). Morphed, a face's vertices stand about 0.2 nearer the
    // camera than the origin, 0.3 + 0.89 x (face - 0.3) out: 13.4 pixels
    // to the sides, 15.5 up, 11.3 down (the cube placed by its object's
    // world matrix).
    const float sphere = MorphPixels(frame, 0.3f, 0.0f);
    const int right = MorphReach(frame, 1, 0), left = MorphReach(frame, -1, 0);
    const int up = MorphReach(frame, 0, -1), down = MorphReach(frame, 0, 1);
    EXPECT_NEAR(right, MorphPixels(frame, 0.3f + 0.89f * 0.3f, 0.2f), 1.5f);
    EXPECT_NEAR(left, MorphPixels(frame, 0.3f + 0.89f * 0.3f, 0.2f), 1.5f);
    EXPECT_NEAR(up, MorphPixels(frame, 0.3f + 0.89f * 0.4f, 0.2f), 1.5f);
    EXPECT_NEAR(down, MorphPixels(frame, 0.3f + 0.89f * 0.2f, 0.2f), 1.5f);
    EXPECT_GT(float(std::min(down, right)), sphere + 3.0f);
    EXPECT_GE(up - down, 2);
}

TEST(PlayerMarchingCubesMorphGpuTest, TheMorphTargetPullsTheSphereOntoTheCube)
{
    NoDisplay noDisplay;
    TempFolder folder;
    std::string output;
    const std::string document = MorphDocument();
    const std::string png = PlayFilesToFrame(
            folder, "morph",
            {{"Tessarine.script", document}, {"box.obj", ReadFile("/usr/share/assimp/models/OBJ/box.obj")}}, 3,
            output);
    ASSERT_FALSE(png.empty()) << output;
    EXPECT_EQ(output.find("ERROR"), std::string::npos) << output;
    EXPECT_EQ(output.find("reads nothing"), std::string::npos) << output;
    ExpectPulledOntoTheCube(ReadPlayedFrame(png));
}

// The same cube as Blender's FBX (size 2, read at "Scene Scale" 0.5): a
// scene layer, whose render meshes are made only when a reader first asks
// (here the distance volume's draw of them), pulls the sphere as the OBJ's
// meshes made at the load do.
TEST(PlayerMarchingCubesMorphGpuTest, AnFbxTargetsMeshesMadeWhenTheVolumeFirstDrawsThemPullAsTheObjs)
{
    NoDisplay noDisplay;
    TempFolder folder;
    std::string output;
    std::string document = MorphDocument();
    document = Replace(document, R"(value="box.obj")", R"(value="cube.fbx")");
    document = Replace(document, R"(name="Scene Scale" propertyType="1" numChannels="1" value="1")",
                       R"(name="Scene Scale" propertyType="1" numChannels="1" value="0.5")");
    const std::string png = PlayFilesToFrame(
            folder, "morph-fbx",
            {{"Tessarine.script", document}, {"cube.fbx", ReadFile(TestDataDir() + "/fbx/blender_cube_74.fbx")}}, 3,
            output);
    ASSERT_FALSE(png.empty()) << output;
    EXPECT_EQ(output.find("ERROR"), std::string::npos) << output;
    EXPECT_EQ(output.find("reads nothing"), std::string::npos) << output;
    ExpectPulledOntoTheCube(ReadPlayedFrame(png));
}

} // namespace
