// The colour post-effect types played from a document: a box (1, 0.5, 0)
// over a (0.2, 0.4, 0.8) background with one colour effect among the
// layer's nodes. Colour Grading lifts red by its global offset, Local
// Contrast stretches the background beside the box, Tone Map's camera
// model scales the linear colour before the resolve, Tint multiplies by
// its colour, Strobe flashes every other frame, Combine Colour Grades bakes
// its Tint child into a table and Recolour takes the colours of its palette
// image. Local Contrast's contrast and Tint's colour are keyframed, so a key
// that misses the run-time node shows.
#include "PlayerTestSupport.h"

#include "support/NoDisplay.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

using namespace TessTest;

namespace {

std::string ColourSetting(const char* name, const std::string& value, int channels = 1)
{
    return std::string("<PRP name=\"") + name + "\" propertyType=\"1\" numChannels=\"" + std::to_string(channels) +
           "\" value=\"" + value + "\"/>\n";
}

// The property keyed to one value over the whole second, stored as
// another: the frame shows the keyed value only when the key reaches the
// run-time node.
std::string KeyedColourSetting(const char* name, const std::string& stored, const std::string& keyed, int channels = 1)
{
    const std::string key = "\" value=\"" + keyed + "\" interp=\"3\"/>";
    return std::string("<PRP name=\"") + name + "\" propertyType=\"1\" numChannels=\"" + std::to_string(channels) +
           "\" value=\"" + stored + "\"><Keyframe pre=\"1\" post=\"1\"><Key time=\"0" + key + "<Key time=\"100" + key +
           "</Keyframe></PRP>\n";
}

constexpr Rgb kColourBoxBackground{51, 102, 204}, kColourBox{255, 128, 0};

class PlayerColourProcessingPeerGpuTest : public ::testing::Test {
protected:
    std::string Document(const char* classId, const std::string& settings)
    {
        std::string document = Replace(ReadPlayerData("image-filter-box.script"), "FILTER_CLASS", classId);
        return Replace(document, "FILTER_SETTINGS", settings);
    }
    std::string Play(const std::string& name, const std::string& document, int frame = 3,
                     std::vector<std::pair<std::string, std::string>> files = {})
    {
        files.insert(files.begin(), {"Tessarine.script", document});
        const std::string png = PlayFilesToFrame(m_folder, name, files, frame, m_output);
        EXPECT_FALSE(png.empty()) << m_output;
        EXPECT_EQ(m_output.find("rror"), std::string::npos) << m_output;
        EXPECT_EQ(m_output.find("WARNING"), std::string::npos) << m_output;
        return png;
    }
    // The box's first column on its middle row (17), found by colour in
    // the plain frame.
    int BoxLeft(const std::string& png)
    {
        for (int x = 0; x < 64; ++x)
            if (RgbNear(PixelRgb(png, x, 17), kColourBox, 2)) return x;
        return -1;
    }

    NoDisplay m_noDisplay;
    TempFolder m_folder;
    std::string m_output;
};

TEST_F(PlayerColourProcessingPeerGpuTest, EachColourTypeChangesThePlayedFrameItsOwnWay)
{
    // Colour Grading: a global offset of 0.6 in red adds 0.1 everywhere.
    std::string png = Play("grading", Document("E0907B20-FEF7-474E-8AC3-F16FE5F558F8",
                                               "</GRP><GRP name=\"Global\">" +
                                                       ColourSetting("Global Offset", "0.6,0.5,0.5,0", 4)));
    ExpectRgbNear(PixelRgb(png, 3, 3), Rgb{77, 102, 204}, 2, "graded background");
    const int left = BoxLeft(png);
    ASSERT_GT(left, 2) << "the box is found";
    ExpectRgbNear(PixelRgb(png, left + 1, 17), kColourBox, 2, "graded box (red beyond 1)");

    // Local Contrast: contrast 2 (keyed over a stored 1) with a large
    // weight where the blurred copy differs, beside the box: (0.2, 0.4,
    // 0.8) -> (0, 0.3, 1.1).
    png = Play("local", Document("FF87CF4F-1A13-4DBB-AAE3-26E071657012",
                                 KeyedColourSetting("Contrast", "1", "2") + ColourSetting("Local Area Size", "1000")));
    ExpectRgbNear(PixelRgb(png, left - 2, 17), Rgb{0, 77, 255}, 2, "local contrast beside the box");

    // Tone Map, linear camera with a factor of 0.5: each channel x 0.5^(1/2.2).
    const float iso = 0.5f / 0.065f;
    png = Play("tone", Document("7AE83B6F-4B36-4BE2-9BFB-5BBF8A9C4E70",
                                ColourSetting("Tone Map Mode", "5") + ColourSetting("Gamma", "0") +
                                        ColourSetting("Exposure", "1") + ColourSetting("F/stop", "1") +
                                        ColourSetting("ISO (Sensitivity)", std::to_string(iso))));
    const float k = std::pow(0.5f, 1.0f / 2.2f);
    ExpectRgbNear(PixelRgb(png, 3, 3), Rgb{int(51 * k + 0.5f), int(102 * k + 0.5f), int(204 * k + 0.5f)}, 2,
                  "tone-mapped background");

    // Tint multiplies by its keyed colour's channels (stored as white).
    png = Play("tint", Document("B575CA0F-EED6-4E95-B4D0-659C41B85713",
                                KeyedColourSetting("Colour", "1,1,1,1", "0.5,1,0.5,1", 4)));
    ExpectRgbNear(PixelRgb(png, 3, 3), Rgb{26, 102, 102}, 2, "tinted background");

    // Combine Colour Grades over a Tint child (multiply 0.5, 1, 1): within a
    // step of the 32-entry table.
    std::string combine = Document("0C421198-AA7C-4855-B254-7B3789D148BC", "");
    const std::string tintChild =
            "<Effect classId=\"B575CA0F-EED6-4E95-B4D0-659C41B85713\" name=\"Tint\" "
            "guid=\"7a3c1f20-5e4d-4b8a-9c61-0d2e3f4a5b70\" rect=\"160 80 290 102\"><Time><Segment start=\"0\" "
            "end=\"1000\"/></Time><PropertyManager><GRP name=\"Attributes\">" +
            ColourSetting("Colour", "0.5,1,1,1", 4) + "</GRP></PropertyManager></Effect>\n\t\t</Layer>";
    combine = Replace(combine, "\t\t</Layer>", tintChild);
    combine = Replace(combine, "rect=\"0 80 130 102\">",
                      "rect=\"0 80 130 102\"><CLS><ChildLink guid=\"7a3c1f20-5e4d-4b8a-9c61-0d2e3f4a5b70\" "
                      "subNodeId=\"\"/></CLS>");
    ASSERT_NE(combine.find("<CLS><ChildLink guid=\"7a3c1f20-5e4d-4b8a-9c61-0d2e3f4a5b70\""), std::string::npos);
    png = Play("combine", combine);
    ExpectRgbNear(PixelRgb(png, 3, 3), Rgb{26, 102, 204}, 9, "combined background");
    ExpectRgbNear(PixelRgb(png, left + 1, 17), Rgb{128, 128, 0}, 9, "combined box");

    // Recolour with a one-colour palette: every pixel takes it.
    const std::string palette = m_folder.Disk("palette.png");
    ASSERT_EQ(RunCommand("convert -size 8x1 xc:'rgb(255,0,255)' PNG24:" + ShellQuote(palette)), 0);
    std::ifstream in(palette, std::ios::binary);
    const std::string paletteBytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::string recolour = Document("BBEF4819-161E-4037-90E8-7338434CCFEF",
                                    "<PRP name=\"Colour Image\" propertyType=\"2\" numChannels=\"1\" value=\"1\"/>");
    recolour = Replace(recolour, "\t<Scene ",
                       "\t<ResourceManager numResources=\"1\"><Resource id=\"1\" "
                       "classId=\"8EF34C74-3114-42db-B535-9D071B2EC65E\"><PropertyManager><GRP name=\"\"><PRP "
                       "name=\"Filename\" propertyType=\"0\" numChannels=\"1\" value=\"images\\palette.png\"/></GRP>"
                       "</PropertyManager></Resource></ResourceManager>\n\t<Scene ");
    png = Play("recolour", recolour, 3, {{"images/palette.png", paletteBytes}});
    ExpectRgbNear(PixelRgb(png, 3, 3), Rgb{255, 0, 255}, 2, "recoloured background");
    ExpectRgbNear(PixelRgb(png, left + 1, 17), Rgb{255, 0, 255}, 2, "recoloured box");
}

TEST_F(PlayerColourProcessingPeerGpuTest, StrobeFlashesEveryOtherFrame)
{
    // "Rate" 0.999 counts as one frame a phase: of two consecutive frames
    // one is normal and one is the flash colour.
    const std::string document =
            Document("B3030729-95EE-44D5-961B-5EA51E0D439A",
                     ColourSetting("Rate", "0.999") + ColourSetting("Colour", "0,1,0,1", 4));
    const Rgb third = PixelRgb(Play("third", document, 3), 3, 3);
    const Rgb fourth = PixelRgb(Play("fourth", document, 4), 3, 3);
    const Rgb green{0, 255, 0};
    EXPECT_TRUE((RgbNear(third, green, 2) && RgbNear(fourth, kColourBoxBackground, 2)) ||
                (RgbNear(fourth, green, 2) && RgbNear(third, kColourBoxBackground, 2)))
            << third << " then " << fourth;
}

// An instance of a "Colour Correction" (Saturation 0, "Apply To Solid
// Geometry Only" on) standing in the layer of a box and of a wire frame
// drawn as green lines (postfx3d/colour-correction-instance.script). The
// instance's own copy takes the switch with the other properties, so the
// grade runs once the lit solid geometry is drawn and before the lines:
// the box turns grey and the lines stay green. A copy without it graded
// the finished frame, lines and all.
TEST(PlayerColourCorrectionGpuTest, AnInstanceKeepsTheSolidGeometrySwitch)
{
    NoDisplay noDisplay;
    TempFolder folder;
    std::string output;
    const std::string png = PlayToFrame(folder, "graded-instance",
                                        ReadPlayerData("postfx3d/colour-correction-instance.script"), 3, output);
    ASSERT_FALSE(png.empty()) << output;
    EXPECT_EQ(output.find("ERROR"), std::string::npos) << output;
    const PlayedFrame frame = ReadPlayedFrame(png);
    ASSERT_GT(frame.width, 0);
    const Rgb box = frame.At(frame.width / 2, frame.height / 2);
    EXPECT_GT(box.r, 40) << "the lit box";
    EXPECT_LE(std::abs(box.r - box.b), 2) << box << ": the box graded grey";
    int green = 0;
    for (int y = 0; y < frame.height; ++y)
        for (int x = 0; x < frame.width; ++x) {
            const Rgb c = frame.At(x, y);
            green += c.g > 150 && c.r < 80 && c.b < 80 ? 1 : 0;
        }
    EXPECT_GT(green, 20) << "the frame's lines, drawn after the grade";
}

} // namespace
