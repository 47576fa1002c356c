#include "SceneGraphTestSupport.h"
#include "scenegraph/ChildWalkPool.h"
#include "scenegraph/devices/AudioNode.h"
#include "scenegraph/devices/BaseGraphSourceNode.h"
#include "scenegraph/shading/ExposedResource.h"
#include "scenegraph/lights/LightNode.h"
#include "scenegraph/HierarchyDepth.h"
#include "scenegraph/SceneTraversal.h"
#include "support/LogCapture.h"

#include <cstring>
#include <memory>
#include <vector>

using namespace SgTest;

namespace {

// Counts its renders and records the times it saw.
class ProbeNode : public BaseNode {
public:
    void Render(RenderContext* context, BaseRenderManager*) override
    {
        ++m_renders;
        m_times.push_back(context->m_time);
    }
    void RenderInstance(RenderContext* context, BaseRenderManager*) override
    {
        m_instanceWorlds.push_back(context->m_world);
    }
    void ReleaseFrameResources() override { ++m_releases; }
    bool ChildrenInheritTimeRange() override { return m_childrenInherit; }

    int m_renders = 0;
    int m_releases = 0;
    bool m_childrenInherit = true;
    std::vector<float> m_times;
    std::vector<Core::Matrix44> m_instanceWorlds;
};

// Shifts the time its children see by a fixed offset.
class TimeShiftNode : public ProbeNode {
public:
    TimeShiftNode() { m_remapsChildTime = 1; }
    void RemapTime(RenderContext* context, float, float) override { context->m_time += 100.0f; }
};

struct VisitRecord {
    BaseNode* node;
    BaseNode* parent;
    int32_t time;
};

class RecordingTraversal : public SceneTraversal {
public:
    void Visit(BaseNode* node, BaseNode* parent, int32_t time) override { m_visits.push_back({node, parent, time}); }
    std::vector<VisitRecord> m_visits;
};

// Counts the updates it receives.
class CountingResource : public ExposedResource {
public:
    CountingResource() : ExposedResource("Texture") {}
    void Update(float) override { ++m_updates; }
    int m_updates = 0;
};

// Offers many inputs named "In" (the last one "Last") and many exposed
// resources: more than the lists that collect them once held.
class ManyInputsNode : public BaseNode {
public:
    ManyInputsNode(uint32_t inputs, uint32_t resources) : m_resources(resources)
    {
        for (uint32_t i = 0; i < inputs; ++i)
            m_inputs.push_back(std::make_unique<Core::NodeInput>(i + 1 == inputs ? "Last" : "In", 4));
    }
    int32_t GetNodeInputs(NodeInputList& out) override
    {
        for (const auto& input : m_inputs)
            out.PushBack(input.get());
        return int32_t(m_inputs.size());
    }
    int32_t GetExposedResources(ExposedResourceList& out) override
    {
        for (CountingResource& resource : m_resources)
            out.PushBack(&resource);
        return int32_t(m_resources.size());
    }

    std::vector<std::unique_ptr<Core::NodeInput>> m_inputs;
    std::vector<CountingResource> m_resources;
};

} // namespace

TEST(SceneGraphNodeTest, TypeIdsAndKinds)
{
    BaseNode base;
    Node node;
    TestCamera camera;
    LightNode light;
    ValueModifier modifier;
    AudioNode audio;
    BaseGraphSourceNode source;
    const struct {
        Core::BaseNode* node;
        uint32_t id;
    } ids[] = {{&base, 1}, {&node, 3}, {&camera, 15}, {&light, 87}, {&modifier, 13}, {&audio, 1933}, {&source, 1997}};
    for (const auto& c : ids) {
        EXPECT_EQ(c.node->GetTypeId(), c.id);
        EXPECT_TRUE(c.node->IsKindOf(1));
        EXPECT_TRUE(c.node->IsKindOf(c.id));
    }
    EXPECT_TRUE(camera.IsKindOf(3));
    EXPECT_TRUE(light.IsKindOf(29));
    EXPECT_FALSE(light.IsKindOf(5));
    EXPECT_FALSE(modifier.IsKindOf(3));
    EXPECT_FALSE(base.IsKindOf(3));
    EXPECT_FALSE(node.IsKindOf(0)); // no division by zero
    EXPECT_TRUE(light.IsLight());
    EXPECT_FALSE(node.IsLight());
}

TEST(SceneGraphNodeTest, LinkingKeepsBothSidesAndRefusesCycles)
{
    TessTest::LogCapture log(true);
    BaseNode a, b, c;
    a.AddChild(&b);
    a.AddChild(&b);
    b.AddChild(&c);
    EXPECT_EQ(a.GetNumChildren(), 1u);
    EXPECT_EQ(b.GetNumParents(), 1u);
    EXPECT_TRUE(c.HasParent(&b));

    // A link that would close a loop is refused with a record.
    c.AddChild(&a);
    a.AddChild(&a);
    EXPECT_EQ(c.GetNumChildren(), 0u);
    EXPECT_EQ(a.GetNumChildren(), 1u);
    EXPECT_EQ(log.Count(2), 2u);

    a.RemoveChild(&b);
    EXPECT_FALSE(a.HasChild(&b));
    EXPECT_FALSE(b.HasParent(&a));

    // Many children grow past the inline room and keep their order.
    std::vector<BaseNode> many(40);
    for (auto& n : many)
        a.AddChild(&n);
    ASSERT_EQ(a.GetNumChildren(), 40u);
    for (uint32_t i = 0; i < 40; ++i)
        EXPECT_EQ(a.GetChild(i), &many[i]);
}

TEST(SceneGraphNodeTest, ChildrenSortTopToBottomThenLeftToRight)
{
    BaseNode parent, n1, n2, n3, n4;
    n1.SetGraphPosition(50, 10);
    n2.SetGraphPosition(0, 30);
    n3.SetGraphPosition(-20, 10);
    n4.SetGraphPosition(0, -5);
    for (BaseNode* n : {&n1, &n2, &n3, &n4})
        parent.AddChild(n);
    parent.SortChildrenByGraphPosition();
    EXPECT_EQ(parent.GetChild(0), &n4);
    EXPECT_EQ(parent.GetChild(1), &n3);
    EXPECT_EQ(parent.GetChild(2), &n1);
    EXPECT_EQ(parent.GetChild(3), &n2);
}

// Hundreds of children or input links, on a small grid so that many share a
// place: the same order as the pairwise exchange sort that short lists
// still use (equal places do not keep their first order).
TEST(SceneGraphNodeTest, ManyChildrenAndLinksSortAsTheExchangeSortDoes)
{
    constexpr uint32_t kCount = 300;
    std::vector<BaseNode> nodes(kCount);
    for (uint32_t i = 0; i < kCount; ++i)
        nodes[i].SetGraphPosition(int32_t((i * 11) % 3) * 40, int32_t((i * 7) % 5) * 30);
    std::vector<BaseNode*> expected;
    for (BaseNode& node : nodes)
        expected.push_back(&node);
    for (size_t i = 0; i + 1 < expected.size(); ++i)
        for (size_t j = i + 1; j < expected.size(); ++j)
            if (expected[j]->IsBeforeInGraph(*expected[i]))
                std::swap(expected[i], expected[j]);

    BaseNode parent;
    Core::NodeInput input("In", 0);
    for (BaseNode& node : nodes) {
        parent.AddChild(&node);
        input.AddLink(&node);
    }
    parent.SortChildrenByGraphPosition();
    input.SortLinks();
    ASSERT_EQ(parent.GetNumChildren(), kCount);
    ASSERT_EQ(input.GetNumLinks(), kCount);
    for (uint32_t i = 0; i < kCount; ++i) {
        ASSERT_EQ(parent.GetChild(i), expected[i]) << "child " << i;
        ASSERT_EQ(input.GetLink(i).m_node, expected[i]) << "link " << i;
    }
}

TEST(SceneGraphNodeTest, NodeUnderTwoParentsRendersOncePerPath)
{
    Node root, left, right;
    ProbeNode shared;
    for (Core::BaseNode* n : std::initializer_list<Core::BaseNode*>{&root, &left, &right, &shared})
        Always(*n);
    left.GetTransformEnvelope(Node::kPositionX)->SetDefault(-5.0f);
    right.GetTransformEnvelope(Node::kPositionX)->SetDefault(7.0f);
    root.AddChild(&left);
    root.AddChild(&right);
    left.AddChild(&shared);
    right.AddChild(&shared);
    Prepare(root);
    EXPECT_EQ(shared.m_instanceCount, 2);
    EXPECT_EQ(shared.GetNumInstances(), 2u);

    RenderContext context;
    ManagerRef manager;
    RunFrame(root, context, manager, 1.0f);
    EXPECT_EQ(shared.m_renders, 2);
    ASSERT_EQ(shared.GetNumPathIndices(), 2u);
    EXPECT_EQ(shared.GetInstance(0).valid, 1);
    EXPECT_EQ(shared.GetInstance(1).valid, 1);
    EXPECT_FLOAT_EQ(shared.GetInstance(0).world.m[3][0], -5.0f);
    EXPECT_FLOAT_EQ(shared.GetInstance(1).world.m[3][0], 7.0f);

    // The registry holds both paths: root, parent, node (the root's link
    // shared, the parent's level recorded anew for the second).
    const TransformPathEntry& entry = context.m_transformPaths.GetEntry(shared.GetPathIndex(1));
    ASSERT_EQ(entry.length, 3);
    EXPECT_EQ(context.m_transformPaths.GetPath(shared.GetPathIndex(0)),
              (std::vector<BaseNode*>{&root, &left, &shared}));
    EXPECT_EQ(context.m_transformPaths.GetPath(shared.GetPathIndex(1)),
              (std::vector<BaseNode*>{&root, &right, &shared}));
    EXPECT_EQ(context.m_transformPaths.GetPath(left.GetPathIndex(0)), (std::vector<BaseNode*>{&root, &left}));

    // Instances draw with their own matrices; the context is restored.
    context.m_world.SetTranslation(1, 2, 3);
    const Core::Matrix44 before = context.m_world;
    shared.RenderInstances(&context, manager.get());
    ASSERT_EQ(shared.m_instanceWorlds.size(), 2u);
    EXPECT_FLOAT_EQ(shared.m_instanceWorlds[0].m[3][0], -5.0f);
    EXPECT_FLOAT_EQ(shared.m_instanceWorlds[1].m[3][0], 7.0f);
    ExpectMatrixNear(context.m_world, before, 0.0f);

    // Next frame: the records carry the previous matrices.
    RunFrame(root, context, manager, 1.1f);
    EXPECT_EQ(shared.GetInstance(0).previousValid, 1);
    EXPECT_FLOAT_EQ(shared.GetInstance(1).previousWorld.m[3][0], 7.0f);
}

TEST(SceneGraphNodeTest, ExtraPathWithoutRecordIsWarnedAndStillRegistered)
{
    TessTest::LogCapture log(true);
    BaseNode root;
    ProbeNode late;
    Always(root);
    Always(late);
    Prepare(root);
    root.AddChild(&late); // linked after the last Initialise: no record
    RenderContext context;
    ManagerRef manager;
    RunFrame(root, context, manager, 0.5f);
    EXPECT_EQ(late.m_renders, 1);
    EXPECT_EQ(late.GetNumPathIndices(), 1u);
    EXPECT_TRUE(log.Contains("Transform path error!"));
}

TEST(SceneGraphNodeTest, NullChildIsSkippedWithARecord)
{
    TessTest::LogCapture log(true);
    BaseNode root;
    ProbeNode after;
    Always(root);
    Always(after);
    root.m_children.PushBack(nullptr);
    root.AddChild(&after);
    Prepare(root);
    RenderContext context;
    ManagerRef manager;
    RunFrame(root, context, manager, 0.5f);
    EXPECT_EQ(after.m_renders, 1);
    ASSERT_GE(log.Records().size(), 3u); // UpdateTime, Update and RenderChildren
    EXPECT_EQ(log.Records()[0].condition, "node");
    EXPECT_EQ(log.Records()[0].file, "BaseNode");
}

TEST(SceneGraphNodeTest, TimeRangesAndTimeRules)
{
    BaseNode root;
    ProbeNode early, late, hidden, owned, absolute;
    TimeShiftNode shifter;
    Always(root);
    Always(shifter);
    Always(absolute, 50, 1000000);
    early.m_startTime = 0;
    early.m_endTime = 100; // 0 to 1 s
    late.m_startTime = 200;
    late.m_endTime = 300;
    Always(hidden);
    hidden.SetEnabledRecursive(false);
    owned.m_startTime = 500; // out of range, but driven by an owner
    owned.m_endTime = 600;
    owned.m_timeOwner = &root;
    absolute.m_inheritTime = 0;
    for (BaseNode* n : std::initializer_list<BaseNode*>{&early, &late, &hidden, &owned, &shifter})
        root.AddChild(n);
    shifter.AddChild(&absolute);
    Prepare(root);

    RenderContext context;
    ManagerRef manager;
    RunFrame(root, context, manager, 0.5f);
    EXPECT_EQ(early.m_renders, 1);
    EXPECT_EQ(late.m_renders, 0);
    EXPECT_EQ(late.m_releases, 1); // out of range: frame resources returned
    EXPECT_EQ(hidden.m_renders, 0);
    EXPECT_EQ(owned.m_renders, 1);
    ASSERT_EQ(owned.m_times.size(), 1u);
    EXPECT_FLOAT_EQ(owned.m_times[0], 0.5f); // start + owner time, minus start
    ASSERT_EQ(absolute.m_times.size(), 1u);
    EXPECT_FLOAT_EQ(absolute.m_times[0], 0.0f); // absolute 0.5 s minus its start, despite the shift
    EXPECT_FLOAT_EQ(context.m_time, 0.5f);      // the context's times come back

    // A node whose start equals its end is never in range.
    ProbeNode empty;
    empty.m_startTime = empty.m_endTime = 10;
    EXPECT_FALSE(empty.IsInRangeAt(0.1f));

    // The draw-everything flag renders out-of-range nodes too.
    manager->m_renderOutOfRange = 1;
    RunFrame(root, context, manager, 0.5f);
    EXPECT_EQ(late.m_renders, 1);
}

TEST(SceneGraphNodeTest, ChildrenOfOutOfRangeNodes)
{
    BaseNode root;
    ProbeNode gate, child;
    Always(root);
    Always(child);
    gate.m_startTime = 500;
    gate.m_endTime = 600;
    root.AddChild(&gate);
    gate.AddChild(&child);
    Prepare(root);
    RenderContext context;
    ManagerRef manager;

    RunFrame(root, context, manager, 1.0f);
    EXPECT_EQ(child.m_renders, 0);

    gate.m_childrenInherit = false;
    RunFrame(root, context, manager, 1.0f);
    EXPECT_EQ(gate.m_renders, 0);
    EXPECT_EQ(child.m_renders, 1);
}

TEST(SceneGraphNodeTest, NegativeTimeIsClampedBeforeEnvelopes)
{
    BaseNode root;
    ProbeNode node;
    Always(root, -500, 1000);
    Always(node, -500, 1000);
    root.AddChild(&node);
    Prepare(root);
    RenderContext context;
    ManagerRef manager;
    RunFrame(root, context, manager, -2.0f);
    EXPECT_FLOAT_EQ(node.m_localTime, 5.0f); // time 0 minus start -5 s
}

TEST(SceneGraphNodeTest, VisitActiveNodesUsesInclusiveEnds)
{
    BaseNode root, inactive, below;
    ProbeNode point;
    Always(root);
    point.m_startTime = point.m_endTime = 250;
    Always(inactive);
    Always(below);
    inactive.m_active = 0;
    root.AddChild(&point);
    root.AddChild(&inactive);
    inactive.AddChild(&below);

    RecordingTraversal visitor;
    root.VisitActiveNodes(0, &visitor, nullptr, 250);
    ASSERT_EQ(visitor.m_visits.size(), 2u);
    EXPECT_EQ(visitor.m_visits[0].node, &root);
    EXPECT_EQ(visitor.m_visits[1].node, &point);
    EXPECT_EQ(visitor.m_visits[1].parent, &root);
    EXPECT_EQ(visitor.m_visits[1].time, 0);
}

TEST(SceneGraphNodeTest, FindAndBindByName)
{
    Node target;
    ValueModifier modifier;
    Node source;
    EXPECT_EQ(target.FindEnvelope("Position Y"), target.GetTransformEnvelope(Node::kPositionY));
    EXPECT_EQ(target.FindEnvelope("position y"), nullptr);
    EXPECT_EQ(target.FindNodeInput("Target Node"), &target.TargetNodeInput());
    EXPECT_EQ(target.FindNodeInput("Scale Z"), &target.GetTransformEnvelope(Node::kScaleZ)->Input());

    target.BindInputsByName(&modifier, "Position Y");
    target.BindInputsByName(&source, "Position Y");
    target.BindInputsByName(&source, "Target Node");
    const Core::NodeInput& input = target.GetTransformEnvelope(Node::kPositionY)->Input();
    ASSERT_EQ(input.GetNumLinks(), 2u);
    EXPECT_EQ(input.GetLink(0).m_envelope, nullptr); // a modifier links alone
    EXPECT_EQ(input.GetLink(1).m_envelope, source.GetTransformEnvelope(Node::kPositionY));
    EXPECT_EQ(target.TargetNodeInput().GetNumLinks(), 1u);

    EXPECT_EQ(target.ClearInputLinks(), 12);
    EXPECT_EQ(input.GetNumLinks(), 0u);

    // Of the envelopes' inputs only those named were made: walks that
    // follow links list them beside the node's own, and no other.
    for (int32_t i = 0; i < Node::kNumChannels; ++i)
        EXPECT_EQ(target.GetTransformEnvelope(i)->FindInput() != nullptr,
                  i == Node::kPositionY || i == Node::kScaleZ)
                << target.GetTransformEnvelope(i)->GetName();
    NodeInputList linkable;
    EXPECT_EQ(target.GetLinkableInputs(linkable), 5);
    EXPECT_EQ(linkable[3], &target.GetTransformEnvelope(Node::kPositionY)->Input());
    NodeInputList all;
    EXPECT_EQ(target.GetNodeInputs(all), 12);
    EXPECT_EQ(all[3], &target.GetTransformEnvelope(0)->Input());
    // A name no input has makes none: a new node lists its modifiers'
    // input alone; its override and target inputs come with the first
    // asked for by name, and a link made late reaches the walk's word.
    Node fresh;
    EXPECT_EQ(fresh.FindNodeInput("Position W"), nullptr);
    fresh.BindInputsByName(&source, "Position W");
    NodeInputList none;
    EXPECT_EQ(fresh.GetLinkableInputs(none), 1);
    EXPECT_EQ(fresh.FindTargetNodeInput(), nullptr);
    fresh.BindInputsByName(&source, "Local Transform Override");
    EXPECT_EQ(fresh.m_linkedInputs, Node::kLinkedOverride);
    EXPECT_EQ(fresh.LocalTransformOverride().GetNode(0), &source);
    ASSERT_NE(fresh.FindTargetNodeInput(), nullptr);
    EXPECT_EQ(fresh.FindTargetNodeInput()->GetFlag(), 0u);
    NodeInputList made;
    EXPECT_EQ(fresh.GetLinkableInputs(made), 3);
    EXPECT_EQ(made[1], &fresh.TargetNodeInput());
    EXPECT_EQ(made[2], &fresh.LocalTransformOverride());
}

TEST(SceneGraphNodeTest, EvaluateNodeFromRootBringsADeepNodeUpToDate)
{
    Node root, a, b;
    for (Node* n : {&root, &a, &b})
        Always(*n);
    root.AddChild(&a);
    a.AddChild(&b);
    a.GetTransformEnvelope(Node::kPositionY)->SetTrack(LinearTrack({{0.0f, 0.0f}, {10.0f, 10.0f}}), 0);
    b.GetTransformEnvelope(Node::kPositionX)->SetDefault(1.0f);
    Prepare(root);
    RenderContext context;
    context.m_time = context.m_absoluteTime = 4.0f;
    BaseNode::EvaluateNodeFromRoot(&root, &b, &context);
    EXPECT_NEAR(b.m_worldMatrix.m[3][0], 1.0f, 1e-5f);
    EXPECT_NEAR(b.m_worldMatrix.m[3][1], 4.0f, 1e-5f);
    EXPECT_FLOAT_EQ(context.m_time, 4.0f);

    // Sampling at another time; nodes that follow each other do not
    // sample each other without end.
    a.m_positionSource = &b;
    b.m_positionSource = &a;
    BaseNode::EvaluateNodeAtTime(&context, &root, 7.0f, &b);
    EXPECT_NEAR(b.m_worldMatrix.m[3][1], 7.0f, 1e-4f);

    // A long chain of dependencies is cut with a record.
    TessTest::LogCapture log(true);
    std::vector<Node> chain(40);
    for (size_t i = 0; i < chain.size(); ++i) {
        Always(chain[i]);
        root.AddChild(&chain[i]);
        if (i > 0)
            chain[i].m_goalNode = &chain[i - 1];
    }
    BaseNode::EvaluateNodeAtTime(&context, &root, 7.0f, &chain.back());
    EXPECT_TRUE(log.Contains("nested too deeply"));
}

// The ways a hierarchy is linked: a chain from the top down or from the
// bottom up, and a wide parent whose children get their own child after
// (or before) they are linked to it. `nodes` holds 2 x count nodes.
enum class LinkShape { kChainTopDown, kChainBottomUp, kWideThenGrandchildren, kGrandchildrenThenWide };

void LinkInShape(LinkShape shape, std::vector<BaseNode>& nodes)
{
    const size_t n = nodes.size();
    switch (shape) {
    case LinkShape::kChainTopDown:
        for (size_t i = 0; i + 1 < n; ++i) nodes[i].AddChild(&nodes[i + 1]);
        break;
    case LinkShape::kChainBottomUp:
        for (size_t i = n - 1; i > 0; --i) nodes[i - 1].AddChild(&nodes[i]);
        break;
    case LinkShape::kWideThenGrandchildren:
        for (size_t i = 1; i < n / 2; ++i) nodes[0].AddChild(&nodes[i]);
        for (size_t i = 1; i < n / 2; ++i) nodes[i].AddChild(&nodes[n / 2 + i]);
        break;
    case LinkShape::kGrandchildrenThenWide:
        for (size_t i = 1; i < n / 2; ++i) nodes[i].AddChild(&nodes[n / 2 + i]);
        for (size_t i = 1; i < n / 2; ++i) nodes[0].AddChild(&nodes[i]);
        break;
    }
}

// Whatever order a hierarchy is linked in, a link back up is refused: to
// the node itself, its parent, the top of a long chain, a node reached
// through a second parent; links across and below are kept.
TEST(SceneGraphNodeTest, EveryLinkThatClosesALoopIsRefused)
{
    TessTest::LogCapture log(true);
    for (LinkShape shape : {LinkShape::kChainTopDown, LinkShape::kChainBottomUp, LinkShape::kWideThenGrandchildren,
                            LinkShape::kGrandchildrenThenWide}) {
        SCOPED_TRACE(int(shape));
        std::vector<BaseNode> nodes(400);
        LinkInShape(shape, nodes);
        const bool chain = shape == LinkShape::kChainTopDown || shape == LinkShape::kChainBottomUp;
        BaseNode& top = nodes[0];
        BaseNode& bottom = chain ? nodes.back() : nodes[200 + 7];
        BaseNode& middle = chain ? nodes[150] : nodes[7];
        ASSERT_TRUE(BaseNode::IsBelowOrSelf(&bottom, &top));
        struct Link {
            BaseNode* parent;
            BaseNode* child;
        };
        for (const Link& loop : {Link{&top, &top}, Link{&bottom, &bottom}, Link{&bottom, &top}, Link{&bottom, &middle},
                                 Link{&middle, &top}, Link{chain ? &nodes[1] : &nodes[200 + 1], &top}}) {
            const uint32_t children = loop.parent->GetNumChildren();
            log.Clear();
            loop.parent->AddChild(loop.child);
            EXPECT_EQ(loop.parent->GetNumChildren(), children);
            EXPECT_TRUE(log.Contains("link refused"));
        }
        // A second parent below the top: a loop through it is refused too.
        BaseNode side;
        middle.AddChild(&side);
        side.AddChild(&bottom);
        EXPECT_TRUE(bottom.HasParent(&side));
        bottom.AddChild(&side);
        side.AddChild(&middle);
        EXPECT_EQ(bottom.GetNumChildren(), 0u);
        EXPECT_EQ(side.GetNumChildren(), 1u);
        // Below, and across to a node that is no ancestor: kept; back up
        // from there through the second parent: refused.
        BaseNode stray, across;
        bottom.AddChild(&stray);
        stray.AddChild(&across);
        nodes[1].AddChild(&across);
        EXPECT_TRUE(bottom.HasChild(&stray));
        EXPECT_TRUE(nodes[1].HasChild(&across));
        across.AddChild(&side);
        EXPECT_EQ(across.GetNumChildren(), 0u);
    }
}

// The loop checks of linking cost a few steps a link in every shape: four
// times the nodes look at most 4.5 times the links.
TEST(SceneGraphNodeTest, LinkingAHierarchyChecksLoopsInLinearWork)
{
    for (LinkShape shape : {LinkShape::kChainTopDown, LinkShape::kChainBottomUp, LinkShape::kWideThenGrandchildren,
                            LinkShape::kGrandchildrenThenWide}) {
        SCOPED_TRACE(int(shape));
        uint64_t steps[2] = {};
        for (int k = 0; k < 2; ++k) {
            std::vector<BaseNode> nodes(k ? 8000 : 2000);
            const uint64_t before = BaseNode::GetBelowOrSelfSteps();
            LinkInShape(shape, nodes);
            steps[k] = BaseNode::GetBelowOrSelfSteps() - before;
        }
        EXPECT_LE(double(steps[1]), 4.5 * double(steps[0]));
    }
}

// The walks along a node's ancestors take no stack per level: a chain of a
// hundred thousand parents is linked, checked for a loop and searched.
TEST(SceneGraphNodeTest, AHundredThousandLevelsAreWalkedWithoutRecursion)
{
    constexpr size_t kLevels = 100000;
    std::vector<BaseNode> chain(kLevels);
    for (size_t i = 0; i + 1 < kLevels; ++i)
        chain[i].AddChild(&chain[i + 1]);
    BaseNode& top = chain.front();
    BaseNode& bottom = chain.back();

    TessTest::LogCapture log(true);
    bottom.AddChild(&top); // the top is an ancestor: refused
    EXPECT_EQ(bottom.GetNumChildren(), 0u);
    EXPECT_TRUE(log.Contains("link refused"));

    NodeList path;
    ASSERT_TRUE(BaseNode::FindPath(&bottom, &top, path));
    ASSERT_EQ(path.GetCount(), uint32_t(kLevels));
    EXPECT_EQ(path[0], &bottom);
    EXPECT_EQ(path[uint32_t(kLevels / 2)], &chain[kLevels / 2 - 1]);
    EXPECT_EQ(path[uint32_t(kLevels - 1)], &top);

    // Evaluating down such a path would take a stack frame per level: refused.
    log.Clear();
    RenderContext context;
    BaseNode::EvaluateNodeFromRoot(&top, &bottom, &context);
    EXPECT_TRUE(log.Contains("100000 levels deep not evaluated"));
    // At the limit it is evaluated, and a whole frame walks it.
    log.Clear();
    BaseNode& deepest = chain[kMaxHierarchyDepth - 1];
    deepest.RemoveChild(&chain[kMaxHierarchyDepth]);
    for (int32_t i = 0; i < kMaxHierarchyDepth; ++i)
        Always(chain[size_t(i)]);
    BaseNode::EvaluateNodeFromRoot(&top, &deepest, &context);
    Prepare(top);
    ManagerRef manager;
    RunFrame(top, context, manager, 1.0f);
    EXPECT_TRUE(log.Records().empty());
}

// Paths, input lists and resource lists are collected into lists that grow:
// each case goes past the size the engine's fixed buffers once had (1,024
// path nodes, 4,096 inputs, 2,048 inputs to sort, 1,024 resources).
TEST(SceneGraphNodeTest, CollectedListsHaveNoFixedSize)
{
    {
        // A path of 1,100 nodes below the root, evaluated from the root.
        Node root;
        std::vector<Node> chain(1100);
        Always(root);
        root.GetTransformEnvelope(Node::kPositionY)->SetTrack(LinearTrack({{0.0f, 0.0f}, {10.0f, 10.0f}}), 0);
        BaseNode* parent = &root;
        for (Node& node : chain) {
            Always(node);
            node.GetTransformEnvelope(Node::kPositionX)->SetDefault(1.0f);
            parent->AddChild(&node);
            parent = &node;
        }
        Prepare(root);
        RenderContext context;
        context.m_time = context.m_absoluteTime = 4.0f;
        BaseNode::EvaluateNodeFromRoot(&root, &chain.back(), &context);
        EXPECT_NEAR(chain.back().m_worldMatrix.m[3][0], 1100.0f, 1e-2f);
        EXPECT_NEAR(chain.back().m_worldMatrix.m[3][1], 4.0f, 1e-4f);

        // A whole frame walks the same path (the context's node path).
        ManagerRef manager;
        RenderContext frame;
        RunFrame(root, frame, manager, 6.0f);
        EXPECT_NEAR(chain.back().m_worldMatrix.m[3][0], 1100.0f, 1e-2f);
        EXPECT_NEAR(chain.back().m_worldMatrix.m[3][1], 6.0f, 1e-4f);
        EXPECT_EQ(frame.m_nodePath.GetCount(), 0);
    }
    {
        // 4,100 inputs: found by name, bound and cleared, every one.
        ManyInputsNode node(4100, 0);
        Node source;
        EXPECT_EQ(node.FindNodeInput("Last"), node.m_inputs.back().get());
        node.BindInputsByName(&source, "In");
        node.BindInputsByName(&source, "Last");
        for (const auto& input : node.m_inputs)
            ASSERT_EQ(input->GetNumLinks(), 1u);
        EXPECT_EQ(node.ClearInputLinks(), 4100);
        for (const auto& input : node.m_inputs)
            ASSERT_EQ(input->GetNumLinks(), 0u);
    }
    {
        // 2,100 inputs whose links come in reverse graph order.
        ManyInputsNode node(2100, 0);
        Node upper, lower;
        upper.SetGraphPosition(0, 10);
        lower.SetGraphPosition(0, 20);
        for (const auto& input : node.m_inputs) {
            input->AddLink(&lower);
            input->AddLink(&upper);
        }
        node.SortInputLinksByGraphPosition();
        for (const auto& input : node.m_inputs)
            ASSERT_EQ(input->GetLink(0).m_node, &upper);
    }
    {
        // 1,100 exposed resources, each updated once.
        ManyInputsNode node(0, 1100);
        RenderContext context;
        node.UpdateExposedResources(&context);
        for (const CountingResource& resource : node.m_resources)
            ASSERT_EQ(resource.m_updates, 1);
    }
}

namespace {

// A Node of a class of its own: its walks are those of every class the
// frame's pool does not know, child by child.
class WalkedOneByOneNode : public Node {
};

// The frame words of a node that the time, update and render passes write.
void ExpectSameFrameWords(const BaseNode& pooled, const BaseNode& walked, const char* what, int child)
{
    SCOPED_TRACE(testing::Message() << what << ", child " << child);
    EXPECT_EQ(pooled.m_rendered, walked.m_rendered);
    EXPECT_EQ(pooled.m_pathsThisFrame, walked.m_pathsThisFrame);
    ASSERT_EQ(pooled.GetNumPathIndices(), walked.GetNumPathIndices());
    for (uint32_t i = 0; i < pooled.GetNumPathIndices(); ++i)
        EXPECT_EQ(pooled.GetPathIndex(i), walked.GetPathIndex(i));
    ASSERT_EQ(pooled.GetNumInstances(), walked.GetNumInstances());
    for (uint32_t i = 0; i < pooled.GetNumInstances(); ++i) {
        const InstanceRecord& a = pooled.GetInstance(i);
        const InstanceRecord& b = walked.GetInstance(i);
        EXPECT_EQ(a.valid, b.valid);
        EXPECT_EQ(a.previousValid, b.previousValid);
        EXPECT_EQ(std::memcmp(&a.world, &b.world, sizeof a.world), 0);
        EXPECT_EQ(std::memcmp(&a.previousWorld, &b.previousWorld, sizeof a.previousWorld), 0);
    }
    EXPECT_EQ(std::memcmp(&pooled.m_worldMatrix, &walked.m_worldMatrix, sizeof(Core::Matrix44)), 0);
    EXPECT_EQ(std::memcmp(&pooled.m_previousWorldMatrix, &walked.m_previousWorldMatrix, sizeof(Core::Matrix44)), 0);
}

// Twelve children of a root: keyed and still ones, one disabled, one out
// of range for a while, one with a child of its own, one under a second
// parent as well.
struct WalkTree {
    explicit WalkTree(Node& root) : m_root(root)
    {
        Always(m_root);
        Always(m_other);
        // The second parent first: it draws the shared child before the
        // root reaches it.
        m_root.AddChild(&m_other);
        for (int i = 0; i < kChildren; ++i) {
            Node& child = m_children[i];
            Always(child);
            child.GetTransformEnvelope(Node::kPositionY)->SetDefault(float(i));
            if (i % 3 == 0)
                child.GetTransformEnvelope(Node::kPositionX)->SetTrack(LinearTrack({{0, 0}, {10, 10}}), 0);
            m_root.AddChild(&child);
        }
        Always(m_grandchild);
        m_children[4].AddChild(&m_grandchild);
        m_children[5].m_enabled = 0;
        Always(m_children[6], 150, 1000000);
        m_other.AddChild(&m_children[7]);
        Prepare(m_root);
    }

    void Update(float t)
    {
        Times(t);
        m_context.m_ownerTime = t;
        m_root.Update(nullptr, &m_context, m_manager.get());
    }
    void Render() { m_root.RenderHierarchy(nullptr, &m_context, m_manager.get()); }
    void Times(float t)
    {
        m_context.m_renderManager = m_manager.get();
        m_context.m_time = m_context.m_previousTime = m_context.m_absoluteTime = t;
    }

    static constexpr int kChildren = 12;
    Node& m_root;
    Node m_children[kChildren];
    Node m_grandchild;
    Node m_other;
    RenderContext m_context;
    ManagerRef m_manager;
};

} // namespace

// A root of many children leaves its plain leaves to the render walk, which
// does their update's work as it reaches them: every step below ends with
// each node's frame words, bit for bit, as the same tree walked child by
// child leaves them, including the steps in which the render does not come
// or the children's list changes between the update and the render.
TEST(SceneGraphWalkPoolTest, PooledLeavesEndEveryStepAsChildByChildWalks)
{
    Node pooledRoot;
    WalkedOneByOneNode walkedRoot;
    WalkTree pooled(pooledRoot);
    WalkTree walked(walkedRoot);
    using Step = void (*)(WalkTree&, float);
    struct Case {
        const char* what;
        Step step;
    };
    const Case cases[] = {
        {"a frame", [](WalkTree& w, float t) { RunFrame(w.m_root, w.m_context, w.m_manager, t); }},
        {"two samples: update, render, update, render",
         [](WalkTree& w, float t) {
             RunFrame(w.m_root, w.m_context, w.m_manager, t);
             w.Update(t);
             w.Render();
         }},
        {"the root disabled", [](WalkTree& w, float t) {
             w.m_root.m_enabled = 0;
             RunFrame(w.m_root, w.m_context, w.m_manager, t);
             w.m_root.m_enabled = 1;
         }},
        {"the root out of range", [](WalkTree& w, float t) {
             Always(w.m_root, 100000, 1000000);
             RunFrame(w.m_root, w.m_context, w.m_manager, t);
             Always(w.m_root);
         }},
        {"an update without its render, then a frame",
         [](WalkTree& w, float t) {
             w.Update(t);
             RunFrame(w.m_root, w.m_context, w.m_manager, t + 0.01f);
         }},
        {"a child removed between update and render",
         [](WalkTree& w, float t) {
             w.Update(t);
             w.m_root.RemoveChild(&w.m_children[2]);
             w.Render();
             w.m_root.AddChild(&w.m_children[2]);
         }},
        {"the children sorted between update and render",
         [](WalkTree& w, float t) {
             w.m_children[10].SetGraphPosition(0, -5);
             w.Update(t);
             w.m_root.SortChildrenByGraphPosition();
             w.Render();
         }},
        {"a leaf given a child", [](WalkTree& w, float t) {
             w.m_children[4].RemoveChild(&w.m_grandchild);
             w.m_children[8].AddChild(&w.m_grandchild);
             RunFrame(w.m_root, w.m_context, w.m_manager, t);
         }},
        {"the records made again", [](WalkTree& w, float t) {
             Prepare(w.m_root);
             RunFrame(w.m_root, w.m_context, w.m_manager, t);
         }},
        {"a frame after all", [](WalkTree& w, float t) { RunFrame(w.m_root, w.m_context, w.m_manager, t); }},
    };
    const uint64_t paidBefore = ChildWalkPool::GetLeafUpdatesPaid();
    float t = 1.0f;
    for (const Case& c : cases) {
        c.step(pooled, t);
        c.step(walked, t);
        t += 0.1f;
        for (int i = 0; i < WalkTree::kChildren; ++i)
            ExpectSameFrameWords(pooled.m_children[i], walked.m_children[i], c.what, i);
        ExpectSameFrameWords(pooled.m_grandchild, walked.m_grandchild, c.what, -1);
        EXPECT_FALSE(ChildWalkPool::AnyOwed()) << c.what;
    }
    // The pooled tree's leaves did go through the render walk's updates.
    EXPECT_GT(ChildWalkPool::GetLeafUpdatesPaid(), paidBefore);
}
