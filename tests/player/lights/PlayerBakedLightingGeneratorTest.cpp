// A "Baked Lighting Generator" played by the program: a box under a
// uniform grey sky box (a one-channel grey picture made by ImageMagick, which
// the sky box must read as grey, not as red alone), baked as a camera
// map through a linked "Triangle Octree" and shown over the frame by its
// preview. The box's front face sees nothing but sky, so its texels hold
// the sky's radiance; texels that show no surface stay black where the
// blue background was. A baked surface-net ball under the same sky, baked
// per point, shows the sky's grey all over.
#include "PlayerTestSupport.h"
#include "fwd/meshing/BakedSurfaceNetTestSupport.h"

#include "support/NoDisplay.h"

#include <gtest/gtest.h>

#include <string>

using namespace TessTest;

namespace {

// Plays the box under the grey sky box with the baker in a mode, its
// preview on or off, to frame 8 (the level must hold over the frames);
// empty when nothing was written.
std::string PlayBakedBox(const TempFolder& folder, const char* mode, const char* visualise, std::string& output)
{
    // ImageMagick keeps a grey picture grey (one channel) unless told not to.
    RunCommand("convert -size 64x32 xc:'rgb(128,128,128)' " + ShellQuote(folder.Disk("sky.png")));
    const std::string sky = ReadFile(folder.Disk("sky.png"));
    EXPECT_GT(sky.size(), 8u) << "ImageMagick made no picture";
    std::string document = ReadPlayerData("lights/lighting-bake.script");
    document = ReplaceAll(document, "@DEFERRED@", "1");
    document = ReplaceAll(document, "@WIDTH@", "64");
    document = ReplaceAll(document, "@MODE@", mode);
    document = ReplaceAll(document, "@VISUALISE@", visualise);
    return PlayFilesToFrame(folder, std::string("lighting-bake-") + mode,
                            {{"Tessarine.script", document}, {"images/sky.png", sky}}, 8, output);
}

} // namespace

TEST(PlayerBakedLightingGeneratorGpuTest, TheCameraMapOfTheBoxShowsTheSkyRadianceOverTheFrame)
{
    NoDisplay noDisplay;
    TempFolder folder;
    std::string output;
    const std::string png = PlayBakedBox(folder, "0", "1", output);
    ASSERT_FALSE(png.empty()) << output;
    EXPECT_EQ(output.find("ERROR"), std::string::npos) << output;
    for (int x : {20, 32, 45}) ExpectRgbNear(PixelRgb(png, x, 18), {128, 128, 128}, 3, "box face");
    ExpectRgbNear(PixelRgb(png, 2, 2), {0, 0, 0}, 1, "no surface");
}

TEST(PlayerBakedLightingGeneratorGpuTest, AVertexBakedBoxShowsItsBakedGreyTimesItsColour)
{
    NoDisplay noDisplay;
    TempFolder folder;
    std::string output;
    const std::string png = PlayBakedBox(folder, "2", "0", output);
    ASSERT_FALSE(png.empty()) << output;
    EXPECT_EQ(output.find("ERROR"), std::string::npos) << output;
    const Rgb centre = PixelRgb(png, 32, 18);
    ExpectRgbNear(centre, {128, 64, 0}, 3, "the sky's grey times the box's colour");
    EXPECT_NEAR(centre.g * 2, centre.r, 3) << centre;
    EXPECT_LE(centre.b, 2) << centre;
    for (int x : {20, 45}) ExpectRgbNear(PixelRgb(png, x, 18), centre, 2, "one grey over the face");
    ExpectRgbNear(PixelRgb(png, 2, 2), {51, 102, 204}, 2, "background, no preview");
}

// The ball: a surface net of radius 2.5 cells on an 8^3 grid, scaled to a
// radius of 0.625 at the origin (about 11 pixels across, centred near
// (30, 19)), linked to the baker in vertex mode in a forward frame. Every
// point sees only sky, so the whole ball shows the sky's grey (times its
// white shade) where it showed its normals before.
TEST(PlayerBakedLightingGeneratorGpuTest, AVertexBakedSurfaceNetShowsTheSkysGreyAllOver)
{
    NoDisplay noDisplay;
    TempFolder folder;
    RunCommand("convert -size 64x32 xc:'rgb(128,128,128)' " + ShellQuote(folder.Disk("sky.png")));
    const std::string sky = ReadFile(folder.Disk("sky.png"));
    ASSERT_GT(sky.size(), 8u) << "ImageMagick made no picture";
    const std::string ball =
            SavedBakedAnimation(BakedNetOfMasks({BakedSphereMasks(8, 4.0f, 4.0f, 4.0f, 2.5f)}, 8, 15));
    std::string output;
    const std::string png = PlayFilesToFrame(folder, "lighting-bake-net",
                                             {{"Tessarine.script", ReadPlayerData("lights/lighting-bake-net.script")},
                                              {"images/sky.png", sky},
                                              {"anim/ball.mba", ball}},
                                             8, output);
    ASSERT_FALSE(png.empty()) << output;
    EXPECT_EQ(output.find("ERROR"), std::string::npos) << output;
    for (const auto& [x, y] : {std::pair{30, 19}, {27, 19}, {33, 19}, {30, 16}, {30, 22}})
        ExpectRgbNear(PixelRgb(png, x, y), {128, 128, 128}, 3, "the baked ball");
    ExpectRgbNear(PixelRgb(png, 2, 2), {51, 102, 204}, 2, "background");
}
