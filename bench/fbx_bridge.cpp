// The FBX bridge's speed (inputs made once by Blender with bench/fbx_bridge_make.py into the build folder):
//   - a grid of 1,000,000 quads with UVs, binary FBX 7.4: the bridge's read alone (FBXFile::Load: the library's
//     import, node tree, mesh and material records), the object road (Object::LoadFBX: open, read and
//     Object::BuildFromFBX), beside the same grid as OBJ through the object road (Object::LoadOBJ) and assimp's
//     FBX import of the file (Assimp::Importer::ReadFile, no post-processing). Aims: the FBX object road at least
//     as fast as the OBJ one, the bridge's read within 1.5 times assimp's;
//   - a rig of 200 bones keyed over 1,000 frames: the bridge's read, which bakes every frame of every node;
//   - 10,000 material records of one name through MakeMaterialNamesUnique (aim: under 100 ms);
//   - beside assimp (inputs of bench/fbx_bridge_scenes_make.py): a UV sphere of 1,000,000 triangles once
//     triangulated (499,000 quads) and 800 meshes of 1,280 triangles, the bridge's read without and with
//     triangulation against assimp's ReadFile without and with aiProcess_Triangulate. Aims on the sphere: the
//     read within 0.8 of assimp's, with triangulation within 1.0.
// Every iteration reads the file from disk. A case whose code does not answer yet (a load that fails) is
// skipped with "not available".
#include "../tests/resource/RecordingHandler.h"
#include "BlenderInputs.h"

#include "core/system/LogMessage.h"
#include "fbx/FBXFile.h"
#include "fbx/Records.h"
#include "resource/Object.h"
#include "support/TestPaths.h"

#include <assimp/Importer.hpp>
#include <assimp/postprocess.h>
#include <assimp/scene.h>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

namespace FBX = Tessarine::TessarineFBX;

constexpr int kMaterials = 10000;

bool BenchQuiet(int, const std::string&, int, const std::string&, const std::string&) { return true; }

// The build folder's copy of an input of fbx_bridge_make.py.
std::string InputPath(const char* name)
{
    static const std::filesystem::path folder = BenchInputs::BlenderFolder(
        "fbx_bridge_make.py", "fbx_bridge_inputs", "fbx_bridge_rig.fbx", "about a minute");
    if (folder.empty()) return std::string();
    return (folder / name).string();
}

// The build folder's copy of an input of fbx_bridge_scenes_make.py.
std::string SceneInputPath(const char* name)
{
    static const std::filesystem::path folder = BenchInputs::BlenderFolder(
        "fbx_bridge_scenes_make.py", "fbx_bridge_scene_inputs", "fbx_bridge_many.fbx", "about four minutes");
    if (folder.empty()) return std::string();
    return (folder / name).string();
}

using BenchInputs::ReadBytes;

// The bridge's read of a whole file; false when the reader refuses it.
bool BridgeRead(const std::string& path, size_t& nodes, size_t& frames, bool triangulate = false)
{
    const std::vector<char> bytes = ReadBytes(path);
    FBX::FBXFile file;
    if (!file.LoadFromMemory(path, bytes.data(), int64_t(bytes.size()), triangulate)) return false;
    nodes = file.GetNodes().size();
    frames = 0;
    for (const auto& node : file.GetNodes())
        for (const FBX::TakeTrack& track : node->GetTakeTracks()) frames += track.frames.size();
    return true;
}

// The bridge's read of the file at the path (empty: Blender made no
// inputs), every iteration, with its node and baked-matrix counts.
void TimeBridgeRead(benchmark::State& state, const std::string& path, bool triangulate)
{
    if (path.empty()) {
        state.SkipWithError("not available: Blender could not make the inputs");
        return;
    }
    Tessarine::Core::RegisterLogCallback(&BenchQuiet);
    size_t nodes = 0, frames = 0;
    for (auto _ : state) {
        if (!BridgeRead(path, nodes, frames, triangulate)) {
            state.SkipWithError("not available: FBXFile::Load fails");
            break;
        }
    }
    Tessarine::Core::UnregisterLogCallback(&BenchQuiet);
    state.counters["nodes"] = double(nodes);
    state.counters["matrices"] = double(frames);
}

void BridgeReadCase(benchmark::State& state, const char* name) { TimeBridgeRead(state, InputPath(name), false); }

void GridBridgeRead(benchmark::State& state) { BridgeReadCase(state, "fbx_bridge_grid.fbx"); }

// 200 bones (and the rig's node) baked over 1,000 frames.
void RigTakeSampling(benchmark::State& state) { BridgeReadCase(state, "fbx_bridge_rig.fbx"); }

using LoadFunction = bool (Tessarine::TessarineResource::Object::*)(const std::string&,
                                                                    Tessarine::TessarineResource::BaseObjectLoaderHandler*);

void ObjectRoad(benchmark::State& state, const char* name, LoadFunction load, const char* what)
{
    const std::string path = InputPath(name);
    if (path.empty()) {
        state.SkipWithError("not available: Blender could not make the inputs");
        return;
    }
    Tessarine::Core::RegisterLogCallback(&BenchQuiet);
    for (auto _ : state) {
        auto* handler = new TessTest::RecordingHandler();
        Tessarine::TessarineResource::Object* object = handler->CreateObject();
        const bool built = (object->*load)(path, handler);
        object->Release();
        handler->Release();
        if (!built) {
            state.SkipWithError((std::string("not available: ") + what + " fails").c_str());
            break;
        }
    }
    Tessarine::Core::UnregisterLogCallback(&BenchQuiet);
}

void GridFbxObjectLoad(benchmark::State& state)
{
    ObjectRoad(state, "fbx_bridge_grid.fbx", &Tessarine::TessarineResource::Object::LoadFBX,
               "Object::LoadFBX (Object::BuildFromFBX)");
}

void GridObjObjectLoad(benchmark::State& state)
{
    ObjectRoad(state, "fbx_bridge_grid.obj", &Tessarine::TessarineResource::Object::LoadOBJ, "Object::LoadOBJ");
}

void GridAssimpRead(benchmark::State& state)
{
    const std::string path = InputPath("fbx_bridge_grid.fbx");
    if (path.empty()) {
        state.SkipWithError("not available: Blender could not make the inputs");
        return;
    }
    for (auto _ : state) {
        Assimp::Importer importer;
        const aiScene* scene = importer.ReadFile(path, 0);
        if (!scene) {
            state.SkipWithError("assimp cannot read the grid");
            break;
        }
        benchmark::DoNotOptimize(scene->mNumMeshes);
    }
}

// The scenes beside assimp: the bridge's read (FBXFile::LoadFromMemory of the file's bytes, read from disk each
// time) with and without triangulation, against assimp's ReadFile with and without aiProcess_Triangulate.
void SceneBridge(benchmark::State& state, const char* name, bool triangulate)
{
    TimeBridgeRead(state, SceneInputPath(name), triangulate);
}

void SceneAssimp(benchmark::State& state, const char* name, bool triangulate)
{
    const std::string path = SceneInputPath(name);
    if (path.empty()) {
        state.SkipWithError("not available: Blender could not make the inputs");
        return;
    }
    for (auto _ : state) {
        Assimp::Importer importer;
        const aiScene* scene = importer.ReadFile(path, triangulate ? unsigned(aiProcess_Triangulate) : 0u);
        if (!scene) {
            state.SkipWithError("assimp cannot read the file");
            break;
        }
        benchmark::DoNotOptimize(scene->mNumMeshes);
    }
}

void SphereBridgeRead(benchmark::State& state) { SceneBridge(state, "fbx_bridge_sphere.fbx", false); }
void SphereAssimpRead(benchmark::State& state) { SceneAssimp(state, "fbx_bridge_sphere.fbx", false); }
void SphereBridgeTriangulate(benchmark::State& state) { SceneBridge(state, "fbx_bridge_sphere.fbx", true); }
void SphereAssimpTriangulate(benchmark::State& state) { SceneAssimp(state, "fbx_bridge_sphere.fbx", true); }
void ManyBridgeRead(benchmark::State& state) { SceneBridge(state, "fbx_bridge_many.fbx", false); }
void ManyAssimpRead(benchmark::State& state) { SceneAssimp(state, "fbx_bridge_many.fbx", false); }
void ManyBridgeTriangulate(benchmark::State& state) { SceneBridge(state, "fbx_bridge_many.fbx", true); }
void ManyAssimpTriangulate(benchmark::State& state) { SceneAssimp(state, "fbx_bridge_many.fbx", true); }

void MaterialNamesUnique(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        std::vector<std::unique_ptr<FBX::MaterialRecord>> materials;
        materials.reserve(kMaterials);
        for (int i = 0; i < kMaterials; ++i) {
            materials.push_back(std::make_unique<FBX::MaterialRecord>());
            materials.back()->name = "Metal";
        }
        state.ResumeTiming();
        FBX::MakeMaterialNamesUnique(materials);
        benchmark::DoNotOptimize(materials.back()->name);
    }
    state.SetItemsProcessed(state.iterations() * kMaterials);
}

} // namespace

BENCHMARK(GridBridgeRead)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(GridFbxObjectLoad)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(GridObjObjectLoad)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(GridAssimpRead)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(RigTakeSampling)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(MaterialNamesUnique)->Unit(benchmark::kMillisecond);
BENCHMARK(SphereBridgeRead)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(SphereAssimpRead)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(SphereBridgeTriangulate)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(SphereAssimpTriangulate)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(ManyBridgeRead)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(ManyAssimpRead)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(ManyBridgeTriangulate)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(ManyAssimpTriangulate)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK_MAIN();
