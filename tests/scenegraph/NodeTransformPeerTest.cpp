// Node transforms checked against GLM: GLM works with column vectors, so
// its matrix of a transform is the transpose of ours and its products read
// right to left; element [i][j] of a GLM matrix (column i, row j) is our
// m[i][j].

#include "SceneGraphTestSupport.h"

#include <glm/glm.hpp>
#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>
#include <cstring>
#include <functional>
#include <limits>
#include <set>
#include <string>

using namespace SgTest;

namespace {

struct Channels {
    float px, py, pz, heading, pitch, bank, sx, sy, sz;
};

void SetChannels(Node& node, const Channels& c)
{
    const float values[9] = {c.px, c.py, c.pz, c.heading, c.pitch, c.bank, c.sx, c.sy, c.sz};
    for (int i = 0; i < 9; ++i)
        node.GetTransformEnvelope(i)->SetDefault(values[i]);
}

// The local transform the way GLM composes it: scale, bank about Z, pitch
// about X, heading about Y, translation.
glm::mat4 GlmLocal(const Channels& c)
{
    glm::mat4 m(1.0f);
    m = glm::translate(m, glm::vec3(c.px, c.py, c.pz));
    m = glm::rotate(m, c.heading, glm::vec3(0, 1, 0));
    m = glm::rotate(m, c.pitch, glm::vec3(1, 0, 0));
    m = glm::rotate(m, c.bank, glm::vec3(0, 0, 1));
    m = glm::scale(m, glm::vec3(c.sx, c.sy, c.sz));
    return m;
}

void ExpectSameMatrix(const Core::Matrix44& ours, const glm::mat4& theirs, float tolerance = 1e-4f)
{
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            EXPECT_NEAR(ours.m[i][j], theirs[i][j], tolerance) << "element " << i << "," << j;
}

glm::vec3 Apply(const glm::mat4& m, const glm::vec3& p) { return glm::vec3(m * glm::vec4(p, 1.0f)); }

class NodeTransformPeerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (Node* n : {&root, &parent, &child, &grandchild})
            Always(*n);
        root.AddChild(&parent);
        parent.AddChild(&child);
        child.AddChild(&grandchild);
    }

    void Frame(float t = 0.5f)
    {
        Prepare(root);
        RunFrame(root, context, manager, t);
    }

    Node root, parent, child, grandchild;
    RenderContext context;
    ManagerRef manager;
};

const Channels kParent{1.0f, 2.0f, 3.0f, 0.7f, -0.3f, 0.2f, 2.0f, 1.0f, 0.5f};
const Channels kChild{-4.0f, 0.5f, 2.5f, -1.1f, 0.4f, 1.3f, 1.0f, 3.0f, 1.0f};
const Channels kGrandchild{0.0f, 0.0f, 6.0f, 0.25f, 0.0f, -0.6f, 0.5f, 0.5f, 0.5f};

} // namespace

TEST_F(NodeTransformPeerTest, HierarchyComposesWorldMatrices)
{
    SetChannels(parent, kParent);
    SetChannels(child, kChild);
    SetChannels(grandchild, kGrandchild);
    Frame();
    ExpectSameMatrix(parent.m_localMatrix, GlmLocal(kParent));
    ExpectSameMatrix(parent.m_worldMatrix, GlmLocal(kParent));
    ExpectSameMatrix(child.m_worldMatrix, GlmLocal(kParent) * GlmLocal(kChild));
    ExpectSameMatrix(grandchild.m_worldMatrix, GlmLocal(kParent) * GlmLocal(kChild) * GlmLocal(kGrandchild), 2e-4f);
    // The render context's registry carries the same world matrix.
    const TransformPathEntry& entry = context.m_transformPaths.GetEntry(grandchild.GetPathIndex(0));
    ExpectSameMatrix(entry.world, GlmLocal(kParent) * GlmLocal(kChild) * GlmLocal(kGrandchild), 2e-4f);
    // Rotations add up and scales multiply along the chain.
    EXPECT_NEAR(grandchild.m_accumulatedRotation[1], kParent.heading + kChild.heading + kGrandchild.heading, 1e-6f);
    EXPECT_NEAR(grandchild.m_accumulatedScale[1], 1.0f * 3.0f * 0.5f, 1e-6f);
}

TEST_F(NodeTransformPeerTest, AnimatedChannelsFollowTheirTracks)
{
    child.GetTransformEnvelope(Node::kRotationHeading)->SetTrack(LinearTrack({{0.0f, 0.0f}, {2.0f, 1.0f}}), 0);
    child.GetTransformEnvelope(Node::kPositionX)->SetTrack(LinearTrack({{0.0f, 0.0f}, {2.0f, 8.0f}}), 0);
    Frame(1.5f);
    Channels expected{6.0f, 0, 0, 0.75f, 0, 0, 1, 1, 1};
    ExpectSameMatrix(child.m_worldMatrix, GlmLocal(expected));
}

TEST_F(NodeTransformPeerTest, PivotTurnsAboutItsPoint)
{
    child.SetPivotPosition(1.0f, 0.0f, 2.0f);
    child.SetPivotRotation(0.0f, 0.0f, 0.0f);
    SetChannels(child, Channels{0, 0, 0, 1.2f, 0, 0, 1, 1, 1});
    Frame();
    // inverse pivot, rotation, pivot: a turn about the pivot point.
    glm::mat4 expected = glm::translate(glm::mat4(1.0f), glm::vec3(1, 0, 2));
    expected = glm::rotate(expected, 1.2f, glm::vec3(0, 1, 0));
    expected = glm::translate(expected, glm::vec3(-1, 0, -2));
    ExpectSameMatrix(child.m_localMatrix, expected);
}

TEST_F(NodeTransformPeerTest, PartialInheritanceKeepsOffsetButNotParentRotation)
{
    const Channels p{3.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 1, 1, 1};
    const Channels c{0.0f, 0.0f, 2.0f, 0.3f, 0.0f, 0.0f, 1, 1, 1};
    SetChannels(parent, p);
    SetChannels(child, c);
    child.m_inheritMask = 511u & ~((1u << 3) | (1u << 4) | (1u << 5));
    Frame();
    // Position: the child's offset carried by the whole parent.
    const glm::vec3 where = Apply(GlmLocal(p), glm::vec3(0, 0, 2));
    EXPECT_NEAR(child.m_worldMatrix.m[3][0], where.x, 1e-4f);
    EXPECT_NEAR(child.m_worldMatrix.m[3][1], where.y, 1e-4f);
    EXPECT_NEAR(child.m_worldMatrix.m[3][2], where.z, 1e-4f);
    // Orientation: the child's own heading only.
    const glm::mat4 own = glm::rotate(glm::mat4(1.0f), 0.3f, glm::vec3(0, 1, 0));
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            EXPECT_NEAR(child.m_worldMatrix.m[i][j], own[i][j], 1e-4f);

    // The inherited-transform helper cancels the parent's heading.
    Core::Matrix44 cancel;
    child.GetInheritedTransform(cancel, &parent);
    ExpectSameMatrix(cancel, glm::rotate(glm::mat4(1.0f), -1.0f, glm::vec3(0, 1, 0)));
    child.m_inheritMask = BaseNode::kInheritAll;
    child.GetInheritedTransform(cancel, &parent);
    ExpectSameMatrix(cancel, glm::mat4(1.0f));
}

TEST_F(NodeTransformPeerTest, WorldPositionOnly)
{
    SetChannels(parent, kParent);
    SetChannels(child, kChild);
    child.m_inheritMask = BaseNode::kInheritAll | BaseNode::kInheritWorldPositionOnly;
    Frame();
    const glm::mat4 expected =
        glm::translate(glm::mat4(1.0f), glm::vec3(kParent.px, kParent.py, kParent.pz)) * GlmLocal(kChild);
    ExpectSameMatrix(child.m_worldMatrix, expected);
}

TEST_F(NodeTransformPeerTest, AimingTurnsTheZAxisToTheTarget)
{
    Node target;
    Always(target);
    target.SetGraphPosition(0, -10); // evaluated before the others
    root.AddChild(&target);
    root.SortChildrenByGraphPosition();
    SetChannels(target, Channels{5.0f, 4.0f, -3.0f, 0, 0, 0, 1, 1, 1});
    SetChannels(parent, Channels{1.0f, 0.0f, 0.0f, 0.6f, 0, 0, 1, 1, 1});
    SetChannels(child, Channels{0.0f, 1.0f, 0.0f, 0, 0, 0.2f, 1, 1, 1});
    child.TargetNodeInput().AddLink(&target);
    Frame();
    const glm::vec3 own(child.m_worldMatrix.m[3][0], child.m_worldMatrix.m[3][1], child.m_worldMatrix.m[3][2]);
    const glm::vec3 toTarget = glm::normalize(glm::vec3(5.0f, 4.0f, -3.0f) - own);
    const glm::vec3 z = glm::normalize(glm::vec3(child.m_worldMatrix.m[2][0], child.m_worldMatrix.m[2][1],
                                                 child.m_worldMatrix.m[2][2]));
    EXPECT_NEAR(glm::dot(z, toTarget), 1.0f, 1e-5f);

    // A target out of range falls back to the goal node, then to the channels.
    target.m_endTime = 10;
    child.m_goalNode = nullptr;
    Frame();
    EXPECT_NEAR(child.GetTransformEnvelope(Node::kRotationHeading)->GetValue(), 0.0f, 1e-6f);
}

TEST_F(NodeTransformPeerTest, TransformModifierAndLocalOverride)
{
    Node driver;
    ValueModifier modifier;
    Always(driver);
    SetChannels(driver, kGrandchild);
    SetChannels(parent, kParent);
    root.AddChild(&driver);
    driver.SetGraphPosition(0, -10);
    root.SortChildrenByGraphPosition();

    // A modifier linked here does not replace the matrix; a node does.
    child.m_transformModifiers.AddLink(&modifier);
    Frame();
    ExpectSameMatrix(child.m_worldMatrix, GlmLocal(kParent));
    child.m_transformModifiers.AddLink(&driver);
    Frame();
    ExpectSameMatrix(child.m_worldMatrix, GlmLocal(kGrandchild));

    child.m_transformModifiers.ClearLinks();
    child.LocalTransformOverride().AddLink(&driver);
    Frame();
    ExpectSameMatrix(child.m_localMatrix, GlmLocal(kGrandchild));
    ExpectSameMatrix(child.m_worldMatrix, GlmLocal(kParent) * GlmLocal(kGrandchild));
}

// The walk asks each of a node's three inputs whether it is linked through
// one word of the node: a link must take hold however it comes, and let go
// however it goes, each input on its own.
TEST_F(NodeTransformPeerTest, EachInputTakesHoldAndLetsGoHoweverItsLinksChange)
{
    Node driver, target;
    for (Node* n : {&driver, &target}) {
        Always(*n);
        n->SetGraphPosition(0, -10); // evaluated before the others
        root.AddChild(n);
    }
    root.SortChildrenByGraphPosition();
    SetChannels(driver, kGrandchild);
    SetChannels(target, Channels{5.0f, 4.0f, -3.0f, 0, 0, 0, 1, 1, 1});
    SetChannels(parent, kParent);
    SetChannels(child, kChild);
    Frame();
    const Core::Matrix44 own = child.m_worldMatrix;

    struct Case {
        const char* input;
        NodeInput& linked;
        Node& node;
    };
    const Case cases[] = {
        {"Transform Modifiers", child.m_transformModifiers, driver},
        {"Local Transform Override", child.LocalTransformOverride(), driver},
        {"Target Node", child.TargetNodeInput(), target},
    };
    const std::function<void(NodeInput&, Node&)> unlinks[] = {
        [](NodeInput& input, Node& node) { input.RemoveLink(&node); },
        [](NodeInput& input, Node&) { input.ClearLinks(); },
    };
    for (const Case& c : cases) {
        for (const auto& unlink : unlinks) {
            c.linked.AddLink(&c.node);
            Frame();
            EXPECT_NE(std::memcmp(&child.m_worldMatrix, &own, sizeof own), 0) << c.input << " linked";
            unlink(c.linked, c.node);
            // The target turned the node's heading and pitch envelopes; the
            // others give them back their own channels.
            SetChannels(child, kChild);
            Frame();
            EXPECT_EQ(std::memcmp(&child.m_worldMatrix, &own, sizeof own), 0) << c.input << " unlinked";
        }
    }
}

// A node that holds still keeps the product of its pivot and channels from
// one frame to the next. After every change below, and after none, its
// matrices must be the very bits that a new node given the same channels
// and pivot makes on its first frame.
TEST_F(NodeTransformPeerTest, AKeptLocalTransformIsTheOneANewNodeMakes)
{
    struct Step {
        const char* what;
        Channels channels;
        float pivot[3];
        uint8_t pivotFromParent;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const Step steps[] = {
        {"first frame", kChild, {0, 0, 0}, 0},
        {"nothing changed", kChild, {0, 0, 0}, 0},
        {"one position", {-4.0f, 0.5f, 2.75f, -1.1f, 0.4f, 1.3f, 1.0f, 3.0f, 1.0f}, {0, 0, 0}, 0},
        {"back again", kChild, {0, 0, 0}, 0},
        {"a scale of minus zero", {-4.0f, 0.5f, 2.5f, -1.1f, 0.4f, 1.3f, 1.0f, 3.0f, -0.0f}, {0, 0, 0}, 0},
        {"a scale of zero", {-4.0f, 0.5f, 2.5f, -1.1f, 0.4f, 1.3f, 1.0f, 3.0f, 0.0f}, {0, 0, 0}, 0},
        {"a scale of NaN", {-4.0f, 0.5f, 2.5f, -1.1f, 0.4f, 1.3f, nan, 3.0f, 1.0f}, {0, 0, 0}, 0},
        {"the NaN again", {-4.0f, 0.5f, 2.5f, -1.1f, 0.4f, 1.3f, nan, 3.0f, 1.0f}, {0, 0, 0}, 0},
        {"moved with the NaN", {-3.0f, 0.5f, 2.5f, -1.1f, 0.4f, 1.3f, nan, 3.0f, 1.0f}, {0, 0, 0}, 0},
        {"the scale back", kChild, {0, 0, 0}, 0},
        // A node that only moves keeps its turned and scaled part.
        {"moved", {-2.0f, 0.5f, 2.5f, -1.1f, 0.4f, 1.3f, 1.0f, 3.0f, 1.0f}, {0, 0, 0}, 0},
        {"moved on", {-2.0f, -0.5f, 2.5f, -1.1f, 0.4f, 1.3f, 1.0f, 3.0f, 1.0f}, {0, 0, 0}, 0},
        {"turned", {-2.0f, -0.5f, 2.5f, -1.0f, 0.4f, 1.3f, 1.0f, 3.0f, 1.0f}, {0, 0, 0}, 0},
        {"moved after the turn", {-1.0f, -0.5f, 2.5f, -1.0f, 0.4f, 1.3f, 1.0f, 3.0f, 1.0f}, {0, 0, 0}, 0},
        {"scaled", {-1.0f, -0.5f, 2.5f, -1.0f, 0.4f, 1.3f, 1.0f, 2.0f, 1.0f}, {0, 0, 0}, 0},
        {"moved after the scale", {-1.0f, -0.5f, 0.5f, -1.0f, 0.4f, 1.3f, 1.0f, 2.0f, 1.0f}, {0, 0, 0}, 0},
        {"back to the start", kChild, {0, 0, 0}, 0},
        {"only the pivot", kChild, {1.0f, -2.0f, 0.5f}, 0},
        {"moved about the new pivot", {-4.0f, 1.5f, 2.5f, -1.1f, 0.4f, 1.3f, 1.0f, 3.0f, 1.0f}, {1.0f, -2.0f, 0.5f}, 0},
        {"the pivot taken from the parent", kChild, {1.0f, -2.0f, 0.5f}, 1},
        {"and again", kChild, {1.0f, -2.0f, 0.5f}, 1},
        {"moved with the parent's pivot", {-4.0f, 1.5f, 2.5f, -1.1f, 0.4f, 1.3f, 1.0f, 3.0f, 1.0f}, {1.0f, -2.0f, 0.5f},
         1},
        {"the node's own pivot again", kChild, {1.0f, -2.0f, 0.5f}, 0},
        {"moved about its own pivot", {-4.0f, 1.5f, 2.5f, -1.1f, 0.4f, 1.3f, 1.0f, 3.0f, 1.0f}, {1.0f, -2.0f, 0.5f},
         0},
    };
    SetChannels(parent, kParent);
    parent.SetPivotPosition(0.5f, 0.25f, -1.0f);
    // A pivot taken from the parent has no turn of its own; the node's own
    // pivot has.
    child.SetPivotRotation(0.3f, 0.0f, -0.2f);
    Prepare(root);
    const float* pivot = nullptr;
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        // The node's pivot is made again only when it changes, as a
        // document's nodes are: everything else it keeps.
        if (!pivot || !std::equal(pivot, pivot + 3, step.pivot)) {
            child.SetPivotPosition(step.pivot[0], step.pivot[1], step.pivot[2]);
            child.UpdatePivotTransform();
        }
        pivot = step.pivot;
        child.m_pivotFromParent = step.pivotFromParent;
        SetChannels(child, step.channels);

        Node twin;
        Always(twin);
        SetChannels(twin, step.channels);
        twin.SetPivotPosition(step.pivot[0], step.pivot[1], step.pivot[2]);
        twin.SetPivotRotation(0.3f, 0.0f, -0.2f);
        twin.m_pivotFromParent = step.pivotFromParent;
        parent.AddChild(&twin);
        twin.Initialise(&parent);
        RunFrame(root, context, manager, 0.5f);
        EXPECT_EQ(std::memcmp(&child.m_localMatrix, &twin.m_localMatrix, sizeof(Core::Matrix44)), 0);
        EXPECT_EQ(std::memcmp(&child.m_worldMatrix, &twin.m_worldMatrix, sizeof(Core::Matrix44)), 0);
        parent.RemoveChild(&twin);
    }
}

// A node whose pivot is taken away turns about its own origin again, with
// the very bits of a node that never had one (which keeps no pivot
// matrices and reads the identity).
TEST_F(NodeTransformPeerTest, APivotTakenAwayLeavesTheBitsOfNone)
{
    const Core::Matrix44 identity;
    SetChannels(child, kChild);
    child.SetPivotPosition(1.0f, -2.0f, 0.5f);
    child.SetPivotRotation(0.3f, 0.0f, -0.2f);
    child.UpdatePivotTransform();
    Frame();
    EXPECT_NE(std::memcmp(&child.GetPivotMatrix(), &identity, sizeof identity), 0);
    child.SetPivotPosition(0, 0, 0);
    child.SetPivotRotation(0, 0, 0);
    child.UpdatePivotTransform();

    Node twin;
    Always(twin);
    SetChannels(twin, kChild);
    parent.AddChild(&twin);
    twin.Initialise(&parent);
    Frame();
    for (const Node* node : {&child, &twin}) {
        EXPECT_EQ(std::memcmp(&node->GetPivotMatrix(), &identity, sizeof identity), 0);
        EXPECT_EQ(std::memcmp(&node->GetPivotInverse(), &identity, sizeof identity), 0);
    }
    EXPECT_EQ(std::memcmp(&child.m_localMatrix, &twin.m_localMatrix, sizeof(Core::Matrix44)), 0);
    EXPECT_EQ(std::memcmp(&child.m_worldMatrix, &twin.m_worldMatrix, sizeof(Core::Matrix44)), 0);
    parent.RemoveChild(&twin);
}

// A node whose channels hold still leaves its envelopes as they are from one
// frame to the next. After every change below, and after none, the node
// must hold the very bits of a twin that evaluates its envelopes every
// frame; so must the node whose channels they follow, which the follower
// evaluates in turn.
namespace {

// Gives the envelope it modulates its owner's heading as it finds it.
class HeadingReader : public ValueModifier {
public:
    void ApplyToEnvelope(RenderContext* context, BaseNode* owner, Envelope* envelope, float ownerTime,
                         bool flag) override
    {
        if (auto* node = dynamic_cast<Node*>(owner))
            m_amount.SetDefault(node->GetTransformEnvelope(Node::kRotationHeading)->GetValue());
        ValueModifier::ApplyToEnvelope(context, owner, envelope, ownerTime, flag);
    }
};

// Adds to its owner's Y scale as it modulates: a write into another of the
// node's envelopes, which a full evaluation starts again from the default.
class ScaleNudger : public ValueModifier {
public:
    void ApplyToEnvelope(RenderContext* context, BaseNode* owner, Envelope* envelope, float ownerTime,
                         bool flag) override
    {
        if (auto* node = dynamic_cast<Node*>(owner)) {
            Envelope* scale = node->GetTransformEnvelope(Node::kScaleY);
            scale->SetValue(scale->GetValue() + 0.5f);
        }
        ValueModifier::ApplyToEnvelope(context, owner, envelope, ownerTime, flag);
    }
};

} // namespace

TEST_F(NodeTransformPeerTest, AStillNodeHoldsWhatAnEvaluationEveryFrameGives)
{
    Node held, twin, source, sourceTwin, target;
    ValueModifier modifier;
    modifier.m_amount.SetDefault(2.5f);
    HeadingReader reader;
    ScaleNudger nudger;
    int32_t place = -60;
    for (BaseNode* n :
         std::initializer_list<BaseNode*>{&source, &sourceTwin, &target, &modifier, &reader, &nudger}) {
        Always(*n);
        n->SetGraphPosition(0, place += 10); // before the others
        root.AddChild(n);
    }
    root.SortChildrenByGraphPosition();
    for (Node* n : {&held, &twin}) {
        Always(*n);
        parent.AddChild(n);
    }
    SetChannels(parent, kParent);
    // A heading whose turn to degrees and back changes its bits.
    for (Node* n : {&source, &sourceTwin})
        SetChannels(*n, Channels{2.0f, -1.0f, 0.5f, 0.0025f, 0.1f, 0.0f, 1, 1, 1});
    SetChannels(target, Channels{5.0f, 4.0f, -3.0f, 0, 0, 0, 1, 1, 1});

    using Change = std::function<void(Node& node, Node& source)>;
    const Change none = [](Node&, Node&) {};
    const struct Step {
        const char* what;
        Change change;
        // The held node leaves its envelopes alone in the frame: only a
        // change through them makes it evaluate them again.
        bool stillBefore;
    } steps[] = {
        {"first frame", [](Node& n, Node&) { SetChannels(n, kChild); }, false},
        {"nothing changed", none, true},
        {"and again", none, true},
        {"a default", [](Node& n, Node&) { n.GetTransformEnvelope(Node::kRotationBank)->SetDefault(0.0025f); }, false},
        {"a value written between frames",
         [](Node& n, Node&) { n.GetTransformEnvelope(Node::kPositionX)->SetValue(9.0f); }, false},
        {"the default back", none, true},
        {"a track",
         [](Node& n, Node&) {
             n.GetTransformEnvelope(Node::kPositionY)->SetTrack(LinearTrack({{0.0f, 0.0f}, {8.0f, 8.0f}}), 0);
         },
         false},
        {"the track moving on", none, false},
        {"the track taken away", [](Node& n, Node&) { n.GetTransformEnvelope(Node::kPositionY)->SetTrack(nullptr, 0); },
         false},
        {"a DMX channel", [](Node& n, Node&) { n.GetTransformEnvelope(Node::kScaleY)->SetDmxChannel(3); }, false},
        {"no DMX channel",
         [](Node& n, Node&) { n.GetTransformEnvelope(Node::kScaleY)->SetDmxChannel(Envelope::kNoDmxChannel); },
         false},
        {"a modifier linked",
         [&](Node& n, Node&) { n.GetTransformEnvelope(Node::kPositionZ)->LinkNode(&modifier); }, false},
        {"the modifier's frame", none, false},
        {"the modifier unlinked",
         [&](Node& n, Node&) { n.GetTransformEnvelope(Node::kPositionZ)->UnlinkNode(&modifier); }, false},
        // A modifier writing into another channel: that channel evaluates
        // again every frame, as it would with all of them evaluated.
        {"a modifier nudging the scale",
         [&](Node& n, Node&) { n.GetTransformEnvelope(Node::kPositionZ)->LinkNode(&nudger); }, false},
        {"the nudger's frame", none, false},
        {"the nudger's next frame", none, false},
        {"the nudger unlinked",
         [&](Node& n, Node&) { n.GetTransformEnvelope(Node::kPositionZ)->UnlinkNode(&nudger); }, false},
        {"still again", none, true},
        {"the parent moved",
         [&](Node&, Node&) { parent.GetTransformEnvelope(Node::kPositionX)->SetDefault(7.0f); }, true},
        {"channels of another node followed",
         [](Node& n, Node& s) {
             n.SetPositionNode(&s);
             n.GetChannelFollow().source[Node::kPositionY] = Node::kPositionX;
             n.GetChannelFollow().source[Node::kRotationBank] = Node::kRotationHeading;
         },
         true},
        {"one channel no longer followed",
         [](Node& n, Node&) { n.GetChannelFollow().source[Node::kPositionY] = -1; }, false},
        {"no node followed", [](Node& n, Node&) { n.SetPositionNode(nullptr); }, false},
        {"still after following", none, true},
        {"a node aimed at", [&](Node& n, Node&) { n.m_goalNode = &target; }, true},
        {"no longer aimed", [](Node& n, Node&) { n.m_goalNode = nullptr; }, false},
        {"a node whose heading is taken", [](Node& n, Node& s) { n.GetFollowNodes()[0] = &s; }, true},
        {"none taken", [](Node& n, Node&) { n.GetFollowNodes()[0] = nullptr; }, true},
        {"still at the end", none, true},
        // A held node's frame writes no matrix: every way its world or its
        // record could change under it brings the full evaluation back.
        {"the parent moved back",
         [&](Node&, Node&) { parent.GetTransformEnvelope(Node::kPositionX)->SetDefault(1.0f); }, true},
        {"still under a still parent", none, true},
        {"the parent's position inherited alone", [](Node& n, Node&) { n.m_inheritMask = 7; }, true},
        {"all inherited again", [](Node& n, Node&) { n.m_inheritMask = BaseNode::kInheritAll; }, true},
        {"disabled", [](Node& n, Node&) { n.m_enabled = 0; }, true},
        {"enabled again", [](Node& n, Node&) { n.m_enabled = 1; }, true},
        {"the parent out of range", [&](Node&, Node&) { parent.m_endTime = 1; }, true},
        {"the parent in range again", [&](Node&, Node&) { parent.m_endTime = 1000000; }, true},
        {"the parent remapping its children's time", [&](Node&, Node&) { parent.m_remapsChildTime = 1; }, true},
        {"no remapping", [&](Node&, Node&) { parent.m_remapsChildTime = 0; }, true},
        {"a second path through the root",
         [&](Node& n, Node&) {
             root.AddChild(&n);
             Prepare(root);
         },
         true},
        {"two paths, still", none, true},
        {"one path again",
         [&](Node& n, Node&) {
             root.RemoveChild(&n);
             Prepare(root);
         },
         true},
        {"a transform modifier linked", [&](Node& n, Node&) { n.m_transformModifiers.AddLink(&target); }, true},
        {"the transform modifier's frame", none, true},
        {"the transform modifier unlinked", [&](Node& n, Node&) { n.m_transformModifiers.ClearLinks(); }, true},
        {"still without the modifier", none, true},
        // One channel keyed: the node evaluates it alone, and the others
        // only when they change.
        {"one channel keyed",
         [](Node& n, Node&) {
             n.GetTransformEnvelope(Node::kPositionX)->SetTrack(LinearTrack({{0.0f, 0.0f}, {8.0f, 8.0f}}), 0);
         },
         false},
        {"keyed, a still channel's value written",
         [](Node& n, Node&) { n.GetTransformEnvelope(Node::kPositionY)->SetValue(-3.0f); }, false},
        {"keyed, a still channel's default",
         [](Node& n, Node&) { n.GetTransformEnvelope(Node::kScaleZ)->SetDefault(2.0f); }, false},
        {"keyed and aimed", [&](Node& n, Node&) { n.m_goalNode = &target; }, false},
        {"keyed, no longer aimed", [](Node& n, Node&) { n.m_goalNode = nullptr; }, false},
        {"keyed, following another node's channel",
         [](Node& n, Node& s) {
             n.SetPositionNode(&s);
             n.GetChannelFollow().source[Node::kRotationBank] = Node::kRotationHeading;
         },
         false},
        {"keyed, no node followed", [](Node& n, Node&) { n.SetPositionNode(nullptr); }, false},
        {"keyed, a still channel given a DMX channel",
         [](Node& n, Node&) { n.GetTransformEnvelope(Node::kScaleY)->SetDmxChannel(3); }, false},
        {"keyed, the DMX channel cleared",
         [](Node& n, Node&) { n.GetTransformEnvelope(Node::kScaleY)->SetDmxChannel(Envelope::kNoDmxChannel); },
         false},
        {"keyed, still channels as they were", none, false},
        // A modifier that reads another channel sees it as a full
        // evaluation leaves it: its turn to degrees and back changes bits.
        {"keyed, the heading turned",
         [](Node& n, Node&) { n.GetTransformEnvelope(Node::kRotationHeading)->SetDefault(0.0025f); }, false},
        {"keyed, a modifier reading the heading",
         [&](Node& n, Node&) {
             // From zero, so that the heading's last bit shows.
             n.GetTransformEnvelope(Node::kPositionZ)->SetDefault(0.0f);
             n.GetTransformEnvelope(Node::kPositionZ)->LinkNode(&reader);
         },
         false},
        {"keyed, the reader's frame", none, false},
        {"keyed, the reader unlinked",
         [&](Node& n, Node&) { n.GetTransformEnvelope(Node::kPositionZ)->UnlinkNode(&reader); }, false},
        {"the key taken away", [](Node& n, Node&) { n.GetTransformEnvelope(Node::kPositionX)->SetTrack(nullptr, 0); },
         false},
        {"still once more", none, true},
    };
    // After these steps' frames the node evaluates the linked channel and
    // the turns, which a modifier may read; and with the nudger, the scale
    // it writes into.
    const std::set<std::string> linkedAlone = {"the modifier's frame", "the nudger's frame",
                                               "the nudger's next frame"};
    // After these steps' frames only the keyed channel is evaluated.
    const std::set<std::string> keyedAlone = {"one channel keyed", "keyed, a still channel's value written",
                                              "keyed, a still channel's default", "keyed, no longer aimed",
                                              "keyed, the DMX channel cleared", "keyed, still channels as they were"};
    Prepare(root);
    float t = 0.5f;
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.change(held, source);
        step.change(twin, sourceTwin);
        EXPECT_EQ(held.TransformHoldsStill(), step.stillBefore);
        // The twins evaluate everything, every frame.
        for (Node* n : {&twin, &sourceTwin}) {
            n->m_evaluatesAlone = false;
            n->m_envelopesHeld = 0;
            n->m_heldMask = 0;
            n->m_valuesFromEnvelopes = false;
        }
        RunFrame(root, context, manager, t += 0.25f);
        if (linkedAlone.count(step.what)) {
            EXPECT_FALSE(held.m_evaluatesAlone);
            const uint32_t written = std::string(step.what) == "the modifier's frame" ? 0 : 1u << Node::kScaleY;
            EXPECT_EQ(held.m_heldMask, Node::kAllChannels & ~(1u << Node::kPositionZ) & ~written);
        }
        if (keyedAlone.count(step.what)) {
            EXPECT_TRUE(held.m_evaluatesAlone);
            EXPECT_EQ(held.m_heldMask, Node::kAllChannels & ~(1u << Node::kPositionX));
        }
        for (const auto& [node, other] : {std::pair{&held, &twin}, std::pair{&source, &sourceTwin}}) {
            for (int i = 0; i < Node::kNumChannels; ++i) {
                const float a = node->GetTransformEnvelope(i)->GetValue();
                const float b = other->GetTransformEnvelope(i)->GetValue();
                EXPECT_EQ(std::memcmp(&a, &b, sizeof a), 0) << "channel " << i << ": " << a << " against " << b;
            }
            EXPECT_EQ(std::memcmp(&node->m_localMatrix, &other->m_localMatrix, sizeof(Core::Matrix44)), 0);
            EXPECT_EQ(std::memcmp(&node->m_worldMatrix, &other->m_worldMatrix, sizeof(Core::Matrix44)), 0);
            EXPECT_EQ(std::memcmp(&node->m_previousWorldMatrix, &other->m_previousWorldMatrix, sizeof(Core::Matrix44)),
                      0);
            EXPECT_EQ(std::memcmp(&node->m_parentMatrix, &other->m_parentMatrix, sizeof(Core::Matrix44)), 0);
            EXPECT_EQ(std::memcmp(node->m_accumulatedRotation, other->m_accumulatedRotation, 3 * sizeof(float)), 0);
            EXPECT_EQ(std::memcmp(node->m_accumulatedScale, other->m_accumulatedScale, 3 * sizeof(float)), 0);
            EXPECT_EQ(node->m_localTime, other->m_localTime);
            EXPECT_EQ(node->m_rendered, other->m_rendered);
            ASSERT_EQ(node->GetNumInstances(), other->GetNumInstances());
            for (uint32_t i = 0; i < node->GetNumInstances(); ++i) {
                const InstanceRecord& a = node->GetInstance(i);
                const InstanceRecord& b = other->GetInstance(i);
                EXPECT_EQ(a.valid, b.valid) << "record " << i;
                EXPECT_EQ(a.previousValid, b.previousValid) << "record " << i;
                EXPECT_EQ(std::memcmp(&a.world, &b.world, sizeof(Core::Matrix44)), 0) << "record " << i;
                EXPECT_EQ(std::memcmp(&a.previousWorld, &b.previousWorld, sizeof(Core::Matrix44)), 0) << "record " << i;
            }
        }
        // The steps that hold still, with nothing about them changed, leave
        // the node's matrices to the frames before.
        if (std::string(step.what) == "still under a still parent" || std::string(step.what) == "two paths, still") {
            EXPECT_EQ(held.m_worldHeld, std::string(step.what) == "still under a still parent" ? 1 : 0);
        }
    }
    for (Node* n : {&held, &twin})
        parent.RemoveChild(n);
    for (BaseNode* n :
         std::initializer_list<BaseNode*>{&source, &sourceTwin, &target, &modifier, &reader, &nudger})
        root.RemoveChild(n);
}
