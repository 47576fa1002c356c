// A 100,000-point mesh (a 400 x 250 grid of quads) skinned by two joints,
// then given fresh point normals, once per iteration:
//   Gpu  the two compute passes of the object deformation effect, waited
//        for with an event query (llvmpipe runs them on the CPU's cores);
//   Cpu  the same formulas in the tests' plain C++ reference, one thread.
#include "ObjectDeformReference.h"

#include "d3d11/Query.h"
#include "BenchDevice.h"
#include "d3d11/RenderDevice.h"
#include "d3d11/StructuredBuffer.h"
#include "fwd/render/BaseShader.h"
#include "fwd/familybase/ObjectComputePass.h"
#include "fwd/objectbase/ObjectTopology.h"
#include "platform/gpu/Context.h"
#include "platform/gpu/Device.h"
#include "platform/gpu/GpuTypes.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

namespace {

using namespace Tessarine;
namespace Gpu = Platform::Gpu;
namespace Cpu = TessTest::DeformReference;
namespace OC = Fwd::ObjectCompute;

constexpr uint32_t kColumns = 400, kRows = 250; // 401 x 251 = 100,651 points

// Input shared by both benchmarks, so the CPU and GPU sides skin identical data. Per-point arrays
// run in the same order as rest, row by row; joints holds 16 floats per joint.
struct Mesh {
    std::vector<Cpu::F4> rest;
    std::vector<uint32_t> boneIndices, boneWeights;
    std::vector<float> joints;
    Fwd::ObjectTopology::Tables tables;

    Mesh()
    {
        Fwd::ObjectTopology::PolygonSet polygons;
        polygons.m_numPoints = (kColumns + 1) * (kRows + 1);
        std::vector<float> flat;
        for (uint32_t y = 0; y <= kRows; ++y)
            for (uint32_t x = 0; x <= kColumns; ++x) {
                const float px = float(x) / kColumns, py = float(y) / kRows;
                rest.push_back({px, py, 0.05f * std::sin(px * 20.0f), 0.005f});
                flat.insert(flat.end(), {rest.back()[0], rest.back()[1], rest.back()[2]});
                // Two words hold four 16-bit joint indices per point: the first word is joint 0
                // low and joint 1 high, the second is two zeros.
                boneIndices.insert(boneIndices.end(), {0u | (1u << 16), 0u});
                // px stays within 0 to 1, so w1 stays within 0 to 255 and the two byte weights sum
                // to exactly 255. At x = 200, px is 0.5, 127.5 truncates to 127 and joint 0 gets
                // 128.
                const uint32_t w1 = uint32_t(px * 255.0f);
                boneWeights.push_back((255 - w1) | (w1 << 8));
            }
        for (uint32_t y = 0; y < kRows; ++y)
            for (uint32_t x = 0; x < kColumns; ++x) {
                // A row has one more point than it has quads, hence the stride of 401. The corners
                // go round the quad: the first one is 0, 1, 402, 401.
                const uint32_t a = y * (kColumns + 1) + x;
                polygons.m_counts.push_back(4);
                polygons.m_corners.insert(polygons.m_corners.end(), {a, a + 1, a + kColumns + 2, a + kColumns + 1});
            }
        Fwd::ObjectTopology::BuildVertexPolygonLists(polygons, tables);
        // Joint 0 still, joint 1 a quarter turn about y: transposed rows.
        joints = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1,
                  0, 0, 1, 0, 0, 1, 0, 0, -1, 0, 0, 1, 0, 0, 0, 1};
    }
};

const Mesh& TheMesh()
{
    // Built on the first call, which both benchmarks make before their timed loop, so construction
    // is not measured.
    static const Mesh mesh;
    return mesh;
}

void BM_SkinAndNormalsCpu(benchmark::State& state)
{
    const Mesh& m = TheMesh();
    for (auto _ : state) {
        const std::vector<Cpu::F4> skinned = Cpu::Skin(m.rest, m.boneIndices, m.boneWeights, m.joints);
        // Takes the skinned points, not the rest points, so the two steps cannot be swapped.
        std::vector<Cpu::F4> normals = Cpu::Normals(skinned, m.tables.m_vertexPolygonList, m.tables.m_cornerPairs);
        benchmark::DoNotOptimize(normals.data());
    }
    state.counters["points"] = double(m.rest.size());
}

void BM_SkinAndNormalsGpu(benchmark::State& state)
{
    const Mesh& m = TheMesh();
    // Declared before the query, so it is destroyed after it.
    auto device = std::make_unique<D3D11::RenderDevice>();
    const bool made = TessBench::CreateBenchRenderDevice(*device);
    Fwd::BaseShader* effect = made ? Fwd::AcquireObjectEffect(Fwd::ObjectEffect::kDeform) : nullptr;
    if (!effect) {
        state.SkipWithError("no deformation effect");
        return;
    }
    const uint32_t n = uint32_t(m.rest.size());
    // The count comes from total bytes over the GPU stride, not from the vector's length: the 32
    // joint floats at stride 16 make 8 rows.
    auto make = [](const auto& data, uint32_t size, bool writable) {
        return OC::Make(uint32_t(data.size() * sizeof(data[0]) / size), size, data.data(), writable);
    };
    D3D11::StructuredBuffer* rest = make(m.rest, 16, false);
    D3D11::StructuredBuffer* indices = make(m.boneIndices, 8, false);
    D3D11::StructuredBuffer* weights = make(m.boneWeights, 4, false);
    D3D11::StructuredBuffer* joints = make(m.joints, 16, false);
    D3D11::StructuredBuffer* lists = make(m.tables.m_vertexPolygonList, 8, false);
    D3D11::StructuredBuffer* pairs = make(m.tables.m_cornerPairs, 8, false);
    // m.rest gives both outputs their size and initial contents; skinned is written by the first
    // pass and read by the second.
    D3D11::StructuredBuffer* skinned = make(m.rest, 16, true);
    D3D11::StructuredBuffer* normals = make(m.rest, 16, true);
    D3D11::Query done;
    done.Create(Gpu::QUERY_EVENT);
    for (auto _ : state) {
        // Rebound every iteration because the normals pass leaves VERTEXBUFFER on skinned and
        // RWVERTEXBUFFER on normals; otherwise the next round would skin already skinned points.
        OC::Bind(effect, "VERTEXBUFFER", rest);
        OC::Bind(effect, "BONEINDEXBUFFER", indices);
        OC::Bind(effect, "BONEWEIGHTBUFFER", weights);
        OC::Bind(effect, "SKINBONETRANSFORMS", joints);
        // Must match the number of matrices in m.joints.
        OC::BindUInt(effect, "SKINBONETRANSFORMCOUNT", 2);
        OC::BindUInt(effect, "FALLOFFBONETRANSFORMCOUNT", 0);
        OC::Bind(effect, "RWVERTEXBUFFER", skinned);
        OC::BindUInt(effect, "POINTCOUNT", n);
        OC::Run(effect, "ApplySkinDeformer", n);
        OC::Bind(effect, "VERTEXBUFFER", skinned);
        OC::Bind(effect, "VERTEXPOLYGONLISTBUFFER", lists);
        OC::Bind(effect, "VERTEXPOLYGONVERTEXBUFFER", pairs);
        // The output has to move as well, or the pass would read and write the same buffer.
        OC::Bind(effect, "RWVERTEXBUFFER", normals);
        OC::Run(effect, "GenerateNormals", n);
        // Ended after both passes, so the wait below covers them both and the time is not just
        // that of submission.
        done.End();
        if (!done.GetResult()) {
            state.SkipWithError("the GPU did not finish");
            // Leaves the loop rather than the function, so the releases below still run.
            break;
        }
    }
    state.counters["points"] = double(n);
    for (auto* b : {rest, indices, weights, joints, lists, pairs, skinned, normals})
        if (b) b->Release();
    Fwd::ReleaseObjectEffect(Fwd::ObjectEffect::kDeform);
}

BENCHMARK(BM_SkinAndNormalsCpu)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SkinAndNormalsGpu)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
