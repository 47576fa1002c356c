// Damaged pictures in a played project: the image plane's picture is one of
// the files the image fuzz target keeps (a Radiance file cut inside its
// run-length scanlines, saved as ".pic", and a JPEG of 16000 x 16000 pixels
// cut after its scan header). The loader refuses each before decoding, the
// log names the file and says why, and the frame comes with the background
// where the picture would have been.
#include "PlayerTestSupport.h"

#include "support/NoDisplay.h"

#include <gtest/gtest.h>

#include <string>

using namespace TessTest;

namespace {

class PlayerDamagedPicturePeerGpuTest : public ::testing::Test {
protected:
    NoDisplay m_noDisplay;
    TempFolder m_folder;
    std::string m_output;
};

// A corpus file of the image fuzz target without its first byte (the
// target's choice of decoder).
std::string CorpusPicture(const std::string& name)
{
    const std::string bytes = ReadFile(SourceDir() + "/fuzz/corpus/image_load/" + name);
    return bytes.empty() ? bytes : bytes.substr(1);
}

TEST_F(PlayerDamagedPicturePeerGpuTest, APictureTooShortForItsPixelsIsRefusedByNameAndTheFramePlays)
{
    struct Case {
        const char* corpus;
        const char* file;
        const char* record;
    };
    const Case cases[] = {
            {"radiance-scanline-cut-after-its-header", "sky.pic", "HDR: a scanline runs past the end of the file"},
            {"jpeg-16000-square-cut-after-its-scan-header", "sky.jpg",
             "JPEG: file is too short for its image size (16000 x 16000)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const std::string picture = CorpusPicture(c.corpus);
        ASSERT_FALSE(picture.empty());
        const std::string picturePath = std::string("images\\") + c.file;
        const std::string document =
                Replace(ReadPlayerData("image-plane.script"), "images\\quadrants.png", picturePath);
        const std::string png = PlayFilesToFrame(
                m_folder, c.corpus, {{"Tessarine.script", document}, {std::string("images/") + c.file, picture}}, 3,
                m_output);
        ASSERT_FALSE(png.empty()) << m_output;
        EXPECT_NE(m_output.find(c.record), std::string::npos) << m_output;
        EXPECT_NE(m_output.find("unable to load texture: " + picturePath), std::string::npos) << m_output;
        // The plane covers the frame's middle; without its picture the
        // layer's background shows there.
        EXPECT_TRUE(RgbNear(PixelRgb(png, 32, 32), Rgb{51, 102, 204}, 2)) << PngPixel(png, 32, 32);
    }
}

} // namespace
