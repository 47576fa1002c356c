// Cinema 4D import beside OBJ on the same mesh: a 1000 x 1000 grid of quads
// (1,001 x 1,001 points) with UVW, normal and weight tags, written once by
// the Cinema 4D file library's writer and once as OBJ text. The .c4d goes
// through the bridge's read alone (Scene load), then through the read and
// the object build (Object::BuildFromCinema4D); the OBJ through the object
// load (read and build). Aim: the Cinema 4D road at least as fast.

#include "../tests/c4d/BridgeScenes.h"
#include "../tests/resource/RecordingHandler.h"

#include "resource/C4DFile.h"

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <string>

namespace {

// Times the way of one mesh from Cinema 4D bytes and from OBJ text to a built object. GridDocument
// and GridObj generate the same points and quads from kQuads and Height, so a change to the mesh
// must be made in both. Each keeps its result in a function-local static, which the benchmarks ask
// for before their loops. In the three that build, a pass makes a new handler, has it create the
// object, builds, and releases the object before the handler.
const int kQuads = 1000;
// Points along one side, one more than quads: 1,002,001 points for 1,000,000 quads.
const int kSide = kQuads + 1;

float Height(int x, int y) { return float(std::sin(x * 0.05) * std::cos(y * 0.05)); }

const C4DBridgeTest::Bytes& GridDocument()
{
    static const C4DBridgeTest::Bytes bytes = [] {
        using namespace C4DBridgeTest;
        std::vector<GeVector> points;
        points.reserve(size_t(kSide) * kSide);
        // Points go row by row with x running fastest, so grid point (x, y) has index y * kSide +
        // x, on which the polygons below depend. The grid's y becomes the z coordinate, as Height
        // fills y.
        for (int y = 0; y < kSide; ++y)
            for (int x = 0; x < kSide; ++x) points.emplace_back(x, Height(x, y), y);
        std::vector<CPolygon> polygons;
        polygons.reserve(size_t(kQuads) * kQuads);
        for (int y = 0; y < kQuads; ++y)
            for (int x = 0; x < kQuads; ++x) {
                // a and b lie on row y, c and d on the next. The first quad has a = 0, b = 1, c =
                // 1001, d = 1002; the last has d = 1,002,000, the final point.
                const int32_t a = y * kSide + x, b = a + 1, c = a + kSide, d = c + 1;
                // The order a, b, d, c goes round the edge of the quad; a, b, c, d would make it
                // cross itself.
                polygons.push_back(CPolygon{a, b, d, c});
            }
        BaseObject* grid = MakePolygonObject("Grid", points, polygons);
        auto* uvw = static_cast<UVWTag*>(AddTag(grid, kTagUVW));
        uvw->SetName(Named("UVW"));
        uvw->Resize(int32_t(polygons.size()));
        auto* normals = static_cast<NormalTag*>(AddTag(grid, kTagNormal));
        normals->ResizeElements(int32_t(polygons.size()));
        // Twelve numbers belong to a polygon: four corners of three components each.
        int16_t* packed = normals->GetNormals();
        for (size_t p = 0; p < polygons.size(); ++p) {
            // Undoes the order in which the polygons were pushed: p = 1001 gives x = 1, y = 1.
            const int x = int(p % kQuads), y = int(p / kQuads);
            const double u0 = double(x) / kQuads, v0 = double(y) / kQuads, du = 1.0 / kQuads;
            // Corners follow the polygon's a, b, d, c. For p = 1001 they are (0.001, 0.001),
            // (0.002, 0.001), (0.002, 0.002) and (0.001, 0.002).
            uvw->SetCorner(int32_t(p), 0, GeVector(u0, v0, 0));
            uvw->SetCorner(int32_t(p), 1, GeVector(u0 + du, v0, 0));
            uvw->SetCorner(int32_t(p), 2, GeVector(u0 + du, v0 + du, 0));
            uvw->SetCorner(int32_t(p), 3, GeVector(u0, v0 + du, 0));
            // Only k = 1, 4, 7 and 10 are set, the second component of each corner, so the normals
            // point along y and do not follow the waves, like the single vn line of the OBJ.
            for (int k = 0; k < 12; ++k) packed[p * 12 + size_t(k)] = int16_t(k % 3 == 1 ? 32000 : 0);
        }
        auto* weights = static_cast<VertexMapTag*>(AddTag(grid, kTagVertexMap));
        weights->ResizeElements(int32_t(points.size()));
        // Weights repeat every 100 points, from 0 to 0.99; point 250 gets 0.5.
        for (size_t i = 0; i < points.size(); ++i) weights->GetWeights()[i] = float(i % 100) / 100.0f;
        BaseDocument document;
        document.GetObjects()->InsertLast(grid);
        return SaveDocument(document);
    }();
    return bytes;
}

// The same quads as OBJ text (one texture coordinate per point), written
// once and removed at exit.
const std::string& GridObj()
{
    static const std::string path = [] {
        // The process id keeps two runs at the same time from writing to the same file.
        const std::string file = "/tmp/tess-bench-c4d-grid-" + std::to_string(::getpid()) + ".obj";
        FILE* out = std::fopen(file.c_str(), "wb");
        for (int y = 0; y < kSide; ++y)
            for (int x = 0; x < kSide; ++x) std::fprintf(out, "v %d %.6f %d\n", x, Height(x, y), y);
        for (int y = 0; y < kSide; ++y)
            for (int x = 0; x < kSide; ++x) std::fprintf(out, "vt %.6f %.6f\n", double(x) / kQuads, double(y) / kQuads);
        std::fprintf(out, "vn 0 1 0\ng grid\n");
        for (int y = 0; y < kQuads; ++y)
            for (int x = 0; x < kQuads; ++x) {
                // OBJ counts from 1, hence the added 1: the first face is 1, 2, 1003, 1002, the
                // corners of GridDocument's first polygon. Position and texture coordinate share
                // an index because both lists are written in the same order.
                const int a = y * kSide + x + 1, b = a + 1, c = a + kSide, d = c + 1;
                std::fprintf(out, "f %d/%d/1 %d/%d/1 %d/%d/1 %d/%d/1\n", a, a, b, b, d, d, c, c);
            }
        std::fclose(out);
        // atexit takes a plain function, so the lambda can capture nothing and reads the name from
        // this static array. The string path would not do: its destructor is registered after this
        // handler and therefore runs before it.
        static char removeAtExit[256];
        std::snprintf(removeAtExit, sizeof(removeAtExit), "%s", file.c_str());
        std::atexit([] { std::remove(removeAtExit); });
        return file;
    }();
    return path;
}

void Cinema4DSceneLoad(benchmark::State& state)
{
    const C4DBridgeTest::Bytes& bytes = GridDocument();
    for (auto _ : state) {
        // The scene is created and destroyed within the pass, so both are timed with the load.
        Tessarine::TessarineC4D::C4DFile scene;
        benchmark::DoNotOptimize(C4DBridgeTest::LoadBytes(scene, bytes));
    }
}

void Cinema4DLoadAndBuild(benchmark::State& state)
{
    const C4DBridgeTest::Bytes& bytes = GridDocument();
    for (auto _ : state) {
        auto* handler = new TessTest::RecordingHandler();
        {
            // The inner scope destroys the file before the handler is released.
            Tessarine::TessarineResource::C4DFile file;
            file.OpenFromMemory("grid.c4d", bytes.data(), int64_t(bytes.size()));
            Tessarine::TessarineResource::Object* object = handler->CreateObject();
            benchmark::DoNotOptimize(object->BuildFromCinema4D(file, handler));
            object->Release();
        }
        handler->Release();
    }
}

// The object build alone, from a file read once.
void Cinema4DBuild(benchmark::State& state)
{
    const C4DBridgeTest::Bytes& bytes = GridDocument();
    // Opened once and shared by the passes, so BuildFromCinema4D has to leave the file fit for
    // another build.
    Tessarine::TessarineResource::C4DFile file;
    file.OpenFromMemory("grid.c4d", bytes.data(), int64_t(bytes.size()));
    for (auto _ : state) {
        auto* handler = new TessTest::RecordingHandler();
        Tessarine::TessarineResource::Object* object = handler->CreateObject();
        benchmark::DoNotOptimize(object->BuildFromCinema4D(file, handler));
        object->Release();
        handler->Release();
    }
}

void ObjLoadAndBuild(benchmark::State& state)
{
    const std::string& path = GridObj();
    for (auto _ : state) {
        auto* handler = new TessTest::RecordingHandler();
        Tessarine::TessarineResource::Object* object = handler->CreateObject();
        // The OBJ is loaded by its path, so a pass includes getting the text from the file system,
        // while the Cinema 4D passes start from bytes in memory.
        benchmark::DoNotOptimize(object->LoadOBJ(path, handler));
        object->Release();
        handler->Release();
    }
}

} // namespace

BENCHMARK(Cinema4DSceneLoad)->Unit(benchmark::kMillisecond);
BENCHMARK(Cinema4DLoadAndBuild)->Unit(benchmark::kMillisecond);
BENCHMARK(Cinema4DBuild)->Unit(benchmark::kMillisecond);
BENCHMARK(ObjLoadAndBuild)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
