// The render-layer node: its children draw into a layer of their own, which
// is composited by composite order (then layer id) with its alpha and blend
// mode; the layer is registered once per frame and not at all without
// children; the light lists come from the two inputs and the lit children;
// the drawn bounds gather the layer's elements.

#include "FwdTestSupport.h"
#include "SceneTestNodes.h"

#include "fwd/layers/RenderLayerNode.h"
#include "scenegraph/lights/LightNode.h"

#include <memory>

using namespace TessTest;

namespace {

using Tessarine::Scenegraph::LightNode;

class RenderLayerNodeGpuTest : public SceneFrameFixture {
protected:
    // A layer node holding a quad of the colour.
    struct LayerWithQuad {
        Fwd::RenderLayerNode layer;
        Fwd::MaterialShadingState material;
        Fwd::MeshRenderData data;
        MeshNode quad;
    };
    std::unique_ptr<LayerWithQuad> MakeLayer(float r, float g, float b, float order, float alpha = 1.0f)
    {
        auto l = std::make_unique<LayerWithQuad>();
        l->material = m_material;
        l->material.m_colour[0] = r;
        l->material.m_colour[1] = g;
        l->material.m_colour[2] = b;
        l->data = m_data;
        l->data.m_material = &l->material;
        l->quad.m_data = &l->data;
        l->quad.SetEndTime(100000);
        l->layer.SetEndTime(100000);
        l->layer.m_compositeOrder.SetDefault(order);
        l->layer.m_alpha.SetDefault(alpha);
        l->layer.AddChild(&l->quad);
        return l;
    }
    // A scene of the camera and the layers, background (0, 0, 0.5, 1).
    std::vector<Rgba> RenderLayers(std::initializer_list<LayerWithQuad*> layers)
    {
        Fwd::Scene scene;
        scene.GetRoot()->AddChild(&m_camera2);
        for (LayerWithQuad* l : layers) scene.GetRoot()->AddChild(&l->layer);
        scene.m_clearBackground = 1;
        scene.m_backgroundColour[2] = 0.5f;
        scene.m_backgroundColour[3] = 1.0f;
        std::vector<Rgba> pixels = Render(scene);
        scene.GetRoot()->ClearChildren();
        return pixels;
    }
};

TEST_F(RenderLayerNodeGpuTest, LayersCompositeByOrderThenIdWithTheirAlpha)
{
    struct Case {
        const char* name;
        float orderRed, orderGreen, alphaRed;
        Rgba centre;
    };
    const Case cases[] = {
        {"red ordered above", 1, 0, 1.0f, {255, 0, 0, 255}},
        {"green ordered above", 0, 1, 1.0f, {0, 255, 0, 255}},
        {"equal order: later id above", 0, 0, 1.0f, {0, 255, 0, 255}},
        {"half-transparent red above green", 2, 1, 0.5f, {128, 128, 0, 255}},
    };
    D3D11::RenderTargetCache& cache = *m_device->GetRenderTargetCache();
    const int before = CountLent(cache);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto red = MakeLayer(1, 0, 0, c.orderRed, c.alphaRed);
        auto green = MakeLayer(0, 1, 0, c.orderGreen);
        const std::vector<Rgba> pixels = RenderLayers({red.get(), green.get()});
        EXPECT_PRED3(NearBy, Pixel(pixels, 32, 32), c.centre, 2) << Pixel(pixels, 32, 32);
        // Outside the quads the scene's background stays.
        EXPECT_PRED3(NearBy, Pixel(pixels, 2, 2), (Rgba{0, 0, 128, 255}), 1) << Pixel(pixels, 2, 2);
        // Ids in registration order after the scene's own layer (0).
        EXPECT_EQ(red->layer.m_layer.m_compositeKey, c.orderRed * 1000.0f + 1.0f);
        EXPECT_EQ(green->layer.m_layer.m_compositeKey, c.orderGreen * 1000.0f + 2.0f);
        // The drawn box is the quad's.
        EXPECT_FLOAT_EQ(red->layer.m_drawnBounds[0], -1.0f);
        EXPECT_FLOAT_EQ(red->layer.m_layer.m_bounds[4], 1.0f);
        EXPECT_EQ(CountLent(cache), before);
    }
}

// A forward frame composes a render layer by its blend mode: a red quad's
// layer at half alpha over the dark blue background. Where the quad is not,
// the layer is transparent and the background stays in every mode.
TEST_F(RenderLayerNodeGpuTest, TheLayerBlendModeDecidesHowTheLayerMeetsTheFrame)
{
    struct Case {
        const char* name;
        int32_t mode;
        Rgba centre;
    };
    const Case cases[] = {
        {"alpha channel", 2, {128, 0, 64, 255}},
        {"blend", 1, {128, 0, 64, 255}},
        {"additive", 6, {128, 0, 128, 255}},
        {"luminance as alpha", 4, {27, 0, 114, 255}}, // red's luminance 0.2126 x 0.5 covers
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto red = MakeLayer(1, 0, 0, 1, 0.5f);
        red->layer.m_layerBlendMode = c.mode;
        const std::vector<Rgba> pixels = RenderLayers({red.get()});
        EXPECT_PRED3(NearBy, Pixel(pixels, 32, 32), c.centre, 2) << Pixel(pixels, 32, 32);
        EXPECT_PRED3(NearBy, Pixel(pixels, 2, 2), (Rgba{0, 0, 128, 255}), 1) << Pixel(pixels, 2, 2);
    }
}

TEST_F(RenderLayerNodeGpuTest, RegistersOnceAFrameAndNotWithoutChildren)
{
    const float background[4] = {0, 0, 0, 1};
    BeginFrame({0, 1}, background);
    Fwd::RenderLayerNode empty;
    empty.RenderChildren(nullptr, m_context.get(), m_manager);
    EXPECT_EQ(m_manager->GetRenderLayerCount(), 1); // the scene's own

    Fwd::RenderLayerNode node;
    MeshNode child;
    child.m_data = &m_data;
    child.SetEndTime(100000);
    node.AddChild(&child);
    m_layer->SetClearColour(0.25f, 0.5f, 0.75f, 1.0f);
    m_context->m_currentRenderLayer = m_layer.get();
    m_context->m_layerId = 0;
    node.ResetInstanceCounts(nullptr);
    node.Initialise(nullptr);
    node.RenderChildren(nullptr, m_context.get(), m_manager);
    node.RenderChildren(nullptr, m_context.get(), m_manager);
    ASSERT_EQ(m_manager->GetRenderLayerCount(), 2);
    EXPECT_EQ(m_manager->GetRenderLayer(1), &node.m_layer);
    EXPECT_EQ(node.m_layer.m_usageRefCount, 1);
    // The clear colour is the first layer's, transparent (the layers below
    // show where the children draw nothing); the children queued into the
    // node's layer and the context's layer is restored.
    EXPECT_EQ(node.m_layer.m_clearColour[2], 0.75f);
    EXPECT_EQ(node.m_layer.m_clearColour[3], 0.0f);
    ASSERT_EQ(m_manager->GetMeshElementCount(), 2);
    EXPECT_EQ(m_manager->GetMeshElement(0)->GetLayerId(), 1);
    EXPECT_EQ(m_context->m_currentRenderLayer, m_layer.get());
    EXPECT_EQ(m_context->m_layerId, 0);
    // Disabled: nothing.
    Fwd::RenderLayerNode disabled;
    disabled.AddChild(&child);
    disabled.m_enabled = 0;
    disabled.RenderChildren(nullptr, m_context.get(), m_manager);
    EXPECT_EQ(m_manager->GetRenderLayerCount(), 2);
    m_manager->ResetFrame();
    EXPECT_EQ(node.m_layer.m_usageRefCount, 0);
}

TEST_F(RenderLayerNodeGpuTest, LightListsComeFromTheInputsAndTheLitChildren)
{
    const float background[4] = {0, 0, 0, 1};
    BeginFrame({0, 1}, background);
    m_context->m_time = 1.0f;
    LightNode childLight, linkedLight, excludedLight, disabledChild, lateChild;
    MeshNode notALight;
    for (LightNode* light : {&childLight, &linkedLight, &excludedLight, &disabledChild})
        light->SetEndTime(100000);
    lateChild.SetStartTime(500); // from 5 s
    lateChild.SetEndTime(100000);
    disabledChild.m_enabled = 0;

    Fwd::RenderLayerNode node;
    for (LightNode* child : {&childLight, &disabledChild, &lateChild}) node.AddChild(child);
    node.m_affectingLights.AddLink(&linkedLight);
    node.m_affectingLights.AddLink(&notALight);
    node.m_excludedLights.AddLink(&excludedLight);
    node.m_excludedLights.AddLink(&childLight); // a lit child excluded too
    node.ResetInstanceCounts(nullptr);
    node.Initialise(nullptr);
    node.RenderChildren(nullptr, m_context.get(), m_manager);

    const auto& affecting = node.m_layer.m_affectingLights;
    const auto& excluded = node.m_layer.m_excludedLights;
    ASSERT_EQ(affecting.GetCount(), 2u);
    EXPECT_EQ(affecting[0], &linkedLight);
    EXPECT_EQ(affecting[1], &childLight);
    ASSERT_EQ(excluded.GetCount(), 2u);
    EXPECT_EQ(excluded[0], &excludedLight);
    EXPECT_EQ(excluded[1], &childLight);
    // Affecting wins over excluded.
    EXPECT_TRUE(node.m_layer.IsLightIncluded(&childLight, m_context.get()));
    EXPECT_FALSE(node.m_layer.IsLightIncluded(&excludedLight, m_context.get()));
    m_manager->ResetFrame(); // the frame's layers are this test's nodes': they leave before the nodes go
    node.ClearChildren();
}

} // namespace
