// The run-time nodes a Cinema 4D scene becomes: node kinds through the
// loader handler, names and unique paths, transform tracks (positions times
// the scene scale, keys, the end time), light, effector and spline values,
// symmetry halves, cloners with their values and effectors, and the handler failing to make
// a node. Bridge trees are built in memory.

#include "RecordingHandler.h"

#include "c4d/Nodes.h"
#include "core/math/Keyframe.h"
#include "resource/C4DFile.h"
#include "resource/lightwave/LwsNodeTypes.h"
#include "scenegraph/cameras/CameraNode.h"
#include "scenegraph/lights/LightNode.h"
#include "scenegraph/rigs/SplineNode.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace TessTest;
namespace C4D = Tessarine::TessarineC4D;
namespace SG = Tessarine::Scenegraph;

namespace {

// The ids are products: an effector's id is the effector base's id times one more factor, and that
// base is the plain node's id times another. The handler below compares them for equality, so they
// have to match the ids the scene builder asks for; an id it does not know yields null.
constexpr uint32_t kC4DNodesEffectorBase = SG::Node::kTypeId * 1753;
constexpr uint32_t kC4DNodesPlainEffector = kC4DNodesEffectorBase * 1759;
constexpr uint32_t kC4DNodesRandomiseEffector = kC4DNodesEffectorBase * 1777;
constexpr uint32_t kC4DNodesFractureType = SG::Node::kTypeId * 1783;
constexpr uint32_t kC4DNodesClonerType = SG::Node::kTypeId * 1447;

// A fracture node (or, of the cloner type, a cloner with the values it was
// handed): its "Effectors" input, then the node's.
class C4DNodesFracture : public SG::Node {
public:
    explicit C4DNodesFracture(uint32_t typeId = kC4DNodesFractureType) : m_typeId(typeId) {}
    uint32_t GetTypeId() const override { return m_typeId; }
    int32_t GetNodeInputs(SG::NodeInputList& out) override
    {
        // The node's own input goes in front of the inherited ones, and the returned count has to
        // cover both, hence 1 plus the base's result.
        out.PushBack(&m_effectors);
        return 1 + SG::Node::GetNodeInputs(out);
    }
    SG::NodeInput m_effectors{"Effectors", 1000};
    uint32_t m_typeId;
    SceneClonerValues m_cloner;
    // Tells values that were handed over from a default-constructed set, which could otherwise
    // pass for them.
    bool m_clonerSet = false;
};

// A node of a type id the recording handler was asked for.
class C4DNodesKindNode : public SG::Node {
public:
    explicit C4DNodesKindNode(uint32_t typeId) : m_typeId(typeId) {}
    uint32_t GetTypeId() const override { return m_typeId; }
    uint32_t m_typeId;
    SceneEffectorValues m_effector;
    bool m_effectorSet = false;
};

// Makes the scene-graph kinds (cameras, lights, splines), stand-ins of
// object and effector nodes, and records what it is handed.
class C4DNodesHandler : public RecordingHandler {
public:
    SG::Node* CreateSceneNode(uint32_t typeId) override
    {
        m_calls.push_back("CreateSceneNode " + std::to_string(typeId));
        // The refusal comes after the request is recorded and covers all type ids. Plain nodes are
        // still made while it is set, as the skipped-subtree test shows, so the builder does not
        // depend on this call for them.
        if (m_refuse) return nullptr;
        // Off by default: a test that wants fracture nodes has to set m_makeFractures before it
        // runs the build. A null here leads to one merged object, not to a skipped node.
        if (typeId == kC4DNodesFractureType) return m_makeFractures ? new C4DNodesFracture() : nullptr;
        if (typeId == kC4DNodesClonerType) return new C4DNodesFracture(typeId);
        if (typeId == SG::CameraNode::kTypeId) return new SG::CameraNode();
        if (typeId == SG::LightNode::kTypeId) return new SG::LightNode();
        if (typeId == SG::SplineNode::kTypeId) return new SG::SplineNode();
        if (typeId == kLwsObjectNodeTypeId || typeId == kC4DNodesPlainEffector || typeId == kC4DNodesRandomiseEffector)
            return new C4DNodesKindNode(typeId);
        return nullptr;
    }
    void SetSceneNodeObject(SG::Node* node, Object*, int32_t layer) override { m_layers.emplace_back(node, layer); }
    // Decides what may be linked as an effector: a node whose type id is neither of the two
    // effector ids is turned down, even if its name is listed. Null gives false.
    bool IsSceneEffectorNode(const SG::Node* node) const override
    {
        return node && (node->GetTypeId() == kC4DNodesPlainEffector || node->GetTypeId() == kC4DNodesRandomiseEffector);
    }
    void SetSceneEffectorValues(SG::Node* node, const SceneEffectorValues& values) override
    {
        // The cast holds because CreateSceneNode makes a C4DNodesKindNode for both effector ids. A
        // new effector kind with another class would need its own branch here.
        auto* kind = static_cast<C4DNodesKindNode*>(node);
        kind->m_effector = values;
        kind->m_effectorSet = true;
    }
    void SetSceneClonerValues(SG::Node* node, const SceneClonerValues& values) override
    {
        // Relies on CreateSceneNode answering the cloner id with a C4DNodesFracture, which doubles
        // as the cloner.
        auto* cloner = static_cast<C4DNodesFracture*>(node);
        cloner->m_cloner = values;
        cloner->m_clonerSet = true;
    }
    bool m_refuse = false;
    bool m_makeFractures = false;
    std::vector<std::pair<SG::Node*, int32_t>> m_layers;
};

// A bridge tree built in memory; nodes are kept here, the tree links them.
struct C4DNodesTree {
    // The vector owns the added nodes, while m_parent and m_children are plain pointers into it or
    // to the root. The tree therefore has to stay alive and in place for as long as a build walks
    // it.
    C4D::NullNode root;
    std::vector<std::unique_ptr<C4D::BaseNode>> nodes;

    template <class T>
    T* Add(C4D::BaseNode* parent, const std::string& name, const std::string& link = "")
    {
        auto node = std::make_unique<T>();
        node->m_objectName = name;
        node->m_uniqueId = link;
        node->m_parent = parent;
        // Gives added nodes a scale of 1 on all three axes unless a test sets something else. The
        // loop relies on the three scale tracks having consecutive indices.
        for (int32_t i = C4D::kTrackScaleX; i <= C4D::kTrackScaleZ; ++i) node->m_tracks[i].value = 1.0f;
        // The plain pointer has to be taken before the move, which leaves the unique_ptr empty.
        T* made = node.get();
        parent->m_children.push_back(made);
        nodes.push_back(std::move(node));
        return made;
    }
};

// Builds the tree's nodes with the handler (scene scale 0.01 unless set).
struct C4DNodesBuild {
    // Released in the destructor instead of deleted, because the handler is shared by reference
    // count.
    C4DNodesHandler& handler = *new C4DNodesHandler(); // reference-counted
    C4DFile file;
    C4DNodesBuild() { handler.m_properties.m_sceneScale = 0.01f; }
    ~C4DNodesBuild() { handler.Release(); }
    void Run(const C4DNodesTree& tree)
    {
        // Linking is a second pass because a cloner or fracture can name effectors that stand
        // later in the tree: in the tests below "Push" is added after the node that lists it, so
        // it does not exist yet when that node is built.
        file.BuildNodes(tree.root, &file.GetRootNode(), &handler);
        file.LinkEffectors(tree.root, &handler);
    }
    SG::Node* ByPath(const std::string& path) const
    {
        // Returns null for a path that was not built, which tests use to show that a node is
        // absent as well as present.
        for (SG::Node* node : file.GetNodes())
            if (node->GetUniquePath() == path) return node;
        return nullptr;
    }
};

// Interpolation 2 is expected to arrive as a linear key and 3 as a stepped one; the track test
// uses both.
C4D::AnimKey C4DNodesKey(float time, float value, int32_t interpolation = 2)
{
    C4D::AnimKey key;
    key.time = time;
    key.value = value;
    key.interpolation = interpolation;
    return key;
}

} // namespace

TEST(C4DSceneNodes, UniquePathsNamesAndReferenceNamesFollowTheTree)
{
    C4DNodesTree tree;
    // Names repeat among siblings on purpose. The first of a name keeps the bare path and later
    // ones get a counter, so three cubes become "_Group_Cube", "_Group_Cube_1" and
    // "_Group_Cube_2". GetName keeps the plain name, and the link id becomes the reference name.
    C4D::BaseNode* group = tree.Add<C4D::NullNode>(&tree.root, "Group", "00aa");
    for (const char* link : {"01", "02", "03"}) tree.Add<C4D::NullNode>(group, "Cube", link);
    tree.Add<C4D::NullNode>(&tree.root, "Group", "00bb");
    C4DNodesBuild build;
    build.Run(tree);

    // Listed in build order, parent before children: the first group's cubes come before the
    // second group. The size check after it guards the indexing.
    const struct {
        const char* path;
        const char* name;
        const char* reference;
    } expected[] = {
        {"_Group", "Group", "00aa"},         {"_Group_Cube", "Cube", "01"}, {"_Group_Cube_1", "Cube", "02"},
        {"_Group_Cube_2", "Cube", "03"}, {"_Group_1", "Group", "00bb"},
    };
    ASSERT_EQ(build.file.GetNodes().size(), std::size(expected));
    for (size_t i = 0; i < std::size(expected); ++i) {
        const SG::Node* node = build.file.GetNodes()[i];
        EXPECT_EQ(node->GetUniquePath(), expected[i].path) << i;
        EXPECT_EQ(node->GetName(), expected[i].name) << i;
        EXPECT_EQ(node->GetReferenceName(), expected[i].reference) << i;
    }
    SG::Node* top = build.ByPath("_Group");
    ASSERT_NE(top, nullptr);
    EXPECT_EQ(top->GetNumChildren(), 3u);
    // The link has to exist in both directions, from the root to its child and from the child back
    // to its parent.
    EXPECT_TRUE(build.file.GetRootNode().HasChild(top));
    EXPECT_TRUE(top->HasParent(&build.file.GetRootNode()));
}

TEST(C4DSceneNodes, TracksScalePositionsOnlyAndTheLastKeySetsTheEndTime)
{
    C4DNodesTree tree;
    C4D::BaseNode* moved = tree.Add<C4D::NullNode>(&tree.root, "Moved");
    // Positions are multiplied by the scene scale of 0.01, both the resting value and the keys:
    // 200 becomes 2 and the key value 300 becomes 3. Rotations and scales pass unchanged.
    moved->m_tracks[C4D::kTrackPositionX].value = 200.0f;
    moved->m_tracks[C4D::kTrackPositionX].keys = {C4DNodesKey(0.0f, 0.0f), C4DNodesKey(1.0f, 300.0f)};
    moved->m_tracks[C4D::kTrackRotationH].value = -0.5f;
    // This track's last key at 2.5 is later than the position track's at 1.0, so the end time has
    // to be the maximum over all tracks and not that of the first one.
    moved->m_tracks[C4D::kTrackRotationH].keys = {C4DNodesKey(0.5f, -1.5f, 3), C4DNodesKey(2.5f, -3.0f)};
    moved->m_tracks[C4D::kTrackScaleY].value = 2.0f;
    // Keys of a still node, and a node without keys, do not move the end.
    C4D::BaseNode* still = tree.Add<C4D::NullNode>(&tree.root, "Still");
    still->m_tracks[C4D::kTrackPositionZ].value = -50.0f;
    C4DNodesBuild build;
    build.Run(tree);

    SG::Node* node = build.ByPath("_Moved");
    ASSERT_NE(node, nullptr);
    const struct {
        int32_t channel;
        float value;
        std::vector<std::pair<float, float>> keys; // time (seconds), value
        int32_t firstInterpolation;
    } expected[] = {
        {SG::Node::kPositionX, 2.0f, {{0.0f, 0.0f}, {1.0f, 3.0f}}, Core::kKeyframeLinear},
        {SG::Node::kRotationHeading, -0.5f, {{0.5f, -1.5f}, {2.5f, -3.0f}}, Core::kKeyframeStepped},
        {SG::Node::kScaleY, 2.0f, {}, 0},
        {SG::Node::kPositionY, 0.0f, {}, 0},
    };
    for (const auto& e : expected) {
        SG::Envelope* envelope = node->GetTransformEnvelope(e.channel);
        EXPECT_FLOAT_EQ(envelope->GetDefaultValue(), e.value) << e.channel;
        Core::Keyframe* track = envelope->GetTrack();
        // A channel without keys may have no track at all or an empty one; both are accepted, and
        // the remaining checks would read keys that do not exist.
        if (e.keys.empty()) {
            EXPECT_TRUE(!track || track->GetNumKeys() == 0) << e.channel;
            continue;
        }
        ASSERT_NE(track, nullptr) << e.channel;
        ASSERT_EQ(track->GetNumKeys(), e.keys.size()) << e.channel;
        for (uint32_t k = 0; k < e.keys.size(); ++k) {
            EXPECT_FLOAT_EQ(track->GetKey(k)->GetFTime(), e.keys[k].first) << e.channel << " " << k;
            EXPECT_FLOAT_EQ(track->GetKey(k)->m_values[0], e.keys[k].second) << e.channel << " " << k;
        }
        EXPECT_EQ(track->GetKey(0)->m_interpolation, e.firstInterpolation) << e.channel;
    }
    EXPECT_FLOAT_EQ(build.ByPath("_Still")->GetTransformEnvelope(SG::Node::kPositionZ)->GetDefaultValue(), -0.5f);
    EXPECT_FLOAT_EQ(build.file.GetEndTime(), 2.5f);
}

TEST(C4DSceneNodes, SplineKnotsTakeTangentsForTheirOwnPointsOnly)
{
    const C4D::Float3 p[3] = {{0, 0, 0}, {100, 0, 0}, {100, 100, 0}};
    // The factor depends on the spline type: 10/3 for type 2, 4 for types 3 and 4, and 0 for the
    // linear type 0, whose tangents vanish. The counts cover equal, surplus and missing tangents
    // as well as a spline without points.
    const struct {
        const char* what;
        int32_t points;
        int32_t tangents;
        int32_t type;
        bool closed;
        float factor;
    } cases[] = {
        {"as many tangents as points", 3, 3, 2, false, 3.333333f},
        {"more tangents than points", 2, 5, 3, false, 4.0f},
        {"fewer tangents than points", 3, 1, 4, true, 4.0f},
        {"linear spline", 3, 3, 0, true, 0.0f},
        {"no points", 0, 4, 2, false, 3.333333f},
    };
    for (const auto& c : cases) {
        C4D::SplineNode spline;
        spline.m_points.assign(p, p + c.points);
        // Left tangents point along negative x and right ones along y, with length i + 1, so a
        // value in a knot reveals which side and which index it was taken from.
        for (int32_t i = 0; i < c.tangents; ++i) {
            spline.m_leftTangents.push_back({-float(i + 1), 0, 0});
            spline.m_rightTangents.push_back({0, float(i + 1), 0});
        }
        spline.m_splineType = c.type;
        spline.m_flag1002 = c.closed ? 1 : 0;
        const std::vector<SG::SplineKnot> knots = C4DFile::BuildSplineKnots(spline, 0.5f);
        ASSERT_EQ(int32_t(knots.size()), c.points) << c.what;
        // The number of points that have a tangent of their own. With 2 points and 5 tangents it
        // is 2, and the surplus tangents must not be reached.
        const int32_t t = std::min(c.points, c.tangents);
        for (int32_t i = 0; i < c.points; ++i) {
            const SG::SplineKnot& knot = knots[size_t(i)];
            EXPECT_FLOAT_EQ(knot.position.x, p[i].x * 0.5f) << c.what << " " << i;
            EXPECT_FLOAT_EQ(knot.startTime, float(i)) << c.what;
            EXPECT_FLOAT_EQ(knot.endTime, float(i + 1)) << c.what;
            EXPECT_FLOAT_EQ(knot.up.y, 1.0f) << c.what;
            if (i < t) {
                // nextTangent is the next point's left tangent with its sign turned, and the index
                // wraps to 0 after the last usable one, even on an open spline. For three points
                // of type 2, knot 1 gets tangent.y = 2 * 0.5 * 10/3 = 3.33 and nextTangent.x = 3 *
                // 0.5 * 10/3 = 5, while knot 2 takes its nextTangent from point 0.
                const int32_t next = i + 1 < t ? i + 1 : 0;
                EXPECT_FLOAT_EQ(knot.tangent.y, float(i + 1) * 0.5f * c.factor) << c.what << " " << i;
                EXPECT_FLOAT_EQ(knot.nextTangent.x, float(next + 1) * 0.5f * c.factor) << c.what << " " << i;
            } else {
                // A point without its own tangent gets the unit x direction times the factor, and
                // the scale of 0.5 is not applied: points 1 and 2 of the one-tangent case expect
                // 4, not 2.
                EXPECT_FLOAT_EQ(knot.tangent.x, c.factor) << c.what << " " << i;
                EXPECT_FLOAT_EQ(knot.nextTangent.x, c.factor) << c.what << " " << i;
            }
        }
        // front() and back() need at least one knot, which the case without points does not have.
        // A closed spline's last knot leads to the first position, an open one's stays at its own.
        if (c.points > 0) {
            const SG::SplineKnot& last = knots.back();
            EXPECT_FLOAT_EQ(last.nextPosition.x, c.closed ? knots.front().position.x : last.position.x) << c.what;
            EXPECT_FLOAT_EQ(last.nextPosition.y, c.closed ? knots.front().position.y : last.position.y) << c.what;
        }
    }
}

TEST(C4DSceneNodes, KindsBecomeTheHandlersNodesWithTheirValues)
{
    C4DNodesTree tree;
    tree.Add<C4D::CameraNode>(&tree.root, "Camera");
    auto* light = tree.Add<C4D::LightNode>(&tree.root, "Light", "11");
    light->m_lightKind = 1;
    light->m_intensity = 0.75f;
    light->m_colour = {1.0f, 0.5f, 0.25f};
    auto* spline = tree.Add<C4D::SplineNode>(&tree.root, "Path");
    spline->m_points = {{0, 0, 0}, {100, 0, 0}};
    // The same flag that closes a spline's knots makes the node loop.
    spline->m_flag1002 = 1;
    auto* plain = tree.Add<C4D::PlainEffectorNode>(&tree.root, "Plain", "e1");
    // Positions and the vector set below are scaled by 0.01, so {100, 200, 300} arrives as {1, 2,
    // 3} and {100, 200, 400} as {1, 2, 4}. Rotation and scale arrive as given, and 50 arrives as a
    // falloff of 0.5.
    plain->m_position = {100, 200, 300};
    plain->m_rotation = {-0.5f, 0.25f, 0};
    plain->m_scale = {2, 3, 4};
    plain->m_value1070 = 1;
    plain->m_effectorMode = 6;
    plain->m_value5126 = 3;
    plain->m_value5102 = 50.0f;
    plain->m_vector5103 = {100, 200, 400};
    // The two flags together yield channels 1 | 4. The test does not tell which flag sets which
    // bit; the random effector's flag alone yields 2.
    plain->m_flag1060 = 1;
    plain->m_flag1061 = 1;
    auto* random = tree.Add<C4D::RandomiseEffectorNode>(&tree.root, "Random", "e2");
    random->m_flag1062 = 1;
    // An instance of a light is no object: a plain node without geometry.
    auto* instance = tree.Add<C4D::InstanceNode>(&tree.root, "Instance");
    // Refers to the light by its link id "11", not by its name.
    instance->m_referencedId = "11";
    tree.Add<C4D::BaseEffectorNode>(&tree.root, "Base effector");
    C4DNodesBuild build;
    build.Run(tree);

    auto* camera = dynamic_cast<SG::CameraNode*>(build.ByPath("_Camera"));
    EXPECT_NE(camera, nullptr);
    auto* madeLight = dynamic_cast<SG::LightNode*>(build.ByPath("_Light"));
    ASSERT_NE(madeLight, nullptr);
    EXPECT_EQ(madeLight->m_lightKind, 1);
    EXPECT_FLOAT_EQ(madeLight->m_brightness.GetDefaultValue(), 0.75f);
    EXPECT_FLOAT_EQ(madeLight->m_colourR.GetDefaultValue(), 1.0f);
    EXPECT_FLOAT_EQ(madeLight->m_colourG.GetDefaultValue(), 0.5f);
    EXPECT_FLOAT_EQ(madeLight->m_colourB.GetDefaultValue(), 0.25f);
    auto* path = dynamic_cast<SG::SplineNode*>(build.ByPath("_Path"));
    ASSERT_NE(path, nullptr);
    EXPECT_EQ(path->GetNumKnots(), 2);
    EXPECT_TRUE(path->m_looping);
    EXPECT_FLOAT_EQ(path->GetKnot(1).position.x, 1.0f);

    auto* madePlain = dynamic_cast<C4DNodesKindNode*>(build.ByPath("_Plain"));
    // The pointer is dereferenced below, so a missing node or one of another class has to end the
    // test here.
    ASSERT_NE(madePlain, nullptr);
    EXPECT_EQ(madePlain->m_typeId, kC4DNodesPlainEffector);
    ASSERT_TRUE(madePlain->m_effectorSet);
    const SceneEffectorValues& v = madePlain->m_effector;
    const std::pair<float, float> values[] = {
        {v.m_position[0], 1.0f},    {v.m_position[2], 3.0f},    {v.m_rotation[0], -0.5f},
        {v.m_rotation[1], 0.25f},   {v.m_scale[2], 4.0f},       {v.m_falloff, 0.5f},
        {v.m_falloffSize[0], 1.0f}, {v.m_falloffSize[2], 4.0f},
    };
    for (size_t i = 0; i < std::size(values); ++i) EXPECT_FLOAT_EQ(values[i].first, values[i].second) << i;
    EXPECT_EQ(v.m_space, 1);
    EXPECT_EQ(v.m_falloffMode, 6);
    EXPECT_EQ(v.m_linearFalloffAxis, 3);
    EXPECT_EQ(v.m_activeChannels, 1 | 4);
    auto* madeRandom = dynamic_cast<C4DNodesKindNode*>(build.ByPath("_Random"));
    ASSERT_NE(madeRandom, nullptr);
    EXPECT_EQ(madeRandom->m_typeId, kC4DNodesRandomiseEffector);
    EXPECT_EQ(madeRandom->m_effector.m_activeChannels, 2);

    for (const char* plainPath : {"_Instance", "_Base effector"}) {
        SG::Node* node = build.ByPath(plainPath);
        ASSERT_NE(node, nullptr) << plainPath;
        // The exact type id is compared because the derived nodes would also pass for an SG::Node.
        EXPECT_EQ(node->GetTypeId(), SG::Node::kTypeId) << plainPath;
    }
    // No node of this scene may have been given an object, the instance of the light included.
    EXPECT_TRUE(build.handler.m_layers.empty());
}

TEST(C4DSceneNodes, ASymmetrysHalvesShareItsChildrenAndTheRightOneIsMirrored)
{
    // The mirror plane picks the axis whose scale turns negative: 0 flips z, 1 flips x and 2 flips
    // y. The other two axes must stay at 1.
    const struct {
        int32_t mirror;
        int32_t axis;
    } cases[] = {{0, SG::Node::kScaleZ}, {1, SG::Node::kScaleX}, {2, SG::Node::kScaleY}};
    for (const auto& c : cases) {
        C4DNodesTree tree;
        auto* symmetry = tree.Add<C4D::SymmetryNode>(&tree.root, "Symmetry", "0a1b");
        symmetry->m_mirrorPlane = c.mirror;
        tree.Add<C4D::NullNode>(symmetry, "Arm");
        tree.Add<C4D::NullNode>(symmetry, "Leg");
        C4DNodesBuild build;
        build.Run(tree);

        // The halves take their paths from the symmetry's link id with a suffix, not from its
        // name, while the symmetry itself keeps the usual "_Symmetry".
        SG::Node* left = build.ByPath("0a1b_left");
        SG::Node* right = build.ByPath("0a1b_right");
        ASSERT_NE(left, nullptr) << c.mirror;
        ASSERT_NE(right, nullptr) << c.mirror;
        // The symmetry, its two halves, the arm and the leg make five. Building the children once
        // per half would give seven.
        EXPECT_EQ(build.file.GetNodes().size(), 5u) << c.mirror;
        for (int32_t axis : {SG::Node::kScaleX, SG::Node::kScaleY, SG::Node::kScaleZ})
            EXPECT_FLOAT_EQ(right->GetTransformEnvelope(axis)->GetDefaultValue(), axis == c.axis ? -1.0f : 1.0f)
                << c.mirror << " " << axis;
        ASSERT_EQ(left->GetNumChildren(), 2u) << c.mirror;
        ASSERT_EQ(right->GetNumChildren(), 2u) << c.mirror;
        // Both halves hold the very same child nodes, so the pointers have to be equal. A shared
        // child has one path, which is formed under the left half.
        for (uint32_t i = 0; i < 2; ++i) EXPECT_EQ(left->GetChild(i), right->GetChild(i)) << c.mirror;
        EXPECT_NE(build.ByPath("0a1b_left_Arm"), nullptr) << c.mirror;
        EXPECT_EQ(build.ByPath("_Symmetry")->GetNumChildren(), 2u) << c.mirror;
    }
}

TEST(C4DSceneNodes, ClonersTakeTheirValuesAndEveryEffectorOfTheNamesTheyList)
{
    const struct {
        const char* name;
        int32_t mode;
        int32_t count;           // the bridge's second integer value
        C4D::Float3 gridCount;
        // What counts depends on the mode. Mode 0 looks at the integer, so 7 is fine and 0 is
        // reported; mode 1 looks at the grid, so {3, 1, 1} is fine with an integer of 0, while {3,
        // 0, 1} is reported although the integer is 5.
        bool logsNoClones;
    } cases[] = {{"grid", 1, 0, {3, 1, 1}, false},
                 {"linear of seven", 0, 7, {0, 0, 0}, false},
                 {"linear of none", 0, 0, {0, 0, 0}, true},
                 {"grid without a row", 1, 5, {3, 0, 1}, true}};
    for (const auto& c : cases) {
        C4DNodesTree tree;
        auto* bridge = tree.Add<C4D::ClonerNode>(&tree.root, "Cloner", "c1");
        bridge->m_mode = c.mode;
        bridge->m_value1203 = 2;
        bridge->m_value1270 = c.count;
        bridge->m_vector1200 = c.gridCount;
        bridge->m_vector1201 = {200, 100, 50};
        // "e1" names two effectors, "missing" names nothing and "e2" names a node that is no
        // effector, so two links are expected. "e3" exists but is not listed and has to stay out.
        bridge->m_objectIds = {"e1", "missing", "e2"};
        tree.Add<C4D::NullNode>(bridge, "Clone");
        tree.Add<C4D::PlainEffectorNode>(&tree.root, "Push", "e1");
        tree.Add<C4D::RandomiseEffectorNode>(&tree.root, "Push again", "e1");
        tree.Add<C4D::NullNode>(&tree.root, "Not an effector", "e2");
        tree.Add<C4D::PlainEffectorNode>(&tree.root, "Unlisted", "e3");
        LogCapture log(true);
        C4DNodesBuild build;
        build.Run(tree);

        auto* cloner = dynamic_cast<C4DNodesFracture*>(build.ByPath("_Cloner"));
        ASSERT_NE(cloner, nullptr) << c.name;
        EXPECT_EQ(cloner->GetTypeId(), kC4DNodesClonerType) << c.name;
        EXPECT_EQ(cloner->GetNumChildren(), 1u) << c.name;
        ASSERT_TRUE(cloner->m_clonerSet) << c.name;
        const SceneClonerValues& v = cloner->m_cloner;
        EXPECT_EQ(v.m_mode, c.mode) << c.name;
        EXPECT_EQ(v.m_gridType, 2) << c.name;
        // No case sets this on the bridge node; 1 is expected whatever the mode.
        EXPECT_EQ(v.m_spawnMode, 1) << c.name;
        // The count arrives with a half added, 7 as 7.5 and 0 as 0.5, so that dropping the
        // fraction gives the integer back.
        EXPECT_FLOAT_EQ(v.m_numClones, float(c.count) + 0.5f) << c.name;
        const float counts[3] = {c.gridCount.x, c.gridCount.y, c.gridCount.z};
        const float sizes[3] = {2.0f, 1.0f, 0.5f}; // times the scene scale
        for (int i = 0; i < 3; ++i) {
            EXPECT_FLOAT_EQ(v.m_gridCount[i], counts[i]) << c.name << " axis " << i;
            EXPECT_FLOAT_EQ(v.m_gridSize[i], sizes[i]) << c.name << " axis " << i;
        }
        ASSERT_EQ(cloner->m_effectors.GetNumLinks(), 2u) << c.name << ": both effectors named e1, nothing else";
        // Effectors that share a link id are linked in the order in which they stand in the tree.
        EXPECT_EQ(cloner->m_effectors.GetNode(0), build.ByPath("_Push")) << c.name;
        EXPECT_EQ(cloner->m_effectors.GetNode(1), build.ByPath("_Push again")) << c.name;
        int logged = 0;
        for (const auto& record : log.Records())
            logged += record.message.find("cloner \"Cloner\" makes no clones") != std::string::npos;
        EXPECT_EQ(logged, c.logsNoClones ? 1 : 0) << c.name;
    }
}

TEST(C4DSceneNodes, ANodeTheHandlerCannotMakeIsSkippedWithItsSubtree)
{
    C4DNodesTree tree;
    auto* camera = tree.Add<C4D::CameraNode>(&tree.root, "Camera");
    // A plain node could be made without the handler, so its absence shows that the refused camera
    // takes its subtree with it instead of handing the child to the root.
    tree.Add<C4D::NullNode>(camera, "Below camera");
    tree.Add<C4D::NullNode>(&tree.root, "Kept");
    LogCapture log(true);
    C4DNodesBuild build;
    build.handler.m_refuse = true;
    build.Run(tree);
    ASSERT_EQ(build.file.GetNodes().size(), 1u);
    EXPECT_EQ(build.file.GetNodes()[0]->GetUniquePath(), "_Kept");
    bool logged = false;
    // The failed check is recognised by its recorded condition text, so renaming that variable in
    // the builder would break this test.
    for (const auto& record : log.Records()) logged = logged || record.condition == "newNode";
    EXPECT_TRUE(logged);

    // Without import properties nothing is made.
    C4DNodesBuild bare;
    // The same tree can be built again because Run takes it as const. The capture opened above is
    // still active and receives this build's message as well.
    bare.handler.SetImportProperties(nullptr);
    bare.Run(tree);
    EXPECT_TRUE(bare.file.GetNodes().empty());
    EXPECT_TRUE(log.Contains("Error: import properties must be supplied."));
}

// A fracture that names effectors becomes a fracture node whose pieces are
// its objects, with the named effectors that were made linked into its
// "Effectors"; one that names none, or a handler that makes no fracture
// nodes, leaves one merged object whose children are not visited.
TEST(C4DSceneNodes, FracturesNamingEffectorsKeepTheirObjectsAsPieces)
{
    const struct {
        const char* name;
        bool makesFractures;
        bool names;
        bool pieces;
    } cases[] = {{"named, made", true, true, true},
                 {"named, the handler makes none", false, true, false},
                 {"naming nothing", true, false, false}};
    for (const auto& c : cases) {
        C4DNodesTree tree;
        auto* fracture = tree.Add<C4D::FractureNode>(&tree.root, "Fracture", "f1");
        // "e9" names no node in the tree, so it must be passed over without costing the link to
        // "e1".
        if (c.names) fracture->m_objectIds = {"e1", "e9"};
        tree.Add<C4D::PolygonObjectNode>(fracture, "A", "a1");
        tree.Add<C4D::PolygonObjectNode>(fracture, "B", "b1");
        tree.Add<C4D::PlainEffectorNode>(&tree.root, "Push", "e1");
        C4DNodesBuild build;
        build.handler.m_makeFractures = c.makesFractures;
        LogCapture log(true); // the pieces have no meshes: "Object layer not found"
        build.Run(tree);

        SG::Node* node = build.ByPath("_Fracture");
        ASSERT_NE(node, nullptr) << c.name;
        auto* made = dynamic_cast<C4DNodesFracture*>(node);
        // A fracture node requires both a list of names and a handler that makes one; either
        // missing gives the merged object.
        EXPECT_EQ(made != nullptr, c.pieces) << c.name;
        if (c.pieces) {
            ASSERT_EQ(node->GetNumChildren(), 2u) << c.name;
            EXPECT_EQ(node->GetChild(0), build.ByPath("_Fracture_A")) << c.name;
            EXPECT_EQ(node->GetChild(0)->GetTypeId(), kLwsObjectNodeTypeId) << c.name;
            ASSERT_EQ(made->m_effectors.GetNumLinks(), 1u) << c.name << ": the effector that was made";
            EXPECT_EQ(made->m_effectors.GetNode(0), build.ByPath("_Push")) << c.name;
        } else {
            // When the handler answers null for the fracture id, the builder falls back to an
            // object node here, whereas a refused camera is dropped.
            EXPECT_EQ(node->GetTypeId(), kLwsObjectNodeTypeId) << c.name << ": the merged object";
            EXPECT_EQ(node->GetNumChildren(), 0u) << c.name;
            // The children are part of the merged object, so they must not appear as nodes
            // anywhere in the file, not just be missing below this node.
            EXPECT_EQ(build.ByPath("_Fracture_A"), nullptr) << c.name;
        }
    }
}
