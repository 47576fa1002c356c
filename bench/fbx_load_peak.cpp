// The memory an FBX load holds: `bench_fbx_load_peak FILE [--triangulate] [--library | --assimp]` loads FILE
// through the bridge (FBXFile::Load over a file stream, as the scene resource hands it over: the library's read, the
// node tree, the mesh and material records and the takes' bake) and prints the process's peak (VmHWM) and what it
// still holds once the load returned (VmRSS, the bridge's records), in MiB, with the load's wall time. --library
// reads the file with the library alone (an importer into a scene) instead; --assimp with assimp's importer
// (ReadFile, with aiProcess_Triangulate under --triangulate), the peer's one read in a process of its own.
// --reads=N loads it N times in the one process, each load's results dropped before the next (as bench_fbx_bridge's
// reads of the file's bytes in memory do, here through a file stream as the scene resource hands it over, so that
// no copy of the file outlives the library's read); the peak is the whole run's. Run it under GNU time or heaptrack
// for more.
#include "core/system/FileStream.h"
#include "fbx/FBXFile.h"
#include "sdk/fbx/io/FbxImporter.h"
#include "sdk/fbx/core/FbxManager.h"
#include "sdk/fbx/io/FbxIOSettings.h"
#include "sdk/fbx/scene/FbxScene.h"

#include <assimp/Importer.hpp>
#include <assimp/postprocess.h>
#include <assimp/scene.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

namespace {

long long StatusKiB(const char* key)
{
    long long kib = -1;
    if (FILE* status = std::fopen("/proc/self/status", "r")) {
        char line[256];
        const size_t length = std::strlen(key);
        while (std::fgets(line, sizeof line, status))
            if (std::strncmp(line, key, length) == 0) kib = std::strtoll(line + length, nullptr, 10);
        std::fclose(status);
    }
    return kib;
}

} // namespace

static int RunSuite(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s FILE [--triangulate] [--library | --assimp] [--reads=N]\n", argv[0]);
        return 2;
    }
    bool triangulate = false;
    bool library = false;
    bool assimp = false;
    int reads = 1;
    for (int i = 2; i < argc; ++i) {
        if (std::strncmp(argv[i], "--reads=", 8) == 0) reads = std::max(1, std::atoi(argv[i] + 8));
        triangulate = triangulate || std::strcmp(argv[i], "--triangulate") == 0;
        library = library || std::strcmp(argv[i], "--library") == 0;
        assimp = assimp || std::strcmp(argv[i], "--assimp") == 0;
    }
    const long long before = StatusKiB("VmRSS:");
    const auto start = std::chrono::steady_clock::now();
    bool ok = true;
    // The last load's records stay for the print below; each earlier one goes before the next load.
    std::unique_ptr<Tessarine::TessarineFBX::FBXFile> file;
    for (int read = 0; read < reads && ok; ++read) {
        file.reset();
        file = std::make_unique<Tessarine::TessarineFBX::FBXFile>();
        if (library) {
            namespace fbx = Tessarine::fbx;
            fbx::FbxManager* manager = fbx::FbxManager::Create();
            fbx::FbxIOSettings* settings = fbx::FbxIOSettings::Create(manager, "IOSRoot");
            fbx::FbxImporter* importer = fbx::FbxImporter::Create(manager, "");
            fbx::FbxScene* scene = fbx::FbxScene::Create(manager, "scene");
            ok = importer->OpenFile(argv[1], -1, settings) && importer->ImportInto(scene);
            manager->Destroy();
        } else if (assimp) {
            Assimp::Importer importer;
            ok = importer.ReadFile(argv[1], triangulate ? unsigned(aiProcess_Triangulate) : 0u) != nullptr;
        } else {
            Tessarine::Core::FileStream stream;
            ok = stream.Open(argv[1], true, false) && file->Load(argv[1], stream, triangulate);
        }
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("%s peak %.0f MiB, held after the load %.0f MiB (%.0f MiB before it), %.3f s\n",
                ok ? "loaded" : "failed", double(StatusKiB("VmHWM:")) / 1024.0, double(StatusKiB("VmRSS:")) / 1024.0,
                double(before) / 1024.0, seconds);
    return ok ? 0 : 1;
}

TESS_BENCH_SUITE_MAIN(RunSuite);
