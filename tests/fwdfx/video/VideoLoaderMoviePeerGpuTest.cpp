// "Video Loader" playing movies that tessarine-encoder wrote (HAP Q through
// the frame stream, H.264 and PNG through the movie readers), each checked
// with ffprobe first: the frame its offset selects comes out of the chain
// in its colour, an 8-bit movie converted to RGBA16 gives half floats, and
// a clip that does not loop holds its last frame past its end without
// asking the frame stream for a frame it lacks.
#include "ExporterTestSupport.h"
#include "ResourceTestSupport.h"
#include "d3d11/TextureTestSupport.h"

#include "d3d11/RenderTarget.h"
#include "d3d11/RenderTargetCache.h"
#include "d3d11/Texture.h"
#include "fwd/FwdTestSupport.h"
#include "fwd/render/RenderContext.h"
#include "fwd/device/RenderReadbackHandler.h"
#include "fwd/video/VideoNullNode.h"
#include "fwd/video/VideoSourceNode.h"
#include "fwdfx/video/FwdVideoSourceNode.h"
#include "fwdfx/video/LoadMovie.h"
#include "fwdfx/video/VideoProcessExporter.h"
#include "fwdfx/video/VideoResource.h"
#include "support/LogCapture.h"
#include "support/Shell.h"
#include "support/TempFolder.h"
#include "support/TestPaths.h"
#include "video/MoviePeerSupport.h"

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

using namespace Tessarine;
using namespace TessTest;

namespace {

constexpr uint32_t kLoaderMovieWidth = 64, kLoaderMovieHeight = 48;
constexpr int kLoaderMovieFrames = 30;

// A video source whose image is a flat colour of the movie's size; it keeps
// its output for the exporter's readback.
class LoaderMovieFrameNode : public Fwd::VideoProcessingBaseNode {
public:
    LoaderMovieFrameNode()
    {
        SetEndTime(100000);
        m_outputRequested = 1;
    }
    void ProcessImage(Fwd::RenderContext*, D3D11::RenderTarget*& out, D3D11::RenderTarget*) override
    {
        out = Fwd::BorrowVideoTarget(kLoaderMovieWidth, kLoaderMovieHeight, Gpu::FORMAT_R8G8B8A8_UNORM);
        if (out) out->Clear(float(m_colour.r) / 255.0f, float(m_colour.g) / 255.0f, float(m_colour.b) / 255.0f, 1.0f);
    }
    Rgb m_colour;
};

// A movie file loaded as a video resource and handed to a video loader
// (Frame Rate 0: the clock stands, the offset picks the frame).
struct LoaderMovie {
    explicit LoaderMovie(const std::string& path) : m_loaded(m_resource.Load(path, true, false, nullptr))
    {
        m_node.SetEndTime(100000);
        FwdFX::FwdVideoSourceNode::AssignResource(m_node, &m_resource, m_stream);
        m_node.m_framerate.SetValue(0.0f);
    }
    ~LoaderMovie() { m_node.ReleaseFrameResources(); }

    FwdFX::LoadMovie m_importer;
    FwdFX::VideoResource m_resource{&m_importer};
    bool m_loaded;
    Fwd::VideoSourceNode m_node;
    std::unique_ptr<Fwd::VideoFrameStream> m_stream;
};

class VideoLoaderMoviePeerGpuTest : public TextureGpuFixture {
protected:
    // A movie of kLoaderMovieFrames flat frames (frame k in CaptureColour(k))
    // written by the encoder from the GPU's readback of a video node's
    // image, as an export from the engine does (HAP Q compressed on the
    // GPU); its path.
    std::string Write(int type, uint32_t codec, const char* file)
    {
        FXBase::VideoProcessExporter::SetEncoderProgram(TessTest::EncoderProgram());
        LoaderMovieFrameNode frames;
        Fwd::RenderReadbackHandler handler;
        handler.m_sourceNode = &frames;
        std::unique_ptr<FXBase::VideoProcessExporter> exporter(FXBase::CreateVideoProcessExporter(type));
        EXPECT_TRUE(exporter->Begin(m_folder.Engine("take.tmp"), &handler, kLoaderMovieWidth, kLoaderMovieHeight, 25.0,
                                    false, codec, 0, 0));
        Fwd::RenderContext context;
        for (int k = 0; k < kLoaderMovieFrames; ++k) {
            frames.m_colour = CaptureColour(k);
            D3D11::RenderTarget* colour = nullptr;
            D3D11::RenderTarget* second = nullptr;
            frames.Process(&context, colour, second, nullptr, nullptr);
            exporter->CaptureFrame(&handler, k, false);
            if (colour) m_device->GetRenderTargetCache()->UnlockRenderTarget(colour);
        }
        exporter->End(&handler);
        EXPECT_FALSE(exporter->HasFailed());
        FXBase::VideoProcessExporter::SetEncoderProgram("");
        frames.ReleaseFrameResources();
        // Both exporter kinds used here write QuickTime files.
        const std::string named = m_folder.Disk(file);
        std::error_code error;
        std::filesystem::rename(m_folder.Disk("take.mov"), named, error);
        EXPECT_FALSE(error) << error.message();
        return named;
    }

    // Plays the frame the offset selects (Frame Rate 0: the clock stands at
    // 0) and reads the chain result's centre.
    std::array<float, 3> Play(Fwd::VideoSourceNode& node, Fwd::RenderContext& context, float offset,
                              Gpu::Format& format)
    {
        node.m_frameOffset.SetValue(offset);
        node.UpdateSource(&context, nullptr);
        node.RunChain(&context);
        D3D11::RenderTarget* result = node.GetChainResult();
        EXPECT_NE(result, nullptr);
        if (!result) return {-1, -1, -1};
        format = result->GetFormat();
        const std::vector<uint8_t> bytes = Read(result->GetTexture()->GetTexture());
        const size_t centre = size_t(kLoaderMovieHeight / 2) * kLoaderMovieWidth + kLoaderMovieWidth / 2;
        if (format == Gpu::FORMAT_R16G16B16A16_FLOAT) {
            const auto texel = HalfFloatTexels(bytes)[centre];
            return {texel[0] * 255.0f, texel[1] * 255.0f, texel[2] * 255.0f};
        }
        const uint8_t* p = bytes.data() + centre * 4;
        return {float(p[0]), float(p[1]), float(p[2])};
    }

    TempFolder m_folder;
};

TEST_F(VideoLoaderMoviePeerGpuTest, EachMovieShowsTheFrameItsOffsetSelects)
{
    struct Case {
        int m_type;
        uint32_t m_codec;
        const char* m_file;
        const char* m_codecName;
        bool m_frameStream;
        float m_tolerance;
    };
    const Case kCases[] = {
            {0, Four("hapq"), "clip_hapq.mov", "hap", true, 12.0f},
            {1, Four("avc1"), "clip_h264.mov", "h264", false, 12.0f},
            {0, Four("png "), "clip_png.mov", "png", false, 1.0f},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.m_file);
        const std::string path = Write(c.m_type, c.m_codec, c.m_file);
        const std::string probe = ShellOutput("ffprobe -v error -select_streams v:0 -count_packets -show_entries "
                                              "stream=codec_name,width,height,nb_read_packets -of default=nw=1 "
                                              + ShellQuote(path));
        for (const std::string& line : {std::string("codec_name=") + c.m_codecName, std::string("width=64"),
                                        std::string("height=48"), std::string("nb_read_packets=30")})
            ASSERT_NE(probe.find(line + "\n"), std::string::npos) << line << " in\n" << probe;

        LoaderMovie movie(path);
        ASSERT_TRUE(movie.m_loaded);
        Fwd::VideoSourceNode& node = movie.m_node;
        EXPECT_EQ(node.GetFrameStream() != nullptr, c.m_frameStream);
        EXPECT_EQ(node.GetMovie() != nullptr, !c.m_frameStream);
        Fwd::RenderContext context;
        for (int frame : {0, 7, 20}) {
            Gpu::Format format = Gpu::FORMAT_UNKNOWN;
            const std::array<float, 3> got = Play(node, context, float(frame), format);
            const Rgb want = CaptureColour(frame);
            EXPECT_EQ(format, Gpu::FORMAT_R8G8B8A8_UNORM);
            EXPECT_NEAR(got[0], float(want.r), c.m_tolerance) << frame;
            EXPECT_NEAR(got[1], float(want.g), c.m_tolerance) << frame;
            EXPECT_NEAR(got[2], float(want.b), c.m_tolerance) << frame;
        }
        // "Format Conversion" RGBA16: half floats of the same colour.
        node.m_formatConversion = Fwd::VideoSourceNode::kConvertRGBA16;
        Gpu::Format format = Gpu::FORMAT_UNKNOWN;
        const std::array<float, 3> wide = Play(node, context, 7.0f, format);
        EXPECT_EQ(format, Gpu::FORMAT_R16G16B16A16_FLOAT);
        EXPECT_NEAR(wide[2], float(CaptureColour(7).b), c.m_tolerance);
    }
}

TEST_F(VideoLoaderMoviePeerGpuTest, AClipThatDoesNotLoopHoldsItsLastFramePastItsEnd)
{
    LoaderMovie movie(Write(0, Four("hapq"), "clip_end.mov"));
    ASSERT_TRUE(movie.m_loaded);
    Fwd::VideoSourceNode& node = movie.m_node;
    ASSERT_NE(node.GetFrameStream(), nullptr);
    node.m_looping = 0;
    Fwd::RenderContext context;
    LogCapture log;
    for (float offset : {30.0f, 31.0f, 45.0f}) {
        Gpu::Format format = Gpu::FORMAT_UNKNOWN;
        const std::array<float, 3> got = Play(node, context, offset, format);
        EXPECT_EQ(node.GetCurrentFrame(), kLoaderMovieFrames - 1) << offset;
        EXPECT_NEAR(got[0], float(CaptureColour(kLoaderMovieFrames - 1).r), 12.0f) << offset;
    }
    EXPECT_FALSE(log.Contains("couldnt fetch"));
}

TEST_F(VideoLoaderMoviePeerGpuTest, AChainResultExportedAsAMovieHoldsTheFramesTheChainMade)
{
    // The chain: the loader playing a PNG movie, then a null node whose
    // kept output the exporter's readback reads.
    LoaderMovie source(Write(0, Four("png "), "clip_source.mov"));
    ASSERT_TRUE(source.m_loaded);
    Fwd::VideoSourceNode& loader = source.m_node;
    Fwd::VideoNullNode null;
    null.SetEndTime(100000);
    null.m_outputRequested = 1;
    loader.AddChild(&null);

    constexpr int kExported = 8;
    FXBase::VideoProcessExporter::SetEncoderProgram(TessTest::EncoderProgram());
    Fwd::RenderReadbackHandler handler;
    handler.m_sourceNode = &null;
    std::unique_ptr<FXBase::VideoProcessExporter> exporter(FXBase::CreateVideoProcessExporter(0));
    ASSERT_TRUE(exporter->Begin(m_folder.Engine("chain.tmp"), &handler, kLoaderMovieWidth, kLoaderMovieHeight, 25.0,
                                false, Four("png "), 0, 0));
    Fwd::RenderContext context;
    std::vector<std::vector<uint8_t>> made;
    for (int k = 0; k < kExported; ++k) {
        // Every third frame of the source, so that neighbours differ.
        loader.m_frameOffset.SetValue(float(3 * k));
        loader.UpdateSource(&context, nullptr);
        loader.RunChain(&context);
        ASSERT_NE(null.GetKeptOutput(), nullptr);
        made.push_back(Read(null.GetKeptOutput()->GetTexture()->GetTexture()));
        exporter->CaptureFrame(&handler, k, false);
    }
    exporter->End(&handler);
    EXPECT_FALSE(exporter->HasFailed());
    FXBase::VideoProcessExporter::SetEncoderProgram("");
    loader.RemoveChild(&null);
    loader.ReleaseFrameResources();
    null.ReleaseFrameResources();

    const std::string movie = m_folder.Disk("chain.mov");
    const std::string probe = ShellOutput("ffprobe -v error -select_streams v:0 -count_packets -show_entries "
                                          "stream=codec_name,width,height,nb_read_packets -of default=nw=1 "
                                          + ShellQuote(movie));
    for (const std::string& line : {std::string("codec_name=png"), std::string("width=64"), std::string("height=48"),
                                    "nb_read_packets=" + std::to_string(kExported)})
        EXPECT_NE(probe.find(line + "\n"), std::string::npos) << line << " in\n" << probe;
    const std::string pixels = DecodeWithFfmpeg(movie, "rgba", m_folder.Disk("frames.raw"));
    const size_t frameBytes = size_t(kLoaderMovieWidth) * kLoaderMovieHeight * 4;
    ASSERT_EQ(pixels.size(), frameBytes * kExported);
    for (int k = 0; k < kExported; ++k) {
        SCOPED_TRACE(k);
        ASSERT_EQ(made[size_t(k)].size(), frameBytes);
        // PNG is lossless: the movie's frame is the chain's image, byte for byte.
        EXPECT_EQ(pixels.compare(size_t(k) * frameBytes, frameBytes,
                                 reinterpret_cast<const char*>(made[size_t(k)].data()), frameBytes),
                  0);
        const Rgb want = CaptureColour(3 * k);
        EXPECT_EQ(uint8_t(pixels[size_t(k) * frameBytes]), uint8_t(want.r));
    }
}

} // namespace
