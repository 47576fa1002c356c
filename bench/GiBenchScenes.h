#pragma once
// What the global-illumination benchmarks share: lit quads of one colour,
// the start of a deferred frame of the bench size through a camera, and
// frames run under the GPU timer with their sections reported per frame,
// and the per-element cost of a plain compute pass.

#include "BenchRenderer.h"
#include "GpuSections.h"
#include "core/system/Ref.h"
#include "d3d11/Query.h"
#include "d3d11/StructuredBuffer.h"
#include "fwd/familybase/ObjectComputePass.h"
#include "fwd/render/BaseShader.h"
#include "fwd/render/RenderContext.h"
#include "fwd/render/ShaderInclude.h"
#include "support/TestPaths.h"
#include "fwd/familybase/BaseGeometry.h"
#include "fwd/render/MeshRenderElement.h"
#include "fwd/render/RenderPass.h"
#include "fwd/familybase/MaterialShadingState.h"
#include "scenegraph/Node.h"
#include "scenegraph/cameras/BaseCameraNode.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace TessBench {

// A lit, rough quad of one colour with its node (in the scene forever).
struct BenchSurface {
    Tessarine::Core::Ref<Tessarine::Fwd::BaseGeometry> geometry{new Tessarine::Fwd::BaseGeometry()};
    std::vector<Tessarine::Core::Ref<Tessarine::D3D11::StructuredBuffer>> buffers;
    Tessarine::Fwd::MaterialShadingState material;
    Tessarine::Fwd::MeshRenderData mesh;
    Tessarine::Scenegraph::Node node;

    // Corners (x, y, z, 1) in order round the quad.
    void Make(const std::vector<float>& corners, const float normal[3], const float colour[3])
    {
        auto make = [&](const void* data, uint32_t count, uint32_t stride) {
            auto* b = new Tessarine::D3D11::StructuredBuffer();
            b->Create(count, stride, false, false, data);
            buffers.emplace_back(b);
            return b;
        };
        std::vector<float> normals;
        for (int i = 0; i < 4; ++i) normals.insert(normals.end(), {normal[0], normal[1], normal[2], 0.0f});
        const uint32_t indices[] = {0, 1, 2, 0, 2, 3};
        geometry->m_positions = make(corners.data(), 4, 16);
        geometry->m_normals = make(normals.data(), 4, 16);
        geometry->m_indices = make(indices, 6, 4);
        geometry->m_vertexCount = 4;
        geometry->m_indexCount = 6;
        const float lo[3] = {-1, -1, -1}, hi[3] = {1, 1, 1};
        geometry->SetBounds(lo, hi);
        material.m_lit = 1;
        material.m_roughness = 1.0f;
        for (int i = 0; i < 3; ++i) material.m_colour[i] = colour[i];
        mesh.m_geometry = geometry.Get();
        mesh.m_material = &material;
        node.SetEndTime(100000);
    }
    void Release()
    {
        geometry.Reset();
        buffers.clear();
    }
};

// A frame of width x height begun through the camera at the eye: passes -5
// (G-buffer, cleared) and 1 over all layers, the deferred layer current.
inline void BeginDeferredFrame(BenchRenderer& r, Tessarine::Scenegraph::BaseCameraNode& camera,
                               Tessarine::Fwd::RenderLayer& layer, const Tessarine::Core::Vector3& eye, uint32_t width,
                               uint32_t height)
{
    Tessarine::Fwd::RenderContext& context = *r.context;
    context.BeginFrame();
    context.m_frameWidth = width;
    context.m_frameHeight = height;
    context.m_renderManager = r.manager;
    context.m_camera = &camera;
    context.m_view = camera.m_view;
    context.m_projection = camera.m_projection;
    context.m_cameraPosition = eye;
    context.UpdateViewMatrices();
    r.manager->ResetFrame();
    for (int32_t type : {-5, 1}) {
        Tessarine::Fwd::RenderPass* pass = r.manager->GetOrCreateRenderPass(type);
        pass->m_allLayers = 1;
        pass->m_clearFlags = type == -5 ? 7 : 0;
    }
    layer.m_ownDepthBuffer = true;
    layer.m_deferred = true;
    r.manager->AddRenderLayer(&layer);
    context.m_currentRenderLayer = &layer;
}

// The frame's stages: preparation, pre-render operations, the passes,
// post-render operations.
inline void RunDeferredFrame(BenchRenderer& r)
{
    r.manager->PrepareFrame(r.context.get());
    r.manager->RenderPreRenderOperations(r.context.get());
    r.manager->ExecuteRenderPasses(r.context.get());
    r.manager->RenderPostRenderOperations(r.context.get());
}

// Runs frame() once an iteration under the GPU timer and reports the
// sections whose names pass keep, in ms per frame, as counters (with the
// frame's time outside every section, GpuSections.h).
template <typename Frame, typename Keep>
void ProfiledFrames(benchmark::State& state, Frame frame, Keep keep)
{
    GpuSections sections;
    for (auto _ : state) {
        sections.BeginFrame();
        frame();
        sections.EndFrame();
    }
    sections.Report(state, keep);
}

// A plain compute pass over `elements` 16-byte elements (two read, one
// written: the particle floor's effect); Dispatch issues it once.
class PlainPass {
public:
    bool Create(uint32_t elements)
    {
        namespace Compute = Tessarine::Fwd::ObjectCompute;
        std::ifstream in(TessTest::TestDataDir() + "/fwd/particle-bench-floor.fx", std::ios::binary);
        const std::string source((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        Tessarine::Fwd::ShaderInclude include;
        m_groups = (elements + 63) / 64;
        m_rowGroups = std::min<uint32_t>(m_groups, 4096);
        m_a = Tessarine::Core::Ref<Tessarine::D3D11::StructuredBuffer>(Compute::Make(elements, 16, nullptr, true));
        m_v = Tessarine::Core::Ref<Tessarine::D3D11::StructuredBuffer>(Compute::Make(elements, 16, nullptr, true));
        m_out = Tessarine::Core::Ref<Tessarine::D3D11::StructuredBuffer>(Compute::Make(elements, 16, nullptr, true));
        if (source.empty() || !m_a || !m_v || !m_out
            || !m_effect->CreateFromSource("PlainPassFloor.fx", source.c_str(), source.size(), &include, nullptr, 0))
            return false;
        Compute::Bind(m_effect.Get(), "POSITIONLIFEBUFFER", m_a.Get());
        Compute::Bind(m_effect.Get(), "VELOCITYTIMEBUFFER", m_v.Get());
        Compute::Bind(m_effect.Get(), "RWPOSITIONLIFEBUFFER", m_out.Get());
        Compute::BindUInt(m_effect.Get(), "DISPATCHGROUPCOUNT", m_rowGroups);
        Compute::BindFloat(m_effect.Get(), "TIMEDELTA", 1.0f / 60.0f);
        return m_effect->SetTechnique(m_effect->GetTechnique("Floor"));
    }
    ~PlainPass()
    {
        if (m_out) Tessarine::Fwd::ObjectCompute::Bind(m_effect.Get(), "RWPOSITIONLIFEBUFFER", nullptr);
    }
    void Dispatch(Tessarine::Fwd::RenderContext& context)
    {
        m_effect->DispatchAllPasses(context, m_rowGroups, (m_groups + m_rowGroups - 1) / m_rowGroups, 1);
    }

private:
    Tessarine::Core::Ref<Tessarine::Fwd::BaseShader> m_effect{new Tessarine::Fwd::BaseShader()};
    Tessarine::Core::Ref<Tessarine::D3D11::StructuredBuffer> m_a, m_v, m_out;
    uint32_t m_groups = 0, m_rowGroups = 1;
};

// Nanoseconds an element of a plain compute pass over 8,388,608 elements
// (PlainPass), the median of five runs after one that makes the pass's
// code; 0 when the pass cannot be made. The least a pass over as many
// elements can cost. Each of its buffers is 128 MB, the most llvmpipe
// binds as one storage buffer (a wider one is left unbound).
inline double PlainPassNanoseconds(Tessarine::Fwd::RenderContext& context)
{
    constexpr uint32_t kElements = 1u << 23;
    PlainPass pass;
    Tessarine::D3D11::Query done;
    if (!pass.Create(kElements) || !done.Create(Tessarine::Platform::Gpu::QUERY_EVENT)) return 0.0;
    std::vector<double> ns;
    for (int i = 0; i < 6; ++i) {
        const auto start = std::chrono::steady_clock::now();
        pass.Dispatch(context);
        if (!done.End() || !done.GetResult()) return 0.0;
        const double t = std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count();
        if (i) ns.push_back(t / double(kElements));
    }
    std::sort(ns.begin(), ns.end());
    return ns[ns.size() / 2];
}

// ProfiledFrames with the plain pass's cost an element measured just
// before and just after the frames, since the machine's load moves it:
// their mean, also reported as "floor_ns".
template <typename Frame, typename Keep>
double ProfiledFramesAndFloor(benchmark::State& state, Tessarine::Fwd::RenderContext& context, Frame frame, Keep keep)
{
    const double before = PlainPassNanoseconds(context);
    ProfiledFrames(state, frame, keep);
    const double floor = 0.5 * (before + PlainPassNanoseconds(context));
    state.counters["floor_ns"] = floor;
    return floor;
}

} // namespace TessBench
