// "Custom Shader Post Effect" and "Output GBuffer" in played documents. A
// custom effect whose "Gain" scales the frame's colour, named by a shader
// resource, darkens the box and the background by the "Shader Parameters"
// value the document saved, or by its keyframes as the frames go on;
// without a shader the frame is untouched. An
// "Output GBuffer" over a deferred frame shows the box's albedo (channel
// "Colour") and its camera-space normal, facing the camera (channel
// "Normal - Camera Space").
#include "PlayerTestSupport.h"

#include "support/NoDisplay.h"

#include <gtest/gtest.h>

#include <string>

using namespace TessTest;

namespace {

// The middle of the (64 x 36) frame shows the box, the corner the background.
constexpr int kGcBoxX = 32, kGcBoxY = 18, kGcCorner = 2;

class PlayerGBufferCustomShaderGpuTest : public ::testing::Test {
protected:
    std::string Play(const std::string& name, const std::string& document, int frame = 3)
    {
        const std::string effect = ReadPlayerData("shaders/custom-post-gain.fx");
        const std::string png = PlayFilesToFrame(
            m_folder, name, {{"Tessarine.script", document}, {"shaders/custom-post-gain.fx", effect}}, frame, m_output);
        EXPECT_FALSE(png.empty()) << m_output;
        EXPECT_EQ(m_output.find("ERROR"), std::string::npos) << m_output;
        return png;
    }

    NoDisplay m_noDisplay;
    TempFolder m_folder;
    std::string m_output;
};

// The document's "Shader Parameters" / "Gain", set or keyed.
std::string GcGain(const std::string& value)
{
    return "<PRP name=\"Gain\" propertyType=\"1\" numChannels=\"1\" value=\"" + value + "\"/>";
}

std::string GcKeyedGain(float from, float to)
{
    return "<PRP name=\"Gain\" propertyType=\"1\" numChannels=\"1\" value=\"0\"><Keyframe pre=\"1\" post=\"1\">"
           "<Key time=\"0\" value=\"" + std::to_string(from) + "\" interp=\"3\"/><Key time=\"100\" value=\"" +
           std::to_string(to) + "\" interp=\"3\"/></Keyframe></PRP>";
}

TEST_F(PlayerGBufferCustomShaderGpuTest, TheAuthorsEffectScalesTheFrameByItsSavedParameter)
{
    struct Case {
        const char* name;
        const char* shader;
        std::string gain;
        int frame;
        Rgb box, background;
    } cases[] = {
        {"no-shader", "0", GcGain("0.5"), 3, {255, 128, 0}, {51, 102, 204}},
        {"half-gain", "1", GcGain("0.5"), 3, {128, 64, 0}, {26, 51, 102}},
        // Keyed from 1 at the start to 0 at one second: about 0.5 at frame 15.
        {"keyed-gain", "1", GcKeyedGain(1.0f, 0.0f), 15, {128, 64, 0}, {26, 51, 102}},
    };
    for (const Case& c : cases) {
        const std::string document =
            ReplaceAll(ReplaceAll(ReadPlayerData("custom-shader-box.script"), "@SHADER@", c.shader), "@GAIN@", c.gain);
        const std::string png = Play(c.name, document, c.frame);
        if (png.empty()) continue;
        const int tolerance = c.frame == 3 ? 1 : 26;
        ExpectRgbNear(PixelRgb(png, kGcBoxX, kGcBoxY), c.box, tolerance, std::string(c.name) + ": box");
        ExpectRgbNear(PixelRgb(png, kGcCorner, kGcCorner), c.background, tolerance, std::string(c.name) + ": background");
    }
}

TEST_F(PlayerGBufferCustomShaderGpuTest, OutputGBufferShowsTheBoxsAlbedoAndCameraSpaceNormal)
{
    auto play = [&](const char* channel) {
        return Play(std::string("gbuffer-") + channel,
                    ReplaceAll(ReadPlayerData("output-gbuffer-box.script"), "@CHANNEL@", channel));
    };
    const std::string colour = play("2");
    if (!colour.empty()) ExpectRgbNear(PixelRgb(colour, kGcBoxX, kGcBoxY), {255, 128, 0}, 1, "albedo");
    // The face seen is a unit normal turned towards the camera (view z < 0).
    const std::string normal = play("1");
    if (normal.empty()) return;
    const Rgb n = PixelRgb(normal, kGcBoxX, kGcBoxY);
    const double x = n.r / 127.5 - 1, y = n.g / 127.5 - 1, z = n.b / 127.5 - 1;
    EXPECT_NEAR(x * x + y * y + z * z, 1.0, 0.03) << n;
    EXPECT_LT(z, -0.9) << n;
}

} // namespace
