// Texture modifiers in a played project, two unlit "Shape 3D" boxes side by
// side, each with a picture of its own as its "Colour Texture":
// - the left box's "Colour Texture" is linked to a "Replace Texture", whose
//   picture it shows instead of its own (its own again once the link goes);
// - the right box's is linked to a "Texture Blender" mixing two "Replace
//   Texture" layers, which the box shows as the blend of the two pictures
//   computed on the CPU: (first + clamp(blend) x (second x its brightness -
//   first)) x the blender's brightness. A blend of 1.5 blends as 1, -0.5
//   leaves the second layer out (a layer of blend 0 or less is skipped), so
//   the first passes alone. The quarter blend comes from its keys alone
//   (the stored value is 0).
// The pictures are made by ImageMagick.
#include "PlayerTestSupport.h"

#include "support/NoDisplay.h"
#include "support/Shell.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <string>

using namespace TessTest;

namespace {

const char* const kTextureModifierDocument = "modifiers/texture-modifier-boxes.script";

// A 4 x 4 picture of one colour, as PNG bytes.
std::string TextureModifierPicture(const TempFolder& folder, const std::string& name, const Rgb& colour)
{
    const std::string path = folder.Disk(name + ".png");
    RunCommand("convert -size 4x4 'xc:rgb(" + std::to_string(colour.r) + "," + std::to_string(colour.g) + "," +
               std::to_string(colour.b) + ")' PNG32:" + ShellQuote(path));
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The blender's mix of two colours, channel by channel, in 8 bits.
Rgb TextureModifierBlend(const Rgb& first, const Rgb& second, float blend, float secondBrightness,
                         float brightness)
{
    const float t = std::clamp(blend, 0.0f, 1.0f);
    auto mix = [&](int a, int b) {
        const float c0 = float(a) / 255.0f, c1 = float(b) / 255.0f * secondBrightness;
        return int(std::lround(std::clamp((c0 + t * (c1 - c0)) * brightness, 0.0f, 1.0f) * 255.0f));
    };
    return {mix(first.r, second.r), mix(first.g, second.g), mix(first.b, second.b)};
}

TEST(PlayerTextureModifierPeerGpuTest, ABoxShowsTheReplacedTextureAndTheBlendOfTwoLayers)
{
    NoDisplay noDisplay;
    TempFolder folder;
    const Rgb own{200, 40, 40}, replacement{40, 200, 40}, first{200, 100, 0}, second{0, 100, 200};
    const std::vector<std::pair<std::string, std::string>> pictures = {
        {"images/own.png", TextureModifierPicture(folder, "own", own)},
        {"images/replacement.png", TextureModifierPicture(folder, "replacement", replacement)},
        {"images/first.png", TextureModifierPicture(folder, "first", first)},
        {"images/second.png", TextureModifierPicture(folder, "second", second)},
    };
    for (const auto& picture : pictures) ASSERT_GT(picture.second.size(), 8u) << "ImageMagick made no picture";

    const std::string base = ReadPlayerData(kTextureModifierDocument);
    ASSERT_FALSE(base.empty());
    const std::string link = "<InputLink guid=\"6a2f1b4c-8e3d-4f72-a019-3c4d5e6f7a83\" inputName=\"Colour Texture\"/>";
    ASSERT_NE(base.find(link), std::string::npos);

    struct Case {
        const char* name;
        bool linked;
        float blend, secondBrightness, brightness;
        const char* blendText;
        const char* secondBrightnessText;
        const char* brightnessText;
        bool keyed; // the blend from its keys alone (the stored value is 0)
    } cases[] = {
            {"quarter", true, 0.25f, 0.5f, 0.8f, "0.25", "0.5", "0.8", true},
            {"over-one", true, 1.5f, 1.0f, 1.0f, "1.5", "1", "1", false},
            {"unlinked-below-zero", false, -0.5f, 1.0f, 0.5f, "-0.5", "1", "0.5", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string keys = std::string("value=\"0\"><Keyframe pre=\"1\" post=\"1\"><Key time=\"0\" value=\"")
                                 + c.blendText + "\" interp=\"3\"/><Key time=\"100\" value=\"" + c.blendText
                                 + "\" interp=\"3\"/></Keyframe></PRP>";
        std::string document =
                c.keyed ? Replace(base, "value=\"@BLEND@\"/>", keys) : ReplaceAll(base, "@BLEND@", c.blendText);
        document = ReplaceAll(document, "@SECOND_BRIGHTNESS@", c.secondBrightnessText);
        document = ReplaceAll(document, "@BRIGHTNESS@", c.brightnessText);
        if (!c.linked) document = Replace(document, link, "");
        auto files = pictures;
        files.emplace_back("Tessarine.script", document);
        std::string output;
        const std::string frame = PlayFilesToFrame(folder, c.name, files, 3, output);
        ASSERT_FALSE(frame.empty()) << output;
        EXPECT_EQ(output.find("ERROR"), std::string::npos) << output;

        // The 64 x 36 frame: the boxes (half-size 1, 1.5 either side of the
        // middle) cover x = 16..29 and 35..48, y = 12..23.
        const Rgb left = PixelRgb(frame, 22, 18), right = PixelRgb(frame, 41, 18);
        ExpectRgbNear(left, c.linked ? replacement : own, 2, "the left box");
        // A second layer of blend 0 or less takes no part: the first alone.
        const Rgb blended = c.blend > 0.0001f
                                ? TextureModifierBlend(first, second, c.blend, c.secondBrightness, c.brightness)
                                : TextureModifierBlend(first, first, 0.0f, 1.0f, c.brightness);
        ExpectRgbNear(right, blended, 3, "the right box");
        ExpectRgbNear(PixelRgb(frame, 32, 2), Rgb{51, 102, 204}, 2, "the background");
    }
}

} // namespace
