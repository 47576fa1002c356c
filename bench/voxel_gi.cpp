// Voxel global illumination on llvmpipe: the sweep propagation of the six
// axis volumes of one frame (2 x R dispatches a direction) at R = 64 and
// 128, from an injected volume of one occupied voxel layer, waited for
// with an event query. The injection and gathering passes read a triangle
// octree's light cache; their cost is in the played room of the player
// tests.
#include "BenchDevice.h"
#include "d3d11/Query.h"
#include "d3d11/RenderDevice.h"
#include "d3d11/VolumeTexture.h"
#include "fwd/fields/FieldResources.h"
#include "fwd/raytrace/VoxelGlobalIlluminationNode.h"
#include "fwd/render/BaseShader.h"
#include "fwd/render/RenderContext.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

using namespace Tessarine;
using namespace TessBench;
namespace Gpu = Platform::Gpu;
using VGI = Fwd::VoxelGlobalIlluminationNode;

void BM_VoxelGIPropagation(benchmark::State& state)
{
    const uint32_t r = uint32_t(state.range(0));
    {
        auto device = std::make_unique<D3D11::RenderDevice>();
        if (!CreateBenchRenderDevice(*device)) {
            state.SkipWithError("no render device");
            return;
        }
        auto x = Fwd::BaseShader::CreateFromEmbedded(VGI::kAdvectXEffectName);
        auto y = Fwd::BaseShader::CreateFromEmbedded(VGI::kAdvectYEffectName);
        std::vector<float> voxels(size_t(r) * r * r * 4, 0.0f);
        for (size_t i = 0; i < size_t(r) * r; ++i) // the middle layer emits
            for (int c = 0; c < 4; ++c) voxels[((r / 2) * size_t(r) * r + i) * 4 + c] = 1.0f;
        Core::Ref<D3D11::VolumeTexture> injection(new D3D11::VolumeTexture());
        const bool made = injection->Create(r, r, r, 1, Gpu::FORMAT_R32G32B32A32_FLOAT, 0, voxels.data(), r * 16,
                                            Gpu::FORMAT_R32G32B32A32_FLOAT, false);
        Fwd::RenderContext context;
        if (!x || !y || !made) {
            state.SkipWithError("no effect or volume");
            return;
        }
        D3D11::Query done;
        done.Create(Gpu::QUERY_EVENT);
        for (auto _ : state) {
            for (const auto& d : VGI::kDirectionTable) {
                D3D11::VolumeTexture* out = VGI::Propagate(&context, x.Get(), y.Get(), injection.Get(), r, d);
                Fwd::ReturnFieldVolume(out);
            }
            done.End();
            if (!done.GetResult()) {
                state.SkipWithError("the sweep did not run");
                break;
            }
        }
        injection.Reset();
    }
}

} // namespace

BENCHMARK(BM_VoxelGIPropagation)->Arg(64)->Arg(128)->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK_MAIN();
