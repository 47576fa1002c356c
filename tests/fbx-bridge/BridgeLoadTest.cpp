// The bridge reader on Blender's files: the node tree, the mesh and material
// records against assimp's reading of the same files, the baked takes, other
// formats through their own readers, and files that cannot be read.
#include "BridgeFixtures.h"

#include "core/system/FileStream.h"
#include "platform/os/QuitRequest.h"
#include "sdk/fbx/core/FbxErrorState.h"

#include "support/ColladaInstances.h"
#include "support/LogCapture.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>

#include <unistd.h>

namespace {

using namespace FBXBridgeTest;

// One polygon as text: its corners' positions and first UVs (v up, as assimp
// gives them) and its material's diffuse colour, rounded.
std::string LoadPolygonKey(const std::vector<std::array<float, 5>>& corners, const float* diffuse)
{
    std::string key;
    char text[96];
    for (const auto& c : corners) {
        std::snprintf(text, sizeof text, "(%.3f %.3f %.3f|%.3f %.3f)", c[0] + 0.0f, c[1] + 0.0f, c[2] + 0.0f,
                      c[3] + 0.0f, c[4] + 0.0f);
        key += text;
    }
    std::snprintf(text, sizeof text, " m%.3f %.3f %.3f", diffuse[0], diffuse[1], diffuse[2]);
    return key + text;
}

std::string LoadPointKey(float x, float y, float z)
{
    char text[64];
    std::snprintf(text, sizeof text, "%.4f %.4f %.4f", x + 0.0f, y + 0.0f, z + 0.0f);
    return text;
}

// Points, polygons, corner order, first UV set and polygon materials of every
// mesh equal assimp's (which splits a mesh per material and points per
// corner, so polygons are compared as sorted texts); UV set names likewise.
TEST(FBXBridgeLoad, MeshRecordsEqualAssimpsReading)
{
    const char* const files[] = {"skinned_box_74", "clusters_21_74",  "metal_twice_74",
                                 "alpha_128_74",   "static_model_74", "two_takes_74"};
    for (const char* name : files) {
        SCOPED_TRACE(name);
        const AssScene expected = ReadAssxml(std::string(name) + ".assxml");
        auto file = LoadFixture(std::string(name) + ".fbx");
        ASSERT_TRUE(file);

        std::vector<std::string> want, got;
        for (const AssMesh& mesh : expected.meshes) {
            ASSERT_GE(mesh.material, 0);
            ASSERT_LT(size_t(mesh.material), expected.materials.size());
            size_t k = 0;
            for (int size : mesh.faceSizes) {
                std::vector<std::array<float, 5>> corners;
                for (int j = 0; j < size; ++j, ++k) {
                    const int v = mesh.faceVertices[k];
                    const auto& p = mesh.positions[size_t(v)];
                    const auto uv = mesh.uvs.empty() ? std::array<float, 2>{0, 0} : mesh.uvs[0][size_t(v)];
                    corners.push_back({p[0], p[1], p[2], uv[0], uv[1]});
                }
                want.push_back(LoadPolygonKey(corners, expected.materials[size_t(mesh.material)].diffuse));
            }
        }
        for (const auto& record : file->GetMeshes()) {
            size_t r = 0;
            for (int32_t p = 0; p < record->polygonCount; ++p) {
                std::vector<std::array<float, 5>> corners;
                for (int32_t j = 0; j < record->polygonSizes[size_t(p)]; ++j, ++r) {
                    const int32_t i = record->cornerIndices[r];
                    ASSERT_GE(i, 0);
                    ASSERT_LT(i, record->pointCount);
                    const float* point = &record->points[size_t(i) * 3];
                    float u = 0, v = 0;
                    if (!record->uvSets.empty()) {
                        u = record->uvSets[0].uvs[2 * r];
                        v = 1.0f - record->uvSets[0].uvs[2 * r + 1];
                    }
                    corners.push_back({point[0], point[1], point[2], u, v});
                }
                // assimp gives a mesh without materials its grey default.
                float colour[3] = {0.8f, 0.8f, 0.8f};
                if (!record->polygonMaterials.empty()) {
                    const Bridge::MaterialRecord& material = *record->polygonMaterials[size_t(p)];
                    std::copy(material.channels[Bridge::kChannelDiffuse].colour,
                              material.channels[Bridge::kChannelDiffuse].colour + 3, colour);
                }
                got.push_back(LoadPolygonKey(corners, colour));
            }
            EXPECT_EQ(r, size_t(record->cornerCount));
            EXPECT_EQ(record->droppedPolygons, 0);
            EXPECT_EQ(record->normals.size(), size_t(record->cornerCount) * 3);
        }
        std::sort(want.begin(), want.end());
        std::sort(got.begin(), got.end());
        EXPECT_EQ(got, want);

        // Texture names: the diffuse channel's texture is assimp's diffuse file.
        for (const AssMaterial& material : expected.materials) {
            if (material.name == "DefaultMaterial") continue;
            bool found = false;
            for (const auto& record : file->GetMaterials()) {
                const auto& diffuse = record->channels[Bridge::kChannelDiffuse];
                if (record->name.rfind(material.name, 0) != 0) continue;
                found = true;
                if (!material.diffuseTexture.empty()) {
                    EXPECT_EQ(diffuse.texture, material.diffuseTexture);
                }
            }
            EXPECT_TRUE(found) << material.name;
        }
    }
}

// Every cluster's control points, weights and bind matrix equal assimp's bone
// of that name (a bone's offset matrix is the transposed bind matrix).
TEST(FBXBridgeLoad, ClustersEqualAssimpsBones)
{
    for (const char* name : {"skinned_box_74", "clusters_21_74"}) {
        SCOPED_TRACE(name);
        const AssScene expected = ReadAssxml(std::string(name) + ".assxml");
        auto file = LoadFixture(std::string(name) + ".fbx");
        ASSERT_TRUE(file);
        ASSERT_EQ(file->GetMeshes().size(), 1u);
        ASSERT_EQ(expected.meshes.size(), 1u);
        const Bridge::MeshRecord& record = *file->GetMeshes()[0];
        const AssMesh& mesh = expected.meshes[0];
        ASSERT_EQ(record.clusters.size(), mesh.bones.size());
        for (const AssBone& bone : mesh.bones) {
            SCOPED_TRACE(bone.name);
            const Bridge::SkinCluster* cluster = nullptr;
            for (const auto& c : record.clusters)
                if (c.link && c.link->GetName() == bone.name) cluster = &c;
            ASSERT_TRUE(cluster);
            EXPECT_EQ(cluster->link->Kind(), Bridge::kNodeBone);
            std::map<std::string, float> want, got;
            for (const auto& [vertex, weight] : bone.weights) {
                const auto& p = mesh.positions[size_t(vertex)];
                want[LoadPointKey(p[0], p[1], p[2])] = weight;
            }
            ASSERT_EQ(cluster->indices.size(), cluster->weights.size());
            EXPECT_EQ(cluster->influenceCount, int32_t(cluster->indices.size()));
            for (size_t i = 0; i < cluster->indices.size(); ++i) {
                const float* p = &record.points[size_t(cluster->indices[i]) * 3];
                got[LoadPointKey(p[0], p[1], p[2])] = cluster->weights[i];
            }
            ASSERT_EQ(got.size(), want.size());
            for (const auto& [point, weight] : want) EXPECT_NEAR(got[point], weight, 1e-5) << point;
            for (int row = 0; row < 4; ++row)
                for (int col = 0; col < 4; ++col)
                    EXPECT_NEAR(cluster->bindMatrix.m[col][row], bone.matrix[row * 4 + col], 1e-4) << row << col;
        }
    }
}

// The tree: kinds by attribute, parents, creation order parents first; the
// skinned mesh beside its armature at the root.
TEST(FBXBridgeLoad, TreeKeepsKindsAndParents)
{
    TessTest::LogCapture log;
    auto file = LoadFixture("skinned_box_74.fbx");
    ASSERT_TRUE(file);
    EXPECT_TRUE(log.Contains("Vodoravo FBX SDK version "));
    EXPECT_TRUE(log.Contains("Importing FBX File.."));
    struct Expect {
        const char* name;
        int32_t kind;
        const char* parent;
    } expected[] = {{"Rig", Bridge::kNodeNull, nullptr},
                    {"Lower", Bridge::kNodeBone, "Rig"},
                    {"Upper", Bridge::kNodeBone, "Lower"},
                    {"Box", Bridge::kNodeMesh, nullptr}};
    ASSERT_EQ(file->GetNodes().size(), std::size(expected));
    for (size_t i = 0; i < std::size(expected); ++i) {
        const Bridge::FBXBaseNode& node = *file->GetNodes()[i];
        EXPECT_EQ(node.GetName(), expected[i].name);
        EXPECT_EQ(node.Kind(), expected[i].kind) << expected[i].name;
        if (expected[i].parent) {
            EXPECT_EQ(node.GetParent()->GetName(), expected[i].parent);
        } else {
            EXPECT_EQ(node.GetParent(), &file->GetRoot());
        }
        EXPECT_EQ(node.m_sdkNode, nullptr) << "nothing of the library survives the load";
    }
    EXPECT_EQ(file->GetRoot().GetChildren().size(), 2u);
    EXPECT_EQ(file->GetRoot().Kind(), Bridge::kNodeNull);
    const Bridge::FBXBaseNode* box = NodeNamed(*file, "Box");
    ASSERT_TRUE(box && box->GetMeshRecord());
    EXPECT_EQ(box->GetMeshRecord(), file->GetMeshes()[0].get());
    EXPECT_EQ(box->GetMeshRecord()->name, "Box");
    ASSERT_EQ(box->GetMeshRecord()->uvSets.size(), 1u);
    EXPECT_EQ(box->GetMeshRecord()->uvSets[0].name, "UVMap");
    EXPECT_EQ(NodeNamed(*file, "Lower")->GetMeshRecord(), nullptr);
}

// Blender's frames 0-30 at 30 per second: 31 baked frames from 0 to 1 s
// (frame 30, the last key's, included), end time 1.0; "Rig" slides 100 file
// units.
TEST(FBXBridgeLoad, TakeIsBakedPerFrame)
{
    auto file = LoadFixture("skinned_box_74.fbx");
    ASSERT_TRUE(file);
    ASSERT_EQ(file->GetTakeNames(), std::vector<std::string>{"Scene"});
    EXPECT_DOUBLE_EQ(file->GetFrameRate(), 30.0);
    EXPECT_NEAR(file->GetEndTime(), 1.0, 1e-9);
    for (const auto& node : file->GetNodes()) {
        ASSERT_EQ(node->GetTakeTracks().size(), 1u) << node->GetName();
        EXPECT_EQ(node->GetTakeTracks()[0].take, 0);
        EXPECT_EQ(node->GetTakeTracks()[0].frames.size(), 31u) << node->GetName();
    }
    const Bridge::TakeTrack* rig = NodeNamed(*file, "Rig")->FindTakeTrack(0);
    ASSERT_TRUE(rig);
    for (int frame : {0, 15, 29, 30}) {
        const auto& m = rig->frames[size_t(frame)];
        EXPECT_NEAR(m.m[3][0], 100.0 * frame / 30.0, 1e-3) << frame;
        EXPECT_NEAR(m.m[3][1], 0.0, 1e-3);
        EXPECT_NEAR(m.m[0][0], 100.0, 1e-3) << "the root keeps Blender's scale";
    }
    // "Upper" turns 0 -> 90 degrees: 45 at frame 15, relative to "Lower".
    const Bridge::TakeTrack* upper = NodeNamed(*file, "Upper")->FindTakeTrack(0);
    ASSERT_TRUE(upper);
    const auto& m0 = upper->frames[0];
    const auto& m15 = upper->frames[15];
    EXPECT_NEAR(m0.m[1][1], 1.0, 1e-4);
    EXPECT_NEAR(m15.m[1][1], std::cos(M_PI / 4), 1e-4);
    EXPECT_NEAR(m15.m[3][1], 1.0, 1e-4) << "a bone's length from its parent";
    EXPECT_EQ(NodeNamed(*file, "Rig")->FindTakeTrack(1), nullptr);
}

// Two takes: each node's frames under take 0 and 1, in the file's order; the
// end time is the longer take's.
TEST(FBXBridgeLoad, TwoTakesEachBakeTheirFrames)
{
    auto file = LoadFixture("two_takes_74.fbx");
    ASSERT_TRUE(file);
    EXPECT_EQ(file->GetTakeNames(), (std::vector<std::string>{"Mover|Lift", "Mover|Slide"}));
    const Bridge::FBXBaseNode* mover = NodeNamed(*file, "Mover");
    ASSERT_TRUE(mover);
    ASSERT_TRUE(mover->FindTakeTrack(0) && mover->FindTakeTrack(1));
    EXPECT_EQ(mover->FindTakeTrack(0)->frames.size(), 21u);
    EXPECT_EQ(mover->FindTakeTrack(1)->frames.size(), 11u);
    EXPECT_NEAR(file->GetEndTime(), 20.0 / 30.0, 1e-9);
}

// A file without any animation stack bakes nothing, but every node keeps its
// rest transform.
TEST(FBXBridgeLoad, StaticModelKeepsRestTransforms)
{
    auto file = LoadFixture("static_model_74.fbx");
    ASSERT_TRUE(file);
    EXPECT_TRUE(file->GetTakeNames().empty());
    EXPECT_DOUBLE_EQ(file->GetEndTime(), 0.0);
    const Bridge::FBXBaseNode* base = NodeNamed(*file, "Base");
    const Bridge::FBXBaseNode* block = NodeNamed(*file, "Block");
    ASSERT_TRUE(base && block);
    EXPECT_TRUE(base->GetTakeTracks().empty());
    EXPECT_NEAR(base->m_restTransform.m[3][0], 100.0, 1e-3);
    EXPECT_NEAR(base->m_restTransform.m[3][1], 300.0, 1e-3);
    EXPECT_NEAR(base->m_restTransform.m[3][2], -200.0, 1e-3);
    EXPECT_NEAR(block->m_restTransform.m[3][2], 1.0, 1e-4);
    // Block turns 90 degrees about X: its Y axis becomes Z.
    EXPECT_NEAR(block->m_restTransform.m[1][2], 1.0, 1e-4);
    ASSERT_EQ(file->GetMaterials().size(), 1u);
    EXPECT_EQ(file->GetMaterials()[0]->name, "Plain");
}

// Material records: the factor multiplies the colour unless it is 1, twin
// names become unique, the texture and its placement are kept.
TEST(FBXBridgeLoad, MaterialRecordsFromBlender)
{
    auto alpha = LoadFixture("alpha_128_74.fbx");
    ASSERT_TRUE(alpha);
    std::map<std::string, const Bridge::MaterialRecord*> byName;
    for (const auto& m : alpha->GetMaterials()) byName[m->name] = m.get();
    ASSERT_TRUE(byName.count("Half") && byName.count("Glass"));
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(byName["Half"]->channels[Bridge::kChannelDiffuse].colour[i], 0.25f, 1e-6) << "factor 0.5";
        EXPECT_NEAR(byName["Glass"]->channels[Bridge::kChannelDiffuse].colour[i], 0.5f, 1e-6);
    }
    EXPECT_FLOAT_EQ(byName["Half"]->channels[Bridge::kChannelDiffuse].colour[3], 1.0f);

    auto metal = LoadFixture("metal_twice_74.fbx");
    ASSERT_TRUE(metal);
    ASSERT_EQ(metal->GetMaterials().size(), 2u);
    EXPECT_EQ(metal->GetMaterials()[0]->name, "Metal");
    EXPECT_EQ(metal->GetMaterials()[1]->name, "Metal_0");
    EXPECT_NEAR(metal->GetMaterials()[1]->channels[Bridge::kChannelDiffuse].colour[2], 0.9f, 1e-5);

    auto box = LoadFixture("skinned_box_74.fbx");
    ASSERT_TRUE(box);
    const auto& diffuse = box->GetMaterials()[0]->channels[Bridge::kChannelDiffuse];
    EXPECT_EQ(diffuse.texture, "box_texture.png");
    EXPECT_FLOAT_EQ(diffuse.scale[0], 1.0f);
    EXPECT_FLOAT_EQ(diffuse.offset[1], 0.0f);
    EXPECT_TRUE(box->GetMaterials()[0]->channels[Bridge::kChannelBump].texture.empty());
}

TEST(FBXBridgeLoad, UnnamedUVSetKeepsItsEmptyName)
{
    auto file = LoadFixture("unnamed_uvs_74.fbx");
    ASSERT_TRUE(file);
    ASSERT_EQ(file->GetMeshes().size(), 1u);
    const auto& sets = file->GetMeshes()[0]->uvSets;
    ASSERT_EQ(sets.size(), 2u);
    EXPECT_EQ(sets[0].name, "First");
    EXPECT_EQ(sets[1].name, "");
    EXPECT_FLOAT_EQ(sets[1].uvs[0], 0.5f);
    EXPECT_FLOAT_EQ(sets[1].uvs[1], 0.75f) << "v is stored as 1 - v";
    EXPECT_TRUE(file->GetMeshes()[0]->polygonMaterials.empty());
}

// The skinned box with its time mode made custom at 0 frames per second:
// nothing to step by, so no frames (and a warning), not an endless loop.
std::string LoadPatchedTimeMode(const std::string& bytes, int32_t mode, double customRate)
{
    std::string out = bytes;
    static const char kMode[] = "TimeModeS\x04\0\0\0enumS\0\0\0\0S\0\0\0\0I";
    const std::string modeKey(kMode, sizeof kMode - 1);
    const size_t m = out.find(modeKey);
    static const char kRate[] = "CustomFrameRateS\x06\0\0\0doubleS\x06\0\0\0NumberS\0\0\0\0D";
    const std::string rateKey(kRate, sizeof kRate - 1);
    const size_t r = out.find(rateKey);
    if (m == std::string::npos || r == std::string::npos) return {};
    std::memcpy(&out[m + modeKey.size()], &mode, 4);
    std::memcpy(&out[r + rateKey.size()], &customRate, 8);
    return out;
}

TEST(FBXBridgeLoad, FrameStepAndSampleCapBoundTheBaking)
{
    const std::string bytes = LoadPatchedTimeMode(ReadBytes(FixturePath("skinned_box_74.fbx")), 14, 0.0);
    ASSERT_FALSE(bytes.empty());
    {
        TessTest::LogCapture log;
        Bridge::FBXFile file;
        ASSERT_TRUE(file.LoadFromMemory("box.fbx", bytes.data(), int64_t(bytes.size()), false));
        EXPECT_EQ(file.GetTakeNames().size(), 1u) << "the take is still listed";
        for (const auto& node : file.GetNodes()) EXPECT_TRUE(node->GetTakeTracks().empty());
        EXPECT_TRUE(log.Contains("no frame length"));
    }
    {
        // Room for 10 frames of the 4 nodes.
        TessTest::LogCapture log;
        auto file = LoadFixture("skinned_box_74.fbx", false, 4 * 10 + 3);
        ASSERT_TRUE(file);
        for (const auto& node : file->GetNodes()) {
            ASSERT_TRUE(node->FindTakeTrack(0));
            EXPECT_EQ(node->FindTakeTrack(0)->frames.size(), 10u);
        }
        EXPECT_TRUE(log.Contains("exceed the limit"));
        EXPECT_NEAR(file->GetEndTime(), 1.0, 1e-9);
    }
}

// What cannot be read answers false with the library's error code and text
// (at opening or at import) as its refusal, which the caller logs: the load
// logs none, and leaves the reader empty.
TEST(FBXBridgeLoad, UnreadableFilesAreRefusedWithTheLibrarysReason)
{
    struct Case {
        const char* path;
        const char* name;
        const char* message;
    } cases[] = {{"fbx/broken_text.fbx", "broken_text.fbx", "error 7: File is corrupted: "},
                 {"fbx/broken_cut_74.fbx", "broken_cut_74.fbx", "error 7: File is corrupted: "},
                 {"3ds/broken_face_index.3ds", "broken.3ds", "error 4: 3DS-ERR_INVALID_DATA: "},
                 {"alembic/bad_version.abc", "bad.abc", "error 7: Invalid Alembic archive"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        TessTest::LogCapture log;
        const std::string bytes = ReadBytes(TessTest::SourceDir() + "/tests/data/" + c.path);
        ASSERT_FALSE(bytes.empty());
        Bridge::FBXFile file;
        EXPECT_FALSE(file.LoadFromMemory(c.name, bytes.data(), int64_t(bytes.size()), false));
        EXPECT_EQ(file.GetRefusal().rfind(c.message, 0), 0u) << file.GetRefusal();
        EXPECT_FALSE(log.Contains(file.GetRefusal())) << log.Output();
        EXPECT_TRUE(file.GetNodes().empty());
        EXPECT_TRUE(file.GetMeshes().empty());
        EXPECT_TRUE(file.GetTakeNames().empty());
        // The private copy an Alembic archive is read from is gone.
        for (const auto& record : log.Records()) {
            const size_t at = record.message.find("/tessarine-fbx-");
            if (at == std::string::npos) continue;
            const size_t start = record.message.rfind(' ', at) + 1;
            const std::string path = record.message.substr(start, record.message.find(':', at) - start);
            EXPECT_NE(access(path.c_str(), F_OK), 0) << path;
        }
    }
    TessTest::LogCapture log;
    Bridge::FBXFile empty;
    EXPECT_FALSE(empty.LoadFromMemory("empty.fbx", nullptr, 0, false));
    EXPECT_EQ(empty.GetRefusal(), "the file is empty");
    EXPECT_FALSE(log.Contains("the file is empty"));
}

// Other formats go through the library's reader for their extension; without
// a known extension the FBX binary reader is used.
TEST(FBXBridgeLoad, OtherFormatsUseTheirReaders)
{
    struct Case {
        const char* path;
        const char* name;
    } cases[] = {{"/tests/data/collada/blender_keys.dae", "scene.DAE"},
                 {"/tests/data/3ds/scene_full.3ds", "scene.3ds"},
                 {"/tests/data/motion/blender_walk.bvh", "walk.bvh"},
                 {"/tests/data/alembic/cube_moving.abc", "cube.abc"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        const std::string bytes = ReadBytes(TessTest::SourceDir() + c.path);
        ASSERT_FALSE(bytes.empty());
        Bridge::FBXFile file;
        ASSERT_TRUE(file.LoadFromMemory(c.name, bytes.data(), int64_t(bytes.size()), true));
        EXPECT_FALSE(file.GetNodes().empty());
        Bridge::FBXFile asFbx;
        EXPECT_FALSE(asFbx.LoadFromMemory("scene", bytes.data(), int64_t(bytes.size()), true));
    }
}

// Blender's COLLADA box shown by 300 more nodes, directly and through one
// library node: the library reads its geometry once and the bridge makes one
// record of it, which every node showing the box carries (the engine makes
// one object layer per record).
TEST(FBXBridgeLoad, NodesShowingOneGeometryShareItsMeshAndRecord)
{
    const std::string blender = ReadBytes(TessTest::SourceDir() + "/tests/data/collada/blender_camera_light.dae");
    ASSERT_FALSE(blender.empty());
    for (const TessTest::ColladaInstancing how :
         {TessTest::ColladaInstancing::Direct, TessTest::ColladaInstancing::LibraryNode}) {
        SCOPED_TRACE(int(how));
        const std::string document = TessTest::RepeatColladaInstance(blender, "#Cube-mesh", 300, how);
        ASSERT_FALSE(document.empty());
        Bridge::FBXFile file;
        ASSERT_TRUE(file.LoadFromMemory("boxes.dae", document.data(), int64_t(document.size()), true));
        // The backdrop's plane and the box: two meshes, however often shown.
        ASSERT_EQ(file.GetMeshes().size(), 2u);
        const Bridge::FBXBaseNode* box = NodeNamed(file, "Box");
        ASSERT_NE(box, nullptr);
        ASSERT_NE(box->GetMeshRecord(), nullptr);
        int showing = 0;
        for (const auto& node : file.GetNodes())
            if (node->Kind() == Bridge::kNodeMesh && node->GetMeshRecord() == box->GetMeshRecord()) ++showing;
        EXPECT_EQ(showing, 301);
    }
}

// An OBJ read through the bridge finds its material libraries beside it, as
// the engine opens files: the library's colour and texture reach the
// material records; a library named outside the model's folder is not read.
TEST(FBXBridgeLoad, ObjMaterialLibrariesAreReadBesideTheModel)
{
    TessTest::TempFolder folder;
    folder.Write("models/lib.mtl", "newmtl Paint\nKd 1 0 0\nmap_Kd maps\\red.png\n");
    folder.Write("escape.mtl", "newmtl Away\nKd 0 1 0\n");
    const std::string obj = "mtllib lib.mtl ../escape.mtl\nv 0 0 0\nv 1 0 0\nv 0 1 0\nvt 0 0\nvt 1 0\nvt 0 1\n"
                            "usemtl Paint\nf 1/1 2/2 3/3\nusemtl Away\nf 1/1 3/3 2/2\n";
    Bridge::FBXFile file;
    ASSERT_TRUE(file.LoadFromMemory(folder.Engine("models/box.obj"), obj.data(), int64_t(obj.size()), true));
    std::map<std::string, const Bridge::MaterialRecord*> byName;
    for (const auto& m : file.GetMaterials()) byName[m->name] = m.get();
    ASSERT_TRUE(byName.count("Paint") && byName.count("Away"));
    const Bridge::ChannelRecord& paint = byName["Paint"]->channels[Bridge::kChannelDiffuse];
    EXPECT_EQ(paint.colour[0], 1.0f);
    EXPECT_EQ(paint.colour[1], 0.0f);
    EXPECT_EQ(paint.texture, "maps\\red.png");
    const Bridge::ChannelRecord& away = byName["Away"]->channels[Bridge::kChannelDiffuse];
    EXPECT_NE(away.colour[1], 1.0f) << "the library outside the model's folder was read";
    EXPECT_TRUE(away.texture.empty());
}

// An Alembic archive is read from the bytes where they lie: no copy of it
// goes to disk (with the temporary folder gone, it still loads, and its take
// is named after the file, not after a copy), and a stream that is not in
// memory is read whole by the reader.
TEST(FBXBridgeLoad, AlembicArchivesAreReadWithoutATemporaryFile)
{
    const std::string bytes = ReadBytes(TessTest::SourceDir() + "/tests/data/alembic/cube_moving.abc");
    ASSERT_FALSE(bytes.empty());
    const char* previous = std::getenv("TMPDIR");
    const std::string kept = previous ? previous : "";
    setenv("TMPDIR", "/nonexistent-tessarine-folder", 1);
    Bridge::FBXFile inMemory;
    const bool loaded = inMemory.LoadFromMemory("cube_moving.abc", bytes.data(), int64_t(bytes.size()), false);
    if (previous) setenv("TMPDIR", kept.c_str(), 1);
    else unsetenv("TMPDIR");
    ASSERT_TRUE(loaded);
    EXPECT_TRUE(NodeNamed(inMemory, "cube"));
    // The archive's take is named after the file, as the caller names it.
    ASSERT_EQ(inMemory.GetTakeNames().size(), 1u);
    EXPECT_EQ(inMemory.GetTakeNames()[0], "cube_moving.abc");

    // The same archive through a stream of the disk file.
    TessTest::TempFolder folder;
    folder.Write("cube_moving.abc", bytes);
    Tessarine::Core::FileStream file;
    ASSERT_TRUE(file.OpenFile(folder.Disk("cube_moving.abc"), true, false));
    Bridge::FBXFile fromDisk;
    ASSERT_TRUE(fromDisk.Load("cube_moving.abc", file, false));
    ASSERT_EQ(fromDisk.GetNodes().size(), inMemory.GetNodes().size());
    const Bridge::TakeTrack* a = NodeNamed(inMemory, "cube")->FindTakeTrack(0);
    const Bridge::TakeTrack* b = NodeNamed(fromDisk, "cube")->FindTakeTrack(0);
    ASSERT_TRUE(a && b);
    ASSERT_EQ(a->frames.size(), b->frames.size());
    EXPECT_EQ(a->frames.back().m[3][0], b->frames.back().m[3][0]);
}

// The Alembic importer makes an animation stack without a take record: the
// stack's own span (25 samples at 24 per second) is baked at the scene's
// rate, and the cube moves 2 units a second.
TEST(FBXBridgeLoad, StackWithoutTakeRecordUsesItsOwnSpan)
{
    const std::string bytes = ReadBytes(TessTest::SourceDir() + "/tests/data/alembic/cube_moving.abc");
    Bridge::FBXFile file;
    ASSERT_TRUE(file.LoadFromMemory("cube_moving.abc", bytes.data(), int64_t(bytes.size()), false));
    ASSERT_EQ(file.GetTakeNames().size(), 1u);
    EXPECT_GE(file.GetEndTime(), 1.0);
    EXPECT_LT(file.GetEndTime(), 1.1);
    const Bridge::FBXBaseNode* cube = NodeNamed(file, "cube");
    ASSERT_TRUE(cube);
    const Bridge::TakeTrack* track = cube->FindTakeTrack(0);
    ASSERT_TRUE(track);
    ASSERT_GE(track->frames.size(), size_t(file.GetFrameRate()));
    const size_t half = size_t(std::lround(0.5 * file.GetFrameRate()));
    EXPECT_NEAR(track->frames[0].m[3][0], 0.0, 1e-3);
    EXPECT_NEAR(track->frames[half].m[3][0], 1.0, 1e-3);
}

} // namespace

namespace {

std::string ReplaceOnce(std::string text, const std::string& token, const std::string& value)
{
    const size_t at = text.find(token);
    if (at != std::string::npos) text.replace(at, token.size(), value);
    return text;
}

} // namespace

// Damaged copies of small files: each is refused with the reason, the file's
// name and the record, or it is read and the log says what it left out (no
// polygon here: the empty polygons the reader leaves are dropped too).
TEST(FBXBridgeLoad, DamagedFilesAreRefusedOrSayWhatTheyLeftOut)
{
    const std::string data = TessTest::SourceDir() + "/tests/data/";
    const std::string box = ReadBytes(data + "fbx/skinned_box_74.fbx");
    const std::string quad = ReadBytes(data + "fbx/assimp_quad_75_ascii.fbx");
    ASSERT_FALSE(box.empty());
    ASSERT_FALSE(quad.empty());
    // The compressed points: name, type, then count, encoding and stored size.
    const size_t points = box.find("\x08Verticesd") + 10;
    std::string flipped = box;
    uint32_t stored = 0;
    std::memcpy(&stored, box.data() + points + 8, 4);
    flipped[points + 12 + stored / 2] ^= 0x10;
    std::string huge = box;
    const uint32_t gigabyte = 1u << 27;
    std::memcpy(huge.data() + points, &gigabyte, 4);
    std::string noPoints = quad;
    const size_t at = noPoints.find("Vertices: *18 {");
    noPoints.replace(at, noPoints.find('}', at) - at, "Vertices: *0 {\n\t\t\ta: \n\t\t");
    struct Case {
        const char* name;
        std::string bytes;
        bool loads;
        std::string message;
        int32_t polygons = 0; // of every mesh read
    } cases[] = {
            {"scenes\\flipped.fbx", flipped, false,
             "error 7: File is corrupted: record "
             "\"Objects\"/\"Geometry\" \"Geometry::Box\"/\"Vertices\" at byte "},
            {"scenes\\huge.fbx", huge, false,
             "error 7: File is corrupted: record "
             "\"Objects\"/\"Geometry\" \"Geometry::Box\"/\"Vertices\" at byte "
                     + Tessarine::fbx::FbxErrorState::Grouped(points - 1) + ": array of 134,217,728 doubles"},
            {"scenes\\none.fbx", noPoints, true,
             "scenes\\none.fbx: read with error 3: Index out of range in PolygonVertexIndex"},
            {"scenes\\empty.fbx", ReplaceOnce(quad, "Objects:  {", "Nothing:  {"), true,
             "scenes\\empty.fbx: the file holds no objects: nothing to draw"},
            {"scenes\\mapping.fbx",
             ReplaceOnce(quad, "MappingInformationType: \"ByPolygonVertex\"", "MappingInformationType: \"ByBanana\""),
             true, "scenes\\mapping.fbx: read with error 3: Unknown mapping \"ByBanana\" of a layer element", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TessTest::LogCapture log;
        Bridge::FBXFile file;
        EXPECT_EQ(file.LoadFromMemory(c.name, c.bytes.data(), int64_t(c.bytes.size()), true), c.loads);
        // A refusal is the load's answer, for its caller to log; what a read left out is logged here.
        if (c.loads) EXPECT_TRUE(log.Contains(c.message)) << log.Output();
        else EXPECT_EQ(file.GetRefusal().rfind(c.message, 0), 0u) << file.GetRefusal();
        for (const auto& mesh : file.GetMeshes()) EXPECT_EQ(mesh->polygonCount, c.polygons);
    }
}

// Values that are not numbers in a damaged file (a key, a bind matrix)
// would take a node or its skinned points out of the frame without a word:
// the frames keep the node's rest transform, the cluster is left out, and
// the log says so.
TEST(FBXBridgeLoad, NonFiniteKeysAndBindMatricesAreReplacedAndNamed)
{
    const std::string ascii = ReadBytes(FixturePath("assimp_nested_anim_75_ascii.fbx"));
    ASSERT_FALSE(ascii.empty());
    const auto damaged = [&](const std::string& after, const std::string& from, const std::string& to) {
        std::string text = ascii;
        const size_t at = text.find(from, text.find(after));
        return at == std::string::npos ? std::string() : text.replace(at, from.size(), to);
    };
    {
        const std::string bytes = damaged("KeyValueFloat: *40", "a: 1,1,1,", "a: 1e999,1,1,");
        ASSERT_FALSE(bytes.empty());
        TessTest::LogCapture log;
        Bridge::FBXFile file;
        ASSERT_TRUE(file.LoadFromMemory("nested.fbx", bytes.data(), int64_t(bytes.size()), false));
        for (const auto& node : file.GetNodes())
            for (const auto& track : node->GetTakeTracks())
                for (const Tessarine::Core::Matrix44& frame : track.frames)
                    for (int i = 0; i < 16; ++i) ASSERT_TRUE(std::isfinite(frame.Element(i))) << node->GetName();
        EXPECT_TRUE(log.Contains("are not finite; those frames keep the node's rest transform")) << log.Output();
    }
    {
        const std::string bytes = damaged("TransformLink: *16", "a: 0.788675129413605", "a: 1e999");
        ASSERT_FALSE(bytes.empty());
        TessTest::LogCapture log;
        Bridge::FBXFile file;
        ASSERT_TRUE(file.LoadFromMemory("nested.fbx", bytes.data(), int64_t(bytes.size()), false));
        ASSERT_FALSE(file.GetMeshes().empty());
        EXPECT_TRUE(file.GetMeshes()[0]->clusters.empty());
        EXPECT_TRUE(log.Contains("skin clusters left out: their bind matrices are not finite")) << log.Output();
    }
}

// An OBJ cut off inside its last face line ("f 9/29/8 ", one corner left,
// as the model sweep made it): that face is dropped and the rest of the mesh
// stays, as read and triangulated.
TEST(FBXBridgeLoad, AnObjCutInsideItsLastFaceKeepsTheOtherFaces)
{
    const std::string whole = ReadBytes(FixturePath("skinned_box_frame15.obj"));
    ASSERT_FALSE(whole.empty());
    const std::string cut = whole.substr(0, whole.rfind("f 9/29/8")) + "f 9/29/8 ";
    for (const bool triangulate : {false, true}) {
        SCOPED_TRACE(triangulate ? "triangulated" : "as read");
        TessTest::LogCapture log;
        Bridge::FBXFile file;
        ASSERT_TRUE(file.LoadFromMemory("cut.obj", cut.data(), int64_t(cut.size()), triangulate)) << log.Output();
        ASSERT_FALSE(file.GetMeshes().empty()) << log.Output();
        EXPECT_GT(file.GetMeshes()[0]->polygonCount, 0) << log.Output();
        EXPECT_EQ(file.GetMeshes()[0]->pointCount, 12);
    }
}

// A quit request (SIGTERM) during a load stops it at its next step: the
// reader is left empty and the log says where it stopped.
TEST(FBXBridgeLoad, AQuitRequestStopsTheLoadAtItsNextStep)
{
    Tessarine::Platform::RequestQuit(0);
    TessTest::LogCapture log;
    Bridge::FBXFile file;
    const std::string bytes = ReadBytes(FixturePath("skinned_box_74.fbx"));
    const bool loaded = file.LoadFromMemory("box.fbx", bytes.data(), int64_t(bytes.size()), true);
    Tessarine::Platform::ClearQuitRequest();
    EXPECT_FALSE(loaded);
    EXPECT_TRUE(file.GetNodes().empty());
    EXPECT_TRUE(file.GetMeshes().empty());
    EXPECT_TRUE(log.Contains("Quit requested: the load of box.fbx stopped after its read.")) << log.Output();
}

// The library's read answers a quit request itself, between its records
// and arrays: the load stops inside the read (a binary file before its next
// record, a text file in its parse) and the log says where.
TEST(FBXBridgeLoad, AQuitRequestStopsTheLibrarysReadAtItsNextRecord)
{
    const struct {
        const char* fixture;
        const char* where;
    } kCases[] = {
        {"skinned_box_74.fbx", "stopped after its read. The read of box.fbx stopped before record \""},
        {"assimp_quad_75_ascii.fbx", "stopped after its read. The read of box.fbx stopped in its text at byte "},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.fixture);
        const std::string bytes = ReadBytes(FixturePath(c.fixture));
        ASSERT_FALSE(bytes.empty());
        Tessarine::Platform::RequestQuit(0);
        TessTest::LogCapture log;
        Bridge::FBXFile file;
        const bool loaded = file.LoadFromMemory("box.fbx", bytes.data(), int64_t(bytes.size()), true);
        Tessarine::Platform::ClearQuitRequest();
        EXPECT_FALSE(loaded);
        EXPECT_TRUE(file.GetNodes().empty());
        EXPECT_TRUE(file.GetMeshes().empty());
        EXPECT_TRUE(log.Contains(std::string("Quit requested: the load of box.fbx ") + c.where)) << log.Output();
        EXPECT_FALSE(log.Contains("Unable to open")) << log.Output();
    }
}
