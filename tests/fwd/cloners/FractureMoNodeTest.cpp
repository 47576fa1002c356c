// The fracture node on the CPU: object pieces below it are drawn once each
// with their own world transforms, moved, turned and scaled by the linked
// effectors' CPU forms; what is not an object piece is not drawn; a
// disabled or out-of-range fracture draws nothing. Pieces are stand-ins of
// the object kind that record the world matrix they were drawn with.

#include "fwd/cloners/FractureMoNode.h"
#include "fwd/cloners/KillBoxMoEffectorNode.h"
#include "fwd/cloners/PlainMoEffectorNode.h"
#include "fwd/cloners/RippleMoEffectorNode.h"
#include "fwd/objects/ObjectNode.h"

#include "core/math/MatrixFunctions.h"
#include "scenegraph/BaseRenderManager.h"
#include "scenegraph/RenderContext.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <map>
#include <memory>
#include <vector>

namespace {

namespace SG = Tessarine::Scenegraph;
namespace Core = Tessarine::Core;

// An object piece: a unit box around (1, 0, 0) of its own space.
class FracturePiece : public SG::Node {
public:
    uint32_t GetTypeId() const override { return Tessarine::Fwd::ObjectNode::kTypeId; }
    Core::BoundingBox& GetDefaultBounds(Core::BoundingBox& out) override
    {
        out = Core::BoundingBox(Core::Vector3(0.5f, -0.5f, -0.5f), Core::Vector3(1.5f, 0.5f, 0.5f));
        return out;
    }
    void Render(SG::RenderContext*, SG::BaseRenderManager*) override { m_drawn.push_back(m_worldMatrix); }
    std::vector<Core::Matrix44> m_drawn;
};

// Any other child (a light, a camera): records whether it was drawn.
class FractureOther : public SG::Node {
public:
    void Render(SG::RenderContext*, SG::BaseRenderManager*) override { ++m_drawn; }
    int m_drawn = 0;
};

void FractureAlways(Core::BaseNode& node)
{
    node.m_startTime = 0;
    node.m_endTime = 1000000;
}

void FractureExpectMatrixNear(const Core::Matrix44& a, const Core::Matrix44& b, const char* what)
{
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) EXPECT_NEAR(a.m[r][c], b.m[r][c], 1e-5f) << what << " [" << r << "][" << c << "]";
}

void FractureSetTransform(SG::Node& node, float x, float y, float z, float headingDegrees = 0, float scale = 1)
{
    node.m_transformEnvelopes[SG::Node::kPositionX].SetValue(x);
    node.m_transformEnvelopes[SG::Node::kPositionY].SetValue(y);
    node.m_transformEnvelopes[SG::Node::kPositionZ].SetValue(z);
    node.m_transformEnvelopes[SG::Node::kRotationHeading].SetValue(headingDegrees);
    for (int a = SG::Node::kScaleX; a <= SG::Node::kScaleZ; ++a) node.m_transformEnvelopes[a].SetValue(scale);
    for (SG::Envelope& e : node.m_transformEnvelopes) e.SetDefaultValue(e.GetValue());
}

// A root with a fracture node (moved) holding: piece a; piece b turned and
// scaled, with piece b2 below it; a group holding piece c; a light stand-in.
class FractureMoNodeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (Core::BaseNode* n : std::initializer_list<Core::BaseNode*>{&m_root, &m_fracture, &m_a, &m_b, &m_b2,
                                                                         &m_group, &m_c, &m_light})
            FractureAlways(*n);
        FractureSetTransform(m_fracture, 0, 2, 0);
        FractureSetTransform(m_a, -3, 0, 0);
        FractureSetTransform(m_b, 3, 0, 1, 90, 2);
        FractureSetTransform(m_b2, 0, 1, 0);
        FractureSetTransform(m_group, 0, 0, 5);
        FractureSetTransform(m_c, 1, 0, 0);
        m_root.AddChild(&m_fracture);
        m_fracture.AddChild(&m_a);
        m_fracture.AddChild(&m_b);
        m_b.AddChild(&m_b2);
        m_fracture.AddChild(&m_group);
        m_group.AddChild(&m_c);
        m_fracture.AddChild(&m_light);
        m_root.ResetInstanceCounts(nullptr);
        m_root.Initialise(nullptr);
    }
    void TearDown() override { m_manager->Release(); }

    void Frame(float t = 0.5f)
    {
        for (FracturePiece* p : {&m_a, &m_b, &m_b2, &m_c}) p->m_drawn.clear();
        m_light.m_drawn = 0;
        m_context.BeginFrame();
        m_context.m_renderManager = m_manager;
        m_context.m_time = m_context.m_previousTime = m_context.m_absoluteTime = t;
        m_context.m_ownerTime = m_context.m_time;
        m_root.Update(nullptr, &m_context, m_manager);
        m_root.RenderHierarchy(nullptr, &m_context, m_manager);
    }

    // Each piece's world without effectors, from a frame without them.
    std::map<const FracturePiece*, Core::Matrix44> PlainWorlds()
    {
        Frame();
        std::map<const FracturePiece*, Core::Matrix44> worlds;
        for (FracturePiece* p : {&m_a, &m_b, &m_b2, &m_c}) {
            EXPECT_EQ(p->m_drawn.size(), 1u);
            worlds[p] = p->m_drawn.empty() ? Core::Matrix44() : p->m_drawn[0];
        }
        return worlds;
    }

    SG::BaseRenderManager* m_manager = new SG::BaseRenderManager;
    SG::RenderContext m_context;
    SG::Node m_root;
    SG::FractureMoNode m_fracture;
    FracturePiece m_a, m_b, m_b2, m_c;
    SG::Node m_group;
    FractureOther m_light;
};

TEST_F(FractureMoNodeTest, WithoutEffectorsEveryPieceIsDrawnOnceWhereItStands)
{
    Frame();
    const std::vector<SG::CpuCloneRecord>& records = m_fracture.GetRecords();
    ASSERT_EQ(records.size(), 3u) << "a, b and c: b2 is part of b";
    EXPECT_EQ(records[0].m_node, &m_a);
    EXPECT_EQ(records[1].m_node, &m_b);
    EXPECT_EQ(records[2].m_node, &m_c);
    // a's bounds centre (1, 0, 0) of its space at -3 + 1 in x, 2 up.
    EXPECT_NEAR(records[0].m_position[0], -2.0f, 1e-5f);
    EXPECT_NEAR(records[0].m_position[1], 2.0f, 1e-5f);
    // c below the group: 1 + 1 in x, 5 in z.
    EXPECT_NEAR(records[2].m_position[0], 2.0f, 1e-5f);
    EXPECT_NEAR(records[2].m_position[2], 5.0f, 1e-5f);
    for (const SG::CpuCloneRecord& r : records) {
        EXPECT_EQ(r.m_rotation[1], 0.0f);
        EXPECT_EQ(r.m_scale[0], 1.0f);
    }
    for (FracturePiece* p : {&m_a, &m_b, &m_b2, &m_c}) {
        ASSERT_EQ(p->m_drawn.size(), 1u);
        FractureExpectMatrixNear(p->m_drawn[0], p->m_localMatrix * p->m_parentMatrix, "where it stands");
    }
    EXPECT_NEAR(m_a.m_drawn[0].m[3][0], -3.0f, 1e-5f);
    EXPECT_NEAR(m_a.m_drawn[0].m[3][1], 2.0f, 1e-5f);
    EXPECT_NEAR(m_c.m_drawn[0].m[3][2], 5.0f, 1e-5f) << "the group's move is kept";
    EXPECT_EQ(m_light.m_drawn, 0) << "not a piece";
}

TEST_F(FractureMoNodeTest, APlainEffectorMovesTurnsAndScalesEachPieceAboutItsOrigin)
{
    const auto plain = PlainWorlds();
    Tessarine::Fwd::PlainMoEffectorNode effector;
    effector.m_activeChannels = 7;
    effector.m_effectorEnvelopes[SG::BaseMoEffectorNode::kPositionX].SetValue(1.0f);
    effector.m_worldMatrix.SetIdentity();
    m_fracture.m_effectors.AddLink(&effector);
    Frame();
    for (FracturePiece* p : {&m_a, &m_b, &m_c}) {
        ASSERT_EQ(p->m_drawn.size(), 1u);
        Core::Matrix44 expected = plain.at(p);
        expected.m[3][0] += 1.0f;
        FractureExpectMatrixNear(p->m_drawn[0], expected, "moved by one along x");
    }
    ASSERT_EQ(m_b2.m_drawn.size(), 1u);
    EXPECT_NEAR(m_b2.m_drawn[0].m[3][0] - plain.at(&m_b2).m[3][0], 1.0f, 1e-5f) << "moves with its piece";

    // Heading a quarter turn and scale 1 + 1: the piece's origin stays, its
    // axes turn and grow in its own space (M x N x P).
    effector.m_effectorEnvelopes[SG::BaseMoEffectorNode::kPositionX].SetValue(0.0f);
    effector.m_effectorEnvelopes[SG::BaseMoEffectorNode::kRotationH].SetValue(1.5707963f);
    for (int a = 0; a < 3; ++a) effector.m_effectorEnvelopes[size_t(SG::BaseMoEffectorNode::kScaleX + a)].SetValue(1.0f);
    Frame();
    Core::Matrix44 m = Core::MatrixRotationEuler(0, 1.5707963f, 0);
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) m.m[r][c] *= 2.0f;
    for (FracturePiece* p : {&m_a, &m_b, &m_c}) {
        ASSERT_EQ(p->m_drawn.size(), 1u);
        FractureExpectMatrixNear(p->m_drawn[0], m * plain.at(p), "turned and scaled");
        for (int a = 0; a < 3; ++a) EXPECT_NEAR(p->m_drawn[0].m[3][a], plain.at(p).m[3][a], 1e-5f) << "origin kept";
    }
}

// The kill box on the CPU hides the pieces in its falloff; an effector
// without a CPU form (ripple) leaves them.
TEST_F(FractureMoNodeTest, AKillBoxHidesThePiecesInItsFalloff)
{
    const auto plain = PlainWorlds();
    Tessarine::Fwd::RippleMoEffectorNode ripple;
    ripple.m_activeChannels = 7;
    ripple.m_effectorEnvelopes[SG::BaseMoEffectorNode::kPositionX].SetValue(5.0f);
    Tessarine::Fwd::KillBoxMoEffectorNode killBox;
    killBox.m_falloffMode = SG::BaseMoEffectorNode::kFalloffSphere;
    killBox.m_falloff.SetValue(2.0f);
    killBox.m_worldMatrix.SetIdentity();
    Core::MatrixSetTranslation(killBox.m_worldMatrix, Core::Vector3(-2, 2, 0)); // on a's centre
    m_fracture.m_effectors.AddLink(&ripple);
    m_fracture.m_effectors.AddLink(&killBox);
    Frame();
    EXPECT_TRUE(m_a.m_drawn.empty()) << "inside the kill box";
    ASSERT_EQ(m_b.m_drawn.size(), 1u);
    ASSERT_EQ(m_c.m_drawn.size(), 1u);
    FractureExpectMatrixNear(m_b.m_drawn[0], plain.at(&m_b), "outside, unmoved by the ripple");
    FractureExpectMatrixNear(m_c.m_drawn[0], plain.at(&m_c), "outside, unmoved by the ripple");
}

TEST_F(FractureMoNodeTest, ADisabledOrOutOfRangeFractureDrawsNothing)
{
    m_fracture.m_enabled = 0;
    Frame();
    m_fracture.m_enabled = 1;
    for (FracturePiece* p : {&m_a, &m_b, &m_b2, &m_c}) EXPECT_TRUE(p->m_drawn.empty());
    m_fracture.m_startTime = 100; // from 1 s
    Frame(0.5f);
    for (FracturePiece* p : {&m_a, &m_b, &m_b2, &m_c}) EXPECT_TRUE(p->m_drawn.empty());
    Frame(1.5f);
    for (FracturePiece* p : {&m_a, &m_b, &m_b2, &m_c}) EXPECT_EQ(p->m_drawn.size(), 1u);
}

TEST(FractureMoNodeKindTest, KindInputsAndClone)
{
    SG::FractureMoNode fracture;
    EXPECT_EQ(fracture.GetTypeId(), 3u * 1783u);
    EXPECT_TRUE(fracture.IsKindOf(SG::Node::kTypeId));
    SG::NodeInputList inputs, nodeInputs;
    SG::Node plainNode;
    EXPECT_EQ(fracture.GetNodeInputs(inputs), 1 + plainNode.GetNodeInputs(nodeInputs));
    EXPECT_STREQ(inputs[0]->GetName(), "Effectors");
    EXPECT_TRUE(fracture.m_effectors.AcceptsType(Tessarine::Fwd::PlainMoEffectorNode::kTypeId));
    EXPECT_FALSE(fracture.m_effectors.AcceptsType(SG::Node::kTypeId));
    std::unique_ptr<SG::BaseNode> copy(fracture.CreateClone());
    EXPECT_NE(dynamic_cast<SG::FractureMoNode*>(copy.get()), nullptr);
}

} // namespace
