// The render-to-texture node: its children render through its camera into
// a texture of its own size that is never composited into the frame; the
// texture is copied (or converted for a linear-colour frame), kept while
// rendering is off, shown over the frame by the preview with the frame's
// aspect, and handed back to the cache with the frame resources. Sizes are
// clamped at use; cameras inside do not become the frame's camera.

#include "FwdTestSupport.h"
#include "SceneTestNodes.h"

#include "d3d11/RenderTargetCache.h"
#include "fwd/layers/RenderToTextureNode.h"
#include "fwd/familybase/VideoProcessingBaseNode.h"

#include <memory>

using namespace TessTest;

namespace {

class RenderToTextureGpuTest : public SceneFrameFixture {
protected:
    void SetUp() override
    {
        SceneFrameFixture::SetUp();
        m_rtt = std::make_unique<Fwd::RenderToTextureNode>();
        m_node.SetEndTime(100000);
        m_rtt->SetEndTime(100000);
        m_rttCamera.SetEndTime(100000);
        m_rtt->m_textureWidth = 32;
        m_rtt->m_textureHeight = 16;
        const float background[4] = {0.5f, 1.0f, 0.0f, 1.0f};
        std::copy(background, background + 4, m_rtt->m_backgroundColour);
        m_rtt->AddChild(&m_rttCamera);
        m_rtt->AddChild(&m_node);
    }
    void TearDown() override
    {
        m_rtt.reset(); // its shared effect and texture go with the device
        SceneFrameFixture::TearDown();
    }
    // A frame of the scene (camera, render-to-texture node), background blue.
    std::vector<Rgba> RenderFrame(uint8_t linearColour = 0, uint8_t deferred = 0)
    {
        Fwd::Scene scene;
        scene.GetRoot()->AddChild(&m_camera2);
        scene.GetRoot()->AddChild(m_rtt.get());
        scene.m_clearBackground = 1;
        scene.m_backgroundColour[2] = 0.5f;
        scene.m_backgroundColour[3] = 1.0f;
        scene.m_settings.m_linearColour = linearColour;
        scene.m_settings.m_deferredShading = deferred;
        m_rtt->m_deferredLighting = deferred;
        std::vector<Rgba> pixels = Render(scene);
        scene.GetRoot()->ClearChildren();
        return pixels;
    }
    std::vector<Rgba> ReadOutput()
    {
        if (!m_rtt->GetOutputTarget()) return {};
        return ReadPixels(m_rtt->GetOutputTarget());
    }

    std::unique_ptr<Fwd::RenderToTextureNode> m_rtt;
    FixedCamera m_rttCamera;
};

TEST_F(RenderToTextureGpuTest, ChildrenRenderIntoTheTextureAndNotIntoTheFrame)
{
    struct Case {
        const char* name;
        uint8_t linear, deferred;
        Rgba background, quad;
    };
    // A linear-colour frame raises the copied colours to the power 2.2: 0.5 -> 0.218.
    const Case cases[] = {{"plain copy", 0, 0, {128, 255, 0, 255}, {255, 128, 0, 255}},
                          {"linear to gamma", 1, 0, {56, 255, 0, 255}, {255, 56, 0, 255}},
                          {"deferred layer", 0, 1, {128, 255, 0, 255}, {255, 128, 0, 255}}};
    D3D11::RenderTargetCache& cache = *m_device->GetRenderTargetCache();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int before = CountLent(cache);
        const std::vector<Rgba> frame = RenderFrame(c.linear, c.deferred);
        // The frame shows its own background only (a deferred frame without
        // geometry of its own shows none: nothing is lit into its layer).
        if (!c.deferred) {
            EXPECT_EQ(CountNear(frame, Rgba{0, 0, 128, 255}, 0, 0, kSize, kSize, 1), size_t(kSize) * kSize)
                << Pixel(frame, 32, 32);
        }
        EXPECT_EQ(CountNear(frame, Rgba{255, 128, 0, 255}, 0, 0, kSize, kSize, 8), 0u) << "no quad in the frame";

        ASSERT_NE(m_rtt->GetOutputTarget(), nullptr);
        EXPECT_EQ(m_rtt->GetOutputTarget()->GetWidth(), 32u);
        EXPECT_EQ(m_rtt->GetOutputTarget()->GetHeight(), 16u);
        EXPECT_EQ(m_rtt->GetOutputTexture(), m_rtt->GetOutputTarget()->GetTexture());
        const std::vector<Rgba> texture = ReadOutput();
        EXPECT_PRED3(NearBy, Pixel(texture, 1, 1, 32), c.background, 2) << Pixel(texture, 1, 1, 32);
        EXPECT_PRED3(NearBy, Pixel(texture, 16, 8, 32), c.quad, 2) << Pixel(texture, 16, 8, 32);
        EXPECT_EQ(m_rtt->m_layer.m_camera, &m_rttCamera);

        // The texture stays the node's until its frame resources go.
        EXPECT_EQ(CountLent(cache), before + 1);
        m_rtt->ReleaseFrameResources();
        EXPECT_EQ(CountLent(cache), before);
    }
}

TEST_F(RenderToTextureGpuTest, RenderingOffKeepsTheTextureButRendersOnceWithoutOne)
{
    m_rtt->m_renderingEnabled.SetDefault(0.0f);
    EXPECT_EQ(m_rtt->GetOutputTarget(), nullptr);
    RenderFrame();
    ASSERT_NE(m_rtt->GetOutputTarget(), nullptr) << "no texture yet: rendered anyway";
    EXPECT_PRED3(NearBy, Pixel(ReadOutput(), 16, 8, 32), (Rgba{255, 128, 0, 255}), 2);

    m_material.m_colour[1] = 0.0f; // the quad turns red
    RenderFrame();
    EXPECT_PRED3(NearBy, Pixel(ReadOutput(), 16, 8, 32), (Rgba{255, 128, 0, 255}), 2) << "kept";

    m_rtt->m_renderingEnabled.SetDefault(1.0f);
    RenderFrame();
    EXPECT_PRED3(NearBy, Pixel(ReadOutput(), 16, 8, 32), (Rgba{255, 0, 0, 255}), 2) << "rendered again";
}

TEST_F(RenderToTextureGpuTest, PreviewShowsTheTextureOverTheFrameWithItsAspect)
{
    // 64 x 64 frame, 32 x 16 texture: full width, the middle half of the height.
    m_rtt->m_showTexture = 1;
    const std::vector<Rgba> frame = RenderFrame();
    EXPECT_PRED3(NearBy, Pixel(frame, 32, 32), (Rgba{255, 128, 0, 255}), 2) << Pixel(frame, 32, 32);
    EXPECT_PRED3(NearBy, Pixel(frame, 1, 20), (Rgba{128, 255, 0, 255}), 2) << Pixel(frame, 1, 20);
    EXPECT_PRED3(NearBy, Pixel(frame, 32, 4), (Rgba{0, 0, 128, 255}), 1) << Pixel(frame, 32, 4);
    EXPECT_PRED3(NearBy, Pixel(frame, 32, 60), (Rgba{0, 0, 128, 255}), 1) << Pixel(frame, 32, 60);

    struct Case {
        float frameWidth, frameHeight, textureWidth, textureHeight, x, y;
    };
    const Case cases[] = {
        {1920, 1080, 1024, 1024, 0.5625f, 1.0f}, // wide frame, square texture: pillars
        {64, 64, 32, 16, 1.0f, 0.5f},            // wide texture: letterbox
        {100, 100, 100, 100, 1.0f, 1.0f},
    };
    for (const Case& c : cases) {
        float scale[2];
        Fwd::RenderToTextureNode::PreviewScale(c.frameWidth, c.frameHeight, c.textureWidth, c.textureHeight, scale);
        EXPECT_FLOAT_EQ(scale[0], c.x) << c.frameWidth << " " << c.textureWidth;
        EXPECT_FLOAT_EQ(scale[1], c.y) << c.frameWidth << " " << c.textureWidth;
    }
}

TEST_F(RenderToTextureGpuTest, SizesCamerasAndFallback)
{
    // Before its first render the node hands out a transparent 1 x 1 texture.
    ASSERT_NE(m_rtt->GetOutputTexture(), nullptr);
    EXPECT_EQ(m_rtt->GetOutputTexture()->GetWidth(), 1u);
    {
        Fwd::RenderToTextureNode other;
        EXPECT_EQ(other.GetOutputTexture(), m_rtt->GetOutputTexture()) << "one shared fallback";
    }

    struct Size {
        uint32_t set, used;
    };
    const float background[4] = {0, 0, 0, 1};
    FixedCamera later;
    later.SetEndTime(100000);
    m_rtt->AddChild(&later);
    for (const Size& s : {Size{0, 4}, Size{1, 4}, Size{10000, 8192}, Size{300, 300}}) {
        BeginFrame({0, 1}, background);
        m_rtt->m_textureWidth = m_rtt->m_textureHeight = s.set;
        m_rtt->ResetInstanceCounts(nullptr);
        m_rtt->Initialise(nullptr);
        m_rtt->RenderChildren(nullptr, m_context.get(), m_manager);
        EXPECT_EQ(m_rtt->m_textureWidth, s.used);
        EXPECT_EQ(m_rtt->m_layer.m_width, s.used);
        EXPECT_EQ(m_rtt->m_layer.m_alpha, 0.0f);
        EXPECT_EQ(m_rtt->m_layer.m_camera, &later) << "the last camera child wins";
        EXPECT_EQ(m_context->m_camera, m_camera.get()) << "the frame's camera is restored";
        EXPECT_EQ(m_context->m_currentRenderLayer, m_layer.get());
        m_manager->ResetFrame();
    }

    // Cameras inside are offered to the frame only when the node passes through.
    Tessarine::Scenegraph::BaseCameraNode* best = nullptr;
    m_rtt->CollectActiveCamera(1.0f, best, 0);
    EXPECT_EQ(best, nullptr);
    m_rtt->m_passThrough = 1;
    m_rtt->CollectActiveCamera(1.0f, best, 0);
    EXPECT_NE(best, nullptr);
}

TEST_F(RenderToTextureGpuTest, AMaterialLinkedToTheNodeShowsItsTexture)
{
    // A white quad over the whole frame whose colour texture slot links the
    // node: it shows the texture rendered in the frame before.
    TestMesh screen;
    screen.geometry.m_positions = screen.Make({-1, 1, 1, 1, 1, 1, 1, 1, -1, -1, 1, 1, 1, -1, 1, 1});
    screen.geometry.m_uvs = screen.Make({0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 1, 1, 0, 0});
    screen.geometry.m_indices = screen.MakeIndices({0, 1, 2, 2, 1, 3});
    screen.geometry.m_vertexCount = 4;
    screen.geometry.m_indexCount = 6;
    Tessarine::Scenegraph::NodeInput link("Colour Texture");
    link.AddLink(m_rtt.get());
    Fwd::MaterialShadingState white;
    white.m_textureNodes[Fwd::MaterialShadingState::kColourTexture] = &link;
    Fwd::MeshRenderData data = m_data;
    data.m_geometry = &screen.geometry;
    data.m_material = &white;
    MeshNode viewer;
    viewer.m_data = &data;
    viewer.SetEndTime(100000);

    auto frame = [&] {
        Fwd::Scene scene;
        scene.GetRoot()->AddChild(&m_camera2);
        scene.GetRoot()->AddChild(m_rtt.get());
        scene.GetRoot()->AddChild(&viewer);
        scene.m_clearBackground = 1;
        std::vector<Rgba> pixels = Render(scene);
        scene.GetRoot()->ClearChildren();
        return pixels;
    };
    frame();
    const std::vector<Rgba> pixels = frame();
    EXPECT_PRED3(NearBy, Pixel(pixels, 32, 32), (Rgba{255, 128, 0, 255}), 3) << Pixel(pixels, 32, 32);
    EXPECT_PRED3(NearBy, Pixel(pixels, 2, 2), (Rgba{128, 255, 0, 255}), 3) << Pixel(pixels, 2, 2);

    // While the node passes through, the slot keeps its own (no) texture.
    m_rtt->m_passThrough = 1;
    const std::vector<Rgba> plain = frame();
    EXPECT_PRED3(NearBy, Pixel(plain, 2, 2), (Rgba{255, 255, 255, 255}), 1) << Pixel(plain, 2, 2);
}

// A video node that records the images it is given and hands back a new
// borrowed target each time.
class RecordingVideoNode : public Fwd::VideoProcessingBaseNode {
public:
    RecordingVideoNode() { m_endTime = 100000; }
    void ProcessImage(Fwd::RenderContext*, D3D11::RenderTarget*& out, D3D11::RenderTarget* in) override
    {
        m_inputs.push_back(in);
        out = D3D11::RenderDevice::GetInstance()->GetRenderTargetCache()->GetRenderTarget(
            4, 4, Gpu::FORMAT_R8G8B8A8_UNORM, 1);
    }
    std::vector<D3D11::RenderTarget*> m_inputs;
};

TEST_F(RenderToTextureGpuTest, VideoNodesAmongTheChildrenRunOnTheTextureAndGiveTheirResultsBack)
{
    RecordingVideoNode direct, inGroup, belowDisabled, outOfRange;
    Tessarine::Scenegraph::BaseNode group, disabled;
    disabled.m_enabled = false;
    group.SetEndTime(100000);
    disabled.SetEndTime(100000);
    outOfRange.m_endTime = 0;
    group.AddChild(&inGroup);
    disabled.AddChild(&belowDisabled);
    for (Tessarine::Scenegraph::BaseNode* child :
         std::initializer_list<Tessarine::Scenegraph::BaseNode*>{&direct, &group, &disabled, &outOfRange})
        m_rtt->AddChild(child);

    D3D11::RenderTargetCache& cache = *m_device->GetRenderTargetCache();
    const int before = CountLent(cache);
    RenderFrame();
    D3D11::RenderTarget* output = m_rtt->GetOutputTarget();
    ASSERT_NE(output, nullptr);
    auto saw = [&](const RecordingVideoNode& node) {
        return std::count(node.m_inputs.begin(), node.m_inputs.end(), output) > 0;
    };
    EXPECT_TRUE(saw(direct));
    EXPECT_TRUE(saw(inGroup)) << "the walk descends into other nodes";
    EXPECT_FALSE(saw(belowDisabled)) << "a disabled node stops the walk";
    EXPECT_FALSE(saw(outOfRange));
    // What the chains handed back went to the cache: only the texture is held.
    EXPECT_EQ(CountLent(cache), before + 1);
    for (RecordingVideoNode* node : {&direct, &inGroup}) node->ReleaseFrameResources();
    m_rtt->ReleaseFrameResources();
    EXPECT_EQ(CountLent(cache), before);
    m_rtt->ClearChildren();
    group.ClearChildren();
    disabled.ClearChildren();
}

} // namespace
