// Mesh normals on a grid of about a million triangles: GenerateNormals by polygon vertex with an edge smoothing
// element (every other edge soft) beside a plain loop that computes the same corner cross products from the same
// polygon-vertex and control-point arrays and stores them normalised. The first should stay within 3x of the
// second.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "sdk/fbx/core/FbxClassRecords.h"
#include "sdk/fbx/core/FbxManager.h"
#include "sdk/fbx/geometry/FbxLayer.h"
#include "sdk/fbx/geometry/FbxLayerElement.h"
#include "sdk/fbx/geometry/FbxLayerElementArray.h"
#include "sdk/fbx/geometry/FbxMesh.h"

using namespace Tessarine::fbx;

namespace {

// Times GenerateNormals with per-edge smoothing against a loop that normalises one cross product
// per polygon corner, both on one shared grid. The constructor works in a fixed order: points,
// polygons, layer, edges, then one smoothing value per edge. Later steps depend on earlier ones,
// because the smoothing array takes its length from the edge count. Both benchmarks fetch the grid
// before their timing loops, so building it is not measured.
constexpr int kCells = 708; // 708 x 708 quads, two triangles each: 1,002,528 triangles

struct Grid {
    FbxManager* manager = nullptr;
    FbxMesh* mesh = nullptr;

    Grid()
    {
        FbxInstallClassAllocators();
        FbxSetRegisteredClassAllocator(FbxClassRow::Mesh, &FbxObject::AllocateObject<FbxMesh>);
        manager = FbxManager::Create();
        mesh = FbxMesh::Create(manager, "grid");
        const int side = kCells + 1;
        mesh->SetControlPointCount(side * side);
        // The pointer is taken after the count is set, so that it covers all side * side entries
        // written below.
        FbxVec4d* points = mesh->GetControlPoints();
        for (int y = 0; y < side; ++y) {
            // Heights run from 0 to 0.10 in steps of 0.01: x = 2, y = 1 gives 17 % 11 = 6, so
            // 0.06.
            for (int x = 0; x < side; ++x) points[y * side + x] = FbxVec4d(x, y, 0.01 * ((x * 7 + y * 3) % 11));
        }
        for (int y = 0; y < kCells; ++y) {
            for (int x = 0; x < kCells; ++x) {
                // a, b, c and d go round the quad, and both triangles start at a and share the
                // diagonal a to c.
                const int32_t a = y * side + x;
                const int32_t b = a + 1;
                const int32_t c = a + side + 1;
                const int32_t d = a + side;
                mesh->BeginPolygon(-1, -1, -1, false);
                mesh->AddPolygon(a);
                mesh->AddPolygon(b);
                mesh->AddPolygon(c);
                mesh->EndPolygon();
                mesh->BeginPolygon(-1, -1, -1, false);
                mesh->AddPolygon(a);
                mesh->AddPolygon(c);
                mesh->AddPolygon(d);
                mesh->EndPolygon();
            }
        }
        // GetLayer(0) below needs a layer to exist, so one is created only when the mesh has none.
        if (mesh->GetLayerCount() == 0) mesh->CreateLayer();
        // Edges have to be built before the smoothing array is sized, since EdgeCount gives its
        // length.
        mesh->BuildEdgeArray();
        auto* smoothing = static_cast<FbxIntChannel*>(mesh->GetLayer(0)->CreateElementOfType(8));
        smoothing->SetMappingMode(FbxLayerChannel::eByEdge);
        smoothing->SetReferenceMode(FbxLayerChannel::eDirect);
        FbxLayerChannelArray* values = smoothing->GetDirectArray();
        values->Resize(mesh->EdgeCount());
        auto* soft = static_cast<int32_t*>(values->LockData(3, 10));
        // Even edges get 0 and odd edges get 1, so hard and soft edges alternate by index.
        for (int32_t e = 0; e < mesh->EdgeCount(); ++e) soft[e] = e & 1;
        values->UnlockData(reinterpret_cast<void**>(&soft), 10);
    }
    ~Grid() { manager->Destroy(); }
};

Grid& TheGrid()
{
    static Grid grid;
    return grid;
}

void BM_GenerateNormalsByEdgeSmoothing(benchmark::State& state)
{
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
    // Polygon starts and sizes are copied out before timing, so the measured loop reads flat
    // arrays and makes no mesh calls.
    std::vector<int32_t> firsts(polygonCount);
    std::vector<int32_t> sizes(polygonCount);
    for (int32_t p = 0; p < polygonCount; ++p) {
        firsts[p] = mesh->PolygonFirstVertexIndex(p);
        sizes[p] = mesh->PolygonSize(p);
    }
    const int32_t* vertices = mesh->GetPolygonVertices();
    const FbxVec4d* points = mesh->GetControlPoints();
    // Allocated once with a slot per polygon vertex; each iteration overwrites the same slots, so
    // no allocation is timed.
    std::vector<FbxVec4d> normals(mesh->GetPolygonVertexCount());
    for (auto _ : state) {
        for (int32_t p = 0; p < polygonCount; ++p) {
            const int32_t first = firsts[p];
            const int32_t n = sizes[p];
            for (int32_t k = 0; k < n; ++k) {
                const FbxVec4d& corner = points[vertices[first + k]];
                const FbxVec4d a = points[vertices[first + (k + n - 1) % n]] - corner;
                const FbxVec4d b = points[vertices[first + (k + 1) % n]] - corner;
                // Next edge cross previous edge points to +z for these counter-clockwise
                // triangles: (1,0,0) x (1,1,0) = (0,0,1). Swapping the operands would flip every
                // normal.
                FbxVec4d normal = b.CrossProduct(a);
                normal.Normalize();
                normals[first + k] = normal;
            }
        }
        benchmark::DoNotOptimize(normals.data());
        // Together with the escaped data pointer, this makes the compiler treat the stored normals
        // as observed, so the writes are not dropped.
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * mesh->GetPolygonVertexCount());
}
BENCHMARK(BM_PlainCornerNormals)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
