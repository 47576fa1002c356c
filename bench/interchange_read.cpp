// Reading the interchange formats through the FBX importer (FbxImporter, by extension) beside assimp's importer
// (Assimp::Importer::ReadFile, no post-processing) in the same process, each on one file made at set-up, outside the
// timing:
//   - 3DS: a grid of 60,000 triangles in one smoothing group, written by assimp's 3DS exporter (aim: within 2x);
//   - DXF: 100,000 3DFACEs of a grid, each corner shared by up to six faces, written here as text (aim: within 2x);
//   - OBJ: a 1000 x 1000 grid (1,000,000 vertices with texture coordinates, 1,996,002 triangles), written here as
//     text, read also by the player's own ObjFile (aim: within 2x of ObjFile); the grid our importer made is then
//     written by our OBJ writer and that file read back by ObjFile, which must find every vertex and triangle.
// A format whose reader is not registered yet reports "not available".
#include "GridTriangles.h"
#include "resource/ObjFile.h"
#include "sdk/fbx/core/FbxClassRecords.h"
#include "sdk/fbx/core/FbxFormatRegistry.h"
#include "sdk/fbx/io/FbxImporter.h"
#include "sdk/fbx/core/FbxManager.h"
#include "sdk/fbx/geometry/FbxMesh.h"
#include "sdk/fbx/writer/FbxExporter.h"
#include "sdk/fbx/io/FbxIOSettings.h"
#include "sdk/fbx/scene/FbxNode.h"
#include "sdk/fbx/scene/FbxScene.h"

#include <assimp/Exporter.hpp>
#include <assimp/Importer.hpp>
#include <assimp/material.h>
#include <assimp/scene.h>
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

using namespace Tessarine::fbx;

namespace {

// 3DS: 200 x 150 quads, two triangles each.
constexpr int k3dsWidth = 200;
constexpr int k3dsHeight = 150;
// DXF: 250 x 200 quads, two 3DFACEs each.
constexpr int kDxfWidth = 250;
constexpr int kDxfHeight = 200;
// OBJ: 1000 x 1000 points.
constexpr int kObjSide = 1000;

std::string TempFile(const char* name)
{
    return (std::filesystem::temp_directory_path() / ("tess_interchange_" + std::to_string(::getpid()) + name))
            .string();
}

// The set-up files, removed when the run ends.
std::vector<std::string>& MadeFiles()
{
    // Never destroyed: the clean-up below runs after function-local statics are gone.
    static auto* files = new std::vector<std::string>();
    return *files;
}
struct Cleanup {
    ~Cleanup()
    {
        std::error_code error;
        for (const std::string& file : MadeFiles()) std::filesystem::remove(file, error);
    }
} gCleanup;

// A grid mesh of width x height quads for assimp's exporter (one material, one smoothing group as 3DS writes it).
const std::string& ThreeDsFile()
{
    static const std::string path = [] {
        const std::string file = TempFile("grid.3ds");
        const unsigned points = (k3dsWidth + 1) * (k3dsHeight + 1);
        aiScene scene;
        scene.mRootNode = new aiNode("Root");
        auto* meshNode = new aiNode("Grid");
        meshNode->mParent = scene.mRootNode;
        meshNode->mMeshes = new unsigned[1]{0};
        meshNode->mNumMeshes = 1;
        scene.mRootNode->mChildren = new aiNode*[1]{meshNode};
        scene.mRootNode->mNumChildren = 1;
        scene.mMaterials = new aiMaterial*[1]{new aiMaterial()};
        scene.mNumMaterials = 1;
        aiString materialName("Ground");
        scene.mMaterials[0]->AddProperty(&materialName, AI_MATKEY_NAME);
        auto* mesh = new aiMesh();
        mesh->mName = aiString("Grid");
        mesh->mPrimitiveTypes = aiPrimitiveType_TRIANGLE;
        mesh->mNumVertices = points;
        mesh->mVertices = new aiVector3D[points];
        for (unsigned i = 0; i < points; ++i)
            mesh->mVertices[i] = aiVector3D(float(i % (k3dsWidth + 1)), float(i / (k3dsWidth + 1)), float(i % 7) * 0.1f);
        std::vector<aiFace> faces;
        for (int y = 0; y < k3dsHeight; ++y)
            for (int x = 0; x < k3dsWidth; ++x) {
                const unsigned a = y * (k3dsWidth + 1) + x, b = a + 1, c = a + k3dsWidth + 1, d = c + 1;
                aiFace f1;
                f1.mNumIndices = 3;
                f1.mIndices = new unsigned[3]{a, b, d};
                faces.push_back(f1);
                f1.mIndices = nullptr;
                aiFace f2;
                f2.mNumIndices = 3;
                f2.mIndices = new unsigned[3]{a, d, c};
                faces.push_back(f2);
                f2.mIndices = nullptr;
            }
        mesh->mNumFaces = static_cast<unsigned>(faces.size());
        mesh->mFaces = new aiFace[faces.size()];
        for (size_t f = 0; f < faces.size(); ++f) {
            mesh->mFaces[f].mNumIndices = 3;
            mesh->mFaces[f].mIndices = faces[f].mIndices;
            faces[f].mIndices = nullptr;
        }
        scene.mMeshes = new aiMesh*[1]{mesh};
        scene.mNumMeshes = 1;
        Assimp::Exporter exporter;
        exporter.Export(&scene, "3ds", file);
        MadeFiles().push_back(file);
        return file;
    }();
    return path;
}

void Pair(FILE* out, int code, const char* value) { std::fprintf(out, "%d\n%s\n", code, value); }
void Pair(FILE* out, int code, double value) { std::fprintf(out, "%d\n%.4f\n", code, value); }

// 3DFACEs of a grid: the corners of neighbouring faces are the same points, for the reader to weld.
const std::string& DxfFile()
{
    static const std::string path = [] {
        const std::string file = TempFile("grid.dxf");
        FILE* out = std::fopen(file.c_str(), "wb");
        Pair(out, 0, "SECTION");
        Pair(out, 2, "ENTITIES");
        auto point = [&](int base, double x, double y) {
            Pair(out, base, x);
            Pair(out, base + 10, y);
            Pair(out, base + 20, (int(x) + int(y)) % 5 * 0.1);
        };
        for (int y = 0; y < kDxfHeight; ++y)
            for (int x = 0; x < kDxfWidth; ++x) {
                const double corners[2][3][2] = {{{double(x), double(y)}, {x + 1.0, double(y)}, {x + 1.0, y + 1.0}},
                                                 {{double(x), double(y)}, {x + 1.0, y + 1.0}, {double(x), y + 1.0}}};
                for (const auto& face : corners) {
                    Pair(out, 0, "3DFACE");
                    Pair(out, 8, "Grid");
                    for (int c = 0; c < 4; ++c) point(10 + c, face[c < 3 ? c : 2][0], face[c < 3 ? c : 2][1]);
                }
            }
        Pair(out, 0, "ENDSEC");
        Pair(out, 0, "EOF");
        std::fclose(out);
        MadeFiles().push_back(file);
        return file;
    }();
    return path;
}

const std::string& ObjGridFile()
{
    static const std::string path = [] {
        const std::string file = TempFile("grid.obj");
        FILE* out = std::fopen(file.c_str(), "wb");
        for (int i = 0; i < kObjSide * kObjSide; ++i)
            std::fprintf(out, "v %.4f %.4f %.4f\n", (i % kObjSide) * 0.01, (i % 13) * 0.01, (i / kObjSide) * 0.01);
        for (int i = 0; i < kObjSide * kObjSide; ++i)
            std::fprintf(out, "vt %.5f %.5f\n", double(i % kObjSide) / kObjSide, double(i / kObjSide) / kObjSide);
        std::fprintf(out, "g grid\n");
        ForEachGridTriangle(kObjSide - 1, [&](int a, int b, int c) {
            std::fprintf(out, "f %d/%d %d/%d %d/%d\n", a + 1, a + 1, b + 1, b + 1, c + 1, c + 1);
        });
        std::fclose(out);
        MadeFiles().push_back(file);
        return file;
    }();
    return path;
}

void FileCounters(benchmark::State& state, int64_t polygons, const std::string& path)
{
    std::error_code error;
    state.counters["polygons"] = static_cast<double>(polygons);
    state.counters["MB"] = static_cast<double>(std::filesystem::file_size(path, error)) / 1e6;
}

// Our importer on the file, by its extension; "not available" while no reader is registered for it.
void ReadOurs(benchmark::State& state, const std::string& path, const char* extension)
{
    int64_t polygons = 0;
    for (auto _ : state) {
        FbxInstallClassAllocators();
        FbxManager* manager = FbxManager::Create();
        FbxIOSettings* settings = FbxIOSettings::Create(manager, "IOSRoot");
        FbxImporter* importer = FbxImporter::Create(manager, "");
        FbxScene* scene = FbxScene::Create(manager, "read");
        const int format = manager->GetFormatRegistry()->FindReaderByExtension(extension);
        if (format < 0 || !importer->OpenFile(path.c_str(), format, settings)) {
            manager->Destroy();
            state.SkipWithError("not available");
            break;
        }
        if (!importer->ImportInto(scene)) {
            manager->Destroy();
            state.SkipWithError("our import failed");
            break;
        }
        polygons = 0;
        std::vector<FbxNode*> nodes{scene->GetRootNode()};
        while (!nodes.empty()) {
            FbxNode* node = nodes.back();
            nodes.pop_back();
            if (node->GetMesh() != nullptr) polygons += node->GetMesh()->GetPolygonCount();
            for (int i = 0; i < node->GetChildCount(); ++i) nodes.push_back(node->GetChild(i));
        }
        manager->Destroy();
    }
    FileCounters(state, polygons, path);
}

void ReadAssimp(benchmark::State& state, const std::string& path)
{
    int64_t faces = 0;
    for (auto _ : state) {
        Assimp::Importer importer;
        const aiScene* scene = importer.ReadFile(path, 0);
        if (scene == nullptr) {
            state.SkipWithError(importer.GetErrorString());
            break;
        }
        faces = 0;
        for (unsigned m = 0; m < scene->mNumMeshes; ++m) faces += scene->mMeshes[m]->mNumFaces;
    }
    FileCounters(state, faces, path);
}

void BM_3dsOurs(benchmark::State& state) { ReadOurs(state, ThreeDsFile(), "3ds"); }
void BM_3dsAssimp(benchmark::State& state) { ReadAssimp(state, ThreeDsFile()); }
void BM_DxfOurs(benchmark::State& state) { ReadOurs(state, DxfFile(), "dxf"); }
void BM_DxfAssimp(benchmark::State& state) { ReadAssimp(state, DxfFile()); }
void BM_ObjOurs(benchmark::State& state) { ReadOurs(state, ObjGridFile(), "obj"); }
void BM_ObjAssimp(benchmark::State& state) { ReadAssimp(state, ObjGridFile()); }

void BM_ObjFile(benchmark::State& state)
{
    const std::string& path = ObjGridFile();
    int64_t faces = 0;
    for (auto _ : state) {
        Tessarine::TessarineResource::ObjFile file;
        if (!file.Load(path)) {
            state.SkipWithError("ObjFile failed");
            break;
        }
        faces = 0;
        for (const auto& group : file.m_groups) faces += static_cast<int64_t>(group.m_faces.size());
    }
    FileCounters(state, faces, path);
}

// The OBJ grid read by our importer, written back by our OBJ writer (timed), and that file read by ObjFile: the
// player's own reader must find every vertex and triangle of it.
void BM_ObjWriteOursReadBackObjFile(benchmark::State& state)
{
    FbxInstallClassAllocators();
    FbxManager* manager = FbxManager::Create();
    FbxIOSettings* settings = FbxIOSettings::Create(manager, "IOSRoot");
    FbxImporter* importer = FbxImporter::Create(manager, "");
    FbxScene* scene = FbxScene::Create(manager, "grid");
    const int reader = manager->GetFormatRegistry()->FindReaderByExtension("obj");
    const int writer = manager->GetFormatRegistry()->FindWriterByExtension("obj");
    if (reader < 0 || writer < 0 || !importer->OpenFile(ObjGridFile().c_str(), reader, settings)
        || !importer->ImportInto(scene)) {
        manager->Destroy();
        state.SkipWithError("not available");
        return;
    }
    const std::string path = TempFile("written.obj");
    MadeFiles().push_back(path);
    for (auto _ : state) {
        FbxExporter* exporter = FbxExporter::Create(manager, "");
        const bool ok = exporter->OpenFile(path.c_str(), writer, settings) && exporter->Export(scene);
        exporter->Destroy();
        if (!ok) {
            state.SkipWithError("our export failed");
            break;
        }
    }
    manager->Destroy();
    Tessarine::TessarineResource::ObjFile file;
    int64_t faces = 0;
    if (file.Load(path))
        for (const auto& group : file.m_groups) faces += static_cast<int64_t>(group.m_faces.size());
    state.counters["objfile_positions"] = file.GetNumPositions();
    if (file.GetNumPositions() != uint32_t(kObjSide * kObjSide) || faces != int64_t(2) * (kObjSide - 1) * (kObjSide - 1))
        state.SkipWithError("ObjFile reads back other counts");
    FileCounters(state, faces, path);
}

} // namespace

BENCHMARK(BM_3dsOurs)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_3dsAssimp)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_DxfOurs)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_DxfAssimp)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ObjOurs)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ObjFile)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ObjAssimp)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ObjWriteOursReadBackObjFile)->Unit(benchmark::kMillisecond)->Iterations(1);

BENCHMARK_MAIN();
