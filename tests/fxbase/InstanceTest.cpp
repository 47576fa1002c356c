// Node instances and group instances: sources, clones, links, forwarding,
// saving and the resolution of sources after loading.

#include "GraphTestSupport.h"

#include "DocSupport.h"
#include "core/system/Stream.h"
#include "fxbase/application/Factory.h"
#include "fxbase/application/FactoryManager.h"
#include "fxbase/application/SaveContext.h"
#include "fxbase/application/UpdateContext.h"
#include "fxbase/effect/BaseNodeTypes.h"
#include "fxbase/effect/GroupNode.h"
#include "fxbase/effect/GroupNodeInstance.h"
#include "fxbase/property/PropertyNumber.h"

#include <algorithm>

namespace GraphTest {
namespace {

// Saves one node by itself into memory and returns the text without carriage returns, so
// expectations can spell line ends as a plain "\n". A failed Save is recorded but does not stop
// the helper: whatever was written still comes back, which lets the caller's own text checks fail
// with something to look at.
std::string SaveInstanceNode(Node& node)
{
    auto* stream = new Tessarine::Core::MemStream();
    SaveContext context(stream);
    EXPECT_TRUE(node.Save(&context));
    // Built from pointer and length, so the buffer needs no terminating null.
    std::string text(reinterpret_cast<const char*>(stream->GetData()), size_t(stream->GetSize()));
    text.erase(std::remove(text.begin(), text.end(), '\r'), text.end());
    return text;
}

class InstanceTest : public LayerFixture {
protected:
    void SetUp() override
    {
        LayerFixture::SetUp();
        Instance::Register();
    }
    // A new instance of the node, added to the layer.
    Instance* InstanceOf(Effect* source)
    {
        // The cast accepts subclasses too: for a group node CreateInstance returns a
        // GroupNodeInstance, which GroupInstanceTest casts further. The check is an EXPECT because
        // googletest's fatal ASSERT macros only work in functions that return void.
        auto* instance = dynamic_cast<Instance*>(source->CreateInstance());
        EXPECT_NE(instance, nullptr);
        return Add(instance);
    }
};

TEST_F(InstanceTest, StandsForItsSourceThroughAClone)
{
    SceneEffect* source = Add(new SceneEffect());
    source->SetName("Box");
    source->SetColour(0x123456);
    Instance* instance = InstanceOf(source);
    EXPECT_EQ(instance->IsInstance(), 1);
    EXPECT_EQ(instance->GetSourceNode(), source);
    EXPECT_EQ(instance->GetSourceGuid(), source->GetGuid());
    ASSERT_NE(instance->GetClone(), nullptr);
    EXPECT_NE(instance->GetClone(), source->Runtime());
    // The instance's runtime node is its clone, a separate object from the source's own runtime
    // node.
    EXPECT_EQ(Runtime(instance), instance->GetClone());
    EXPECT_EQ(instance->GetName(), "Box");
    EXPECT_EQ(instance->GetColour(), 0x123456);
    // The same Property pointer is expected on both sides: the instance hands out the source's
    // object, not a copy, so a value set through either one is seen by both.
    EXPECT_EQ(instance->FindProperty("Transform", "Position X"), source->FindProperty("Transform", "Position X"));

    // The source's value reaches the clone's envelope.
    static_cast<PropertyNumber*>(source->FindProperty("Transform", "Position X"))->SetChannelValue(4.0, 0);
    // The change is reported to the instance directly. The property passed is the source's,
    // because that is also the one the instance finds under this name.
    instance->OnPropertyChanged(source->FindProperty("Transform", "Position X"));
    auto* clone = static_cast<SG::Node*>(instance->GetClone());
    // The envelope is evaluated before it is read, so GetValue answers for time 0; the 4.0 set on
    // the source must arrive here as 4.0f.
    clone->GetTransformEnvelope(SG::Node::kPositionX)->Evaluate(0.0f);
    EXPECT_FLOAT_EQ(clone->GetTransformEnvelope(SG::Node::kPositionX)->GetValue(), 4.0f);

    // Clearing the source counts as success, unlike the refused loops in
    // AnInstanceNeverStandsForItself. Everything borrowed goes with it: the clone, the scene node
    // and the GUID. The colour falls back to 0x5A5A5A, which shows that 0x123456 was read through
    // the source and never stored in the instance.
    EXPECT_TRUE(instance->SetSource(nullptr));
    EXPECT_EQ(instance->GetSourceNode(), nullptr);
    EXPECT_EQ(instance->GetClone(), nullptr);
    EXPECT_EQ(instance->GetSceneNode(), nullptr);
    EXPECT_TRUE(instance->GetSourceGuid().empty());
    EXPECT_EQ(instance->GetColour(), 0x5A5A5A);
}

TEST_F(InstanceTest, UpdatesWriteIntoTheCloneNotIntoTheSourcesNode)
{
    SceneEffect* source = Add(new SceneEffect());
    // The range is set before the instances are made, and both clones must report 100 after their
    // updates.
    source->GetTime().GetSegment(0)->SetRange(100, 500);
    Instance* first = InstanceOf(source);
    Instance* second = InstanceOf(source);
    // A marker that the range 100 to 500 cannot produce. If an instance's update wrote into the
    // source's own runtime node, -1 would turn into 100 and the check below would fail.
    source->Runtime()->SetStartTime(-1);
    UpdateContext context;
    first->Update(context);
    second->Update(context);
    EXPECT_EQ(first->GetClone()->m_startTime, 100);
    EXPECT_EQ(second->GetClone()->m_startTime, 100);
    EXPECT_EQ(first->GetClone()->m_endTime, 500);
    EXPECT_EQ(source->Runtime()->m_startTime, -1);
    // While an instance updates, the source's output is redirected to the clone. If the
    // redirection stayed in place, the source's next update of its own would land in the clone of
    // the last instance instead of in its own node.
    EXPECT_EQ(source->GetOutputSceneNode(), source->GetSceneNode()); // the override is cleared again
}

TEST_F(InstanceTest, OwnLinksComeBeforeTheSources)
{
    SceneEffect* source = Add(new SceneEffect());
    for (const char* guid : {"S1", "S2", "S3"}) source->AddChildLink(std::string(guid));
    Instance* instance = InstanceOf(source);
    instance->AddChildLink(std::string("OWN"));
    // One own link plus three from the source. Index 0 is the instance's own, and index i from 1
    // to 3 answers with the source's link i - 1, so adding an own link shifts the source's links
    // by one.
    ASSERT_EQ(instance->GetNumChildLinks(), 4);
    EXPECT_EQ(instance->GetChildLink(0).m_guid, "OWN");
    EXPECT_EQ(instance->GetChildLink(1).m_guid, "S1");
    EXPECT_EQ(instance->GetChildLink(3).m_guid, "S3");
    // Added after the instance was made, and still visible through it with no refresh in between.
    source->AddInputLink("IN", "Target Node");
    EXPECT_EQ(instance->GetNumInputLinks(), 1);
    EXPECT_EQ(instance->GetInputLink(0).m_guid, "IN");

    // Without a source the count drops from 4 to the single own link, so index 5 below is out of
    // range.
    instance->SetSource(nullptr);
    EXPECT_EQ(instance->GetNumChildLinks(), 1);
    EXPECT_EQ(instance->GetChildLink(5).m_guid, ""); // logged, answered with an empty record
}

TEST_F(InstanceTest, CopiesOfSubNodeRecordsAreVisible)
{
    SceneEffect* source = Add(new SceneEffect());
    auto* record = new Node::ChildNode();
    record->m_name = "Part";
    record->m_uid = "P1";
    // Hidden on purpose: the instance's record must come out visible although the source's is not,
    // while the uid and the child links carry over.
    record->m_visible = false;
    record->m_childLinks.push_back({"X", ""});
    source->AddChildNode(record);
    Instance* instance = InstanceOf(source);
    ASSERT_EQ(instance->GetNumChildNodes(), 1);
    EXPECT_EQ(instance->GetChildNode(0)->m_uid, "P1");
    EXPECT_TRUE(instance->GetChildNode(0)->m_visible);
    EXPECT_EQ(instance->GetChildNode(0)->m_childLinks.size(), 1u);
    EXPECT_NE(instance->FindChildNode("P1"), nullptr);
}

TEST_F(InstanceTest, AnInstanceNeverStandsForItself)
{
    SceneEffect* source = Add(new SceneEffect());
    Instance* first = InstanceOf(source);
    Instance* second = InstanceOf(first);
    EXPECT_EQ(second->GetSourceNode(), first);
    // The chain is second to first to source. Pointing first at second would close it into a loop,
    // and pointing it at itself is the shortest loop; following sources would never end in either.
    EXPECT_FALSE(first->SetSource(second));
    EXPECT_FALSE(first->SetSource(first));
    // A refused SetSource leaves the earlier source in place rather than clearing it.
    EXPECT_EQ(first->GetSourceNode(), source);
}

TEST_F(InstanceTest, TheCloneKnowsTheNodeItStandsForThroughInstancesOfInstances)
{
    SceneEffect* source = Add(new SceneEffect());
    SceneEffect* other = Add(new SceneEffect());
    Instance* first = InstanceOf(source);
    Instance* second = InstanceOf(first);
    ASSERT_NE(first->GetClone(), nullptr);
    ASSERT_NE(second->GetClone(), nullptr);
    EXPECT_EQ(first->GetClone()->m_instanceSource, source->Runtime());
    // The pointer goes to the end of the chain, not to the next link: second names first, first
    // names source, so both clones hold the source's runtime node.
    EXPECT_EQ(second->GetClone()->m_instanceSource, source->Runtime()) << "what the instance it names stands for";
    EXPECT_EQ(source->Runtime()->m_instanceSource, nullptr) << "a node of its own stands for nothing";
    struct Case {
        const char* what;
        SG::BaseNode* node;
        SG::BaseNode* of;
        bool instances;
    } cases[] = {
        {"the source itself", source->Runtime(), source->Runtime(), true},
        {"an instance", first->GetClone(), source->Runtime(), true},
        {"an instance of an instance", second->GetClone(), source->Runtime(), true},
        {"the source is not an instance of its instance", source->Runtime(), first->GetClone(), false},
        {"another node", other->Runtime(), source->Runtime(), false},
        {"an instance of another node", first->GetClone(), other->Runtime(), false},
        {"no node", first->GetClone(), nullptr, false},
    };
    // The relation holds for a node itself and for what its clone stands for, in one direction
    // only. The source matches itself by identity, since its m_instanceSource is null, and asking
    // about a null node answers false.
    for (const Case& c : cases) EXPECT_EQ(c.node->IsOrInstances(c.of), c.instances) << c.what;

    // The first instance stands for another node: its new clone names it,
    // and the second instance's clone does from its next update on.
    ASSERT_TRUE(first->SetSource(other));
    // The clone is fetched again after the switch, because SetSource replaced it.
    EXPECT_EQ(first->GetClone()->m_instanceSource, other->Runtime());
    UpdateContext context;
    second->Update(context);
    EXPECT_EQ(second->GetClone()->m_instanceSource, other->Runtime());
    EXPECT_TRUE(second->GetClone()->IsOrInstances(other->Runtime()));
    EXPECT_FALSE(second->GetClone()->IsOrInstances(source->Runtime()));
}

TEST_F(InstanceTest, SavesItsSourceByGuidAndClass)
{
    SceneEffect* source = Add(new SceneEffect());
    Instance* instance = InstanceOf(source);
    instance->SetName("Mine");
    // An empty link record: the save below must still write the ChildLinks element but put no
    // entry in it.
    instance->AppendChildLink({"", ""});
    const std::string text = SaveInstanceNode(*instance);
    EXPECT_NE(text.find("<Instance origClassId=\"" + std::string(kSceneEffectClassId) + "\""), std::string::npos);
    EXPECT_NE(text.find("origGuid=\"" + source->GetGuid() + "\""), std::string::npos);
    EXPECT_NE(text.find("name=\"Mine\""), std::string::npos);
    EXPECT_NE(text.find("\t<ChildLinks>\n\t</ChildLinks>\n"), std::string::npos) << text;
    // No sub-node records were added to the instance or its source, so no CNS element is expected.
    EXPECT_EQ(text.find("<CNS>"), std::string::npos);

    Instance* ofInstance = InstanceOf(instance);
    const std::string nested = SaveInstanceNode(*ofInstance);
    // An instance used as a source has no class description to name, so a fixed word is written in
    // its place. The GUID still identifies it.
    EXPECT_NE(nested.find("origClassId=\"invalidClassDesc\""), std::string::npos);
    EXPECT_NE(nested.find("origGuid=\"" + instance->GetGuid() + "\""), std::string::npos);

    // Without a source it keeps what the document named.
    auto* unresolved = Add(new Instance());
    // Only the strings are set and no node is looked up. Saving must return both unchanged, so a
    // document whose source cannot be found does not lose the reference by being saved.
    unresolved->SetSourceGuid("MISSING");
    unresolved->SetSourceClassId("AB");
    const std::string kept = SaveInstanceNode(*unresolved);
    EXPECT_NE(kept.find("origClassId=\"AB\""), std::string::npos);
    EXPECT_NE(kept.find("origGuid=\"MISSING\""), std::string::npos);
    auto* empty = Add(new Instance());
    const std::string invalid = SaveInstanceNode(*empty);
    // With neither a source nor a stored GUID or class, fixed words fill both attributes instead
    // of empty ones.
    EXPECT_NE(invalid.find("origGuid=\"invalidGuid\""), std::string::npos);
    EXPECT_NE(invalid.find("origClassId=\"invalidClassDesc\""), std::string::npos);
}

// The source sits in layer B while its instance comes earlier, in layer A, so the GUID cannot be
// resolved while the instance itself is being read. A second instance names a GUID that exists
// nowhere.
TEST_F(InstanceTest, LoadedInstancesFindTheirSourcesAndSaveThemBack)
{
    auto document = TessTest::NewDocument();
    Factory* factory = new Factory();
    RegisterBasePlugin(factory);
    document->GetFactoryManager()->AddFactory(factory);
    // The parsed document becomes the current one for the length of the test, in place of the
    // fixture's.
    Document::SetCurrentDocument(document.get());
    const std::string text =
        "<Tessarine version=\"1\"><Scene name=\"S\">\n"
        "<Layer name=\"A\" guid=\"LA\">\n"
        "<Instance origClassId=\"" + std::string(TessTest::kTestEffectClassId) +
        "\" name=\"I\" guid=\"I1\" origGuid=\"SRC\"/>\n"
        "<Instance origClassId=\"X\" name=\"Lost\" guid=\"I2\" origGuid=\"NOWHERE\"/>\n"
        "</Layer>\n"
        "<Layer name=\"B\" guid=\"LB\">\n"
        "<Effect classId=\"" + std::string(TessTest::kTestEffectClassId) + "\" name=\"Source\" guid=\"SRC\"/>\n"
        "</Layer></Scene></Tessarine>\n";
    ASSERT_TRUE(TessTest::Parse(*document, text));
    Layer* a = document->GetScene(0)->GetLayer(0);
    auto* found = dynamic_cast<Instance*>(a->FindNodeByGuid("I1"));
    ASSERT_NE(found, nullptr);
    ASSERT_NE(found->GetSourceNode(), nullptr);
    EXPECT_EQ(found->GetSourceNode()->GetGuid(), "SRC");
    auto* lost = dynamic_cast<Instance*>(a->FindNodeByGuid("I2"));
    ASSERT_NE(lost, nullptr);
    // An instance with an unknown source is still loaded as a node; it just has no source.
    EXPECT_EQ(lost->GetSourceNode(), nullptr);
    const std::string saved = TessTest::SaveToText(*document);
    EXPECT_NE(saved.find("origGuid=\"SRC\""), std::string::npos);
    EXPECT_NE(saved.find("origGuid=\"NOWHERE\""), std::string::npos);
    EXPECT_NE(saved.find("origClassId=\"X\""), std::string::npos);
    // The fixed word stands only for a reference that was never named. NOWHERE was named, so it
    // must be written back instead.
    EXPECT_EQ(saved.find("invalidGuid"), std::string::npos);
    // The fixture's document becomes current again before the local one is destroyed at the end of
    // the scope.
    Document::SetCurrentDocument(m_document.get());
}

// Adds a group with one node inside it, one node beside it in the layer, a single connector and an
// instance of the group. The connector is remembered by its id, because the group and its instance
// each keep their own record under the same id.
class GroupInstanceTest : public InstanceTest {
protected:
    void SetUp() override
    {
        InstanceTest::SetUp();
        m_group = Add(new GroupNode());
        m_inner = Add(new SceneEffect(), 0, 0, m_group);
        m_outer = Add(new SceneEffect());
        m_id = m_group->AddConnector()->m_id;
        m_instance = dynamic_cast<GroupNodeInstance*>(InstanceOf(m_group));
        ASSERT_NE(m_instance, nullptr);
    }
    GroupNode* m_group = nullptr;
    SceneEffect* m_inner = nullptr;
    SceneEffect* m_outer = nullptr;
    std::string m_id;
    GroupNodeInstance* m_instance = nullptr;
};

TEST_F(GroupInstanceTest, OuterLinksBelongToTheInstanceInnerLinksToTheGroup)
{
    // The two flags choose the list: the first means parent rather than child, the second outer
    // rather than inner. True and true lands in m_outerParents, false and false in
    // m_innerChildren, and false and true, used in the next test, in m_outerChildren.
    m_instance->AddConnectorLink(m_id, m_outer, nullptr, "", true, true);
    m_instance->AddConnectorInputLink(m_id, m_outer, nullptr, "Target Node", true);
    m_instance->AddConnectorLink(m_id, m_inner, nullptr, "", false, false);
    // The group has no connector with this id, so the call adds nothing and the count below stays
    // at 1.
    m_instance->AddConnectorLink("unknown", m_outer, nullptr, "", true, true);
    const GroupConnector* connector = m_group->FindConnector(m_id);
    EXPECT_TRUE(connector->m_outerParents.empty());
    // Made through the instance but stored in the group's connector, since the inside of the group
    // is shared with its instances.
    EXPECT_EQ(connector->m_innerChildren.size(), 1u);
    // The outer parent link and the input link share one record, because both name the same
    // connector.
    ASSERT_EQ(m_instance->GetNumConnectorInstances(), 1);
    EXPECT_EQ(m_instance->GetConnectorInstance(0)->m_id, m_id);
    EXPECT_EQ(m_instance->GetConnectorInstance(0)->m_outerParents.size(), 1u);

    const std::string text = SaveInstanceNode(*m_instance);
    EXPECT_NE(text.find("\t\t\t<GroupConnector id=\"" + m_id + "\">\n"), std::string::npos) << text;
    EXPECT_NE(text.find("<GCLink mode=\"3\" id=\"" + m_outer->GetGuid() + "\"/>"), std::string::npos);
    EXPECT_NE(text.find("<GCLink mode=\"5\" id=\"" + m_outer->GetGuid() + "\" inputName=\"Target Node\"/>"),
              std::string::npos);
    // The inner link belongs to the group, so it does not appear in the instance's text.
    EXPECT_EQ(text.find("mode=\"0\""), std::string::npos);
}

TEST_F(GroupInstanceTest, LookupsAndRemovalsFallBackToTheGroup)
{
    m_group->AddConnectorLink(m_id, m_outer, nullptr, "", false, true);
    // The instance has no record for this connector yet, so the answer comes from the group's own
    // link.
    EXPECT_TRUE(m_instance->IsLinkedToConnector(m_id, m_outer, nullptr));
    // The removal reaches through to the group as well: the link disappears from the group itself,
    // not just from the instance's view of it.
    m_instance->RemoveConnectorLink(m_id, m_outer, "");
    EXPECT_TRUE(m_group->FindConnector(m_id)->m_outerChildren.empty());
    EXPECT_FALSE(m_instance->IsLinkedToConnector(m_id, m_outer, nullptr));

    m_instance->SetSource(nullptr);
    EXPECT_FALSE(m_instance->IsLinkedToConnector(m_id, m_outer, nullptr));
    // Without a source there is no group to confirm the connector id, so the link is dropped and
    // no record is created.
    m_instance->AddConnectorLink(m_id, m_outer, nullptr, "", true, true);
    EXPECT_EQ(m_instance->GetNumConnectorInstances(), 0);
}

} // namespace
} // namespace GraphTest
