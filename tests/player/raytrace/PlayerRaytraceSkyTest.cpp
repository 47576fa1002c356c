// Rays that leave the scene see the linked sky box. A black mirror floor
// (specularity 1) under "CSG Raytracer" with no cut objects, below a sky
// made by ImageMagick (equirectangular: red above the horizon, green
// below). Linked to "Skybox", the raytracer shows the upper sky both above
// the horizon and in the mirror; a sky box pitched over by 180 degrees
// turns green up; unlinked, rays that miss stay black.
#include "PlayerTestSupport.h"

#include "support/NoDisplay.h"

#include <gtest/gtest.h>

#include <string>

using namespace TessTest;

namespace {

class PlayerRaytraceSkyGpuTest : public ::testing::Test {
protected:
    std::string PlayMirror(const std::string& name, const char* skyLink, const char* pitch)
    {
        std::string document = ReadPlayerData("raytrace/csg-sky-mirror.script");
        document = ReplaceAll(document, "@SKYLINK@", skyLink);
        document = ReplaceAll(document, "@SKYPITCH@", pitch);
        std::string output;
        const std::string png =
                PlayFilesToFrame(m_folder, name, {{"Tessarine.script", document}, {"images/sky.png", m_sky}}, 3, output);
        EXPECT_FALSE(png.empty()) << output;
        EXPECT_EQ(output.find("ERROR"), std::string::npos) << output;
        EXPECT_EQ(output.find("shader error"), std::string::npos) << output;
        return png;
    }

    NoDisplay m_noDisplay;
    TempFolder m_folder;
    std::string m_sky = MagickPicture(m_folder, "sky", "-size 64x16 xc:red -size 64x16 xc:lime -append");
};

TEST_F(PlayerRaytraceSkyGpuTest, RaysThatMissSeeTheLinkedSkyInItsOwnAxes)
{
    ASSERT_GT(m_sky.size(), 8u) << "ImageMagick made no sky";
    struct Case {
        const char* name;
        const char* link;
        const char* pitch;
        Rgb up; // what a ray leaving upwards sees
    };
    const Case cases[] = {
            {"sky-upright", "Skybox", "0", {255, 0, 0}},
            {"sky-pitched", "Skybox", "180", {0, 255, 0}},
            {"sky-unlinked", "Triangle Octree", "0", {0, 0, 0}},
    };
    for (const Case& c : cases) {
        const std::string png = PlayMirror(c.name, c.link, c.pitch);
        ExpectRgbNear(PixelRgb(png, 32, 3), c.up, 24, std::string(c.name) + ": above the horizon");
        for (const int x : {24, 32, 40})
            ExpectRgbNear(PixelRgb(png, x, 31), c.up, 24, std::string(c.name) + ": the mirror at x " + std::to_string(x));
    }
}

} // namespace
