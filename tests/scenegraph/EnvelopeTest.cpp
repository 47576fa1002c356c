#include "SceneGraphTestSupport.h"
#include "scenegraph/modifiers/BaseColourModifierNode.h"
#include "scenegraph/devices/BaseGraphSourceNode.h"
#include "scenegraph/ColourEnvelope.h"
#include "scenegraph/lights/LightNode.h"
#include "scenegraph/modifiers/MathModifierNode.h"
#include "support/LogCapture.h"

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

using namespace SgTest;

namespace {

class ConstantSource : public BaseGraphSourceNode {
public:
    float GetValue() override { return 42.0f; }
};

class RedSource : public BaseColourModifierNode {
public:
    float* GetColour(float* out) override
    {
        out[0] = 1.0f;
        out[1] = 0.25f;
        out[2] = 0.0f;
        out[3] = 0.5f;
        return out;
    }
};

// A scene root with a target node and modifiers placed above it in the
// graph, so they are evaluated before it in every frame.
class EnvelopeModulationTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (Core::BaseNode* n : std::initializer_list<Core::BaseNode*>{&root, &target, &first, &second})
            Always(*n);
        first.SetGraphPosition(0, 0);
        second.SetGraphPosition(0, 10);
        target.SetGraphPosition(0, 100);
        root.AddChild(&target);
        root.AddChild(&second);
        root.AddChild(&first);
        root.SortChildrenByGraphPosition();
    }

    float PositionXAt(float t)
    {
        Prepare(root);
        RunFrame(root, context, manager, t);
        return target.GetTransformEnvelope(Node::kPositionX)->GetValue();
    }

    Node root, target;
    ValueModifier first, second;
    RenderContext context;
    ManagerRef manager;
};

} // namespace

TEST_F(EnvelopeModulationTest, ModifiersBlendInLinkOrderOverTime)
{
    Envelope* x = target.GetTransformEnvelope(Node::kPositionX);
    x->SetTrack(LinearTrack({{0, 0}, {10, 10}}), 0);
    first.m_amount.SetTrack(LinearTrack({{0, 0}, {10, 100}}), 0);
    first.m_operation = kModifierAdd;
    first.m_blendAmount.SetDefault(0.5f);
    second.m_amount.SetDefault(3.0f);
    second.m_operation = kModifierMultiply;
    x->LinkNode(&second);
    x->LinkNode(&first);
    target.SortInputLinksByGraphPosition(); // the higher modifier acts first
    ASSERT_EQ(x->Input().GetNumLinks(), 2u);
    EXPECT_EQ(x->Input().GetLink(0).m_node, &first);

    const struct {
        float time;
        float value;
    } cases[] = {{0.0f, 0.0f}, {2.0f, (2.0f + 10.0f) * 3.0f}, {5.0f, (5.0f + 25.0f) * 3.0f}};
    for (const auto& c : cases)
        EXPECT_NEAR(PositionXAt(c.time), c.value, 1e-3f) << "time " << c.time;
    EXPECT_NEAR(target.m_worldMatrix.m[3][0], 90.0f, 1e-3f);

    // Replace, subtract and an unknown operation.
    x->UnlinkNode(&second);
    first.m_blendAmount.SetDefault(0.25f);
    first.m_operation = kModifierReplace;
    EXPECT_NEAR(PositionXAt(4.0f), 0.75f * 4.0f + 0.25f * 40.0f, 1e-3f);
    first.m_operation = kModifierSubtract;
    EXPECT_NEAR(PositionXAt(4.0f), 4.0f - 0.25f * 40.0f, 1e-3f);
    first.m_operation = 17;
    EXPECT_NEAR(PositionXAt(4.0f), 4.0f, 1e-4f);
}

TEST_F(EnvelopeModulationTest, ModifierOutOfRangeLeavesTheValue)
{
    Envelope* y = target.GetTransformEnvelope(Node::kPositionY);
    y->SetDefault(2.0f);
    y->LinkNode(&first);
    first.m_amount.SetDefault(5.0f);
    first.m_startTime = 300;
    first.m_endTime = 400;
    Prepare(root);
    RunFrame(root, context, manager, 1.0f);
    EXPECT_FLOAT_EQ(y->GetValue(), 2.0f);
    RunFrame(root, context, manager, 3.5f);
    EXPECT_FLOAT_EQ(y->GetValue(), 7.0f);
}

TEST_F(EnvelopeModulationTest, AnglesAreDegreesForLinkedNodes)
{
    Envelope* heading = target.GetTransformEnvelope(Node::kRotationHeading);
    heading->SetDefault(0.5f);
    EXPECT_NEAR(PositionXAt(1.0f), 0.0f, 0.0f);
    EXPECT_FLOAT_EQ(heading->GetValue(), 0.5f); // no links: unchanged

    heading->LinkNode(&first);
    first.m_amount.SetDefault(90.0f);
    PositionXAt(1.0f);
    EXPECT_NEAR(heading->GetValue(), 0.5f + 1.5707963f, 1e-5f);

    // Channel to channel: another node's angle arrives unchanged.
    heading->UnlinkNode(&first);
    Node other;
    Always(other);
    other.GetTransformEnvelope(Node::kRotationHeading)->SetDefault(1.25f);
    other.SetGraphPosition(0, -50);
    root.AddChild(&other);
    root.SortChildrenByGraphPosition();
    target.BindInputsByName(&other, "Rotation Heading");
    PositionXAt(1.0f);
    EXPECT_NEAR(heading->GetValue(), 1.25f, 1e-6f);
}

TEST_F(EnvelopeModulationTest, LinkRulesAndNullLinks)
{
    Envelope* z = target.GetTransformEnvelope(Node::kPositionZ);
    Node plain;
    z->LinkNode(&plain); // not a modifier: ignored
    EXPECT_EQ(z->Input().GetNumLinks(), 0u);
    z->LinkNode(&first);
    z->LinkNode(&first);
    EXPECT_EQ(z->Input().GetNumLinks(), 1u);
    z->UnlinkNode(&first);
    EXPECT_EQ(z->Input().GetNumLinks(), 0u);

    // A graph source replaces the value; a null link is reported and skipped.
    ConstantSource source;
    Always(source);
    z->Input().AddLink(nullptr);
    z->Input().AddLink(&source);
    TessTest::LogCapture log(true);
    PositionXAt(1.0f);
    EXPECT_FLOAT_EQ(z->GetValue(), 42.0f);
    ASSERT_FALSE(log.Records().empty());
    EXPECT_EQ(log.Records()[0].condition, "m_input.GetNode(i)");
    EXPECT_EQ(log.Records()[0].file, "Envelope");
}

// An envelope knows whether it has links by every way links come and go,
// and without links its short modulation leaves the very bits of the full one.
TEST_F(EnvelopeModulationTest, AnEnvelopeWithoutLinksModulatesAsItsFullOne)
{
    Envelope* z = target.GetTransformEnvelope(Node::kPositionZ);
    EXPECT_FALSE(z->HasLinks());
    z->LinkNode(&first);
    EXPECT_TRUE(z->HasLinks());
    z->LinkNode(&second);
    z->UnlinkNode(&first);
    EXPECT_TRUE(z->HasLinks());
    z->UnlinkNode(&second);
    EXPECT_FALSE(z->HasLinks());
    z->Input().AddLink(&first, target.GetTransformEnvelope(Node::kPositionX));
    EXPECT_TRUE(z->HasLinks());
    z->Input().RemoveLink(&first);
    EXPECT_FALSE(z->HasLinks());
    z->Input().AddLink(nullptr);
    EXPECT_TRUE(z->HasLinks()) << "a null link is still run (and reported)";
    z->ClearLinks();
    EXPECT_FALSE(z->HasLinks());

    const float values[] = {0.0f, -0.0f, 0.1f, 0.5f, 1.0f / 3.0f, 3.14159265f, -2.5f, 1e-7f, 1e-40f, 12345.678f, 1e30f};
    for (const bool angle : {false, true})
        for (const float v : values) {
            Envelope full("full", 0.0f, angle), quick("quick", 0.0f, angle);
            full.SetValue(v);
            quick.SetValue(v);
            full.ApplyModulation(&context, &target, 0.0f, 0.0f, false);
            quick.Modulate(&context, &target, 0.0f, 0.0f, false);
            const float a = full.GetValue(), b = quick.GetValue();
            EXPECT_EQ(std::memcmp(&a, &b, sizeof a), 0) << v << (angle ? " as an angle" : "");
        }

    // A colour envelope works out its colour even without links.
    ColourEnvelope colour("Colour");
    Envelope red("r", 0.75f);
    colour.SetChannelEnvelopes(&red, nullptr, nullptr, nullptr);
    red.Evaluate(0.0f);
    colour.Modulate(&context, &target, 0.0f, 0.0f, false);
    EXPECT_FLOAT_EQ(colour.m_colour[0], 0.75f);
}

TEST(SceneGraphColourEnvelopeTest, ColourSourcesAndChannels)
{
    RenderContext context;
    ColourEnvelope colour("Colour");
    colour.m_defaultColour[0] = 0.2f;
    colour.ApplyModulation(&context, nullptr, 0, 0, false);
    EXPECT_FLOAT_EQ(colour.m_colour[0], 0.2f);
    EXPECT_FLOAT_EQ(colour.m_colour[3], 1.0f);

    // The light's colour channels feed the colour and take the result.
    LightNode light;
    Always(light);
    RedSource red;
    Always(red);
    light.m_colourG.SetDefault(0.6f);
    light.EvaluateEnvelopes(&context, 0.5f, false);
    EXPECT_FLOAT_EQ(light.m_colour.m_colour[1], 0.6f);
    light.m_colour.Input().AddLink(&red);
    light.EvaluateEnvelopes(&context, 0.5f, false);
    EXPECT_FLOAT_EQ(light.m_colourR.GetValue(), 1.0f);
    EXPECT_FLOAT_EQ(light.m_colourG.GetValue(), 0.25f);
    EXPECT_FLOAT_EQ(light.m_colourB.GetValue(), 0.0f);

    // A linked colour envelope passes its colour on.
    ColourEnvelope follower("Colour");
    follower.Input().AddLink(&light, &light.m_colour);
    follower.ApplyModulation(&context, nullptr, 0, 0, false);
    EXPECT_FLOAT_EQ(follower.m_colour[1], 0.25f);
    EXPECT_FLOAT_EQ(follower.m_colour[3], 0.5f);
}

// Modulations nest when a linked modifier evaluates envelopes that have
// links of their own. A chain of value modifiers, each adding the next one
// to its "Value", gives its length; beyond the depth limit the deeper links
// are not run. A loop (two "Math Modifier" nodes linked into each other's
// "Scale", as a script may link them while the document plays) used to
// overflow the stack; it stops at the limit. The limit is reported once in
// the life of the program.
TEST(EnvelopeNestingTest, ChainsAndLoopsOfLinksStopAtTheDepthLimit)
{
    TessTest::LogCapture log(true);
    RenderContext context;
    auto chainValue = [&](int32_t length) {
        std::vector<std::unique_ptr<ValueModifier>> chain;
        for (int32_t i = 0; i < length; ++i) {
            chain.push_back(std::make_unique<ValueModifier>());
            Always(*chain.back());
            chain.back()->m_amount.SetDefault(1.0f);
        }
        for (int32_t i = 0; i + 1 < length; ++i) chain[size_t(i)]->m_amount.LinkNode(chain[size_t(i) + 1].get());
        Envelope target("Target", 0.0f);
        target.SetValue(0.0f);
        chain[0]->ApplyToEnvelope(&context, nullptr, &target, 0.0f, false);
        return target.GetValue();
    };
    EXPECT_FLOAT_EQ(chainValue(10), 10.0f);
    EXPECT_FLOAT_EQ(chainValue(Envelope::kMaxModulationDepth), float(Envelope::kMaxModulationDepth));
    EXPECT_FLOAT_EQ(chainValue(100), float(Envelope::kMaxModulationDepth + 1));

    MathModifierNode a, b;
    Always(a);
    Always(b);
    a.m_scale.LinkNode(&b);
    b.m_scale.LinkNode(&a);
    for (float t : {0.25f, 0.5f}) {
        context.m_time = context.m_absoluteTime = t;
        a.Evaluate(nullptr, &context);
        b.Evaluate(nullptr, &context);
        Envelope target("Target", 0.0f);
        target.SetValue(0.0f);
        a.ApplyToEnvelope(&context, nullptr, &target, t, false);
        EXPECT_TRUE(std::isfinite(target.GetValue())) << t;
    }

    size_t reported = 0;
    for (const TessTest::LogRecord& r : log.Records())
        reported += r.condition == "depth <= kMaxModulationDepth" && r.file == "Envelope" && r.level == 1;
    EXPECT_EQ(reported, 1u);
}
