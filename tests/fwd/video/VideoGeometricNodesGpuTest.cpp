// The run-time nodes of "Resize" and "Composite Sources" on the headless
// device: the size and rectangle Resize draws, and how Composite Sources
// combines the chain's image with its linked images in each mode.
#include "FwdTestSupport.h"

#include "d3d11/RenderTarget.h"
#include "d3d11/Texture.h"
#include "fwd/video/VideoCompositeNode.h"
#include "fwd/video/VideoResizeNode.h"

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <vector>

using namespace TessTest;

namespace {

// A video node whose output is a borrowed target filled with its colour;
// it keeps a copy for readers once asked.
class GeometricSourceNode : public Fwd::VideoProcessingBaseNode {
public:
    GeometricSourceNode(std::array<float, 4> colour, Gpu::Format format = Gpu::FORMAT_R8G8B8A8_UNORM)
        : m_colour(colour), m_format(format)
    {
        m_endTime = 1000;
        m_outputRequested = 1;
    }
    void ProcessImage(Fwd::RenderContext*, D3D11::RenderTarget*& out, D3D11::RenderTarget*) override
    {
        out = D3D11::RenderDevice::GetInstance()->GetRenderTargetCache()->GetRenderTarget(8, 4, m_format, 1);
        out->Clear(m_colour[0], m_colour[1], m_colour[2], m_colour[3]);
    }
    std::array<float, 4> m_colour;
    Gpu::Format m_format;
};

class VideoGeometricNodesGpuTest : public FwdGpuFixture {
protected:
    D3D11::RenderTargetCache& Cache() { return *m_device->GetRenderTargetCache(); }

    // Runs the node on the image; the output (the caller gives it back).
    D3D11::RenderTarget* Run(Fwd::VideoProcessingBaseNode& node, D3D11::RenderTarget* input)
    {
        D3D11::RenderTarget* out = nullptr;
        node.ProcessImage(m_context.get(), out, input);
        return out;
    }
    // A source's chain run once, so that it keeps its image.
    void Produce(GeometricSourceNode& source)
    {
        D3D11::RenderTarget* colour = nullptr;
        D3D11::RenderTarget* second = nullptr;
        source.SetRootSource(&source);
        source.Process(m_context.get(), colour, second, nullptr, nullptr);
        if (colour) Cache().UnlockRenderTarget(colour);
    }
    D3D11::RenderTarget* Filled(uint32_t width, uint32_t height, std::array<float, 4> colour,
                                Gpu::Format format = Gpu::FORMAT_R8G8B8A8_UNORM)
    {
        D3D11::RenderTarget* target = Cache().GetRenderTarget(int32_t(width), int32_t(height), format, 1);
        target->Clear(colour[0], colour[1], colour[2], colour[3]);
        return target;
    }
};

TEST_F(VideoGeometricNodesGpuTest, ResizeDrawsTheClampedSizeFromTheSourceRectangle)
{
    const int lent = CountLent(Cache());
    // Left half red, right half green, 16 x 8.
    D3D11::RenderTarget* input = Filled(16, 8, {1, 0, 0, 1});
    {
        D3D11::RenderTarget* green = Filled(8, 8, {0, 1, 0, 1});
        Context()->CopySubresourceRegion(input->GetTexture()->GetTexture(), 0, 8, 0, 0,
                                         green->GetTexture()->GetTexture(), 0, nullptr);
        Cache().UnlockRenderTarget(green);
    }
    struct Case {
        int32_t width, height;
        std::array<int32_t, 4> source;
        uint32_t drawnWidth, drawnHeight;
        Rgba left, right;
    };
    const Case cases[] = {
        // The document's all-zero defaults: 4 x 4 from an empty rectangle
        // (its corner texel).
        {0, 0, {0, 0, 0, 0}, 4, 4, {255, 0, 0, 255}, {255, 0, 0, 255}},
        // The right half only, onto 8 x 4.
        {8, 4, {8, 0, 16, 8}, 8, 4, {0, 255, 0, 255}, {0, 255, 0, 255}},
        // The whole image, squeezed: the halves stay halves.
        {8, 4, {0, 0, 16, 8}, 8, 4, {255, 0, 0, 255}, {0, 255, 0, 255}},
        // Too large and too small sides.
        {10000, 2, {0, 0, 16, 8}, 8192, 4, {255, 0, 0, 255}, {0, 255, 0, 255}},
    };
    for (const Case& c : cases) {
        Fwd::VideoResizeNode resize;
        resize.m_outputWidth = c.width;
        resize.m_outputHeight = c.height;
        std::copy(c.source.begin(), c.source.end(), resize.m_sourceRect);
        D3D11::RenderTarget* out = Run(resize, input);
        ASSERT_NE(out, nullptr);
        EXPECT_EQ(out->GetWidth(), c.drawnWidth);
        EXPECT_EQ(out->GetHeight(), c.drawnHeight);
        EXPECT_EQ(out->GetFormat(), Gpu::FORMAT_R8G8B8A8_UNORM);
        const std::vector<Rgba> pixels = ReadPixels(out);
        const Rgba left = Pixel(pixels, 0, 1, c.drawnWidth), right = Pixel(pixels, c.drawnWidth - 1, 1, c.drawnWidth);
        EXPECT_PRED2(Near, left, c.left) << c.width << " x " << c.height << " " << left;
        EXPECT_PRED2(Near, right, c.right) << c.width << " x " << c.height << " " << right;
        Cache().UnlockRenderTarget(out);
    }
    Cache().UnlockRenderTarget(input);
    EXPECT_EQ(CountLent(Cache()), lent);
}

TEST_F(VideoGeometricNodesGpuTest, CompositeSourcesCombinesTheLinkedImagesByItsMode)
{
    GeometricSourceNode red({1, 0, 0, 1}), green({0, 1, 0, 0.5f}), blue({0, 0, 1, 1});
    for (GeometricSourceNode* source : {&red, &green, &blue}) Produce(*source);
    D3D11::RenderTarget* input = Filled(8, 4, {0.25f, 0.25f, 0.25f, 1});
    const int lent = CountLent(Cache());

    struct Case {
        const char* what;
        std::vector<GeometricSourceNode*> sources;
        int32_t blendMode, useAlpha, copyToAlpha;
        float amount;
        Rgba expected;
    };
    const Case cases[] = {
        // Only the first source, as alpha (its red).
        {"copy to alpha", {&red, &green, &blue}, 5, 1, 1, 1.0f, {64, 64, 64, 255}},
        // Every composite starts from the input: the second source decides
        // (green's alpha 0.5 weighs it, the weight becomes the alpha).
        {"composite", {&red, &green}, 0, 1, 0, 1.0f, {32, 160, 32, 191}},
        // Without the alpha the plain weight; at 0 the input itself.
        {"composite at 0", {&blue}, 0, 0, 0, 0.0f, {64, 64, 64, 255}},
        // Add: both sources onto the copied input, in order.
        {"add", {&red, &blue}, 2, 1, 0, 1.0f, {255, 64, 255, 255}},
        // Multiply (formula 5) twice: red then blue leaves nothing.
        {"multiply", {&red, &blue}, 4, 1, 0, 1.0f, {0, 0, 0, 255}},
        // Screen (formula 8) of red: 1 - (1 - s)(1 - b).
        {"screen", {&red}, 7, 1, 0, 1.0f, {255, 64, 64, 255}},
    };
    for (const Case& c : cases) {
        Fwd::VideoCompositeNode composite;
        for (GeometricSourceNode* source : c.sources) composite.m_compositeSource.AddLink(source);
        composite.m_blendMode = c.blendMode;
        composite.m_useAlphaChannel = c.useAlpha;
        composite.m_copyToAlphaChannel = c.copyToAlpha;
        composite.m_blendAmount.SetDefaultValue(c.amount);
        composite.m_blendAmount.Evaluate(0.0f);
        D3D11::RenderTarget* out = Run(composite, input);
        ASSERT_NE(out, nullptr) << c.what;
        EXPECT_NE(out, input) << c.what;
        EXPECT_EQ(out->GetFormat(), Gpu::FORMAT_R8G8B8A8_UNORM) << c.what;
        const Rgba pixel = Pixel(ReadPixels(out), 3, 2, 8);
        EXPECT_PRED2(Near, pixel, c.expected) << c.what << " " << pixel;
        Cache().UnlockRenderTarget(out);
        EXPECT_EQ(CountLent(Cache()), lent) << c.what; // BlendWithMode gave back what it replaced
    }

    // No source yielding an image: the chain's image passes on.
    GeometricSourceNode silent({1, 1, 1, 1});
    Fwd::VideoCompositeNode composite;
    composite.m_compositeSource.AddLink(&silent);
    silent.ReleaseFrameResources();
    EXPECT_EQ(Run(composite, input), nullptr);

    // A floating-point chain image still gives an 8-bit output.
    D3D11::RenderTarget* wide = Filled(8, 4, {0.5f, 0.5f, 0.5f, 1}, Gpu::FORMAT_R16G16B16A16_FLOAT);
    Fwd::VideoCompositeNode floating;
    floating.m_compositeSource.AddLink(&red);
    D3D11::RenderTarget* out = Run(floating, wide);
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(out->GetFormat(), Gpu::FORMAT_R8G8B8A8_UNORM);
    Cache().UnlockRenderTarget(out);
    Cache().UnlockRenderTarget(wide);
    Cache().UnlockRenderTarget(input);
    for (GeometricSourceNode* source : {&red, &green, &blue}) source->ReleaseFrameResources();
}

} // namespace
