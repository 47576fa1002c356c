// The run-time scene's frame from end to end: traversals queue a mesh
// through a node, the passes draw it into the scene's layer, and the
// layer's composition reaches the output; every borrowed target is back in
// the cache after the frame; a scene without camera draws nothing. Motion
// blur's sub-frame times and accumulation, the off-screen output, drawing
// over the current output, and the order of scene-level processing nodes.

#include "FwdTestSupport.h"
#include "SceneTestNodes.h"

#include "d3d11/GPUTimer.h"
#include "fwd/render/MeshRenderElement.h"
#include "fwd/render/Scene.h"
#include "fwd/familybase/VideoProcessingBaseNode.h"
#include "scenegraph/Node.h"

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>

using namespace TessTest;

namespace {

// A video-processing node fed by the image inputs it is given.
class VideoNode : public Fwd::VideoProcessingBaseNode {
public:
    int32_t GetImageInputs(Tessarine::Scenegraph::NodeList& out) override
    {
        for (Tessarine::Scenegraph::BaseNode* input : m_inputs) out.PushBack(input);
        return int32_t(m_inputs.size());
    }
    std::vector<Tessarine::Scenegraph::BaseNode*> m_inputs;
};

using SceneGpuTest = SceneFrameFixture;

TEST_F(SceneGpuTest, AFrameReachesTheOutputAndGivesEveryTargetBack)
{
    D3D11::RenderTargetCache& cache = *m_device->GetRenderTargetCache();
    const int before = CountLent(cache);
    Fwd::Scene scene;
    scene.GetRoot()->AddChild(&m_camera2);
    scene.GetRoot()->AddChild(&m_node);
    scene.m_clearBackground = 1;
    scene.m_backgroundColour[2] = 0.5f;
    const std::vector<Rgba> pixels = Render(scene);
    EXPECT_PRED3(NearBy, Pixel(pixels, 2, 2), (Rgba{0, 0, 128, 255}), 1) << Pixel(pixels, 2, 2);
    EXPECT_PRED3(NearBy, Pixel(pixels, 32, 32), (Rgba{255, 128, 0, 255}), 1) << Pixel(pixels, 32, 32);
    EXPECT_EQ(CountLent(cache), before);
    scene.GetRoot()->ClearChildren();
}

TEST_F(SceneGpuTest, WithoutCameraEveryPassLogsAndTheFrameStillCompletes)
{
    LogCapture log(true);
    Fwd::Scene scene;
    scene.GetRoot()->AddChild(&m_node);
    m_target->Clear(0, 1, 0, 1);
    const std::vector<Rgba> pixels = Render(scene);
    EXPECT_EQ(CountMessage(log, "Error: no camera"), 2u); // passes 0 and 1
    // No pass drew into the layer, so nothing is composited: the output is untouched.
    EXPECT_EQ(CountNear(pixels, Rgba{0, 255, 0, 255}, 0, 0, kSize, kSize, 0), size_t(kSize) * kSize);
    scene.GetRoot()->ClearChildren();
}

TEST_F(SceneGpuTest, MotionBlurSubFramesSpreadOverTheShutter)
{
    struct Case {
        const char* name;
        uint8_t deferred;
        int32_t subFrames, samples;
        float shutter;
        std::vector<std::pair<float, float>> seen; // (time, frame delta) per sample
    };
    const std::vector<Case> cases = {
        // Motion blur belongs to the deferred path: forward frames run once, delta unchanged.
        {"forward", 0, 4, 2, 0.04f, {{1.0f, 0.1f}}},
        {"four sub-frames", 1, 4, 1, 0.04f, {{0.97f, 0.06f}, {0.98f, 0.01f}, {0.99f, 0.01f}, {1.0f, 0.01f}}},
        {"two samples each", 1, 2, 2, 0.04f, {{0.98f, 0.06f}, {0.98f, 0.0f}, {1.0f, 0.02f}, {1.0f, 0.0f}}},
        {"no shutter", 1, 2, 1, 0.0f, {{1.0f, 0.1f}, {1.0f, 0.0f}}},
    };
    D3D11::RenderTargetCache& cache = *m_device->GetRenderTargetCache();
    const int before = CountLent(cache);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fwd::Scene scene;
        scene.GetRoot()->AddChild(&m_camera2);
        scene.GetRoot()->AddChild(&m_node);
        scene.m_settings.m_deferredShading = c.deferred;
        m_node.m_seen.clear();
        Render(scene, [&](Fwd::RenderContext& context) {
            context.m_previousTime = 0.9f;
            context.m_deltaTime = 0.1f;
            context.m_motionBlurEnabled = 1;
            context.m_motionBlurSubFrames = c.subFrames;
            context.m_motionBlurSamples = c.samples;
            context.m_shutterLength = c.shutter;
        });
        ASSERT_EQ(m_node.m_seen.size(), c.seen.size());
        for (size_t i = 0; i < c.seen.size(); ++i) {
            EXPECT_NEAR(m_node.m_seen[i].first, c.seen[i].first, 1e-5f) << i;
            EXPECT_NEAR(m_node.m_seen[i].second, c.seen[i].second, 1e-5f) << i;
        }
        EXPECT_EQ(CountLent(cache), before);
        scene.GetRoot()->ClearChildren();
    }
}

TEST_F(SceneGpuTest, MotionBlurShowsTheMeanOfTheSubFrames)
{
    // Red in the first of four sub-frames, black in the others: a quarter
    // red where the quad is; the background is the same in all of them.
    Fwd::Scene scene;
    scene.GetRoot()->AddChild(&m_camera2);
    scene.GetRoot()->AddChild(&m_node);
    scene.m_settings.m_deferredShading = 1;
    scene.m_backgroundColour[2] = 0.5f;
    m_node.m_material = &m_material;
    m_node.m_colourSwitchTime = 0.975f;
    const std::vector<Rgba> pixels = Render(scene, [](Fwd::RenderContext& context) {
        context.m_previousTime = 0.9f;
        context.m_deltaTime = 0.1f;
        context.m_motionBlurEnabled = 1;
        context.m_motionBlurSubFrames = 4;
        context.m_shutterLength = 0.04f;
    });
    EXPECT_PRED3(NearBy, Pixel(pixels, 32, 32), (Rgba{64, 0, 0, 255}), 2) << Pixel(pixels, 32, 32);
    EXPECT_PRED3(NearBy, Pixel(pixels, 2, 2), (Rgba{0, 0, 128, 255}), 2) << Pixel(pixels, 2, 2);
    scene.GetRoot()->ClearChildren();
}

TEST_F(SceneGpuTest, AnOffscreenOutputHoldsTheFrameAndIsDrawnToTheCurrentTarget)
{
    D3D11::RenderTargetCache& cache = *m_device->GetRenderTargetCache();
    D3D11::RenderTarget output;
    ASSERT_TRUE(output.Create(kSize, kSize, Tessarine::Platform::Gpu::FORMAT_R8G8B8A8_UNORM, 1));
    const int before = CountLent(cache);
    Fwd::Scene scene;
    scene.GetRoot()->AddChild(&m_camera2);
    scene.GetRoot()->AddChild(&m_node);
    scene.m_clearBackground = 1;
    scene.m_backgroundColour[2] = 0.5f;
    scene.m_offscreenOutput = &output;
    m_target->Clear(0, 1, 0, 1);
    const std::vector<Rgba> pixels = Render(scene);
    for (const std::vector<Rgba>& image : {pixels, ReadPixels(&output)}) {
        EXPECT_PRED3(NearBy, Pixel(image, 2, 2), (Rgba{0, 0, 128, 255}), 1) << Pixel(image, 2, 2);
        EXPECT_PRED3(NearBy, Pixel(image, 32, 32), (Rgba{255, 128, 0, 255}), 1) << Pixel(image, 32, 32);
    }
    EXPECT_EQ(CountLent(cache), before);
    scene.GetRoot()->ClearChildren();
}

TEST_F(SceneGpuTest, RenderOverModeSevenDrawsTheSceneOverTheCurrentOutput)
{
    D3D11::RenderTargetCache& cache = *m_device->GetRenderTargetCache();
    const int before = CountLent(cache);
    for (const int32_t mode : {0, 7}) {
        SCOPED_TRACE(mode);
        Fwd::Scene scene;
        scene.GetRoot()->AddChild(&m_camera2);
        scene.GetRoot()->AddChild(&m_node);
        scene.m_renderOverMode = mode;
        scene.m_clearBackground = 1;
        const float blue[4] = {0, 0, 1, 1};
        std::copy(blue, blue + 4, scene.m_backgroundColour);
        m_target->Clear(0, 1, 0, 1);
        const std::vector<Rgba> pixels = Render(scene);
        // Without mode 7 the layer's cleared background replaces the output;
        // with it the output is drawn under the scene.
        const Rgba around = mode == 7 ? Rgba{0, 255, 0, 255} : Rgba{0, 0, 255, 255};
        EXPECT_PRED3(NearBy, Pixel(pixels, 2, 2), around, 1) << Pixel(pixels, 2, 2);
        EXPECT_PRED3(NearBy, Pixel(pixels, 32, 32), (Rgba{255, 128, 0, 255}), 1) << Pixel(pixels, 32, 32);
        EXPECT_EQ(CountLent(cache), before);
        scene.GetRoot()->ClearChildren();
    }
}

TEST_F(SceneGpuTest, VideoProcessingNodesComeAfterTheirSources)
{
    // Nodes a, b, c; "x" is a plain node, "f" forwards to its source.
    struct Case {
        const char* name;
        std::vector<const char*> listed;
        std::vector<std::pair<const char*, const char*>> feeds; // (node, input)
        std::vector<const char*> ordered;
    };
    const std::vector<Case> cases = {
        {"fed node listed first moves behind its source", {"b", "a"}, {{"b", "a"}}, {"a", "b"}},
        {"chain listed in reverse", {"c", "b", "a"}, {{"c", "b"}, {"b", "a"}}, {"a", "b", "c"}},
        {"plain nodes keep their order in front", {"b", "x", "a"}, {{"b", "a"}}, {"x", "a", "b"}},
        {"a source reached through a forwarding node", {"b", "f", "a"}, {{"b", "f"}, {"f", "a"}}, {"f", "a", "b"}},
        {"independent nodes keep their order", {"c", "b", "a"}, {}, {"c", "b", "a"}},
        {"a cycle ends after as many passes as nodes", {"a", "b"}, {{"a", "b"}, {"b", "a"}}, {"a", "b"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::map<std::string, std::unique_ptr<Tessarine::Scenegraph::BaseNode>> nodes;
        for (const char* name : {"a", "b", "c", "f"}) nodes[name] = std::make_unique<VideoNode>();
        nodes["x"] = std::make_unique<Tessarine::Scenegraph::Node>();
        auto* forwarding = static_cast<VideoNode*>(nodes["f"].get());
        forwarding->m_forwarding = 1;
        for (const auto& [node, input] : c.feeds) {
            if (std::string(node) == "f")
                forwarding->m_forwardedSource = nodes[input].get();
            else
                static_cast<VideoNode*>(nodes[node].get())->m_inputs.push_back(nodes[input].get());
        }
        Fwd::Scene scene;
        for (const char* name : c.listed) scene.AddSceneNode(nodes[name].get());
        scene.OrderProcessingNodes();
        std::vector<std::string> order;
        for (Tessarine::Scenegraph::BaseNode* node : scene.m_sceneNodes)
            for (const auto& [name, held] : nodes)
                if (held.get() == node) order.push_back(name);
        EXPECT_EQ(order, std::vector<std::string>(c.ordered.begin(), c.ordered.end()));
    }
}

TEST_F(SceneGpuTest, FrameStagesAreMarkedForTheProfilerOnlyWhileItIsOn)
{
    D3D11::GPUTimer* timer = m_device->GetGPUTimer();
    ASSERT_NE(timer, nullptr);
    Fwd::Scene scene;
    scene.GetRoot()->AddChild(&m_camera2);
    scene.GetRoot()->AddChild(&m_node);
    for (const bool profiling : {false, true}) {
        SCOPED_TRACE(profiling);
        timer->SetProfiling(profiling);
        // The ninth frame resolves the first.
        for (int frame = 0; frame < 9; ++frame) {
            timer->BeginFrame();
            const uint32_t open = timer->GetOpenSectionCount();
            Render(scene);
            EXPECT_EQ(timer->GetOpenSectionCount(), open); // every section closed again
            timer->EndFrame();
        }
        std::set<std::string> names;
        for (const auto& entry : timer->GetCapture().GetEntries()) names.insert(entry.m_name);
        if (!profiling) {
            EXPECT_EQ(timer->GetAllocatedSectionCount(), 0u);
            continue;
        }
        for (const char* name : {"NodeHierarchyRender", "SceneRenderScene", "RenderPreRenderOperations",
                                 "ExecuteRenderPass", "RenderBufferedDrawcalls", "RenderPostRenderOperations"})
            EXPECT_EQ(names.count(name), 1u) << name;
    }
    timer->SetProfiling(false);
    scene.GetRoot()->ClearChildren();
}

TEST_F(SceneGpuTest, APickReadsTheNodeIdThatTheLastFrameDrewUnderThePoint)
{
    Fwd::Scene scene;
    scene.GetRoot()->AddChild(&m_camera2);
    scene.GetRoot()->AddChild(&m_node);
    float centre[2] = {0.0f, 0.0f}, corner[2] = {-0.95f, 0.95f};
    // Without the picking setting no buffer is kept and nothing is picked.
    Render(scene);
    EXPECT_EQ(scene.GetPickingBuffer(), nullptr);
    EXPECT_EQ(scene.Pick(centre), 0);

    scene.m_settings.m_picking = 1;
    Render(scene);
    ASSERT_NE(scene.GetPickingBuffer(), nullptr);
    const int32_t picked = scene.Pick(centre);
    EXPECT_GT(picked, 0); // the node's square covers the centre
    EXPECT_EQ(scene.m_pickedResult, picked);
    EXPECT_EQ(scene.Pick(corner), 0);
    EXPECT_EQ(scene.m_pickedResult, 0);
    // Without a point, the scene's pick position (0..1 over the view).
    scene.m_pickPosition[0] = scene.m_pickPosition[1] = 0.5f;
    EXPECT_EQ(scene.Pick(nullptr), picked);
    scene.GetRoot()->ClearChildren();
}

} // namespace
