// The bridge's read of an animated rig beside assimp's (the input made once by Blender with bench/fbx_bake_make.py
// into the build folder): 80 bones keyed on 1,201 frames skinning 25,856 points, binary FBX 7.4, one take.
//   - BridgeLoad: FBXFile::Load of the file's bytes (the library's import, node tree, mesh and material records,
//     and the take baked for every node and frame); aim: within 1.5 times assimp's read;
//   - BridgeLoadNoBake: the same with a sample limit that keeps no frame, so the difference is the bake;
//   - AssimpRead: assimp 5.2's Importer::ReadFile of the file, no post-processing.
// Every iteration reads the file from disk. A case whose code does not answer yet is skipped with "not available".
#include "BlenderInputs.h"

#include "core/system/LogMessage.h"
#include "fbx/FBXFile.h"
#include "support/TestPaths.h"

#include <assimp/Importer.hpp>
#include <assimp/scene.h>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace FBX = Tessarine::TessarineFBX;

bool BenchQuiet(int, const std::string&, int, const std::string&, const std::string&) { return true; }

// The build folder's copy of the rig, made with Blender on first use; empty when Blender cannot make it.
std::string RigPath()
{
    static const std::filesystem::path folder =
        BenchInputs::BlenderFolder("fbx_bake_make.py", "fbx_bake_inputs", "fbx_bake_rig.fbx", "about 20 s");
    return folder.empty() ? std::string() : (folder / "fbx_bake_rig.fbx").string();
}

using BenchInputs::ReadBytes;

void Bridge(benchmark::State& state, int64_t sampleLimit)
{
    const std::string path = RigPath();
    if (path.empty()) {
        state.SkipWithError("not available: Blender could not make the rig");
        return;
    }
    Tessarine::Core::RegisterLogCallback(&BenchQuiet);
    size_t nodes = 0, matrices = 0;
    for (auto _ : state) {
        const std::vector<char> bytes = ReadBytes(path);
        FBX::FBXFile file;
        file.SetSampleLimit(sampleLimit);
        if (!file.LoadFromMemory(path, bytes.data(), int64_t(bytes.size()), false)) {
            state.SkipWithError("not available: FBXFile::Load fails");
            break;
        }
        nodes = file.GetNodes().size();
        matrices = 0;
        for (const auto& node : file.GetNodes())
            for (const FBX::TakeTrack& track : node->GetTakeTracks()) matrices += track.frames.size();
    }
    Tessarine::Core::UnregisterLogCallback(&BenchQuiet);
    state.counters["nodes"] = double(nodes);
    state.counters["matrices"] = double(matrices);
}

void BridgeLoad(benchmark::State& state) { Bridge(state, FBX::FBXFile::kDefaultSampleLimit); }

// A limit below one frame of every node: nothing is baked.
void BridgeLoadNoBake(benchmark::State& state) { Bridge(state, 1); }

void AssimpRead(benchmark::State& state)
{
    const std::string path = RigPath();
    if (path.empty()) {
        state.SkipWithError("not available: Blender could not make the rig");
        return;
    }
    size_t channels = 0;
    for (auto _ : state) {
        Assimp::Importer importer;
        const aiScene* scene = importer.ReadFile(path, 0);
        if (!scene || scene->mNumAnimations == 0) {
            state.SkipWithError("assimp cannot read the rig");
            break;
        }
        channels = scene->mAnimations[0]->mNumChannels;
    }
    state.counters["channels"] = double(channels);
}

} // namespace

BENCHMARK(BridgeLoad)->Unit(benchmark::kMillisecond)->Iterations(3)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BridgeLoadNoBake)->Unit(benchmark::kMillisecond)->Iterations(3)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(AssimpRead)->Unit(benchmark::kMillisecond)->Iterations(3)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK_MAIN();
