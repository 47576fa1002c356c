// Depth-camera chains on a headless device: hole filling limited to its
// pass count, the images of a "Kinect Source" playing a recording (their
// sizes with a canvas and with depth shown, their formats, the camera
// generation from the depth height) or a running camera, which the
// handler's update fills here from a stand-in runtime, a colour key reading
// the depth of a source linked from elsewhere, and a stream exporter passing both
// images on while it keeps CPU copies of them (colour in 8-bit pixels).
#include "FwdTestSupport.h"

#include "core/system/DepthCameraManagers.h"
#include "d3d11/Kinect2Handler.h"
#include "d3d11/RenderTarget.h"
#include "d3d11/RenderTargetCache.h"
#include "d3d11/Texture.h"
#include "fwd/video/KinectStream.h"
#include "fwd/video/KinectStreamWriter.h"
#include "fwd/render/RenderContext.h"
#include "fwd/video/VideoDepthKeyNodes.h"
#include "fwd/video/VideoDepthSourceNodes.h"
#include "fwd/video/VideoKinectSaverNode.h"
#include "fwd/video/VideoKinectSourceNode.h"
#include "fwd/familybase/VisionProcessingUtils.h"
#include "support/DataFiles.h"
#include "support/TempFolder.h"
#include "support/gpu/ReadBack.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

using namespace Tessarine;
using namespace TessTest;

namespace {

class VideoKinectNodesGpuTest : public FwdGpuFixture {
protected:
    void Return(D3D11::RenderTarget*& target)
    {
        if (target) m_device->GetRenderTargetCache()->UnlockRenderTarget(target);
        target = nullptr;
    }
    std::vector<uint16_t> Samples(D3D11::Texture* texture)
    {
        const std::vector<uint8_t> bytes = ReadTexture(m_device->GetDevice(), Context(), texture->GetTexture());
        std::vector<uint16_t> samples(bytes.size() / 2);
        std::memcpy(samples.data(), bytes.data(), samples.size() * 2);
        return samples;
    }
    TempFolder m_folder;
};

TEST_F(VideoKinectNodesGpuTest, HoleFillingRunsAtMostTwentyPasses)
{
    // One depth sample at the left of a 128-wide row: each pass reaches two
    // samples further.
    std::vector<uint16_t> row(128, 0);
    row[0] = 900;
    Ref<D3D11::Texture> depth(new D3D11::Texture());
    ASSERT_TRUE(depth->Create(128, 1, 1, Gpu::FORMAT_R16_UINT, false, row.data(), 256, Gpu::FORMAT_UNKNOWN, false,
                              Gpu::FORMAT_UNKNOWN));
    Fwd::VisionProcessingUtils utils;
    EXPECT_EQ(Fwd::FillKinectDepthHoles(utils, depth, 0, m_context.get()), nullptr);
    EXPECT_EQ(Fwd::FillKinectDepthHoles(utils, depth, -4, m_context.get()), nullptr);
    for (auto [iterations, passes] : {std::pair{3, 3}, {50, 20}}) {
        D3D11::RenderTarget* filled = Fwd::FillKinectDepthHoles(utils, depth, iterations, m_context.get());
        ASSERT_NE(filled, nullptr) << iterations;
        const std::vector<uint16_t> samples = Samples(filled->GetTexture());
        ASSERT_EQ(samples.size(), 128u);
        EXPECT_EQ(samples[size_t(2 * passes)], 900) << iterations;
        EXPECT_EQ(samples[size_t(2 * passes + 1)], 0) << iterations;
        Return(filled);
    }
}

TEST_F(VideoKinectNodesGpuTest, AKinectSourcePlaysItsRecordingAtTheSizesItsCanvasAsksFor)
{
    m_folder.Write("take.kinect", KinectFile(3));
    Fwd::KinectStream stream;
    ASSERT_TRUE(stream.Open(m_folder.Engine("take.kinect"), true));
    const struct {
        int32_t canvasWidth, canvasHeight, outputDepth;
        uint32_t colourWidth, colourHeight, secondWidth, secondHeight;
    } cases[] = {
        {0, 0, 0, 4, 2, 4, 2},
        {16, 16, 0, 4, 2, 4, 2},   // 16 changes nothing
        {17, 18, 0, 17, 18, 17, 18},
        {0, 0, 1, 4, 2, 4, 2},     // depth shown: the depth size
        {17, 0, 1, 17, 2, 17, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.canvasWidth) + " x " + std::to_string(c.canvasHeight));
        Fwd::VideoKinectSourceNode node;
        node.m_stream = &stream;
        node.m_canvasWidth = c.canvasWidth;
        node.m_canvasHeight = c.canvasHeight;
        node.m_outputDepth = c.outputDepth;
        node.m_holeFillIterations = 50;
        D3D11::RenderTarget* colour = nullptr;
        D3D11::RenderTarget* second = nullptr;
        node.ProcessImages(m_context.get(), colour, second, nullptr, nullptr);
        ASSERT_NE(colour, nullptr);
        ASSERT_NE(second, nullptr);
        EXPECT_EQ(colour->GetWidth(), c.colourWidth);
        EXPECT_EQ(colour->GetHeight(), c.colourHeight);
        EXPECT_EQ(colour->GetFormat(), Gpu::FORMAT_R8G8B8A8_UNORM);
        EXPECT_EQ(second->GetWidth(), c.secondWidth);
        EXPECT_EQ(second->GetHeight(), c.secondHeight);
        EXPECT_EQ(second->GetFormat(), Gpu::FORMAT_R32_FLOAT);
        Return(colour);
        Return(second);
    }

    // Frame 0's depth (samples 0 to 7, sample 0 a hole that one pass fills)
    // as normalised floats, first-generation: four samples blended.
    Fwd::VideoKinectSourceNode node;
    node.m_stream = &stream;
    node.m_holeFillIterations = 0;
    node.m_depthScale.SetValue(100.0f);
    D3D11::RenderTarget* colour = nullptr;
    D3D11::RenderTarget* second = nullptr;
    node.ProcessImages(m_context.get(), colour, second, nullptr, nullptr);
    ASSERT_NE(second, nullptr);
    const std::vector<uint8_t> bytes = ReadTexture(m_device->GetDevice(), Context(), second->GetTexture()->GetTexture());
    std::vector<float> depth(bytes.size() / 4);
    std::memcpy(depth.data(), bytes.data(), depth.size() * 4);
    ASSERT_EQ(depth.size(), 8u);
    EXPECT_FLOAT_EQ(depth[0], 1.0f) << "next to the hole";
    EXPECT_NEAR(depth[1], 100.0f * KinectDepth(0, 1) / 32767.0f, 1e-5f);
    Return(colour);
    Return(second);

    // The exporter below passes both images on and keeps copies of them.
    Fwd::VideoKinectSaverNode saver;
    node.SetEndTime(100000);
    saver.SetEndTime(100000);
    node.AddChild(&saver);
    node.Process(m_context.get(), colour, second, nullptr, nullptr);
    ASSERT_NE(colour, nullptr);
    ASSERT_NE(saver.GetColourCopy(), nullptr);
    ASSERT_NE(saver.GetDepthCopy(), nullptr);
    EXPECT_EQ(saver.GetDepthCopy()->GetFormat(), Gpu::FORMAT_R32_FLOAT);
    EXPECT_EQ(saver.GetColourCopy()->GetWidth(), 4u);
    node.RemoveChild(&saver);
    Return(colour);
    Return(second);
}

TEST_F(VideoKinectNodesGpuTest, TheExportersColourCopyHoldsEightBitPixelsWhateverTheChainsFormat)
{
    // A recording stores 4 bytes a pixel, red first: a float colour image
    // is converted, an 8-bit one copied as it is.
    D3D11::RenderTargetCache& cache = *m_device->GetRenderTargetCache();
    const int lent = CountLent(cache);
    const Gpu::Format formats[] = {Gpu::FORMAT_R8G8B8A8_UNORM, Gpu::FORMAT_R16G16B16A16_FLOAT,
                                   Gpu::FORMAT_R32G32B32A32_FLOAT};
    for (const Gpu::Format format : formats) {
        Fwd::VideoKinectSaverNode saver;
        D3D11::RenderTarget* colour = cache.GetRenderTarget(6, 4, format, 1);
        D3D11::RenderTarget* depth = cache.GetRenderTarget(3, 2, Gpu::FORMAT_R32_FLOAT, 1);
        ASSERT_NE(colour, nullptr);
        ASSERT_NE(depth, nullptr);
        colour->Clear(0.8f, 0.2f, 0.4f, 1.0f);
        depth->Clear(0.5f, 0.0f, 0.0f, 0.0f);
        D3D11::RenderTarget *outColour = nullptr, *outSecond = nullptr;
        saver.ProcessImages(m_context.get(), outColour, outSecond, colour, depth);
        EXPECT_EQ(outColour, nullptr);
        ASSERT_NE(saver.GetColourCopy(), nullptr) << int(format);
        EXPECT_EQ(saver.GetColourCopy()->GetFormat(), Gpu::FORMAT_R8G8B8A8_UNORM) << int(format);
        std::vector<uint8_t> bytes(6 * 4 * 4);
        ASSERT_TRUE(Fwd::ReadPackedRows(saver.GetColourCopy(), 4, bytes.data()));
        for (const size_t pixel : {size_t(0), size_t(23)}) {
            EXPECT_NEAR(bytes[pixel * 4 + 0], 204, 1) << int(format) << " pixel " << pixel;
            EXPECT_NEAR(bytes[pixel * 4 + 1], 51, 1) << int(format) << " pixel " << pixel;
            EXPECT_NEAR(bytes[pixel * 4 + 2], 102, 1) << int(format) << " pixel " << pixel;
            EXPECT_EQ(bytes[pixel * 4 + 3], 255) << int(format) << " pixel " << pixel;
        }
        EXPECT_EQ(saver.GetDepthCopy()->GetFormat(), Gpu::FORMAT_R32_FLOAT);
        Return(colour);
        Return(depth);
    }
    EXPECT_EQ(CountLent(cache), lent) << "the converted image goes back to the cache";
}

// A second-generation runtime with one 3 x 2 colour, 2 x 2 depth camera.
class KinectNodesCamera : public Core::Kinect2Device {
public:
    bool HasNewFrame() override { return true; }
    uint32_t GetColourWidth() const override { return 3; }
    uint32_t GetColourHeight() const override { return 2; }
    uint32_t GetDepthWidth() const override { return 2; }
    uint32_t GetDepthHeight() const override { return 2; }
    bool IsColourEnabled() const override { return true; }
    void CopyFrame(const Core::Kinect2FrameTargets& targets) override
    {
        for (uint32_t y = 0; y < 2; ++y) {
            std::memcpy(static_cast<uint8_t*>(targets.m_depth.m_data) + y * targets.m_depth.m_rowPitch,
                        m_depth + y * 2, 4);
            if (targets.m_colour.m_data)
                std::memset(static_cast<uint8_t*>(targets.m_colour.m_data) + y * targets.m_colour.m_rowPitch, 0x80,
                            12);
        }
    }
    const uint16_t m_depth[4] = {1000, 2000, 3000, 4000};
};

class KinectNodesRuntime : public Core::Kinect2Manager {
public:
    uint32_t GetDeviceCount() const override { return 1; }
    Core::Kinect2Device* GetDevice(uint32_t index) override { return index == 0 ? &m_camera : nullptr; }
    KinectNodesCamera m_camera;
};

TEST_F(VideoKinectNodesGpuTest, WithoutAStreamTheRunningCameraFeedsTheSource)
{
    Fwd::VideoKinectSourceNode node;
    node.m_holeFillIterations = 0;
    D3D11::RenderTarget* colour = nullptr;
    D3D11::RenderTarget* second = nullptr;
    // No runtime: the source is not active and makes nothing.
    D3D11::Kinect2Handler handler;
    EXPECT_FALSE(node.IsActive());
    node.ProcessImages(m_context.get(), colour, second, nullptr, nullptr);
    EXPECT_EQ(colour, nullptr);
    EXPECT_EQ(second, nullptr);

    KinectNodesRuntime runtime;
    EXPECT_TRUE(node.IsActive());
    node.ProcessImages(m_context.get(), colour, second, nullptr, nullptr);
    ASSERT_NE(colour, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(colour->GetWidth(), 3u);
    EXPECT_EQ(second->GetWidth(), 2u);
    // Second generation: each sample normalised on its own.
    const std::vector<uint8_t> bytes = ReadTexture(m_device->GetDevice(), Context(), second->GetTexture()->GetTexture());
    std::vector<float> depth(bytes.size() / 4);
    std::memcpy(depth.data(), bytes.data(), depth.size() * 4);
    ASSERT_EQ(depth.size(), 4u);
    for (size_t i = 0; i < 4; ++i) EXPECT_NEAR(depth[i], runtime.m_camera.m_depth[i] / 32767.0f, 1e-6f) << i;
    Return(colour);
    Return(second);
}

TEST_F(VideoKinectNodesGpuTest, AColourKeyLinkedToASourceElsewhereKeysWithItsDepth)
{
    m_folder.Write("take.kinect", KinectFile(2));
    Fwd::KinectStream stream;
    ASSERT_TRUE(stream.Open(m_folder.Engine("take.kinect"), true));
    Fwd::VideoKinectSourceNode source;
    source.m_stream = &stream;
    source.m_holeFillIterations = 1;
    source.SetEndTime(100000);
    Fwd::VideoKinectColourKeyNode key;
    key.m_depthSource.AddLink(&source);
    // The link makes the source keep its images for the key.
    EXPECT_FALSE(source.m_outputRequested);
    key.Render(m_context.get(), m_manager);
    EXPECT_TRUE(source.m_outputRequested);
    source.RunChain(m_context.get());
    D3D11::Texture* depth = Fwd::LinkedDepthTexture(key.m_depthSource, m_context.get());
    ASSERT_NE(depth, nullptr);
    EXPECT_EQ(depth, source.GetSecondaryOutputTexture());
    EXPECT_EQ(depth->GetFormat(), Gpu::FORMAT_R32_FLOAT);

    // Without a second image in its chain the key takes the linked depth
    // and hands its keyed depth on.
    D3D11::RenderTarget* colour = nullptr;
    D3D11::RenderTarget* keyedDepth = nullptr;
    key.ProcessImages(m_context.get(), colour, keyedDepth, source.GetColourResult(), nullptr);
    ASSERT_NE(colour, nullptr);
    ASSERT_NE(keyedDepth, nullptr) << "the keyed depth goes on as the second image";
    Return(colour);
    Return(keyedDepth);

    // A link to a node that is not a video node is ignored.
    Scenegraph::BaseNode plain;
    Fwd::VideoKinectLuminanceDepthNode luminance;
    luminance.m_depthSource.AddLink(&plain);
    EXPECT_EQ(Fwd::LinkedDepthTexture(luminance.m_depthSource, m_context.get()), nullptr);
    source.ReleaseFrameResources();
    EXPECT_EQ(source.GetColourResult(), nullptr);
    EXPECT_EQ(source.GetSecondResult(), nullptr);
}

TEST_F(VideoKinectNodesGpuTest, ARecordingOf424RowsIsASecondGenerationCamerasDepth)
{
    // A hole in the first sample: a second-generation copy keeps it as 0,
    // a first-generation one shows it (and its neighbours) as 1.
    for (uint32_t rows : {424u, 423u}) {
        SCOPED_TRACE(rows);
        std::vector<uint16_t> depth(size_t(2) * rows, 3000);
        depth[0] = 0;
        const std::vector<uint8_t> colour(size_t(2) * rows * 4, 255);
        const std::string name = "rows" + std::to_string(rows) + ".kinect";
        Fwd::KinectStreamWriter writer;
        ASSERT_TRUE(writer.Create(m_folder.Engine(name), 2, rows, 2, rows));
        ASSERT_TRUE(writer.AppendFrame(colour.data(), depth.data()));
        ASSERT_TRUE(writer.Finish());
        Fwd::KinectStream stream;
        ASSERT_TRUE(stream.Open(m_folder.Engine(name), true));
        Fwd::VideoKinectSourceNode node;
        node.m_stream = &stream;
        node.m_holeFillIterations = 0;
        D3D11::RenderTarget* image = nullptr;
        D3D11::RenderTarget* second = nullptr;
        node.ProcessImages(m_context.get(), image, second, nullptr, nullptr);
        ASSERT_NE(second, nullptr);
        const std::vector<uint8_t> bytes =
                ReadTexture(m_device->GetDevice(), Context(), second->GetTexture()->GetTexture());
        float first = -1.0f;
        ASSERT_GE(bytes.size(), 4u);
        std::memcpy(&first, bytes.data(), 4);
        EXPECT_FLOAT_EQ(first, rows == 424 ? 0.0f : 1.0f);
        Return(image);
        Return(second);
    }
}

} // namespace
