// The material thumbnail: the shared preview scene rendered with a
// material into a target of its own, kept until the material changes,
// shared by all material nodes, and drawn fitted into a rectangle.
#include "core/system/Ref.h"
#include "d3d11/DrawTestSupport.h"

#include "d3d11/RenderTarget.h"
#include "d3d11/RenderTargetCache.h"
#include "fwd/geometry/Primitive3DNode.h"
#include "fwd/render/RenderManager.h"
#include "fwdfx/shading/FwdMaterialNode.h"
#include "fwdfx/shading/MaterialPreviewScene.h"
#include "fxbase/property/PropertyNumber.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

using namespace TessTest;
using Tessarine::FwdFX::FwdMaterialNode;
using Tessarine::FwdFX::MaterialPreviewScene;
using Tessarine::TessarineResource::MaterialParameters;

namespace {

TEST(MaterialPreview, FitsIntoTheRectangleKeepingItsShapeCentred)
{
    struct Case {
        int32_t rect[4];
        int32_t width, height;
        int32_t expected[4];
    } cases[] = {
        {{0, 0, 256, 256}, 256, 256, {0, 0, 256, 256}},       // square: no bars
        {{10, 20, 74, 84}, 256, 256, {10, 20, 74, 84}},       // square, smaller and moved
        {{0, 0, 200, 100}, 256, 256, {50, 0, 150, 100}},      // wide: 100 wide, centred
        {{0, 0, 100, 200}, 256, 256, {0, 50, 100, 150}},      // tall: 100 high, centred
        {{0, 0, 101, 50}, 256, 256, {25, 0, 76, 50}},         // integer halves
        {{0, 0, 100, 100}, 512, 256, {0, 25, 100, 75}},       // a wide preview in a square
        {{5, 5, 5, 50}, 256, 256, {5, 5, 5, 50}},             // empty rectangle: untouched
    };
    for (const Case& c : cases) {
        int32_t out[4];
        FwdMaterialNode::FitPreview(c.rect, c.width, c.height, out);
        for (int i = 0; i < 4; ++i) EXPECT_EQ(out[i], c.expected[i]) << c.rect[2] << "x" << c.rect[3] << " " << i;
    }
}

TEST(MaterialPreview, WithoutADeviceThereIsNoPreviewAndNoScene)
{
    Tessarine::Core::Ref<FwdMaterialNode> held(new FwdMaterialNode()); // node types are reference-counted
    FwdMaterialNode& node = *held;
    const int32_t rect[4] = {0, 0, 64, 64};
    EXPECT_FALSE(node.RenderPreview());
    EXPECT_FALSE(node.DrawThumbnail(rect));
    EXPECT_EQ(node.GetPreviewTarget(), nullptr);
    EXPECT_EQ(MaterialPreviewScene::Peek(), nullptr);
}

class MaterialPreviewGpuTest : public DrawGpuFixture {
protected:
    static constexpr uint32_t kPreview = FwdMaterialNode::kPreviewSize;

    void SetUp() override
    {
        DrawGpuFixture::SetUp();
        m_manager = Tessarine::Fwd::RenderManager::Acquire();
    }
    void TearDown() override
    {
        if (m_manager) m_manager->Release();
        DrawGpuFixture::TearDown();
    }

    static void SetColour(FwdMaterialNode& node, float r, float g, float b)
    {
        auto* colour = dynamic_cast<Tessarine::FXBase::PropertyNumber*>(node.FindProperty("Material", "Colour"));
        ASSERT_NE(colour, nullptr);
        colour->SetChannelValue(r, 0);
        colour->SetChannelValue(g, 1);
        colour->SetChannelValue(b, 2);
        node.ApplyProperties(nullptr);
    }
    std::vector<Rgba> Preview(FwdMaterialNode& node)
    {
        D3D11::RenderTarget* target = node.GetPreviewTarget();
        return target ? ReadPixels(target) : std::vector<Rgba>();
    }
    // The thumbnail drawn into the test target as the device's current one.
    bool Draw(FwdMaterialNode& node, const int32_t rect[4])
    {
        D3D11::RenderTarget* output = m_target;
        m_device->PushRenderTargets(&output, 1, nullptr, false);
        const bool drawn = node.DrawThumbnail(rect);
        m_device->PopRenderTargets();
        return drawn;
    }
    int CountLentTargets()
    {
        int n = 0;
        for (auto* entry : m_device->GetRenderTargetCache()->GetRenderTargetList()) n += entry->IsLocked();
        return n;
    }

    Tessarine::Fwd::RenderManager* m_manager = nullptr;
};

TEST_F(MaterialPreviewGpuTest, ShowsTheMaterialOnALitSphereOverATransparentBackground)
{
    Tessarine::Core::Ref<FwdMaterialNode> held(new FwdMaterialNode()); // node types are reference-counted
    FwdMaterialNode& node = *held;
    SetColour(node, 0.5f, 0.1f, 0.0f);
    // A material of the document's 50th to 60th second previews all the
    // same, and keeps its range.
    node.GetRuntimeMaterial().SetStartTime(5000);
    node.GetRuntimeMaterial().SetEndTime(6000);
    ASSERT_TRUE(node.RenderPreview());
    EXPECT_EQ(node.GetRuntimeMaterial().m_startTime, 5000);
    EXPECT_EQ(node.GetRuntimeMaterial().m_endTime, 6000);
    D3D11::RenderTarget* target = node.GetPreviewTarget();
    ASSERT_NE(target, nullptr);
    EXPECT_EQ(target->GetDesc().Width, kPreview);
    EXPECT_EQ(target->GetDesc().Height, kPreview);
    const std::vector<Rgba> pixels = Preview(node);
    // Orange where the sphere is, lit unevenly by the two lights; nothing
    // in the corners.
    const Rgba centre = Pixel(pixels, kPreview / 2, kPreview / 2, kPreview);
    EXPECT_GT(centre.r, 100) << centre;
    EXPECT_GT(centre.g, 10) << centre;
    EXPECT_LT(centre.g, centre.r) << centre;
    EXPECT_LT(centre.b, 10) << centre;
    EXPECT_EQ(centre.a, 255) << centre;
    EXPECT_TRUE(Near(Pixel(pixels, 2, 2, kPreview), Rgba{0, 0, 0, 0}));
    EXPECT_TRUE(Near(Pixel(pixels, kPreview - 3, kPreview - 3, kPreview), Rgba{0, 0, 0, 0}));
    int brightest = 0, darkest = 255;
    size_t covered = 0;
    for (const Rgba& p : pixels) {
        if (p.a == 0) continue;
        ++covered;
        brightest = std::max(brightest, p.g);
        darkest = std::min(darkest, p.g);
    }
    EXPECT_GT(brightest - darkest, 40);
    // A sphere of radius 1 at 3.5 units fills a disc, not the whole target.
    EXPECT_GT(covered, size_t(kPreview * kPreview / 8));
    EXPECT_LT(covered, size_t(kPreview * kPreview * 3 / 4));
    // The shared scene keeps no link to the material after the preview.
    ASSERT_NE(MaterialPreviewScene::Peek(), nullptr);
    EXPECT_EQ(MaterialPreviewScene::Peek()->GetPrimitive().m_materialInput.GetNumLinks(), 0u);
}

TEST_F(MaterialPreviewGpuTest, AChangeDiscardsThePreviewAndTheNextThumbnailShowsIt)
{
    const int lentBefore = CountLentTargets();
    {
        Tessarine::Core::Ref<FwdMaterialNode> held(new FwdMaterialNode()); // node types are reference-counted
        FwdMaterialNode& node = *held;
        SetColour(node, 0.5f, 0.1f, 0.0f);
        const int32_t rect[4] = {0, 0, int32_t(kSize), int32_t(kSize)};
        ASSERT_TRUE(Draw(node, rect));
        ASSERT_NE(node.GetPreviewTarget(), nullptr);
        EXPECT_EQ(CountLentTargets(), lentBefore + 1);
        // Kept: a second thumbnail draws the same target.
        D3D11::RenderTarget* kept = node.GetPreviewTarget();
        ASSERT_TRUE(Draw(node, rect));
        EXPECT_EQ(node.GetPreviewTarget(), kept);
        const Rgba orange = Pixel(ReadPixels(), kSize / 2, kSize / 2);
        EXPECT_GT(orange.r, orange.b) << orange;

        SetColour(node, 0.0f, 0.1f, 0.5f);
        EXPECT_EQ(node.GetPreviewTarget(), nullptr);
        EXPECT_EQ(CountLentTargets(), lentBefore);
        m_target->Clear(0, 0, 0, 0);
        ASSERT_TRUE(Draw(node, rect));
        const Rgba blue = Pixel(ReadPixels(), kSize / 2, kSize / 2);
        EXPECT_GT(blue.b, 100) << blue;
        EXPECT_LT(blue.r, 10) << blue;
        EXPECT_EQ(CountLentTargets(), lentBefore + 1);
    }
    // The node's end gives its target back.
    EXPECT_EQ(CountLentTargets(), lentBefore);
}

TEST_F(MaterialPreviewGpuTest, TheThumbnailIsCentredInAWideRectangleWithoutStretching)
{
    Tessarine::Core::Ref<FwdMaterialNode> held(new FwdMaterialNode()); // node types are reference-counted
    FwdMaterialNode& node = *held;
    SetColour(node, 0.5f, 0.1f, 0.0f);
    // 64 x 32: the square preview is drawn 32 wide from x = 16, the target
    // untouched left and right of it.
    m_target->Clear(0, 1, 0, 1);
    const int32_t rect[4] = {0, 16, int32_t(kSize), 48};
    ASSERT_TRUE(Draw(node, rect));
    const std::vector<Rgba> pixels = ReadPixels();
    const Rgba green{0, 255, 0, 255};
    EXPECT_EQ(CountNear(pixels, green, 0, 0, 16, kSize, 0), size_t(16) * kSize);
    EXPECT_EQ(CountNear(pixels, green, 48, 0, kSize, kSize, 0), size_t(16) * kSize);
    EXPECT_EQ(CountNear(pixels, green, 0, 0, kSize, 16, 0), size_t(16) * kSize);
    EXPECT_EQ(CountNear(pixels, green, 0, 48, kSize, kSize, 0), size_t(16) * kSize);
    // The sphere in the middle, the preview's transparent corners show the
    // target through.
    const Rgba centre = Pixel(pixels, 32, 32);
    EXPECT_GT(centre.r, 100) << centre;
    EXPECT_LT(centre.b, 10) << centre;
    EXPECT_TRUE(NearBy(Pixel(pixels, 17, 17), green, 2)) << Pixel(pixels, 17, 17);
    // Round, not stretched: the sphere is as wide as it is high.
    uint32_t left = kSize, right = 0, top = kSize, bottom = 0;
    for (uint32_t y = 0; y < kSize; ++y)
        for (uint32_t x = 0; x < kSize; ++x)
            if (Pixel(pixels, x, y).r > 50) {
                left = std::min(left, x), right = std::max(right, x);
                top = std::min(top, y), bottom = std::max(bottom, y);
            }
    ASSERT_LT(left, right);
    EXPECT_NEAR(double(right - left), double(bottom - top), 2.0);
    EXPECT_LT(right - left, 32u);
    EXPECT_NEAR(double(left + right) / 2.0, 31.5, 1.5);
}

TEST_F(MaterialPreviewGpuTest, MaterialsShareOneSceneThatTheLastOneDeletes)
{
    EXPECT_EQ(MaterialPreviewScene::Peek(), nullptr);
    Tessarine::Core::Ref<FwdMaterialNode> first(new FwdMaterialNode());
    Tessarine::Core::Ref<FwdMaterialNode> second(new FwdMaterialNode());
    Tessarine::Core::Ref<FwdMaterialNode> idle(new FwdMaterialNode());
    EXPECT_EQ(MaterialPreviewScene::Peek(), nullptr); // built on the first preview only
    ASSERT_TRUE(first->RenderPreview());
    MaterialPreviewScene* scene = MaterialPreviewScene::Peek();
    ASSERT_NE(scene, nullptr);
    ASSERT_TRUE(second->RenderPreview());
    ASSERT_TRUE(first->RenderPreview()); // a second preview takes no second hold
    EXPECT_EQ(MaterialPreviewScene::Peek(), scene);
    EXPECT_EQ(MaterialPreviewScene::GetHolderCount(), 2);

    idle.Reset(); // never previewed: holds nothing
    EXPECT_EQ(MaterialPreviewScene::GetHolderCount(), 2);
    first.Reset();
    EXPECT_EQ(MaterialPreviewScene::Peek(), scene);
    EXPECT_EQ(MaterialPreviewScene::GetHolderCount(), 1);
    // The remaining material still previews in the scene.
    ASSERT_TRUE(second->RenderPreview());
    second.Reset();
    EXPECT_EQ(MaterialPreviewScene::Peek(), nullptr);
    EXPECT_EQ(MaterialPreviewScene::GetHolderCount(), 0);
}

TEST_F(MaterialPreviewGpuTest, DisplacementIsLeftOutOfThePreviewAndRestoredAfterIt)
{
    Tessarine::Core::Ref<FwdMaterialNode> held(new FwdMaterialNode()); // node types are reference-counted
    FwdMaterialNode& node = *held;
    SetColour(node, 0.5f, 0.1f, 0.0f);
    ASSERT_TRUE(node.RenderPreview());
    const std::vector<Rgba> flat = Preview(node);

    auto* amount = dynamic_cast<Tessarine::FXBase::PropertyNumber*>(node.FindProperty("Material", "Displacement"));
    ASSERT_NE(amount, nullptr);
    amount->SetChannelValue(0.75f, 0);
    node.ApplyProperties(nullptr);
    Tessarine::Scenegraph::Envelope& displacement =
        node.GetRuntimeMaterial().m_parameters.GetEnvelope(MaterialParameters::kDisplacement);
    ASSERT_FLOAT_EQ(displacement.GetDefaultValue(), 0.75f);
    ASSERT_TRUE(node.RenderPreview());
    EXPECT_FLOAT_EQ(displacement.GetDefaultValue(), 0.75f);
    // The same sphere as without displacement.
    const std::vector<Rgba> displaced = Preview(node);
    ASSERT_EQ(displaced.size(), flat.size());
    size_t differing = 0;
    for (size_t i = 0; i < flat.size(); ++i) differing += !NearBy(flat[i], displaced[i], 2);
    EXPECT_EQ(differing, 0u);
}

} // namespace
