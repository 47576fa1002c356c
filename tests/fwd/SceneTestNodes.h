#pragma once
// Nodes the run-time scene tests build their graphs from: a node that
// queues a mesh and a camera whose view the aspect ratio leaves alone, and
// a fixture that renders a scene's frame into the test target.

#include "FwdTestSupport.h"

#include "fwd/render/MeshRenderElement.h"
#include "fwd/render/Scene.h"
#include "scenegraph/Node.h"

#include <functional>
#include <utility>
#include <vector>

namespace TessTest {

// A node that queues one mesh while it renders, and notes the time and
// frame delta it rendered at. With a colour switch time, the mesh's
// material is red before it and black from it on.
class MeshNode : public Tessarine::Scenegraph::Node {
public:
    void Render(Tessarine::Scenegraph::RenderContext* context,
                Tessarine::Scenegraph::BaseRenderManager* manager) override
    {
        m_seen.push_back({context->m_time, context->m_deltaTime});
        if (m_material && m_colourSwitchTime > 0.0f) {
            const float red = context->m_time < m_colourSwitchTime ? 1.0f : 0.0f;
            m_material->m_colour[0] = red;
            m_material->m_colour[1] = m_material->m_colour[2] = 0.0f;
        }
        static_cast<Fwd::RenderManager*>(manager)->AddMeshRenderElement(static_cast<Fwd::RenderContext*>(context),
                                                                        m_data);
    }
    const Fwd::MeshRenderData* m_data = nullptr;
    Fwd::MaterialShadingState* m_material = nullptr;
    float m_colourSwitchTime = 0.0f;
    std::vector<std::pair<float, float>> m_seen; // (time, frame delta)
};

// A camera whose orthographic view the aspect ratio does not change.
class FixedCamera : public Tessarine::Scenegraph::BaseCameraNode {
public:
    FixedCamera() { m_projection.m[2][2] = 0.1f; }
    void SetAspectRatio(float) override {}
};

// A scene frame into the test target, with one quad queued by m_node.
class SceneFrameFixture : public FwdGpuFixture {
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
    std::vector<Rgba> Render(Fwd::Scene& scene, const std::function<void(Fwd::RenderContext&)>& setUp = {})
    {
        scene.GetRoot()->SetEndTime(100000);
        scene.GetRoot()->ResetInstanceCounts(nullptr);
        scene.GetRoot()->Initialise(nullptr);
        D3D11::RenderTarget* output = m_target;
        m_device->PushRenderTargets(&output, 1, nullptr, false);
        Fwd::RenderContext context;
        context.m_frameWidth = context.m_frameHeight = kSize;
        context.m_time = 1.0f;
        if (setUp) setUp(context);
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

} // namespace TessTest
