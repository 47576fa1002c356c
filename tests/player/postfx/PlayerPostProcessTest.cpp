// Post effects in played documents. An "Invert" node among a layer's nodes
// turns the layer's frame (a box over a coloured background) into its
// complement; "Blend Amount" 0.5 gives a flat mid-grey, "Active" below 0.1
// leaves the frame as it is, a blend mode and the affected channels shape
// the mix, and a keyframed "Blend Amount" mixes more of the effect as the
// frames go on. An "Invert" below a video-processing node (a layer precomp
// shown on an image plane) inverts that node's image instead of the layer.
#include "PlayerTestSupport.h"

#include "support/NoDisplay.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace TessTest;

namespace {

std::string Setting(const char* name, const std::string& value)
{
    return std::string("<PRP name=\"") + name + "\" propertyType=\"1\" numChannels=\"1\" value=\"" + value + "\"/>\n";
}

// The document with the Invert node's "Attributes" settings.
std::string WithInvert(const char* file, const std::string& settings)
{
    return Replace(ReadPlayerData(file), "INVERT_SETTINGS", settings);
}

class PlayerPostProcessPeerGpuTest : public ::testing::Test {
protected:
    // The frame's pixels; none when the program failed or logged an error.
    std::vector<FramePixel> Play(const std::string& name, const std::string& document, int frame = 3)
    {
        const std::string png = PlayToFrame(m_folder, name, document, frame, m_output);
        EXPECT_FALSE(png.empty()) << m_output;
        EXPECT_EQ(m_output.find("ERROR"), std::string::npos) << m_output;
        return png.empty() ? std::vector<FramePixel>{} : ReadFramePixels(png);
    }

    NoDisplay m_noDisplay;
    TempFolder m_folder;
    std::string m_output;
};

// At the middle of the (64 x 36) frame the box, at the corner the background.
constexpr int kBoxX = 32, kBoxY = 18, kCorner = 2;

Rgb At(const std::vector<FramePixel>& pixels, int x, int y)
{
    for (const FramePixel& p : pixels)
        if (p.x == x && p.y == y) return p.colour;
    return Rgb{};
}

TEST_F(PlayerPostProcessPeerGpuTest, InvertTurnsTheLayersFrameIntoItsComplementMixedByItsBlend)
{
    const std::vector<FramePixel> plain = Play("plain", WithInvert("invert-box.script", Setting("Active", "0")));
    ASSERT_FALSE(plain.empty());
    const Rgb background = At(plain, kCorner, kCorner), box = At(plain, kBoxX, kBoxY);
    ExpectRgbNear(background, {51, 102, 204}, 1, "the layer's background");
    ExpectRgbNear(box, {255, 128, 0}, 1, "the box");

    // Every pixel becomes the complement of the plain frame's.
    const std::vector<FramePixel> inverted = Play("inverted", WithInvert("invert-box.script", ""));
    ASSERT_EQ(inverted.size(), plain.size());
    int wrong = 0;
    for (size_t i = 0; i < plain.size(); ++i) {
        const Rgb& p = plain[i].colour;
        wrong += !RgbNear(inverted[i].colour, {255 - p.r, 255 - p.g, 255 - p.b}, 1);
    }
    EXPECT_EQ(wrong, 0);

    struct Case {
        const char* name;
        std::string settings;
        Rgb background, box;
    } cases[] = {
        {"half", Setting("Blend Amount", "0.5"), {128, 128, 128}, {128, 128, 128}},
        {"at-threshold", Setting("Active", "0.1"), {204, 153, 51}, {0, 127, 255}},
        {"below-threshold", Setting("Active", "0.099"), background, box},
        // "Solid" keeps the effect alone; the green channel, left out, gets none of it.
        {"solid-without-green",
         Setting("Blend Mode (RGB)", "0") + "</GRP><GRP name=\"Affected Channels\">" + Setting("Green", "0"),
         {204, 0, 51}, {0, 0, 255}},
    };
    for (const Case& c : cases) {
        const std::vector<FramePixel> frame = Play(c.name, WithInvert("invert-box.script", c.settings));
        ExpectRgbNear(At(frame, kCorner, kCorner), c.background, 1, std::string(c.name) + ": background");
        ExpectRgbNear(At(frame, kBoxX, kBoxY), c.box, 1, std::string(c.name) + ": box");
    }
}

TEST_F(PlayerPostProcessPeerGpuTest, AKeyframedBlendAmountMixesMoreOfTheEffectAsTheFramesGoOn)
{
    // The blend rises from 0 at the start to 1 at one second.
    const std::string keyed = "<PRP name=\"Blend Amount\" propertyType=\"1\" numChannels=\"1\" value=\"0\">"
                              "<Keyframe pre=\"1\" post=\"1\"><Key time=\"0\" value=\"0\" interp=\"3\"/>"
                              "<Key time=\"100\" value=\"1\" interp=\"3\"/></Keyframe></PRP>\n";
    const std::string document = WithInvert("invert-box.script", keyed);
    // Background red 0.2 becomes 0.2 + b x 0.6: the blend b read back at
    // 30 frames a second is about the frame's time.
    auto blendAt = [&](int frame) {
        const Rgb c = At(Play("keyed-" + std::to_string(frame), document, frame), kCorner, kCorner);
        return (c.r - 51) / 153.0;
    };
    const double early = blendAt(7), late = blendAt(22);
    EXPECT_NEAR(early, 7.0 / 30.0, 0.1);
    EXPECT_NEAR(late, 22.0 / 30.0, 0.1);
}

TEST_F(PlayerPostProcessPeerGpuTest, AnInvertBelowAVideoNodeInvertsThatNodesImageNotTheLayer)
{
    for (const bool active : {true, false}) {
        const std::vector<FramePixel> frame = Play(active ? "precomp-inverted" : "precomp-plain",
                                                   WithInvert("invert-precomp.script", active ? "" : Setting("Active", "0")));
        // The plane in the middle shows the source layer's (0.2, 1, 0), or its complement.
        ExpectRgbNear(At(frame, kBoxX, kBoxY), active ? Rgb{204, 0, 255} : Rgb{51, 255, 0}, 1,
                      active ? "inverted image" : "plain image");
        ExpectRgbNear(At(frame, 1, 1), {255, 0, 0}, 1, "the layer's own red is not inverted");
    }
}

} // namespace
