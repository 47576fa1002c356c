// Writing FBX files:
//   - a large scene written as FBX 7.5 binary with compressed arrays (the exporter's defaults) beside assimp's FBX
//     exporter (Assimp::Exporter, format "fbx") writing the same content in process (aim: within 1.5x of assimp).
//     The scene: one mesh of 1,000,000 triangles (a grid; normals and UVs by control point), a skin of 50 clusters
//     (each control point in one cluster), one material, and 1,000 nodes whose translation is animated with 300
//     keys per channel. Both scenes are built once, outside the timing; each iteration writes a file to the
//     temporary folder;
//   - the writer's gathering of 100,000 objects ordered by instance depth (instances after their sources): a
//     thousand chains of 100 objects, each an instance of the one made before it (aim: under 50 ms).
#include "GridTriangles.h"
#include "sdk/fbx/animation/FbxAnimCurve.h"
#include "sdk/fbx/animation/FbxAnimStack.h"
#include "sdk/fbx/core/FbxClassRecords.h"
#include "sdk/fbx/core/FbxManager.h"
#include "sdk/fbx/core/FbxValueConvert.h"
#include "sdk/fbx/geometry/FbxCluster.h"
#include "sdk/fbx/geometry/FbxLayerElement.h"
#include "sdk/fbx/geometry/FbxLayerElementArray.h"
#include "sdk/fbx/geometry/FbxMesh.h"
#include "sdk/fbx/geometry/FbxSkin.h"
#include "sdk/fbx/writer/FbxExporter.h"
#include "sdk/fbx/io/FbxIOSettings.h"
#include "sdk/fbx/scene/FbxAnimLayer.h"
#include "sdk/fbx/scene/FbxNode.h"
#include "sdk/fbx/scene/FbxNull.h"
#include "sdk/fbx/scene/FbxScene.h"
#include "sdk/fbx/shading/FbxSurfaceLambert.h"
#include "sdk/fbx/writer/fbx7/FbxFileWriter7.h"

#include <assimp/Exporter.hpp>
#include <assimp/material.h>
#include <assimp/scene.h>
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

using namespace Tessarine::fbx;

namespace {

// A grid of kSide x kSide quads, two triangles each: 1,000,188 triangles.
constexpr int kSide = 708;
// 709 points a side make 502,681 control points, since a row of 708 quads has one more point than
// quads. Points are numbered row by row, and every per-point array below relies on that order.
constexpr int kPoints = (kSide + 1) * (kSide + 1);
constexpr int kClusters = 50;
constexpr int kAnimatedNodes = 1000;
constexpr int kKeys = 300;
// Ticks in one second of FbxTickTime, as the key times below are computed. One frame at 30 per
// second is 1,539,538,600 ticks, so the third key already passes the range of a 32-bit int.
constexpr int64_t kSecond = 46186158000;
constexpr double kFps = 30.0;

// The process id in the name keeps two runs at the same time from writing over each other's files.
// Process 1234 asking for "ours.fbx" gets tess_fbx_write_1234ours.fbx.
std::string TempFile(const char* name)
{
    return (std::filesystem::temp_directory_path() / ("tess_fbx_write_" + std::to_string(::getpid()) + name)).string();
}

// Column and row come from the remainder and the quotient by 709: point 710 is column 1 of row 1,
// at (0.01, 0.01).
double PointX(int i) { return (i % (kSide + 1)) * 0.01; }
double PointY(int i) { return (i / (kSide + 1)) * 0.01; }
// Small repeatable bumps, so that the heights are not one constant. The product reaches about
// 3.98e9 at the last point, beyond a 32-bit int, hence the widening first. Point 1 leaves
// remainder 2, giving 0.05 * 2 / 13, about 0.0077; no height exceeds 0.05 * 12 / 13.
double PointZ(int i) { return 0.05 * ((int64_t(i) * 7919) % 13) / 13.0; }
// Integer division cuts the points into 50 runs of neighbours. Points 0 to 10,053 give 0, point
// 10,054 gives 1, and the last point, 502,680, gives 49, so the result is always a valid cluster
// index. The product stays near 25 million and fits an int.
int Cluster(int point) { return point * kClusters / kPoints; }
// A straight ramp over the keys with a start that repeats every 17 nodes: node 18, key 299 gives
// 0.1 + 2.99 = 3.09. Both scenes take their keys from here, so a change affects both sides
// equally.
double KeyValue(int node, int key) { return (node % 17) * 0.1 + key * 0.01; }

struct OurScene {
    FbxManager* manager = nullptr;
    FbxScene* scene = nullptr;
    FbxIOSettings* settings = nullptr;
    int64_t triangles = 0;
};

// Builds the scene on the first call and returns the same one afterwards. Callers must make that
// first call before their timed loop, or the building would be measured too.
OurScene& Ours()
{
    static OurScene made = [] {
        OurScene out;
        FbxInstallClassAllocators();
        out.manager = FbxManager::Create();
        out.settings = FbxIOSettings::Create(out.manager, "IOSRoot");
        FbxScene* scene = out.scene = FbxScene::Create(out.manager, "Bench");
        FbxNode* root = scene->GetRootNode();

        FbxNode* body = FbxNode::CreateIn(scene, "Mesh");
        root->AddChild(body);
        FbxMesh* mesh = FbxMesh::CreateIn(scene, "MeshShape");
        body->SetNodeAttribute(mesh);
        body->RootProperty().ConnectSrcObject(FbxSurfaceLambert::CreateIn(scene, "Material"));
        mesh->InitControlPoints(kPoints);
        for (int i = 0; i < kPoints; ++i) mesh->SetControlPointAt(FbxVec4d(PointX(i), PointY(i), PointZ(i)), i);
        // The triangles are counted as they are added, so the reported counter follows the mesh
        // that was really built.
        ForEachGridTriangle(kSide, [&](int a, int b, int c) {
            mesh->BeginPolygon(-1, -1, -1, false);
            mesh->AddPolygon(a);
            mesh->AddPolygon(b);
            mesh->AddPolygon(c);
            mesh->EndPolygon();
            ++out.triangles;
        });
        mesh->CreateLayer();
        FbxGeometryLayer* layer = mesh->GetLayer(0);
        FbxVec4dChannel* normals = CreateNormalChannel(mesh, "");
        // One normal and one UV per control point, stored directly without an index array. The
        // loop below therefore has to add exactly kPoints entries to each, in control point order.
        normals->SetMappingMode(FbxLayerChannel::eByVertice);
        normals->SetReferenceMode(FbxLayerChannel::eDirect);
        FbxUVChannel* uvs = FbxUVChannel::Create(mesh, "map");
        uvs->SetMappingMode(FbxLayerChannel::eByVertice);
        uvs->SetReferenceMode(FbxLayerChannel::eDirect);
        for (int i = 0; i < kPoints; ++i) {
            const FbxVec4d n(0.0, 0.0, 1.0, 0.0);
            normals->GetDirectArray()->Add(&n, kFbxDouble4Type);
            // Dividing by the width of the grid, 7.08, brings the UVs into 0 to 1: point 708, the
            // end of the first row, gets u = 1.
            const FbxVec2d uv(PointX(i) / (kSide * 0.01), PointY(i) / (kSide * 0.01));
            uvs->GetDirectArray()->Add(&uv, kFbxDouble2Type);
        }
        layer->StoreNormalElement(normals);
        layer->StoreUVElement(uvs);

        FbxSkin* skin = FbxSkin::CreateIn(scene, "Skin");
        std::vector<FbxCluster*> clusters;
        for (int b = 0; b < kClusters; ++b) {
            FbxNode* bone = FbxNode::CreateIn(scene, ("Bone" + std::to_string(b)).c_str());
            bone->SetNodeAttribute(FbxNull::CreateIn(scene, ""));
            root->AddChild(bone);
            FbxCluster* cluster = FbxCluster::CreateIn(scene, "");
            cluster->SetLink(bone);
            cluster->SetLinkMode(FbxCluster::eNormalize);
            FbxAffineMatrix link;
            // Bones are spaced 0.1416 apart along Y, close to the start of the band of rows each
            // one holds: bone 10 sits at 1.416. The offset matrices of the assimp scene must use
            // the same spacing.
            link.SetTranslation(FbxVec4d(0.0, b * kSide * 0.01 / kClusters, 0.0));
            cluster->StoreLinkBindMatrix(link);
            skin->AddCluster(cluster);
            clusters.push_back(cluster);
        }
        // Works because clusters were pushed in the order of b, so Cluster(i) indexes the matching
        // bone. Each point has a single weight of 1.0, which already sums to one.
        for (int i = 0; i < kPoints; ++i) clusters[Cluster(i)]->AddControlPointIndex(i, 1.0);
        mesh->RootProperty().ConnectSrcObject(skin);

        FbxAnimStack* stack = FbxAnimStack::CreateIn(scene, "Take");
        FbxAnimLayer* animLayer = FbxAnimLayer::CreateIn(scene, "Layer");
        stack->AddMember(animLayer);
        for (int n = 0; n < kAnimatedNodes; ++n) {
            FbxNode* node = FbxNode::CreateIn(scene, ("Anim" + std::to_string(n)).c_str());
            root->AddChild(node);
            // Three curves a node and 300 keys a curve come to 900,000 keys over the 1,000 nodes.
            for (const char* channel : {"X", "Y", "Z"}) {
                auto* curve = static_cast<FbxAnimCurve*>(node->LclTranslation.GetChannelCurve(animLayer, channel, true));
                if (!curve) continue;
                curve->KeyModifyBegin();
                for (int k = 0; k < kKeys; ++k) {
                    // kFps is a double, so k / kFps keeps its fraction; with integers the first 30
                    // keys would all land on time 0. The value must be set through the index
                    // KeyAdd returns.
                    const int index = curve->KeyAdd(FbxTickTime(static_cast<int64_t>(k / kFps * kSecond)));
                    curve->KeySetValue(index, static_cast<float>(KeyValue(n, k)));
                }
                curve->KeyModifyEnd();
            }
        }
        return out;
    }();
    return made;
}

// The same content for assimp: vertices with normals and UVs, 50 bones on nodes of their names, one material and an
// animation with position keys for 1,000 nodes.
aiScene* AssimpScene()
{
    static aiScene* made = [] {
        auto* scene = new aiScene();
        scene->mRootNode = new aiNode("Root");
        aiNode* root = scene->mRootNode;
        // Fixed places among the 1,051 children: the mesh node at 0, bones at 1 to 50, animated
        // nodes at 51 to 1,050. The three groups of addChild calls must fill every slot, because
        // the array starts uninitialised.
        const unsigned childCount = 1 + kClusters + kAnimatedNodes;
        root->mChildren = new aiNode*[childCount];
        root->mNumChildren = childCount;
        auto addChild = [&](unsigned index, const std::string& name) {
            auto* node = new aiNode(name);
            node->mParent = root;
            root->mChildren[index] = node;
            return node;
        };
        aiNode* meshNode = addChild(0, "Mesh");
        meshNode->mMeshes = new unsigned[1]{0};
        meshNode->mNumMeshes = 1;
        for (int b = 0; b < kClusters; ++b) addChild(1 + b, "Bone" + std::to_string(b));
        for (int n = 0; n < kAnimatedNodes; ++n) addChild(1 + kClusters + n, "Anim" + std::to_string(n));

        scene->mMaterials = new aiMaterial*[1]{new aiMaterial()};
        scene->mNumMaterials = 1;
        aiString materialName("Material");
        scene->mMaterials[0]->AddProperty(&materialName, AI_MATKEY_NAME);

        auto* mesh = new aiMesh();
        mesh->mName = aiString("MeshShape");
        mesh->mPrimitiveTypes = aiPrimitiveType_TRIANGLE;
        mesh->mNumVertices = kPoints;
        mesh->mVertices = new aiVector3D[kPoints];
        mesh->mNormals = new aiVector3D[kPoints];
        mesh->mTextureCoords[0] = new aiVector3D[kPoints];
        // assimp stores UVs as 3D vectors; this count says that only the first two components
        // matter.
        mesh->mNumUVComponents[0] = 2;
        for (int i = 0; i < kPoints; ++i) {
            mesh->mVertices[i] = aiVector3D(PointX(i), PointY(i), PointZ(i));
            mesh->mNormals[i] = aiVector3D(0, 0, 1);
            mesh->mTextureCoords[0][i] = aiVector3D(PointX(i) / (kSide * 0.01), PointY(i) / (kSide * 0.01), 0);
        }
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
        // Hands each index array to the mesh without copying it. aiFace deletes its indices when
        // destroyed, so the list's pointer is cleared; otherwise the end of this function would
        // free arrays the mesh still uses.
        for (size_t f = 0; f < faces.size(); ++f) {
            mesh->mFaces[f].mNumIndices = 3;
            mesh->mFaces[f].mIndices = faces[f].mIndices;
            faces[f].mIndices = nullptr;
        }
        // Sorted by bone first, since each aiBone needs an array of exactly its own number of
        // weights.
        std::vector<std::vector<aiVertexWeight>> weights(kClusters);
        for (int i = 0; i < kPoints; ++i) weights[Cluster(i)].emplace_back(unsigned(i), 1.0f);
        mesh->mNumBones = kClusters;
        mesh->mBones = new aiBone*[kClusters];
        for (int b = 0; b < kClusters; ++b) {
            auto* bone = new aiBone();
            // assimp ties bones to nodes by name alone, so this must match the name given to
            // addChild above.
            bone->mName = aiString("Bone" + std::to_string(b));
            bone->mNumWeights = static_cast<unsigned>(weights[b].size());
            bone->mWeights = new aiVertexWeight[bone->mNumWeights];
            std::copy(weights[b].begin(), weights[b].end(), bone->mWeights);
            // An offset matrix goes from mesh space to bone space, the inverse of the bone's
            // placement, hence the minus sign: bone 10, linked at 1.416 in our scene, gets -1.416.
            aiMatrix4x4::Translation(aiVector3D(0, -b * kSide * 0.01f / kClusters, 0), bone->mOffsetMatrix);
            mesh->mBones[b] = bone;
        }
        scene->mMeshes = new aiMesh*[1]{mesh};
        scene->mNumMeshes = 1;

        auto* animation = new aiAnimation();
        animation->mName = aiString("Take");
        // A tick here is one frame, so key k has time k and the 300 keys end at tick 299.
        animation->mTicksPerSecond = kFps;
        animation->mDuration = kKeys - 1;
        animation->mNumChannels = kAnimatedNodes;
        animation->mChannels = new aiNodeAnim*[kAnimatedNodes];
        for (int n = 0; n < kAnimatedNodes; ++n) {
            auto* channel = new aiNodeAnim();
            channel->mNodeName = aiString("Anim" + std::to_string(n));
            channel->mNumPositionKeys = kKeys;
            channel->mPositionKeys = new aiVectorKey[kKeys];
            for (int k = 0; k < kKeys; ++k) {
                const float v = static_cast<float>(KeyValue(n, k));
                channel->mPositionKeys[k] = aiVectorKey(k, aiVector3D(v, v, v));
            }
            // One identity rotation and one unit scale at time 0, so that only the translation
            // changes.
            channel->mNumRotationKeys = 1;
            channel->mRotationKeys = new aiQuatKey[1]{aiQuatKey(0, aiQuaternion())};
            channel->mNumScalingKeys = 1;
            channel->mScalingKeys = new aiVectorKey[1]{aiVectorKey(0, aiVector3D(1, 1, 1))};
            animation->mChannels[n] = channel;
        }
        scene->mAnimations = new aiAnimation*[1]{animation};
        scene->mNumAnimations = 1;
        return scene;
    }();
    return made;
}

// Reads the size before deleting the file, so call it after the loop. Neither filesystem call
// throws; if the file is absent, file_size returns the largest uintmax_t and MB shows an absurdly
// high number.
void Counters(benchmark::State& state, int64_t triangles, const std::string& path)
{
    std::error_code error;
    state.counters["triangles"] = static_cast<double>(triangles);
    state.counters["MB"] = static_cast<double>(std::filesystem::file_size(path, error)) / 1e6;
    std::filesystem::remove(path, error);
}

void BM_WriteOurs(benchmark::State& state)
{
    OurScene& ours = Ours();
    const std::string path = TempFile("ours.fbx");
    for (auto _ : state) {
        FbxExporter* exporter = FbxExporter::Create(ours.manager, "");
        exporter->SetFileExportVersion("FBX201800");
        // Export runs only if the file opened. The exporter is destroyed before the result is
        // looked at, so a failed pass releases it as well. Its creation and destruction are part
        // of the time.
        const bool ok = exporter->OpenFile(path.c_str(), 0, ours.settings) && exporter->Export(ours.scene);
        exporter->Destroy();
        if (!ok) state.SkipWithError("our export failed");
    }
    Counters(state, ours.triangles, path);
}

void BM_WriteAssimp(benchmark::State& state)
{
    aiScene* scene = AssimpScene();
    const std::string path = TempFile("assimp.fbx");
    for (auto _ : state) {
        // Made anew for every pass, so its setup is timed just as our exporter's is.
        Assimp::Exporter exporter;
        if (exporter.Export(scene, "fbx", path) != aiReturn_SUCCESS) {
            state.SkipWithError(exporter.GetErrorString());
        }
    }
    Counters(state, scene->mMeshes[0]->mNumFaces, path);
}

// The gathering alone: a writer open on a file, its object list for the null attribute class.
void BM_GatherByInstanceDepth(benchmark::State& state)
{
    FbxInstallClassAllocators();
    FbxManager* manager = FbxManager::Create();
    FbxScene* scene = FbxScene::Create(manager, "Instances");
    constexpr int kChains = 1000;
    constexpr int kDepth = 100;
    // The chains grow side by side, one level at a time; the gathering finds each object's depth and orders all
    // 100,000 by it.
    std::vector<FbxObject*> tips;
    for (int c = 0; c < kChains; ++c) tips.push_back(FbxNull::CreateIn(scene, ("Chain" + std::to_string(c)).c_str()));
    for (int d = 1; d < kDepth; ++d) {
        // The reference writes the clone back into tips, so the next level clones the clone. With
        // a plain copy of the pointer, every level would clone the first objects and no chain
        // would get deeper than one step.
        for (FbxObject*& tip : tips) tip = tip->Clone(1, scene);
    }
    // Declared ahead of the writer that receives its address, so it is destroyed after it.
    FbxErrorState status;
    FbxFileWriter7 writer(*manager, nullptr, 1, 0, &status);
    const std::string path = TempFile("gather.fbx");
    if (!writer.OpenFile(path.c_str())) state.SkipWithError("cannot open");
    size_t gathered = 0;
    for (auto _ : state) {
        // A new list for each pass keeps results from piling up, and its growth counts towards the
        // time.
        std::vector<FbxObject*> list;
        writer.Impl().CollectObjectsOfClass(scene, FbxNull::StaticClassId(), list);
        gathered = list.size();
        benchmark::DoNotOptimize(list.data());
    }
    writer.CloseFile();
    state.counters["objects"] = static_cast<double>(gathered);
    std::error_code error;
    std::filesystem::remove(path, error);
    manager->Destroy();
}

} // namespace

// A fixed count replaces the library's own search for one, so each writer produces its file three
// times per run.
BENCHMARK(BM_WriteOurs)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_WriteAssimp)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_GatherByInstanceDepth)->Unit(benchmark::kMillisecond)->Iterations(5);

BENCHMARK_MAIN();
