// Mesh edges on a grid of about a million triangles: BuildEdgeArray (every distinct edge once, in its fixed
// order) beside a plain loop that computes the corner cross products of every triangle from the same
// polygon-vertex and control-point arrays. The first should stay within 3x of the second.

#include <benchmark/benchmark.h>

#include <cstdint>

#include "sdk/fbx/core/FbxClassRecords.h"
#include "sdk/fbx/core/FbxManager.h"
#include "sdk/fbx/geometry/FbxMesh.h"

using namespace Tessarine::fbx;

namespace {

// Times FbxMesh::BuildEdgeArray against a hand-written corner loop, both over one shared
// triangulated grid. The grid is built on the first call of TheEdgeGrid, which each benchmark
// makes before its timing loop, so construction stays out of the measured time. The edge benchmark
// rebuilds edges on that shared mesh, while the plain loop only reads its polygons and points.
constexpr int kCells = 708; // 708 x 708 quads, two triangles each: 1,002,528 triangles

struct EdgeGrid {
    FbxManager* manager = nullptr;
    FbxMesh* mesh = nullptr;

    EdgeGrid()
    {
        FbxInstallClassAllocators();
        // A Mesh allocator that is already registered stays in place; this one only fills an empty
        // row.
        if (FbxRegisteredClassAllocator(FbxClassRow::Mesh) == nullptr) {
            FbxSetRegisteredClassAllocator(FbxClassRow::Mesh, &FbxObject::AllocateObject<FbxMesh>);
        }
        manager = FbxManager::Create();
        mesh = FbxMesh::Create(manager, "grid");
        const int side = kCells + 1;
        mesh->InitControlPoints(side * side);
        for (int y = 0; y < side; ++y) {
            // Heights cycle through 0 to 0.6, so x = 3, y = 4 gives 12 % 7 * 0.1 = 0.5. The index
            // y * side + x must match the one the polygons use below.
            for (int x = 0; x < side; ++x) mesh->SetControlPointAt(FbxVec4d(x, y, (x * y) % 7 * 0.1), y * side + x);
        }
        for (int y = 0; y < kCells; ++y) {
            for (int x = 0; x < kCells; ++x) {
                const int32_t c = y * side + x;
                // Both triangles share the diagonal from c to c + side + 1 and wind the same way.
                // Cell 0 with side 709 gives {0, 1, 710} and {0, 710, 709}.
                const int32_t triangles[2][3] = {{c, c + 1, c + side + 1}, {c, c + side + 1, c + side}};
                for (const auto& triangle : triangles) {
                    mesh->BeginPolygon(-1, -1, -1, false);
                    for (int32_t v : triangle) mesh->AddPolygon(v);
                    mesh->EndPolygon();
                }
            }
        }
    }
    ~EdgeGrid() { manager->Destroy(); }
};

EdgeGrid& TheEdgeGrid()
{
    static EdgeGrid grid;
    return grid;
}

void BM_BuildEdgeArray(benchmark::State& state)
{
    FbxMesh* mesh = TheEdgeGrid().mesh;
    for (auto _ : state) {
        mesh->BuildEdgeArray();
        benchmark::DoNotOptimize(mesh->EdgeCount());
    }
    // This grid has 708 * 709 edges along each axis and 708 * 708 diagonals, 1,505,208 distinct
    // edges in all.
    state.counters["edges"] = mesh->EdgeCount();
}
BENCHMARK(BM_BuildEdgeArray)->Unit(benchmark::kMillisecond);

void BM_PlainCornerCrossProducts(benchmark::State& state)
{
    FbxMesh* mesh = TheEdgeGrid().mesh;
    const int32_t* vertices = mesh->GetPolygonVertices();
    const FbxVec4d* points = static_cast<const FbxMesh*>(mesh)->GetControlPoints();
    const int32_t polygons = mesh->GetPolygonCount();
    for (auto _ : state) {
        double sum = 0.0;
        for (int32_t p = 0; p < polygons; ++p) {
            const int32_t first = mesh->PolygonFirstVertexIndex(p);
            const int32_t size = mesh->PolygonSize(p);
            for (int32_t k = 0; k < size; ++k) {
                // Adding size before the modulo keeps the index from going negative: for k = 0 in
                // a triangle it gives 2, the last corner.
                const FbxVec4d& a = points[vertices[first + (k + size - 1) % size]];
                const FbxVec4d& b = points[vertices[first + k]];
                const FbxVec4d& c = points[vertices[first + (k + 1) % size]];
                const double ux = a.x - b.x, uy = a.y - b.y, uz = a.z - b.z;
                const double vx = c.x - b.x, vy = c.y - b.y, vz = c.z - b.z;
                // Adding up all three components keeps the whole cross product live.
                sum += (uy * vz - uz * vy) + (uz * vx - ux * vz) + (ux * vy - uy * vx);
            }
        }
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_PlainCornerCrossProducts)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
