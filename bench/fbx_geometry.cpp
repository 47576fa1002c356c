// Mesh edges and normals on a grid of about a million triangles: BuildEdgeArray (every distinct edge once, in its
// fixed order) and GenerateNormals by polygon vertex with an edge smoothing element (every other edge soft), each
// beside a plain loop that computes the corner cross products of every polygon from the same polygon-vertex and
// control-point arrays and stores them normalised. Both should stay within 3x of the plain loop.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "sdk/fbx/core/FbxManager.h"
#include "sdk/fbx/geometry/FbxLayer.h"
#include "sdk/fbx/geometry/FbxLayerElement.h"
#include "sdk/fbx/geometry/FbxLayerElementArray.h"
#include "sdk/fbx/geometry/FbxMesh.h"

using namespace Tessarine::fbx;

namespace {

constexpr int kCells = 708; // 708 x 708 quads, two triangles each: 1,002,528 triangles

struct Grid {
    FbxManager* manager = nullptr;
    FbxMesh* mesh = nullptr;
    bool smoothing = false;

    Grid()
    {
        manager = FbxManager::Create();
        mesh = FbxMesh::Create(manager, "grid");
        const int side = kCells + 1;
        mesh->SetControlPointCount(side * side);
        FbxVec4d* points = mesh->GetControlPoints();
        for (int y = 0; y < side; ++y) {
            for (int x = 0; x < side; ++x) points[y * side + x] = FbxVec4d(x, y, 0.01 * ((x * 7 + y * 3) % 11));
        }
        for (int y = 0; y < kCells; ++y) {
            for (int x = 0; x < kCells; ++x) {
                const int32_t c = y * side + x;
                const int32_t triangles[2][3] = {{c, c + 1, c + side + 1}, {c, c + side + 1, c + side}};
                for (const auto& triangle : triangles) {
                    mesh->BeginPolygon(-1, -1, -1, false);
                    for (int32_t v : triangle) mesh->AddPolygon(v);
                    mesh->EndPolygon();
                }
            }
        }
    }
    ~Grid() { manager->Destroy(); }

    // The edge smoothing element, every other edge soft (made once, after the edges).
    void AddSmoothing()
    {
        if (smoothing) return;
        smoothing = true;
        if (mesh->GetLayerCount() == 0) mesh->CreateLayer();
        mesh->BuildEdgeArray();
        auto* element = static_cast<FbxIntChannel*>(mesh->GetLayer(0)->CreateElementOfType(8));
        element->SetMappingMode(FbxLayerChannel::eByEdge);
        element->SetReferenceMode(FbxLayerChannel::eDirect);
        FbxLayerChannelArray* values = element->GetDirectArray();
        values->Resize(mesh->EdgeCount());
        auto* soft = static_cast<int32_t*>(values->LockData(3, 10));
        for (int32_t e = 0; e < mesh->EdgeCount(); ++e) soft[e] = e & 1;
        values->UnlockData(reinterpret_cast<void**>(&soft), 10);
    }
};

Grid& TheGrid()
{
    static Grid grid;
    return grid;
}

void BM_BuildEdgeArray(benchmark::State& state)
{
    FbxMesh* mesh = TheGrid().mesh;
    for (auto _ : state) {
        mesh->BuildEdgeArray();
        benchmark::DoNotOptimize(mesh->EdgeCount());
    }
    state.counters["edges"] = mesh->EdgeCount();
}
BENCHMARK(BM_BuildEdgeArray)->Unit(benchmark::kMillisecond);

void BM_GenerateNormalsByEdgeSmoothing(benchmark::State& state)
{
    TheGrid().AddSmoothing();
    FbxMesh* mesh = TheGrid().mesh;
    mesh->GenerateNormals(true, false, false); // the normal element exists from here on, as in an importer's rerun
    for (auto _ : state) {
        benchmark::DoNotOptimize(mesh->GenerateNormals(true, false, false));
    }
    state.SetItemsProcessed(state.iterations() * mesh->GetPolygonVertexCount());
}
BENCHMARK(BM_GenerateNormalsByEdgeSmoothing)->Unit(benchmark::kMillisecond);

void BM_PlainCornerNormals(benchmark::State& state)
{
    FbxMesh* mesh = TheGrid().mesh;
    const int32_t polygonCount = mesh->GetPolygonCount();
    std::vector<int32_t> firsts(polygonCount);
    std::vector<int32_t> sizes(polygonCount);
    for (int32_t p = 0; p < polygonCount; ++p) {
        firsts[p] = mesh->PolygonFirstVertexIndex(p);
        sizes[p] = mesh->PolygonSize(p);
    }
    const int32_t* vertices = mesh->GetPolygonVertices();
    const FbxVec4d* points = mesh->GetControlPoints();
    std::vector<FbxVec4d> normals(mesh->GetPolygonVertexCount());
    for (auto _ : state) {
        for (int32_t p = 0; p < polygonCount; ++p) {
            const int32_t first = firsts[p];
            const int32_t n = sizes[p];
            for (int32_t k = 0; k < n; ++k) {
                const FbxVec4d& corner = points[vertices[first + k]];
                const FbxVec4d a = points[vertices[first + (k + n - 1) % n]] - corner;
                const FbxVec4d b = points[vertices[first + (k + 1) % n]] - corner;
                FbxVec4d normal = b.CrossProduct(a);
                normal.Normalize();
                normals[first + k] = normal;
            }
        }
        benchmark::DoNotOptimize(normals.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * mesh->GetPolygonVertexCount());
}
BENCHMARK(BM_PlainCornerNormals)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
