// The engine node-type bases and the "Null" node type: their property sets,
// their answers about properties, and how they keep the embedded run-time
// node in step with the document node.
#include "fwdfx/base/FwdBaseModifier.h"
#include "fwdfx/base/FwdBaseNode.h"
#include "fwdfx/base/FwdNode.h"
#include "fwdfx/RegisterPlugin.h"
#include "fxbase/application/DocXmlInterface.h"
#include "fxbase/application/Document.h"
#include "fxbase/application/Event.h"
#include "fxbase/application/Factory.h"
#include "fxbase/application/FactoryManager.h"
#include "fxbase/application/Layer.h"
#include "fxbase/application/LoadContext.h"
#include "fxbase/application/PropertyRequest.h"
#include "fxbase/application/Scene.h"
#include "fxbase/application/TimeSegment.h"
#include "fxbase/application/UpdateContext.h"
#include "fxbase/property/PropertyGroup.h"
#include "fxbase/property/PropertyNumber.h"
#include "scenegraph/Node.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

using namespace Tessarine;
using namespace Tessarine::FwdFX;
namespace SG = Tessarine::Scenegraph;

namespace {

// Written in upper case, as the descriptor reports it. The factory test also asks with the
// lower-case spelling, because the factory and its manager treat case differently.
constexpr const char* kNullClassId = "7EA4164D-A7A7-4724-9179-75CDB318A845";

// A run-time node that counts the hooks the bases call.
class CountingNode : public SG::Node {
public:
    // The overrides only count and do not call the base, so the totals show how often the document
    // node called each hook.
    void OnTimeEvent() override { ++m_timeEvents; }
    void ReleaseFrameResources() override { ++m_releases; }
    int m_timeEvents = 0;
    int m_releases = 0;
};

// Joins a base under test to a run-time node the test can read. The constructor body binds m_node
// once both the base and the member exist. The destructor must unbind it, since members are
// destroyed before the base's destructor runs and the base would otherwise still hold a pointer to
// a dead node.
template <class Base> class Counted : public Base {
public:
    Counted() : Base("Counted") { this->BindSceneNode(&m_node); }
    ~Counted() override { this->BindSceneNode(nullptr); }
    CountingNode m_node;
};

// Nodes are reference counted: a test holds the one reference of a new node.
struct ReleaseNode {
    void operator()(FXBase::Node* node) const { node->Release(); }
};
template <class T> using Held = std::unique_ptr<T, ReleaseNode>;

// Sets the value and tells the node, as an edit does.
void SetNumber(FXBase::Node& node, const char* group, const char* name, double value)
{
    // A missing property and one that is not a number both end as null here. The ASSERT returns
    // from this helper only, so the calling test carries on after the failure.
    auto* property = dynamic_cast<FXBase::PropertyNumber*>(node.FindProperty(group, name));
    ASSERT_NE(property, nullptr) << group << "/" << name;
    // The value is stored before the node is told, so that whatever the notification pushes is the
    // new value.
    property->SetChannelValue(value, 0);
    node.OnPropertyChanged(property);
}

// Replaces the whole time bar with one segment. Without the Clear, a second call on the same node
// would leave the earlier segment beside the new one. No property notification is sent, so the
// run-time node has to get the times by Activate or Update.
void SetTimeBar(FXBase::Node& node, int32_t start, int32_t end)
{
    node.GetTime().Clear();
    auto* segment = new FXBase::TimeSegment();
    segment->SetRange(start, end);
    node.GetTime().AddSegment(segment);
}

// Reads one transform channel of the run-time node at a time in seconds. The envelope is evaluated
// first so that GetValue answers for that time and not for an earlier evaluation.
float ChannelAt(SG::Node& node, int32_t channel, float seconds)
{
    node.GetTransformEnvelope(channel)->Evaluate(seconds);
    return node.GetTransformEnvelope(channel)->GetValue();
}

TEST(FwdBaseNode, RegistersTheTransformAndInheritProperties)
{
    Held<FwdNode> held(new FwdNode());
    FwdNode& node = *held;
    ASSERT_EQ(node.GetNumGroups(), 2);
    const FXBase::PropertyGroup* transform = node.GetGroup(0);
    const FXBase::PropertyGroup* inherit = node.GetGroup(1);
    EXPECT_EQ(transform->GetName(), "Transform");
    EXPECT_EQ(inherit->GetName(), "Inherit Transform Channels");
    EXPECT_FALSE(inherit->GetExpanded());
    const char* const transformNames[] = {"Position X", "Position Y", "Position Z", "Rotation Heading", "Rotation Pitch",
                                          "Rotation Bank", "Scale X", "Scale Y", "Scale Z"};
    // Both counts are asserted because the loop below indexes the two groups without further
    // checks.
    ASSERT_EQ(transform->GetNumProperties(), 9);
    ASSERT_EQ(inherit->GetNumProperties(), 11);
    // The first nine properties of both groups share names and order, so one index serves both.
    // Channels start at 0 except the scales: index 4, "Rotation Pitch", expects 0.0, while index
    // 7, "Scale Y", expects 1.0.
    for (int32_t i = 0; i < 9; ++i) {
        auto* number = dynamic_cast<const FXBase::PropertyNumber*>(transform->GetProperty(i));
        ASSERT_NE(number, nullptr);
        EXPECT_EQ(number->GetName(), transformNames[i]);
        EXPECT_FALSE(number->IsInt());
        EXPECT_EQ(number->GetChannelValue(0), i >= 6 ? 1.0 : 0.0) << transformNames[i];
        auto* flag = dynamic_cast<const FXBase::PropertyNumber*>(inherit->GetProperty(i));
        EXPECT_EQ(flag->GetName(), transformNames[i]);
        EXPECT_TRUE(flag->IsInt());
        EXPECT_EQ(flag->GetChannelValue(0), 1.0);
    }
    // The last two switches have no matching transform channel, so they are checked outside the
    // loop. They start opposite ways: off for the position-only switch, on for time.
    EXPECT_EQ(inherit->GetProperty(9)->GetName(), "World Position Only");
    EXPECT_EQ(static_cast<const FXBase::PropertyNumber*>(inherit->GetProperty(9))->GetChannelValue(0), 0.0);
    EXPECT_EQ(inherit->GetProperty(10)->GetName(), "Inherit Time");
    EXPECT_EQ(static_cast<const FXBase::PropertyNumber*>(inherit->GetProperty(10))->GetChannelValue(0), 1.0);
    EXPECT_EQ(node.GetName(), "Node");
    EXPECT_STREQ(node.GetTypeName(), "Node");
    EXPECT_EQ(node.GetDescription(), "");
}

TEST(FwdBaseNode, InheritSwitchesWriteTheirBitsAndKeepTheOthers)
{
    struct Case {
        const char* name;
        double value;
        uint32_t mask;
    };
    // Bits 0 to 8 are the nine channels in property order and bit 9 is "World Position Only".
    // Switching "Rotation Heading" off clears bit 3, 0x1FF - 0x008 = 0x1F7, and switching "Scale
    // Z" off clears bit 8, leaving 0x0FF.
    const Case cases[] = {
        {"Position X", 1, 0x1FF},       {"World Position Only", 1, 0x3FF}, {"Position X", 0, 0x1FE},
        {"Rotation Heading", 0, 0x1F7}, {"Rotation Pitch", 0, 0x1EF},      {"Rotation Bank", 0, 0x1DF},
        {"Scale Z", 0, 0x0FF},
    };
    for (const Case& c : cases) {
        // Each case gets a new node, so a switch turned off by one case cannot change the mask
        // expected by the next.
        Held<FwdNode> held(new FwdNode());
    FwdNode& node = *held;
        node.GetTransformNode()->m_inheritMask = 0xF000u; // bits the base does not own
        SetNumber(node, "Inherit Transform Channels", c.name, c.value);
        SetNumber(node, "Inherit Transform Channels", "Inherit Time", 0);
        // The mask must reach the transform node even though no scene node is passed, and without
        // the node having been activated.
        node.ApplyProperties(nullptr);
        // With "Position X" off the result is 0xF000 | 0x1FE = 0xF1FE. The low bits started at
        // zero, so this also shows that switches left on set their bits.
        EXPECT_EQ(node.GetTransformNode()->m_inheritMask, 0xF000u | c.mask) << c.name;
        EXPECT_EQ(node.GetTransformNode()->m_inheritTime, 0);
    }
}

TEST(FwdBaseNode, DescribesItsProperties)
{
    Held<FwdNode> held(new FwdNode());
    FwdNode& node = *held;
    // Asks one question and returns the request with its answer. An enabled request may go
    // unanswered, in which case the request's own m_enabled stands; the other codes used here must
    // be answered.
    auto ask = [&](int32_t code, const char* group, const char* name) {
        FXBase::PropertyRequest request(code, node.FindProperty(group, name));
        const bool answered = node.DescribeProperty(request);
        EXPECT_TRUE(answered || code == FXBase::PropertyRequest::REQUEST_ENABLED) << group << "/" << name;
        return request;
    };
    using R = FXBase::PropertyRequest;
    EXPECT_FLOAT_EQ(ask(R::REQUEST_DRAG_STEP, "Inherit Transform Channels", "Scale X").m_dragStep, 0.01f);
    EXPECT_FLOAT_EQ(ask(R::REQUEST_DRAG_STEP, "Transform", "Position X").m_dragStep, 0.01f);
    EXPECT_EQ(ask(R::REQUEST_WIDGET_KIND, "Inherit Transform Channels", "Inherit Time").m_widgetKind,
              R::WIDGET_CHECKBOX);
    EXPECT_TRUE(ask(R::REQUEST_ANGLE, "Transform", "Rotation Bank").m_angle);
    // Built by hand because ask would fail on an unanswered angle request, and a position may
    // either go unanswered or be answered with false.
    FXBase::PropertyRequest position(R::REQUEST_ANGLE, node.FindProperty("Transform", "Position X"));
    node.DescribeProperty(position);
    EXPECT_FALSE(position.m_angle);

    // "World Position Only" disables the nine channel switches, not itself
    // nor "Inherit Time".
    EXPECT_TRUE(ask(R::REQUEST_ENABLED, "Inherit Transform Channels", "Scale X").m_enabled);
    // The node has not been activated, so the enabled answers must follow the document property
    // and not the run-time mask.
    SetNumber(node, "Inherit Transform Channels", "World Position Only", 1);
    EXPECT_FALSE(ask(R::REQUEST_ENABLED, "Inherit Transform Channels", "Scale X").m_enabled);
    EXPECT_FALSE(ask(R::REQUEST_ENABLED, "Inherit Transform Channels", "Position Y").m_enabled);
    EXPECT_TRUE(ask(R::REQUEST_ENABLED, "Inherit Transform Channels", "World Position Only").m_enabled);
    EXPECT_TRUE(ask(R::REQUEST_ENABLED, "Inherit Transform Channels", "Inherit Time").m_enabled);
}

TEST(FwdBaseNode, PropertyChangesPushOnlyOnceActivated)
{
    Held<FwdNode> held(new FwdNode());
    FwdNode& node = *held;
    SG::Node& runtime = *node.GetTransformNode();
    // These edits send the change notification, yet before activation they must stay in the
    // document node.
    SetNumber(node, "Transform", "Position Y", 2.5);
    SetNumber(node, "Inherit Transform Channels", "Position X", 0);
    EXPECT_EQ(runtime.m_inheritMask, SG::BaseNode::kInheritAll); // nothing pushed yet
    EXPECT_FALSE(node.IsInitialised());

    node.SetName("Mover");
    SetTimeBar(node, 100, 300);
    // Activation carries over everything set so far: the edits made before it, the name and the
    // time bar.
    ASSERT_TRUE(node.Activate());
    EXPECT_TRUE(node.IsInitialised());
    // 0x1FF without bit 0, from the "Position X" switch turned off before activation.
    EXPECT_EQ(runtime.m_inheritMask, 0x1FEu);
    EXPECT_EQ(runtime.GetName(), "Mover");
    EXPECT_EQ(runtime.m_startTime, 100);
    EXPECT_EQ(runtime.m_endTime, 300);
    EXPECT_FLOAT_EQ(ChannelAt(runtime, SG::Node::kPositionY, 0.0f), 2.5f);
    EXPECT_FLOAT_EQ(ChannelAt(runtime, SG::Node::kScaleZ, 0.0f), 1.0f);

    // Rotations are stored pitch, heading, bank but go by name.
    SetNumber(node, "Transform", "Rotation Heading", 0.5);
    SetNumber(node, "Transform", "Rotation Pitch", 0.25);
    SetNumber(node, "Inherit Transform Channels", "Scale Z", 0);
    // Heading and pitch were given different values, so swapping the two channels would fail here.
    EXPECT_FLOAT_EQ(ChannelAt(runtime, SG::Node::kRotationHeading, 0.0f), 0.5f);
    EXPECT_FLOAT_EQ(ChannelAt(runtime, SG::Node::kRotationPitch, 0.0f), 0.25f);
    // The two switches add up: 0x1FE without bit 8 for "Scale Z" is 0x0FE.
    EXPECT_EQ(runtime.m_inheritMask, 0x0FEu);
}

// Events reach the run-time node before the document node passes them on.
template <class Base> void ExpectEventsReachTheRuntimeNode()
{
    Held<Counted<Base>> held(new Counted<Base>());
    Counted<Base>& node = *held;
    FXBase::TimeEvent time;
    FXBase::OutOfRangeEvent outOfRange;
    FXBase::ResetStateEvent reset;
    FXBase::StopEvent stop;
    node.OnEvent(time);
    node.OnEvent(outOfRange);
    node.OnEvent(reset);
    node.OnEvent(stop);
    // The totals are read after all four events: one time hook and two releases. They do not tell
    // which event caused which release.
    EXPECT_EQ(node.m_node.m_timeEvents, 1);
    EXPECT_EQ(node.m_node.m_releases, 2);
}

TEST(FwdBaseNode, EventsReachTheRuntimeNode)
{
    ExpectEventsReachTheRuntimeNode<FwdBaseNode>();
}

TEST(FwdBaseModifier, EventsReachTheRuntimeNode)
{
    ExpectEventsReachTheRuntimeNode<FwdBaseModifier>();
}

TEST(FwdBaseModifier, KeepsTheRuntimeNodeInStep)
{
    Held<Counted<FwdBaseModifier>> held(new Counted<FwdBaseModifier>());
    Counted<FwdBaseModifier>& node = *held;
    EXPECT_EQ(node.GetNumGroups(), 0);
    EXPECT_EQ(node.GetName(), "Node");
    int32_t value = 0;
    // The property keeps the address of value and writes through it later: value is still 0 here
    // and becomes 3, parsed from the default text, at Activate.
    node.AddIntProperty("Attributes", "Count", "3", &value);
    FXBase::PropertyRequest step(FXBase::PropertyRequest::REQUEST_DRAG_STEP, node.FindProperty("Attributes", "Count"));
    EXPECT_TRUE(node.DescribeProperty(step));
    EXPECT_FLOAT_EQ(step.m_dragStep, 0.01f);

    node.SetName("Modifier");
    SetTimeBar(node, 50, 150);
    ASSERT_TRUE(node.Activate());
    EXPECT_EQ(value, 3);
    EXPECT_EQ(node.m_node.GetName(), "Modifier");
    EXPECT_EQ(node.m_node.m_inheritMask, SG::BaseNode::kInheritAll); // no transform of its own

    // After activation a change pushes again; every frame writes the time
    // bar and the active flag.
    node.SetName("Renamed");
    SetNumber(node, "Attributes", "Count", 4);
    EXPECT_EQ(node.m_node.GetName(), "Renamed");
    SetTimeBar(node, 60, 160);
    // Neither the new bar nor the visibility goes through a property change, so the Update below
    // has to carry them over.
    node.SetVisible(false);
    FXBase::UpdateContext context;
    node.Update(context);
    EXPECT_EQ(node.m_node.m_startTime, 60);
    EXPECT_EQ(node.m_node.m_endTime, 160);
    EXPECT_EQ(node.m_node.m_active, 0u);
}

// --- through a document --------------------------------------------------

std::string NullDocument(const std::string& classId, const std::string& properties)
{
    // The properties text is pasted in unescaped, so it must be well-formed XML. The segment's end
    // of 1000 is what the run-time end time is later compared with.
    return "<Tessarine version=\"1\"><Scene name=\"Main\"><Layer name=\"Stage\" guid=\"LAYER\">\n"
           "<Effect classId=\"" + classId + "\" name=\"Mover\" guid=\"NULL\" rect=\"0 0 130 22\">\n"
           "<Time><Segment start=\"0\" end=\"1000\"/></Time>\n"
           "<PropertyManager>" + properties + "</PropertyManager>\n"
           "</Effect>\n</Layer></Scene></Tessarine>\n";
}

class NullInDocument : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_document = std::make_unique<FXBase::Document>();
        m_document->Initialise();
        m_factory = new FXBase::Factory();
        // The factory is filled and handed to the manager before a test loads anything, since
        // loading creates effects by their class id.
        RegisterPlugin(m_factory);
        m_document->GetFactoryManager()->AddFactory(m_factory);
        FXBase::Document::SetCurrentDocument(m_document.get());
    }
    void TearDown() override
    {
        // The document is destroyed while it is still the current one; the pointer is then cleared
        // so that it does not dangle into the next test.
        m_document.reset();
        FXBase::Document::SetCurrentDocument(nullptr);
    }
    // Parses the text and returns the first node of the first layer, or null when the scene, layer
    // or node is absent or the node is of another type. It also sets m_layer, which Frame needs.
    // The parse is checked with EXPECT because ASSERT cannot be used in a function that returns a
    // value.
    FwdNode* Load(const std::string& text)
    {
        FXBase::LoadContext context(nullptr);
        EXPECT_TRUE(FXBase::ParseDocumentXml(&context, m_document.get(), text.data(), text.size(), 0));
        if (m_document->GetNumScenes() < 1 || m_document->GetScene(0)->GetNumLayers() < 1) return nullptr;
        m_layer = m_document->GetScene(0)->GetLayer(0);
        return m_layer->GetNumNodes() > 0 ? dynamic_cast<FwdNode*>(m_layer->GetNode(0)) : nullptr;
    }
    // Updates the loaded layer at one document time, so Load must have succeeded first.
    void Frame(double time)
    {
        FXBase::UpdateContext context;
        context.m_localTime = time;
        context.m_globalTime = time;
        m_layer->Update(context);
    }

    std::unique_ptr<FXBase::Document> m_document;
    FXBase::Factory* m_factory = nullptr;
    FXBase::Layer* m_layer = nullptr;
};

TEST_F(NullInDocument, FactoryGivesTheRowsIdentity)
{
    // The factory itself finds the type from the lower-case id, whereas the manager refuses the
    // same spelling at the end of this test.
    FXBase::Node* created = m_factory->CreateEffect("7ea4164d-a7a7-4724-9179-75cdb318a845");
    auto* node = dynamic_cast<FwdNode*>(created);
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->GetName(), "Null");
    EXPECT_EQ(node->GetColour(), 0xCCAA99);
    const FXBase::EffectDescriptor& descriptor = node->GetDescriptor();
    EXPECT_EQ(descriptor.m_classId, kNullClassId);
    EXPECT_EQ(descriptor.m_name, "Null");
    EXPECT_EQ(descriptor.m_description, "Null Node");
    EXPECT_EQ(descriptor.m_group, "Geometry");
    EXPECT_EQ(descriptor.m_colour, 0xCCAA99);
    EXPECT_EQ(descriptor.m_nodeShape, -1);
    // The created node is not in a Held, so its reference is given back by hand; node and
    // descriptor must not be used after this.
    created->Release();
    // The manager's pre-check compares exactly.
    EXPECT_EQ(m_document->GetFactoryManager()->CreateEffect("7ea4164d-a7a7-4724-9179-75cdb318a845"), nullptr);
}

TEST_F(NullInDocument, KeyframedPositionMovesTheRuntimeNode)
{
    // Position X runs from 0 at time 0 to 10 at time 100, while Scale Y has a plain value and no
    // keys, so it must stay at 2 in every frame.
    const std::string keyed =
        "<GRP name=\"Transform\"><PRP name=\"Position X\" propertyType=\"1\" numChannels=\"1\" value=\"0\">"
        "<Keyframe pre=\"1\" post=\"1\"><Key time=\"0\" value=\"0\" interp=\"3\"/>"
        "<Key time=\"100\" value=\"10\" interp=\"3\"/></Keyframe></PRP>"
        "<PRP name=\"Scale Y\" propertyType=\"1\" numChannels=\"1\" value=\"2\"/></GRP>";
    FwdNode* node = Load(NullDocument(kNullClassId, keyed));
    ASSERT_NE(node, nullptr);
    // Nothing here calls Activate: loading the document must have done it.
    EXPECT_TRUE(node->IsInitialised());
    SG::Node& runtime = *node->GetTransformNode();
    EXPECT_EQ(runtime.GetName(), "Mover");
    EXPECT_EQ(runtime.m_inheritMask, 0x1FFu);
    for (double time : {0.0, 50.0, 100.0}) {
        Frame(time);
        // A hundred document time units make one second on the run-time side. At time 50 the
        // envelope is read at 0.5 seconds and must give 5.
        EXPECT_FLOAT_EQ(ChannelAt(runtime, SG::Node::kPositionX, float(time * 0.01)), float(time * 0.1)) << time;
        EXPECT_FLOAT_EQ(ChannelAt(runtime, SG::Node::kScaleY, float(time * 0.01)), 2.0f);
    }
    EXPECT_EQ(runtime.m_endTime, 1000);
    EXPECT_EQ(runtime.m_active, 1u);
}

} // namespace
