// The image-compression and video-export post effects in played documents,
// each over a box on a coloured background. "DXT Compression" shows the
// frame as its BC1 blocks decode: close to the plain frame, flat colours
// moved by the 5:6:5 coding. "QDT Compression" then the UV-animation pair
// keep the first two channels and give blue 0. A "Video Exporter" played
// in the player's export mode writes one image file per frame that shows
// the frame.
#include "PlayerTestSupport.h"

#include "support/NoDisplay.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

using namespace TessTest;

namespace {

// At the middle of the (64 x 36) frame the box, near the corner the background.
constexpr int kCompressionBoxX = 32, kCompressionBoxY = 18, kCompressionCorner = 3;

Rgb CompressionPixel(const std::vector<FramePixel>& pixels, int x, int y)
{
    for (const FramePixel& p : pixels)
        if (p.x == x && p.y == y) return p.colour;
    return Rgb{};
}

class PlayerImageCompressionPeerGpuTest : public ::testing::Test {
protected:
    std::vector<FramePixel> Play(const std::string& name, const std::string& document, const std::string& options = "")
    {
        const std::string png =
            PlayFilesToFrame(m_folder, name, {{"Tessarine.script", document}}, 3, m_output, options);
        EXPECT_FALSE(png.empty()) << m_output;
        EXPECT_EQ(m_output.find("WARNING"), std::string::npos) << m_output;
        EXPECT_EQ(m_output.find("ERROR"), std::string::npos) << m_output;
        return png.empty() ? std::vector<FramePixel>{} : ReadFramePixels(png);
    }

    NoDisplay m_noDisplay;
    TempFolder m_folder;
    std::string m_output;
};

TEST_F(PlayerImageCompressionPeerGpuTest, DxtCompressionShowsTheFrameAsItsBlocksDecode)
{
    const std::vector<FramePixel> frame = Play("dxt", ReadPlayerData("dxt-compression-box.script"));
    ASSERT_FALSE(frame.empty());
    ExpectRgbNear(CompressionPixel(frame, kCompressionBoxX, kCompressionBoxY), {255, 128, 0}, 6, "the box");
    // The flat background (51, 102, 204) lies between 5:6:5 levels: its
    // blocks decode to mixes of the two nearest, never far from it, and not
    // all of it exactly.
    int background = 0, exact = 0;
    for (const FramePixel& p : frame) {
        if (p.y > 4) continue;
        ++background;
        exact += p.colour.r == 51 && p.colour.g == 102 && p.colour.b == 204;
        EXPECT_TRUE(RgbNear(p.colour, {51, 102, 204}, 8)) << p.colour;
    }
    EXPECT_GT(background, 0);
    EXPECT_LT(exact, background);
}

TEST_F(PlayerImageCompressionPeerGpuTest, QdtAndTheUvAnimationPairKeepTheFirstTwoChannels)
{
    const std::vector<FramePixel> frame = Play("qdt-uv", ReadPlayerData("qdt-uv-animation-box.script"));
    ASSERT_FALSE(frame.empty());
    ExpectRgbNear(CompressionPixel(frame, kCompressionBoxX, kCompressionBoxY), {255, 128, 0}, 2, "the box");
    ExpectRgbNear(CompressionPixel(frame, kCompressionCorner, kCompressionCorner), {51, 102, 0}, 2, "the background");
}

TEST_F(PlayerImageCompressionPeerGpuTest, AVideoExporterInExportModeWritesTheFramesItSees)
{
    m_folder.MakeFolder("export");
    const std::string document =
        Replace(ReadPlayerData("video-exporter-box.script"), "EXPORT_FILE", m_folder.Engine("export\\frame.png"));
    const std::vector<FramePixel> frame = Play("export", document, " +export 1");
    ASSERT_FALSE(frame.empty());
    std::vector<std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(m_folder.Disk("export")))
        files.push_back(entry.path().filename().string());
    ASSERT_GE(files.size(), 4u) << "frames 0 to 3 at least";
    // Every file is the 32 x 32 export of the frame: the box in the middle,
    // the background at the corner.
    const std::string first = m_folder.Disk("export/frame0000.png");
    ASSERT_TRUE(std::filesystem::exists(first));
    EXPECT_EQ(ShellOutput("identify -format '%w %h' " + ShellQuote(first)), "32 32");
    ExpectRgbNear(PixelRgb(first, 16, 16), {255, 128, 0}, 2, "the box");
    ExpectRgbNear(PixelRgb(first, 1, 1), {51, 102, 204}, 2, "the background");
}

} // namespace
