#include "SceneGraphTestSupport.h"
#include "scenegraph/ChildWalkPool.h"
#include "scenegraph/lights/LightNode.h"
#include "scenegraph/StoredTransform.h"
#include "support/CacheLineWatch.h"
#include "support/LogCapture.h"
#include "support/PageTouchCounter.h"

#include <sys/mman.h>
#include <sys/prctl.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <cerrno>
#include <memory>
#include <set>
#include <string>
#include <vector>

using namespace SgTest;

namespace {

Core::Matrix44 Translated(float x, float y, float z)
{
    Core::Matrix44 m;
    m.SetTranslation(x, y, z);
    return m;
}

class UnclonedNode : public Node {
public:
    uint32_t GetTypeId() const override { return Node::kTypeId * 7; }
};

} // namespace

TEST(SceneGraphTransformTest, Defaults)
{
    Node node;
    EXPECT_EQ(node.m_inheritMask, 511u);
    EXPECT_EQ(node.GetImportId(), -1);
    EXPECT_EQ(node.m_transformModifiers.GetFlag(), 0u);
    const char* names[] = {"Position X", "Position Y", "Position Z", "Rotation Heading", "Rotation Pitch",
                           "Rotation Bank", "Scale X", "Scale Y", "Scale Z"};
    EnvelopeList envelopes;
    ASSERT_EQ(node.GetEnvelopes(envelopes), 9);
    for (int i = 0; i < 9; ++i) {
        EXPECT_STREQ(envelopes[uint32_t(i)]->GetName(), names[i]);
        EXPECT_EQ(envelopes[uint32_t(i)]->GetDefaultValue(), i >= 6 ? 1.0f : 0.0f);
        EXPECT_EQ(envelopes[uint32_t(i)]->GetAngleFlag() != 0, i >= 3 && i <= 5);
    }
    NodeInputList inputs;
    ASSERT_EQ(node.GetNodeInputs(inputs), 12);
    EXPECT_STREQ(inputs[0]->GetName(), "Transform Modifiers");
    EXPECT_STREQ(inputs[1]->GetName(), "Target Node");
    EXPECT_STREQ(inputs[2]->GetName(), "Local Transform Override");
    EXPECT_STREQ(inputs[3]->GetName(), "Position X");
    // The override input accepts transformable nodes only.
    EXPECT_TRUE(node.LocalTransformOverride().AcceptsType(15));
    EXPECT_FALSE(node.LocalTransformOverride().AcceptsType(13));

    Core::BoundingBox box;
    node.GetDefaultBounds(box);
    EXPECT_FLOAT_EQ(box.max.x, 0.001f);
    node.SetImportIdText(-42);
    EXPECT_EQ(node.GetImportIdText(), "-42");
}

TEST(SceneGraphTransformTest, CloneWarnsOnlyForClassesWithoutTheirOwn)
{
    TessTest::LogCapture log(true);
    Node plain;
    std::unique_ptr<BaseNode> a(plain.CreateClone());
    EXPECT_EQ(a->GetTypeId(), 3u);
    EXPECT_TRUE(log.Records().empty());
    UnclonedNode derived;
    std::unique_ptr<BaseNode> b(derived.CreateClone());
    EXPECT_EQ(b->GetTypeId(), 3u);
    EXPECT_TRUE(log.Contains("Missing clone implementation - falling through to Node::CreateClone()"));
}

TEST(SceneGraphTransformTest, CopySharesTracksAndCopiesSettings)
{
    Node source, copy;
    Always(source, 100, 500);
    source.SetName("Arm");
    source.m_inheritMask = 7;
    source.SetPivotPosition(1, 2, 3);
    source.GetTransformEnvelope(Node::kPositionZ)->SetTrack(LinearTrack({{0, 0}, {1, 5}}), 0);
    const Core::Matrix44 frames[2] = {Translated(1, 0, 0), Translated(3, 0, 0)};
    source.GetStoredTransform(9)->SetFrames(frames, 2, 10.0f);
    source.m_useStoredTransforms = 1;
    source.CopyTo(&copy);
    EXPECT_EQ(copy.m_name, "Arm");
    EXPECT_EQ(copy.m_startTime, 100);
    EXPECT_EQ(copy.m_endTime, 500);
    EXPECT_EQ(copy.m_inheritMask, 7u);
    EXPECT_FLOAT_EQ(copy.m_pivotPosition[2], 3.0f);
    EXPECT_EQ(copy.GetTransformEnvelope(Node::kPositionZ)->GetTrack(),
              source.GetTransformEnvelope(Node::kPositionZ)->GetTrack());
    EXPECT_FALSE(copy.GetTransformEnvelope(Node::kPositionZ)->OwnsTrack());
    ASSERT_EQ(copy.GetNumStoredTransforms(), 1u);
    EXPECT_EQ(copy.GetStoredTransformAt(0)->m_frameCount, 2);
    EXPECT_NE(copy.GetStoredTransformAt(0)->m_frames, source.GetStoredTransformAt(0)->m_frames);
    EXPECT_EQ(copy.m_useStoredTransforms, 1);

    LightNode light, lightCopy;
    light.m_lightKind = kLightOmni;
    light.CopyTo(&lightCopy);
    EXPECT_EQ(lightCopy.m_lightKind, kLightOmni);
}

TEST(SceneGraphTransformTest, StoredTransformsPlayAndLoop)
{
    StoredTransform stored;
    stored.m_base = Translated(9, 9, 9);
    stored.Evaluate(3.0f);
    EXPECT_FLOAT_EQ(stored.m_current.m[3][0], 9.0f); // no frames: the base

    const Core::Matrix44 frames[3] = {Translated(0, 0, 0), Translated(10, 0, 0), Translated(20, 0, 0)};
    stored.SetFrames(frames, 3, 2.0f);
    const struct {
        float time;
        float x;
    } cases[] = {{0.0f, 0.0f}, {0.25f, 5.0f}, {0.75f, 15.0f}, {1.25f, 10.0f}, {1.5f, 0.0f}, {-0.25f, 10.0f}};
    for (const auto& c : cases) {
        stored.Evaluate(c.time);
        EXPECT_NEAR(stored.m_current.m[3][0], c.x, 1e-4f) << "time " << c.time;
    }
    // Far-out times still land on a frame.
    stored.Evaluate(1e30f);
    EXPECT_GE(stored.m_current.m[3][0], 0.0f);
    EXPECT_LE(stored.m_current.m[3][0], 20.0f);
}

TEST(SceneGraphTransformTest, StoredModeDrivesTheLocalMatrix)
{
    Node root, node;
    Always(root);
    Always(node);
    root.AddChild(&node);
    const Core::Matrix44 frames[2] = {Translated(0, 1, 0), Translated(0, 3, 0)};
    node.GetStoredTransform(4)->SetFrames(frames, 2, 1.0f);
    node.GetStoredTransform(5)->m_base = Translated(0, 0, 7);
    node.m_useStoredTransforms = 1;
    node.SelectStoredTransform(4);
    EnvelopeList none;
    EXPECT_EQ(node.GetEnvelopes(none), 0);
    Prepare(root);
    RenderContext context;
    ManagerRef manager;
    RunFrame(root, context, manager, 0.5f);
    EXPECT_NEAR(node.m_worldMatrix.m[3][1], 2.0f, 1e-5f);
    node.SelectStoredTransform(5);
    RunFrame(root, context, manager, 0.5f);
    EXPECT_NEAR(node.m_worldMatrix.m[3][2], 7.0f, 1e-5f);
    EXPECT_EQ(node.FindStoredTransformWithIdZero(), nullptr);

    // An index past the list: the channels' last values.
    node.SetStoredTransformIndex(8);
    RunFrame(root, context, manager, 0.5f);
    EXPECT_NEAR(node.m_worldMatrix.m[3][2], 0.0f, 1e-5f);
}

TEST(SceneGraphTransformTest, ChannelFollowerCopiesAnotherNode)
{
    Node root, leader, follower;
    for (Node* n : {&root, &leader, &follower})
        Always(*n);
    root.AddChild(&leader);
    root.AddChild(&follower);
    leader.GetTransformEnvelope(Node::kPositionX)->SetTrack(LinearTrack({{0, 0}, {10, 10}}), 0);
    follower.m_positionSource = &leader;
    follower.GetChannelFollow().source[Node::kPositionY] = Node::kPositionX;
    follower.GetChannelFollow().factor[Node::kPositionY] = 2.0f;
    follower.GetChannelFollow().offset[Node::kPositionY] = 1.0f;
    follower.GetChannelFollow().source[Node::kRotationBank] = Node::kPositionX;
    follower.GetChannelFollow().factor[Node::kRotationBank] = 0.0f;
    follower.GetChannelFollow().offset[Node::kRotationBank] = 90.0f; // degrees
    follower.GetChannelFollow().source[Node::kPositionZ] = 9; // not a channel: ignored
    follower.GetChannelFollow().delay = 1.0f;
    Prepare(root);
    RenderContext context;
    ManagerRef manager;
    RunFrame(root, context, manager, 4.0f);
    EXPECT_NEAR(follower.m_positionValues[1], 1.0f + 2.0f * 3.0f, 1e-5f);
    EXPECT_NEAR(follower.m_rotationValues[2], 1.5707963f, 1e-5f);
    EXPECT_NEAR(follower.m_positionValues[2], 0.0f, 1e-6f);
}

TEST(SceneGraphTransformTest, RollingModeBuildsADistanceTrack)
{
    Node root, parent, wheel;
    for (Node* n : {&root, &parent, &wheel})
        Always(*n);
    root.AddChild(&parent);
    parent.AddChild(&wheel);
    // 2 units per second along x for 1 second.
    wheel.GetTransformEnvelope(Node::kPositionX)->SetTrack(LinearTrack({{0, 0}, {1, 2}}), 0);
    wheel.m_followNodes[0] = &parent;
    Prepare(root);
    ASSERT_NE(wheel.FindDistanceEnvelope(), nullptr);
    const Core::Keyframe* track = wheel.FindDistanceEnvelope()->GetTrack();
    ASSERT_NE(track, nullptr);
    ASSERT_EQ(track->GetNumKeys(), 5u); // 0, 0.2, ... 0.8
    EXPECT_NEAR(track->GetKey(4)->m_values[0], 0.5f * 1.6f, 1e-4f);

    // A copy of the wheel reads the same track; a node that does not roll
    // holds no distance envelope.
    Node copy;
    wheel.CopyTo(&copy);
    ASSERT_NE(copy.FindDistanceEnvelope(), nullptr);
    EXPECT_EQ(copy.FindDistanceEnvelope()->GetTrack(), track);
    EXPECT_EQ(parent.FindDistanceEnvelope(), nullptr);
}

// What a frame reads of each node, counted by page faults rather than timed:
// every node lies across a page boundary at a chosen offset, the node's
// own page after page, and a frame's touched pages tell whether it read
// beyond that offset. A frame of a node whose transform holds still reads
// nothing from its envelopes on; one of a node with a keyed channel reads
// that envelope's line and no more (the other envelopes, which hold still,
// lie beyond, and its input, never made, nowhere).
TEST(SceneGraphTransformTest, AFrameReadsOnlyTheLinesItNeedsOfEachNode)
{
    ASSERT_EQ(prctl(PR_SET_THP_DISABLE, 1, 0, 0, 0), 0) << "pages of 4 KiB, each with its own bit";
    constexpr size_t kPage = 4096;
    constexpr size_t kSlot = 2 * kPage;
    constexpr int kCount = 1000;
    size_t envelopes = 0;
    {
        Node probe;
        envelopes = size_t(reinterpret_cast<const char*>(&probe.m_transformEnvelopes[0]) -
                           reinterpret_cast<const char*>(&probe));
        ASSERT_EQ(envelopes % 64, 0u);
        ASSERT_LT(envelopes + 64, kPage);
        ASSERT_LT(sizeof(Node), kPage + kPage / 2);
    }
    struct Case {
        const char* what;
        bool keyed;
        // Where the node's second page begins, from the node's start.
        size_t boundary;
        // The pages of its slot a frame touches, a node.
        int pages;
    };
    const Case cases[] = {
        {"still node: nothing from its envelopes on", false, envelopes, 1},
        {"keyed node: the keyed envelope is read", true, envelopes, 2},
        {"keyed node: of it, the first line only", true, envelopes + 64, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        void* region = mmap(nullptr, kSlot * kCount, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        ASSERT_NE(region, MAP_FAILED);
        std::memset(region, 0, kSlot * kCount);
        Node root;
        Always(root);
        std::vector<Node*> nodes;
        for (int i = 0; i < kCount; ++i) {
            char* slot = static_cast<char*>(region) + size_t(i) * kSlot;
            Node* node = ::new (slot + kPage - c.boundary) Node;
            Always(*node);
            if (c.keyed)
                node->GetTransformEnvelope(Node::kPositionX)->SetTrack(LinearTrack({{0, 0}, {100, 100}}), 0);
            root.AddChild(node);
            nodes.push_back(node);
        }
        Prepare(root);
        RenderContext context;
        ManagerRef manager;
        for (int frame = 0; frame < 3; ++frame)
            RunFrame(root, context, manager, 1.0f + 0.1f * float(frame));
        TessTest::PageTouchCounter counter;
        ASSERT_TRUE(counter.Arm(region, kSlot * kCount));
        RunFrame(root, context, manager, 2.0f);
        const size_t touched = counter.Disarm();
        const double pages = double(touched) / double(kPage) / double(kCount);
        EXPECT_NEAR(pages, double(c.pages), 0.05) << touched << " bytes touched";
        EXPECT_NEAR(nodes[5]->m_worldMatrix.m[3][0], c.keyed ? 2.0f : 0.0f, 1e-5f);
        root.ClearChildren();
        for (Node* node : nodes)
            node->~Node();
        munmap(region, kSlot * kCount);
    }
}

namespace {

size_t LineOf(const void* object, const void* member)
{
    return size_t(static_cast<const char*>(member) - static_cast<const char*>(object)) / 64;
}

} // namespace

// Which lines of its object a node's frame touches, line by line (see
// CacheLinesTouched): a node whose transform holds still, under a parent that
// holds still, touches its first lines (its class word, its world matrix,
// its time, enabled and held words, its path indices, its children's count
// and its record's valid words) and the line of its own transform words,
// and none of its matrices' lines beyond the world matrix: no local,
// parent, kept or record matrix, and no envelope. A node that moves, or
// whose parent moves, reads and writes them again, and its world follows.
TEST(SceneGraphTransformTest, AStillNodesFrameTouchesSixLinesOfIt)
{
    constexpr int kChildren = 8;
    struct Case {
        const char* what;
        bool keyed;
        bool parentMoves;
        // A path from the root evaluated before each frame, as the active
        // camera's is.
        bool pathEvaluated;
        // The most lines a frame touches, and whether it leaves the
        // matrices' lines alone.
        size_t lines;
        bool matricesAlone;
    };
    const Case cases[] = {
        {"still under a still parent", false, false, false, 6, true},
        {"still, a sibling's path evaluated first", false, false, true, 6, true},
        {"keyed", true, false, false, 27, false},
        {"still under a moving parent", false, true, false, 27, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Node root, parent;
        std::vector<std::unique_ptr<Node>> children;
        Always(root);
        Always(parent);
        root.AddChild(&parent);
        if (c.parentMoves)
            parent.GetTransformEnvelope(Node::kPositionY)->SetTrack(LinearTrack({{0, 0}, {100, 100}}), 0);
        for (int i = 0; i < kChildren; ++i) {
            children.push_back(std::make_unique<Node>());
            Node& child = *children.back();
            Always(child);
            child.GetTransformEnvelope(Node::kPositionZ)->SetDefault(float(i));
            if (c.keyed)
                child.GetTransformEnvelope(Node::kPositionX)->SetTrack(LinearTrack({{0, 0}, {100, 100}}), 0);
            parent.AddChild(&child);
        }
        Prepare(root);
        RenderContext context;
        ManagerRef manager;
        float t = 1.0f;
        const auto frame = [&] {
            t += 0.5f;
            if (c.pathEvaluated) {
                context.m_time = context.m_previousTime = context.m_absoluteTime = t;
                BaseNode::EvaluateNodeFromRoot(&root, children[0].get(), &context);
            }
            RunFrame(root, context, manager, t);
        };
        for (int i = 0; i < 3; ++i)
            frame();
        const Node& watched = *children[3];
        bool refused = false;
        const std::set<size_t> lines = TessTest::CacheLinesTouched(&watched, sizeof(Node), frame, refused);
        if (refused)
            GTEST_SKIP() << "no hardware watchpoints here: " << std::strerror(errno);
        EXPECT_LE(lines.size(), c.lines) << "lines " << TessTest::CacheLineList(lines);
        EXPECT_GE(lines.size(), 6u) << "lines " << TessTest::CacheLineList(lines);
        const InstanceRecord& record = watched.GetInstance(0);
        const std::set<size_t> matrices = {LineOf(&watched, &record.world),
                                           LineOf(&watched, &record.previousWorld),
                                           LineOf(&watched, &watched.m_parentMatrix),
                                           LineOf(&watched, &watched.m_localMatrix),
                                           LineOf(&watched, &watched.m_parentLocalMatrix),
                                           LineOf(&watched, &watched.m_keptLocal),
                                           LineOf(&watched, &watched.m_transformEnvelopes[0])};
        bool matricesTouched = false;
        for (size_t line : matrices)
            matricesTouched = matricesTouched || lines.count(line) > 0;
        EXPECT_EQ(!matricesTouched, c.matricesAlone) << "lines " << TessTest::CacheLineList(lines);
        // The frame is the frame all the same: each child where its
        // channels and its parent put it, with the previous frame's world
        // beside it.
        const float x = c.keyed ? t : 0.0f;
        const float y = c.parentMoves ? t : 0.0f;
        for (int i : {0, 3, kChildren - 1}) {
            const Node& child = *children[size_t(i)];
            EXPECT_NEAR(child.m_worldMatrix.m[3][0], x, 1e-4f) << "child " << i;
            EXPECT_NEAR(child.m_worldMatrix.m[3][1], y, 1e-4f) << "child " << i;
            EXPECT_EQ(child.m_worldMatrix.m[3][2], float(i)) << "child " << i;
            EXPECT_NEAR(child.m_previousWorldMatrix.m[3][0], c.keyed ? t - 0.5f : 0.0f, 1e-4f) << "child " << i;
            EXPECT_NEAR(child.m_previousWorldMatrix.m[3][1], c.parentMoves ? t - 0.5f : 0.0f, 1e-4f)
                    << "child " << i;
            EXPECT_EQ(child.GetInstance(0).valid, 1);
            EXPECT_EQ(std::memcmp(&child.GetInstance(0).world, &child.m_worldMatrix, sizeof(Core::Matrix44)), 0);
        }
        root.ClearChildren();
        parent.ClearChildren();
    }
}

// The time and update passes of a parent's many still children read none
// of the children's own memory: the parent's pool says which are plain
// leaves, and the render walk, which reads each child anyway, does their
// update's work. Counted as above, by the pages touched over a region
// holding nothing but the children, one page each; and in work: the render
// walk did one update a child, the two passes skipped two visits a child.
TEST(SceneGraphTransformTest, TheTimeAndUpdatePassesLeaveStillLeavesUnread)
{
    ASSERT_EQ(prctl(PR_SET_THP_DISABLE, 1, 0, 0, 0), 0) << "pages of 4 KiB, each with its own bit";
    constexpr size_t kPage = 4096;
    constexpr int kCount = 1000;
    static_assert(sizeof(Node) <= kPage, "a node a page");
    void* region = mmap(nullptr, kPage * kCount, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(region, MAP_FAILED);
    std::memset(region, 0, kPage * kCount);
    Node root;
    Always(root);
    std::vector<Node*> nodes;
    for (int i = 0; i < kCount; ++i) {
        Node* node = ::new (static_cast<char*>(region) + size_t(i) * kPage) Node;
        Always(*node);
        node->GetTransformEnvelope(Node::kPositionX)->SetDefault(float(i));
        root.AddChild(node);
        nodes.push_back(node);
    }
    Prepare(root);
    RenderContext context;
    ManagerRef manager;
    for (int frame = 0; frame < 3; ++frame)
        RunFrame(root, context, manager, 1.0f + 0.1f * float(frame));

    const uint64_t paid = ChildWalkPool::GetLeafUpdatesPaid();
    const uint64_t skipped = ChildWalkPool::GetLeafVisitsSkipped();
    context.BeginFrame();
    context.m_time = context.m_previousTime = context.m_absoluteTime = 2.0f;
    context.m_ownerTime = FLT_MAX;
    TessTest::PageTouchCounter counter;
    ASSERT_TRUE(counter.Arm(region, kPage * kCount));
    root.UpdateTime(nullptr, &context, manager.get());
    context.m_ownerTime = context.m_time;
    root.Update(nullptr, &context, manager.get());
    const size_t passes = counter.Disarm();
    ASSERT_TRUE(counter.Arm(region, kPage * kCount));
    root.RenderHierarchy(nullptr, &context, manager.get());
    const size_t render = counter.Disarm();
    EXPECT_LE(double(passes) / double(kPage) / double(kCount), 0.01) << passes << " bytes touched by the passes";
    // The render walk reads every child's page.
    EXPECT_EQ(render, kPage * kCount) << render << " bytes touched";
    EXPECT_EQ(ChildWalkPool::GetLeafUpdatesPaid() - paid, uint64_t(kCount));
    EXPECT_EQ(ChildWalkPool::GetLeafVisitsSkipped() - skipped, uint64_t(2 * kCount));

    // And the frame is the frame: each child where its position puts it,
    // rendered once, on its one path, with last frame's matrix kept.
    for (int i : {0, 1, kCount / 2, kCount - 1}) {
        EXPECT_EQ(nodes[size_t(i)]->m_worldMatrix.m[3][0], float(i));
        EXPECT_EQ(nodes[size_t(i)]->m_rendered, 1u);
        EXPECT_EQ(nodes[size_t(i)]->GetNumPathIndices(), 1u);
        EXPECT_EQ(nodes[size_t(i)]->GetInstance(0).previousValid, 1);
    }
    root.ClearChildren();
    for (Node* node : nodes)
        node->~Node();
    munmap(region, kPage * kCount);
}
