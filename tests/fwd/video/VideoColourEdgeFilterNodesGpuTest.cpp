// The colour, key, edge and fill filter nodes run on the headless device:
// each node's image is the one its operations give when called with the
// node's values (Canny's suppressed edges, not its gradient; six blurs of
// which the fourth and sixth are compared; edges built at the node's
// threshold and scale 50), the palette of Recolour comes from its link
// before its resource, Key Colour Mask keys both images of a pair, and
// every intermediate goes back to the cache.
#include "FwdTestSupport.h"

#include "d3d11/RenderTarget.h"
#include "d3d11/Texture.h"
#include "fwd/video/VideoColourFilterNodes.h"
#include "fwd/video/VideoEdgeFilterNodes.h"
#include "fwd/familybase/VisionProcessingUtils.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace TessTest;

namespace {

// An image of 384 pixels, with unequal sides so that swapped width and height would show.
constexpr uint32_t kColourEdgeW = 24, kColourEdgeH = 16;

// A picture with edges: a bright rectangle and a diagonal band over a ramp.
std::vector<uint8_t> ColourEdgePicture()
{
    std::vector<uint8_t> bytes(size_t(kColourEdgeW) * kColourEdgeH * 4);
    for (uint32_t y = 0; y < kColourEdgeH; ++y)
        for (uint32_t x = 0; x < kColourEdgeW; ++x) {
            uint8_t* p = &bytes[(size_t(y) * kColourEdgeW + x) * 4];
            // The box covers x 5 to 11 and y 4 to 10. Off the band its green runs from 64 to 100,
            // so it is close to the tests' key colour (230, 40, 60) without equalling it.
            const bool box = x >= 5 && x < 12 && y >= 4 && y < 11;
            // Two-pixel diagonals repeating every nine pixels, which cross the box as well and
            // change only green.
            const bool band = (x + y) % 9 < 2;
            // The ramps stay within a byte: red reaches 20 + 23 * 4 = 112 and green 40 + 15 * 6 =
            // 130.
            p[0] = uint8_t(box ? 230 : 20 + x * 4);
            p[1] = uint8_t(band ? 200 : 40 + y * 6);
            p[2] = uint8_t(box ? 60 : 120);
            p[3] = 255;
        }
    return bytes;
}

// Lends every test the same input target and a separate set of image operations. A test runs a
// node through Run, makes the expected image by calling the operations directly through Take, and
// compares the pixels. Both helpers give their target back, so the cache's count of lent targets
// can be compared before and after.
class ColourEdgeFilterNodesGpuTest : public FwdGpuFixture {
protected:
    void SetUp() override
    {
        FwdGpuFixture::SetUp();
        m_picture = MakeTexture(kColourEdgeW, kColourEdgeH, ColourEdgePicture());
        // The chain's input is a cache target, as a source hands it on.
        m_input = Cache().GetRenderTarget(kColourEdgeW, kColourEdgeH, Gpu::FORMAT_R8G8B8A8_UNORM, 1);
        Context()->CopyResource(m_input->GetTexture()->GetTexture(), m_picture->GetTexture());
    }
    void TearDown() override
    {
        // The input goes back while the cache still exists, and the picture and the operations are
        // dropped before the base tear-down.
        Cache().UnlockRenderTarget(m_input);
        m_picture.Reset();
        m_utils.reset();
        FwdGpuFixture::TearDown();
    }
    D3D11::RenderTargetCache& Cache() { return *m_device->GetRenderTargetCache(); }

    // The node's output on the input; the pixels, the target given back.
    std::vector<Rgba> Run(Fwd::VideoProcessingBaseNode& node, bool* produced = nullptr)
    {
        D3D11::RenderTarget* out = nullptr;
        node.ProcessImage(m_context.get(), out, m_input);
        // A null output is how a node says it made no image; the caller then gets an empty vector
        // and must look at this flag to tell why.
        if (produced) *produced = out != nullptr;
        if (!out) return {};
        std::vector<Rgba> pixels = ReadPixels(out);
        // A node may hand its input back as the output. That target belongs to the fixture, which
        // unlocks it in TearDown, so it must not be unlocked here too.
        if (out != m_input) Cache().UnlockRenderTarget(out);
        return pixels;
    }
    // The pixels of a borrowed target, given back.
    std::vector<Rgba> Take(D3D11::RenderTarget* target)
    {
        if (!target) return {};
        // The pixels are copied out first, because the cache may lend the target again as soon as
        // it is unlocked.
        std::vector<Rgba> pixels = ReadPixels(target);
        Cache().UnlockRenderTarget(target);
        return pixels;
    }
    D3D11::Texture* In() { return m_input->GetTexture(); }

    std::unique_ptr<Fwd::VisionProcessingUtils> m_utils = std::make_unique<Fwd::VisionProcessingUtils>();
    Ref<D3D11::Texture> m_picture;
    D3D11::RenderTarget* m_input = nullptr;
};

TEST_F(ColourEdgeFilterNodesGpuTest, EachNodeGivesWhatItsOperationsGiveWithItsValues)
{
    // The simple node keeps its default mode; the others select theirs below. Values left unset
    // here are checked too: the expected calls spell out the defaults, such as 0.05 and 10 for
    // Sobel.
    Fwd::VideoEdgeDetectNode simple, sobel, canny, unknown;
    simple.m_width = 2;
    simple.m_threshold.SetValue(0.02f);
    sobel.m_mode = 1;
    canny.m_mode = 2;
    unknown.m_mode = 3;
    Fwd::VideoExtractDetailNode detail;
    // Each level stands for two blurs, so three levels make six.
    detail.m_blurLevels = 3;
    detail.m_differenceScale.SetValue(4.0f);
    Fwd::VideoFloodFillNode fill;
    fill.m_area = 5;
    fill.m_edgeThreshold.SetValue(0.2f);
    Fwd::VideoRaycastFillNode raycast;
    Fwd::VideoColourKeyNode key;
    const float keyColour[4] = {230 / 255.0f, 40 / 255.0f, 60 / 255.0f, 1}, replacement[4] = {0, 0, 1, 1};
    std::copy(keyColour, keyColour + 4, key.m_keyColour);
    std::copy(replacement, replacement + 4, key.m_replacementColour);
    key.m_threshold.SetValue(0.3f);
    key.m_falloff.SetValue(4.0f);
    Fwd::VideoHistogramNormaliseNode histogram;
    // A quarter of the byte range is 63.75, and the expected call takes 64 as its lowest level.
    histogram.m_minLevel.SetValue(0.25f);
    Fwd::VideoCalculateEdgeDensityNode density;
    density.m_areaScale.SetValue(2.0f);
    Fwd::VideoRaymarchLightingNode lighting;
    lighting.m_depthScale.SetValue(0.3f);

    Fwd::VisionProcessingUtils& u = *m_utils;
    Fwd::RenderContext* c = m_context.get();
    // The expected image is a function so that it is made only after the node has run. The
    // functions capture the test's locals by reference and are valid only inside this test.
    struct Case {
        const char* name;
        Fwd::VideoProcessingBaseNode* node;
        std::function<std::vector<Rgba>()> expected;
    } cases[] = {
            {"simple edges", &simple, [&] { return Take(u.EdgeDetect(In(), c, 2, 0.02f, 10.0f, 1.0f)); }},
            {"Sobel edges", &sobel, [&] { return Take(u.EdgeDetectSobel(In(), c, 0.05f, 10.0f, 1.0f)); }},
            {"Canny edges", &canny,
             [&] {
                 // The gradient is an intermediate here: it stays lent until the suppression has
                 // read it, then goes back by hand because Take only unlocks the final image.
                 D3D11::RenderTarget* g = u.EdgeDetectSobelXY(In(), c, 0.05f, 10.0f);
                 std::vector<Rgba> out = Take(u.NonMaximalSupressEdges(g->GetTexture(), In(), c, 0.05f, 10.0f, 1.0f));
                 Cache().UnlockRenderTarget(g);
                 return out;
             }},
            {"detail of three levels", &detail,
             [&] {
                 // Blurs 4 and 6 of the input compared.
                 std::vector<D3D11::RenderTarget*> blurs;
                 D3D11::Texture* from = In();
                 for (int i = 0; i < 6; ++i) {
                     // Each blur reads the one before it. All six stay lent until the comparison
                     // is done, since a target returned early could be lent again and overwritten;
                     // indices 3 and 5 are the fourth and sixth blurs.
                     blurs.push_back(u.DirectBlur(from, c));
                     from = blurs.back()->GetTexture();
                 }
                 std::vector<Rgba> out =
                         Take(u.DifferenceWeightAlpha(4.0f, blurs[3]->GetTexture(), blurs[5]->GetTexture(), c));
                 for (D3D11::RenderTarget* b : blurs) Cache().UnlockRenderTarget(b);
                 return out;
             }},
            {"flood fill on built edges", &fill,
             [&] {
                 D3D11::RenderTarget* e = u.EdgeDetect(In(), c, 1, 0.2f, 50.0f, 1.0f);
                 // The fill reads the dilated edges, not the raw ones, so both targets must go
                 // back afterwards.
                 D3D11::RenderTarget* d = u.Dilate(e->GetTexture(), c, nullptr, 1.0f, 0);
                 std::vector<Rgba> out = Take(u.FloodFill(In(), d->GetTexture(), 5, c, 0.5f));
                 Cache().UnlockRenderTarget(e);
                 Cache().UnlockRenderTarget(d);
                 return out;
             }},
            {"raycast fill on edges at 0.1", &raycast,
             [&] {
                 // The raycast node's values are not set in this test, so 0.1 here and the numbers
                 // of the fill below are its defaults.
                 D3D11::RenderTarget* e = u.EdgeDetect(In(), c, 1, 0.1f, 50.0f, 1.0f);
                 D3D11::RenderTarget* d = u.Dilate(e->GetTexture(), c, nullptr, 1.0f, 0);
                 std::vector<Rgba> out = Take(u.RaycastFill(In(), d->GetTexture(), c, 0.1f, 0.5f, 0.5f));
                 Cache().UnlockRenderTarget(e);
                 Cache().UnlockRenderTarget(d);
                 return out;
             }},
            // The falloff scales the distance past the key's reach.
            {"replace colour", &key,
             [&] { return Take(u.ColourKey(In(), c, 4.0f, 0.3f, keyColour, replacement, false, 1.0f)); }},
            {"histogram from a quarter", &histogram,
             [&] { return Take(u.NormaliseLuminanceHistogram(64, 255, In(), c, 1.0f)); }},
            {"edge density", &density, [&] { return Take(u.CalculateEdgeDensity(2.0f, In(), c, 0.05f, 10.0f)); }},
            {"lighting from the origin in white", &lighting,
             [&] {
                 const float origin[3] = {0, 0, 0}, white[4] = {1, 1, 1, 1}, absorb[3] = {1, 1, 1};
                 return Take(u.RaycastLighting(In(), c, 0.1f, 0.5f, 0.3f, origin, white, absorb));
             }},
    };
    // Counted with the fixture's input already lent. The number is not refreshed between cases, so
    // after a leak the later cases fail as well and the first name reported is the one to look at.
    const int lent = CountLent(Cache());
    for (const Case& k : cases) {
        bool produced = false;
        const std::vector<Rgba> actual = Run(*k.node, &produced);
        EXPECT_TRUE(produced) << k.name;
        const std::vector<Rgba> expected = k.expected();
        // Two empty images would pass this and the comparison below; the check on produced is what
        // catches a node that made nothing.
        ASSERT_EQ(actual.size(), expected.size()) << k.name;
        int wrong = 0;
        // Tolerance 0, as the node and the direct call should do the same work. Counting the
        // differing pixels gives one message per case instead of up to 384.
        for (size_t i = 0; i < actual.size(); ++i) wrong += !NearBy(actual[i], expected[i], 0);
        EXPECT_EQ(wrong, 0) << k.name;
        EXPECT_EQ(CountLent(Cache()), lent) << k.name << ": intermediates not given back";
    }
    // An unknown edge mode, and no blur levels, produce nothing.
    bool produced = true;
    // The flag starts as true, so a false afterwards must come from this run.
    Run(unknown, &produced);
    EXPECT_FALSE(produced);
    detail.m_blurLevels = 0;
    Run(detail, &produced);
    EXPECT_FALSE(produced);
}

TEST_F(ColourEdgeFilterNodesGpuTest, RecolourTakesItsPaletteFromTheLinkBeforeTheResourceAndWithoutOnePassesOn)
{
    // Two flat palettes: the resource's red, the linked node's green.
    const Ref<D3D11::Texture> red = MakeTexture(2, 1, {255, 0, 0, 255, 255, 0, 0, 255});
    const Ref<D3D11::Texture> green = MakeTexture(2, 1, {0, 255, 0, 255, 0, 255, 0, 255});
    // Process takes render targets, so the green palette is copied into one from the cache.
    D3D11::RenderTarget* greenTarget = Cache().GetRenderTarget(2, 1, Gpu::FORMAT_R8G8B8A8_UNORM, 1);
    Context()->CopyResource(greenTarget->GetTexture()->GetTexture(), green->GetTexture());
    Fwd::VideoProcessingBaseNode linked;
    linked.m_endTime = 1000;
    // Asks the node to keep its output after Process, which is what a linked node reads; the
    // assertion below makes sure there is something to read.
    linked.m_outputRequested = 1;
    D3D11::RenderTarget* out = nullptr;
    D3D11::RenderTarget* second = nullptr;
    linked.Process(m_context.get(), out, second, greenTarget, nullptr);
    ASSERT_TRUE(linked.HasKeptOutput());

    Fwd::VideoRecolourNode recolour;
    bool produced = true;
    Run(recolour, &produced);
    EXPECT_FALSE(produced) << "no palette: the input passes on";

    recolour.m_paletteTexture = red;
    std::vector<Rgba> pixels = Run(recolour, &produced);
    ASSERT_TRUE(produced);
    // Pixel 40 is x 16, y 1. Both texels of a palette are the same, so the result is the palette's
    // colour whatever the pixel's own value.
    EXPECT_PRED2(Near, pixels[40], (Rgba{255, 0, 0, 255}));

    // The red resource stays set, so the next run has both sources to choose from.
    recolour.m_sourceImage.AddLink(&linked);
    Tessarine::Scenegraph::NodeInputList inputs;
    recolour.GetNodeInputs(inputs);
    EXPECT_EQ(inputs[0], &recolour.m_sourceImage);
    pixels = Run(recolour, &produced);
    EXPECT_PRED2(Near, pixels[40], (Rgba{0, 255, 0, 255})) << "the link wins";

    recolour.m_sourceImage.RemoveLink(&linked);
    pixels = Run(recolour, &produced);
    EXPECT_PRED2(Near, pixels[40], (Rgba{255, 0, 0, 255})) << "back to the resource";

    // The linked node lets go of its kept output before the target behind it is unlocked.
    linked.ReleaseFrameResources();
    Cache().UnlockRenderTarget(greenTarget);
}

TEST_F(ColourEdgeFilterNodesGpuTest, KeyColourMaskKeysBothImagesOfAPairWithTheSameKey)
{
    Fwd::VideoKeyColourMaskNode mask;
    const float key[4] = {230 / 255.0f, 40 / 255.0f, 60 / 255.0f, 1};
    std::copy(key, key + 4, mask.m_keyColour);
    mask.m_colourDifference.SetValue(0.1f);
    mask.m_hardness.SetValue(3.0f);
    mask.m_maskOnly = 1;
    mask.m_blendMode = 4; // stored, not read
    // One direct call serves both images, since the second target gets the same picture. None of
    // its arguments is the 4 of m_blendMode.
    const std::vector<Rgba> expected =
            Take(m_utils->ApplyColourKeyMask(0.1f, In(), key, 3.0f, 1, 0, false, m_context.get()));

    D3D11::RenderTarget* second = Cache().GetRenderTarget(kColourEdgeW, kColourEdgeH, Gpu::FORMAT_R8G8B8A8_UNORM, 1);
    Context()->CopyResource(second->GetTexture()->GetTexture(), m_picture->GetTexture());
    D3D11::RenderTarget* outColour = nullptr;
    D3D11::RenderTarget* outSecond = nullptr;
    mask.ProcessImages(m_context.get(), outColour, outSecond, m_input, second);
    ASSERT_NE(outColour, nullptr);
    ASSERT_NE(outSecond, nullptr);
    // Two separate targets are needed: each is unlocked once by its own Take below.
    EXPECT_NE(outColour, outSecond);
    // Both targets are read and given back while the list is built, before the first pass, so a
    // failed assertion in the body leaves neither of them lent.
    for (const std::vector<Rgba>& keyed : {Take(outColour), Take(outSecond)}) {
        ASSERT_EQ(keyed.size(), expected.size());
        int wrong = 0;
        for (size_t i = 0; i < keyed.size(); ++i) wrong += !NearBy(keyed[i], expected[i], 0);
        EXPECT_EQ(wrong, 0);
    }
    Cache().UnlockRenderTarget(second);

    // Without an input image: no output.
    D3D11::RenderTarget* none = nullptr;
    mask.ProcessImage(m_context.get(), none, nullptr);
    EXPECT_EQ(none, nullptr);
}

} // namespace
