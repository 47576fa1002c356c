// Frames saved by the read-back handler in every format it writes, read by
// programs nobody here wrote: ImageMagick's identify and convert, and
// OpenEXR's exrheader and exrmaketiled.

#include "ReadbackTestSupport.h"

#include "../support/Command.h"
#include "../support/TempFolder.h"

#include <cstdlib>
#include <fstream>

using namespace TessTest;

namespace {

using ImageSavePeerTest = ReadbackGpuFixture;

TEST_F(ImageSavePeerTest, SavedFramesReadBackInEveryFormat)
{
    struct Case {
        const char* name;
        const char* magick; // identify's format name
        int tolerance;      // per channel
        bool redBlue;       // read with red and blue exchanged (below)
    } cases[] = {
        {"frame.png", "PNG", 0, false}, {"frame.jpg", "JPEG", 24, false}, {"frame.TGA", "TGA", 0, false},
        {"frame.TIF", "TIFF", 0, false}, {"frame.bmp", "BMP3", 0, false}, {"frame.dds", "DDS", 0, true},
        {"frame.xyz", "DDS", 0, true},
    };
    TempFolder folder;
    const std::vector<uint8_t> pixels = Pattern(2);
    {
        Fwd::RenderReadbackHandler handler;
        ASSERT_TRUE(handler.Create(kWidth, kHeight, 1));
        SetFrame(pixels);
        for (const Case& c : cases) {
            ASSERT_TRUE(handler.CopyFrame());
            EXPECT_TRUE(handler.SaveFrame(folder.Engine(c.name).c_str(), true, 95)) << c.name;
        }
        ASSERT_TRUE(handler.CopyFrame());
        EXPECT_TRUE(handler.SaveFrame(folder.Engine("frame.exr").c_str(), true, 95));
        // Releasing the capture lets the workers finish every file.
    }
    for (const Case& c : cases) {
        const std::string path = folder.Disk(c.name);
        const std::string prefix = std::string(c.magick) + ":";
        EXPECT_EQ(Capture("identify -format '%m %w %h' '" + prefix + path + "'"),
                  std::string(c.magick) + " " + std::to_string(kWidth) + " " + std::to_string(kHeight))
            << c.name;
        std::string raw = Capture("convert '" + prefix + path + "' -depth 8 rgba:-");
        if (c.redBlue) {
            // ImageMagick 6 takes 32-bit uncompressed DDS pixels as BGRA
            // whatever the masks say; ours name red in the lowest byte.
            std::ifstream in(path, std::ios::binary);
            std::vector<char> header(0x60);
            in.read(header.data(), std::streamsize(header.size()));
            EXPECT_EQ(uint8_t(header[0x5C]), 0xFF) << c.name << ": red mask 0x000000FF";
            for (size_t i = 0; i + 3 < raw.size(); i += 4) std::swap(raw[i], raw[i + 2]);
        }
        ASSERT_EQ(raw.size(), pixels.size()) << c.name;
        int worst = 0;
        for (size_t i = 0; i < raw.size(); ++i) worst = std::max(worst, std::abs(int(uint8_t(raw[i])) - pixels[i]));
        EXPECT_LE(worst, c.tolerance) << c.name;
    }
    const std::string exr = folder.Disk("frame.exr");
    const std::string header = Capture("exrheader '" + exr + "'");
    EXPECT_NE(header.find("dataWindow (type box2i): (0 0) - (17 9)"), std::string::npos) << header;
    EXPECT_NE(header.find("compression (type compression): none"), std::string::npos) << header;
    for (const char* channel : {"A, 16-bit floating-point", "B, 16-bit floating-point", "G, 16-bit floating-point",
                                "R, 16-bit floating-point"})
        EXPECT_NE(header.find(channel), std::string::npos) << channel << "\n" << header;
    // Reading every pixel: a tiled copy can only be made from a whole file.
    EXPECT_EQ(RunCommand("exrmaketiled '" + exr + "' '" + folder.Disk("tiled.exr") + "'"), 0);
}

} // namespace
