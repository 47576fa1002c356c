// The overlay layer node and the render-to-surfaces node: overlays take the
// overlay passes in the order the scene walk reaches them and render their
// children into their own layer, through their last camera child, with the
// frame's camera restored after; the render-to-surfaces node in
// pass-through renders its children with its own placement taken out, and
// otherwise into a layer of its own (also in the G-buffer mode).

#include "FwdTestSupport.h"
#include "SceneTestNodes.h"

#include "fwd/layers/OverlayLayerNode.h"
#include "fwd/render/RenderPass.h"
#include "fwd/layers/RenderToSurfacesNode.h"

#include <memory>
#include <vector>

using namespace TessTest;

namespace {

class OverlayAndSurfacesNodesGpuTest : public SceneFrameFixture {
protected:
    void SetUp() override
    {
        SceneFrameFixture::SetUp();
        const float background[4] = {0, 0, 0, 1};
        BeginFrame({0, 1}, background);
    }
    // The node as the scene walk meets it at the top, placed at x.
    void Walk(Tessarine::Scenegraph::BaseNode& node, float x = 0.0f)
    {
        node.ResetInstanceCounts(nullptr);
        node.Initialise(nullptr);
        node.m_worldMatrix.m[3][0] = x;
        node.RenderChildren(nullptr, m_context.get(), m_manager);
    }
};

TEST_F(OverlayAndSurfacesNodesGpuTest, OverlaysTakeTheOverlayPassesInWalkOrderAndOnlyWithChildren)
{
    Fwd::OverlayLayerNode first, second, empty;
    first.m_clearDepth = 1;
    first.AddChild(&m_node);
    second.AddChild(&m_node);
    Walk(empty);
    EXPECT_EQ(m_manager->GetRenderPass(16), nullptr);
    EXPECT_FALSE(empty.m_registeredThisFrame);
    EXPECT_EQ(m_manager->GetRenderLayerCount(), 1);

    Walk(first);
    Walk(second);
    EXPECT_EQ(first.m_passType, 16);
    EXPECT_EQ(second.m_passType, 17);
    Fwd::RenderPass* pass = m_manager->GetRenderPass(17);
    ASSERT_NE(pass, nullptr);
    EXPECT_EQ(pass->m_targetLayer, &second.m_layer);
    EXPECT_EQ(pass->m_allLayers, 0);
    EXPECT_EQ(Fwd::RenderManager::GetPriority(17), 1018);
    ASSERT_EQ(m_manager->GetRenderLayerCount(), 3);
    EXPECT_EQ(m_manager->GetRenderLayer(2), &second.m_layer);
    EXPECT_EQ(second.m_layer.m_layerId, 2);
    // The children queued into the overlay's layer; the context's layer is
    // the scene's again.
    ASSERT_EQ(m_manager->GetMeshElementCount(), 2);
    EXPECT_EQ(m_manager->GetMeshElement(0)->GetLayerId(), 1);
    EXPECT_EQ(m_manager->GetMeshElement(1)->GetLayerId(), 2);
    EXPECT_EQ(m_context->m_currentRenderLayer, m_layer.get());
    EXPECT_EQ(m_context->m_layerId, 0);
    // A cleared depth buffer is the layer's own.
    second.m_clearDepth = 0;
    Walk(second);
    EXPECT_FALSE(second.m_layer.m_ownDepthBuffer);
    EXPECT_TRUE(first.m_layer.m_ownDepthBuffer);
    m_manager->ResetFrame(); // the frame's layers are this test's nodes': they leave before the nodes go
    first.ClearChildren();
    second.ClearChildren();
}

TEST_F(OverlayAndSurfacesNodesGpuTest, WithEveryOverlayPassTakenAnOverlayDrawsNothing)
{
    for (int32_t type = 16; type <= 79; ++type) ASSERT_NE(m_manager->GetOrCreateRenderPass(type), nullptr);
    Fwd::OverlayLayerNode late;
    late.AddChild(&m_node);
    Walk(late);
    EXPECT_EQ(late.m_passType, 0);
    EXPECT_FALSE(late.m_registeredThisFrame);
    EXPECT_EQ(m_manager->GetRenderLayerCount(), 1);
    EXPECT_EQ(m_manager->GetMeshElementCount(), 0);
    EXPECT_EQ(m_manager->GetRenderPass(80), nullptr);
    late.ClearChildren();
}

TEST_F(OverlayAndSurfacesNodesGpuTest, AnOverlaysCameraChildViewsItsChildrenAndTheFramesCameraComesBack)
{
    FixedCamera near, far;
    near.m_view.m[3][2] = 2.0f;
    far.m_view.m[3][2] = 7.0f;
    Fwd::OverlayLayerNode overlay;
    overlay.AddChild(&near);
    overlay.AddChild(&m_node);
    overlay.AddChild(&far);
    Walk(overlay);
    Fwd::RenderPass* pass = m_manager->GetRenderPass(16);
    ASSERT_NE(pass, nullptr);
    EXPECT_EQ(pass->m_camera, &far); // the last camera child wins
    EXPECT_EQ(m_context->m_camera, m_camera.get());
    EXPECT_EQ(m_context->m_view.m[3][2], 0.0f);

    // Without a frame camera the last camera child's view stays.
    m_context->m_camera = nullptr;
    Walk(overlay);
    EXPECT_EQ(m_context->m_camera, nullptr);
    EXPECT_EQ(m_context->m_view.m[3][2], 7.0f);
    m_manager->ResetFrame(); // the frame's layers are this test's nodes': they leave before the nodes go
    overlay.ClearChildren();
}

TEST_F(OverlayAndSurfacesNodesGpuTest, RenderToSurfacesInPassThroughTakesItsPlacementOutOfItsChildren)
{
    Fwd::RenderToSurfacesNode node;
    node.AddChild(&m_node);
    node.m_passThrough = 1;
    Walk(node, 5.0f);
    ASSERT_EQ(m_manager->GetMeshElementCount(), 1);
    EXPECT_EQ(m_node.m_worldMatrix.m[3][0], 0.0f);
    EXPECT_EQ(node.m_worldMatrix.m[3][0], 5.0f);

    // Disabled: nothing at all.
    node.m_enabled = 0;
    Walk(node);
    EXPECT_EQ(m_manager->GetMeshElementCount(), 1);

    // Projected onto surfaces: drawn into the node's own layer, which is
    // registered once with its job after pass 1, and kept out of the frame.
    node.m_enabled = 1;
    node.m_passThrough = 0;
    node.m_width = 2;     // raised to 4
    node.m_height = 9000; // lowered to 8192
    Walk(node);
    Walk(node);
    ASSERT_EQ(m_manager->GetMeshElementCount(), 3);
    EXPECT_EQ(m_manager->GetMeshElement(1)->GetLayerId(), node.GetLayer().m_layerId);
    EXPECT_NE(node.GetLayer().m_layerId, 0);
    EXPECT_EQ(node.GetLayer().m_usageRefCount, 1);
    EXPECT_EQ(node.GetLayer().m_alpha, 0.0f);
    EXPECT_EQ(node.GetLayer().m_width, 4u);
    EXPECT_EQ(node.GetLayer().m_height, 8192u);
    EXPECT_EQ(node.GetViews().m_viewCount, 0); // no camera child: the node's own view
    Fwd::RenderPass* main = m_manager->GetRenderPass(1);
    ASSERT_NE(main, nullptr);
    ASSERT_EQ(main->m_postJobs.GetCount(), 1);
    EXPECT_EQ(main->m_postJobs[0]->GetPriority(), 1001);

    // Six views around the origin, the height's squares in a 4 x 2 grid.
    node.m_use360 = 1;
    node.m_height = 16;
    Walk(node);
    EXPECT_EQ(node.GetViews().m_viewCount, 6);
    EXPECT_EQ(node.GetViews().m_viewWidth, 16u);
    EXPECT_EQ(node.GetViews().m_viewports[5].m_x, 16.0f);
    EXPECT_EQ(node.GetViews().m_viewports[5].m_y, 16.0f);
    node.m_use360 = 0;

    // The G-buffer mode in a frame without a G-buffer pass: the children
    // still draw into the node's layer, whose image job stays after pass 1.
    const int32_t before = m_manager->GetMeshElementCount();
    node.m_gBufferMode = 1;
    Walk(node);
    EXPECT_EQ(m_manager->GetMeshElementCount(), before + 1);
    EXPECT_EQ(m_manager->GetMeshElement(before)->GetLayerId(), node.GetLayer().m_layerId);
    ASSERT_EQ(main->m_postJobs.GetCount(), 1);
    EXPECT_EQ(main->m_postJobs[0]->GetPriority(), 1001);
    m_manager->ResetFrame(); // the manager lets go of the node's layer and job
    node.ClearChildren();
}

} // namespace
