// Triangulation of a scene's mesh of 500,000 quadrilaterals (1000 x 500 cells) with normals and UVs by polygon
// vertex and two materials by polygon, as the FBX import runs it (TriangulateScene with replace, projection
// method), beside assimp's triangulation step on the same mesh written as OBJ: assimp's ReadFile with and without
// aiProcess_Triangulate, and the step alone (ApplyPostProcessing on a file already read). The scene is rebuilt
// outside the timing for every run.

#include <assimp/Importer.hpp>
#include <assimp/postprocess.h>
#include <assimp/scene.h>
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>

#include "sdk/fbx/core/FbxClassRecords.h"
#include "sdk/fbx/core/FbxManager.h"
#include "sdk/fbx/core/FbxValueConvert.h"
#include "sdk/fbx/geometry/FbxGeometryValueTypes.h"
#include "sdk/fbx/geometry/FbxLayer.h"
#include "sdk/fbx/geometry/FbxLayerElement.h"
#include "sdk/fbx/geometry/FbxLayerElementArray.h"
#include "sdk/fbx/geometry/FbxMesh.h"
#include "sdk/fbx/geometry/FbxMeshConversion.h"
#include "sdk/fbx/scene/FbxNode.h"
#include "sdk/fbx/scene/FbxScene.h"

using namespace Tessarine::fbx;

namespace {

// Builds one wavy grid of quads in two forms, an FBX mesh held in memory and an OBJ text file, and
// times how long each library takes to split it into triangles. FillMesh writes the grid once into
// a pattern mesh, and SceneFixture copies that pattern into a new scene whenever a run needs
// untouched quads. ObjFile writes the same points, UVs and faces to a temporary file on its first
// call. Both forms take their sizes from the constants below and their heights from Height, so a
// change there reaches both sides of the comparison. Each case reports its resulting polygon or
// face count as a counter, which shows whether the work took place.
constexpr int kColumns = 1000;
constexpr int kRows = 500;
// A row of 1000 cells has 1001 points, so point (x, y) has index y * kSide + x.
constexpr int kSide = kColumns + 1;

// The waves repeat about every 126 cells in each direction, so the quads are in general not flat.
double Height(int x, int y) { return std::sin(x * 0.05) * std::cos(y * 0.05); }

// The quads: cell (x, y) joins points (x, y), (x + 1, y), (x + 1, y + 1), (x, y + 1); rows below half use
// material 0, the others material 1.
void FillMesh(FbxMesh* mesh)
{
    // Sized to 1001 * 501 = 501,501 points before the pointer is taken, because the loop writes
    // straight into that array.
    mesh->SetControlPointCount(kSide * (kRows + 1));
    FbxVec4d* points = mesh->GetControlPoints();
    for (int y = 0; y <= kRows; ++y) {
        for (int x = 0; x <= kColumns; ++x) points[y * kSide + x] = FbxVec4d(x * 0.01, Height(x, y), y * 0.01);
    }
    for (int y = 0; y < kRows; ++y) {
        for (int x = 0; x < kColumns; ++x) {
            const int32_t c = y * kSide + x;
            mesh->BeginPolygon(-1, -1, -1, false);
            // The corners run along y first: cell (0, 0) gives 0, 1001, 1002, 1. This order turns
            // counterclockwise seen from +Y, so the faces agree with the (0, 1, 0) normals written
            // below.
            mesh->AddPolygon(c);
            mesh->AddPolygon(c + kSide);
            mesh->AddPolygon(c + kSide + 1);
            mesh->AddPolygon(c + 1);
            mesh->EndPolygon();
        }
    }
    if (mesh->GetLayerCount() == 0) mesh->CreateLayer();
    FbxGeometryLayer* layer = mesh->GetLayer(0);
    // Read once all polygons are in, so the count covers four corners for each of the 500,000
    // cells, 2,000,000 in all. The normals and the UV indices below are sized by it.
    const int32_t vertices = mesh->GetPolygonVertexCount();
    const int32_t* corners = mesh->GetPolygonVertices();

    auto* normals = static_cast<FbxVec4dChannel*>(layer->CreateElementOfType(kFbxLayerNormal));
    normals->SetMappingMode(FbxLayerChannel::eByPolygonVertex);
    normals->SetReferenceMode(FbxLayerChannel::eDirect);
    normals->GetDirectArray()->Resize(vertices);
    auto* n = static_cast<FbxVec4d*>(normals->GetDirectArray()->LockData(kFbxLockWrite, kFbxDouble4Type));
    for (int32_t v = 0; v < vertices; ++v) n[v] = FbxVec4d(0, 1, 0, 0);
    normals->GetDirectArray()->UnlockData(reinterpret_cast<void**>(&n), kFbxDouble4Type);

    auto* uvs = static_cast<FbxUVChannel*>(layer->CreateElementOfType(kFbxLayerTextureDiffuse, true));
    uvs->SetMappingMode(FbxLayerChannel::eByPolygonVertex);
    uvs->SetReferenceMode(FbxLayerChannel::eIndexToDirect);
    // One UV per control point, not per corner, laid out by the same y * kSide + x rule as the
    // points.
    uvs->GetDirectArray()->Resize(kSide * (kRows + 1));
    auto* uv = static_cast<FbxVec2d*>(uvs->GetDirectArray()->LockData(kFbxLockWrite, kFbxDouble2Type));
    for (int y = 0; y <= kRows; ++y) {
        for (int x = 0; x <= kColumns; ++x) uv[y * kSide + x] = FbxVec2d(double(x) / kColumns, double(y) / kRows);
    }
    uvs->GetDirectArray()->UnlockData(reinterpret_cast<void**>(&uv), kFbxDouble2Type);
    uvs->GetIndexArray()->Resize(vertices);
    auto* uvIndex = static_cast<int32_t*>(uvs->GetIndexArray()->LockData(kFbxLockWrite, kFbxInt32Type));
    // Since UVs and points share their numbering, a corner's control point index is also its UV
    // index.
    for (int32_t v = 0; v < vertices; ++v) uvIndex[v] = corners[v];
    uvs->GetIndexArray()->UnlockData(reinterpret_cast<void**>(&uvIndex), kFbxInt32Type);

    auto* materials = static_cast<FbxMaterialChannel*>(layer->CreateElementOfType(kFbxLayerMaterial));
    materials->SetMappingMode(FbxLayerChannel::eByPolygon);
    materials->SetReferenceMode(FbxLayerChannel::eIndexToDirect);
    const int32_t polygons = mesh->GetPolygonCount();
    materials->GetIndexArray()->Resize(polygons);
    auto* material = static_cast<int32_t*>(materials->GetIndexArray()->LockData(kFbxLockWrite, kFbxInt32Type));
    // Polygons were added row by row, so p / kColumns is the row: polygon 249,999 lies in row 249
    // and gets 0, polygon 250,000 lies in row 250 and gets 1.
    for (int32_t p = 0; p < polygons; ++p) material[p] = p / kColumns < kRows / 2 ? 0 : 1;
    materials->GetIndexArray()->UnlockData(reinterpret_cast<void**>(&material), kFbxInt32Type);
}

struct SceneFixture {
    FbxManager* manager = nullptr;
    FbxMesh* pattern = nullptr;

    SceneFixture()
    {
        FbxInstallClassAllocators();
        manager = FbxManager::Create();
        pattern = FbxMesh::Create(manager, "pattern");
        FillMesh(pattern);
    }
    ~SceneFixture() { manager->Destroy(); }

    // Triangulating with replace changes the scene it is given, so every run needs its own copy of
    // the quads. The caller destroys the returned scene; the pattern stays as it was.
    FbxScene* MakeScene() const
    {
        FbxScene* scene = FbxScene::Create(manager, "scene");
        FbxMesh* mesh = FbxMesh::CreateIn(scene, "grid");
        mesh->Copy(*pattern);
        FbxNode* node = FbxNode::CreateIn(scene, "grid");
        scene->GetRootNode()->AddChild(node);
        node->AddNodeAttribute(mesh);
        return scene;
    }
};

SceneFixture& Fixture()
{
    // Built on the first call, so a run that filters out the FBX case does not pay for the pattern
    // mesh.
    static SceneFixture fixture;
    return fixture;
}

// The same quads as OBJ: one normal, UVs at the points, the material switching halfway.
const std::string& ObjFile()
{
    static const std::string path = [] {
        // The process id in the name keeps two runs at the same time from writing to one file.
        const std::string file = "/tmp/tess-bench-fbx-convert-" + std::to_string(::getpid()) + ".obj";
        FILE* out = std::fopen(file.c_str(), "wb");
        for (int y = 0; y <= kRows; ++y) {
            for (int x = 0; x <= kColumns; ++x)
                std::fprintf(out, "v %.4f %.6f %.4f\n", x * 0.01, Height(x, y), y * 0.01);
        }
        for (int y = 0; y <= kRows; ++y) {
            for (int x = 0; x <= kColumns; ++x) {
                std::fprintf(out, "vt %.6f %.6f\n", double(x) / kColumns, double(y) / kRows);
            }
        }
        std::fprintf(out, "vn 0 1 0\ng grid\nusemtl first\n");
        for (int y = 0; y < kRows; ++y) {
            if (y == kRows / 2) std::fprintf(out, "usemtl second\n");
            for (int x = 0; x < kColumns; ++x) {
                // OBJ counts from 1, hence the + 1: cell (0, 0) becomes 1, 1002, 1003, 2, the same
                // corners in the same order as in FillMesh. Each number serves as both point and
                // UV index.
                const int a = y * kSide + x + 1, b = a + kSide, c = b + 1, d = a + 1;
                std::fprintf(out, "f %d/%d/1 %d/%d/1 %d/%d/1 %d/%d/1\n", a, a, b, b, c, c, d, d);
            }
        }
        std::fclose(out);
        std::atexit([] { std::remove(ObjFile().c_str()); });
        return file;
    }();
    return path;
}

void BM_TriangulateScene(benchmark::State& state)
{
    SceneFixture& fixture = Fixture();
    FbxMeshConversion converter(fixture.manager);
    int64_t triangles = 0;
    for (auto _ : state) {
        state.PauseTiming();
        FbxScene* scene = fixture.MakeScene();
        state.ResumeTiming();
        benchmark::DoNotOptimize(converter.TriangulateScene(scene, true, false));
        state.PauseTiming();
        // Child 0 is the grid node, the only one MakeScene adds. Two triangles per quad make
        // 1,000,000; a count of 500,000 would mean the quads were left alone.
        triangles = scene->GetRootNode()->GetChild(0)->GetMesh()->GetPolygonCount();
        // Destroyed while the timer is paused, so that the scenes neither pile up in the shared
        // manager nor add to the measured time.
        scene->Destroy();
        state.ResumeTiming();
    }
    state.counters["triangles"] = double(triangles);
}
BENCHMARK(BM_TriangulateScene)->Unit(benchmark::kMillisecond)->Iterations(3);

void AssimpRead(benchmark::State& state, unsigned flags)
{
    const std::string& file = ObjFile();
    int64_t faces = 0;
    for (auto _ : state) {
        // The importer owns the scene it reads and lives for one iteration, so the time covers
        // parsing and also freeing the result.
        Assimp::Importer importer;
        const aiScene* scene = importer.ReadFile(file, flags);
        faces = 0;
        // The faces are summed over all meshes of the scene. A failed read returns null, which
        // ends the loop at once and leaves the counter at 0.
        for (unsigned m = 0; scene != nullptr && m < scene->mNumMeshes; ++m) faces += scene->mMeshes[m]->mNumFaces;
        benchmark::DoNotOptimize(scene);
    }
    state.counters["faces"] = double(faces);
}

void BM_AssimpReadObj(benchmark::State& state) { AssimpRead(state, 0); }
BENCHMARK(BM_AssimpReadObj)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_AssimpReadObjTriangulate(benchmark::State& state) { AssimpRead(state, aiProcess_Triangulate); }
BENCHMARK(BM_AssimpReadObjTriangulate)->Unit(benchmark::kMillisecond)->Iterations(3);

// assimp's triangulation step alone: the file read (untimed), then the post-processing step applied to it.
void BM_AssimpTriangulateStep(benchmark::State& state)
{
    const std::string& file = ObjFile();
    int64_t faces = 0;
    for (auto _ : state) {
        state.PauseTiming();
        Assimp::Importer importer;
        importer.ReadFile(file, 0);
        state.ResumeTiming();
        // Works on the scene the importer already holds and returns that same scene, so no parsing
        // falls into the timed part.
        const aiScene* scene = importer.ApplyPostProcessing(aiProcess_Triangulate);
        state.PauseTiming();
        faces = 0;
        for (unsigned m = 0; scene != nullptr && m < scene->mNumMeshes; ++m) faces += scene->mMeshes[m]->mNumFaces;
        // Frees the scene before timing resumes; otherwise the importer's destructor would do it
        // at the end of the iteration, with the timer running.
        importer.FreeScene();
        state.ResumeTiming();
    }
    state.counters["faces"] = double(faces);
}
BENCHMARK(BM_AssimpTriangulateStep)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

BENCHMARK_MAIN();
