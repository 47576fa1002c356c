// RealFlow particles played through the real program: the archive carries
// a RealFlow track cache (written by the engine's own cache writer from
// frames of a 12 x 12 grid of still particles around the origin) and a
// document whose "Realflow Particle Animation" node plays it in red. The
// particles overlap into a red square at the frame's centre, with the
// background around it; with "Animation End Time" 0 no particle is alive
// and the centre shows the background, unless that 0 is keyframed to 10.
#include "PlayerTestSupport.h"

#include "support/NoDisplay.h"
#include "support/Shell.h"

#include "resource/RealflowData.h"
#include "resource/RealflowFrame.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

using namespace TessTest;

namespace {

// The track cache of 50 frames (two seconds) of the still grid.
std::string GridCacheBytes(const TempFolder& folder)
{
    constexpr int kSide = 12, kFrames = 50;
    std::vector<float> positions, velocities(kSide * kSide * 4, 0.0f);
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x)
            for (float v : {-0.44f + 0.08f * float(x), -0.44f + 0.08f * float(y), 0.0f, 1.0f}) positions.push_back(v);
    Tessarine::TessarineResource::RealflowData data;
    for (int frame = 0; frame < kFrames; ++frame) {
        Tessarine::TessarineResource::RealflowFrame f;
        f.Fill(positions.data(), velocities.data(), kSide * kSide, frame, 25);
        if (frame == 0) data.Init(f, kFrames);
        else data.AddFrame(f, frame);
    }
    data.Optimise();
    if (!data.SaveCache(folder.Engine("grid.rfa"))) return std::string();
    return folder.Read("grid.rfa");
}

std::string Prp(const std::string& name, const std::string& value, int channels = 1, int type = 1)
{
    return "<PRP name=\"" + name + "\" propertyType=\"" + std::to_string(type) + "\" numChannels=\"" +
           std::to_string(channels) + "\" value=\"" + value + "\"/>";
}

// endKeys: keyframes of "Animation End Time" over its value, or none.
std::string ParticleDocument(const std::string& endTime, const std::string& endKeys = "")
{
    std::string end = Prp("Animation End Time", endTime);
    if (!endKeys.empty()) end = end.substr(0, end.size() - 2) + ">" + endKeys + "</PRP>";
    return "<Tessarine version=\"1\" isCompiledProject=\"1\">\n<Settings><EndBehavior value=\"0\"/></Settings>\n"
           "<ResourceManager numResources=\"1\"><Resource id=\"1\" classId=\"3FE7268D-987D-4C6A-BA7F-78C14CBFF55B\">"
           "<PropertyManager><GRP name=\"\" expand=\"0\">" +
           Prp("Filename", "data\\grid001.bin", 1, 0) +
           "</GRP></PropertyManager></Resource></ResourceManager>\n"
           "<Scene name=\"Particles\" progress=\"0\" id=\"1\"><Layer name=\"Drops\" guid=\"rf-layer\">"
           "<Time><Segment start=\"0\" end=\"1000\" localOffset=\"0\" anchors=\"0\"/></Time>\n"
           "<Effect classId=\"D8716FA9-188C-4B31-BF77-BD48D6BF39B0\" name=\"Root Node\" guid=\"rf-root\" "
           "rect=\"0 0 130 22\"><Time><Segment start=\"0\" end=\"1000\"/></Time>"
           "<CLS><ChildLink guid=\"rf-particles\" subNodeId=\"\"/></CLS><PropertyManager><GRP name=\"Attributes\">" +
           Prp("Background Colour", "0.2,0.4,0.8,1", 4) + Prp("Clear Screen Enabled", "1") +
           "</GRP></PropertyManager></Effect>\n"
           "<Effect classId=\"72E6B3A3-882D-42eb-BD6E-92672B172272\" name=\"Drops\" guid=\"rf-particles\" "
           "rect=\"0 40 130 62\"><Time><Segment start=\"0\" end=\"1000\"/></Time><PropertyManager>"
           "<GRP name=\"Attributes\">" +
           Prp("Realflow Animation", "1", 1, 2) + Prp("Particle Size", "10") + Prp("Particle Use Fraction", "1") +
           end + Prp("Colour Start", "1,0,0,1", 4) + Prp("Colour Mid", "1,0,0,1", 4) +
           Prp("Colour End", "1,0,0,1", 4) +
           "</GRP></PropertyManager></Effect>\n</Layer></Scene></Tessarine>\n";
}

TEST(PlayerRealflowPeerGpuTest, ARealflowTrackCachePlaysAsParticles)
{
    NoDisplay noDisplay;
    TempFolder folder;
    const std::string cache = GridCacheBytes(folder);
    ASSERT_FALSE(cache.empty());
    int width = 0, height = 0;
    const std::string keys = "<Keyframe pre=\"1\" post=\"1\"><Key time=\"0\" value=\"10\" interp=\"3\"/>"
                             "<Key time=\"1000\" value=\"10\" interp=\"3\"/></Keyframe>";
    for (const auto& [name, endTime, endKeys, red] :
         {std::tuple<std::string, std::string, std::string, bool>{"alive", "10", "", true},
          {"ended", "0", "", false},
          {"keyed-alive", "0", keys, true}}) {
        std::string output;
        const std::string png = PlayFilesToFrame(
            folder, name, {{"Tessarine.script", ParticleDocument(endTime, endKeys)}, {"data/grid.rfa", cache}}, 5,
            output);
        ASSERT_FALSE(png.empty()) << output;
        EXPECT_EQ(output.find("rror"), std::string::npos) << output;
        ASSERT_EQ(std::sscanf(ShellOutput("identify -format '%w %h' " + ShellQuote(png)).c_str(), "%d %d", &width,
                              &height),
                  2);
        const Rgb centre = PixelRgb(png, width / 2, height / 2);
        const Rgb corner = PixelRgb(png, 1, 1);
        if (red) {
            EXPECT_GT(centre.r, 200) << name;
            EXPECT_LT(centre.g, 40) << name;
            EXPECT_LT(centre.b, 40) << name;
        } else {
            EXPECT_NEAR(centre.r, 51, 3) << name;
            EXPECT_NEAR(centre.b, 204, 3) << name;
        }
        EXPECT_NEAR(corner.r, 51, 3) << name;
        EXPECT_NEAR(corner.g, 102, 3) << name;
        EXPECT_NEAR(corner.b, 204, 3) << name;
    }
}

} // namespace
