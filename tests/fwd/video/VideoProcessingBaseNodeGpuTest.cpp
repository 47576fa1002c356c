// The video-processing base: the chain walk with its pass-through and
// result rules, the kept copies and their mip-mapped form, the alpha merge,
// the dirty tracking and the sibling order. Images are real cache targets
// on the headless device; their pixels are read back.
#include "FwdTestSupport.h"

#include "d3d11/RenderTarget.h"
#include "d3d11/Texture.h"
#include "fwd/familybase/BasePostProcessNode.h"
#include "fwd/images/ImagePlaneNode.h"
#include "fwd/familybase/VideoProcessingBaseNode.h"

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <vector>

using namespace TessTest;
using Tessarine::Scenegraph::BaseNode;

namespace {

// A video node whose operation fills a borrowed 8 x 4 target with its colour
// (or, with m_produces false, produces nothing); it records its input.
class FillNode : public Fwd::VideoProcessingBaseNode {
public:
    explicit FillNode(std::array<float, 4> colour = {0, 0, 0, 0}, bool produces = true)
        : m_colour(colour), m_produces(produces)
    {
        m_endTime = 1000;
    }
    void ProcessImage(Fwd::RenderContext*, D3D11::RenderTarget*& out, D3D11::RenderTarget* in) override
    {
        m_seen = in;
        ++m_runs;
        if (!m_produces) return;
        out = D3D11::RenderDevice::GetInstance()->GetRenderTargetCache()->GetRenderTarget(
            8, 4, Gpu::FORMAT_R8G8B8A8_UNORM, 1);
        out->Clear(m_colour[0], m_colour[1], m_colour[2], m_colour[3]);
    }
    std::array<float, 4> m_colour;
    bool m_produces;
    D3D11::RenderTarget* m_seen = nullptr;
    int m_runs = 0;
};

// A child of the post-process kind, and a video node that applies such
// children by filling a new target with the child's colour.
class EffectChild : public Fwd::BasePostProcessNode {};

class EffectParent : public FillNode {
public:
    using FillNode::FillNode;
    std::array<float, 4> m_effectColour = {0, 0, 1, 1};
    int m_applied = 0;

protected:
    bool ApplyEffectChild(BaseNode*, Fwd::RenderContext*, D3D11::RenderTarget*& colour) override
    {
        ++m_applied;
        D3D11::RenderTarget* next = D3D11::RenderDevice::GetInstance()->GetRenderTargetCache()->GetRenderTarget(
            int32_t(colour->GetWidth()), int32_t(colour->GetHeight()), colour->GetFormat(), 1);
        next->Clear(m_effectColour[0], m_effectColour[1], m_effectColour[2], m_effectColour[3]);
        // As post-processes do: the replaced image goes back to the cache.
        D3D11::RenderDevice::GetInstance()->GetRenderTargetCache()->UnlockRenderTarget(colour);
        colour = next;
        return true;
    }
};

class VideoChainGpuTest : public FwdGpuFixture {
protected:
    D3D11::RenderTargetCache& Cache() { return *m_device->GetRenderTargetCache(); }

    // Runs the chain from its source; the result goes back to the cache.
    Rgba RunChain(FillNode& source)
    {
        source.SetRootSource(&source);
        D3D11::RenderTarget* colour = nullptr;
        D3D11::RenderTarget* second = nullptr;
        source.Process(m_context.get(), colour, second, nullptr, nullptr);
        Rgba first;
        if (colour) {
            first = ReadPixels(colour)[0];
            Cache().UnlockRenderTarget(colour);
        }
        return first;
    }
};

TEST_F(VideoChainGpuTest, ANodeWithoutOutputOrDisabledPassesItsInputOnAndTheFirstBranchGivesTheResult)
{
    const int lent = CountLent(Cache());
    FillNode source({1, 0, 0, 1});
    FillNode silent({0, 0, 0, 0}, false), disabled({0, 1, 1, 1}), green({0, 1, 0, 1}), blue({0, 0, 1, 1});
    Tessarine::Scenegraph::BaseNode group; // a plain node: transparent to the chain
    source.AddChild(&silent);
    silent.AddChild(&disabled);
    disabled.AddChild(&green);
    source.AddChild(&group);
    group.AddChild(&blue);
    disabled.m_enabled = 0;

    const Rgba result = RunChain(source);
    // The silent and the disabled node hand the source's image on unchanged.
    EXPECT_EQ(silent.m_seen, green.m_seen);
    EXPECT_NE(green.m_seen, nullptr);
    EXPECT_EQ(disabled.m_runs, 0);
    EXPECT_FLOAT_EQ(silent.m_imageWidth.GetValue(), 0.0f);
    EXPECT_FLOAT_EQ(green.m_imageWidth.GetValue(), 8.0f);
    EXPECT_FLOAT_EQ(green.m_imageHeight.GetValue(), 4.0f);
    // Both branches see the source's output; the first one's image is the result.
    EXPECT_EQ(blue.m_seen, green.m_seen);
    EXPECT_TRUE(NearBy(result, {0, 255, 0, 255}, 1)) << result.r << "," << result.g << "," << result.b;
    EXPECT_EQ(source.m_processed, 1);
    EXPECT_EQ(disabled.m_processed, 0);
    // Every image went back: the later branch's, the source's, the result.
    EXPECT_EQ(CountLent(Cache()), lent);

    // A source that does not run its chain marks it unchanged, through
    // video nodes only.
    source.SetProcessedFlag(0);
    EXPECT_EQ(green.m_processed, 0);
    EXPECT_EQ(blue.m_processed, 1);
}

TEST_F(VideoChainGpuTest, ARequestedOutputIsKeptUntilTheNextRunAndReadByImagePlanes)
{
    const int lent = CountLent(Cache());
    FillNode source({1, 0, 0, 1}), filter({0.25f, 0.5f, 0.75f, 1});
    source.AddChild(&filter);
    Fwd::ImagePlaneNode plane;
    plane.m_videoNode.AddLink(&filter);
    EXPECT_EQ(plane.GetLinkedVideoNode(), nullptr);
    plane.m_videoNode.Resolve(); // a reader asks: the filter keeps copies from now on
    EXPECT_EQ(filter.m_outputRequested, 1);
    EXPECT_EQ(source.GetOutputTexture(), nullptr);

    RunChain(source);
    ASSERT_NE(filter.GetKeptOutput(), nullptr);
    EXPECT_EQ(source.GetKeptOutput(), nullptr);
    const Rgba kept = ReadPixels(filter.GetKeptOutput())[0];
    EXPECT_TRUE(NearBy(kept, {64, 128, 191, 255}, 1)) << kept.r << "," << kept.g << "," << kept.b;
    EXPECT_EQ(plane.GetLinkedVideoNode(), &filter);
    EXPECT_EQ(plane.GetTexture(), filter.GetKeptOutput()->GetTexture());
    EXPECT_EQ(CountLent(Cache()), lent + 1); // the copy

    // The next run gives the old copy back and makes a new one.
    RunChain(source);
    EXPECT_EQ(CountLent(Cache()), lent + 1);
    filter.ReleaseFrameResources();
    EXPECT_EQ(filter.GetKeptOutput(), nullptr);
    EXPECT_EQ(CountLent(Cache()), lent);
}

TEST_F(VideoChainGpuTest, TheMipMappedOutputHasLevelsDownToFourTexels)
{
    FillNode source({1, 1, 1, 1});
    EXPECT_FALSE(source.BuildMipMappedOutput()); // nothing kept yet
    source.m_outputRequested = 1;
    RunChain(source);
    ASSERT_TRUE(source.BuildMipMappedOutput());
    D3D11::Texture* mips = source.GetOutputTexture();
    ASSERT_NE(mips, nullptr);
    EXPECT_NE(mips, source.GetKeptOutput()->GetTexture());
    // 8 x 4 -> 4 x 2: two levels.
    EXPECT_EQ(mips->GetDesc().MipLevels, 2u);
    EXPECT_TRUE(source.BuildMipMappedOutput()); // once a frame
    EXPECT_EQ(source.GetOutputTexture(), mips);
    source.ReleaseFrameResources();
    EXPECT_EQ(source.GetOutputTexture(), nullptr);
}

TEST_F(VideoChainGpuTest, TheAlphaImageBecomesTheAlphaOfTheOutput)
{
    FillNode matte({0.5f, 0.2f, 0.2f, 1}), source({0, 1, 0, 1}), reader({0, 0, 0, 0}, false);
    matte.m_outputRequested = 1;
    RunChain(matte);
    source.m_alphaImage.AddLink(&matte);
    source.AddChild(&reader);
    source.m_outputRequested = 1;
    RunChain(source);
    ASSERT_NE(source.GetKeptOutput(), nullptr);
    const Rgba merged = ReadPixels(source.GetKeptOutput())[0];
    EXPECT_TRUE(NearBy(merged, {0, 255, 0, 128}, 1)) << merged.r << "," << merged.g << "," << merged.b << ","
                                                       << merged.a;
    matte.ReleaseFrameResources();
    source.ReleaseFrameResources();
}

// A chain child is reached by the chain run only: the run asks the
// producers of its "Alpha Image" and "Effect Mask" for their output, so
// that from their next run on the child merges the matte.
TEST_F(VideoChainGpuTest, AChainChildAsksItsAlphaAndMaskProducersForOutput)
{
    FillNode matte({0.5f, 0.2f, 0.2f, 1}), mask({1, 1, 1, 1}), source({1, 0, 0, 1}), child({0, 1, 0, 1});
    child.m_alphaImage.AddLink(&matte);
    child.m_effectMask.AddLink(&mask);
    child.m_outputRequested = 1;
    source.AddChild(&child);
    RunChain(source);
    EXPECT_EQ(matte.m_outputRequested, 1);
    EXPECT_EQ(mask.m_outputRequested, 1);
    RunChain(matte);
    RunChain(source);
    ASSERT_NE(child.GetKeptOutput(), nullptr);
    const Rgba merged = ReadPixels(child.GetKeptOutput())[0];
    EXPECT_TRUE(NearBy(merged, {0, 255, 0, 128}, 1)) << merged.r << "," << merged.g << "," << merged.b << ","
                                                       << merged.a;
    source.RemoveChild(&child);
    for (FillNode* n : {&matte, &mask, &source, &child}) n->ReleaseFrameResources();
}

TEST_F(VideoChainGpuTest, TheEffectMaskKeepsTheEffectWhereWhiteAndTheImageBeforeItWhereBlack)
{
    const int lent = CountLent(Cache());
    EffectChild effect;
    effect.m_endTime = 1000;
    for (const auto& [grey, expected] : {std::pair{1.0f, Rgba{0, 0, 255, 255}}, std::pair{0.0f, Rgba{255, 0, 0, 255}},
                                        std::pair{0.5f, Rgba{128, 0, 127, 255}}}) {
        FillNode mask({grey, grey, grey, 1});
        mask.m_outputRequested = 1;
        RunChain(mask);
        EffectParent source({1, 0, 0, 1});
        source.AddChild(&effect);
        source.m_effectMask.AddLink(&mask);
        source.m_outputRequested = 1;
        RunChain(source);
        EXPECT_EQ(source.m_applied, 1);
        ASSERT_NE(source.GetKeptOutput(), nullptr);
        const Rgba out = ReadPixels(source.GetKeptOutput())[0];
        EXPECT_TRUE(NearBy(out, expected, 2)) << grey << ": " << out.r << "," << out.g << "," << out.b;
        source.ReleaseFrameResources();
        mask.ReleaseFrameResources();
        source.RemoveChild(&effect);
    }
    EXPECT_EQ(CountLent(Cache()), lent);
}

TEST_F(VideoChainGpuTest, ThePreviewDrawsTheOutputOrItsAlphaIntoTheBoundTarget)
{
    FillNode source({0.25f, 0.5f, 1.0f, 0.75f});
    source.m_outputRequested = 1;
    RunChain(source);
    source.DrawPreview(m_context.get(), m_manager);
    EXPECT_TRUE(NearBy(ReadPixels()[5], {64, 128, 255, 191}, 1));
    source.m_previewAlphaInViewport = 1;
    source.DrawPreview(m_context.get(), m_manager);
    EXPECT_TRUE(NearBy(ReadPixels()[5], {191, 191, 191, 255}, 1));
    source.ReleaseFrameResources();
}

TEST(VideoProcessingBaseNode, DirtyTrackingStopsAtCyclesAndClearsWhatItWalked)
{
    FillNode a, b, c;
    a.AddChild(&b);
    // A cycle through the mask links: b reads c, c reads b.
    b.m_effectMask.AddLink(&c);
    c.m_effectMask.AddLink(&b);
    a.Initialise(nullptr);
    b.Initialise(nullptr);
    c.Initialise(nullptr);
    a.ClearVisited();
    EXPECT_TRUE(a.IsChainDirty()); // set by Initialise
    a.ClearChainDirty();
    a.ClearVisited();
    // c is read through a mask link: ClearChainDirty does not clear it.
    EXPECT_TRUE(a.IsChainDirty());
    c.ClearChainDirty();
    a.ClearVisited();
    EXPECT_FALSE(a.IsChainDirty());
    a.ClearVisited();
    EXPECT_EQ(b.m_visiting, 0);
    EXPECT_EQ(c.m_visiting, 0);
    b.m_enabled = 0; // a change of the enabled state is dirty
    EXPECT_TRUE(a.IsChainDirty());
}

TEST(VideoProcessingBaseNode, AChildThatReadsALaterSiblingIsMovedBehindIt)
{
    FillNode parent, reader, other, read;
    parent.AddChild(&reader);
    parent.AddChild(&other);
    parent.AddChild(&read);
    reader.m_alphaImage.AddLink(&read);
    parent.Initialise(nullptr);
    ASSERT_EQ(parent.GetNumChildren(), 3u);
    EXPECT_EQ(parent.GetChild(0), &read);
    EXPECT_EQ(parent.GetChild(1), &other);
    EXPECT_EQ(parent.GetChild(2), &reader);

    Tessarine::Scenegraph::NodeList inputs;
    EXPECT_EQ(reader.GetImageInputs(inputs), 1);
    EXPECT_EQ(inputs[0], &read);
}

TEST(VideoProcessingBaseNode, RequestedOutputsAndExportersAreFoundDownTheChain)
{
    FillNode source, middle, leaf;
    source.AddChild(&middle);
    middle.AddChild(&leaf);
    EXPECT_FALSE(source.IsOutputRequestedInChain());
    leaf.m_outputRequested = 1;
    EXPECT_TRUE(source.IsOutputRequestedInChain());
    middle.m_enabled = 0;
    EXPECT_FALSE(source.IsOutputRequestedInChain());
    EXPECT_FALSE(source.HasActiveExporter());
    EXPECT_FALSE(source.IsOutputUsed());
    source.m_previewAlphaInViewport = 1;
    EXPECT_TRUE(source.IsOutputUsed());
    Tessarine::Scenegraph::EnvelopeList envelopes;
    ASSERT_EQ(source.GetEnvelopes(envelopes), 2);
    EXPECT_EQ(std::string(envelopes[0]->GetName()), "Image Width");
}

} // namespace
