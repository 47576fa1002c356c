// The "Region Mask" and "Find Contour Edges" run-time nodes on the GPU:
// both images of a chain masked by the regions in their time range (at most
// 128 of them), nothing without one; the contour points kept for one frame
// and given back to the cache on the next processing and on release.
#include "FwdTestSupport.h"

#include "d3d11/RenderTarget.h"
#include "d3d11/RenderTargetCache.h"
#include "d3d11/Texture.h"
#include "fwd/video/VideoFindContourEdgesNode.h"
#include "fwd/video/VideoRegionMaskNode.h"
#include "scenegraph/editor/Region2DNode.h"
#include "support/gpu/ReadBack.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace TessTest;

namespace {

constexpr int kContourRegionSide = 16;

class VideoContourRegionNodesGpuTest : public FwdGpuFixture {
protected:
    void TearDown() override
    {
        for (D3D11::RenderTarget* target : m_targets) m_device->GetRenderTargetCache()->UnlockRenderTarget(target);
        m_targets.clear();
        FwdGpuFixture::TearDown();
    }
    // A borrowed target holding a flat colour.
    D3D11::RenderTarget* Flat(uint8_t r, uint8_t g, uint8_t b)
    {
        std::vector<uint8_t> rgba;
        for (int i = 0; i < kContourRegionSide * kContourRegionSide; ++i) rgba.insert(rgba.end(), {r, g, b, 255});
        Ref<D3D11::Texture> picture = MakeTexture(kContourRegionSide, kContourRegionSide, rgba);
        D3D11::RenderTarget* target = Keep(m_device->GetRenderTargetCache()->GetRenderTarget(
                kContourRegionSide, kContourRegionSide, picture->GetFormat(), 1));
        Context()->CopyResource(target->GetTexture()->GetTexture(), picture->GetTexture());
        return target;
    }
    D3D11::RenderTarget* Keep(D3D11::RenderTarget* target)
    {
        if (target) m_targets.push_back(target);
        return target;
    }
    // The red channel of a target.
    std::vector<uint8_t> Red(D3D11::RenderTarget* target)
    {
        const std::vector<uint8_t> bytes = ReadTexture(m_device->GetDevice(), Context(), target->GetTexture()->GetTexture());
        std::vector<uint8_t> red;
        for (size_t i = 0; i < bytes.size(); i += 4) red.push_back(bytes[i]);
        return red;
    }
    // A region over the left half of the image (its edge on the left side
    // of the middle column counts as inside), in range for ten seconds
    // from `start` (hundredths).
    static std::unique_ptr<Tessarine::Scenegraph::Region2DNode> LeftHalf(int32_t start = 0)
    {
        auto region = std::make_unique<Tessarine::Scenegraph::Region2DNode>();
        for (const auto& [x, y] :
             std::vector<std::pair<float, float>>{{-1.01f, -1.01f}, {-1.01f, 1.01f}, {0.0f, 1.01f}, {0.0f, -1.01f}})
            region->AddPoint(x, y);
        // The points' envelopes as the scene evaluates them each frame.
        for (int32_t i = 0; i < 2 * region->m_pointCount; ++i) region->m_pointEnvelopes[i].Evaluate(0.0f);
        region->SetStartTime(start);
        region->SetEndTime(start + 1000);
        return region;
    }

    std::vector<D3D11::RenderTarget*> m_targets;
};

TEST_F(VideoContourRegionNodesGpuTest, RegionMaskMasksBothImagesByTheRegionsInRange)
{
    Fwd::VideoRegionMaskNode node;
    node.m_maskOnly = 1;
    auto later = LeftHalf(500);
    node.m_regions.AddLink(later.get());
    D3D11::RenderTarget* colour = Flat(200, 100, 50);
    D3D11::RenderTarget* second = Flat(255, 255, 255);
    D3D11::RenderTarget* outColour = nullptr;
    D3D11::RenderTarget* outSecond = nullptr;
    // The only region starts later: nothing is masked.
    node.ProcessImages(m_context.get(), outColour, outSecond, colour, second);
    EXPECT_EQ(outColour, nullptr);
    EXPECT_EQ(outSecond, nullptr);

    auto left = LeftHalf();
    node.m_regions.AddLink(left.get());
    node.ProcessImages(m_context.get(), outColour, outSecond, colour, second);
    ASSERT_NE(Keep(outColour), nullptr);
    ASSERT_NE(Keep(outSecond), nullptr);
    for (D3D11::RenderTarget* out : {outColour, outSecond}) {
        const std::vector<uint8_t> red = Red(out);
        ASSERT_EQ(red.size(), size_t(kContourRegionSide * kContourRegionSide));
        for (int y = 0; y < kContourRegionSide; ++y)
            for (int x = 0; x < kContourRegionSide; ++x)
                ASSERT_EQ(red[size_t(y) * kContourRegionSide + x], x <= kContourRegionSide / 2 ? 255 : 0) << x << "," << y;
    }
    // The colour image alone through ProcessImage.
    D3D11::RenderTarget* single = nullptr;
    node.ProcessImage(m_context.get(), single, colour);
    ASSERT_NE(Keep(single), nullptr);
    EXPECT_EQ(Red(single), Red(outColour));

    // 130 regions in range: the first 128 are taken.
    std::vector<std::unique_ptr<Tessarine::Scenegraph::Region2DNode>> many;
    for (int i = 0; i < 130; ++i) {
        many.push_back(LeftHalf());
        node.m_regions.AddLink(many.back().get());
    }
    Tessarine::Scenegraph::Region2DNode* collected[Fwd::VideoRegionMaskNode::kMaxRegions];
    EXPECT_EQ(node.CollectRegions(m_context.get(), collected), Fwd::VideoRegionMaskNode::kMaxRegions);
    EXPECT_EQ(collected[0], left.get());
    EXPECT_EQ(collected[127], many[126].get());
}

TEST_F(VideoContourRegionNodesGpuTest, ContourPointsAreKeptForOneFrameAndGivenBack)
{
    D3D11::RenderTargetCache& cache = *m_device->GetRenderTargetCache();
    // The edge image comes from a linked node's kept output: a white cross.
    std::vector<uint8_t> rgba(size_t(kContourRegionSide) * kContourRegionSide * 4, 0);
    for (int k = 2; k < 14; ++k)
        for (const int index : {8 * kContourRegionSide + k, k * kContourRegionSide + 8})
            for (int c = 0; c < 4; ++c) rgba[size_t(index) * 4 + size_t(c)] = 255;
    Ref<D3D11::Texture> cross = MakeTexture(kContourRegionSide, kContourRegionSide, rgba);
    D3D11::RenderTarget* edges = Keep(cache.GetRenderTarget(kContourRegionSide, kContourRegionSide, cross->GetFormat(), 1));
    Context()->CopyResource(edges->GetTexture()->GetTexture(), cross->GetTexture());
    Fwd::VideoProcessingBaseNode source;
    source.m_outputRequested = 1;
    D3D11::RenderTarget* passedColour = nullptr;
    D3D11::RenderTarget* passedSecond = nullptr;
    source.Process(m_context.get(), passedColour, passedSecond, edges, nullptr);
    ASSERT_NE(source.GetKeptOutput(), nullptr);

    Fwd::VideoFindContourEdgesNode node;
    node.m_threshold.SetValue(0.5f);
    D3D11::RenderTarget* input = Flat(0, 0, 0);
    D3D11::RenderTarget* out = nullptr;
    // Without a linked edge image: no output, no points.
    node.ProcessImage(m_context.get(), out, input);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(node.GetContourPoints(), nullptr);

    node.m_edgeImage.AddLink(&source);
    const int lentBefore = CountLent(cache);
    for (int frame = 0; frame < 2; ++frame) {
        out = nullptr;
        node.ProcessImage(m_context.get(), out, input);
        ASSERT_NE(out, nullptr);
        ASSERT_NE(node.GetContourPoints(), nullptr);
        // The output and the kept points are all the node holds.
        EXPECT_EQ(CountLent(cache), lentBefore + 2) << frame;
        const std::vector<uint8_t> red = Red(out);
        EXPECT_GT(red[8 * kContourRegionSide + 5], 200) << frame;
        EXPECT_EQ(red[3 * kContourRegionSide + 3], 0) << frame;
        cache.UnlockRenderTarget(out);
    }
    node.ReleaseFrameResources();
    EXPECT_EQ(node.GetContourPoints(), nullptr);
    EXPECT_EQ(CountLent(cache), lentBefore);
    source.ReleaseFrameResources();
}

} // namespace
