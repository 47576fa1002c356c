// The colour chain played from a document: coloured bars over a dark
// ground with a bright spot (a 64 x 36 picture from the archive, drawn
// pixel for pixel by a 2D image over the 64 x 36 frame), tinted
// ("Tint", "Multiply") and graded ("Apply Colour LUT" with a ".cube" from
// the archive). The bar interiors are compared with ffmpeg's lut3d applied
// to the CPU-tinted colours of the same frame played without the effects.
#include "PlayerTestSupport.h"

#include "support/NoDisplay.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

using namespace TessTest;

namespace {

const char* const kColourChainTintLink = "<ChildLink guid=\"5c0b1a2d-3e4f-4a5b-8c6d-7e8f9a0b1c23\" subNodeId=\"\"/>";
const char* const kColourChainGradeLink = "<ChildLink guid=\"5c0b1a2d-3e4f-4a5b-8c6d-7e8f9a0b1c24\" subNodeId=\"\"/>";
constexpr float kColourChainTint[3] = {0.9f, 0.8f, 1.0f};

class PlayerColourBlurChainPeerGpuTest : public ::testing::Test {
protected:
    std::string Play(const std::string& name, const std::string& document)
    {
        const std::vector<std::pair<std::string, std::string>> files = {
                {"Tessarine.script", document},
                {"images/bars.png", ReadPlayerData("colour-chain/bars.png")},
                {"luts/grade.cube", ReadPlayerData("colour-chain/grade.cube")},
        };
        const std::string png = PlayFilesToFrame(m_folder, name, files, 3, m_output);
        EXPECT_FALSE(png.empty()) << m_output;
        EXPECT_EQ(m_output.find("WARNING"), std::string::npos) << m_output;
        EXPECT_EQ(m_output.find("rror"), std::string::npos) << m_output;
        return png;
    }

    // ffmpeg's lut3d (tetrahedral) over the colours, 8 bits a channel.
    std::vector<Rgb> PeerGrade(const std::vector<Rgb>& colours)
    {
        std::string bytes;
        for (const Rgb& c : colours) bytes += {char(c.r), char(c.g), char(c.b)};
        {
            std::ofstream out(m_folder.Disk("colours.rgb"), std::ios::binary);
            out << bytes;
            std::ofstream cube(m_folder.Disk("grade.cube"), std::ios::binary);
            cube << ReadPlayerData("colour-chain/grade.cube");
        }
        EXPECT_EQ(RunCommand("ffmpeg -v error -y -f rawvideo -pix_fmt rgb24 -s " + std::to_string(colours.size()) +
                             "x1 -i " + m_folder.Disk("colours.rgb") + " -vf lut3d=file=" + m_folder.Disk("grade.cube") +
                             ":interp=tetrahedral -f rawvideo -pix_fmt rgb24 " + m_folder.Disk("graded.rgb")),
                  0);
        std::ifstream in(m_folder.Disk("graded.rgb"), std::ios::binary);
        const std::string graded((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::vector<Rgb> out;
        for (size_t i = 0; i + 2 < graded.size(); i += 3)
            out.push_back(Rgb{uint8_t(graded[i]), uint8_t(graded[i + 1]), uint8_t(graded[i + 2])});
        return out;
    }

    NoDisplay m_noDisplay;
    TempFolder m_folder;
    std::string m_output;
};

TEST_F(PlayerColourBlurChainPeerGpuTest, BarInteriorsAreTheTintedColoursThroughTheGrade)
{
    const std::string document = ReadPlayerData("colour-blur-chain.script");
    ASSERT_NE(document.find(kColourChainTintLink), std::string::npos);
    const std::string plain = Play("plain", Replace(Replace(document, kColourChainTintLink, ""), kColourChainGradeLink, ""));
    const std::string graded = Play("graded", document);
    ASSERT_FALSE(plain.empty());
    ASSERT_FALSE(graded.empty());
    const int columns[] = {8, 24, 40, 56};
    std::vector<Rgb> tinted;
    const Rgb bars[] = {{200, 60, 40}, {40, 180, 90}, {50, 80, 220}, {230, 200, 60}};
    for (int i = 0; i < 4; ++i) {
        const Rgb base = PixelRgb(plain, columns[i], 8);
        ExpectRgbNear(base, bars[i], 2, "bar " + std::to_string(i) + " as drawn");
        tinted.push_back(Rgb{int(std::lround(base.r * kColourChainTint[0])), int(std::lround(base.g * kColourChainTint[1])),
                             int(std::lround(base.b * kColourChainTint[2]))});
    }
    const std::vector<Rgb> expected = PeerGrade(tinted);
    ASSERT_EQ(expected.size(), 4u);
    for (int i = 0; i < 4; ++i)
        ExpectRgbNear(PixelRgb(graded, columns[i], 8), expected[i], 2, "bar " + std::to_string(i) + " graded");
}

} // namespace
