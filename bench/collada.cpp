// COLLADA (.dae) reading and writing:
//   - a 1,000,188-triangle mesh (a 708 x 708 grid; normals and UVs by control point) written by assimp's COLLADA
//     exporter once, outside the timing, then read in each iteration by our importer (FbxImporter, "dae") and by
//     assimp's importer (Assimp::Importer, no post-processing) in the same process (aim: within 2x of assimp);
//   - the same mesh written by our exporter (FbxExporter, "dae") and by assimp's exporter ("collada");
//   - a 100,000-point mesh skinned by 60 joints (each point in two clusters) written by our exporter: the skin's
//     influence search must stay linear (aim: under 1 s);
//   - a UV sphere of 1,000,000 triangles (499,000 quads and 2,000 triangles, UVs, one material) exported as COLLADA
//     by Blender 3.4 (bench/collada_make.py, run once into the build folder): the bridge's read
//     (TessarineFBX::FBXFile::Load over the file's stream: the library's import, nodes, mesh and material
//     records), without and with the triangulation the player asks for, beside assimp's ReadFile of the same file
//     with no post-processing and with aiProcess_Triangulate (aim: the bridge within 1.0 of assimp). Five
//     repetitions of one read each: the medians are the figures.
#include "BlenderInputs.h"
#include "GridTriangles.h"
#include "core/system/FileStream.h"
#include "core/system/LogMessage.h"
#include "fbx/FBXFile.h"
#include "sdk/fbx/core/FbxClassRecords.h"
#include "sdk/fbx/core/FbxFormatRegistry.h"
#include "sdk/fbx/io/FbxImporter.h"
#include "sdk/fbx/core/FbxManager.h"
#include "sdk/fbx/core/FbxValueConvert.h"
#include "sdk/fbx/geometry/FbxCluster.h"
#include "sdk/fbx/geometry/FbxLayerElement.h"
#include "sdk/fbx/geometry/FbxLayerElementArray.h"
#include "sdk/fbx/geometry/FbxMesh.h"
#include "sdk/fbx/geometry/FbxSkin.h"
#include "sdk/fbx/writer/FbxExporter.h"
#include "sdk/fbx/io/FbxIOSettings.h"
#include "sdk/fbx/scene/FbxNode.h"
#include "sdk/fbx/scene/FbxNull.h"
#include "sdk/fbx/scene/FbxScene.h"
#include "sdk/fbx/shading/FbxSurfaceLambert.h"

#include <assimp/Exporter.hpp>
#include <assimp/Importer.hpp>
#include <assimp/material.h>
#include <assimp/postprocess.h>
#include <assimp/scene.h>
#include <benchmark/benchmark.h>

#include "support/TestPaths.h"

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

using namespace Tessarine::fbx;

namespace {

// A grid of kSide x kSide quads, two triangles each: 1,000,188 triangles.
constexpr int kSide = 708;
// The skinned mesh: a 316 x 316 grid of 100,489 points.
constexpr int kSkinSide = 316;
// Points are shared out evenly below, so a joint holds about 1,675 of the 100,489 points (100,489
// / 60) as their main influence and about as many again as their second.
constexpr int kJoints = 60;

// The process id keeps two runs at the same time from writing over each other's files. Within one
// process the same name gives the same path again, which the cleanup at the end of the run relies
// on. There is no separator: process 4711 and "grid.dae" give "tess_collada_4711grid.dae".
std::string TempFile(const char* name)
{
    return (std::filesystem::temp_directory_path() / ("tess_collada_" + std::to_string(::getpid()) + name)).string();
}

// Points are numbered row by row with side + 1 to a row, 0.01 apart. For side 708, point 710 is in
// column 710 % 709 = 1 and row 710 / 709 = 1, so it lies at (0.01, 0.01). The row must stay an
// integer division, taken before the scaling.
double PointX(int side, int i) { return (i % (side + 1)) * 0.01; }
double PointY(int side, int i) { return (i / (side + 1)) * 0.01; }
// A small repeatable relief, so that both libraries get the same uneven surface without a random
// generator. 7919 % 13 is 2, so the heights run through 0, 2, 4 ... thirteenths of 0.05 and repeat
// after 13 points; the highest is 0.05 * 12 / 13, about 0.046. The product needs 64 bits: point
// 502,680 of the large grid gives about 3.98e9, beyond a 32-bit int.
double PointZ(int i) { return 0.05 * ((int64_t(i) * 7919) % 13) / 13.0; }

// Plain handles to objects made through the manager. Copying the struct copies the pointers, not
// the scene, and the struct has no destructor that frees anything.
struct OurScene {
    FbxManager* manager = nullptr;
    FbxScene* scene = nullptr;
    FbxIOSettings* settings = nullptr;
    FbxMesh* mesh = nullptr;
    int64_t triangles = 0;
    int points = 0;
};

// One node holding a grid mesh with normals and UVs by control point and one material.
OurScene MakeGridScene(const char* name, int side)
{
    // Builds everything both writing benchmarks of our exporter need, settings included, so that
    // an export in the timed loop starts from a finished scene.
    OurScene out;
    FbxInstallClassAllocators();
    out.manager = FbxManager::Create();
    out.settings = FbxIOSettings::Create(out.manager, "IOSRoot");
    FbxScene* scene = out.scene = FbxScene::Create(out.manager, name);
    FbxNode* body = FbxNode::CreateIn(scene, "Mesh");
    scene->GetRootNode()->AddChild(body);
    FbxMesh* mesh = out.mesh = FbxMesh::CreateIn(scene, "MeshShape");
    body->SetNodeAttribute(mesh);
    body->RootProperty().ConnectSrcObject(FbxSurfaceLambert::CreateIn(scene, "Material"));
    // One more point than quads along a side: 709 * 709 = 502,681 for side 708 and 317 * 317 =
    // 100,489 for side 316.
    out.points = (side + 1) * (side + 1);
    // The point list gets its size here because the loop below stores by index rather than
    // appending.
    mesh->InitControlPoints(out.points);
    for (int i = 0; i < out.points; ++i) {
        mesh->SetControlPointAt(FbxVec4d(PointX(side, i), PointY(side, i), PointZ(i)), i);
    }
    // The corners are control point indices, so neighbouring triangles share points. The triangles
    // are counted as they are added, which makes the reported counter the number really built
    // rather than one worked out from the side.
    ForEachGridTriangle(side, [&](int a, int b, int c) {
        mesh->BeginPolygon(-1, -1, -1, false);
        mesh->AddPolygon(a);
        mesh->AddPolygon(b);
        mesh->AddPolygon(c);
        mesh->EndPolygon();
        ++out.triangles;
    });
    mesh->CreateLayer();
    FbxGeometryLayer* layer = mesh->GetLayer(0);
    // By control point with direct reference means that entry i of the array belongs to point i.
    // The loop below must therefore add exactly one normal and one UV for each point, in point
    // order.
    FbxVec4dChannel* normals = CreateNormalChannel(mesh, "");
    normals->SetMappingMode(FbxLayerChannel::eByVertice);
    normals->SetReferenceMode(FbxLayerChannel::eDirect);
    FbxUVChannel* uvs = FbxUVChannel::Create(mesh, "map");
    uvs->SetMappingMode(FbxLayerChannel::eByVertice);
    uvs->SetReferenceMode(FbxLayerChannel::eDirect);
    for (int i = 0; i < out.points; ++i) {
        const FbxVec4d n(0.0, 0.0, 1.0, 0.0);
        normals->GetDirectArray()->Add(&n, kFbxDouble4Type);
        // Dividing by the grid's width brings the UVs into 0 to 1: for side 708, column 354 gives
        // 3.54 / 7.08 = 0.5.
        const FbxVec2d uv(PointX(side, i) / (side * 0.01), PointY(side, i) / (side * 0.01));
        uvs->GetDirectArray()->Add(&uv, kFbxDouble2Type);
    }
    layer->StoreNormalElement(normals);
    layer->StoreUVElement(uvs);
    return out;
}

OurScene& Grid()
{
    // Built at the first call and shared from then on. Callers must fetch it before their timed
    // loop, or the first iteration would also measure the building.
    static OurScene made = MakeGridScene("Grid", kSide);
    return made;
}

// The grid of kSkinSide with a skin of kJoints joints in a chain; each point in two neighbouring clusters.
OurScene& SkinnedGrid()
{
    static OurScene made = [] {
        OurScene out = MakeGridScene("Skinned", kSkinSide);
        FbxScene* scene = out.scene;
        FbxSkin* skin = FbxSkin::CreateIn(scene, "Skin");
        std::vector<FbxCluster*> clusters;
        // Moves down the chain in the loop, so that joint j becomes the child of joint j - 1 and
        // the first hangs from the root.
        FbxNode* parent = scene->GetRootNode();
        for (int j = 0; j < kJoints; ++j) {
            FbxNode* joint = FbxNode::CreateIn(scene, ("Joint" + std::to_string(j)).c_str());
            joint->SetNodeAttribute(FbxNull::CreateIn(scene, ""));
            // The step is local to the parent: 3.16 / 60, about 0.0527 along y. Steps add up down
            // the chain, so joint j stands at (j + 1) steps and joint 59 at 3.16, the far edge of
            // the grid. The bind matrix below holds that summed position, so the two formulas must
            // change together.
            const double step[3] = {0.0, kSkinSide * 0.01 / kJoints, 0.0};
            joint->LclTranslation.Set(step);
            parent->AddChild(joint);
            parent = joint;
            FbxCluster* cluster = FbxCluster::CreateIn(scene, "");
            cluster->SetLink(joint);
            cluster->SetLinkMode(FbxCluster::eNormalize);
            FbxAffineMatrix link;
            link.SetTranslation(FbxVec4d(0.0, (j + 1) * kSkinSide * 0.01 / kJoints, 0.0));
            cluster->StoreLinkBindMatrix(link);
            skin->AddCluster(cluster);
            clusters.push_back(cluster);
        }
        for (int i = 0; i < out.points; ++i) {
            // Maps the point range evenly onto the joints. As i is below the point count, j stays
            // within 0 to 59: point 50,000 gives 3,000,000 / 100,489 = 29, so it goes to cluster
            // 29 with 0.75 and to cluster 30 with 0.25.
            const int j = static_cast<int>(int64_t(i) * kJoints / out.points);
            clusters[j]->AddControlPointIndex(i, 0.75);
            // The remainder wraps the last joint's points round to cluster 0, which keeps the
            // index in range and gives these points two influences as well. The two weights of a
            // point add up to 1.
            clusters[(j + 1) % kJoints]->AddControlPointIndex(i, 0.25);
        }
        out.mesh->RootProperty().ConnectSrcObject(skin);
        return out;
    }();
    return made;
}

// The grid for assimp: vertices with normals and UVs, one material.
aiScene* AssimpGrid()
{
    // Arrays and objects are made with plain new because aiScene, aiNode and aiMesh free their
    // members with delete themselves. The scene is kept for the whole process and serves both the
    // shared input file and the assimp writing benchmark.
    static aiScene* made = [] {
        constexpr int points = (kSide + 1) * (kSide + 1);
        auto* scene = new aiScene();
        scene->mRootNode = new aiNode("Root");
        auto* meshNode = new aiNode("Mesh");
        meshNode->mParent = scene->mRootNode;
        // The entry is an index into the scene's mesh list, filled at the end of this function,
        // where the one mesh has index 0.
        meshNode->mMeshes = new unsigned[1]{0};
        meshNode->mNumMeshes = 1;
        scene->mRootNode->mChildren = new aiNode*[1]{meshNode};
        scene->mRootNode->mNumChildren = 1;
        scene->mMaterials = new aiMaterial*[1]{new aiMaterial()};
        scene->mNumMaterials = 1;
        aiString materialName("Material");
        scene->mMaterials[0]->AddProperty(&materialName, AI_MATKEY_NAME);
        auto* mesh = new aiMesh();
        mesh->mName = aiString("MeshShape");
        mesh->mPrimitiveTypes = aiPrimitiveType_TRIANGLE;
        mesh->mNumVertices = points;
        mesh->mVertices = new aiVector3D[points];
        mesh->mNormals = new aiVector3D[points];
        mesh->mTextureCoords[0] = new aiVector3D[points];
        // Texture coordinates are stored as three floats; this says that the first two of them
        // count.
        mesh->mNumUVComponents[0] = 2;
        for (int i = 0; i < points; ++i) {
            mesh->mVertices[i] = aiVector3D(PointX(kSide, i), PointY(kSide, i), PointZ(i));
            mesh->mNormals[i] = aiVector3D(0, 0, 1);
            mesh->mTextureCoords[0][i] =
                    aiVector3D(PointX(kSide, i) / (kSide * 0.01), PointY(kSide, i) / (kSide * 0.01), 0);
        }
        // The triangles are gathered in a list first because the mesh needs a plain array of the
        // exact size, known once the callback has run for the last triangle.
        std::vector<aiFace> faces;
        ForEachGridTriangle(kSide, [&](int a, int b, int c) {
            aiFace face;
            face.mNumIndices = 3;
            face.mIndices = new unsigned[3]{unsigned(a), unsigned(b), unsigned(c)};
            faces.push_back(face);
            face.mIndices = nullptr; // owned by the copy in the list
        });
        mesh->mNumFaces = static_cast<unsigned>(faces.size());
        mesh->mFaces = new aiFace[faces.size()];
        for (size_t f = 0; f < faces.size(); ++f) {
            mesh->mFaces[f].mNumIndices = 3;
            mesh->mFaces[f].mIndices = faces[f].mIndices;
            // The index array now belongs to the mesh. An aiFace deletes its indices when
            // destroyed, so without this the list would free them on leaving the function and the
            // mesh would keep dangling pointers.
            faces[f].mIndices = nullptr;
        }
        scene->mMeshes = new aiMesh*[1]{mesh};
        scene->mNumMeshes = 1;
        return scene;
    }();
    return made;
}

// The grid as a .dae written by assimp, made once: the file both readers read.
const std::string& GridFile()
{
    // Whichever reader runs first makes the file; the other gets the same path back. Both ask for
    // it ahead of their loops, so building the scene and writing it are not timed.
    static const std::string path = [] {
        const std::string file = TempFile("grid.dae");
        Assimp::Exporter exporter;
        exporter.Export(AssimpGrid(), "collada", file);
        return file;
    }();
    return path;
}

// Call it after the loop, while the file still exists: the size is read before the optional
// removal. MB here is 1e6 bytes. Errors do not throw; a size that cannot be read comes back as the
// largest value of its type and shows as about 1.8e13 MB. Writers pass true for their own output,
// readers false since the input is shared.
void FileCounters(benchmark::State& state, int64_t triangles, const std::string& path, bool remove)
{
    std::error_code error;
    state.counters["triangles"] = static_cast<double>(triangles);
    state.counters["MB"] = static_cast<double>(std::filesystem::file_size(path, error)) / 1e6;
    if (remove) std::filesystem::remove(path, error);
}

bool ExportDae(OurScene& ours, const std::string& path)
{
    FbxExporter* exporter = FbxExporter::Create(ours.manager, "");
    const int format = ours.manager->GetFormatRegistry()->FindWriterByExtension("dae");
    // The order of the conditions matters: a negative format, meaning no writer was found, stops
    // before the file is opened, and the export runs only on an opened file. The exporter is
    // destroyed whichever step fails, while the scene and settings stay for the next iteration.
    const bool ok = format >= 0 && exporter->OpenFile(path.c_str(), format, ours.settings) &&
                    exporter->Export(ours.scene);
    exporter->Destroy();
    return ok;
}

void BM_ReadOurs(benchmark::State& state)
{
    const std::string& path = GridFile();
    int64_t polygons = 0;
    for (auto _ : state) {
        // The manager is made and destroyed within the timed body, to match the assimp benchmark,
        // whose Importer is also built and torn down in each iteration.
        FbxInstallClassAllocators();
        FbxManager* manager = FbxManager::Create();
        FbxIOSettings* settings = FbxIOSettings::Create(manager, "IOSRoot");
        FbxImporter* importer = FbxImporter::Create(manager, "");
        FbxScene* scene = FbxScene::Create(manager, "read");
        const int format = manager->GetFormatRegistry()->FindReaderByExtension("dae");
        if (format < 0 || !importer->OpenFile(path.c_str(), format, settings) || !importer->ImportInto(scene)) {
            state.SkipWithError("our import failed");
        }
        // Reset in each iteration, so the counter reports one read and not the sum of three.
        polygons = 0;
        // Meshes can hang at any depth, so the tree is walked with an explicit stack. The walk is
        // part of the measured time, but it visits nodes and not polygons.
        std::vector<FbxNode*> nodes{scene->GetRootNode()};
        while (!nodes.empty()) {
            FbxNode* node = nodes.back();
            nodes.pop_back();
            if (node->GetMesh() != nullptr) polygons += node->GetMesh()->GetPolygonCount();
            for (int i = 0; i < node->GetChildCount(); ++i) nodes.push_back(node->GetChild(i));
        }
        // The settings, importer and scene were all created from this manager and get no release
        // of their own here.
        manager->Destroy();
    }
    FileCounters(state, polygons, path, false);
}

void BM_ReadAssimp(benchmark::State& state)
{
    const std::string& path = GridFile();
    int64_t faces = 0;
    for (auto _ : state) {
        Assimp::Importer importer;
        const aiScene* scene = importer.ReadFile(path, 0);
        if (scene == nullptr) {
            state.SkipWithError(importer.GetErrorString());
            // Leaves before the null scene is used below. On success the scene belongs to the
            // importer, so its faces must be counted before the importer goes out of scope.
            break;
        }
        faces = 0;
        for (unsigned m = 0; m < scene->mNumMeshes; ++m) faces += scene->mMeshes[m]->mNumFaces;
    }
    FileCounters(state, faces, path, false);
}

void BM_WriteOurs(benchmark::State& state)
{
    OurScene& ours = Grid();
    const std::string path = TempFile("ours.dae");
    // The iterations write to the same path, so the size reported afterwards is that of the last
    // export.
    for (auto _ : state) {
        if (!ExportDae(ours, path)) state.SkipWithError("our export failed");
    }
    FileCounters(state, ours.triangles, path, true);
}

void BM_WriteAssimp(benchmark::State& state)
{
    aiScene* scene = AssimpGrid();
    const std::string path = TempFile("assimp.dae");
    for (auto _ : state) {
        Assimp::Exporter exporter;
        if (exporter.Export(scene, "collada", path) != aiReturn_SUCCESS) {
            state.SkipWithError(exporter.GetErrorString());
        }
    }
    FileCounters(state, scene->mMeshes[0]->mNumFaces, path, true);
}

void BM_WriteSkin(benchmark::State& state)
{
    // The skin holds 2 * 100,489 = 200,978 influences. A writer that searched all of them for each
    // point would make about 2.0e10 steps, so a search that is not linear shows up clearly in the
    // time.
    OurScene& ours = SkinnedGrid();
    const std::string path = TempFile("skin.dae");
    for (auto _ : state) {
        if (!ExportDae(ours, path)) state.SkipWithError("our export failed");
    }
    state.counters["points"] = static_cast<double>(ours.points);
    state.counters["joints"] = kJoints;
    FileCounters(state, ours.triangles, path, true);
}

// Blender's sphere in the build folder, made on first use; empty when Blender cannot make it.
std::string SpherePath()
{
    // The result is kept even when it is empty, so a failed attempt is not repeated: the later
    // sphere benchmarks get an empty path at once and skip.
    static const std::filesystem::path folder =
        BenchInputs::BlenderFolder("collada_make.py", "collada_inputs", "collada_sphere.dae", "a few minutes");
    return folder.empty() ? std::string() : (folder / "collada_sphere.dae").string();
}

// Takes log messages and does nothing with them, so the bridge benchmarks do not spend time on
// handling them here.
bool BenchQuiet(int, const std::string&, int, const std::string&, const std::string&) { return true; }

void BridgeSphere(benchmark::State& state, bool triangulate)
{
    const std::string path = SpherePath();
    if (path.empty()) {
        state.SkipWithError("not available: Blender could not make the sphere");
        return;
    }
    Tessarine::Core::RegisterLogCallback(&BenchQuiet);
    int64_t polygons = 0;
    for (auto _ : state) {
        Tessarine::Core::FileStream stream;
        // Declared after the stream, and so destroyed before it: the stream outlives the file that
        // was loaded from it.
        Tessarine::TessarineFBX::FBXFile file;
        if (!stream.OpenFile(path, true, false) || !file.Load(path, stream, triangulate)) {
            state.SkipWithError("the bridge cannot read the sphere");
            // A break rather than a return, so that the log callback is still unregistered below.
            break;
        }
        polygons = 0;
        // A check on the work done: 499,000 quads and 2,000 triangles make 501,000 polygons as
        // stored, and 2 * 499,000 + 2,000 = 1,000,000 once triangulated. The assimp figures for
        // the same file can be held against these.
        for (const auto& mesh : file.GetMeshes()) polygons += mesh->polygonCount;
    }
    Tessarine::Core::UnregisterLogCallback(&BenchQuiet);
    state.counters["polygons"] = double(polygons);
}

void BM_BridgeSphere(benchmark::State& state) { BridgeSphere(state, false); }
void BM_BridgeSphereTriangulated(benchmark::State& state) { BridgeSphere(state, true); }

// The flags are the only difference between the two assimp sphere benchmarks: 0 keeps the quads,
// as the bridge does without triangulation.
void AssimpSphere(benchmark::State& state, unsigned flags)
{
    const std::string path = SpherePath();
    if (path.empty()) {
        state.SkipWithError("not available: Blender could not make the sphere");
        return;
    }
    int64_t faces = 0;
    for (auto _ : state) {
        Assimp::Importer importer;
        const aiScene* scene = importer.ReadFile(path, flags);
        if (scene == nullptr) {
            state.SkipWithError(importer.GetErrorString());
            break;
        }
        faces = 0;
        for (unsigned m = 0; m < scene->mNumMeshes; ++m) faces += scene->mMeshes[m]->mNumFaces;
    }
    state.counters["faces"] = double(faces);
}

void BM_AssimpSphere(benchmark::State& state) { AssimpSphere(state, 0); }
void BM_AssimpSphereTriangulated(benchmark::State& state) { AssimpSphere(state, aiProcess_Triangulate); }

// Removes the shared input file when the run ends.
struct GridFileCleanup {
    // Builds the path anew instead of calling GridFile(), which would create and export the grid
    // if no reader had run. Its static string, made later than this object, would also already be
    // destroyed by now. A file that is not there is no error.
    ~GridFileCleanup()
    {
        std::error_code error;
        std::filesystem::remove(TempFile("grid.dae"), error);
    }
} gCleanup;

} // namespace

// A fixed count of three keeps the run short with inputs this large; the time shown is the mean of
// the three iterations.
BENCHMARK(BM_ReadOurs)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ReadAssimp)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_WriteOurs)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_WriteAssimp)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_WriteSkin)->Unit(benchmark::kMillisecond)->Iterations(3);
// Each repetition calls the function anew for a single read, and the report gives the aggregates
// over the five, the median among them. With more iterations in a repetition, the median would be
// taken over means.
BENCHMARK(BM_BridgeSphere)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(5)->ReportAggregatesOnly();
BENCHMARK(BM_AssimpSphere)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(5)->ReportAggregatesOnly();
// To be compared with the assimp run registered next, which also triangulates, and not with the
// plain reads above.
BENCHMARK(BM_BridgeSphereTriangulated)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(1)
        ->Repetitions(5)
        ->ReportAggregatesOnly();
BENCHMARK(BM_AssimpSphereTriangulated)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(1)
        ->Repetitions(5)
        ->ReportAggregatesOnly();

BENCHMARK_MAIN();
