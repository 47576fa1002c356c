// Image-save workers: a busy worker makes the next frame wait instead of
// overwriting the one it holds, stopping writes what was handed over, a
// frame that cannot be encoded leaves no file, and frames that do not fit
// or files that cannot be made are refused.

#include "support/TempFolder.h"
#include "core/renderer/EXRLoader.h"
#include "core/renderer/ExrWriter.h"
#include "core/system/Stream.h"
#include "fwd/render/ImageSaveWorkerThread.h"
#include "platform/gpu/image/ImageCodecs.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>

using namespace TessTest;
namespace Fwd = Tessarine::Fwd;

namespace {

// Checks the worker that saves frames to image files, its static encoder and the EXR writer by
// decoding what they produce and comparing it with the source pixels. Frame makes a pattern that
// depends on a seed, and Decoded turns a saved file back into bytes. The worker tests submit
// frames, then stop or destroy the worker before they look at the folder, since a file is sure to
// be finished only then. Exact comparisons use lossless formats; JPEG is judged by its signature
// and size alone.
constexpr uint32_t kWidth = 32, kHeight = 16;

std::vector<uint8_t> Frame(uint32_t seed)
{
    std::vector<uint8_t> rgba(kWidth * kHeight * 4);
    // Alpha is always 255 and the colour bytes wrap at 256: seed 1 starts with 37, 40, 43, 255.
    // Since 37 is odd, the seeds used here give different colours at every byte, so mixed-up
    // frames cannot compare equal.
    for (size_t i = 0; i < rgba.size(); ++i) rgba[i] = uint8_t(i % 4 == 3 ? 255 : seed * 37 + i * 3);
    return rgba;
}

std::vector<uint8_t> Decoded(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    // The extra parentheses around the first iterator keep this from being parsed as a function
    // declaration.
    const std::vector<uint8_t> file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    Tessarine::Platform::Gpu::Image image;
    // A file that does not decode gives an empty vector, which never equals a frame of 32 * 16 * 4
    // = 2048 bytes, so callers need no separate check.
    if (!Tessarine::Platform::Gpu::DecodeImage(file.data(), file.size(), image)) return {};
    return std::vector<uint8_t>(image.Pixels().begin(), image.Pixels().end());
}

TEST(ImageSaveWorkerTest, ConsecutiveFramesToABusyWorkerAreAllWrittenWithTheirOwnPixels)
{
    TempFolder folder;
    auto worker = std::make_unique<Fwd::ImageSaveWorkerThread>(kWidth, kHeight, 90);
    ASSERT_TRUE(worker->Start());
    constexpr uint32_t kFrames = 12;
    for (uint32_t i = 0; i < kFrames; ++i) {
        // The pixels live only for one pass of the loop, so Submit must have taken its own copy
        // before it returns.
        const std::vector<uint8_t> frame = Frame(i);
        ASSERT_TRUE(worker->Submit(frame.data(), kWidth, kHeight, folder.Engine("f" + std::to_string(i) + ".png"),
                                   kWidth * 4));
    }
    worker.reset(); // stops: the last frame handed over is still written
    for (uint32_t i = 0; i < kFrames; ++i)
        EXPECT_EQ(Decoded(folder.Disk("f" + std::to_string(i) + ".png")), Frame(i)) << i;
}

TEST(ImageSaveWorkerTest, AFrameHandedToAWorkerThatStopsIsWritten)
{
    TempFolder folder;
    const std::vector<uint8_t> frame = Frame(3);
    // In the second round no thread ever runs, so the frame has to be written while the worker is
    // stopped or destroyed.
    for (bool started : {true, false}) {
        const std::string name = started ? "started.tga" : "never-started.tga";
        auto worker = std::make_unique<Fwd::ImageSaveWorkerThread>(kWidth, kHeight, 90);
        if (started) {
            ASSERT_TRUE(worker->Start());
        }
        // TGA keeps the pixels exactly, which the comparison below needs.
        ASSERT_TRUE(worker->Submit(frame.data(), kWidth, kHeight, folder.Engine(name), kWidth * 4));
        worker->RequestStop();
        worker.reset();
        EXPECT_EQ(Decoded(folder.Disk(name)), frame) << name;
    }
}

TEST(ImageSaveWorkerTest, RefusedOrFailedFramesLeaveNoFile)
{
    TempFolder folder;
    const std::vector<uint8_t> frame = Frame(1);
    Fwd::ImageSaveWorkerThread worker(kWidth, kHeight, 90);
    ASSERT_TRUE(worker.Start());
    // Larger than the worker's buffers, a row pitch shorter than a row, no
    // folder to create the file in.
    EXPECT_FALSE(worker.Submit(frame.data(), kWidth, kHeight + 1, folder.Engine("big.png"), kWidth * 4));
    // A row needs 32 * 4 = 128 bytes and the pitch given is 32.
    EXPECT_FALSE(worker.Submit(frame.data(), kWidth, kHeight, folder.Engine("pitch.png"), kWidth));
    EXPECT_FALSE(worker.Submit(frame.data(), kWidth, kHeight, folder.Engine("missing/x.png"), kWidth * 4));
    // Created, but no encoder for the extension: the file goes again.
    EXPECT_TRUE(worker.Submit(frame.data(), kWidth, kHeight, folder.Engine("frame.xyz"), kWidth * 4));
    // The frame after the failed one must still be written, so a failure may not end the worker's
    // loop.
    EXPECT_TRUE(worker.Submit(frame.data(), kWidth, kHeight, folder.Engine("after.png"), kWidth * 4));
    worker.RequestStop();
    // The folder is examined only once the thread has ended, or a file still to be written or
    // removed could give a false result.
    worker.Join();
    for (const char* name : {"big.png", "pitch.png", "frame.xyz"})
        EXPECT_FALSE(std::filesystem::exists(folder.Disk(name))) << name;
    EXPECT_EQ(Decoded(folder.Disk("after.png")), frame);
}

TEST(ImageSaveWorkerTest, EncodedFilesFollowTheExtensionAndJpegTheQuality)
{
    const std::vector<uint8_t> frame = Frame(5);
    std::vector<uint8_t> file;
    Tessarine::Platform::Gpu::ImageFileFormat format;
    struct Case {
        // The upper-case extension shows that the case of the name does not matter.
        const char* name;
        Tessarine::Platform::Gpu::ImageFileFormat format;
    } cases[] = {{"a.PNG", Tessarine::Platform::Gpu::IFF_PNG},
                 {"a.jpg", Tessarine::Platform::Gpu::IFF_JPG},
                 {"a.tga", Tessarine::Platform::Gpu::IFF_TGA}};
    for (const Case& c : cases) {
        ASSERT_TRUE(Fwd::ImageSaveWorkerThread::Encode(c.name, frame.data(), kWidth, kHeight, 90, file)) << c.name;
        // The format is read from the bytes and not the name. As the same vector serves all three
        // encodes, Encode must replace its content: a PNG signature left at the front would be
        // found again for the JPEG.
        ASSERT_TRUE(Tessarine::Platform::Gpu::DetectImageFileFormat(file.data(), file.size(), format)) << c.name;
        EXPECT_EQ(format, c.format) << c.name;
    }
    std::vector<uint8_t> low, high;
    ASSERT_TRUE(Fwd::ImageSaveWorkerThread::Encode("q.jpg", frame.data(), kWidth, kHeight, 10, low));
    ASSERT_TRUE(Fwd::ImageSaveWorkerThread::Encode("q.jpg", frame.data(), kWidth, kHeight, 100, high));
    // The same pixels at quality 10 and 100 must differ in size, which shows that the quality
    // reaches the encoder.
    EXPECT_LT(low.size(), high.size());
    EXPECT_FALSE(Fwd::ImageSaveWorkerThread::Encode("a.gif", frame.data(), kWidth, kHeight, 90, file));
}

TEST(ExrWriterTest, PixelsSurviveThroughTheEngineReader)
{
    const std::vector<uint8_t> frame = Frame(7);
    std::vector<uint8_t> file;
    ASSERT_TRUE(Tessarine::Core::EncodeExrRgba8(frame.data(), kWidth, kHeight, kWidth * 4, file));
    Tessarine::Core::MemStream stream;
    ASSERT_TRUE(stream.Open(file.data(), file.size(), false));
    Tessarine::Core::EXRLoader loader;
    ASSERT_TRUE(loader.Load(stream));
    ASSERT_EQ(loader.GetWidth(), int(kWidth));
    ASSERT_EQ(loader.GetHeight(), int(kHeight));
    // The reader gives four 16-bit halves a pixel, in the same channel order as the source, so one
    // index serves both arrays.
    std::vector<uint16_t> halves(kWidth * kHeight * 4);
    loader.CopyRGBA(reinterpret_cast<uint8_t*>(halves.data()), 0);
    for (size_t i = 0; i < frame.size(); ++i)
        ASSERT_EQ(halves[i], Tessarine::Core::FloatToHalf(frame[i] / 255.0f)) << i;
    stream.Close();

    // The table covers the edges of the format: 65504 is the largest finite half, 1e6 overflows to
    // infinity, 2^-14 is the smallest normal value and 2^-24 the smallest subnormal. 1/255 is 2^-8
    // * 1.00392, whose fraction rounds to 4 of 1024, giving 0x1C04.
    struct HalfCase {
        float value;
        uint16_t half;
    } halfCases[] = {{0.0f, 0}, {1.0f, 0x3C00}, {-2.0f, 0xC000}, {65504.0f, 0x7BFF}, {1e6f, 0x7C00},
                     {6.103515625e-05f, 0x0400}, {5.9604645e-08f, 0x0001}, {1.0f / 255.0f, 0x1C04}};
    for (const HalfCase& c : halfCases) EXPECT_EQ(Tessarine::Core::FloatToHalf(c.value), c.half) << c.value;
    // An image of zero width is refused and not written as an empty file.
    EXPECT_FALSE(Tessarine::Core::EncodeExrRgba8(frame.data(), 0, kHeight, 0, file));
}

} // namespace
