// The effect base: identity, activation, the run-time node it drives
// (inputs, envelopes, time bar), the Effect element written and read back,
// and the base node-type table.

#include "FXBaseTestSupport.h"
#include "support/LogCapture.h"

#include "core/math/Keyframe.h"
#include "core/system/NodeInput.h"
#include "core/system/Stream.h"
#include "core/system/XmlDocument.h"
#include "fxbase/application/LoadContext.h"
#include "fxbase/application/NodeClassRegistry.h"
#include "fxbase/application/ResourceImporter.h"
#include "fxbase/application/XmlFormat.h"
#include "fxbase/effect/BaseNodeTypes.h"
#include "fxbase/effect/Effect.h"
#include "fxbase/effect/DummyEffect.h"
#include "fxbase/effect/GroupNode.h"
#include "scenegraph/BaseNode.h"
#include "scenegraph/Envelope.h"
#include "scenegraph/shading/ExposedResource.h"

#include <gtest/gtest.h>

using namespace Tessarine::FXBase;
using namespace FXBaseTest;

namespace {

// The fixture registers a creator for this id, so a nested element carrying it loads as a Plain.
// Tests that save and reload sub-nodes have to put it in the descriptor first.
constexpr const char* kPlainClassId = "E77EC700-0000-4000-8000-0000000000E1";

// A run-time node with a standalone input, an envelope (with its own
// input) and one named and one unnamed resource slot.
class Runtime : public Tessarine::Scenegraph::BaseNode {
public:
    // Update is empty because the tests read only the slot's name, never its contents.
    class Slot : public Tessarine::Scenegraph::ExposedResource {
    public:
        explicit Slot(const char* name) : ExposedResource(name) {}
        void Update(float) override {}
    };

    // The standalone input comes first and the envelope's own input second. The name and slot
    // tests expect that order, and the return value is the number of entries pushed.
    int32_t GetNodeInputs(Tessarine::Scenegraph::NodeInputList& out) override
    {
        out.PushBack(&m_children);
        out.PushBack(&m_size.Input());
        return 2;
    }
    int32_t GetEnvelopes(Tessarine::Scenegraph::EnvelopeList& out) override
    {
        out.PushBack(&m_size);
        return 1;
    }
    // Both slots are handed out, the unnamed one included, so leaving out the empty name is up to
    // the effect that reads the list.
    int32_t GetExposedResources(Tessarine::Scenegraph::ExposedResourceList& out) override
    {
        out.PushBack(&m_texture);
        out.PushBack(&m_unnamed);
        return 2;
    }

    Tessarine::Core::NodeInput m_children{"Children", 16};
    Tessarine::Scenegraph::Envelope m_size{"Size", 1.0f};
    Slot m_texture{"Texture"};
    Slot m_unnamed{""};
};

// An effect with two properties bound to plain fields, so a test can read what an evaluation
// wrote. The run-time node is a member, which keeps it alive as long as the effect that drives it.
class Plain : public Effect {
public:
    explicit Plain(bool withRuntime = true)
    {
        // This runs in the constructor body, when m_runtime is already built. With false the
        // member still exists but stays unbound, and GetSceneNode then answers null.
        if (withRuntime) BindSceneNode(&m_runtime);
        AddFloatProperty("Attributes", "Size", "2", &m_size);
        AddStringProperty("Attributes", "Label", "", &m_label);
    }
    // Counts the calls, then passes on to the base so that the normal work still happens. Tests
    // read the count to tell how often a node was activated.
    void ApplyProperties(RuntimeNode* node) override
    {
        ++m_applied;
        Effect::ApplyProperties(node);
    }
    // A fixed value that is easy to recognise: 0x123456 appears as 1193046 in the saved element,
    // which writes colours in decimal.
    int32_t GetColour() const override { return 0x123456; }

    Runtime m_runtime;
    // Starts at 0 while the property's default text is 2, so reading 2 shows that an evaluation
    // has written the field.
    float m_size = 0.0f;
    std::string m_label;
    int m_applied = 0;
};

class EffectTest : public DocumentFixture {
protected:
    // The base set-up has to run first, because it creates the m_factories that the registry is
    // attached to below.
    void SetUp() override
    {
        DocumentFixture::SetUp();
        EffectDescriptor descriptor;
        descriptor.m_classId = kPlainClassId;
        descriptor.m_name = "Plain";
        // The new node's descriptor gets only the class id that was asked for; its name, group and
        // colour keep their defaults.
        NodeClassRegistry::GetInstance().RegisterEffect(descriptor, [](const std::string& classId) -> Node* {
            auto* node = new Plain();
            EffectDescriptor d;
            d.m_classId = classId;
            node->SetDescriptor(d);
            return node;
        });
        NodeClassRegistry::GetInstance().AttachTo(m_factories);
        // The instance node type is registered process-wide (by the base
        // plug-in); these tests run without one.
        NodeClassRegistry::GetInstance().RegisterInstance(nullptr);
    }
    void TearDown() override
    {
        // The registry is shared by the whole process, so an entry left behind would still be
        // there when the next test runs.
        NodeClassRegistry::GetInstance().Unregister(kPlainClassId);
        DocumentFixture::TearDown();
    }

    // The expectation does not stop the helper, so a failed save still returns whatever text was
    // written. The text is copied out while the context still exists, since locals are destroyed
    // only after the return value is built.
    static std::string SaveText(Effect& effect)
    {
        auto* stream = new Tessarine::Core::MemStream();
        SaveContext context(stream);
        EXPECT_TRUE(effect.Save(&context));
        return Saved(stream);
    }
    // Reads the Effect element of the text into the node.
    static bool LoadText(Node& node, const std::string& text)
    {
        // False stands for two things: the text did not parse, which gives a null context, or the
        // node refused the element. The null test comes first, so Load is not reached without a
        // context.
        std::unique_ptr<LoadContext> context = FXBaseTest::RootElementContext(text);
        return context && node.Load(context.get());
    }
};

// A node without a descriptor answers with an empty class id, colour 0 and shape -1. The braces
// below fill the descriptor in the order id, name, group, description, colour, shape.
TEST_F(EffectTest, IdentityAndDefaults)
{
    Plain plain;
    EXPECT_EQ(plain.GetClassId(), "");
    EXPECT_EQ(plain.GetDescriptor().m_colour, 0);
    EXPECT_EQ(plain.GetDescriptor().m_nodeShape, -1);
    EffectDescriptor descriptor{"ID", "Name", "Group", "Description", 0x102030, 4};
    plain.SetDescriptor(descriptor);
    EXPECT_EQ(plain.GetDescriptor().m_classId, "ID");
    EXPECT_EQ(plain.GetDescriptor().m_description, "Description");
    EXPECT_EQ(plain.GetDescriptor().m_nodeShape, 4);
    EXPECT_EQ(plain.IsInstance(), 0);
    EXPECT_FALSE(plain.IsSoundNode());
    EXPECT_FLOAT_EQ(plain.GetViewportNavigationSpeed(), 2.0f);
    EXPECT_EQ(plain.CreateInstance(), nullptr) << "no instance node type registered here";
}

// Nodes of one type hold one copy of their descriptor; a node given other
// answers gets a copy of its own and leaves the others' as they were.
TEST_F(EffectTest, NodesOfATypeShareOneDescriptor)
{
    Plain a;
    Plain b;
    Plain c;
    const EffectDescriptor null{"7EA4164D-A7A7-4724-9179-75CDB318A845", "Null", "3D", "A transform", 0x102030, 2};
    a.SetDescriptor(null);
    b.SetDescriptor(null);
    // The addresses are compared, not the contents: equal answers must lead to the very same
    // object.
    EXPECT_EQ(&a.GetDescriptor(), &b.GetDescriptor());
    // Each answer alone makes another descriptor.
    const EffectDescriptor others[] = {
            {"7EA4164D-A7A7-4724-9179-75CDB318A846", "Null", "3D", "A transform", 0x102030, 2},
            {null.m_classId, "Nul", "3D", "A transform", 0x102030, 2},
            {null.m_classId, "Null", "2D", "A transform", 0x102030, 2},
            {null.m_classId, "Null", "3D", "A transform.", 0x102030, 2},
            {null.m_classId, "Null", "3D", "A transform", 0x102031, 2},
            {null.m_classId, "Null", "3D", "A transform", 0x102030, 3},
    };
    // Each row differs from the shared descriptor in one field, some by a single character or by
    // one in a number. A comparison that skipped a field would hand node c the shared object, and
    // the address check would fail for that row.
    for (const EffectDescriptor& other : others) {
        SCOPED_TRACE(other.m_classId + " " + other.m_name + " " + other.m_group + " " + other.m_description);
        c.SetDescriptor(other);
        EXPECT_NE(&c.GetDescriptor(), &a.GetDescriptor());
        EXPECT_EQ(c.GetDescriptor().m_name, other.m_name);
        EXPECT_EQ(c.GetDescriptor().m_colour, other.m_colour);
        EXPECT_EQ(c.GetDescriptor().m_nodeShape, other.m_nodeShape);
        EXPECT_TRUE(c.HasClassId(other.m_classId.c_str()));
    }
    // Node b leaves the shared descriptor while a still uses it. SetDescriptor may therefore not
    // write into the object it holds: a has to go on answering Null after b has become Nul.
    b.SetDescriptor(others[1]);
    EXPECT_EQ(a.GetDescriptor().m_name, "Null");
    EXPECT_EQ(a.GetDescriptor().m_description, "A transform");
    EXPECT_EQ(b.GetDescriptor().m_name, "Nul");
    EXPECT_TRUE(a.HasClassId(null.m_classId.c_str()));
}

// A node answers for its own class only, whatever the other id shares
// with it, and after every way its class is set.
TEST_F(EffectTest, ANodeHasOnlyItsOwnClassId)
{
    // Before any descriptor is set the id is empty, so the empty string matches. Null is accepted
    // as a question but matches nothing, not even the empty id.
    Plain plain;
    EXPECT_TRUE(plain.HasClassId(""));
    EXPECT_FALSE(plain.HasClassId("ID"));
    EXPECT_FALSE(plain.HasClassId(nullptr));

    const char* id = "7EA4164D-A7A7-4724-9179-75CDB318A845";
    plain.SetDescriptor(EffectDescriptor{id, "Null", "", "", 0, -1});
    const struct {
        const char* asked;
        bool has;
    } cases[] = {
        {"7EA4164D-A7A7-4724-9179-75CDB318A845", true},
        {"7EA4164D-A7A7-4724-9179-75CDB318A846", false}, // the same head, another tail
        {"7EA4164D", false},                             // the head alone
        {"7EA4164", false},
        {"", false},
        {"7ea4164d-a7a7-4724-9179-75cdb318a845", false}, // ids compare as written
    };
    // The asked text is printed on failure because the loop gives every case the same line.
    for (const auto& c : cases) EXPECT_EQ(plain.HasClassId(c.asked), c.has) << c.asked;

    plain.SetDescriptor(EffectDescriptor{"ID", "Short", "", "", 0, -1});
    EXPECT_TRUE(plain.HasClassId("ID"));
    EXPECT_FALSE(plain.HasClassId(id));
    EXPECT_FALSE(plain.HasClassId("I"));

    // These two types know their class id from construction; no descriptor is set on them here.
    GroupNode group;
    EXPECT_TRUE(group.HasClassId(XmlFormat::kGroupNodeClassId));
    EXPECT_FALSE(group.HasClassId(id));
    DummyEffect dummy;
    EXPECT_TRUE(dummy.HasClassId(XmlFormat::kDummyEffectClassId));
}

// Walks through activation, a shared keyframe track and one frame update on the same node. Each
// part builds on the state left by the one before.
TEST_F(EffectTest, ActivationEvaluatesAppliesAndDrivesTheRuntimeNode)
{
    Plain plain;
    // One activation evaluates the default text 2 into m_size and calls ApplyProperties once.
    EXPECT_TRUE(plain.Activate());
    EXPECT_FLOAT_EQ(plain.m_size, 2.0f);
    EXPECT_EQ(plain.m_applied, 1);
    EXPECT_EQ(plain.GetKeyframeColour(), 0x123456) << "no keyframe colour yet: the node's colour";
    // A colour that has been set must survive the next activation; the node's own colour only
    // fills in while there is none.
    plain.SetKeyframeColour(0x00FF00);
    plain.Activate();
    EXPECT_EQ(plain.GetKeyframeColour(), 0x00FF00);

    // The size is animated; the run-time envelope reads the same track.
    PropertyNumber* size = static_cast<PropertyNumber*>(plain.FindProperty("Attributes", "Size"));
    // The property gets a track to hold the keys added below. The cast is needed because
    // FindProperty does not return the number type, and it holds because the constructor added
    // Size as a float property.
    size->CreateKeyframes(false);
    Tessarine::Core::Keyframe& track = *size->GetKeyframe();
    // Key times are in hundredths of a second: the value climbs from 0 at time 0 to 4 at time 200,
    // which is two seconds.
    for (auto [time, value] : {std::pair{0, 0.0f}, std::pair{200, 4.0f}}) {
        auto* key = track.CreateKey();
        key->SetTime(time);
        key->m_interpolation = 3;
        key->m_values[0] = value;
        track.AddKey(key, false);
    }
    track.SortKeys();
    // From here the run-time envelope reads the property's track. Evaluate takes seconds, so 1.5
    // is time 150, three quarters of the way from 0 to 4, and the value is 3.
    plain.BindEnvelope("Attributes", "Size", 0, &plain.m_runtime.m_size);
    plain.m_runtime.m_size.Evaluate(1.5f);
    EXPECT_FLOAT_EQ(plain.m_runtime.m_size.GetValue(), 3.0f);

    // The three settings reach the run-time node through Update: the segment gives the start 100
    // and the end 500, and the hidden state gives m_active 0.
    AddSegment(plain.GetTime(), 100, 500);
    plain.SetVisible(false);
    UpdateContext context;
    // Local time 50 is half a second, a quarter of the way to the key at 200, so the size becomes
    // 1. The property is evaluated although the node is hidden.
    context.m_localTime = 50.0;
    plain.Update(context);
    EXPECT_FLOAT_EQ(plain.m_size, 1.0f) << "the frame's time, in hundredths";
    EXPECT_EQ(plain.m_runtime.m_startTime, 100);
    EXPECT_EQ(plain.m_runtime.m_endTime, 500);
    EXPECT_EQ(plain.m_runtime.m_active, 0u);
}

// The two flag values of ListInputNames give different lists. With true only the standalone input
// remains, so the resource slot is missing as well as the envelope's input; with false all named
// entries come in the order inputs, then resources.
TEST_F(EffectTest, InputNamesAndSlotsComeFromTheRuntimeNode)
{
    Plain plain;
    std::vector<std::string> names;
    plain.ListInputNames(names, true);
    EXPECT_EQ(names, (std::vector<std::string>{"Children"})) << "envelope inputs left out";
    names.clear();
    plain.ListInputNames(names, false);
    // The unnamed resource slot is missing here although the run-time node lists it.
    EXPECT_EQ(names, (std::vector<std::string>{"Children", "Size", "Texture"}));

    plain.CollectInputSlots(false);
    const std::vector<InputSlot>& slots = plain.GetInputs().GetSlots();
    // An assertion and not an expectation, because the lines below index the third slot.
    ASSERT_EQ(slots.size(), 3u);
    EXPECT_EQ(slots[2].m_name, "Texture");
    EXPECT_EQ(slots[2].m_input, nullptr) << "a resource slot under its own name";

    // Without a bound run-time node there is nothing to ask, so the list stays empty and no error
    // arises.
    Plain bare(false);
    names.clear();
    bare.ListInputNames(names, false);
    EXPECT_TRUE(names.empty());
    EXPECT_EQ(bare.GetSceneNode(), nullptr);
}

// Pins the exact text of the element: attribute order, escaping, tabs and line ends. A change in
// the writer that alters a single character in this part fails here.
TEST_F(EffectTest, SavedElementLineByLine)
{
    Plain plain;
    plain.SetDescriptor({kPlainClassId, "Plain", "", "", 0, -1});
    plain.SetName("A \"quoted\" <name>");
    plain.SetGuid("guid-1");
    plain.SetGraphRect({1, 2, 3, 4});
    plain.AddChildLink("child-guid");
    // A child link with an empty guid does not appear in the saved text.
    plain.AddChildLink("", "");
    plain.AppendInputLink("in-guid", "", "from", "Children");
    // This link has a guid but names no input on either side, and it is missing from the saved
    // text too. The link before it has an empty child id, and its element simply carries no such
    // attribute.
    plain.AppendInputLink("skipped", "", "", "");
    const std::string text = SaveText(plain);
    // The keyframe colour is 0 because this node was never activated. The text ends where the
    // property list begins, and the properties themselves are not compared.
    const std::string expected =
        "<Effect classId=\"E77EC700-0000-4000-8000-0000000000E1\" expanded=\"0\" thumbExpanded=\"0\" visible=\"1\" "
        "name=\"A &quot;quoted&quot; &lt;name&gt;\" guid=\"guid-1\" displayGroupKey=\"0\" rect=\"1 2 3 4\" "
        "colour=\"1193046\" keyframeColour=\"0\" >\r\n"
        "\t<Time>\r\n"
        "\t</Time>\r\n"
        "\t<CLS>\r\n"
        "\t\t<ChildLink guid=\"child-guid\" subNodeId=\"\"/>\r\n"
        "\t</CLS>\r\n"
        "\t<InputLinks>\r\n"
        "\t\t<InputLink guid=\"in-guid\" nodeInputName=\"from\" inputName=\"Children\"/>\r\n"
        "\t</InputLinks>\r\n"
        "\t<PropertyManager>\r\n";
    EXPECT_EQ(text.substr(0, expected.size()), expected);
    // Eleven characters are the nine of the closing tag plus the carriage return and line feed.
    EXPECT_EQ(text.substr(text.size() - 11), "</Effect>\r\n");

    // The extra attribute is written only once it is set, between visible and name. The first text
    // has these two side by side, so an empty exdesc must not leave a trace.
    plain.SetExdesc("extra");
    EXPECT_NE(SaveText(plain).find("visible=\"1\" exdesc=\"extra\" name="), std::string::npos);
}

// Saves a node holding a child record and a sub-node, reads the text into a fresh node and
// compares. The child record is plain data with its own links, whereas the sub-node is a full
// effect made again through the registry.
TEST_F(EffectTest, ElementRoundTripsAndNestedNodes)
{
    Plain source;
    source.SetDescriptor({kPlainClassId, "Plain", "", "", 0, -1});
    source.SetName("outer & <co>");
    source.SetGuid("outer-guid");
    source.SetExpanded(true);
    source.SetGraphRect({10, 20, 30, 40});
    source.FindProperty("Attributes", "Label")->FromString("label \"q\"");
    AddSegment(source.GetTime(), 0, 300);
    auto* record = new Node::ChildNode();
    record->m_name = "rec";
    record->m_uid = "uid-1";
    record->m_childLinks.push_back({"x", "n"});
    // The second field is the child id, read back below as c, and the last is the input's name.
    record->m_inputLinks.push_back({"y", "c", "", "Input"});
    source.AddChildNode(record);
    auto* inner = new Plain();
    inner->SetDescriptor({kPlainClassId, "Plain", "", "", 0, -1});
    inner->SetGuid("inner-guid");
    inner->FindProperty("Attributes", "Size")->FromString("9");
    source.AddSubNode(inner);
    // The source node holds its own reference after AddSubNode, so the one from construction is
    // given up here.
    inner->Release();

    const std::string text = SaveText(source);
    Plain copy;
    ASSERT_TRUE(LoadText(copy, text)) << text;
    EXPECT_EQ(copy.GetName(), "outer & <co>");
    EXPECT_EQ(copy.GetGuid(), "outer-guid");
    EXPECT_TRUE(copy.GetExpanded());
    EXPECT_EQ(copy.GetOwnGraphRect(), (Node::GraphRect{10, 20, 30, 40}));
    EXPECT_EQ(copy.GetTime().GetEnd(), 300);
    // The name comes back with its special characters intact, but in the label each double quote
    // returns as the byte A2. The letter q is no hexadecimal digit, so it ends the escape in this
    // literal.
    EXPECT_EQ(copy.m_label, "label \xA2q\xA2") << "the tree reader keeps the stored quote";
    // The size checks are assertions because the following lines index into these lists.
    ASSERT_EQ(copy.GetNumChildNodes(), 1);
    EXPECT_EQ(copy.GetChildNode(0)->m_uid, "uid-1");
    ASSERT_EQ(copy.GetChildNode(0)->m_childLinks.size(), 1u);
    EXPECT_EQ(copy.GetChildNode(0)->m_childLinks[0].m_subNodeId, "n");
    ASSERT_EQ(copy.GetChildNode(0)->m_inputLinks.size(), 1u);
    EXPECT_EQ(copy.GetChildNode(0)->m_inputLinks[0].m_childId, "c");
    ASSERT_EQ(copy.GetNumSubNodes(), 1u);
    // The cast holds because the creator registered by the fixture makes a Plain for this class
    // id.
    auto* nested = static_cast<Plain*>(copy.GetSubNode(0));
    EXPECT_EQ(nested->GetGuid(), "inner-guid");
    // Loading the outer element also activates the nested node once: the stored 9 replaces the
    // default 2, and the count is 1 without any call from the test.
    EXPECT_FLOAT_EQ(nested->m_size, 9.0f) << "evaluated and activated";
    EXPECT_EQ(nested->m_applied, 1);
}

// The first half shows input that is tolerated: a short rect, an unknown element and incomplete
// entries still let Load succeed. The second half shows what makes Load or Save answer false.
TEST_F(EffectTest, LoadKeepsGoingOrStopsAsTheElementSays)
{
    TessTest::LogCapture log(true);
    Plain plain;
    ASSERT_TRUE(LoadText(plain, "<Effect rect=\"10 20\" name=\"n\">"
                                "<Unknown/>"
                                "<CNS><CN name=\"no id\"/><CN nodeName=\"ok\" nodeUniqueId=\"u\" rr=\"99\"/></CNS>"
                                "<CLS><CL guid=\"g\"/></CLS>"
                                "<ILS><IL guid=\"g\"/><IL guid=\"g\" inputName=\"In\" childId=\"c\"/></ILS>"
                                "</Effect>"));
    // Numbers missing from the rect text become 0.
    EXPECT_EQ(plain.GetOwnGraphRect(), (Node::GraphRect{10, 20, 0, 0}));
    EXPECT_EQ(plain.GetGuid().size(), 36u) << "a fresh GUID when none is given";
    ASSERT_EQ(plain.GetNumChildNodes(), 1);
    // The record gives only rr, which lands in the third number; the other three are the defaults
    // 0, 30 and 60.
    EXPECT_EQ(plain.GetChildNode(0)->m_rect, (Node::GraphRect{0, 30, 99, 60}));
    // The record without an id is dropped and logged. One entry in all means that the unknown
    // element, the short rect and the incomplete input link leave no message.
    ASSERT_EQ(log.Records().size(), 1u);
    EXPECT_EQ(log.Records()[0].condition, "childNodeName && childNodeUniqueId");
    ASSERT_EQ(plain.GetNumChildLinks(), 1);
    // The input link with only a guid is dropped; the one kept is the second, as its child id
    // shows.
    ASSERT_EQ(plain.GetNumInputLinks(), 1);
    EXPECT_EQ(plain.GetInputLink(0).m_childId, "c");

    log.Clear();
    // A nested element that no node can be made for fails the outer load as well. The same holds
    // for an instance, since the fixture registers no instance type.
    Plain failing;
    EXPECT_FALSE(LoadText(failing, "<Effect><Effect classId=\"00000000-0000-0000-0000-000000000000\"/></Effect>"));
    EXPECT_TRUE(log.Contains("unable to create effect"));
    log.Clear();
    EXPECT_FALSE(LoadText(failing, "<Effect><Instance/></Effect>"));
    EXPECT_TRUE(log.Contains("unable to load instance"));

    // A context without a stream and a missing load context are both refused with a logged
    // condition and a false result. The log is not cleared in between, which does no harm because
    // each check looks for its own text.
    SaveContext noStream(nullptr);
    EXPECT_FALSE(plain.Save(&noStream));
    EXPECT_TRUE(log.Contains("invalid scriptStream"));
    EXPECT_FALSE(plain.Load(nullptr));
    EXPECT_TRUE(log.Contains("invalid loadContext"));
}

// Needs no document or factory manager, so it runs without the fixture. It checks the registered
// counts, then a few rows in full, then the colour of each row and finally requests beyond the
// ends of the tables.
TEST(BaseNodeTypesTest, TheBasePluginListsItsTypesAndImporters)
{
    Factory factory;
    EXPECT_TRUE(RegisterBasePlugin(&factory));
    // Stops the test on a wrong count, because the rows below are fetched by fixed index.
    ASSERT_EQ(factory.GetNumEffects(), kNumBaseNodeTypes);
    EXPECT_EQ(factory.GetNumResourceImporters(), kNumBaseImporters);
    EXPECT_EQ(factory.GetNumPropertyModifiers(), 0);

    struct Row {
        int32_t index;
        const char* classId;
        const char* name;
        const char* description;
        const char* group;
        int32_t colour;
    };
    // Ids are compared as spelled in the table, including the lower-case letters some of them
    // contain.
    for (const Row& row : {Row{0, "8B4DFFEE-2744-4b60-B682-2B03CD3CCE4E", "Play Sound", "This effect plays a sound",
                               "Sound", 0x808080},
                           Row{6, "FA2FC04F-3E82-4F90-8582-A6ED1D7CABD0", "Value As Text", "Value Text", "Nodes",
                               0x508AFF},
                           Row{22, "7068A18F-9E7B-42A9-A867-C60F5C8274FC", "Delay Value", "Delay Modifier Node",
                               "Modifiers", 0x00BBFF},
                           Row{24, "287A8585-0B02-4F54-A763-4D64108AE53E", "Comment", "Comment", "Nodes", 0x707070},
                           Row{36, "93860A73-485E-4ab2-ADA0-F4B8673AEBF2", "Unloaded Effect", "Unloaded Effect",
                               "Test", 0x969696}}) {
        SCOPED_TRACE(row.name);
        const EffectDescriptor* descriptor = factory.GetEffectDescriptor(row.index);
        ASSERT_NE(descriptor, nullptr);
        EXPECT_EQ(descriptor->m_classId, row.classId);
        EXPECT_EQ(descriptor->m_name, row.name);
        EXPECT_EQ(descriptor->m_description, row.description);
        EXPECT_EQ(descriptor->m_group, row.group);
        EXPECT_EQ(descriptor->m_colour, row.colour);
        EXPECT_EQ(descriptor->m_nodeShape, -1);
    }
    // The groups and colours by index, as the table's summary gives them.
    for (int32_t i = 0; i < kNumBaseNodeTypes; ++i) {
        const BaseNodeType* row = GetBaseNodeType(i);
        // The order of the conditions matters. The first one takes 0, 1 and 25 to 33, so the next
        // means 2 to 7, then 8 to 11, then 12 to 23. Index 30 stops at the first test, while 36
        // passes them all and gets the last colour.
        const int32_t colour = i <= 1 || (i >= 25 && i <= 33) ? 0x808080
                               : i <= 7                       ? 0x508AFF
                               : i <= 11                      ? 0xFFFFAA
                               : i <= 23                      ? 0x00BBFF
                               : i == 24                      ? 0x707070
                               : i == 34                      ? 0xDCDCDC
                               : i == 35                      ? 0xBBBBBB
                                                              : 0x969696;
        EXPECT_EQ(row->m_colour, colour) << i;
    }
    // An index equal to the count is the first one past the end and must answer 0 for each request
    // tried. There are no property modifiers, so index 0 is already past the end for them.
    for (int32_t request = 0; request <= 5; ++request) {
        EXPECT_EQ(DescribeBaseEffect(request, kNumBaseNodeTypes), 0);
        EXPECT_EQ(DescribeBaseResourceImporter(request, kNumBaseImporters), 0);
        EXPECT_EQ(DescribeBasePropertyModifier(request, 0), 0);
    }
    EXPECT_EQ(GetBaseNodeType(-1), nullptr);

    // Importers are made with their descriptor, whatever the case of the
    // GUID asked for.
    ResourceImporter* importer = factory.CreateResourceImporter("7b2aa553-8dac-470e-98ab-f97c9801d1c8");
    ASSERT_NE(importer, nullptr);
    EXPECT_EQ(importer->GetDescriptor().m_classId, "7B2AA553-8DAC-470E-98AB-F97C9801D1C8");
    EXPECT_EQ(importer->GetDescriptor().m_name, "Dummy Resource");
    // The importer was made for the caller, who gives up the reference here.
    importer->Release();
}

} // namespace
