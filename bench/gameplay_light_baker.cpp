// The game-level light baker's refinement on llvmpipe: a 10,000-triangle
// level (a 50 x 50 grid of rolling floor quads under one point light), laid
// out from above in a 256 x 256 light map, one ray per covered texel. Each
// iteration traces every ray with its direct light and up to six diffuse
// bounces through the triangle octree and refreshes the LogLuv light map;
// items are rays, so the rate compares with bench_raytrace_octree's
// OctreeRays (65,536 rays through 100,000 triangles).
#include "BenchDevice.h"
#include "d3d11/Query.h"
#include "d3d11/StructuredBuffer.h"
#include "fwd/familybase/BaseGeometry.h"
#include "fwd/lights/GameplayBakeRefiner.h"
#include "fwd/familybase/ObjectComputePass.h"
#include "fwd/raytrace/RaytraceSky.h"
#include "fwd/geometry/TriangleOctree.h"
#include "fwd/render/BaseShader.h"
#include "fwd/render/MeshRenderElement.h"
#include "fwd/render/RenderContext.h"
#include "fwd/render/RenderLayer.h"
#include "fwd/render/RenderManager.h"
#include "fwd/render/RenderPass.h"
#include "fwd/familybase/MaterialShadingState.h"
#include "scenegraph/cameras/BaseCameraNode.h"
#include "scenegraph/lights/LightRecord.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

namespace {

using namespace Tessarine;
namespace Gpu = Platform::Gpu;
namespace Bake = Fwd::GameplayBake;

constexpr uint32_t kGrid = 50; // 2 x 50 x 50 = 10,000 triangles
constexpr uint32_t kMap = 256;

// Heights stay within 0.15 of -0.5, that is from -0.65 to -0.35. levelLo and levelHi below hold
// these same bounds, so a new amplitude or offset has to be carried over there.
float LevelHeight(float x, float z) { return 0.15f * std::sin(3.0f * x) * std::cos(2.0f * z) - 0.5f; }

void BM_LightmapRefinement(benchmark::State& state)
{
    std::unique_ptr<D3D11::RenderDevice> device = std::make_unique<D3D11::RenderDevice>();
    if (!TessBench::CreateBenchRenderDevice(*device)) {
        state.SkipWithError("no render device");
        return;
    }
    // Acquired after the device check, so the early return has nothing to give back. The block
    // below closes before the matching Release, so its context, layer and octree are destroyed
    // while the manager and device still exist.
    Fwd::RenderManager* manager = Fwd::RenderManager::Acquire();
    uint64_t rays = 0;
    {
        Fwd::RenderContext context;
        Scenegraph::BaseCameraNode camera;
        Fwd::RenderLayer layer;
        context.BeginFrame();
        context.m_frameWidth = context.m_frameHeight = 64;
        context.m_renderManager = manager;
        context.m_camera = &camera;
        context.UpdateViewMatrices();
        manager->ResetFrame();
        layer.m_ownDepthBuffer = true;
        manager->GetOrCreateRenderPass(0)->m_allLayers = 1;
        manager->AddRenderLayer(&layer);
        context.m_currentRenderLayer = &layer;

        // The level in the octree's box [-1, 1]^3, triangle by triangle.
        std::vector<float> points;
        std::vector<uint32_t> indices;
        std::vector<Bake::BakeTriangle> level;
        for (uint32_t j = 0; j < kGrid; ++j)
            for (uint32_t i = 0; i < kGrid; ++i) {
                float corner[4][3];
                for (int c = 0; c < 4; ++c) {
                    // Corners run 0 = (i, j), 1 = (i+1, j), 2 = (i+1, j+1), 3 = (i, j+1). i = 0
                    // starts at x = -0.95, and the far side of i = 49 lies at -0.95 + 1.9 x 50 /
                    // 50 = 0.95, which leaves a margin inside the octree's box.
                    const float x = -0.95f + 1.9f * float(i + (c == 1 || c == 2)) / kGrid;
                    const float z = -0.95f + 1.9f * float(j + (c >= 2)) / kGrid;
                    corner[c][0] = x, corner[c][1] = LevelHeight(x, z), corner[c][2] = z;
                }
                // Both halves share the diagonal 0-2 and wind so that (b - a) x (c - a) points up
                // the y axis, in line with the upward normal given to the bake triangles further
                // down.
                static const int kHalves[2][3] = {{0, 3, 2}, {0, 2, 1}};
                for (const int* t : kHalves) {
                    Bake::BakeTriangle tri;
                    for (int c = 0; c < 3; ++c) {
                        std::memcpy(tri.m_corners[c], corner[t[c]], 12);
                        // Taken before the point is appended, so it names the point about to be
                        // written. Corners are not shared between triangles: the indices count 0,
                        // 1, 2 up to 29,999, and one count can serve as both vertex and index
                        // count below.
                        indices.push_back(uint32_t(points.size() / 4));
                        points.insert(points.end(), {corner[t[c]][0], corner[t[c]][1], corner[t[c]][2], 1.0f});
                    }
                    tri.m_bakeSet = 1;
                    level.push_back(tri);
                }
            }
        Core::Ref<Fwd::BaseGeometry> geometry(new Fwd::BaseGeometry());
        const float lo[3] = {-1, -1, -1}, hi[3] = {1, 1, 1};
        geometry->SetBounds(lo, hi);
        Core::Ref<D3D11::StructuredBuffer> positions(Fwd::ObjectCompute::Make(uint32_t(points.size() / 4), 16, points.data()));
        Core::Ref<D3D11::StructuredBuffer> corners(Fwd::ObjectCompute::Make(uint32_t(indices.size()), 4, indices.data()));
        geometry->m_positions = positions.Get();
        geometry->m_indices = corners.Get();
        geometry->m_vertexCount = geometry->m_indexCount = uint32_t(indices.size());
        Fwd::MaterialShadingState material;
        Fwd::MeshRenderData data;
        data.m_geometry = geometry.Get();
        data.m_material = &material;
        manager->AddMeshRenderElement(&context, &data);
        manager->PrepareFrame(&context);
        context.m_world.SetIdentity();
        Fwd::TriangleOctree octree;
        octree.Build(&context, manager, nullptr, nullptr, false, true);

        // Every triangle from above, in capture order.
        std::array<Core::Matrix44, Bake::kBakeSetCount> views;
        const float levelLo[3] = {-0.95f, -0.65f, -0.95f}, levelHi[3] = {0.95f, -0.35f, 0.95f};
        for (uint32_t i = 0; i < Bake::kBakeSetCount; ++i) views[i] = Bake::BakeSetViewProjection(i, levelLo, levelHi);
        const Bake::AtlasLayout atlas = Bake::LayoutBakeSets(level, views, kMap, kMap);
        std::vector<Fwd::BakeSourceTriangle> sources(level.size());
        const Core::Matrix44& toGrid = octree.GetWorldToGrid();
        for (size_t t = 0; t < level.size(); ++t) {
            // Row-vector transform of a point into the octree's grid: rows 0 to 2 of the matrix
            // are weighted by x, y and z, and row 3 is added as the translation. The fourth column
            // is not read, so the matrix has to be affine.
            for (int c = 0; c < 3; ++c)
                for (int k = 0; k < 3; ++k)
                    sources[t].m_corners[c][k] = level[t].m_corners[c][0] * toGrid.m[0][k] +
                                                 level[t].m_corners[c][1] * toGrid.m[1][k] +
                                                 level[t].m_corners[c][2] * toGrid.m[2][k] + toGrid.m[3][k];
            sources[t].m_normal[0] = 0, sources[t].m_normal[1] = 1, sources[t].m_normal[2] = 0;
            sources[t].m_bakeSet = 1;
            // t is the triangle's place in the index buffer, so this link to the octree holds only
            // while the capture keeps the order in which the loop above emitted the triangles.
            sources[t].m_octreeIndex = uint32_t(t);
        }
        const std::vector<Fwd::BakeTexelRay> texels = Fwd::RasteriseAtlas(atlas, sources, octree.GetGridToWorld(), kMap, kMap);

        Scenegraph::LightRecord light;
        light.kind = 1;
        light.position = Core::Vector3(0.1f, 0.3f, -0.2f);
        // The position is held twice, as the vector and as the transform's translation row; move
        // both together. At y = 0.3 the light hangs at least 0.65 above the floor.
        light.transform.m[3][0] = 0.1f, light.transform.m[3][1] = 0.3f, light.transform.m[3][2] = -0.2f;
        light.colour[0] = light.colour[1] = light.colour[2] = light.colour[3] = 1.0f;
        light.attenuation = 100.0f;
        context.m_lights.PushBack(light);

        Core::Ref<Fwd::BaseShader> effect = Fwd::BaseShader::CreateFromEmbedded("GameplayLightBaker.fx");
        Fwd::GameplayBakeRefiner refiner;
        // SetRays comes last in the chain, so it is not called without an effect, a layout and
        // rays. The message below tests the causes in the same order, which leaves a failed
        // SetRays as "no targets".
        if (!effect || !atlas.m_packed || texels.empty() || !refiner.SetRays(texels, kMap, kMap)) {
            state.SkipWithError(!effect ? "no effect" : !atlas.m_packed ? "no layout" : texels.empty() ? (octree.GetCapturedTriangleCount() ? "no rays" : "no octree") : "no targets");
        } else {
            D3D11::Query done;
            done.Create(Gpu::QUERY_EVENT);
            uint32_t pass = 1;
            for (auto _ : state) {
                refiner.Refine(&context, manager, octree, effect.Get(), Fwd::RaytraceSky(), 1.0f, pass += 3);
                // The query is ended behind the refinement's commands and read inside the timed
                // loop, so an iteration's rays are counted only once the GPU has reached that
                // point, not when the commands were merely queued.
                done.End();
                if (!done.GetResult()) {
                    state.SkipWithError("the refinement did not run");
                    break;
                }
                rays += refiner.GetRayCount();
            }
            state.counters["rays_per_iteration"] = double(refiner.GetRayCount());
        }
        refiner.Release();
        octree.ReleaseBuffers();
        // Reached on the error path as well. The manager was given the addresses of layer and
        // data, which are locals of this block, so it is reset while they still exist.
        manager->ResetFrame();
    }
    manager->Release();
    state.SetItemsProcessed(int64_t(rays));
}

BENCHMARK(BM_LightmapRefinement)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
