// Building a layer's run-time graph from its document links: children,
// inputs, ordering, cycles, reachable and needed nodes, the unparented
// order, groups and group instances, and when the root node rebuilds.

#include "GraphTestSupport.h"

#include "fxbase/application/UpdateContext.h"
#include "fxbase/effect/GroupNode.h"
#include "fxbase/effect/GroupNodeInstance.h"
#include "fxbase/effect/RenderGraphBuilder.h"
#include "scenegraph/HierarchyDepth.h"
#include "support/LogCapture.h"

#include <algorithm>

namespace GraphTest {
namespace {

constexpr int32_t kReachable = RenderGraphBuilder::kReachable;
constexpr int32_t kNeeded = RenderGraphBuilder::kNeeded;

bool HasChild(SG::BaseNode* parent, SG::BaseNode* child)
{
    return parent->HasChild(child);
}

bool Feeds(SG::BaseNode* reader, SG::BaseNode* source)
{
    SG::NodeInputList inputs;
    reader->GetNodeInputs(inputs);
    for (uint32_t i = 0; i < inputs.GetCount(); ++i)
        for (uint32_t k = 0; k < inputs[i]->GetNumLinks(); ++k)
            if (inputs[i]->GetLink(k).m_node == source) return true;
    return false;
}

int32_t IndexOf(const SG::Scene& scene, SG::BaseNode* node)
{
    for (int32_t i = 0; i < int32_t(scene.m_sceneNodes.GetCount()); ++i)
        if (scene.m_sceneNodes[i] == node) return i;
    return -1;
}

class RenderGraphTest : public LayerFixture {
protected:
    void SetUp() override
    {
        LayerFixture::SetUp();
        Instance::Register();
        m_root = AddRoot();
    }
    void Rebuild()
    {
        m_layer->RebuildNodeMaps(); // maps first; it rebuilds the graph too
        m_root->RebuildGraph();
    }
    SG::BaseNode* SceneRoot() { return m_root->GetScene().GetRoot(); }

    TestRootNode* m_root = nullptr;
};

TEST_F(RenderGraphTest, ChildLinksBecomeRuntimeChildrenInGraphOrder)
{
    SceneEffect* parent = Add(new SceneEffect(), 0, 0);
    SceneEffect* right = Add(new SceneEffect(), 50, 100);
    SceneEffect* left = Add(new SceneEffect(), 10, 100);
    SceneEffect* high = Add(new SceneEffect(), 500, 20);
    for (Node* child : std::initializer_list<Node*>{right, left, high}) parent->AddChildLink(child);
    m_root->AddChildLink(parent);
    Rebuild();
    SG::BaseNode* p = parent->Runtime();
    ASSERT_EQ(p->GetNumChildren(), 3u);
    EXPECT_EQ(p->GetChild(0), high->Runtime());
    EXPECT_EQ(p->GetChild(1), left->Runtime());
    EXPECT_EQ(p->GetChild(2), right->Runtime());
    EXPECT_TRUE(HasChild(SceneRoot(), p));
    // The editor cameras hang below the scene root too, first.
    EXPECT_EQ(SceneRoot()->GetChild(0), m_root->GetPerspectiveCameraPivot());
    EXPECT_TRUE(p->m_graphWord & kReachable);
    int32_t x = 0, y = 0;
    right->Runtime()->GetGraphPosition(x, y);
    EXPECT_EQ(x, 50);
    EXPECT_EQ(y, 100);
}

TEST_F(RenderGraphTest, CyclesOfChildLinksAreCutButTheDocumentKeepsThem)
{
    SceneEffect* a = Add(new SceneEffect(), 0, 0);
    SceneEffect* b = Add(new SceneEffect(), 0, 50);
    a->AddChildLink(a);
    a->AddChildLink(b);
    b->AddChildLink(a);
    m_root->AddChildLink(a);
    Rebuild();
    EXPECT_FALSE(HasChild(a->Runtime(), a->Runtime()));
    EXPECT_TRUE(HasChild(a->Runtime(), b->Runtime()));
    EXPECT_FALSE(HasChild(b->Runtime(), a->Runtime()));
    EXPECT_EQ(a->GetNumChildLinks(), 2);
    EXPECT_EQ(b->GetNumChildLinks(), 1);
}

// A chain of a hundred thousand child links is walked without recursion and
// cut below the deepest level the passes walk, with one record.
TEST(RenderGraphDepthTest, ChainsDeeperThanTheLimitAreCutWithARecord)
{
    constexpr int32_t kLimit = SG::kMaxHierarchyDepth;
    std::vector<SG::BaseNode> chain(100000);
    for (size_t i = 0; i + 1 < chain.size(); ++i) chain[i].AddChild(&chain[i + 1]);
    TessTest::LogCapture log(true);
    std::vector<SG::BaseNode*> path;
    RenderGraphBuilder::BreakCycles(&chain[0], path);
    EXPECT_TRUE(path.empty());
    EXPECT_EQ(chain[kLimit - 2].GetNumChildren(), 1u);
    EXPECT_EQ(chain[kLimit - 1].GetNumChildren(), 0u);
    EXPECT_EQ(chain[kLimit].GetNumParents(), 0u);
    EXPECT_EQ(chain[kLimit].GetNumChildren(), 1u); // the rest stays linked below it
    ASSERT_EQ(log.Count(1), 1u);
    EXPECT_TRUE(log.Contains("hierarchy deeper than " + std::to_string(kLimit) + " levels: 1 child link below it cut"));

    RenderGraphBuilder::MarkReachable(&chain[0]);
    int32_t reachable = 0;
    for (const SG::BaseNode& node : chain) reachable += (node.m_graphWord & kReachable) != 0;
    EXPECT_EQ(reachable, kLimit);
}

// A chain linked deepest first (as a document that lists children before
// their parents is linked) checks each link for a loop from the side that
// has nothing yet: 50,000 links go in at once, and a link that would close
// the chain into a loop is still refused.
TEST(RenderGraphDepthTest, ChainsLinkedDeepestFirstLinkAtOnce)
{
    std::vector<SG::BaseNode> chain(50000);
    for (size_t i = chain.size() - 1; i-- > 0;) chain[i].AddChild(&chain[i + 1]);
    bool linked = true;
    for (size_t i = 0; i + 1 < chain.size(); ++i) linked = linked && chain[i].HasChild(&chain[i + 1]);
    EXPECT_TRUE(linked);
    TessTest::LogCapture log(true);
    chain.back().AddChild(&chain[0]);
    EXPECT_FALSE(chain.back().HasChild(&chain[0]));
    EXPECT_TRUE(log.Contains("link refused: the child is this node or one of its ancestors"));
    chain[0].AddChild(&chain[2]); // a second way down is no loop
    EXPECT_TRUE(chain[0].HasChild(&chain[2]));
}

// A chain three times deeper than the graph keeps, written deepest first or
// parents first, its nodes in one row or in several: the root's walk cuts it at the deepest level, and the nodes
// below the cut become scene nodes top to bottom (nodes at one height as the
// pairwise exchange sort leaves them), each walked in that order and cut
// again at the deepest level below it. Worked out here one walk at a time,
// the way the builder has always done it; the cuts of those walks come in
// one record.
TEST_F(RenderGraphTest, ChainsBelowACutAreWalkedFromEachNodeInTurn)
{
    constexpr int32_t kLimit = SG::kMaxHierarchyDepth;
    const int32_t count = 3 * kLimit + 100;
    const std::pair<bool, int32_t> cases[] = {{true, 1}, {true, 5}, {false, 5}}; // deepest first?, rows
    for (const auto& [deepestFirst, rows] : cases) {
        SCOPED_TRACE(std::string(deepestFirst ? "deepest first" : "parents first") + " in " + std::to_string(rows) +
                     " rows");
        TearDown();
        SetUp();
        std::vector<SceneEffect*> chain(size_t(count), nullptr);
        auto top = [rows = rows](int32_t index) { return (index * 7) % rows; };
        for (int32_t k = 0; k < count; ++k) {
            const int32_t index = deepestFirst ? count - 1 - k : k;
            chain[size_t(index)] = Add(new SceneEffect(), 0, top(index));
        }
        for (int32_t i = 0; i + 1 < count; ++i) chain[size_t(i)]->AddChildLink(chain[size_t(i + 1)]);
        m_root->AddChildLink(chain[0]);
        TessTest::LogCapture log(true);
        Rebuild();

        // The expected links: below the scene root (level 1) the chain's
        // first node lies at level 2, so the root's walk cuts below node
        // kLimit - 2. The rest, in document order, sorted by their tops.
        std::vector<bool> linked(size_t(count), true); // linked[i]: node i still holds node i + 1
        linked[size_t(count - 1)] = false;
        linked[size_t(kLimit - 2)] = false;
        std::vector<int32_t> rest, tops;
        for (int32_t k = 0; k < count; ++k) {
            const int32_t index = deepestFirst ? count - 1 - k : k;
            if (index >= kLimit - 1) {
                rest.push_back(index);
                tops.push_back(top(index));
            }
        }
        std::vector<int32_t> order(rest.size());
        for (size_t i = 0; i < order.size(); ++i) order[i] = int32_t(i);
        for (size_t i = 0; i + 1 < order.size(); ++i)
            for (size_t j = i + 1; j < order.size(); ++j)
                if (tops[size_t(order[j])] < tops[size_t(order[i])]) std::swap(order[i], order[j]);
        int32_t cuts = 0;
        for (int32_t entry : order) {
            int32_t node = rest[size_t(entry)];
            for (int32_t level = 1; level < kLimit && linked[size_t(node)]; ++level) ++node;
            if (linked[size_t(node)]) {
                linked[size_t(node)] = false;
                ++cuts;
            }
        }
        for (int32_t i = 0; i + 1 < count; ++i)
            ASSERT_EQ(HasChild(chain[size_t(i)]->Runtime(), chain[size_t(i + 1)]->Runtime()), bool(linked[size_t(i)]))
                << "the link below node " << i;
        const SG::Scene& scene = m_root->GetScene();
        ASSERT_EQ(scene.m_sceneNodes.GetCount(), uint32_t(order.size()));
        for (size_t i = 0; i < order.size(); ++i)
            ASSERT_EQ(scene.m_sceneNodes[uint32_t(i)], chain[size_t(rest[size_t(order[i])])]->Runtime())
                << "scene node " << i;
        EXPECT_TRUE(log.Contains("hierarchy deeper than " + std::to_string(kLimit) + " levels: " +
                                 std::to_string(cuts) + " child links below it cut"))
            << cuts;
    }
}

TEST_F(RenderGraphTest, InputSourcesOutsideTheTreeAreNeededAndListedFirst)
{
    SceneEffect* reader = Add(new SceneEffect(), 0, 100);
    SceneEffect* source = Add(new SceneEffect(), 0, 300);   // feeds the reader, hangs nowhere
    SceneEffect* consumer = Add(new SceneEffect(), 0, 200); // unparented, reads the source
    SceneEffect* idle = Add(new SceneEffect(), 0, 400);     // inactive, feeds the reader
    idle->SetVisible(false);
    m_root->AddChildLink(reader);
    reader->AddInputLink(source, "Target Node");
    reader->AddInputLink(idle, "Target Node");
    consumer->AddInputLink(source, "Target Node");
    Rebuild();
    EXPECT_TRUE(Feeds(reader->Runtime(), source->Runtime()));
    EXPECT_TRUE(source->Runtime()->m_graphWord & kNeeded);
    EXPECT_FALSE(source->Runtime()->m_graphWord & kReachable);
    EXPECT_FALSE(idle->Runtime()->m_graphWord & kNeeded);
    const SG::Scene& scene = m_root->GetScene();
    const int32_t sourceIndex = IndexOf(scene, source->Runtime());
    const int32_t consumerIndex = IndexOf(scene, consumer->Runtime());
    ASSERT_GE(sourceIndex, 0);
    ASSERT_GE(consumerIndex, 0);
    EXPECT_LT(sourceIndex, consumerIndex); // sources before their readers, whatever the graph order
    EXPECT_EQ(IndexOf(scene, reader->Runtime()), -1);
}

TEST_F(RenderGraphTest, NeededNodesCarryTheMarkToParentsAndChildren)
{
    SceneEffect* exporter = Add(new SceneEffect(), 0, 0);
    SceneEffect* parent = Add(new SceneEffect(), 0, 100);
    SceneEffect* child = Add(new SceneEffect(), 0, 200);
    parent->SetVisible(false);
    parent->AddChildLink(exporter);
    exporter->AddChildLink(child);
    exporter->Output()->m_outputUsed = true;
    Rebuild();
    EXPECT_TRUE(exporter->Runtime()->m_graphWord & kNeeded);
    EXPECT_TRUE(parent->Runtime()->m_graphWord & kNeeded); // inactive, but a parent of a needed node
    EXPECT_TRUE(child->Runtime()->m_graphWord & kNeeded);
}

TEST_F(RenderGraphTest, GroupsLinkInnerNodesAcrossTheirBoundary)
{
    GroupNode* group = Add(new GroupNode(), 0, 0);
    SceneEffect* inner = Add(new SceneEffect(), 0, 50, group);
    inner->SetName("Box");
    SceneEffect* feeder = Add(new SceneEffect(), 0, 100);
    SceneEffect* outerParent = Add(new SceneEffect(), 0, 150);
    SceneEffect* instanceParent = Add(new SceneEffect(), 0, 200);
    SceneEffect* outerChild = Add(new SceneEffect(), 0, 250);
    group->AddInternalParentLink(inner->GetGuid(), "");
    group->AddInputLink(feeder, "Box::Target Node");
    const std::string id = group->AddConnector()->m_id;
    group->AddConnectorLink(id, outerParent, nullptr, "", true, true); // outer parent
    group->AddConnectorLink(id, inner, nullptr, "", false, false);     // inner child
    group->AddConnectorLink(id, inner, nullptr, "", true, false);      // inner parent
    group->AddConnectorLink(id, outerChild, nullptr, "", false, true); // outer child
    auto* instance = dynamic_cast<GroupNodeInstance*>(group->CreateInstance());
    ASSERT_NE(instance, nullptr);
    Add(instance, 300, 0);
    instance->AddConnectorLink(id, instanceParent, nullptr, "", true, true);
    Rebuild();
    EXPECT_TRUE(HasChild(group->GetTransformNode(), inner->Runtime()));
    EXPECT_TRUE(Feeds(inner->Runtime(), feeder->Runtime()));
    EXPECT_TRUE(HasChild(outerParent->Runtime(), inner->Runtime()));
    EXPECT_TRUE(HasChild(instanceParent->Runtime(), inner->Runtime()));
    EXPECT_TRUE(HasChild(inner->Runtime(), outerChild->Runtime()));
}

// A connector feeding an input that would read its own output (here an
// outer node reads the inner one that the connector feeds from the outer
// node) is dropped with one record; the other connections stay. The same
// link made while playing meets the same rebuild.
TEST_F(RenderGraphTest, ConnectorInputLinksThatCloseALoopAreDroppedWithARecord)
{
    GroupNode* group = Add(new GroupNode(), 0, 0);
    SceneEffect* inner = Add(new SceneEffect(), 0, 50, group);
    inner->SetName("Inner");
    SceneEffect* outer = Add(new SceneEffect(), 0, 100);
    outer->SetName("Outer");
    SceneEffect* reader = Add(new SceneEffect(), 0, 150);
    const std::string id = group->AddConnector()->m_id;
    group->AddConnectorLink(id, outer, nullptr, "", true, true);              // outer parent
    group->AddConnectorLink(id, inner, nullptr, "", true, false);             // inner parent
    group->AddConnectorInputLink(id, reader, nullptr, "Target Node", true);   // outer input: no loop
    Rebuild();
    EXPECT_TRUE(Feeds(reader->Runtime(), inner->Runtime()));

    TessTest::LogCapture log(true);
    outer->AddInputLink(inner, "Target Node");
    group->AddConnectorInputLink(id, inner, nullptr, "Target Node", false);   // inner input: closes the loop
    Rebuild();
    Rebuild();
    EXPECT_TRUE(Feeds(outer->Runtime(), inner->Runtime()));
    EXPECT_FALSE(Feeds(inner->Runtime(), outer->Runtime()));
    EXPECT_TRUE(Feeds(reader->Runtime(), inner->Runtime()));
    EXPECT_TRUE(group->FindConnector(id)->m_innerInputs.empty());
    EXPECT_EQ(group->FindConnector(id)->m_outerInputs.size(), 1u);
    EXPECT_EQ(log.Count(1), 1u);
    EXPECT_TRUE(log.Contains("group \"" + group->GetName() + "\": connector link from \"Outer\" to input \"Target "
                             "Node\" of \"Inner\" dropped: it closes a loop of input links"));
}

TEST_F(RenderGraphTest, OnlyTheFirstSubNodeRecordHangsBelowItsNode)
{
    SceneEffect* node = Add(new SceneEffect(), 100, 100);
    SceneEffect* target = Add(new SceneEffect(), 0, 0);
    std::vector<SG::Node*> parts;
    for (int i = 0; i < 2; ++i) {
        auto* record = new Node::ChildNode();
        record->m_uid = "P" + std::to_string(i);
        record->m_rect = {5, 6, 10, 10};
        auto* part = new SG::Node();
        parts.push_back(part);
        record->m_lightwaveNode = new RuntimeNodeBinding(part);
        node->AddChildNode(record);
    }
    node->GetChildNode(1)->m_childLinks.push_back({target->GetGuid(), ""});
    node->RebuildChildNodeMaps();
    Rebuild();
    EXPECT_TRUE(HasChild(node->Runtime(), parts[0]));
    EXPECT_FALSE(HasChild(node->Runtime(), parts[1]));
    EXPECT_TRUE(HasChild(parts[1], target->Runtime()));
    int32_t x = 0, y = 0;
    parts[1]->GetGraphPosition(x, y);
    EXPECT_EQ(x, 105);
    EXPECT_EQ(y, 106);
    node->ClearChildNodes();
    for (SG::Node* part : parts) delete part;
}

TEST_F(RenderGraphTest, WithoutARuntimeSceneNothingIsRelinked)
{
    auto* sceneless = Add(new BaseRootNode());
    SceneEffect* a = Add(new SceneEffect());
    SceneEffect* b = Add(new SceneEffect());
    a->Runtime()->AddChild(b->Runtime());
    sceneless->RebuildGraph();
    EXPECT_TRUE(HasChild(a->Runtime(), b->Runtime()));
}

TEST_F(RenderGraphTest, TheRootRebuildsOnItsFirstThreeFramesAndOnRequest)
{
    Rebuild();
    const int32_t before = m_root->GetNumRebuilds();
    const int32_t scenesBefore = m_root->m_rootScene.m_rebuilds;
    FrameRenderInfo info;
    for (int frame = 0; frame < 5; ++frame) {
        m_root->Render(info);
        m_root->PostRender(info);
    }
    EXPECT_EQ(m_root->GetNumRebuilds() - before, 3);
    EXPECT_EQ(m_root->m_rootScene.m_rebuilds - scenesBefore, 3);
    m_root->RequestRebuild();
    m_root->Render(info);
    EXPECT_EQ(m_root->GetNumRebuilds() - before, 4);
}

} // namespace
} // namespace GraphTest
