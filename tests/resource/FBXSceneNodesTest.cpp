// The run-time nodes an FBX file becomes on the scene road: node kinds
// through the loader handler (mesh nodes showing their layer, bones named
// after their weights), each take's baked frames at the scene scale, the
// rest placement of a file without takes, and bridge trees of any depth.

#include "RecordingHandler.h"

#include "core/system/FileStream.h"
#include "fbx/FBXFile.h"
#include "fbx/Nodes.h"
#include "platform/os/QuitRequest.h"
#include "resource/FBXFile.h"
#include "resource/Object.h"
#include "resource/ObjectLayer.h"
#include "resource/lightwave/LwsNodeTypes.h"
#include "scenegraph/StoredTransform.h"
#include "scenegraph/cameras/CameraNode.h"
#include "scenegraph/lights/LightNode.h"
#include "scenegraph/rigs/Bone.h"
#include "support/LogCapture.h"
#include "support/SmallStack.h"
#include "support/TestPaths.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

using namespace TessTest;
namespace FBX = Tessarine::TessarineFBX;
namespace SG = Tessarine::Scenegraph;

namespace {

// A node of a type id the handler was asked for.
class FbxNodesKindNode : public SG::Node {
public:
    explicit FbxNodesKindNode(uint32_t typeId) : m_typeId(typeId) {}
    uint32_t GetTypeId() const override { return m_typeId; }
    uint32_t m_typeId;
};

// Makes cameras, lights and stand-ins of object nodes (no bones: those the
// file makes itself) and records what it is handed.
class FbxNodesHandler : public RecordingHandler {
public:
    SG::Node* CreateSceneNode(uint32_t typeId) override
    {
        if (m_refuse) return nullptr;
        if (typeId == SG::CameraNode::kTypeId) return new SG::CameraNode();
        if (typeId == SG::LightNode::kTypeId) return new SG::LightNode();
        if (typeId == kLwsObjectNodeTypeId) return new FbxNodesKindNode(typeId);
        return nullptr;
    }
    void SetSceneNodeObject(SG::Node* node, Object*, int32_t layer) override { m_layers.emplace_back(node, layer); }
    void SetSceneNodeSkeletonRoot(SG::Node* node, SG::Node* root) override { m_roots.emplace_back(node, root); }
    void SetSceneNodeStoredBindMatrices(SG::Node* node, bool use) override
    {
        if (use) m_storedBinds.push_back(node);
    }
    std::vector<SG::Node*> m_storedBinds;
    bool m_refuse = false;
    std::vector<std::pair<SG::Node*, int32_t>> m_layers;
    std::vector<std::pair<SG::Node*, SG::Node*>> m_roots;
};

// One file on the scene road (scene scale 0.01, as Blender's files need).
struct FbxNodesScene {
    FbxNodesHandler& handler = *new FbxNodesHandler(); // reference-counted
    FBXFile file;
    FbxNodesScene() { handler.m_properties.m_sceneScale = 0.01f; }
    ~FbxNodesScene() { handler.Release(); }
    bool Import(const char* name)
    {
        const std::string path = TestDataDir() + "/fbx/" + name;
        Tessarine::Core::FileStream stream;
        if (!stream.Open(path, true, false)) return false;
        const bool opened = file.Open(path, stream, true);
        stream.Close();
        return opened && file.ImportScene(&handler);
    }
    SG::Node* ByName(const std::string& name) const
    {
        for (SG::Node* node : file.GetNodes())
            if (node->GetName() == name) return node;
        return nullptr;
    }
};

float RowLength(const Tessarine::Core::Matrix44& m, int row)
{
    return std::sqrt(m.m[row][0] * m.m[row][0] + m.m[row][1] * m.m[row][1] + m.m[row][2] * m.m[row][2]);
}

// The matrix with its translation at the scene scale of FbxNodesScene.
Tessarine::Core::Matrix44 ScaledLocal(Tessarine::Core::Matrix44 m)
{
    for (int k = 0; k < 3; ++k) m.m[3][k] *= 0.01f;
    return m;
}

} // namespace

// A file without any animation stack (a static model as Blender writes one)
// still places its nodes: each keeps its rest transform as one frame, the
// translation at the scene scale, rotation and scale as stored.
TEST(FBXSceneNodes, AStaticModelsNodesKeepTheirRestTransforms)
{
    FbxNodesScene scene;
    ASSERT_TRUE(scene.Import("static_model_74.fbx"));
    EXPECT_TRUE(scene.file.GetTakeNames().empty());
    SG::Node* base = scene.ByName("Base");
    SG::Node* block = scene.ByName("Block");
    ASSERT_NE(base, nullptr);
    ASSERT_NE(block, nullptr);
    EXPECT_TRUE(scene.file.GetRootNode().HasChild(base));
    EXPECT_TRUE(base->HasChild(block));
    for (SG::Node* node : {base, block}) {
        SCOPED_TRACE(node->GetName());
        EXPECT_EQ(node->m_useStoredTransforms, 1);
        ASSERT_EQ(node->GetNumStoredTransforms(), 1u);
        const SG::StoredTransform& stored = *node->GetStoredTransformAt(0);
        EXPECT_EQ(stored.m_id, 0);
        ASSERT_EQ(stored.m_frameCount, 1);
        EXPECT_EQ(std::memcmp(&stored.m_current, &stored.m_frames[0], sizeof(stored.m_current)), 0);
    }
    // "Base": at (100, 300, -200) x 0.01, scaled 200; "Block": at (0, 0, 1)
    // x 0.01, unscaled.
    const auto& b = base->GetStoredTransformAt(0)->m_frames[0];
    EXPECT_NEAR(b.m[3][0], 1.0f, 1e-5f);
    EXPECT_NEAR(b.m[3][1], 3.0f, 1e-5f);
    EXPECT_NEAR(b.m[3][2], -2.0f, 1e-5f);
    EXPECT_NEAR(RowLength(b, 0), 200.0f, 1e-3f);
    const auto& k = block->GetStoredTransformAt(0)->m_frames[0];
    EXPECT_NEAR(k.m[3][2], 0.01f, 1e-6f);
    EXPECT_NEAR(RowLength(k, 1), 1.0f, 1e-5f);
    EXPECT_NEAR(k.m[1][2], 1.0f, 1e-5f); // turned 90 degrees about x: y goes to z
    // The mesh node shows layer 1, finds its bones below the file's root and
    // binds them with the clusters' stored bind matrices.
    ASSERT_EQ(scene.handler.m_layers.size(), 1u);
    EXPECT_EQ(scene.handler.m_layers[0], std::make_pair(block, 1));
    ASSERT_EQ(scene.handler.m_roots.size(), 1u);
    EXPECT_EQ(scene.handler.m_roots[0].second, &scene.file.GetRootNode());
    EXPECT_EQ(scene.handler.m_storedBinds, std::vector<SG::Node*>{block});
}

// The box's take: 31 frames at 30 per second on every node (its frames 0 to
// 30), translations at the scene scale; bones become bones named after their
// skin weights.
TEST(FBXSceneNodes, TakesBecomeBakedTracksAndBonesCarryTheirWeightNames)
{
    FbxNodesScene scene;
    ASSERT_TRUE(scene.Import("skinned_box_74.fbx"));
    EXPECT_EQ(scene.file.GetTakeNames(), (std::vector<std::string>{"Scene"}));
    EXPECT_DOUBLE_EQ(scene.file.GetFrameRate(), 30.0);
    EXPECT_NEAR(scene.file.GetEndTime(), 1.0, 1e-9);
    SG::Node* rig = scene.ByName("Rig");
    ASSERT_NE(rig, nullptr);
    ASSERT_EQ(rig->GetNumStoredTransforms(), 1u);
    const SG::StoredTransform& track = *rig->GetStoredTransformAt(0);
    EXPECT_EQ(track.m_id, 0);
    EXPECT_EQ(track.m_frameCount, 31);
    EXPECT_EQ(track.m_frameRate, 30.0f);
    EXPECT_EQ(rig->m_useStoredTransforms, 1);
    // The rig slides 100 file units in 30 frames: frame 15 is half way,
    // times the scene scale.
    EXPECT_NEAR(track.m_frames[15].m[3][0], 0.5f, 1e-4f);
    EXPECT_NEAR(track.m_frames[30].m[3][0], 1.0f, 1e-4f) << "the last key's pose";
    for (const char* name : {"Lower", "Upper"}) {
        auto* bone = dynamic_cast<SG::Bone*>(scene.ByName(name));
        ASSERT_NE(bone, nullptr) << name;
        EXPECT_EQ(bone->m_weightMapOnly, 1);
        EXPECT_EQ(bone->m_weightMapName, name);
    }
    ASSERT_EQ(scene.handler.m_layers.size(), 1u);
    EXPECT_EQ(scene.handler.m_layers[0].second, 1);

    // Two takes: one baked record each, take indices 0 and 1.
    FbxNodesScene takes;
    ASSERT_TRUE(takes.Import("two_takes_74.fbx"));
    ASSERT_EQ(takes.file.GetTakeNames().size(), 2u);
    SG::Node* mover = takes.ByName("Mover");
    ASSERT_NE(mover, nullptr);
    ASSERT_EQ(mover->GetNumStoredTransforms(), 2u);
    EXPECT_EQ(mover->GetStoredTransformAt(0)->m_id, 0);
    EXPECT_EQ(mover->GetStoredTransformAt(1)->m_id, 1);
    EXPECT_EQ(mover->GetStoredTransformAt(0)->m_frameCount, 21);
    EXPECT_EQ(mover->GetStoredTransformAt(1)->m_frameCount, 11);
}

// The scene file lives as long as its scene resource; once the object's
// layers are built, the bridge's mesh records give back their points,
// polygons, per-corner data and skin weights: the layer holds what was built
// of them, and the mesh nodes still find their layers.
TEST(FBXSceneNodes, BuiltMeshRecordsKeepNoGeometry)
{
    FbxNodesScene scene;
    ASSERT_TRUE(scene.Import("skinned_box_74.fbx"));
    ASSERT_NE(scene.file.GetObject(), nullptr);
    ASSERT_EQ(scene.file.GetObject()->m_layers.size(), 1u);
    const ObjectLayer& layer = *scene.file.GetObject()->m_layers[0];
    EXPECT_EQ(layer.m_numPoints, 12);
    ASSERT_NE(layer.m_polygonData, nullptr);
    EXPECT_FALSE(layer.m_polygonData->m_polygons.empty());
    ASSERT_NE(layer.m_weightMaps, nullptr);
    EXPECT_EQ(layer.m_weightMaps->m_numPoints, 12);

    ASSERT_EQ(scene.file.GetNumMeshes(), 1);
    const Tessarine::TessarineFBX::MeshRecord& record = *scene.file.GetMesh(0);
    EXPECT_EQ(record.name, "Box");
    for (size_t size : {record.points.size(), record.cornerIndices.size(), record.polygonSizes.size(),
                        record.normals.size(), record.polygonMaterials.size()})
        EXPECT_EQ(size, 0u);
    for (const auto& set : record.uvSets) EXPECT_TRUE(set.uvs.empty()) << set.name;
    ASSERT_EQ(record.clusters.size(), 2u);
    for (const auto& cluster : record.clusters) {
        EXPECT_TRUE(cluster.indices.empty());
        EXPECT_TRUE(cluster.weights.empty());
    }
    ASSERT_EQ(scene.handler.m_layers.size(), 1u);
    EXPECT_EQ(scene.handler.m_layers[0].second, 1);
}

// Bridge trees of any depth are walked without recursion, in the file's
// order; a node the handler cannot make is skipped with its subtree; a mesh
// node whose record the file lacks shows no layer; without import
// properties nothing is made.
TEST(FBXSceneNodes, DeepTreesRefusedNodesAndMissingLayers)
{
    // Deep enough to overflow the small stack below if the walk recursed.
    constexpr int32_t kDepth = 8000;
    std::vector<std::unique_ptr<FBX::FBXBaseNode>> nodes;
    FBX::FBXNullNode root;
    FBX::FBXBaseNode* parent = &root;
    for (int32_t i = 0; i < kDepth; ++i) {
        auto node = std::make_unique<FBX::FBXNullNode>();
        node->m_name = "N" + std::to_string(i);
        node->m_parent = parent;
        parent->m_children.push_back(node.get());
        parent = node.get();
        nodes.push_back(std::move(node));
    }
    auto sibling = std::make_unique<FBX::FBXNullNode>();
    sibling->m_name = "Sibling";
    root.m_children.push_back(sibling.get());
    {
        FbxNodesScene scene;
        RunOnSmallStack([&] { scene.file.BuildNodes(root, &scene.file.GetRootNode(), &scene.handler); });
        const auto& made = scene.file.GetNodes();
        ASSERT_EQ(made.size(), size_t(kDepth) + 1);
        EXPECT_EQ(made[0]->GetName(), "N0");
        EXPECT_EQ(made[kDepth - 1]->GetName(), "N" + std::to_string(kDepth - 1));
        EXPECT_TRUE(made[kDepth - 2]->HasChild(made[kDepth - 1]));
        EXPECT_EQ(made[kDepth]->GetName(), "Sibling");
        EXPECT_TRUE(scene.file.GetRootNode().HasChild(made[kDepth]));
        // Without takes every node keeps its (identity) rest transform.
        EXPECT_EQ(made[kDepth]->GetNumStoredTransforms(), 1u);
    }

    FBX::FBXNullNode small;
    FBX::FBXCameraNode camera;
    camera.m_name = "Camera";
    FBX::FBXNullNode below;
    below.m_name = "Below camera";
    camera.m_children.push_back(&below);
    FBX::FBXMeshNode mesh; // no record
    mesh.m_name = "Lost";
    FBX::FBXNullNode belowMesh;
    belowMesh.m_name = "Below mesh";
    mesh.m_children.push_back(&belowMesh);
    small.m_children = {&camera, &mesh};
    LogCapture log(true);
    {
        FbxNodesScene scene;
        scene.file.BuildNodes(small, &scene.file.GetRootNode(), &scene.handler);
        ASSERT_EQ(scene.file.GetNodes().size(), 4u);
        EXPECT_NE(dynamic_cast<SG::CameraNode*>(scene.ByName("Camera")), nullptr);
        EXPECT_TRUE(log.Contains("Object layer not found"));
        ASSERT_EQ(scene.handler.m_layers.size(), 1u);
        EXPECT_EQ(scene.handler.m_layers[0].second, 0);
    }
    {
        FbxNodesScene scene;
        scene.handler.m_refuse = true;
        scene.file.BuildNodes(small, &scene.file.GetRootNode(), &scene.handler);
        // Cameras, lights and bones the file makes itself; the object node
        // only the handler makes, and without it "Below mesh" goes too.
        ASSERT_EQ(scene.file.GetNodes().size(), 2u);
        EXPECT_NE(scene.ByName("Below camera"), nullptr);
        EXPECT_EQ(scene.ByName("Below mesh"), nullptr);
        bool logged = false;
        for (const auto& record : log.Records()) logged = logged || record.condition == "newNode";
        EXPECT_TRUE(logged);
    }
    {
        FbxNodesScene scene;
        scene.handler.SetImportProperties(nullptr);
        scene.file.BuildNodes(small, &scene.file.GetRootNode(), &scene.handler);
        EXPECT_TRUE(scene.file.GetNodes().empty());
        EXPECT_TRUE(log.Contains("Error: import properties must be supplied."));
    }
}

// A file's camera looks along its node's +X with +Y up and its light shines
// along -Y; the engine's look and shine along +Z. Their frames are turned so
// that the engine's +Z is the file's direction (and +Y the camera's up), in
// every frame of every take, while a child of either keeps the world matrix
// the file gives it.
// A quit request (SIGTERM) after the file's read, while its layers and nodes
// are made (thousands of models take a while): both stop at their next
// step and say how far they got; without one every layer and node is made.
TEST(FBXSceneNodes, AQuitRequestStopsTheLayersAndNodes)
{
    for (const bool quit : {true, false}) {
        SCOPED_TRACE(quit ? "asked to quit" : "not asked");
        LogCapture log(true);
        FbxNodesScene scene;
        const std::string path = TestDataDir() + "/fbx/skinned_box_74.fbx";
        Tessarine::Core::FileStream stream;
        ASSERT_TRUE(stream.Open(path, true, false));
        ASSERT_TRUE(scene.file.Open(path, stream, true));
        stream.Close();
        if (quit) Tessarine::Platform::RequestQuit(0);
        scene.file.ImportScene(&scene.handler);
        Tessarine::Platform::ClearQuitRequest();
        EXPECT_EQ(log.Contains("Quit requested: the layers of " + path + " stopped after 0 of 1 meshes."), quit);
        EXPECT_EQ(log.Contains("Quit requested: the nodes of " + path + " stopped after 0 of "), quit);
        ASSERT_NE(scene.file.GetObject(), nullptr);
        EXPECT_EQ(scene.file.GetObject()->m_layers.size(), quit ? 0u : 1u);
        EXPECT_EQ(scene.file.GetNodes().empty(), quit);
    }
}

TEST(FBXSceneNodes, CamerasAndLightsLookWhereTheFilePointsThemAndTheirChildrenStay)
{
    namespace Core = Tessarine::Core;
    Core::Matrix44 turned; // 90 degrees about Y, then moved: x goes to -z
    turned.SetRows(0, 0, -1, 0, 0, 1, 0, 0, 1, 0, 0, 0, 100, 200, 300, 1);
    Core::Matrix44 childLocal;
    childLocal.SetRows(1, 0, 0, 0, 0, 0, 1, 0, 0, -1, 0, 0, 400, -100, 50, 1);
    const auto world = [](const SG::Node& node, const SG::Node* parent, int32_t frame) {
        Core::Matrix44 m = node.GetStoredTransformAt(0)->m_frames[frame];
        if (parent) m = m * parent->GetStoredTransformAt(0)->m_frames[frame];
        return m;
    };
    for (const bool camera : {true, false}) {
        SCOPED_TRACE(camera ? "camera" : "light");
        FBX::FBXNullNode root;
        FBX::FBXCameraNode cameraNode;
        FBX::FBXLightNode lightNode;
        FBX::FBXBaseNode& node = camera ? static_cast<FBX::FBXBaseNode&>(cameraNode) : lightNode;
        node.m_name = "Eye";
        FBX::FBXNullNode child;
        child.m_name = "Held";
        node.m_children.push_back(&child);
        root.m_children.push_back(&node);
        // Two frames: at rest, then turned and moved.
        node.m_takeTracks.push_back({0, {Core::Matrix44(), turned}});
        child.m_takeTracks.push_back({0, {childLocal, childLocal}});
        FbxNodesScene scene;
        scene.file.BuildNodes(root, &scene.file.GetRootNode(), &scene.handler);
        SG::Node* eye = scene.ByName("Eye");
        SG::Node* held = scene.ByName("Held");
        ASSERT_NE(eye, nullptr);
        ASSERT_NE(held, nullptr);
        for (int32_t frame = 0; frame < 2; ++frame) {
            SCOPED_TRACE(frame);
            const Core::Matrix44 file = frame == 0 ? Core::Matrix44() : turned;
            const Core::Matrix44 m = world(*eye, nullptr, frame);
            // The engine's look (row 2) is the file's +X (row 0) for a
            // camera, -Y (row 1) for a light; a camera's up stays +Y.
            for (int k = 0; k < 3; ++k) {
                EXPECT_NEAR(m.m[2][k], camera ? file.m[0][k] : -file.m[1][k], 1e-5f);
                if (camera) {
                    EXPECT_NEAR(m.m[1][k], file.m[1][k], 1e-5f);
                }
                EXPECT_NEAR(m.m[3][k], file.m[3][k] * 0.01f, 1e-4f);
            }
            // The child stands where the file puts it (translations at the
            // scene scale).
            const Core::Matrix44 expected = ScaledLocal(childLocal) * ScaledLocal(file);
            const Core::Matrix44 got = world(*held, eye, frame);
            for (int r = 0; r < 4; ++r)
                for (int c = 0; c < 3; ++c) EXPECT_NEAR(got.m[r][c], expected.m[r][c], 1e-4f) << r << " " << c;
        }
    }
}
