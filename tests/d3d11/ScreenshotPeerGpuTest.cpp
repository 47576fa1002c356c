// Screenshots and thumbnails of the frame, written by extension and read by
// ImageMagick: the file's real format, its size and its pixels upright.
#include "FrameTestSupport.h"

#include "d3d11/RenderTarget.h"
#include "d3d11/Texture.h"
#include "platform/gpu/Context.h"
#include "platform/gpu/Device.h"
#include "platform/gpu/Resource.h"
#include "support/Shell.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>

using namespace TessTest;
using Tessarine::D3D11::RenderDevice;
using Tessarine::D3D11::RenderTarget;
namespace Gpu = Tessarine::Platform::Gpu;

namespace {

// Saved files are checked through ImageMagick's identify and convert, which must be installed, so
// a mistake in the engine's writers is not hidden by a matching one in a reader of its own.
class ScreenshotPeerGpuTest : public FrameGpuFixture {
protected:
    // The picture as ImageMagick reads it: format, size and RGBA8 pixels.
    struct Picture {
        std::string format;
        // The zeros stay when identify prints nothing, so an unreadable file fails the size
        // checks.
        uint32_t width = 0, height = 0;
        std::vector<uint8_t> rgba;
    };
    static Picture Read(const std::string& path)
    {
        Picture picture;
        std::istringstream info(ShellOutput("identify -format '%m %w %h' " + ShellQuote(path)));
        info >> picture.format >> picture.width >> picture.height;
        // The rgba: output has no header, so a good read gives exactly width * height * 4 bytes.
        const std::string bytes = ShellOutput("convert " + ShellQuote(path) + " -depth 8 rgba:-");
        picture.rgba.assign(bytes.begin(), bytes.end());
        return picture;
    }

    static bool Near(uint32_t a, uint32_t b, int tolerance)
    {
        // Channels are compared one by one as signed numbers; an unsigned 3 - 5 would wrap to a
        // huge difference.
        for (int shift = 0; shift < 32; shift += 8)
            if (std::abs(int((a >> shift) & 255) - int((b >> shift) & 255)) > tolerance) return false;
        return true;
    }

    TempFolder m_folder;
};

// Quadrants: red and blue above, green and white below.
uint32_t Quadrant(uint32_t x, uint32_t y)
{
    // All four quadrants differ, so a flip shows: upside down, the pixel at (3, 2) would be green
    // instead of red, and mirrored it would be blue.
    if (y < 16) return x < 32 ? RgbaWord(255, 0, 0, 255) : RgbaWord(0, 0, 255, 255);
    return x < 32 ? RgbaWord(0, 255, 0, 255) : RgbaWord(255, 255, 255, 255);
}

// Bytes 1 and 3 stay while bytes 0 and 2 trade places: 0xFF0000FF becomes 0xFFFF0000.
uint32_t SwapRedBlue(uint32_t rgba) { return (rgba & 0xFF00FF00u) | (rgba & 0xFF) << 16 | (rgba >> 16 & 0xFF); }

TEST_F(ScreenshotPeerGpuTest, EachExtensionWritesItsFormatUpright)
{
    FillFrame(*m_device, Quadrant);
    m_device->CreateReadback(64, 32);
    // SaveScreenshot writes the frame last read back, so filling, creating the read-back and
    // reading come first, and one read serves all the cases.
    ASSERT_TRUE(m_device->ReadbackFrame());
    struct Case {
        const char* name;
        const char* format;
        // Largest difference allowed per channel: 0 for lossless formats, more for JPEG, which is
        // lossy.
        int tolerance;
        bool swapRedBlue;
    };
    // ImageMagick 6 reads an uncompressed 32-bit DDS file as blue, green,
    // red, alpha whatever its channel masks say: our file is RGBA, masks
    // and all, so it comes back with red and blue exchanged.
    const Case cases[] = {
        {"shot.tga", "TGA", 0, false}, {"SHOT.TIF", "TIFF", 0, false}, {"shot.jpg", "JPEG", 24, false},
        {"shot.png", "PNG", 0, false}, {"shot.bmp", "BMP3", 0, false}, {"shot.exr", "DDS", 0, true},
    };
    for (const Case& c : cases) {
        const std::string path = m_folder.Disk(c.name);
        ASSERT_TRUE(m_device->SaveScreenshot(path.c_str())) << c.name;
        const Picture picture = Read(path);
        EXPECT_EQ(picture.format, c.format) << c.name;
        EXPECT_EQ(picture.width, 64u) << c.name;
        EXPECT_EQ(picture.height, 32u) << c.name;
        ASSERT_EQ(picture.rgba.size(), 64u * 32u * 4u) << c.name;
        // One point in each quadrant, well away from the borders at x 32 and y 16, where JPEG
        // could blend neighbouring colours.
        for (uint32_t y : {2u, 29u})
            for (uint32_t x : {3u, 60u})
                EXPECT_TRUE(Near(Pixel(picture.rgba, 64, x, y), c.swapRedBlue ? SwapRedBlue(Quadrant(x, y)) : Quadrant(x, y),
                                 c.tolerance))
                    << c.name << " at " << x << "," << y << ": " << std::hex << Pixel(picture.rgba, 64, x, y);
    }
}

TEST_F(ScreenshotPeerGpuTest, FailuresAreReported)
{
    EXPECT_FALSE(m_device->SaveScreenshot(m_folder.Disk("none.png").c_str())); // no read-back yet
    FillFrame(*m_device, Quadrant);
    m_device->CreateReadback(64, 32);
    // With a good read-back in place, the missing folder is what makes the saves below fail.
    ASSERT_TRUE(m_device->ReadbackFrame());
    LogCapture log;
    EXPECT_FALSE(m_device->SaveScreenshot(m_folder.Disk("missing/folder/shot.png").c_str()));
    EXPECT_FALSE(m_device->SaveThumbnail(m_folder.Disk("missing/folder/thumb.png").c_str()));
    EXPECT_FALSE(m_folder.Exists("missing/folder/shot.png"));
}

TEST_F(ScreenshotPeerGpuTest, ThumbnailIsTheCentreOfALargeFrame)
{
    // Both sides exceed 256, so the thumbnail has to cut: (300 - 256) / 2 = 22 columns and (280 -
    // 256) / 2 = 12 rows from the left and top.
    ASSERT_TRUE(m_device->Reset(300, 280, nullptr));
    // Positions beyond 255 need a ninth bit, which goes into blue: x 277, y 267 gives red 21,
    // green 11 and blue 3. Each pixel thus names its own place.
    auto coordinates = [](uint32_t x, uint32_t y) { return RgbaWord(x & 255, y & 255, (x >> 8) | (y >> 8) << 1, 255); };
    FillFrame(*m_device, coordinates);
    const std::string path = m_folder.Disk("thumb.exr"); // unknown extensions are written as PNG
    // No read-back is prepared here: unlike SaveScreenshot, SaveThumbnail works without one.
    ASSERT_TRUE(m_device->SaveThumbnail(path.c_str()));
    const Picture picture = Read(path);
    EXPECT_EQ(picture.format, "PNG");
    ASSERT_EQ(picture.width, 256u);
    ASSERT_EQ(picture.height, 256u);
    ASSERT_EQ(picture.rgba.size(), 256u * 256u * 4u);
    // Corners and an inner point together catch a shifted cut as well as a scaled one.
    for (uint32_t y : {0u, 100u, 255u})
        for (uint32_t x : {0u, 128u, 255u})
            EXPECT_EQ(Pixel(picture.rgba, 256, x, y), coordinates(x + 22, y + 12)) << x << "," << y;
}

TEST_F(ScreenshotPeerGpuTest, ThumbnailOfASmallFrameIsTheWholeFrame)
{
    FillFrame(*m_device, Quadrant);
    const std::string path = m_folder.Disk("thumb.bmp");
    ASSERT_TRUE(m_device->SaveThumbnail(path.c_str()));
    const Picture picture = Read(path);
    EXPECT_EQ(picture.format, "BMP3");
    // A frame below 256 on both sides is neither enlarged nor padded.
    EXPECT_EQ(picture.width, 64u);
    EXPECT_EQ(picture.height, 32u);
    EXPECT_EQ(Pixel(picture.rgba, 64, 40, 20), Quadrant(40, 20));
}

} // namespace
