// An object node's "Lit" switch in a played document: a white square OBJ
// model faces the root's camera under a blue "Directional Light". Lit, the
// square takes the light's colour; with "Lit" 0 it keeps its own white, as
// it does with the light turned off. ImageMagick reads the square's middle.
#include "PlayerTestSupport.h"

#include "support/NoDisplay.h"
#include "support/Shell.h"

#include <gtest/gtest.h>

#include <string>

using namespace TessTest;

namespace {

const char* const kOptionsQuad = "v -0.5 -0.5 0\nv 0.5 -0.5 0\nv 0.5 0.5 0\nv -0.5 0.5 0\nf 1 2 3 4\n";

class PlayerObjectDrawOptionsPeerGpuTest : public ::testing::Test {
protected:
    // The colour in the middle of the 64 x 36 frame.
    Rgb Middle(const std::string& name, const char* sunBrightness, const char* lit, bool withShader = true)
    {
        std::string document = ReadPlayerData("object-lit.script");
        if (!withShader)
            document = Replace(document, "<PRP name=\"Shader\" propertyType=\"2\" numChannels=\"1\" value=\"0\"/>", "");
        document = ReplaceAll(document, "@SUN@", sunBrightness);
        document = ReplaceAll(document, "@LIT@", lit);
        const std::string png =
            PlayFilesToFrame(m_folder, name, {{"Tessarine.script", document}, {"quad.obj", kOptionsQuad}}, 1, m_output);
        EXPECT_FALSE(png.empty()) << m_output;
        return PixelRgb(png, 32, 18);
    }

    NoDisplay m_noDisplay;
    TempFolder m_folder;
    std::string m_output;
};

TEST_F(PlayerObjectDrawOptionsPeerGpuTest, AnUnlitObjectIgnoresTheLight)
{
    const Rgb dark = Middle("dark", "0", "1");
    const Rgb lit = Middle("lit", "1", "1");
    const Rgb unlit = Middle("unlit", "1", "0");
    ExpectRgbNear(dark, {255, 255, 255}, 2, "no light: the model's own white");
    ExpectRgbNear(unlit, dark, 2, "\"Lit\" 0 under the light");
    EXPECT_LT(lit.r, 40) << "lit by the blue light: " << lit;
    EXPECT_GT(lit.b, lit.g) << lit;
}

// A stored document need not list every property: one without "Shader"
// (which reading a document otherwise waits for to attach the object) shows
// its object all the same.
TEST_F(PlayerObjectDrawOptionsPeerGpuTest, AnObjectWithoutAShaderPropertyStillDraws)
{
    const Rgb without = Middle("without-shader", "0", "1", false);
    ExpectRgbNear(without, {255, 255, 255}, 2, "the model without a \"Shader\" property");
}

} // namespace
