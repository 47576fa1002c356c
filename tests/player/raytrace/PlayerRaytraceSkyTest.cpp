// Rays that leave the scene see the linked sky box. A black mirror floor
// (specularity 1) under "CSG Raytracer" with no cut objects, below a sky
// made by ImageMagick (equirectangular: red above the horizon, green
// below). Linked to "Skybox", the raytracer shows the upper sky both above
// the horizon and in the mirror; a sky box pitched over by 180 degrees
// turns green up; unlinked, rays that miss stay black. The viewport path
// tracer's and the lightmap baker's ambient occlusion see the sky too.
#include "PlayerTestSupport.h"

#include "support/NoDisplay.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

using namespace TessTest;

namespace {

class PlayerRaytraceSkyGpuTest : public ::testing::Test {
protected:
    std::string PlayFile(const std::string& name, const std::string& document, const std::string& sky, int frame)
    {
        std::string output;
        const std::string png =
                PlayFilesToFrame(m_folder, name, {{"Tessarine.script", document}, {"images/sky.png", sky}}, frame, output);
        EXPECT_FALSE(png.empty()) << output;
        EXPECT_EQ(output.find("ERROR"), std::string::npos) << output;
        EXPECT_EQ(output.find("WARNING"), std::string::npos) << output;
        EXPECT_EQ(output.find("shader error"), std::string::npos) << output;
        return png;
    }

    std::string PlayMirror(const std::string& name, const char* skyLink, const char* pitch)
    {
        std::string document = ReadPlayerData("raytrace/csg-sky-mirror.script");
        document = ReplaceAll(document, "@SKYLINK@", skyLink);
        document = ReplaceAll(document, "@SKYPITCH@", pitch);
        return PlayFile(name, document, m_sky, 3);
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

// The document with a sky box of "images/sky.png" (not drawn) in its scene,
// linked to the "Skybox" of the node that links the "Triangle Octree" when
// asked.
std::string RaytraceSkyAdded(std::string document, bool linked)
{
    const char* const guid = "0d5c6b7a-8e9f-4a1b-9c2d-3e4f5a6b7c8d";
    const std::string resources = "\t<ResourceManager numResources=\"1\">\n"
                                  "\t\t<Resource id=\"1\" classId=\"8EF34C74-3114-42db-B535-9D071B2EC65E\">\n"
                                  "\t\t\t<PropertyManager><GRP name=\"\" expand=\"0\">\n"
                                  "\t\t\t\t<PRP name=\"Filename\" propertyType=\"0\" numChannels=\"1\" "
                                  "value=\"images\\sky.png\"/>\n"
                                  "\t\t\t</GRP></PropertyManager>\n"
                                  "\t\t</Resource>\n"
                                  "\t</ResourceManager>\n";
    const std::string sky =
            std::string("\t\t\t<Effect classId=\"D7892F3D-ADB6-4296-AA56-F85312EBD2D8\" name=\"Sky Box\" guid=\"") + guid +
            "\" rect=\"0 0 130 22\">\n"
            "\t\t\t\t<Time><Segment start=\"0\" end=\"1000\"/></Time>\n"
            "\t\t\t\t<PropertyManager><GRP name=\"Attributes\">\n"
            "\t\t\t\t\t<PRP name=\"Texture\" propertyType=\"2\" numChannels=\"1\" value=\"1\"/>\n"
            "\t\t\t\t\t<PRP name=\"Render Skybox\" propertyType=\"1\" numChannels=\"1\" value=\"0\"/>\n"
            "\t\t\t\t\t<PRP name=\"Skybox Resolution\" propertyType=\"1\" numChannels=\"1\" value=\"64\"/>\n"
            "\t\t\t\t\t<PRP name=\"Image Source Mapping\" propertyType=\"1\" numChannels=\"1\" value=\"2\"/>\n"
            "\t\t\t\t</GRP></PropertyManager>\n"
            "\t\t\t</Effect>\n";
    document = Replace(document, "\t<Scene", resources + "\t<Scene");
    const size_t child = document.find("\t\t\t\t<ChildLink ");
    EXPECT_NE(child, std::string::npos);
    if (child != std::string::npos) document.insert(child, std::string("\t\t\t\t<ChildLink guid=\"") + guid + "\"/>\n");
    document = Replace(document, "\t\t</Layer>", sky + "\t\t</Layer>");
    if (linked) {
        const std::string octree = "inputName=\"Triangle Octree\"/>";
        EXPECT_NE(document.find(octree), std::string::npos);
        document = Replace(document, octree, octree + "<InputLink guid=\"" + guid + "\" inputName=\"Skybox\"/>");
    }
    return document;
}

// The mean red, green and blue (0 to 255) of a w x h block at (x, y) of a
// frame, as ImageMagick reads it; -1s when it cannot.
Rgb RaytraceSkyBlockMean(const std::string& png, int x, int y, int w, int h)
{
    Rgb c;
    const std::string geometry = std::to_string(w) + "x" + std::to_string(h) + "+" + std::to_string(x) + "+" +
                                 std::to_string(y);
    const std::string text = ShellOutput("convert " + ShellQuote(png) + " -alpha off -crop " + geometry +
                                         " +repage -format '%[fx:round(mean.r*255)] %[fx:round(mean.g*255)] "
                                         "%[fx:round(mean.b*255)]' info:");
    if (png.empty() || std::sscanf(text.c_str(), "%d %d %d", &c.r, &c.g, &c.b) != 3) return Rgb{};
    return c;
}

// Ambient occlusion under a green sky: each ray that leaves the scene
// brings the sky's colour instead of white, so the lit surfaces are the
// unlinked picture's grey turned green. Single pixels differ between runs
// by a ray or two (the rays are placed anew), so blocks are compared.
TEST_F(PlayerRaytraceSkyGpuTest, AmbientOcclusionRaysThatMissBringTheSkyColour)
{
    const std::string green = MagickPicture(m_folder, "green", "-size 64x32 xc:lime");
    ASSERT_GT(green.size(), 8u) << "ImageMagick made no sky";
    struct Block {
        int x, y, w, h;
        const char* what;
    };
    struct Case {
        const char* name;
        std::string document;
        std::vector<Block> blocks;
    };
    const Case cases[] = {
            {"viewport",
             Replace(ReadPlayerData("raytrace/viewport-path-tracer.script"),
                     "name=\"Lighting Mode\" propertyType=\"1\" numChannels=\"1\" value=\"0\"",
                     "name=\"Lighting Mode\" propertyType=\"1\" numChannels=\"1\" value=\"1\""),
             {{22, 6, 20, 12, "the box"}, {2, 27, 60, 8, "the floor"}}},
            {"baker", ReadPlayerData("raytrace/baker-occlusion.script"),
             {{25, 20, 14, 10, "the cube"}, {13, 32, 8, 4, "the floor"}}},
    };
    for (const Case& c : cases) {
        const std::string sky = PlayFile(std::string(c.name) + "-sky", RaytraceSkyAdded(c.document, true), green, 4);
        const std::string white = PlayFile(std::string(c.name) + "-white", RaytraceSkyAdded(c.document, false), green, 4);
        for (const Block& b : c.blocks) {
            const std::string where = std::string(c.name) + ", " + b.what;
            const Rgb unlinked = RaytraceSkyBlockMean(white, b.x, b.y, b.w, b.h);
            EXPECT_GT(unlinked.g, 60) << where << ": lit by the white sky";
            ExpectRgbNear(unlinked, {unlinked.g, unlinked.g, unlinked.g}, 2, where + ": grey");
            ExpectRgbNear(RaytraceSkyBlockMean(sky, b.x, b.y, b.w, b.h), {0, unlinked.g, 0}, 5,
                          where + ": the green sky");
        }
    }
}

} // namespace
