// Where the bridge puts what a file places: every node of a take that bakes
// no frame (a COLLADA file without an animation clip), the keys of such a
// take played over their own span, a model's geometric offset applied to its
// points and normals, and normals of any stored length handed over at unit
// length. The numbers are what the files say and what assimp and pycollada
// read from them.
#include "BridgeFixtures.h"

#include "fbx/Records.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace
{

using namespace FBXBridgeTest;
using Tessarine::Core::Matrix44;

const std::string kPlacedModels = "/usr/share/assimp/models/";

// The node's local matrix at frame f of take 0, or its rest transform when
// f < 0; then its parents' (row vectors: a point goes through the node's
// matrix first).
Matrix44 PlacedWorldAt(const Bridge::FBXBaseNode& node, int frame)
{
    Matrix44 world;
    // The reader's root (the one node without a parent) keeps the identity.
    for (const Bridge::FBXBaseNode* n = &node; n && n->GetParent(); n = n->GetParent()) {
        Matrix44 local = n->m_restTransform;
        if (frame >= 0) {
            const Bridge::TakeTrack* track = n->FindTakeTrack(0);
            if (!track || track->frames.empty()) {
                ADD_FAILURE() << n->GetName() << " has no frame in take 0";
                return world;
            }
            local = track->frames[std::min(size_t(frame), track->frames.size() - 1)];
        }
        world = world * local;
    }
    return world;
}

struct PlacedBox
{
    float min[3] = {FLT_MAX, FLT_MAX, FLT_MAX};
    float max[3] = {-FLT_MAX, -FLT_MAX, -FLT_MAX};
};

PlacedBox PlacedWorldBox(const Bridge::FBXBaseNode& node, int frame)
{
    PlacedBox box;
    const Bridge::MeshRecord* mesh = node.GetMeshRecord();
    if (!mesh) {
        ADD_FAILURE() << node.GetName() << " has no mesh";
        return box;
    }
    const Matrix44 world = PlacedWorldAt(node, frame);
    for (size_t p = 0; p + 2 < mesh->points.size(); p += 3) {
        for (int k = 0; k < 3; ++k) {
            const float v = mesh->points[p] * world.m[0][k] + mesh->points[p + 1] * world.m[1][k]
                            + mesh->points[p + 2] * world.m[2][k] + world.m[3][k];
            box.min[k] = std::min(box.min[k], v);
            box.max[k] = std::max(box.max[k], v);
        }
    }
    return box;
}

void ExpectPlacedBox(const PlacedBox& box, const float (&min)[3], const float (&max)[3], float tolerance)
{
    for (int k = 0; k < 3; ++k) {
        EXPECT_NEAR(box.min[k], min[k], tolerance) << "axis " << k;
        EXPECT_NEAR(box.max[k], max[k], tolerance) << "axis " << k;
    }
}

std::unique_ptr<Bridge::FBXFile> LoadPlacedFile(const std::string& path, const std::string& name)
{
    const std::string bytes = ReadBytes(path);
    if (bytes.empty()) return nullptr;
    auto file = std::make_unique<Bridge::FBXFile>();
    if (!file->LoadFromMemory(name, bytes.data(), int64_t(bytes.size()), false)) return nullptr;
    return file;
}

// tests/data/collada/placed_nodes.dae: "Cube" one unit above "Group" at
// x = 3, scaled by a half; "Mover" keyed from x = -4 to 0 over one second,
// without an animation clip (pycollada's world boxes).
TEST(FBXBridgePlacement, ColladaNodesStandWhereTheFileSaysAndTheirKeysPlayWithoutAClip)
{
    TessTest::LogCapture log;
    const auto file = LoadPlacedFile(TessTest::SourceDir() + "/tests/data/collada/placed_nodes.dae", "placed_nodes.dae");
    ASSERT_TRUE(file);
    const Bridge::FBXBaseNode* cube = NodeNamed(*file, "Cube");
    const Bridge::FBXBaseNode* mover = NodeNamed(*file, "Mover");
    ASSERT_TRUE(cube && mover);
    ASSERT_EQ(file->GetTakeNames().size(), 1u);
    // The take's frames place the static nodes as the file does.
    ExpectPlacedBox(PlacedWorldBox(*cube, 0), {2.5f, 0.5f, -0.5f}, {3.5f, 1.5f, 0.5f}, 1e-4f);
    // The take spans the keys, the last one included: one second and one
    // frame, the mover halfway at half a second and home at the last frame.
    const double rate = file->GetFrameRate();
    ASSERT_GT(rate, 0.0);
    const Bridge::TakeTrack* track = mover->FindTakeTrack(0);
    ASSERT_TRUE(track);
    EXPECT_EQ(track->frames.size(), size_t(std::lround(rate)) + 1);
    EXPECT_NEAR(file->GetEndTime(), 1.0 + 1.0 / rate, 1e-6);
    ExpectPlacedBox(PlacedWorldBox(*mover, 0), {-5.0f, -1.0f, -1.0f}, {-3.0f, 1.0f, 1.0f}, 1e-4f);
    const int half = int(std::lround(rate / 2.0));
    const float x = -4.0f + 4.0f * float(half / rate);
    ExpectPlacedBox(PlacedWorldBox(*mover, half), {x - 1.0f, -1.0f, -1.0f}, {x + 1.0f, 1.0f, 1.0f}, 1e-3f);
    ExpectPlacedBox(PlacedWorldBox(*mover, int(track->frames.size()) - 1), {-1.0f, -1.0f, -1.0f}, {1.0f, 1.0f, 1.0f}, 1e-4f);
    EXPECT_TRUE(log.Contains("the file gives no span; it spans its curves' keys, 0 s to 1 s")) << log.Output();
}

// assimp-testmodels' FBX/box.fbx: the model "root" carries a geometric
// rotation and a scaling of about 0.0016 over control points some 300 units
// apart. assimp (which puts the offset on nodes of its own) and Blender read
// a box of about half a unit: the box's world extent below is assimp's.
TEST(FBXBridgePlacement, GeometricOffsetPlacesTheMeshWithinItsNode)
{
    const auto file = LoadPlacedFile(kPlacedModels + "FBX/box.fbx", "box.fbx");
    ASSERT_TRUE(file);
    const Bridge::FBXBaseNode* root = NodeNamed(*file, "root");
    ASSERT_TRUE(root);
    ExpectPlacedBox(PlacedWorldBox(*root, -1), {-0.226096f, -0.161864f, -0.0646463f}, {0.284462f, 0.244348f, 0.46466f}, 1e-4f);
    // The normals turned with the points: the six faces' normals are the
    // world axes, each of unit length.
    const Bridge::MeshRecord* mesh = root->GetMeshRecord();
    ASSERT_TRUE(mesh);
    for (size_t c = 0; c + 2 < mesh->normals.size(); c += 3) {
        const float* n = &mesh->normals[c];
        EXPECT_NEAR(std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]), 1.0f, 1e-4f) << c / 3;
    }
}

// tests/data/fbx/test1_from_3ds.fbx (tests/data/fbx/make_assimp_fixtures.sh):
// assimp's FBX export of assimp-testmodels' 3DS/test1.3ds stores normals
// 0.1014 long (its nodes' scale). Every normal reaches the engine at unit
// length.
TEST(FBXBridgePlacement, NormalsOfAnyStoredLengthAreHandedOverAtUnitLength)
{
    const auto file = LoadFixture("test1_from_3ds.fbx");
    ASSERT_TRUE(file);
    ASSERT_FALSE(file->GetMeshes().empty());
    size_t checked = 0;
    for (const auto& mesh : file->GetMeshes()) {
        for (size_t c = 0; c + 2 < mesh->normals.size(); c += 3, ++checked) {
            const float* n = &mesh->normals[c];
            ASSERT_NEAR(std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]), 1.0f, 1e-4f) << mesh->name << " " << c / 3;
        }
    }
    EXPECT_GT(checked, 0u);
}

} // namespace

namespace
{

// What the import leaves out of a scene is said once a load, by kind: a
// mesh's blend shapes (Blender's skinned box with its shape keys), the
// cameras' and lights' own parameters (Blender's camera and sun), and node
// kinds it makes no node of (a COLLADA polyline beside a triangle).
TEST(FBXBridgePlacement, WhatTheImportLeavesOutIsSaidOnceAKind)
{
    const std::string lines = R"(<?xml version="1.0" encoding="utf-8"?>
<COLLADA xmlns="http://www.collada.org/2005/11/COLLADASchema" version="1.4.1">
  <library_geometries>
    <geometry id="wire" name="wire"><mesh>
      <source id="wire-p"><float_array id="wire-a" count="9">0 0 0 1 0 0 1 1 0</float_array>
        <technique_common><accessor source="#wire-a" count="3" stride="3">
          <param name="X" type="float"/><param name="Y" type="float"/><param name="Z" type="float"/>
        </accessor></technique_common></source>
      <vertices id="wire-v"><input semantic="POSITION" source="#wire-p"/></vertices>
      <lines count="2"><input semantic="VERTEX" source="#wire-v" offset="0"/><p>0 1 1 2</p></lines>
    </mesh></geometry>
  </library_geometries>
  <library_visual_scenes><visual_scene id="s">
    <node id="Wire" name="Wire"><instance_geometry url="#wire"/></node>
  </visual_scene></library_visual_scenes>
  <scene><instance_visual_scene url="#s"/></scene>
</COLLADA>)";
    struct Case {
        std::string name;
        std::string bytes;
        std::vector<std::string> records;
    } cases[] = {
        {"blender_skin_shapes_74.fbx",
         ReadBytes(FixturePath("blender_skin_shapes_74.fbx")),
         {" blend shape deformers of 1 meshes left out: blend shapes are not imported"}},
        {"blender_camera_light_74.fbx",
         ReadBytes(FixturePath("blender_camera_light_74.fbx")),
         {"1 cameras: their lens and clipping are left out; the engine's camera defaults are used",
          "1 lights: their type, colour, intensity and cone are left out; the engine's light defaults are used"}},
        {"wire.dae", lines, {"left out, the import makes no node of them: 1 lines"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_FALSE(c.bytes.empty());
        TessTest::LogCapture log;
        Bridge::FBXFile file;
        ASSERT_TRUE(file.LoadFromMemory(c.name, c.bytes.data(), int64_t(c.bytes.size()), true));
        for (const std::string& record : c.records) {
            const std::string& text = log.Output();
            const size_t said = text.find(record);
            EXPECT_NE(said, std::string::npos) << record << "\n" << text;
            EXPECT_EQ(text.find(record, said + 1), std::string::npos) << "said twice: " << record;
        }
    }
}

} // namespace
