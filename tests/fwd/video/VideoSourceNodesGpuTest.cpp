// The video chain sources and the small chain members on the headless
// device: the video loader's copy of a still image (format conversion,
// flips, a static image read without a copy), the multiplex source's pick
// of a linked image, the frame buffer holding a grabbed frame, the null
// node's copy and the image file loader reading a picture from the disk.
#include "FwdTestSupport.h"

#include "core/system/FileStream.h"
#include "d3d11/RenderTarget.h"
#include "d3d11/Texture.h"
#include "fwd/images/ImagePlaneNode.h"
#include "fwd/video/ImageFileLoaderNode.h"
#include "fwd/video/VideoFrameBufferNode.h"
#include "fwd/video/VideoMultiplexSourceNode.h"
#include "fwd/video/VideoNullNode.h"
#include "fwd/video/VideoRenderSourceNode.h"
#include "fwd/render/RenderPass.h"
#include "fwd/video/VideoSourceNode.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

using namespace TessTest;

namespace {

// Each test drives a node by hand, then checks the image it gives through the size, format or
// first texel. A source node gets its image and settings first, then UpdateSource where the test
// needs it, then RunChain, after which GetChainResult stays valid until ReleaseFrameResources.
// Nodes called through ProcessImage instead hand over a borrowed target, which the test must
// unlock itself. Several tests count the cache's lent targets before and after, so a target that
// is not given back fails them.
class VideoSourceNodesGpuTest : public FwdGpuFixture {
protected:
    D3D11::RenderTargetCache& Cache() { return *m_device->GetRenderTargetCache(); }

    // A 4 x 2 picture: each texel (x, y) is (40 x, 100 y, 200, 255).
    Ref<D3D11::Texture> Picture()
    {
        std::vector<uint8_t> rgba;
        // Rows are the outer loop, so the bytes lie row by row. Red tells the columns apart (0,
        // 40, 80, 120) and green the rows (0, 100), so a single corner texel shows which flips
        // took place: (3, 1) is (120, 100, 200).
        for (uint32_t y = 0; y < 2; ++y)
            for (uint32_t x = 0; x < 4; ++x) rgba.insert(rgba.end(), {uint8_t(40 * x), uint8_t(100 * y), 200, 255});
        return MakeTexture(4, 2, rgba);
    }
    // The side can differ between two flat images, so that the width of a result also tells which
    // of them was copied.
    Ref<D3D11::Texture> Flat(uint8_t r, uint8_t g, uint8_t b, uint32_t side = 2)
    {
        std::vector<uint8_t> rgba;
        for (uint32_t i = 0; i < side * side; ++i) rgba.insert(rgba.end(), {r, g, b, 255});
        return MakeTexture(side, side, rgba);
    }
    // The target is borrowed and counts as lent until the caller gives it back with
    // UnlockRenderTarget.
    D3D11::RenderTarget* FlatTarget(float r, float g, float b)
    {
        D3D11::RenderTarget* target = Cache().GetRenderTarget(4, 4, Gpu::FORMAT_R8G8B8A8_UNORM, 1);
        target->Clear(r, g, b, 1.0f);
        return target;
    }
    Rgba First(D3D11::RenderTarget* target) { return ReadPixels(target)[0]; }
};

TEST_F(VideoSourceNodesGpuTest, TheVideoLoaderCopiesAStillImageInTheChosenFormatMirroredByItsFlips)
{
    Ref<D3D11::Texture> picture = Picture();
    ASSERT_TRUE(picture);
    struct Case {
        int32_t m_conversion;
        int32_t m_flipX, m_flipY;
        Gpu::Format m_format;
        uint32_t m_readX, m_readY; // the source texel that lands at (0, 0)
    };
    const Case kCases[] = {
            {Fwd::VideoSourceNode::kConvertNone, 0, 0, Gpu::FORMAT_R8G8B8A8_UNORM, 0, 0},
            {Fwd::VideoSourceNode::kConvertRGBA8, 1, 0, Gpu::FORMAT_R8G8B8A8_UNORM, 3, 0},
            {Fwd::VideoSourceNode::kConvertRGBA16, 0, 1, Gpu::FORMAT_R16G16B16A16_FLOAT, 0, 1},
            {Fwd::VideoSourceNode::kConvertRGBA16, 1, 1, Gpu::FORMAT_R16G16B16A16_FLOAT, 3, 1},
    };
    // Counted before any node runs, so the comparison after the loop covers what all four cases
    // borrowed.
    const int lent = CountLent(Cache());
    for (const Case& c : kCases) {
        SCOPED_TRACE(testing::Message() << "conversion " << c.m_conversion << " flips " << c.m_flipX << c.m_flipY);
        Fwd::VideoSourceNode node;
        node.SetEndTime(100000);
        node.SetImage(picture.Get());
        node.m_formatConversion = c.m_conversion;
        node.m_flipX = c.m_flipX;
        node.m_flipY = c.m_flipY;
        node.UpdateSource(m_context.get(), nullptr);
        // The first case has neither a flip nor a conversion and still gets a copy, because the
        // static image flag is left at its default.
        EXPECT_FALSE(node.IsImageUsedDirectly());
        node.RunChain(m_context.get());
        D3D11::RenderTarget* result = node.GetChainResult();
        ASSERT_NE(result, nullptr);
        EXPECT_EQ(result->GetFormat(), c.m_format);
        EXPECT_EQ(result->GetWidth(), 4u);
        EXPECT_EQ(result->GetHeight(), 2u);
        // Expected colour in the 0 to 1 range. With both flips the source texel is (3, 1), which
        // gives 120/255, 100/255 and 200/255; the 8-bit branch scales these back by 255.
        const float want[3] = {40.0f * float(c.m_readX) / 255.0f, 100.0f * float(c.m_readY) / 255.0f, 200.0f / 255.0f};
        // Half-float texels need their own decoding, while First reads 8-bit pixels. Both branches
        // allow an error of one 8-bit step.
        if (c.m_format == Gpu::FORMAT_R16G16B16A16_FLOAT) {
            const auto texels =
                    HalfFloatTexels(ReadTexture(m_device->GetDevice(), Context(), result->GetTexture()->GetTexture()));
            for (int i = 0; i < 3; ++i) EXPECT_NEAR(texels[0][size_t(i)], want[i], 1.0f / 255.0f) << i;
        } else {
            const Rgba p = First(result);
            EXPECT_NEAR(p.r, want[0] * 255.0f, 1);
            EXPECT_NEAR(p.g, want[1] * 255.0f, 1);
            EXPECT_NEAR(p.b, want[2] * 255.0f, 1);
        }
        // The result belongs to the node's chain, so it is not unlocked here; the release gives it
        // back and clears the pointer.
        node.ReleaseFrameResources();
        EXPECT_EQ(node.GetChainResult(), nullptr);
    }
    EXPECT_EQ(CountLent(Cache()), lent);
}

TEST_F(VideoSourceNodesGpuTest, ANewImageReachesTheNextRun)
{
    Ref<D3D11::Texture> red = Flat(255, 0, 0), blue = Flat(0, 0, 255);
    Fwd::VideoSourceNode node;
    node.SetEndTime(100000);
    // Red comes back as the third image, so a node that kept either earlier picture would fail.
    // The chain runs again without a release in between, and one release after the loop is enough.
    for (D3D11::Texture* image : {red.Get(), blue.Get(), red.Get()}) {
        node.SetImage(image);
        node.UpdateSource(m_context.get(), nullptr);
        node.RunChain(m_context.get());
        ASSERT_NE(node.GetChainResult(), nullptr);
        const Rgba got = First(node.GetChainResult());
        // Red has 255 in this channel and blue has 0, so one comparison covers both: for blue,
        // each side is false.
        EXPECT_EQ(got.r > 128, image == red.Get()) << got;
    }
    node.ReleaseFrameResources();
}

TEST_F(VideoSourceNodesGpuTest, AStaticImageWithNothingBelowIsReadWithoutACopy)
{
    Ref<D3D11::Texture> picture = Picture();
    Fwd::VideoSourceNode node;
    node.SetEndTime(100000);
    node.SetImage(picture.Get());
    node.m_staticImage = 1;
    // The choice between reading directly and copying is made in UpdateSource, so each change
    // below is followed by another call before the answer is checked.
    node.UpdateSource(m_context.get(), nullptr);
    EXPECT_TRUE(node.IsImageUsedDirectly());
    EXPECT_EQ(node.GetOutputTexture(), picture.Get());
    // A flip, a conversion or a child needs the chain's copy.
    node.m_flipY = 1;
    node.UpdateSource(m_context.get(), nullptr);
    EXPECT_FALSE(node.IsImageUsedDirectly());
    // The flip is undone first, so that the child alone is the reason for the copy in the next
    // check.
    node.m_flipY = 0;
    Fwd::VideoNullNode child;
    node.AddChild(&child);
    node.UpdateSource(m_context.get(), nullptr);
    EXPECT_FALSE(node.IsImageUsedDirectly());
    // The child is declared after the node and so is destroyed first; unlinking it here keeps the
    // node from outliving a child it still lists.
    node.RemoveChild(&child);
}

TEST_F(VideoSourceNodesGpuTest, TheMultiplexSourceCopiesTheLinkItsIndexSelectsOrAnEmptyImage)
{
    Ref<D3D11::Texture> red = Flat(255, 0, 0), green = Flat(0, 255, 0, 8);
    Fwd::ImagePlaneNode first, second;
    first.SetOwnTexture(red.Get());
    second.SetOwnTexture(green.Get());
    first.SetEndTime(100000);
    second.SetEndTime(100000);
    Fwd::VideoMultiplexSourceNode multiplex;
    multiplex.SetEndTime(100000);
    // The order of the links sets their index: the 2 x 2 red image is 0 and the 8 x 8 green one is
    // 1.
    multiplex.m_sources.AddLink(&first);
    multiplex.m_sources.AddLink(&second);
    const int lent = CountLent(Cache());
    struct Case {
        float m_index;
        uint32_t m_side;
        Rgba m_colour;
    };
    // The index drops its fraction, so 1.9 selects link 1. A negative index selects link 0, but
    // one past the end is not clamped: 2.0 with two links gives a transparent black image 4 texels
    // wide.
    const Case kCases[] = {{1.9f, 8, {0, 255, 0, 255}}, {-3.0f, 2, {255, 0, 0, 255}}, {2.0f, 4, {0, 0, 0, 0}}};
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.m_index);
        multiplex.m_sourceIndex.SetValue(c.m_index);
        multiplex.RunChain(m_context.get());
        D3D11::RenderTarget* result = multiplex.GetChainResult();
        ASSERT_NE(result, nullptr);
        EXPECT_EQ(result->GetWidth(), c.m_side);
        EXPECT_TRUE(NearBy(First(result), c.m_colour, 1)) << First(result);
    }
    multiplex.ReleaseFrameResources();
    EXPECT_EQ(CountLent(Cache()), lent);
}

TEST_F(VideoSourceNodesGpuTest, TheRenderedVideoSourceRunsAfterThePassItsSourceTypeReadsOncePerFrame)
{
    struct Case {
        uint8_t m_sourceType;
        std::vector<int32_t> m_passes;
        int32_t m_after; // the pass the job follows; 99: none
    };
    // All-rendered follows pass 1 and gets no job when that pass is absent. Solid geometry follows
    // pass -5 if the frame has it and otherwise pass 0.
    const Case kCases[] = {
            {Fwd::VideoRenderSourceNode::kAllRendered, {-5, 0, 1}, 1},
            {Fwd::VideoRenderSourceNode::kSolidGeometry, {-5, 0, 1}, -5},
            {Fwd::VideoRenderSourceNode::kSolidGeometry, {0, 1}, 0},
            {Fwd::VideoRenderSourceNode::kAllRendered, {0}, 99},
    };
    const float background[4] = {0, 0, 0, 1};
    for (const Case& c : kCases) {
        SCOPED_TRACE(testing::Message() << "source type " << int(c.m_sourceType) << ", " << c.m_passes.size()
                                        << " passes");
        BeginFrame(c.m_passes, background);
        Fwd::VideoRenderSourceNode source;
        source.m_sourceType = c.m_sourceType;
        // Reached by the scene walk and by the processing pass: one job.
        source.UpdateSource(m_context.get(), m_manager);
        source.UpdateSource(m_context.get(), m_manager);
        for (int32_t type : {-5, 0, 1}) {
            // A null pass counts as having no job. With 99 as the expected pass, none of the three
            // types matches, so each must have zero.
            Fwd::RenderPass* pass = m_manager->GetRenderPass(type);
            const int32_t jobs = pass ? int32_t(pass->m_postJobs.GetCount()) : 0;
            EXPECT_EQ(jobs, type == c.m_after ? 1 : 0) << type;
        }
        EXPECT_EQ(source.GetRootSource(), &source);
        // The frame is reset while the source is still alive, since the source is destroyed at the
        // end of this iteration.
        m_manager->ResetFrame();
    }
}

TEST_F(VideoSourceNodesGpuTest, TheFrameBufferShowsTheLiveInputAtAPeriodStartAndHoldsTheFrameAfterIt)
{
    Fwd::VideoFrameBufferNode buffer;
    // The value acts as a period in seconds: the steps below start a new period at 0 and at 0.5.
    buffer.m_frameGrabRate.SetValue(0.5f);
    const int lent = CountLent(Cache());
    struct Step {
        float m_time;
        Rgba m_input;
        Rgba m_shown;
    };
    const Step kSteps[] = {
            {0.0f, {255, 0, 0, 255}, {255, 0, 0, 255}},           // a period starts: live
            {1.0f / 60, {0, 255, 0, 255}, {0, 255, 0, 255}},      // grabbed
            {2.0f / 60, {0, 0, 255, 255}, {0, 255, 0, 255}},      // held
            {29.0f / 60, {255, 255, 0, 255}, {0, 255, 0, 255}},   // held
            {0.5f, {0, 255, 255, 255}, {0, 255, 255, 255}},       // the next period: live
            {31.0f / 60, {255, 0, 255, 255}, {255, 0, 255, 255}}, // grabbed again
            {32.0f / 60, {0, 0, 0, 255}, {255, 0, 255, 255}},
    };
    for (const Step& step : kSteps) {
        SCOPED_TRACE(step.m_time);
        // The node takes its time from the context, so the steps can jump from 2/60 to 29/60
        // without running the frames between.
        m_context->m_time = step.m_time;
        D3D11::RenderTarget* input =
                FlatTarget(step.m_input.r / 255.0f, step.m_input.g / 255.0f, step.m_input.b / 255.0f);
        D3D11::RenderTarget* output = nullptr;
        buffer.ProcessImage(m_context.get(), output, input);
        ASSERT_NE(output, nullptr);
        // Even a live frame is a copy, so input and output are two separate borrowed targets and
        // both are unlocked below.
        EXPECT_NE(output, input);
        EXPECT_TRUE(NearBy(First(output), step.m_shown, 1)) << First(output);
        Cache().UnlockRenderTarget(output);
        Cache().UnlockRenderTarget(input);
    }
    // The held frame stays lent between steps, so it must be released before the lent targets are
    // counted again.
    buffer.ReleaseFrameResources();
    EXPECT_EQ(buffer.GetHeldFrame(), nullptr);
    EXPECT_EQ(CountLent(Cache()), lent);
}

TEST_F(VideoSourceNodesGpuTest, TheNullNodeCopiesItsInputAndPassesNothingWithout)
{
    Fwd::VideoNullNode null;
    D3D11::RenderTarget* input = FlatTarget(0.2f, 0.4f, 0.6f);
    D3D11::RenderTarget* output = nullptr;
    null.ProcessImage(m_context.get(), output, input);
    ASSERT_NE(output, nullptr);
    EXPECT_NE(output, input);
    EXPECT_EQ(output->GetFormat(), input->GetFormat());
    // The clear colour in 8 bits: 0.2, 0.4 and 0.6 times 255 are 51, 102 and 153.
    EXPECT_TRUE(NearBy(First(output), {51, 102, 153, 255}, 1)) << First(output);
    Cache().UnlockRenderTarget(output);
    Cache().UnlockRenderTarget(input);
    // Both targets have been given back. The output must be null before the call, or the old
    // pointer would remain and hide that the node sets nothing.
    output = input = nullptr;
    null.ProcessImage(m_context.get(), output, nullptr);
    EXPECT_EQ(output, nullptr);
}

TEST_F(VideoSourceNodesGpuTest, TheImageFileLoaderReadsItsPictureFromTheDiskAgainOnAPathChangeOrAForcedReload)
{
    TempFolder folder;
    // Two 2 x 2 RGBA pictures as uncompressed TGA files (type 2, 32 bits, top-left origin).
    auto writeTga = [&](const std::string& name, uint8_t r, uint8_t g, uint8_t b) {
        // The header is 18 bytes, zero except for the fields set below. Width and height are
        // 16-bit little-endian values, so setting the low bytes at 12 and 14 is enough for a size
        // of 2.
        std::string bytes(18, '\0');
        bytes[2] = 2;
        bytes[12] = 2;
        bytes[14] = 2;
        bytes[16] = 32;
        // 0x20 marks the top-left origin and the low 8 is the number of alpha bits.
        bytes[17] = 0x28;
        // TGA stores a pixel as blue, green, red, alpha, hence the reversed order.
        for (int i = 0; i < 4; ++i) bytes += std::string{char(b), char(g), char(r), char(255)};
        folder.Write(name, bytes);
        return folder.Disk(name);
    };
    const std::string orange = writeTga("orange.tga", 250, 120, 10), teal = writeTga("teal.tga", 10, 130, 140);
    Fwd::ImageFileLoaderNode loader;
    loader.m_fileName = orange;
    // The file is read here and not in RunChain: the texture is checked before the chain has run.
    loader.UpdateSource(nullptr, 0.0f);
    ASSERT_NE(loader.GetLoadedTexture(), nullptr);
    D3D11::Texture* first = loader.GetLoadedTexture();
    loader.RunChain(m_context.get());
    // Unchanged path, no rise: nothing is read again.
    loader.UpdateSource(nullptr, 0.0f);
    EXPECT_EQ(loader.GetLoadedTexture(), first);
    // A rise of "Force Reload" reads the file again, once per rise.
    loader.m_forceReload.SetValue(1.0f);
    loader.UpdateSource(nullptr, 0.0f);
    D3D11::Texture* reloaded = loader.GetLoadedTexture();
    // The first texture is still held as the previous one, so the new texture cannot have been
    // given the same address.
    EXPECT_NE(reloaded, first);
    EXPECT_EQ(loader.GetPreviousTexture(), first);
    loader.UpdateSource(nullptr, 0.0f);
    EXPECT_EQ(loader.GetLoadedTexture(), reloaded);
    // A new path is read; the path before is remembered.
    loader.m_fileName = teal;
    // The reload value is still 1 and does not rise again, so the path change alone causes this
    // read.
    loader.UpdateSource(nullptr, 0.0f);
    EXPECT_EQ(loader.GetLastLoadedPath(), teal);
    EXPECT_EQ(loader.GetPathBefore(), orange);
    D3D11::RenderTarget* colour = nullptr;
    // The loader makes its own image, so it is given no input.
    loader.ProcessImage(m_context.get(), colour, nullptr);
    ASSERT_NE(colour, nullptr);
    EXPECT_TRUE(NearBy(First(colour), {10, 130, 140, 255}, 1)) << First(colour);
    Cache().UnlockRenderTarget(colour);
    // A missing file leaves no picture and no output.
    loader.m_fileName = folder.Disk("missing.tga");
    // The changed path triggers a new attempt, and its failure clears the teal picture instead of
    // leaving it in use.
    loader.UpdateSource(nullptr, 0.0f);
    EXPECT_EQ(loader.GetLoadedTexture(), nullptr);
    colour = nullptr;
    loader.ProcessImage(m_context.get(), colour, nullptr);
    EXPECT_EQ(colour, nullptr);
}

} // namespace
