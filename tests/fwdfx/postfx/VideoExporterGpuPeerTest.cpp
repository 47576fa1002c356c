// The Video Exporter driven in-process as an export driver drives it: each
// frame the run-time node copies the layer's image out at the export size,
// ExportFrame hands it to tessarine-encoder. A "png " QuickTime movie
// (type 0) and an image sequence (type 3) come out with one frame per
// exported frame, which ffprobe counts and ffmpeg decodes back to the
// rendered colours. An unknown codec, a second BeginExport and frames not
// copied follow the exporter's rules.
#include "ExporterTestSupport.h"
#include "d3d11/RenderTarget.h"
#include "d3d11/RenderTargetCache.h"
#include "d3d11/Texture.h"
#include "fwd/device/EngineRenderDevice.h"
#include "fwd/render/RenderContext.h"
#include "fwdfx/postfx/FwdVideoExporterPostProcess.h"
#include "fwdfx/video/VideoProcessExporter.h"
#include "fxbase/application/ResourceHelpers.h"
#include "platform/gpu/Context.h"
#include "platform/gpu/Resource.h"
#include "support/LogCapture.h"
#include "support/Shell.h"
#include "support/TempFolder.h"
#include "support/TestPaths.h"
#include "support/gpu/RenderDeviceFixture.h"
#include "video/MoviePeerSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

using namespace TessTest;
namespace FwdFX = Tessarine::FwdFX;
namespace FXBase = Tessarine::FXBase;
namespace Gpu = Tessarine::Platform::Gpu;

namespace {

constexpr uint32_t kLayerWidth = 16, kLayerHeight = 12, kExportWidth = 32, kExportHeight = 24;

struct VideoExporterRelease {
    void operator()(FXBase::Node* node) const { node->Release(); }
};

class VideoExporterGpuPeerTest : public RenderDeviceFixtureOf<Tessarine::Fwd::RenderDevice> {
protected:
    void SetUp() override
    {
        RenderDeviceFixtureOf<Tessarine::Fwd::RenderDevice>::SetUp();
        FXBase::VideoProcessExporter::SetEncoderProgram(TessTest::EncoderProgram());
    }
    void TearDown() override
    {
        m_exporter.reset();
        FXBase::VideoProcessExporter::SetEncoderProgram("");
        RenderDeviceFixtureOf<Tessarine::Fwd::RenderDevice>::TearDown();
    }

    // A new exporter node with the settings, activated.
    FwdFX::FwdVideoExporterPostProcess& MakeExporter(const std::vector<std::pair<const char*, std::string>>& settings)
    {
        m_exporter.reset(new FwdFX::FwdVideoExporterPostProcess());
        for (const auto& [name, text] : settings)
            EXPECT_TRUE(FXBase::SetNodePropertyText(m_exporter.get(), "Attributes", name, text)) << name;
        m_exporter->Activate();
        return *m_exporter;
    }
    // Renders one layer image (left half frame k's colour, right half its
    // colour mirrored) through the run-time node.
    void RenderFrame(int k)
    {
        Tessarine::D3D11::RenderTargetCache* cache = m_device->GetRenderTargetCache();
        Tessarine::D3D11::RenderTarget* layer =
            cache->GetRenderTarget(kLayerWidth, kLayerHeight, Gpu::FORMAT_R8G8B8A8_UNORM, 1);
        ASSERT_NE(layer, nullptr);
        std::vector<uint8_t> rgba(size_t(kLayerWidth) * kLayerHeight * 4);
        const Rgb c = CaptureColour(k);
        for (uint32_t y = 0; y < kLayerHeight; ++y)
            for (uint32_t x = 0; x < kLayerWidth; ++x) {
                uint8_t* p = &rgba[(size_t(y) * kLayerWidth + x) * 4];
                const bool left = x < kLayerWidth / 2;
                p[0] = uint8_t(left ? c.r : c.b), p[1] = uint8_t(c.g), p[2] = uint8_t(left ? c.b : c.r), p[3] = 255;
            }
        GpuContext()->UpdateSubresource(layer->GetTexture()->GetTexture(), 0, nullptr, rgba.data(), kLayerWidth * 4, 0);
        m_exporter->GetPostProcess().ProcessColourBuffer(layer, &m_context);
        cache->UnlockRenderTarget(layer);
    }
    // The colours at a quarter and three quarters across the middle row of
    // each decoded frame, against the frames rendered.
    void ExpectFrames(const std::string& pixels, int frames, int tolerance)
    {
        ASSERT_EQ(pixels.size(), size_t(kExportWidth) * kExportHeight * 4 * size_t(frames));
        for (int frame = 0; frame < frames; ++frame) {
            const Rgb c = CaptureColour(frame);
            for (const auto& [x, want] : {std::pair{kExportWidth / 4, c}, std::pair{3 * kExportWidth / 4, Rgb{c.b, c.g, c.r}}}) {
                const size_t at = (size_t(frame) * kExportWidth * kExportHeight + size_t(kExportHeight / 2) * kExportWidth + x) * 4;
                const uint8_t got[3] = {uint8_t(pixels[at]), uint8_t(pixels[at + 1]), uint8_t(pixels[at + 2])};
                const uint8_t expected[3] = {uint8_t(want.r), uint8_t(want.g), uint8_t(want.b)};
                EXPECT_LE(LargestDifference(got, expected, 3), tolerance) << "frame " << frame << " x " << x;
            }
        }
    }

    TempFolder m_folder;
    Tessarine::Fwd::RenderContext m_context;
    std::unique_ptr<FwdFX::FwdVideoExporterPostProcess, VideoExporterRelease> m_exporter;
};

FXBase::ExportVideoProfile VideoExporterDriver(double fps)
{
    FXBase::ExportVideoProfile profile;
    profile.m_fps = fps;
    return profile;
}

TEST_F(VideoExporterGpuPeerTest, APngMovieAndAnImageSequenceHoldTheRenderedFrames)
{
    constexpr int frames = 6;
    const std::vector<std::pair<const char*, std::string>> common = {
        {"Width", std::to_string(kExportWidth)}, {"Height", std::to_string(kExportHeight)}, {"Write Alpha Channel", "0"}};

    // Type 0 with the "png " codec (its four characters as a number).
    auto settings = common;
    settings.push_back({"Filename", m_folder.Engine("take.mov")});
    settings.push_back({"Export Type", "0"});
    settings.push_back({"Codec", std::to_string(Four("png "))});
    FwdFX::FwdVideoExporterPostProcess& movie = MakeExporter(settings);
    ASSERT_TRUE(movie.BeginExport(VideoExporterDriver(25.0)));
    EXPECT_DOUBLE_EQ(movie.GetExportSettings().m_fps, 25.0) << "the driver's rate";
    for (int i = 0; i < frames; ++i) {
        RenderFrame(i);
        EXPECT_TRUE(movie.ExportFrame()) << i;
        EXPECT_FALSE(movie.ExportFrame()) << "one frame per rendered frame";
    }
    EXPECT_EQ(movie.GetExportSettings().m_number, frames);
    movie.EndExport();
    EXPECT_FALSE(movie.GetPostProcess().m_exporting);
    const std::string path = m_folder.Disk("take.mov");
    ASSERT_TRUE(std::filesystem::exists(path));
    EXPECT_EQ(ProbePacketCount(path), frames);
    EXPECT_EQ(ProbeStream(path, "codec_name"), "png");
    EXPECT_EQ(ProbeStream(path, "r_frame_rate"), "25/1");
    ExpectFrames(DecodeWithFfmpeg(path, "rgba", m_folder.Disk("movie.raw")), frames, 1);

    // Type 3: one PNG file a frame.
    settings = common;
    settings.push_back({"Filename", m_folder.Engine("seq\\shot.png")});
    settings.push_back({"Export Type", "3"});
    m_folder.MakeFolder("seq");
    FwdFX::FwdVideoExporterPostProcess& sequence = MakeExporter(settings);
    ASSERT_TRUE(sequence.BeginExport(VideoExporterDriver(30.0)));
    for (int i = 0; i < frames; ++i) {
        RenderFrame(i);
        EXPECT_TRUE(sequence.ExportFrame()) << i;
    }
    sequence.EndExport();
    std::string pixels;
    for (int i = 0; i < frames; ++i) {
        char name[32];
        std::snprintf(name, sizeof(name), "seq/shot%04d.png", i);
        ASSERT_TRUE(m_folder.Exists(name)) << name;
        pixels += DecodeWithFfmpeg(m_folder.Disk(name), "rgba", m_folder.Disk("frame.raw"));
    }
    EXPECT_FALSE(m_folder.Exists("seq/shot0006.png"));
    ExpectFrames(pixels, frames, 1);
}

TEST_F(VideoExporterGpuPeerTest, BeginningAgainEndsTheRunningExportAndBadSettingsBeginNothing)
{
    // Type 0 needs a codec it knows: the default empty "Codec" is 0.
    LogCapture log;
    FwdFX::FwdVideoExporterPostProcess& unknown = MakeExporter({{"Filename", m_folder.Engine("none.mov")}});
    EXPECT_FALSE(unknown.BeginExport(VideoExporterDriver(30.0)));
    EXPECT_FALSE(unknown.IsExporting());
    EXPECT_FALSE(unknown.GetPostProcess().m_exporting);
    EXPECT_TRUE(log.Contains("invalid codec"));
    // The warning says which setting to choose and what it takes.
    EXPECT_TRUE(log.Contains("\"Codec\" is 0 (none chosen): set it to one of 1685611625 ('dxdi'), 1751216177 ('hap1')"))
            << log.Output();
    EXPECT_TRUE(log.Contains("or choose another \"Export Type\""));

    m_folder.MakeFolder("first");
    FwdFX::FwdVideoExporterPostProcess& twice =
        MakeExporter({{"Filename", m_folder.Engine("first\\a.png")}, {"Export Type", "3"},
                      {"Width", std::to_string(kExportWidth)}, {"Height", std::to_string(kExportHeight)}});
    ASSERT_TRUE(twice.BeginExport(VideoExporterDriver(30.0)));
    EXPECT_FALSE(twice.ExportFrame()) << "no frame copied yet";
    RenderFrame(0);
    EXPECT_TRUE(twice.ExportFrame());
    RenderFrame(1);
    EXPECT_TRUE(twice.ExportFrame());
    // The second begin finishes the first export (both files written) and
    // numbers from 0 again.
    ASSERT_TRUE(twice.BeginExport(VideoExporterDriver(30.0)));
    EXPECT_TRUE(m_folder.Exists("first/a0000.png"));
    EXPECT_TRUE(m_folder.Exists("first/a0001.png"));
    EXPECT_EQ(twice.GetFrameCounter(), 0);
    twice.EndExport();
    twice.EndExport(); // without a running export: harmless
}

} // namespace
