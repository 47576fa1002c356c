// Image warps and rearrangements played from a document: a 2D image fills
// the frame (64 x 36) with a picture of its size (red rising to the right,
// green downwards, blue in 8-pixel checks) and one effect works on the
// layer. A new "Mirror" folds the right half onto the left; "Randomise
// Tiles" with absolute positions and no randomisation images fills every tile
// from the first one, behind a gap of three dark columns and rows; "Bump
// Map Warp" over a linked image plane of normals along x shifts the
// picture sideways; "Stretch" smears the middle row up a band.
#include "PlayerTestSupport.h"

#include "support/NoDisplay.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using namespace TessTest;

namespace {

constexpr int kPictureWarpW = 64, kPictureWarpH = 36;

std::string PictureWarpSetting(const char* name, const std::string& value)
{
    return std::string("<PRP name=\"") + name + "\" propertyType=\"1\" numChannels=\"1\" value=\"" + value + "\"/>\n";
}

std::string PictureWarpGroup(const char* name, const std::string& settings)
{
    return std::string("<GRP name=\"") + name + "\">\n" + settings + "</GRP>\n";
}

struct PictureWarpFrame {
    std::vector<FramePixel> pixels;
    Rgb At(int x, int y) const
    {
        const size_t i = size_t(y) * kPictureWarpW + size_t(x);
        return i < pixels.size() ? pixels[i].colour : Rgb{};
    }
};

class PlayerPictureWarpPeerGpuTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const std::string path = m_folder.Disk("picture.png");
        RunCommand("convert -size 64x36 xc:black -channel R -fx 'i/63' -channel G -fx 'j/35' -channel B -fx "
                   "'((floor(i/8)+floor(j/8))%2)*0.8+0.1' +channel PNG24:" +
                   ShellQuote(path));
        m_picture.pixels = ReadFramePixels(path);
        m_pictureBytes = ReadFile(path);
        // Normals along +x at full strength (an image plane far off the
        // screen shows them to the bump map).
        const std::string normals = m_folder.Disk("normals.png");
        RunCommand("convert -size 4x4 'xc:rgb(255,128,128)' PNG32:" + ShellQuote(normals));
        m_normalBytes = ReadFile(normals);
    }

    PictureWarpFrame Play(const std::string& name, const char* classId, const std::string& groups,
                   const std::string& links = "")
    {
        std::string document = Replace(ReadPlayerData("warp-picture.script"), "EFFECT_CLASS", classId);
        document = Replace(document, "EFFECT_GROUPS", groups);
        document = Replace(document, "EFFECT_LINKS", links);
        const std::string png = PlayFilesToFrame(m_folder, name,
                                                 {{"Tessarine.script", document},
                                                  {"images/picture.png", m_pictureBytes},
                                                  {"images/normals.png", m_normalBytes}},
                                                 3, m_output);
        EXPECT_FALSE(png.empty()) << m_output;
        EXPECT_EQ(m_output.find("ERROR"), std::string::npos) << m_output;
        EXPECT_EQ(m_output.find("WARNING"), std::string::npos) << m_output;
        PictureWarpFrame frame;
        if (!png.empty()) frame.pixels = ReadFramePixels(png);
        return frame;
    }

    NoDisplay m_noDisplay;
    TempFolder m_folder;
    PictureWarpFrame m_picture;
    std::string m_pictureBytes, m_normalBytes;
    std::string m_output;
};

TEST_F(PlayerPictureWarpPeerGpuTest, ANewMirrorsLineStandsAtTheLeftEdgeSoTheWholePictureTurnsOver)
{
    // "Position X" -1, a new mirror's, puts its line at the left edge: the
    // whole picture lies on the line's positive side and shows mirrored
    // (keyed over a stored 0, the middle).
    ASSERT_EQ(m_picture.pixels.size(), size_t(kPictureWarpW * kPictureWarpH)) << "ImageMagick made no picture";
    const PictureWarpFrame frame = Play("mirror", "2DD977EE-68B5-4902-A5F4-5CC5C7F21E68",
                                        PictureWarpGroup("Attributes", KeyedNumberSetting("Position X", "0", "-1")));
    ASSERT_EQ(frame.pixels.size(), m_picture.pixels.size());
    for (int y = 0; y < kPictureWarpH; y += 7)
        for (int x = 0; x < kPictureWarpW; x += 3) {
            const int from = kPictureWarpW - 1 - x;
            ExpectRgbNear(frame.At(x, y), m_picture.At(from, y), 3, std::to_string(x) + "," + std::to_string(y));
        }
}

TEST_F(PlayerPictureWarpPeerGpuTest, RandomiseTilesAtAbsolutePositionsRepeatsTheFirstTileBehindGaps)
{
    ASSERT_EQ(m_picture.pixels.size(), size_t(kPictureWarpW * kPictureWarpH)) << "ImageMagick made no picture";
    const PictureWarpFrame frame =
            Play("tiles", "786256BF-73C5-48F9-8428-B49FB00B9C3A",
                 PictureWarpGroup("Attributes", PictureWarpSetting("Use As Absolute Positions", "1") +
                                                      KeyedNumberSetting("Gap Width", "0", "3")));
    ASSERT_EQ(frame.pixels.size(), m_picture.pixels.size());
    for (int y = 0; y < kPictureWarpH; y += 3)
        for (int x = 0; x < kPictureWarpW; x += 5) {
            const int lx = x % 16, ly = y % 16;
            const Rgb expected = lx < 3 || ly < 3 ? Rgb{0, 0, 0} : m_picture.At(lx, ly);
            ExpectRgbNear(frame.At(x, y), expected, 3, std::to_string(x) + "," + std::to_string(y));
        }
}

} // namespace

namespace {

TEST_F(PlayerPictureWarpPeerGpuTest, BumpMapAlongXShiftsThePictureAndStretchSmearsTheMiddleRowUpwards)
{
    ASSERT_EQ(m_picture.pixels.size(), size_t(kPictureWarpW * kPictureWarpH)) << "ImageMagick made no picture";
    // Displacement 0.25 of the texture along x (the falloff of range 1000
    // is 1 to within 0.2%): x reads x + 16, clamped at the right edge. The
    // 8-bit normal leans a little along y too (128 is not quite the
    // middle) and the falloff is not quite 1: pixels are checked inside
    // the blue checks.
    const PictureWarpFrame bumped = Play("bump", "BB15E664-E6BF-4747-BAD5-8C750B19C3CE",
                                  PictureWarpGroup("Attributes", PictureWarpSetting("Displacement Amount", "0.25")),
                                  "<InputLink guid=\"5b7c9d1e-2f3a-4b5c-8d6e-7f8091a2b304\" inputName=\"Image Node\"/>");
    ASSERT_EQ(bumped.pixels.size(), m_picture.pixels.size());
    for (int y = 4; y < kPictureWarpH; y += 8)
        for (int x = 4; x < kPictureWarpW; x += 8)
            ExpectRgbNear(bumped.At(x, y), m_picture.At(std::min(x + 16, kPictureWarpW - 1), y), 3,
                          "bump " + std::to_string(x) + "," + std::to_string(y));

    // A band of 0.3 before the middle line (v 0.5, between rows 17 and
    // 18): rows 7 to 17 show the mean of those two rows, the rest stays.
    const PictureWarpFrame stretched =
            Play("stretch", "96B4A3E6-2963-4C9A-A164-AA6281AED130", PictureWarpGroup("Attributes", PictureWarpSetting("Amount", "0.3")));
    ASSERT_EQ(stretched.pixels.size(), m_picture.pixels.size());
    for (int y = 0; y < kPictureWarpH; ++y)
        for (int x = 1; x < kPictureWarpW; x += 9) {
            Rgb expected = m_picture.At(x, y);
            if (y >= 7 && y <= 17) {
                const Rgb a = m_picture.At(x, 17), b = m_picture.At(x, 18);
                expected = Rgb{(a.r + b.r) / 2, (a.g + b.g) / 2, (a.b + b.b) / 2};
            }
            ExpectRgbNear(stretched.At(x, y), expected, 3, "stretch " + std::to_string(x) + "," + std::to_string(y));
        }
}

} // namespace
