// OBJ loading against assimp, side by side on one generated file of about
// 1,000,000 triangles (a 708 x 708 grid of quads written as triangles with
// texture coordinates): the text read alone, and the whole build into render
// meshes beside assimp's import with the matching post-processing
// (triangulation, vertex joining, smooth normals, tangents).
//   OursStarBuild / AssimpStarBuild: one concave face, an eight-pointed star
//   of 20,000 and 200,000 corners (each edge cut into pieces), read and
//   built whole (assimp at 20,000 only: its ear cutting is quadratic).

#include "../tests/resource/RecordingHandler.h"

#include "resource/ObjFile.h"

#include <assimp/Importer.hpp>
#include <assimp/postprocess.h>
#include <assimp/scene.h>
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <string>

namespace {

const int kGrid = 708;

// The generated file, written once and removed at exit.
const std::string& GridFile()
{
    static const std::string path = [] {
        const std::string file = "/tmp/tess-bench-grid-" + std::to_string(::getpid()) + ".obj";
        FILE* out = std::fopen(file.c_str(), "wb");
        for (int y = 0; y < kGrid; ++y)
            for (int x = 0; x < kGrid; ++x)
                std::fprintf(out, "v %.4f %.4f %.4f\n", x * 0.01, std::sin(x * 0.05) * std::cos(y * 0.05), y * 0.01);
        for (int y = 0; y < kGrid; ++y)
            for (int x = 0; x < kGrid; ++x) std::fprintf(out, "vt %.5f %.5f\n", double(x) / kGrid, double(y) / kGrid);
        std::fprintf(out, "g grid\nusemtl ground\n");
        for (int y = 0; y + 1 < kGrid; ++y)
            for (int x = 0; x + 1 < kGrid; ++x) {
                const int a = y * kGrid + x + 1, b = a + 1, c = a + kGrid, d = c + 1;
                std::fprintf(out, "f %d/%d %d/%d %d/%d\nf %d/%d %d/%d %d/%d\n", a, a, b, b, d, d, a, a, d, d, c, c);
            }
        std::fclose(out);
        // Removed through its own copy of the name: the string above is
        // destroyed before handlers registered during its construction run.
        static char removeAtExit[256];
        std::snprintf(removeAtExit, sizeof(removeAtExit), "%s", file.c_str());
        std::atexit([] { std::remove(removeAtExit); });
        return file;
    }();
    return path;
}

// The star of that many corners, written once per count and removed at exit.
std::string StarFile(int corners)
{
    const std::string file = "/tmp/tess-bench-star-" + std::to_string(::getpid()) + "-" + std::to_string(corners) + ".obj";
    FILE* out = std::fopen(file.c_str(), "wb");
    const int perEdge = corners / 16;
    for (int e = 0; e < 16; ++e) {
        const double a0 = M_PI / 2 + M_PI * e / 8, a1 = M_PI / 2 + M_PI * (e + 1) / 8;
        const double r0 = e % 2 ? 0.38 : 1.0, r1 = e % 2 ? 1.0 : 0.38;
        for (int k = 0; k < perEdge; ++k) {
            const double t = double(k) / perEdge;
            std::fprintf(out, "v %.7f %.7f 0\n", (1 - t) * r0 * std::cos(a0) + t * r1 * std::cos(a1),
                         (1 - t) * r0 * std::sin(a0) + t * r1 * std::sin(a1));
        }
    }
    std::fprintf(out, "f");
    for (int i = 1; i <= 16 * perEdge; ++i) std::fprintf(out, " %d", i);
    std::fprintf(out, "\n");
    std::fclose(out);
    return file;
}

// One build of the file through the "3D Object" road, as the player's loader does it.
void BuildThroughOurRoad(const std::string& path)
{
    TessTest::RecordingHandler* handler = new TessTest::RecordingHandler();
    Tessarine::TessarineResource::Object* object = handler->CreateObject();
    benchmark::DoNotOptimize(object->LoadOBJ(path, handler));
    object->Release();
    handler->Release();
}

void OursStarBuild(benchmark::State& state)
{
    const std::string path = StarFile(int(state.range(0)));
    for (auto _ : state) {
        BuildThroughOurRoad(path);
    }
    std::remove(path.c_str());
}

void AssimpStarBuild(benchmark::State& state)
{
    const std::string path = StarFile(int(state.range(0)));
    for (auto _ : state) {
        Assimp::Importer importer;
        benchmark::DoNotOptimize(importer.ReadFile(path, aiProcess_Triangulate | aiProcess_JoinIdenticalVertices |
                                                             aiProcess_GenSmoothNormals | aiProcess_CalcTangentSpace));
    }
    std::remove(path.c_str());
}

void OursRead(benchmark::State& state)
{
    const std::string& path = GridFile();
    for (auto _ : state) {
        Tessarine::TessarineResource::ObjFile file;
        benchmark::DoNotOptimize(file.Load(path));
    }
}

void AssimpRead(benchmark::State& state)
{
    const std::string& path = GridFile();
    for (auto _ : state) {
        Assimp::Importer importer;
        benchmark::DoNotOptimize(importer.ReadFile(path, 0));
    }
}

void OursBuild(benchmark::State& state)
{
    const std::string& path = GridFile();
    for (auto _ : state) {
        BuildThroughOurRoad(path);
    }
}

void AssimpBuild(benchmark::State& state)
{
    const std::string& path = GridFile();
    for (auto _ : state) {
        Assimp::Importer importer;
        benchmark::DoNotOptimize(importer.ReadFile(path, aiProcess_Triangulate | aiProcess_JoinIdenticalVertices |
                                                             aiProcess_GenSmoothNormals | aiProcess_CalcTangentSpace));
    }
}

BENCHMARK(OursRead)->Unit(benchmark::kMillisecond);
BENCHMARK(AssimpRead)->Unit(benchmark::kMillisecond);
BENCHMARK(OursBuild)->Unit(benchmark::kMillisecond);
BENCHMARK(AssimpBuild)->Unit(benchmark::kMillisecond);
BENCHMARK(OursStarBuild)->Arg(20000)->Arg(200000)->Unit(benchmark::kMillisecond);
BENCHMARK(AssimpStarBuild)->Arg(20000)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
