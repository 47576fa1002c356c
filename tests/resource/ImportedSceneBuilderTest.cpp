// The one builder of imported scenes: the mesh settings in which the two
// scene libraries differ (corner order and normals under Flip Z, which
// weights count, where weight lists go), node trees of any depth made and
// freed without recursion, and effector values taken from effectors only.

#include "RecordingHandler.h"

#include "c4d/Nodes.h"
#include "importscene/SceneNode.h"
#include "resource/C4DFile.h"
#include "resource/ImportedSceneBuilder.h"
#include "resource/ObjectLoadTemporaryBuffers.h"
#include "resource/ObjectLoaderElements.h"
#include "scenegraph/cameras/CameraNode.h"
#include "support/SmallStack.h"

#include <gtest/gtest.h>

#include <deque>
#include <memory>
#include <vector>

using namespace TessTest;
namespace Plain = Tessarine::ImportedScene;
namespace SG = Tessarine::Scenegraph;
namespace C4D = Tessarine::TessarineC4D;

namespace {

// A quad (0, 1, 2, 3) in z = 1 with stored normals (0, 0, 1), two clusters.
Plain::Mesh BuilderQuad()
{
    Plain::Mesh mesh;
    mesh.name = "Quad";
    mesh.pointCount = 4;
    mesh.polygonCount = 1;
    mesh.cornerCount = 4;
    mesh.points = {0, 0, 1, 1, 0, 1, 1, 1, 1, 0, 1, 1};
    mesh.polygonSizes = {4};
    mesh.cornerIndices = {0, 1, 2, 3};
    mesh.normals = {0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 1};
    Plain::SkinCluster& a = mesh.clusters.emplace_back();
    a.name = "A";
    a.indices = {0, 1};
    a.weights = {0.5f, -0.25f};
    Plain::SkinCluster& b = mesh.clusters.emplace_back();
    b.name = "B";
    b.indices = {0};
    b.weights = {0.5f};
    return mesh;
}

struct BuilderRun {
    RecordingHandler* handler = new RecordingHandler();
    Object* object = new Object();
    TestLayer* layer = new TestLayer(object);
    ObjectLoadTemporaryBuffers* scratch = ObjectLoadTemporaryBuffers::Acquire();
    std::vector<LoadPoint> points;
    std::deque<BoneRecord> bones;
    std::unique_ptr<PolygonList> list;
    BuilderRun() { scratch->Reset(); }
    ~BuilderRun()
    {
        list.reset();
        delete layer;
        object->Release();
        scratch->Release();
        handler->Release();
    }
    void Run(const Plain::Mesh& mesh, bool flipZ)
    {
        ImportedSceneBuilder::BuildPoints(points, mesh, 1.0f, flipZ, bones, "test");
        list = std::make_unique<PolygonList>(1, 4);
        ImportedSceneBuilder::BuildPolygons(layer, *list, mesh, 0, points.data(), false, false, flipZ, "test");
    }
};

// A node of a bridge-like tree.
struct BuilderBridgeNode {
    int id = 0;
    std::vector<BuilderBridgeNode*> children;
    const std::vector<BuilderBridgeNode*>& GetChildren() const { return children; }
};

} // namespace

TEST(ImportedSceneBuilder, MeshSettingsDecideCornerOrderNormalsAndWeights)
{
    const struct {
        const char* what;
        bool mirror;
        bool flipZ;
        bool positiveOnly;
        bool everyPoint;
        std::vector<int32_t> corners;
        float normalZ;
        int32_t point1Weights;
        bool point3HasList;
    } cases[] = {
        {"as stored", true, false, true, true, {0, 1, 2, 3}, 1.0f, 0, true},
        {"mirrored under Flip Z", true, true, true, true, {3, 2, 1, 0}, -1.0f, 0, true},
        {"kept under Flip Z", false, true, true, true, {0, 1, 2, 3}, 1.0f, 0, true},
        {"every weight but zero, lists where weighed", false, false, false, false, {0, 1, 2, 3}, 1.0f, 1, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Plain::Mesh mesh = BuilderQuad();
        mesh.settings.mirrorUnderFlipZ = c.mirror;
        mesh.settings.positiveWeightsOnly = c.positiveOnly;
        mesh.settings.weightListOnEveryPoint = c.everyPoint;
        BuilderRun run;
        run.Run(mesh, c.flipZ);
        ASSERT_EQ(run.list->m_numPolygons, 1u);
        const LoadPolygon& polygon = run.list->m_polygons.at(0);
        EXPECT_EQ(std::vector<int32_t>(polygon.m_pointIndices, polygon.m_pointIndices + polygon.m_numVertices),
                  c.corners);
        ASSERT_NE(run.points[0].m_corners, nullptr);
        EXPECT_FLOAT_EQ(run.points[0].m_corners->m_normal[2], c.normalZ);
        // Point 0 is weighed by both bones, point 1 by a negative weight.
        ASSERT_NE(run.points[0].m_weights, nullptr);
        EXPECT_EQ(run.points[0].m_weights->m_count, 2);
        EXPECT_EQ(run.points[0].m_weights->m_entries[1].m_map->m_name, "B");
        const int32_t point1 = run.points[1].m_weights ? run.points[1].m_weights->m_count : 0;
        EXPECT_EQ(point1, c.point1Weights);
        EXPECT_EQ(run.points[3].m_weights != nullptr, c.point3HasList);
    }
}

TEST(ImportedSceneBuilder, NodeTreesOfAnyDepthAreMadeInTheBridgesOrder)
{
    // Children keep their order below each parent.
    BuilderBridgeNode leaves[4];
    for (int i = 0; i < 4; ++i) leaves[i].id = i + 1;
    BuilderBridgeNode root;
    root.children = {&leaves[0], nullptr, &leaves[1]};
    leaves[0].children = {&leaves[2], &leaves[3]};
    const auto fill = [](const BuilderBridgeNode& node, Plain::Node& plain) { plain.name = std::to_string(node.id); };
    const Plain::NodeTree tree = Plain::NodeTree::FromBridge(root, fill);
    ASSERT_EQ(tree.nodes.size(), 5u);
    const auto names = [&](const Plain::Node& node) {
        std::vector<std::string> out;
        for (const int32_t child : node.children) out.push_back(tree.nodes.at(size_t(child)).name);
        return out;
    };
    EXPECT_EQ(names(tree.Root()), (std::vector<std::string>{"1", "2"}));
    EXPECT_EQ(names(tree.nodes.at(size_t(tree.Root().children[0]))), (std::vector<std::string>{"3", "4"}));

    // A chain deeper than a recursive walk on a 256 KiB stack allows, made
    // and freed on one.
    constexpr int kDepth = 20000;
    std::vector<BuilderBridgeNode> chain(kDepth);
    for (int i = 0; i + 1 < kDepth; ++i) chain[size_t(i)].children = {&chain[size_t(i) + 1]};
    size_t made = 0;
    RunOnSmallStack([&] { made = Plain::NodeTree::FromBridge(chain[0], fill).nodes.size(); });
    EXPECT_EQ(made, size_t(kDepth));
}

namespace {
// Calls every node an effector, and counts the values it is handed.
class BuilderEagerHandler : public RecordingHandler {
public:
    SG::Node* CreateSceneNode(uint32_t typeId) override
    {
        if (typeId == SG::CameraNode::kTypeId) return new SG::CameraNode();
        return new SG::Node();
    }
    bool IsSceneEffectorNode(const SG::Node*) const override { return true; }
    void SetSceneEffectorValues(SG::Node* node, const SceneEffectorValues& values) override
    {
        m_handed.emplace_back(node->GetName(), values.m_position[0]);
    }
    std::vector<std::pair<std::string, float>> m_handed;
};
} // namespace

// Effector values come from the scene's effectors only, whatever else the
// handler takes for one.
TEST(ImportedSceneBuilder, OnlyEffectorsHandTheirValues)
{
    C4D::NullNode root;
    C4D::NullNode group;
    group.m_objectName = "Group";
    C4D::CameraNode camera;
    camera.m_objectName = "Camera";
    C4D::PlainEffectorNode effector;
    effector.m_objectName = "Push";
    effector.m_position = {200.0f, 0.0f, 0.0f};
    root.m_children = {&group, &camera, &effector};
    BuilderEagerHandler& handler = *new BuilderEagerHandler();
    handler.m_properties.m_sceneScale = 0.5f;
    {
        C4DFile file;
        file.BuildNodes(root, &file.GetRootNode(), &handler);
        EXPECT_EQ(file.GetNodes().size(), 3u);
    }
    EXPECT_EQ(handler.m_handed, (std::vector<std::pair<std::string, float>>{{"Push", 100.0f}}));
    handler.Release();
}
