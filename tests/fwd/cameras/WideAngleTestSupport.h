#pragma once
// The wide-angle cameras' scene: unlit square markers five units from the
// camera along +X, -X, +Y, -Y, +Z, -Z and two diagonals, each facing the
// camera and of its own colour, rendered through a camera's views into the
// tiles of the layer; the camera's resolve then turns them into the
// layer's final image. The tests map each marker's direction on the CPU
// to its output pixel and read the colour there.

#include "FwdTestSupport.h"

#include "fwd/deferred/DeferredRenderer.h"
#include "fwd/render/MeshRenderElement.h"
#include "scenegraph/Node.h"
#include "scenegraph/cameras/CameraNode.h"

#include <cmath>
#include <memory>
#include <vector>

namespace TessTest::WideAngle {

struct Dir {
    double x, y, z;
};

inline Dir Normalised(Dir d)
{
    const double l = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
    return {d.x / l, d.y / l, d.z / l};
}

struct Marker {
    const char* name;
    Dir direction;
    Rgba colour;
};

inline const std::vector<Marker>& Markers()
{
    static const std::vector<Marker> markers = {
        {"+X", {1, 0, 0}, {255, 0, 0, 255}},
        {"-X", {-1, 0, 0}, {0, 255, 255, 255}},
        {"+Y", {0, 1, 0}, {0, 255, 0, 255}},
        {"-Y", {0, -1, 0}, {255, 0, 255, 255}},
        {"+Z", {0, 0, 1}, {255, 255, 0, 255}},
        {"-Z", {0, 0, -1}, {255, 255, 255, 255}},
        {"diagonal right up ahead", Normalised({0.6, 0.45, 1.0}), {255, 128, 0, 255}},
        {"diagonal left down behind", Normalised({-1.0, -0.35, -0.7}), {128, 0, 255, 255}},
    };
    return markers;
}

constexpr float kBackground[4] = {0, 0, 0.25f, 1};
constexpr double kPi = 3.14159265358979323846;

// A pixel position (x to the right, y downwards, in pixels of the output).
struct Place {
    double x, y;
    bool visible = true;
};

// From (u, v), both 0..1 with v upwards, over an output of w x h.
inline Place FromUV(double u, double v, double w, double h) { return {u * w, (1.0 - v) * h}; }

class WideAngleGpuFixture : public FwdGpuFixture {
protected:
    void SetUp() override
    {
        FwdGpuFixture::SetUp();
        for (const Marker& m : Markers()) AddMarker(m);
    }
    void TearDown() override
    {
        m_markers.clear();
        FwdGpuFixture::TearDown();
    }

    // One frame of the markers through the camera at the origin (looking
    // along +Z) into an output of width x height; the layer's final image
    // is read back. The camera's PrepareFrame writes the views, as the
    // scene has it do.
    std::vector<Rgba> RenderThrough(Tessarine::Scenegraph::CameraNode& camera, uint32_t width, uint32_t height)
    {
        BeginFrame({-5, 1}, kBackground);
        m_layer->m_ownDepthBuffer = !m_layerWithoutDepth;
        m_context->m_frameWidth = width;
        m_context->m_frameHeight = height;
        camera.SetAspectRatio(float(width) / float(height));
        m_context->m_camera = &camera;
        m_context->m_view = camera.m_view;
        m_context->m_projection = camera.m_projection;
        m_context->m_cameraPosition = Tessarine::Core::Vector3(0, 0, 0);
        m_context->UpdateViewMatrices();
        m_context->m_sourceViewState.Reset();
        camera.PrepareFrame(m_context.get());
        m_context->m_activeViewState = m_context->m_sourceViewState;
        m_layer->m_viewState = m_context->m_sourceViewState;
        QueueMarkers();
        m_manager->PrepareFrame(m_context.get());
        m_manager->RenderPreRenderOperations(m_context.get());
        m_manager->ExecuteRenderPasses(m_context.get());
        m_manager->RenderPostRenderOperations(m_context.get());
        std::vector<Rgba> pixels;
        if (m_layerWithoutDepth) {
            EXPECT_EQ(m_layer->GetDepthStencil(m_context.get()), nullptr);
        }
        if (Fwd::RenderLayer* layer = m_layer.get(); layer->GetCompositionBuffer()) {
            EXPECT_EQ(layer->GetCompositionBuffer()->GetWidth(), width);
            EXPECT_EQ(layer->GetCompositionBuffer()->GetHeight(), height);
            pixels = ReadPixels(layer->GetCompositionBuffer());
        }
        m_context->m_camera = m_camera.get();
        m_manager->ResetFrame();
        m_context->m_sourceViewState.Reset();
        m_context->m_activeViewState.Reset();
        m_layer->m_viewState.Reset();
        return pixels;
    }

    // Queues every marker's element for the frame begun.
    void QueueMarkers()
    {
        m_context->m_currentNode = &m_node;
        for (auto& marker : m_markers) EXPECT_NE(m_manager->AddMeshRenderElement(m_context.get(), &marker->data), nullptr);
    }

    // The marker's colour at its place, or a record of what was found.
    static void ExpectMarkerAt(const std::vector<Rgba>& pixels, uint32_t width, uint32_t height, const Marker& marker,
                               Place place)
    {
        if (!place.visible) return;
        const uint32_t x = uint32_t(std::clamp(place.x, 0.0, double(width) - 1));
        const uint32_t y = uint32_t(std::clamp(place.y, 0.0, double(height) - 1));
        ASSERT_EQ(pixels.size(), size_t(width) * height);
        const Rgba found = pixels[size_t(y) * width + x];
        EXPECT_PRED3(NearBy, found, marker.colour, 24) << marker.name << " at (" << x << ", " << y << ")";
    }

    // The layer holds no depth target (nor does any other).
    bool m_layerWithoutDepth = false;

private:
    void AddMarker(const Marker& m)
    {
        const double distance = 5.0, half = 0.45;
        const Dir d = Normalised(m.direction);
        // Two axes across the direction.
        Dir a = std::fabs(d.y) < 0.9 ? Dir{0, 1, 0} : Dir{1, 0, 0};
        Dir s = Normalised({a.y * d.z - a.z * d.y, a.z * d.x - a.x * d.z, a.x * d.y - a.y * d.x});
        Dir t = {d.y * s.z - d.z * s.y, d.z * s.x - d.x * s.z, d.x * s.y - d.y * s.x};
        std::vector<float> positions, normals;
        for (int corner = 0; corner < 4; ++corner) {
            const double cs = (corner & 1) ? half : -half, ct = (corner & 2) ? half : -half;
            positions.insert(positions.end(), {float(d.x * distance + s.x * cs + t.x * ct),
                                               float(d.y * distance + s.y * cs + t.y * ct),
                                               float(d.z * distance + s.z * cs + t.z * ct), 1.0f});
            normals.insert(normals.end(), {float(-d.x), float(-d.y), float(-d.z), 0.0f});
        }
        auto entry = std::make_unique<Entry>();
        entry->material.m_lit = 0;
        entry->material.m_colour[0] = m.colour.r / 255.0f;
        entry->material.m_colour[1] = m.colour.g / 255.0f;
        entry->material.m_colour[2] = m.colour.b / 255.0f;
        const float lo[3] = {-10, -10, -10}, hi[3] = {10, 10, 10};
        entry->mesh.geometry.SetBounds(lo, hi);
        entry->mesh.geometry.m_positions = entry->mesh.Make(positions);
        entry->mesh.geometry.m_normals = entry->mesh.Make(normals);
        entry->mesh.geometry.m_indices = entry->mesh.MakeIndices({0, 1, 2, 2, 1, 3, 0, 2, 1, 2, 3, 1});
        entry->mesh.geometry.m_vertexCount = 4;
        entry->mesh.geometry.m_indexCount = 12;
        entry->data.m_geometry = &entry->mesh.geometry;
        entry->data.m_material = &entry->material;
        for (int i = 0; i < 3; ++i) {
            entry->data.m_bounds[i] = -10;
            entry->data.m_bounds[i + 3] = 10;
        }
        m_markers.push_back(std::move(entry));
    }

    struct Entry {
        TestMesh mesh;
        Fwd::MaterialShadingState material;
        Fwd::MeshRenderData data;
    };
    std::vector<std::unique_ptr<Entry>> m_markers;
    Tessarine::Scenegraph::Node m_node;
};

} // namespace TessTest::WideAngle
