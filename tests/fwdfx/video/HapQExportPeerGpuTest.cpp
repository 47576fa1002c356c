// A HAP Q export of rendered frames: the engine's read-back handler codes
// each frame as scaled YCoCg in BC3 blocks on the GPU, tessarine-encoder
// wraps them in a MOV, and ffmpeg decodes the movie back to the colours
// rendered (frames in order, red and blue where they belong).
#include "fwdfx/video/VideoProcessExporter.h"

#include "ExporterTestSupport.h"
#include "d3d11/RenderTarget.h"
#include "d3d11/Texture.h"
#include "fwd/device/RenderReadbackHandler.h"
#include "platform/gpu/Resource.h"
#include "support/Shell.h"
#include "support/TempFolder.h"
#include "support/TestPaths.h"
#include "support/gpu/RenderDeviceFixture.h"
#include "video/MoviePeerSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <vector>

using namespace TessTest;
namespace Gpu = Tessarine::Platform::Gpu;

namespace {

using HapQExportPeerGpuTest = RenderDeviceFixture;

// Uploads eight known frames into the device's render target, exports them as HAP Q and compares
// the decoded movie with the colours uploaded. The order matters: the frame targets must exist
// before one is fetched, Begin comes before the captures, and End comes before the movie is
// opened. Both ffprobe and ffmpeg run as outside programs, so the result does not rest on the
// engine's own reading of the file.
TEST_F(HapQExportPeerGpuTest, FfmpegDecodesTheFramesThatWereRendered)
{
    constexpr uint32_t width = 64, height = 48;
    constexpr int frames = 8;
    TempFolder folder;
    m_device->EnsureFrameTargets(width, height);
    Tessarine::D3D11::RenderTarget* target = Tessarine::D3D11::RenderDevice::GetFrameRenderTarget();
    ASSERT_NE(target, nullptr);

    // The encoder path is set through the class, not on one exporter, so it is put in place before
    // Begin and reset to an empty string after End.
    Tessarine::FXBase::VideoProcessExporter::SetEncoderProgram(TessTest::EncoderProgram());
    std::unique_ptr<Tessarine::FXBase::VideoProcessExporter> exporter(
        Tessarine::FXBase::CreateVideoProcessExporter(0));
    Tessarine::Fwd::RenderReadbackHandler handler;
    ASSERT_TRUE(exporter->Begin(folder.Engine("take.tmp"), &handler, width, height, 25.0, false, Four("hapq"), 0, 0));
    std::vector<uint8_t> rgba(size_t(width) * height * 4);
    for (int i = 0; i < frames; ++i) {
        // Left half the frame's colour, right half its colour mirrored.
        const Rgb c = CaptureColour(i);
        for (uint32_t y = 0; y < height; ++y)
            for (uint32_t x = 0; x < width; ++x) {
                uint8_t* p = &rgba[(size_t(y) * width + x) * 4];
                // Swapping red and blue on the right half puts both orders in every frame, so an
                // exchange of the two channels shows up wherever they differ.
                const bool left = x < width / 2;
                p[0] = uint8_t(left ? c.r : c.b), p[1] = uint8_t(c.g), p[2] = uint8_t(left ? c.b : c.r), p[3] = 255;
            }
        // The pixels are tightly packed, so the row pitch is width * 4, here 256 bytes.
        GpuContext()->UpdateSubresource(target->GetTexture()->GetTexture(), 0, nullptr, rgba.data(), width * 4, 0);
        exporter->CaptureFrame(&handler, i, false);
    }
    exporter->End(&handler);
    Tessarine::FXBase::VideoProcessExporter::SetEncoderProgram("");
    ASSERT_FALSE(exporter->HasFailed());

    // Begin was given "take.tmp", but the finished movie is expected beside it as "take.mov".
    const std::string movie = folder.Disk("take.mov");
    ASSERT_TRUE(std::filesystem::exists(movie));
    EXPECT_NE(ShellOutput("ffprobe -v error -show_entries stream=codec_name,codec_tag_string -of default=nw=1 " +
                          ShellQuote(movie))
                  .find("codec_name=hap"),
              std::string::npos);
    const std::string pixels = DecodeWithFfmpeg(movie, "rgba", folder.Disk("frames.raw"));
    // Checked before any indexing: a missing or extra frame would change the size, and the offsets
    // below assume exactly eight full frames.
    ASSERT_EQ(pixels.size(), size_t(width) * height * 4 * frames);
    for (int frame : {0, 3, 7}) {
        const Rgb c = CaptureColour(frame);
        for (const auto& [x, want] : {std::pair{width / 4, c}, std::pair{3 * width / 4, Rgb{c.b, c.g, c.r}}}) {
            // Byte offset of a pixel in the middle row. For frame 3 and x = 16 it is (3 * 64 * 48
            // + 24 * 64 + 16) * 4 = 43072.
            const size_t at = (size_t(frame) * width * height + size_t(height / 2) * width + x) * 4;
            const uint8_t got[3] = {uint8_t(pixels[at]), uint8_t(pixels[at + 1]), uint8_t(pixels[at + 2])};
            const uint8_t expected[3] = {uint8_t(want.r), uint8_t(want.g), uint8_t(want.b)};
            // Block compression and the YCoCg conversion lose some precision, so the decoded
            // channels may differ a little, by at most 14 of 255.
            EXPECT_LE(LargestDifference(got, expected, 3), 14)
                << "frame " << frame << " x " << x << ": " << int(got[0]) << " " << int(got[1]) << " " << int(got[2]);
        }
    }
}

} // namespace
