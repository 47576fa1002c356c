// A "Replace Uber Shader" modifier linked to the "Shader" slot of a
// "Shape 3D" box's own material, played by the program: the modifier's
// shader resource (a flat green uber shader carried in the project) draws
// the box in place of the material's orange. Without the link, or with the
// modifier's "Shader" empty, the box keeps its material's colour.
#include "PlayerTestSupport.h"

#include "support/NoDisplay.h"
#include "support/Shell.h"

#include <gtest/gtest.h>

#include <string>

using namespace TessTest;

namespace {

const char* const kUberDocument = "modifiers/replace-shader-box.script";
const char* const kUberShaderFile = "shaders/flat-green-uber.fx";

std::string UberWithoutLink(const std::string& document)
{
    return Replace(document, "<InputLink guid=\"5c1e0f3a-7d2b-4e61-9a08-2b2c3d4e5f63\" inputName=\"Shader\"/>", "");
}

std::string UberWithoutShader(const std::string& document)
{
    return Replace(document, "<PRP name=\"Shader\" propertyType=\"2\" numChannels=\"1\" value=\"1\"/>",
                   "<PRP name=\"Shader\" propertyType=\"2\" numChannels=\"1\" value=\"0\"/>");
}

TEST(PlayerReplaceShaderPeerGpuTest, TheModifiersShaderDrawsTheBoxInPlaceOfItsMaterial)
{
    NoDisplay noDisplay;
    TempFolder folder;
    const std::string document = ReadPlayerData(kUberDocument);
    const std::string shader = ReadPlayerData(kUberShaderFile);
    ASSERT_FALSE(shader.empty());
    ASSERT_NE(UberWithoutLink(document), document);
    ASSERT_NE(UberWithoutShader(document), document);

    const Rgb background{51, 102, 204}, orange{255, 128, 0}, green{0, 255, 0};
    struct Case {
        const char* name;
        std::string document;
        Rgb box;
    };
    const Case cases[] = {
        {"replaced", document, green},
        {"unlinked", UberWithoutLink(document), orange},
        {"no-shader", UberWithoutShader(document), orange},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string output;
        const std::string frame = PlayFilesToFrame(
            folder, c.name, {{"Tessarine.script", c.document}, {kUberShaderFile, shader}}, 3, output);
        ASSERT_FALSE(frame.empty()) << output;
        EXPECT_EQ(output.find("ERROR"), std::string::npos) << output;
        // The 64-pixel-wide frame is 36 high; the box stands in its middle.
        ExpectRgbNear(PixelRgb(frame, 32, 18), c.box, 2, "the box's middle");
        ExpectRgbNear(PixelRgb(frame, 1, 1), background, 2, "the background");
    }
}

} // namespace
