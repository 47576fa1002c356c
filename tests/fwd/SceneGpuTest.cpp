// The run-time scene's frame from end to end: traversals queue a mesh
// through a node, the passes draw it into the scene's layer, and the
// layer's composition reaches the output; every borrowed target is back in
// the cache after the frame; a scene without camera draws nothing.

#include "FwdTestSupport.h"

#include "fwd/MeshRenderElement.h"
#include "fwd/Scene.h"
#include "scenegraph/Node.h"

using namespace TessTest;

namespace {

// A node that queues one mesh while it renders.
class MeshNode : public Tessarine::Scenegraph::Node {
public:
    void Render(Tessarine::Scenegraph::RenderContext* context,
                Tessarine::Scenegraph::BaseRenderManager* manager) override
    {
        static_cast<Fwd::RenderManager*>(manager)->AddMeshRenderElement(static_cast<Fwd::RenderContext*>(context),
                                                                        m_data);
    }
    const Fwd::MeshRenderData* m_data = nullptr;
};

// A camera whose orthographic view the aspect ratio does not change.
class FixedCamera : public Tessarine::Scenegraph::BaseCameraNode {
public:
    FixedCamera() { m_projection.m[2][2] = 0.1f; }
    void SetAspectRatio(float) override {}
};

class SceneGpuTest : public FwdGpuFixture {
protected:
    void SetUp() override
    {
        FwdGpuFixture::SetUp();
        m_quad.geometry.m_positions =
            m_quad.Make({-0.5f, 0.5f, 1, 1, 0.5f, 0.5f, 1, 1, -0.5f, -0.5f, 1, 1, 0.5f, -0.5f, 1, 1});
        m_quad.geometry.m_indices = m_quad.MakeIndices({0, 1, 2, 2, 1, 3});
        m_quad.geometry.m_vertexCount = 4;
        m_quad.geometry.m_indexCount = 6;
        m_material.m_colour[0] = 1.0f;
        m_material.m_colour[1] = 0.5f;
        m_material.m_colour[2] = 0.0f;
        m_data.m_geometry = &m_quad.geometry;
        m_data.m_material = &m_material;
        m_node.m_data = &m_data;
        m_node.SetEndTime(100000);
        m_camera2.SetEndTime(100000);
    }
    void TearDown() override
    {
        m_quad.buffers.clear();
        FwdGpuFixture::TearDown();
    }

    // One frame of the scene into the test target.
    std::vector<Rgba> Render(Fwd::Scene& scene)
    {
        scene.GetRoot()->SetEndTime(100000);
        scene.GetRoot()->ResetInstanceCounts(nullptr);
        scene.GetRoot()->Initialise(nullptr);
        D3D11::RenderTarget* output = m_target;
        m_device->PushRenderTargets(&output, 1, nullptr, false);
        Fwd::RenderContext context;
        context.m_frameWidth = context.m_frameHeight = kSize;
        context.m_time = 1.0f;
        scene.RenderScene(&context, false);
        scene.EndFrame();
        m_device->PopRenderTargets();
        return ReadPixels();
    }

    TestMesh m_quad;
    Fwd::MaterialShadingState m_material;
    Fwd::MeshRenderData m_data;
    MeshNode m_node;
    FixedCamera m_camera2;
};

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

} // namespace
