// "Volume Renderer" in played documents: a sphere sampled into a 32^3 grid
// (the root scaled to 0.6, so the grid's box and the sphere shrink with
// it), shaded with the light entering along the grid's depth and drawn
// opaque over the box's footprint, against a golden frame. The document's
// "Baked Shader" may name a stored block: a damaged one, or one holding
// Direct3D bytecode, is refused with a record and the tree is compiled, so
// the frame stays the same.
#include "PlayerTestSupport.h"

#include "support/NoDisplay.h"
#include "support/gpu/GoldenImage.h"

#include <gtest/gtest.h>

#include <string>

using namespace TessTest;

namespace {

const char* const kVolumePlayClass = "045B545E-D046-42EB-B06F-8699ABE200FD";

std::string VolumePlayDocument(bool baked)
{
    std::string document = ReadPlayerData("meshing/raymarcher.script");
    const std::string resources =
            baked ? "<ResourceManager>\n<Resource id=\"7\" classId=\"3D650562-CBEF-4774-91F0-9CC1F6CA126D\">"
                    "<PropertyManager><GRP name=\"\"><PRP name=\"Filename\" value=\"baked.bin\"/>"
                    "<PRP name=\"String Data\" value=\"\"/></GRP></PropertyManager></Resource>\n</ResourceManager>\n"
                  : "";
    document = ReplaceAll(document, "@RESOURCES@", resources);
    document = ReplaceAll(document, "@ROOTCLASS@", kVolumePlayClass);
    std::string properties = R"(<GRP name="Transform">)"
                             R"(<PRP name="Scale X" propertyType="1" numChannels="1" value="0.6"/>)"
                             R"(<PRP name="Scale Y" propertyType="1" numChannels="1" value="0.6"/>)"
                             R"(<PRP name="Scale Z" propertyType="1" numChannels="1" value="0.6"/></GRP>)"
                             R"(<GRP name="Attributes">)"
                             R"(<PRP name="Distance Alpha Scale" propertyType="1" numChannels="1" value="20"/>)"
                             R"(<PRP name="Colour" propertyType="1" numChannels="4" value="1,0.6,0.2,1"/></GRP>)"
                             R"(<GRP name="Field Generation">)"
                             R"(<PRP name="Grid Width" propertyType="1" numChannels="1" value="32"/>)"
                             R"(<PRP name="Grid Height" propertyType="1" numChannels="1" value="32"/>)"
                             R"(<PRP name="Grid Depth" propertyType="1" numChannels="1" value="32"/></GRP>)";
    if (baked) properties += R"(<GRP name="Internal"><PRP name="Baked Shader" propertyType="2" value="7"/></GRP>)";
    document = ReplaceAll(document, "@ROOTPROPERTIES@", properties);
    document = ReplaceAll(document, "@ROOTCHILD@", "");
    return ReplaceAll(document, "@EXTRANODE@", "");
}

// A stored block: the sizes, the text and its NUL, the effect bytes.
std::string VolumePlayBlock(const std::string& text, const std::string& effect)
{
    std::string block;
    for (uint32_t word : {uint32_t(text.size() + 1), uint32_t(effect.size())})
        for (int i = 0; i < 4; ++i) block += char(word >> (8 * i));
    return block + text + '\0' + effect;
}

TEST(PlayerVolumeRootGpuTest, TheVolumeMatchesItsGoldenAndRefusedBlocksCompile)
{
    NoDisplay noDisplay;
    TempFolder folder;
    const struct {
        const char* name;
        bool baked;
        std::string block;
        const char* record; // "" for none
    } cases[] = {
            {"plain", false, "", ""},
            {"damaged", true, VolumePlayBlock("float CurrentTime : CURRENTTIME;\n", "TFXB").substr(0, 20), "exceed"},
            {"direct3d", true, VolumePlayBlock("float CurrentTime : CURRENTTIME;\n", std::string("DXBC\0\0\0\0", 8)),
             "Direct3D"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::pair<std::string, std::string>> files = {{"Tessarine.script", VolumePlayDocument(c.baked)}};
        if (c.baked) files.push_back({"baked.bin", c.block});
        std::string output;
        const std::string png = PlayFilesToFrame(folder, c.name, files, 3, output);
        ASSERT_FALSE(png.empty()) << output;
        EXPECT_NE(output.find("exit=0"), std::string::npos) << output;
        // Played from the archive, the compiled tree is kept in memory.
        EXPECT_EQ(output.find("file write failed"), std::string::npos) << output;
        if (*c.record) {
            EXPECT_NE(output.find(c.record), std::string::npos) << output;
        }
        const PlayedFrame frame = ReadPlayedFrame(png);
        ASSERT_GT(frame.width, 0);
        const int cx = frame.width / 2, cy = frame.height / 2;
        // Outside the box's footprint the background; inside it, away from
        // the sphere, the empty volume's black; the sphere lit.
        EXPECT_TRUE(RgbNear(frame.At(2, 2), Rgb{255, 0, 255}, 8)) << frame.At(2, 2);
        const Rgb empty = frame.At(cx, cy - 8);
        EXPECT_LT(empty.r + empty.g + empty.b, 30) << empty;
        const Rgb lit = frame.At(cx, cy);
        EXPECT_GT(lit.r, 60) << lit;
        EXPECT_GT(lit.r, lit.b) << lit;
        EXPECT_TRUE(PngMatchesGolden("player/meshing/volume-root", png, {.tolerance = 8, .allowedPixels = 24}));
    }
}

} // namespace
