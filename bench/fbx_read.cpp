// Reading the 1,000,000-triangle Blender export (binary 7.4, arrays compressed; made once by
// bench/fbx_container_make.py into the build folder, the file bench_fbx_container reads) into a scene, beside assimp
// reading the same file in process:
//   - the read alone: the importer (OpenFile, ImportInto) against Assimp::Importer::ReadFile without post-processing
//     (aim: at or below assimp);
//   - the read with triangles and normals: TriangulateScene (replace) and GenerateNormals on every mesh against
//     ReadFile with aiProcess_Triangulate and normals (aim: at or below assimp). Three pairs: the file's normals kept
//     (GenerateNormals without overwrite / aiProcess_GenSmoothNormals, which keeps them too); smooth normals made
//     again (by control point / GenSmoothNormals | ForceGenNormals); flat normals made again (by polygon vertex /
//     GenNormals | ForceGenNormals);
//   - the peak memory of each case: the binary runs itself once per case (`--peak=CASE`) and reports the child's
//     VmHWM; "none" is the process that only loads the file's name (libraries mapped, nothing read).
// `--input=FILE` reads FILE instead, e.g. the 10M-triangle sphere of
// bench/large_mesh_make.py; the peak children read it too.
// The scene and the importers are released outside the timing.
#include "sdk/fbx/io/FbxImporter.h"
#include "sdk/fbx/core/FbxManager.h"
#include "sdk/fbx/geometry/FbxLayer.h"
#include "sdk/fbx/geometry/FbxLayerElement.h"
#include "sdk/fbx/geometry/FbxLayerElementArray.h"
#include "sdk/fbx/geometry/FbxMesh.h"
#include "sdk/fbx/geometry/FbxMeshConversion.h"
#include "sdk/fbx/io/FbxIOSettings.h"
#include "sdk/fbx/scene/FbxNode.h"
#include "sdk/fbx/scene/FbxScene.h"
#include "support/TestPaths.h"

#include <assimp/Importer.hpp>
#include <assimp/postprocess.h>
#include <assimp/scene.h>
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

using namespace Tessarine::fbx;

namespace {

// The file given by --input=FILE, when one is.
std::string g_inputOption;

// The input, made with Blender on first use when bench_fbx_container has not made it already.
const std::string& InputPath()
{
    static const std::string path = [] {
        if (!g_inputOption.empty()) return std::filesystem::exists(g_inputOption) ? g_inputOption : std::string();
        const std::filesystem::path folder = std::filesystem::read_symlink("/proc/self/exe").parent_path();
        const std::filesystem::path file = folder / "fbx_container_1m.fbx";
        if (!std::filesystem::exists(file)) {
            const std::filesystem::path part = folder / "fbx_container_1m.part.fbx";
            const std::string command = "blender -b --factory-startup --python '" + TessTest::SourceDir()
                                        + "/bench/fbx_container_make.py' -- '" + part.string() + "' >/dev/null 2>&1";
            std::fprintf(stderr, "making %s with Blender (once)...\n", file.c_str());
            if (std::system(command.c_str()) != 0 || !std::filesystem::exists(part)) return std::string();
            std::filesystem::rename(part, file);
        }
        return file.string();
    }();
    return path;
}

// What follows the read.
enum class After { Nothing, KeepNormals, SmoothNormals, FlatNormals };

struct ReadResult {
    bool ok = false;
    int64_t polygons = 0;
    int64_t normals = 0;
};

void AddMeshes(FbxNode* node, After after, ReadResult& result)
{
    if (FbxMesh* mesh = node->GetMesh()) {
        if (after == After::KeepNormals) result.ok = mesh->GenerateNormals(false) && result.ok;
        if (after == After::SmoothNormals) result.ok = mesh->GenerateNormals(true, true) && result.ok;
        if (after == After::FlatNormals) result.ok = mesh->GenerateNormals(true, false) && result.ok;
        result.polygons += mesh->GetPolygonCount();
        if (const FbxGeometryLayer* layer = mesh->GetLayer(0))
            if (const FbxVec4dChannel* normals = layer->GetNormals())
                result.normals += normals->GetDirectArray()->GetCount();
    }
    for (int32_t i = 0; i < node->GetChildCount(); ++i) AddMeshes(node->GetChild(i), after, result);
}

// The library's read as its callers run it: an importer opens the file and imports it into a new scene.
ReadResult ReadOurs(FbxManager* manager, After after)
{
    ReadResult result;
    FbxIOSettings* settings = FbxIOSettings::Create(manager, "IOSRoot");
    FbxImporter* importer = FbxImporter::Create(manager, "");
    FbxScene* scene = FbxScene::Create(manager, "scene");
    if (!importer->OpenFile(InputPath().c_str(), -1, settings) || !importer->ImportInto(scene)) return result;
    result.ok = true;
    if (after != After::Nothing) {
        FbxMeshConversion converter(manager);
        result.ok = converter.TriangulateScene(scene, true);
    }
    AddMeshes(scene->GetRootNode(), after, result);
    return result;
}

unsigned AssimpFlags(After after)
{
    switch (after) {
    case After::Nothing:
        return 0;
    case After::KeepNormals:
        return aiProcess_Triangulate | aiProcess_GenSmoothNormals;
    case After::SmoothNormals:
        return aiProcess_Triangulate | aiProcess_GenSmoothNormals | aiProcess_ForceGenNormals;
    case After::FlatNormals:
        return aiProcess_Triangulate | aiProcess_GenNormals | aiProcess_ForceGenNormals;
    }
    return 0;
}

ReadResult ReadAssimp(Assimp::Importer& importer, After after)
{
    ReadResult result;
    const aiScene* scene = importer.ReadFile(InputPath(), AssimpFlags(after));
    if (!scene) return result;
    result.ok = true;
    for (unsigned i = 0; i < scene->mNumMeshes; ++i) {
        result.polygons += scene->mMeshes[i]->mNumFaces;
        if (scene->mMeshes[i]->mNormals) result.normals += scene->mMeshes[i]->mNumVertices;
    }
    return result;
}

void Counters(benchmark::State& state, const ReadResult& result)
{
    state.counters["polygons"] = double(result.polygons);
    state.counters["normals"] = double(result.normals);
}

void OursRead(benchmark::State& state, After after)
{
    if (InputPath().empty()) {
        state.SkipWithError("no input: Blender could not make it, or --input names no file");
        return;
    }
    ReadResult result;
    for (auto _ : state) {
        state.PauseTiming();
        FbxManager* manager = FbxManager::Create();
        state.ResumeTiming();
        result = ReadOurs(manager, after);
        state.PauseTiming();
        manager->Destroy();
        state.ResumeTiming();
        if (!result.ok) {
            state.SkipWithError("the library's read failed");
            return;
        }
    }
    Counters(state, result);
}

void AssimpRead(benchmark::State& state, After after)
{
    if (InputPath().empty()) {
        state.SkipWithError("no input: Blender could not make it, or --input names no file");
        return;
    }
    ReadResult result;
    for (auto _ : state) {
        auto* importer = new Assimp::Importer;
        result = ReadAssimp(*importer, after);
        state.PauseTiming();
        delete importer;
        state.ResumeTiming();
        if (!result.ok) {
            state.SkipWithError("assimp's read failed");
            return;
        }
    }
    Counters(state, result);
}

void BM_ReadOurs(benchmark::State& state) { OursRead(state, After::Nothing); }
void BM_ReadAssimp(benchmark::State& state) { AssimpRead(state, After::Nothing); }
void BM_ReadTriangulateKeepNormalsOurs(benchmark::State& state) { OursRead(state, After::KeepNormals); }
void BM_ReadTriangulateKeepNormalsAssimp(benchmark::State& state) { AssimpRead(state, After::KeepNormals); }
void BM_ReadTriangulateSmoothNormalsOurs(benchmark::State& state) { OursRead(state, After::SmoothNormals); }
void BM_ReadTriangulateSmoothNormalsAssimp(benchmark::State& state) { AssimpRead(state, After::SmoothNormals); }
void BM_ReadTriangulateFlatNormalsOurs(benchmark::State& state) { OursRead(state, After::FlatNormals); }
void BM_ReadTriangulateFlatNormalsAssimp(benchmark::State& state) { AssimpRead(state, After::FlatNormals); }
BENCHMARK(BM_ReadOurs)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ReadAssimp)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ReadTriangulateKeepNormalsOurs)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ReadTriangulateKeepNormalsAssimp)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ReadTriangulateSmoothNormalsOurs)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ReadTriangulateSmoothNormalsAssimp)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ReadTriangulateFlatNormalsOurs)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ReadTriangulateFlatNormalsAssimp)->Unit(benchmark::kMillisecond)->Iterations(3);

// ---- peak memory: one child process per case ----

struct PeakCase {
    const char* name;
    bool ours;
    After after;
};

const PeakCase kPeakCases[] = {
        {"read-ours", true, After::Nothing},
        {"read-assimp", false, After::Nothing},
        {"keep-normals-ours", true, After::KeepNormals},
        {"keep-normals-assimp", false, After::KeepNormals},
        {"smooth-normals-ours", true, After::SmoothNormals},
        {"smooth-normals-assimp", false, After::SmoothNormals},
        {"flat-normals-ours", true, After::FlatNormals},
        {"flat-normals-assimp", false, After::FlatNormals},
};

int64_t HighWaterKiB()
{
    int64_t kib = -1;
    if (FILE* status = std::fopen("/proc/self/status", "r")) {
        char line[256];
        while (std::fgets(line, sizeof line, status))
            if (std::strncmp(line, "VmHWM:", 6) == 0) kib = std::strtoll(line + 6, nullptr, 10);
        std::fclose(status);
    }
    return kib;
}

// The child's side: runs the case once (the scene still alive) and prints "peak-KiB seconds".
int RunPeakCase(const char* name)
{
    if (InputPath().empty()) return 2;
    const auto start = std::chrono::steady_clock::now();
    bool ok = true;
    if (std::strcmp(name, "none") != 0) {
        const PeakCase* found = nullptr;
        for (const PeakCase& entry : kPeakCases)
            if (std::strcmp(entry.name, name) == 0) found = &entry;
        if (!found) return 2;
        if (found->ours) {
            FbxManager* manager = FbxManager::Create();
            ok = ReadOurs(manager, found->after).ok;
            std::printf("%lld ", static_cast<long long>(HighWaterKiB()));
            manager->Destroy();
        } else {
            Assimp::Importer importer;
            ok = ReadAssimp(importer, found->after).ok;
            std::printf("%lld ", static_cast<long long>(HighWaterKiB()));
        }
    } else {
        std::printf("%lld ", static_cast<long long>(HighWaterKiB()));
    }
    std::printf("%.6f\n", std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    return ok ? 0 : 1;
}

void PeakOf(benchmark::State& state, const char* name)
{
    if (InputPath().empty()) {
        state.SkipWithError("no input: Blender could not make it, or --input names no file");
        return;
    }
    // The family program runs this suite when named first (the link's name is not seen through /proc).
    std::string command = "/proc/" + std::to_string(::getpid()) + "/exe fbx_read --peak=" + name;
    if (!g_inputOption.empty()) command += " '--input=" + g_inputOption + "'";
    long long kib = -1;
    for (auto _ : state) {
        double seconds = 0.0;
        FILE* pipe = popen(command.c_str(), "r");
        const bool read = pipe && std::fscanf(pipe, "%lld %lf", &kib, &seconds) == 2;
        const int status = pipe ? pclose(pipe) : -1;
        if (!read || status != 0) {
            state.SkipWithError("the child run failed");
            return;
        }
        state.SetIterationTime(seconds);
    }
    state.counters["peak_MiB"] = double(kib) / 1024.0;
}

#define TESS_FBX_READ_PEAK(id, name)                                                                                   \
    void BM_Peak_##id(benchmark::State& state) { PeakOf(state, name); }                                                \
    BENCHMARK(BM_Peak_##id)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1)

TESS_FBX_READ_PEAK(None, "none");
TESS_FBX_READ_PEAK(ReadOurs, "read-ours");
TESS_FBX_READ_PEAK(ReadAssimp, "read-assimp");
TESS_FBX_READ_PEAK(KeepNormalsOurs, "keep-normals-ours");
TESS_FBX_READ_PEAK(KeepNormalsAssimp, "keep-normals-assimp");
TESS_FBX_READ_PEAK(SmoothNormalsOurs, "smooth-normals-ours");
TESS_FBX_READ_PEAK(SmoothNormalsAssimp, "smooth-normals-assimp");
TESS_FBX_READ_PEAK(FlatNormalsOurs, "flat-normals-ours");
TESS_FBX_READ_PEAK(FlatNormalsAssimp, "flat-normals-assimp");

} // namespace

static int RunSuite(int argc, char** argv)
{
    // --input=FILE anywhere among the arguments; the rest go on as they were.
    int kept = 1;
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "--input=", 8) == 0) g_inputOption = argv[i] + 8;
        else argv[kept++] = argv[i];
    }
    argc = kept;
    if (argc == 2 && std::strncmp(argv[1], "--peak=", 7) == 0) return RunPeakCase(argv[1] + 7);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

TESS_BENCH_SUITE_MAIN(RunSuite);
