// Polygon triangulation of the FBX core: a 100,000-point star-shaped polygon
// (as the mesh conversion calls it: one closed loop, points inserted from
// the end) beside scipy's Qhull Delaunay triangulation of the same points,
// timed by Python per call (aim: within 3 x of it); and the mesh
// conversion's stream of small polygons: 1,000,000 quads and 100,000
// 64-corner polygons, one triangulation each, whose mesh pools take one
// block each per run.
#include "sdk/fbx/core/FbxMemory.h"
#include "sdk/fbx/core/FbxTriangulation.h"
#include "sdk/fbx/core/FbxTypedArray.h"
#include "support/TestPaths.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

using namespace Tessarine::fbx;

namespace {

// n corners in angle order around the origin at random radii (0.5 .. 1) x
// scale: a simple polygon, counter-clockwise.
std::vector<double> StarPolygon(int32_t n, uint32_t seed, double scale)
{
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    std::vector<double> points;
    points.reserve(size_t(n) * 2);
    for (int32_t i = 0; i < n; ++i) {
        const double angle = (i + 0.8 * (unit(random) - 0.5)) * 2 * M_PI / n;
        const double radius = scale * (0.5 + 0.5 * unit(random));
        points.push_back(radius * std::cos(angle));
        points.push_back(radius * std::sin(angle));
    }
    return points;
}

std::vector<int32_t> ClosedLoop(int32_t n)
{
    std::vector<int32_t> loop;
    for (int32_t i = 0; i < n; ++i) loop.push_back(i);
    loop.push_back(0);
    return loop;
}

constexpr int32_t kLargeCount = 100000;

const std::vector<double>& LargePolygon()
{
    static const std::vector<double> points = StarPolygon(kLargeCount, 35227, 1000.0);
    return points;
}

// The mesh conversion's call: loop 0 .. n - 1, 0; first insertion index n;
// counter-clockwise.
bool TriangulateAsConversion(FbxPolygonTriangulator& triangulator, const double* points, int32_t n,
                             const std::vector<int32_t>& loop, FbxTypedArray& output)
{
    const int32_t size = n + 1;
    return triangulator.Triangulate({points, n}, n, {loop.data(), size}, {&size, 1}, true, output);
}

void BM_Polygon100k(benchmark::State& state)
{
    const std::vector<double>& points = LargePolygon();
    const std::vector<int32_t> loop = ClosedLoop(kLargeCount);
    FbxPolygonTriangulator triangulator;
    FbxTypedArray output;
    for (auto _ : state) {
        if (!TriangulateAsConversion(triangulator, points.data(), kLargeCount, loop, output)
            || output.GetCount() != 3 * (kLargeCount - 2))
            state.SkipWithError("triangulation failed");
        benchmark::DoNotOptimize(output.GetData());
    }
    state.counters["triangles"] = double(output.GetCount() / 3);
    state.counters["swaps"] = double(triangulator.GetSwapCount());
}
BENCHMARK(BM_Polygon100k)->Unit(benchmark::kMillisecond);

// scipy.spatial.Delaunay (Qhull) on the same points, timed in Python.
void BM_ScipyDelaunay100k(benchmark::State& state)
{
    const std::vector<double>& points = LargePolygon();
    const std::string command =
            "/usr/bin/python3 " + TessTest::SourceDir() + "/tests/tools/fbx_triangulate.py --time 5";
    for (auto _ : state) {
        double seconds = 0.0;
        std::string path = "/tmp/fbx_triangulate_bench_XXXXXX";
        const int fd = mkstemp(path.data());
        if (fd < 0) {
            state.SkipWithError("no temporary file");
            return;
        }
        if (FILE* file = fdopen(fd, "w")) {
            for (int32_t i = 0; i < kLargeCount; ++i)
                std::fprintf(file, "%.17g %.17g\n", points[size_t(2 * i)], points[size_t(2 * i + 1)]);
            std::fclose(file);
        }
        if (FILE* pipe = popen((command + " < " + path).c_str(), "r")) {
            if (std::fscanf(pipe, "%lf", &seconds) != 1) seconds = 0.0;
            pclose(pipe);
        }
        std::remove(path.c_str());
        if (!(seconds > 0.0)) {
            state.SkipWithError("python3 with scipy not available");
            return;
        }
        state.SetIterationTime(seconds);
    }
}
BENCHMARK(BM_ScipyDelaunay100k)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

// Counts the library's allocations of a pool block or more (1 MiB).
int64_t g_blockAllocations = 0;

void* CountingAllocate(size_t byteCount)
{
    if (byteCount >= 1048576) ++g_blockAllocations;
    return MemDefaultAllocate(byteCount);
}

// Many small polygons of `corners` corners (64 shapes used in turn), each
// its own run.
void SmallPolygons(benchmark::State& state, int32_t corners, int32_t count)
{
    std::vector<std::vector<double>> shapes;
    for (uint32_t s = 0; s < 64; ++s) shapes.push_back(StarPolygon(corners, 1000 + s, 1.0 + s));
    if (corners == 4)
        for (uint32_t s = 0; s < 64; ++s) // convex quads, slightly irregular
            shapes[s] = {0.0, 0.0, 1.0 + 0.01 * s, 0.0, 1.0, 1.0 + 0.02 * s, -0.01 * s, 1.0};
    const std::vector<int32_t> loop = ClosedLoop(corners);
    FbxPolygonTriangulator triangulator;
    FbxTypedArray output;
    int64_t triangles = 0;
    MemSetAllocateHandler(CountingAllocate);
    g_blockAllocations = 0;
    for (auto _ : state) {
        triangles = 0;
        for (int32_t i = 0; i < count; ++i) {
            const std::vector<double>& shape = shapes[size_t(i) & 63];
            if (!TriangulateAsConversion(triangulator, shape.data(), corners, loop, output)) {
                MemSetAllocateHandler(MemDefaultAllocate);
                state.SkipWithError("triangulation failed");
                return;
            }
            triangles += output.GetCount() / 3;
        }
    }
    MemSetAllocateHandler(MemDefaultAllocate);
    state.counters["triangles"] = double(triangles);
    // Three pools (vertices, half-edges, faces), one block each per run.
    state.counters["blocks_per_run"] = double(g_blockAllocations) / (double(count) * double(state.iterations()));
}

void BM_Quads1M(benchmark::State& state) { SmallPolygons(state, 4, 1000000); }
BENCHMARK(BM_Quads1M)->Unit(benchmark::kMillisecond);

void BM_Polygons64x100k(benchmark::State& state) { SmallPolygons(state, 64, 100000); }
BENCHMARK(BM_Polygons64x100k)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
