// "Volumetric Tracer" in played documents: a sphere traced as a dense
// medium and stretched from half resolution over the lit image. Without a
// light linked it is lit by its ambient term alone (here at full
// intensity): white where the sphere is, the background around it. With
// the directional light linked to "Lights" (red) and a dim ambient term the
// light's direct term colours it.
#include "PlayerTestSupport.h"

#include "support/NoDisplay.h"

#include <gtest/gtest.h>

#include <string>

using namespace TessTest;

namespace {

std::string VolumetricTracerDocument(bool linkLight)
{
    std::string document = ReadPlayerData("meshing/volumetric-tracer.script");
    document = ReplaceAll(document, "@LIGHTCOLOUR@", "1,0,0,1");
    document = ReplaceAll(document, "@AMBIENT@", linkLight ? "0.2" : "1");
    return ReplaceAll(document, "@ROOTLINKS@",
                      linkLight ? R"(<InputLinks><InputLink guid="3e5d0000-0000-4000-8000-000000000002" )"
                                  R"(nodeInputName="Out" inputName="Lights"/></InputLinks>)"
                                : "");
}

PlayedFrame PlayVolumetricTracer(bool linkLight)
{
    NoDisplay noDisplay;
    TempFolder folder;
    std::string output;
    const std::string png = PlayToFrame(folder, "tracer", VolumetricTracerDocument(linkLight), 3, output);
    EXPECT_FALSE(png.empty()) << output;
    EXPECT_EQ(output.find("ERROR"), std::string::npos) << output;
    return ReadPlayedFrame(png);
}

TEST(PlayerVolumetricTracerGpuTest, TheSphereIsTracedOverTheBackground)
{
    const PlayedFrame frame = PlayVolumetricTracer(false);
    ASSERT_GT(frame.width, 0);
    const int cx = frame.width / 2, cy = frame.height / 2;
    EXPECT_TRUE(RgbNear(frame.At(cx - 20, cy), Rgb{255, 0, 255}, 8)) << frame.At(cx - 20, cy);
    EXPECT_TRUE(RgbNear(frame.At(2, 2), Rgb{255, 0, 255}, 8)) << frame.At(2, 2);
    // The medium is opaque at its centre: the background's missing green
    // comes through in full.
    EXPECT_TRUE(RgbNear(frame.At(cx, cy), Rgb{255, 255, 255}, 24)) << frame.At(cx, cy);
}

TEST(PlayerVolumetricTracerGpuTest, ALinkedLightColoursTheMedium)
{
    const PlayedFrame frame = PlayVolumetricTracer(true);
    ASSERT_GT(frame.width, 0);
    const int cx = frame.width / 2, cy = frame.height / 2;
    EXPECT_TRUE(RgbNear(frame.At(cx - 20, cy), Rgb{255, 0, 255}, 8)) << frame.At(cx - 20, cy);
    // Red direct light over a grey ambient of 0.2 (51) hiding the magenta.
    const Rgb centre = frame.At(cx, cy);
    EXPECT_GT(centre.r, 200) << centre;
    EXPECT_TRUE(RgbNear(Rgb{0, centre.g, centre.b}, Rgb{0, 51, 51}, 20)) << centre;
}

} // namespace
