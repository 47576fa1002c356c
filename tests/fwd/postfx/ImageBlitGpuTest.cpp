// "ImageBlit" over a float image against the CPU: the linked image read
// bilinearly, stretched over the whole buffer (a 3 x 2 image over a 12 x 8
// buffer), mixed by each of the ten blend modes with one weight for all
// four channels (the blend amount, times the image's alpha with "Use Image
// Alpha"); without a linked image the image reads as transparent black; a
// multisampled buffer stays multisampled with every sample blended.
#include "PostEffectTestSupport.h"

#include "ImageWarpTestSupport.h"
#include "fwd/postfx/ImageBlitPostProcess.h"
#include "support/ImageWarpReference.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

using namespace TessTest;
namespace BlitRef = TessTest::WarpReference;

namespace {

constexpr uint32_t kBlitW = 12, kBlitH = 8;

// The buffer: colours in 0..1 with alpha varying too.
BlitRef::Image BlitInput()
{
    return BlitRef::MakeImage(int(kBlitW), int(kBlitH), [](int x, int y) {
        return BlitRef::Texel{0.1f + 0.07f * float(x), 0.9f - 0.1f * float(y), 0.5f, 0.3f + 0.05f * float(x)};
    });
}

// The image: opaque, half transparent and fully transparent texels.
BlitRef::Image BlitImage()
{
    return BlitRef::MakeImage(3, 2, [](int x, int y) {
        return BlitRef::Texel{0.2f + 0.3f * float(x), 0.8f - 0.5f * float(y), 0.6f, x == 0 ? 1.0f : (x == 1 ? 0.5f : 0.0f)};
    });
}

// The CPU expectation of every texel.
std::vector<PostTexel> BlitExpected(const BlitRef::Image& input, const BlitRef::Image* image, float amount,
                                    bool useAlpha, int colourMode, int alphaMode)
{
    std::vector<PostTexel> out;
    for (int y = 0; y < input.height; ++y)
        for (int x = 0; x < input.width; ++x) {
            const float u = (float(x) + 0.5f) / float(input.width), v = (float(y) + 0.5f) / float(input.height);
            const BlitRef::Texel r =
                image ? BlitRef::Sample(*image, u, v, BlitRef::Address::Clamp) : BlitRef::Texel{0, 0, 0, 0};
            const float weight = amount * (useAlpha ? r[3] : 1.0f);
            PostTexel texel = BlitRef::Blend(input.At(x, y), r, weight, colourMode, alphaMode);
            // "Solid" with the image's alpha fades from the input to the
            // solid result by that alpha.
            for (size_t c = 0; c < 4 && useAlpha; ++c)
                if ((c == 3 ? alphaMode : colourMode) == 0)
                    texel[c] = std::max(0.0f, input.At(x, y)[c] + r[3] * (amount * r[c] - input.At(x, y)[c]));
            out.push_back(texel);
        }
    return out;
}

class ImageBlitGpuTest : public PostEffectGpuFixture {
protected:
    // An image node showing the texels (3 x 2); it lives in the test's
    // scope, so it goes before the device.
    static std::unique_ptr<WarpImageSource> Source(const BlitRef::Image& image)
    {
        auto source = std::make_unique<WarpImageSource>();
        EXPECT_TRUE(source->Fill(image.width, image.height, image.texels));
        return source;
    }
    void Expect(const std::vector<PostTexel>& actual, const std::vector<PostTexel>& expected, const std::string& what)
    {
        ASSERT_EQ(actual.size(), expected.size()) << what;
        int wrong = 0;
        for (size_t i = 0; i < actual.size(); ++i)
            for (size_t c = 0; c < 4; ++c)
                if (std::fabs(actual[i][c] - expected[i][c]) > 1e-3f && ++wrong <= 4)
                    ADD_FAILURE() << what << ": texel " << i << " channel " << c << " is " << actual[i][c]
                                  << ", not " << expected[i][c];
    }
};

TEST_F(ImageBlitGpuTest, BlendModesWithAndWithoutTheImagesAlpha)
{
    const BlitRef::Image input = BlitInput(), image = BlitImage();
    const std::unique_ptr<WarpImageSource> source = Source(image);
    for (int useAlpha = 0; useAlpha <= 1; ++useAlpha)
        for (int mode = 0; mode <= 9; ++mode) {
            Fwd::ImageBlitPostProcess node;
            node.m_image.AddLink(source.get());
            node.m_useAlpha = useAlpha;
            node.m_blendAmount.SetValue(0.75f);
            node.m_blendModeColour = mode;
            node.m_blendModeAlpha = 9 - mode;
            const std::string what = "mode " + std::to_string(mode) + (useAlpha ? " with alpha" : "");
            Expect(RunFloat(node, input.texels, kBlitW, kBlitH),
                   BlitExpected(input, &image, 0.75f, useAlpha != 0, mode, 9 - mode), what);
        }
}

TEST_F(ImageBlitGpuTest, TransparentImageLeavesTheBufferWithAlphaOn)
{
    // A transparent image weighs 0 with its alpha: every mode keeps the
    // buffer, "Solid" (mode 0) too, whatever the colour and alpha modes.
    const BlitRef::Image input = BlitInput();
    const BlitRef::Image clear =
        BlitRef::MakeImage(3, 2, [](int, int) { return BlitRef::Texel{0.9f, 0.1f, 0.4f, 0.0f}; });
    const std::unique_ptr<WarpImageSource> source = Source(clear);
    for (int mode = 0; mode <= 9; ++mode) {
        Fwd::ImageBlitPostProcess node;
        node.m_image.AddLink(source.get());
        node.m_useAlpha = 1;
        node.m_blendModeColour = mode;
        node.m_blendModeAlpha = (mode + 5) % 10;
        Expect(RunFloat(node, input.texels, kBlitW, kBlitH), input.texels,
               "modes " + std::to_string(mode) + ", " + std::to_string((mode + 5) % 10));
    }
}

TEST_F(ImageBlitGpuTest, WithoutAnImageTheImageIsTransparentBlack)
{
    const BlitRef::Image input = BlitInput();
    struct Case {
        int mode;
        std::vector<PostTexel> expected;
    } cases[] = {
        // Blend with weight 1: transparent black.
        {1, std::vector<PostTexel>(input.texels.size(), PostTexel{0, 0, 0, 0})},
        // Add: the input.
        {2, input.texels},
    };
    for (const Case& c : cases) {
        Fwd::ImageBlitPostProcess node;
        node.m_blendModeColour = c.mode;
        node.m_blendModeAlpha = c.mode;
        Expect(RunFloat(node, input.texels, kBlitW, kBlitH), c.expected, "mode " + std::to_string(c.mode));
    }
}

TEST_F(ImageBlitGpuTest, MultisampledBufferStaysMultisampled)
{
    const BlitRef::Image input = BlitInput(), image = BlitImage();
    const std::unique_ptr<WarpImageSource> source = Source(image);
    Fwd::ImageBlitPostProcess node;
    node.m_image.AddLink(source.get());
    node.m_useAlpha = 1;
    node.m_blendModeColour = 2;
    node.m_blendModeAlpha = 1;
    // Every sample holds the pixel's texel; each is blended with its own,
    // so the resolved output is the single-sample result.
    Expect(RunFloatSamples(node, input.texels, kBlitW, kBlitH, 4), BlitExpected(input, &image, 1.0f, true, 2, 1),
           "4 samples");
}

} // namespace
