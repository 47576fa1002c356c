// Documents with a "Skybox", an "Apply Baked Lightmap" and a "Planar
// Reflection", played by the program. The sky's picture (an
// equirectangular image made by ImageMagick: red above the horizon, green
// below) surrounds a white box and, through a "Sky Light", lights it; the
// baked lightmap node plays a ".bla" animation written here past its last
// frame while the box below it draws; the mirror shows its tint.
#include "PlayerTestSupport.h"

#include "core/system/Stream.h"
#include "resource/BakedLightmapAnimation.h"
#include "support/NoDisplay.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace TessTest;

namespace {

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
                        bool renderSky = true, bool environment = false, const char* brightness = "1")
    {
        std::string document = ReadPlayerData("lights/skybox-sky-light.script");
        document = ReplaceAll(document, "@DEFERRED@", deferred ? "1" : "0");
        document = ReplaceAll(document, "@RESOLUTION@", resolution);
        document = ReplaceAll(document, "@RENDERSKY@", renderSky ? "1" : "0");
        document = ReplaceAll(document, "@ENVMAP@", environment ? "1" : "0");
        document = ReplaceAll(document, "@SKYBRIGHTNESS@", brightness);
        document = ReplaceAll(document, "@SKYLIGHT@", skyLight ? ReadPlayerData("lights/skybox-sky-light.fragment") : "");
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

TEST_F(PlayerSkyboxGpuTest, AResolutionOffTheListIsRecordedAndTheSkyStillDraws)
{
    const std::string png = PlaySky("sky-nine", false, false, "9");
    ASSERT_FALSE(png.empty()) << m_output;
    EXPECT_NE(m_output.find("\"Skybox Resolution\" 9 is not one of 64 to 4096; clamped to 64"), std::string::npos)
        << m_output;
    ExpectRgbNear(PixelRgb(png, 4, 2), {255, 0, 0}, 6, "sky above");
}

TEST_F(PlayerSkyboxGpuTest, ABakedLightmapPlaysPastItsEndAndTheMirrorShowsItsTint)
{
    // One 16 x 16 frame at 10 frames a second: frame 3 of the player is
    // past its end.
    Tessarine::TessarineResource::BakedLightmapAnimation animation;
    animation.Init(16, 16, 10);
    std::vector<uint8_t> image(16 * 16, 200);
    animation.AddFrame(image.data(), nullptr);
    animation.Finalize();
    Tessarine::Core::MemStream stream;
    ASSERT_TRUE(animation.Save(stream));
    const std::string bla(reinterpret_cast<const char*>(stream.GetData()), size_t(stream.GetSize()));

    std::string document = ReplaceAll(ReadPlayerData("lights/apply-baked-lightmap.script"), "@BLAFILE@", "light.bla");
    const std::string png =
        PlayFilesToFrame(m_folder, "baked", {{"Tessarine.script", document}, {"light.bla", bla}}, 3, m_output);
    ASSERT_FALSE(png.empty()) << m_output;
    EXPECT_EQ(m_output.find("ERROR"), std::string::npos) << m_output;
    ExpectRgbNear(PixelRgb(png, 2, 2), {51, 102, 204}, 3, "background");
    // The box below the baked lightmap node draws.
    const Rgb box = PixelRgb(png, 32, 18);
    EXPECT_FALSE(box.r == 51 && box.g == 102 && box.b == 204) << "the box below the node is missing";
    EXPECT_LT(box.b, 60) << "the box below the node is missing";
    // The mirror to the right, with no reflection blended in, is its green tint.
    const Rgb mirror = PixelRgb(png, 52, 20);
    EXPECT_GT(mirror.g, 150);
    EXPECT_LT(mirror.r, 60);
}

} // namespace
