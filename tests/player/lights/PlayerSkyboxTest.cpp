// Documents with a "Skybox", an "Apply Baked Lightmap" and a "Planar
// Reflection", played by the program. The sky's picture (an
// equirectangular image made by ImageMagick: red above the horizon, green
// below) surrounds a white box and, through a "Sky Light", lights it; the
// baked lightmap node plays a ".bla" animation written here (half dark,
// half light) past its last frame onto the lit plane below it, whose
// halves show the map; the mirror shows its tint.
#include "PlayerTestSupport.h"

#include "core/system/Stream.h"
#include "resource/BakedLightmapAnimation.h"
#include "support/NoDisplay.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using namespace TessTest;

namespace {

// A red sphere of radius 9 at x 10, seen from the sky's centre within 64
// degrees of +x.
const char* const kRedSphereOnX =
    "<Effect classId=\"5C4F85F2-C5EE-491A-94C6-2403EC4F6297\" name=\"Red Sphere\" "
    "guid=\"5d1e7a20-3c4b-4f6a-9b2e-6a7b8c9d0e06\" rect=\"160 80 130 62\">"
    "<Time><Segment start=\"0\" end=\"1000\"/></Time><PropertyManager>"
    "<GRP name=\"Transform\"><PRP name=\"Position X\" propertyType=\"1\" numChannels=\"1\" value=\"10\"/></GRP>"
    "<GRP name=\"Attributes\"><PRP name=\"Shape Type\" propertyType=\"1\" numChannels=\"1\" value=\"0\"/>"
    "<PRP name=\"Radius\" propertyType=\"1\" numChannels=\"1\" value=\"9\"/></GRP>"
    "<GRP name=\"Material\"><PRP name=\"Colour\" propertyType=\"1\" numChannels=\"4\" value=\"1,0,0,1\"/></GRP>"
    "</PropertyManager></Effect>";

class PlayerSkyboxGpuTest : public ::testing::Test {
protected:
    void SetUp() override { m_sky = MakeSky("xc:red -size 64x16 xc:lime -append"); }

    // A 64 x 32 picture made by ImageMagick from its arguments (after a
    // 64 x 16 size).
    std::string MakeSky(const std::string& picture)
    {
        const std::string path = m_folder.Disk("sky.png");
        RunCommand("convert -size 64x16 " + picture + " PNG32:" + ShellQuote(path));
        const std::string bytes = ReadFile(path);
        EXPECT_GT(bytes.size(), 8u) << "ImageMagick made no picture";
        return bytes;
    }

    std::string PlaySky(const std::string& name, bool deferred, bool skyLight, const char* resolution = "64",
                        bool renderSky = true, bool environment = false, const char* brightness = "1",
                        bool redSphereChild = false)
    {
        std::string document = ReadPlayerData("lights/skybox-sky-light.script");
        document = ReplaceAll(document, "@DEFERRED@", deferred ? "1" : "0");
        document = ReplaceAll(document, "@RESOLUTION@", resolution);
        document = ReplaceAll(document, "@RENDERSKY@", renderSky ? "1" : "0");
        document = ReplaceAll(document, "@ENVMAP@", environment ? "1" : "0");
        document = ReplaceAll(document, "@SKYBRIGHTNESS@", brightness);
        document = ReplaceAll(document, "@SKYLIGHT@", skyLight ? ReadPlayerData("lights/skybox-sky-light.fragment") : "");
        document = ReplaceAll(document, "@SKYCHILDLINK@",
                              redSphereChild ? "<ChildLink guid=\"5d1e7a20-3c4b-4f6a-9b2e-6a7b8c9d0e06\"/>" : "");
        document = ReplaceAll(document, "@SKYCHILD@", redSphereChild ? kRedSphereOnX : "");
        // With the sphere the box is turned 45 degrees: its two flat faces
        // in view, one turned toward +x and one away, meet in the middle.
        const std::string heading = "name=\"Rotation Heading\" propertyType=\"1\" numChannels=\"1\" value=\"";
        if (redSphereChild) document = Replace(document, heading + "30\"", heading + "45\"");
        document = ReplaceAll(document, "@SKYLIGHTCHILD@",
                              skyLight ? "<ChildLink guid=\"5d1e7a20-3c4b-4f6a-9b2e-6a7b8c9d0e05\"/>" : "");
        const std::string png = PlayFilesToFrame(m_folder, name, {{"Tessarine.script", document}, {"images/sky.png", m_sky}},
                                                 3, m_output);
        EXPECT_EQ(m_output.find("ERROR"), std::string::npos) << m_output;
        return png;
    }

    NoDisplay m_noDisplay;
    TempFolder m_folder;
    std::string m_sky;
    std::string m_output;
};

TEST_F(PlayerSkyboxGpuTest, TheSkySurroundsTheBoxRedAboveAndGreenBelow)
{
    for (bool deferred : {false, true}) {
        SCOPED_TRACE(deferred ? "deferred" : "forward");
        const std::string png = PlaySky(deferred ? "sky-deferred" : "sky-forward", deferred, false);
        ASSERT_FALSE(png.empty()) << m_output;
        // The frame is 64 x 36; the box covers its middle.
        ExpectRgbNear(PixelRgb(png, 4, 2), {255, 0, 0}, 6, "sky above");
        ExpectRgbNear(PixelRgb(png, 60, 33), {0, 255, 0}, 6, "ground below");
        // The box stands in front of the sky.
        const Rgb box = PixelRgb(png, 32, 14);
        EXPECT_FALSE(box.r > 200 && box.g < 40) << "the sky covers the box";
        EXPECT_FALSE(box.g > 200 && box.r < 40) << "the ground covers the box";
    }
}

TEST_F(PlayerSkyboxGpuTest, TheSkyLightTakesItsColoursFromTheSkybox)
{
    // Without the sky drawn, only the sky light shows the picture: lit from
    // the upper half of the sky, the box's faces are red, not white.
    const std::string png = PlaySky("sky-light", true, true, "64", false);
    ASSERT_FALSE(png.empty()) << m_output;
    const Rgb face = PixelRgb(png, 32, 12);
    EXPECT_GT(face.r, 40) << "the box is not lit";
    EXPECT_GT(face.r, face.g * 2 + 10) << "the box is not lit by the red sky";
    ExpectRgbNear(PixelRgb(png, 2, 2), {51, 102, 204}, 3, "background");
}

TEST_F(PlayerSkyboxGpuTest, TheSkyboxLightsTheDeferredBoxAsTheCosineWeightedSkyScaledByItsBrightness)
{
    // A white diffuse face reflects the cosine-weighted mean of the sky
    // over its hemisphere: a face standing upright under the red-over-green
    // sky sees half of each; under a uniform sky any face sees the sky's
    // colour. "Skybox Brightness" scales the light with the sky.
    const struct {
        const char* name;
        const char* picture;
        const char* brightness;
        Rgb face;
        Rgb sky;
    } cases[] = {
        {"halves", "xc:red -size 64x16 xc:lime -append", "1", {128, 128, 0}, {255, 0, 0}},
        {"halves-dim", "xc:red -size 64x16 xc:lime -append", "0.5", {64, 64, 0}, {128, 0, 0}},
        {"uniform", "xc:'rgb(100,150,200)' -size 64x16 xc:'rgb(100,150,200)' -append", "1", {100, 150, 200},
         {100, 150, 200}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        m_sky = MakeSky(c.picture);
        const std::string png = PlaySky(std::string("env-") + c.name, true, false, "64", true, true, c.brightness);
        ASSERT_FALSE(png.empty()) << m_output;
        ExpectRgbNear(PixelRgb(png, 32, 18), c.face, 16, "upright face");
        ExpectRgbNear(PixelRgb(png, 4, 2), c.sky, 3, "sky");
    }
}

TEST_F(PlayerSkyboxGpuTest, ARedSphereChildReddensTheCubeAndTheLightFromPlusX)
{
    // Under a dark blue sky, the sky box's child sphere on +x is drawn into
    // the cube, not into the scene: the sky toward +x (the frame's right
    // edge) turns red, toward -x it stays blue, and of the box's two faces
    // in view the one turned toward +x takes red light, the other hardly.
    m_sky = MakeSky("xc:'rgb(0,0,64)' -size 64x16 xc:'rgb(0,0,64)' -append");
    const std::string png = PlaySky("sky-sphere", true, false, "64", true, true, "1", true);
    ASSERT_FALSE(png.empty()) << m_output;
    const Rgb right = PixelRgb(png, 63, 18), left = PixelRgb(png, 0, 18);
    EXPECT_GT(right.r, 150) << "the sky toward +x";
    EXPECT_LT(right.b, 40) << "the sky toward +x";
    ExpectRgbNear(left, {0, 0, 64}, 6, "the sky toward -x");
    // Drawn into the scene, the sphere would come within a unit of the
    // box; there the sky shows, beyond the sphere's 64 degrees.
    ExpectRgbNear(PixelRgb(png, 56, 18), {0, 0, 64}, 6, "the sphere is not in the scene");
    // The box's faces either side of its middle edge.
    const Rgb a = PixelRgb(png, 27, 18), b = PixelRgb(png, 37, 18);
    EXPECT_GT(std::max(a.r, b.r), 40) << "a face turned toward +x";
    EXPECT_GT(std::max(a.r, b.r), 2 * std::min(a.r, b.r) + 20) << "red from +x alone";
}

TEST_F(PlayerSkyboxGpuTest, AResolutionOffTheListIsRecordedAndTheSkyStillDraws)
{
    const std::string png = PlaySky("sky-nine", false, false, "9");
    ASSERT_FALSE(png.empty()) << m_output;
    EXPECT_NE(m_output.find("\"Skybox Resolution\" 9 is not one of 64 to 4096; clamped to 64"), std::string::npos)
        << m_output;
    ExpectRgbNear(PixelRgb(png, 4, 2), {255, 0, 0}, 6, "sky above");
}

TEST_F(PlayerSkyboxGpuTest, ABakedLightmapLightsThePlaneBelowItPastItsEndAndTheMirrorShowsItsTint)
{
    // One 16 x 16 frame at 10 frames a second, its left half 0 and its
    // right half 255: frame 3 of the player is past its end.
    Tessarine::TessarineResource::BakedLightmapAnimation animation;
    animation.Init(16, 16, 10);
    std::vector<uint8_t> image(16 * 16, 0);
    for (size_t i = 0; i < image.size(); ++i) image[i] = i % 16 < 8 ? 0 : 255;
    animation.AddFrame(image.data(), nullptr);
    animation.Finalize();
    Tessarine::Core::MemStream stream;
    ASSERT_TRUE(animation.Save(stream));
    const std::string bla(reinterpret_cast<const char*>(stream.GetData()), size_t(stream.GetSize()));
    // A white square of 2 x 2 facing the camera, its texture's u across x.
    const std::string plane = "v -1 -1 0\nv 1 -1 0\nv 1 1 0\nv -1 1 0\n"
                              "vt 0 1\nvt 1 1\nvt 1 0\nvt 0 0\nvn 0 0 -1\n"
                              "f 1/1/1 4/4/1 3/3/1\nf 1/1/1 3/3/1 2/2/1\n";

    std::string document = ReplaceAll(ReadPlayerData("lights/apply-baked-lightmap.script"), "@BLAFILE@", "light.bla");
    const std::string png = PlayFilesToFrame(
        m_folder, "baked", {{"Tessarine.script", document}, {"light.bla", bla}, {"plane.obj", plane}}, 3, m_output);
    ASSERT_FALSE(png.empty()) << m_output;
    EXPECT_EQ(m_output.find("ERROR"), std::string::npos) << m_output;
    const Rgb background{51, 102, 204};
    ExpectRgbNear(PixelRgb(png, 2, 2), background, 3, "background");
    // The lit plane below the node, across the middle row: the sun would
    // light it evenly; the map leaves its left half dark and its right
    // half at its full white.
    const int row = 18;
    int left = 32, right = 32;
    while (left > 0 && !RgbNear(PixelRgb(png, left - 1, row), background, 3)) --left;
    while (right < 45 && !RgbNear(PixelRgb(png, right + 1, row), background, 3)) ++right;
    ASSERT_GT(right - left, 8) << "the plane below the node is missing";
    const Rgb dark = PixelRgb(png, left + (right - left) / 4, row);
    const Rgb lit = PixelRgb(png, right - (right - left) / 4, row);
    EXPECT_LT(std::max({dark.r, dark.g, dark.b}), 30) << "the half the map leaves dark";
    EXPECT_GT(std::min({lit.r, lit.g, lit.b}), 200) << "the half the map lights";
    // The mirror to the right, with no reflection blended in, is its green tint.
    const Rgb mirror = PixelRgb(png, 52, 20);
    EXPECT_GT(mirror.g, 150);
    EXPECT_LT(mirror.r, 60);
}

} // namespace
