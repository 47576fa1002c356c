// Where an image-sequence export writes its frames, and in which format.
#include "fwdfx/video/ImageSequenceTarget.h"
#include "platform/gpu/image/ImageCodecs.h"
#include "support/LogCapture.h"
#include "support/Shell.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <fstream>

using namespace Tessarine;
using namespace Tessarine::FwdFX;
namespace Gpu = Tessarine::Platform::Gpu;

namespace {

// Checks how a target path becomes numbered frame names and an image format, which paths are
// refused, and that the encoded bytes match the extension. SetPath must succeed before
// GetFramePath and GetFormat are used, and a fresh target is made for each path, so no state
// carries over.
TEST(ImageSequenceTarget, NamesNumberedFramesInTheFormatOfTheExtension)
{
    struct Case {
        const char* path;
        int32_t number;
        const char* frame;
        Gpu::ImageFileFormat format;
    };
    // Backslashes become slashes, and empty or "." parts vanish. The number is padded to at least
    // four digits, so 7 gives 0007 while 12345 stays whole. The extension keeps its case in the
    // name but is matched without regard to it; an unlisted or absent one selects DDS.
    const Case cases[] = {
        {"C:\\renders\\noise.png", 0, "C:/renders/noise0000.png", Gpu::IFF_PNG},
        {"/tmp/out/frame.TGA", 49, "/tmp/out/frame0049.TGA", Gpu::IFF_TGA},
        {"/tmp/out/frame.tif", 7, "/tmp/out/frame0007.tif", Gpu::IFF_TIFF},
        {"shots//./take.jpg", 12345, "shots/take12345.jpg", Gpu::IFF_JPG},
        {"a\\b/c.bmp", 3, "a/b/c0003.bmp", Gpu::IFF_BMP},
        {"/tmp/out/frame.exr", 1, "/tmp/out/frame0001.exr", Gpu::IFF_DDS},
        {"/tmp/out/frame", 2, "/tmp/out/frame0002", Gpu::IFF_DDS},
    };
    for (const Case& c : cases) {
        ImageSequenceTarget target;
        ASSERT_TRUE(target.SetPath(c.path)) << c.path;
        EXPECT_EQ(target.GetFramePath(c.number), c.frame) << c.path;
        EXPECT_EQ(target.GetFormat(), c.format) << c.path;
    }
}

TEST(ImageSequenceTarget, RefusesPathsThatClimbOrNameNoFile)
{
    // Any ".." part is refused, even in the middle or at the end, and so are paths that end in a
    // separator and leave no file name.
    for (const char* path : {"..\\outside.png", "/tmp/out/../../etc/x.png", "renders/..", "", "/tmp/out/", "C:\\"}) {
        TessTest::LogCapture log(true);
        ImageSequenceTarget target;
        EXPECT_FALSE(target.SetPath(path)) << path;
        // Each refusal must log exactly one message at level 2; the capture is made anew per path
        // so that counts do not add up.
        EXPECT_EQ(log.Count(2), 1u) << path;
    }
}

// The frames are written in the format their names promise: ImageMagick
// reads a ".tga" frame as TGA and a ".tif" frame as TIFF.
TEST(ImageSequenceTargetPeer, FramesAreCodedAsTheirExtensionSays)
{
    TessTest::TempFolder folder;
    Gpu::Image image;
    ASSERT_TRUE(image.Allocate2D("test", Gpu::FORMAT_R8G8B8A8_UNORM, 4, 4));
    for (const auto& [name, magick] : {std::pair{"seq.tga", "TGA"}, {"seq.tif", "TIFF"}, {"seq.png", "PNG"}}) {
        ImageSequenceTarget target;
        ASSERT_TRUE(target.SetPath(folder.Disk(name)));
        std::vector<uint8_t> file;
        ASSERT_TRUE(Gpu::EncodeImage(image, target.GetFormat(), file)) << name;
        const std::string path = target.GetFramePath(0);
        // The stream is a temporary, destroyed at the end of this statement, which flushes and
        // closes the file before identify opens it.
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(file.data()), std::streamsize(file.size()));
        EXPECT_EQ(TessTest::ShellOutput("identify -format %m " + TessTest::ShellQuote(path)), magick) << name;
    }
}

} // namespace
