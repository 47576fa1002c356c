// Group nodes: their transform settings, exposed property groups, internal
// parent links and connectors, and what they write and read back.

#include "GraphTestSupport.h"

#include "DocSupport.h"
#include "core/system/Stream.h"
#include "fxbase/application/Event.h"
#include "fxbase/application/Factory.h"
#include "fxbase/application/FactoryManager.h"
#include "fxbase/application/PropertyRequest.h"
#include "fxbase/application/SaveContext.h"
#include "fxbase/effect/BaseNodeTypes.h"
#include "fxbase/effect/GroupNode.h"
#include "fxbase/effect/GroupNodeInstance.h"
#include "fxbase/property/PropertyGroup.h"
#include "fxbase/property/PropertyNumber.h"
#include "support/LogCapture.h"

namespace GraphTest {
namespace {

// Drives group nodes through the fixture's current document and compares their property groups,
// inherit mask, connectors and saved text with literal expectations. Nodes go in through Add,
// which hands the reference to the layer or the parent node, so the tests keep plain pointers and
// free nothing. SetNumber changes a property found by group and name, and SaveNode returns what a
// node writes. The run-time node is checked after ApplyProperties or Activate, which carry the
// properties over to it. The loading test at the end has no fixture, so it sets and clears the
// current document itself.
std::string SaveNode(Node& node)
{
    auto* stream = new Tessarine::Core::MemStream();
    SaveContext context(stream);
    EXPECT_TRUE(node.Save(&context));
    // Copied by pointer and length, so nothing depends on a closing zero byte, and copied before
    // the context goes out of scope.
    return std::string(reinterpret_cast<const char*>(stream->GetData()), size_t(stream->GetSize()));
}

// A fatal assertion leaves only this function. With a wrong name, or a property that is not a
// number, the failure is reported and the calling test goes on with the value unset.
void SetNumber(Node& node, const char* group, const char* name, double value)
{
    auto* property = dynamic_cast<PropertyNumber*>(node.FindProperty(group, name));
    ASSERT_NE(property, nullptr) << group << "/" << name;
    property->SetChannelValue(value, 0);
}

// Adds nothing to the fixture; it gives these tests their own suite name.
class GroupNodeTest : public LayerFixture {};

TEST_F(GroupNodeTest, NewGroupHasItsTwoCollapsedGroupsAndInheritsEverything)
{
    GroupNode* group = Add(new GroupNode());
    ASSERT_EQ(group->GetNumGroups(), 2);
    EXPECT_EQ(group->GetGroup(0)->GetName(), "Transform");
    EXPECT_EQ(group->GetGroup(1)->GetName(), "Inherit Transform Channels");
    EXPECT_FALSE(group->GetGroup(0)->GetExpanded());
    EXPECT_FALSE(group->GetGroup(1)->GetExpanded());
    EXPECT_EQ(group->GetGroup(0)->GetNumProperties(), 9);
    // Eleven are nine transform channels (position, rotation and scale, three each) plus World
    // Position Only and Inherit Time.
    EXPECT_EQ(group->GetGroup(1)->GetNumProperties(), 11);
    EXPECT_EQ(group->GetName(), "Group");
    EXPECT_EQ(group->GetNodeShape(), 4);
    group->ApplyProperties(nullptr);
    // 0x1FF is nine set bits, 0 to 8, one for each transform channel. Bit 9, World Position Only,
    // is clear in a new group.
    EXPECT_EQ(group->GetTransformNode()->m_inheritMask, 0x1FFu);
    EXPECT_EQ(group->GetTransformNode()->m_inheritTime, 1);
}

// Starts from the default mask 0x1FF and changes one flag. Position X is bit 0, so clearing it
// gives 0x1FE; Rotation Heading is bit 3 (0x1FF - 0x008 = 0x1F7), Pitch bit 4, Bank bit 5 and
// Scale Z bit 8. World Position Only is off by default and adds bit 9: 0x1FF + 0x200 = 0x3FF.
TEST_F(GroupNodeTest, InheritFlagsWriteTheirOwnBitsOfTheMask)
{
    struct Case {
        const char* name;
        double value;
        uint32_t mask;
    };
    const Case cases[] = {
        {"World Position Only", 1, 0x3FF},  {"Position X", 0, 0x1FE},      {"Rotation Heading", 0, 0x1F7},
        {"Rotation Pitch", 0, 0x1EF},       {"Rotation Bank", 0, 0x1DF},   {"Scale Z", 0, 0x0FF},
    };
    for (const Case& c : cases) {
        // Each case needs a new group, because flags add up on one node: after World Position
        // Only, clearing Position X on the same group would give 0x3FE, not 0x1FE.
        GroupNode* group = Add(new GroupNode());
        SetNumber(*group, "Inherit Transform Channels", c.name, c.value);
        group->ApplyProperties(nullptr);
        EXPECT_EQ(group->GetTransformNode()->m_inheritMask, c.mask) << c.name;
    }
}

TEST_F(GroupNodeTest, TransformPropertiesDriveTheRuntimeEnvelopes)
{
    GroupNode* group = Add(new GroupNode());
    // One property each from position, rotation and scale, with three different values, so that a
    // property bound to another one's envelope shows up.
    SetNumber(*group, "Transform", "Position Y", 2.5);
    SetNumber(*group, "Transform", "Rotation Pitch", 0.25);
    SetNumber(*group, "Transform", "Scale X", 3.0);
    // There is no call to ApplyProperties here: Activate alone must bind the envelopes and pass
    // the node's name on to the run-time node.
    group->Activate();
    SG::Node* node = group->GetTransformNode();
    // The envelopes are evaluated at time 0 before their values are read.
    node->GetTransformEnvelope(SG::Node::kPositionY)->Evaluate(0.0f);
    node->GetTransformEnvelope(SG::Node::kRotationPitch)->Evaluate(0.0f);
    node->GetTransformEnvelope(SG::Node::kScaleX)->Evaluate(0.0f);
    EXPECT_FLOAT_EQ(node->GetTransformEnvelope(SG::Node::kPositionY)->GetValue(), 2.5f);
    EXPECT_FLOAT_EQ(node->GetTransformEnvelope(SG::Node::kRotationPitch)->GetValue(), 0.25f);
    EXPECT_FLOAT_EQ(node->GetTransformEnvelope(SG::Node::kScaleX)->GetValue(), 3.0f);
    EXPECT_EQ(node->GetName(), "Group");
}

TEST_F(GroupNodeTest, ExposedGroupsFollowTheGroupVisibleProperties)
{
    GroupNode* group = Add(new GroupNode());
    SceneEffect* inner = Add(new SceneEffect(), 0, 0, group);
    inner->SetName("Box");
    SceneEffect* hidden = Add(new SceneEffect(), 0, 0, group);
    hidden->SetName("Hidden");
    // All three flags are set on both nodes, so the result does not rest on the default
    // visibility. Box shows X and Y, Hidden shows nothing.
    for (const char* name : {"Position X", "Position Y", "Position Z"})
        inner->FindProperty("Transform", name)->SetGroupVisible(std::string(name) != "Position Z");
    for (const char* name : {"Position X", "Position Y", "Position Z"})
        hidden->FindProperty("Transform", name)->SetGroupVisible(false);
    // The property and its owning group are noted before the group node builds its exposed groups.
    // Exposing must share the property object and leave its parent group as it was.
    Property* x = inner->FindProperty("Transform", "Position X");
    PropertyGroup* innerGroup = x->GetParentGroup();

    group->Activate();
    group->Activate(); // rebuilding keeps one group per inner node
    // Two groups of its own plus one for Box. Hidden has no visible property and so gets no group,
    // not even an empty one.
    ASSERT_EQ(group->GetNumGroups(), 3);
    EXPECT_EQ(group->GetGroup(2)->GetName(), "Box");
    ASSERT_EQ(group->GetGroup(2)->GetNumProperties(), 2);
    EXPECT_EQ(group->GetGroup(2)->GetProperty(0), x);
    EXPECT_EQ(x->GetParentGroup(), innerGroup);

    // One property shared: edited through the group, it is the inner node's.
    static_cast<PropertyNumber*>(group->GetGroup(2)->GetProperty(0))->SetChannelValue(7.0, 0);
    // The change is reported to the group node, not to the inner one, and must still reach
    // m_position[0], the variable the inner node bound to Position X.
    group->OnPropertyChanged(group->GetGroup(2)->GetProperty(0));
    EXPECT_FLOAT_EQ(inner->m_position[0], 7.0f);
    // Evaluating the group writes the shared property's value as it is
    // now, not as it was when the group last evaluated.
    group->EvaluateProperties(0.0f, 0.0f);
    static_cast<PropertyNumber*>(x)->SetChannelValue(9.0, 0);
    // A marker in the bound variable. The property holds 9 and the last evaluation wrote 7, so a 9
    // afterwards can only come from evaluating again with the current value.
    inner->m_position[0] = -1.0f;
    group->EvaluateProperties(0.0f, 0.0f);
    EXPECT_FLOAT_EQ(inner->m_position[0], 9.0f);

    // A layer change for the group's layer rebuilds them.
    inner->FindProperty("Transform", "Position Z")->SetGroupVisible(true);
    // The event names the layer the group was added to. Position Z has just become visible, so the
    // rebuilt Box group has three properties while the number of groups stays at three: the old
    // group is replaced, not joined by a second.
    LayerChangeEvent change;
    change.m_layer = m_layer;
    group->OnEvent(change);
    ASSERT_EQ(group->GetNumGroups(), 3);
    EXPECT_EQ(group->GetGroup(2)->GetNumProperties(), 3);
    EXPECT_EQ(x->GetParentGroup(), innerGroup);
}

TEST_F(GroupNodeTest, ExposedGroupsAreNotSavedSoTheyCannotOverwriteOnLoad)
{
    GroupNode* group = Add(new GroupNode());
    SceneEffect* inner = Add(new SceneEffect(), 0, 0, group);
    inner->SetName("Box");
    inner->FindProperty("Transform", "Position X")->SetGroupVisible(true);
    group->Activate();
    ASSERT_EQ(group->GetNumGroups(), 3);
    const std::string text = SaveNode(*group);
    // Searches for the opening of a group element and not just for the name, since the inner node
    // is itself called Box.
    EXPECT_EQ(text.find("<GRP name=\"Box\""), std::string::npos) << text;
    EXPECT_NE(text.find("<Effect classId=\"6F0B7A2E"), std::string::npos); // the inner node itself
    EXPECT_NE(text.find("Inherit Transform Channels"), std::string::npos);
    // The saved group element keeps its inner node; the exposed group is back.
    EXPECT_EQ(group->GetNumGroups(), 3);
    EXPECT_EQ(group->GetGroup(2)->GetName(), "Box");
}

// A link is identified by both ids together. The second ("A", "") is a duplicate and is dropped,
// while ("A", "sub") counts as another link. Removing ("A", "") therefore leaves the one with the
// sub-node.
TEST_F(GroupNodeTest, InternalParentLinksAreKeptOncePerPair)
{
    GroupNode* group = Add(new GroupNode());
    group->AddInternalParentLink("A", "");
    group->AddInternalParentLink("A", "");
    group->AddInternalParentLink("A", "sub");
    ASSERT_EQ(group->GetInternalParentLinks().size(), 2u);
    EXPECT_TRUE(group->HasInternalParentLink("A", "sub"));
    group->RemoveInternalParentLink("A", "");
    ASSERT_EQ(group->GetInternalParentLinks().size(), 1u);
    EXPECT_EQ(group->GetInternalParentLinks()[0].m_subNodeId, "sub");
}

TEST_F(GroupNodeTest, ConnectorLinksGoToTheListTheFlagsChoose)
{
    GroupNode* group = Add(new GroupNode());
    SceneEffect* node = Add(new SceneEffect());
    GroupConnector* connector = group->AddConnector();
    // A copy, not a reference to the connector's field, so the id can still be passed while
    // RemoveConnector takes that connector away.
    const std::string id = connector->m_id;
    EXPECT_EQ(connector->m_name, "Connection");
    EXPECT_EQ(connector->m_colour, 0x464646);
    // The four combinations of the two flags put one link into each of four lists. The last one
    // carries the child id "c", which ties true, true to the outer parents.
    group->AddConnectorLink(id, node, nullptr, "", false, false);
    group->AddConnectorLink(id, node, nullptr, "", true, false);
    group->AddConnectorLink(id, node, nullptr, "", false, true);
    group->AddConnectorLink(id, node, nullptr, "c", true, true);
    group->AddConnectorInputLink(id, node, nullptr, "Target Node", true);
    // An unknown connector id and a null node are ignored without a crash; the counts of one below
    // show that neither call added a link.
    group->AddConnectorLink("unknown", node, nullptr, "", false, false);
    group->AddConnectorLink(id, nullptr, nullptr, "", false, false);
    connector = group->FindConnector(id);
    EXPECT_EQ(connector->m_innerChildren.size(), 1u);
    EXPECT_EQ(connector->m_innerParents.size(), 1u);
    EXPECT_EQ(connector->m_outerChildren.size(), 1u);
    ASSERT_EQ(connector->m_outerParents.size(), 1u);
    EXPECT_EQ(connector->m_outerParents[0].m_childId, "c");
    ASSERT_EQ(connector->m_outerInputs.size(), 1u);
    EXPECT_EQ(connector->m_outerInputs[0].m_inputName, "Target Node");

    EXPECT_TRUE(group->IsLinkedToConnector(id, node, nullptr));
    // The first list holding the link loses it: the inner children.
    group->RemoveConnectorLink(id, node, "");
    EXPECT_TRUE(connector->m_innerChildren.empty());
    // The same node with an empty child id was also put into other lists. One removal takes one
    // entry, so the outer children keep theirs.
    EXPECT_EQ(connector->m_outerChildren.size(), 1u);
    group->RemoveConnectorInputLink(id, node, nullptr, "Target Node");
    EXPECT_TRUE(connector->m_outerInputs.empty());
    group->RemoveConnector(id);
    EXPECT_EQ(group->GetNumConnectors(), 0);
}

TEST_F(GroupNodeTest, ConnectorsAreWrittenGroupedByMode)
{
    GroupNode* group = Add(new GroupNode());
    group->AddInternalParentLink("N1", "S1");
    GroupConnector* connector = group->AddConnector();
    // The generated id is replaced by a fixed one so that the written text can be compared
    // literally. The cleared name shows that an empty name writes no attribute.
    connector->m_id = "C1";
    connector->m_name.clear();
    connector->m_x = 3;
    connector->m_y = 4;
    const std::string input = "In";
    // Added in the order 5, 3, 0 and expected in the file as 0, 3, 5, so the output follows the
    // mode and not the order of insertion. Only an input link passes a name; the others pass null.
    connector->AddLink(CONNECTOR_OUTER_INPUTS, "O5", "", &input);
    connector->AddLink(CONNECTOR_OUTER_PARENTS, "O3", "x", nullptr);
    connector->AddLink(CONNECTOR_INNER_CHILDREN, "I0", "", nullptr);
    std::string text = SaveNode(*group);
    // Carriage returns are dropped so that the expected text can use plain line feeds.
    text.erase(std::remove(text.begin(), text.end(), '\r'), text.end());
    // Begins at the tag, without the tabs in front of it; the tabs of the following lines are
    // compared. The colour is written in decimal: 0x464646 is 4605510. Empty child ids are left
    // out, as in the link to I0.
    const std::string expected = "<IntPLink nodeId=\"N1\" subNodeId=\"S1\"/>\n"
                                 "\t\t\t<GroupConnector x=\"3\" y=\"4\" id=\"C1\" colour=\"4605510\">\n"
                                 "\t\t\t\t<GCLink mode=\"0\" id=\"I0\"/>\n"
                                 "\t\t\t\t<GCLink mode=\"3\" id=\"O3\" childId=\"x\"/>\n"
                                 "\t\t\t\t<GCLink mode=\"5\" id=\"O5\" inputName=\"In\"/>\n"
                                 "\t\t\t</GroupConnector>\n";
    EXPECT_NE(text.find(expected), std::string::npos) << text;
    // The extra content stands right after the time element.
    EXPECT_LT(text.find("</Time>"), text.find("<IntPLink"));
    EXPECT_LT(text.find("</GroupConnector>"), text.find("<PMAN"));
}

TEST_F(GroupNodeTest, CopyWithNewIdsMapsInnerLinksToTheCopysNodes)
{
    GroupNode* group = Add(new GroupNode());
    SceneEffect* inner = Add(new SceneEffect(), 0, 0, group);
    SceneEffect* outer = Add(new SceneEffect());
    GroupConnector* connector = group->AddConnector();
    const std::string id = connector->m_id;
    // One link to a node inside the group and one to a node beside it, because copying treats the
    // two differently.
    group->AddConnectorLink(id, inner, nullptr, "", false, false);
    group->AddConnectorLink(id, outer, nullptr, "", true, true);
    group->AddInternalParentLink(inner->GetGuid(), "");

    GroupNode* copy = Add(new GroupNode());
    Add(new SceneEffect(), 0, 0, copy); // the copy's first sub-node stands where inner stands
    // New ids, no outer links: the connector gets an id of its own, the inner link moves from
    // sub-node 0 of the source to sub-node 0 of the copy, and the link to the outer node is left
    // out. Nodes are matched by position, so the copy needs its sub-nodes before this call.
    copy->CopyConnectorsFrom(group, true, false);
    ASSERT_EQ(copy->GetNumConnectors(), 1);
    EXPECT_NE(copy->GetConnector(0)->m_id, id);
    ASSERT_EQ(copy->GetConnector(0)->m_innerChildren.size(), 1u);
    EXPECT_EQ(copy->GetConnector(0)->m_innerChildren[0].m_id, copy->GetSubNode(0)->GetGuid());
    EXPECT_TRUE(copy->GetConnector(0)->m_outerParents.empty());
    EXPECT_TRUE(copy->HasInternalParentLink(copy->GetSubNode(0)->GetGuid(), ""));

    // The opposite choice on the same copy: connector 0 now has the source's id, and the outer
    // link is kept with the outer node's GUID unchanged.
    copy->CopyConnectorsFrom(group, false, true);
    EXPECT_EQ(copy->GetConnector(0)->m_id, id);
    ASSERT_EQ(copy->GetConnector(0)->m_outerParents.size(), 1u);
    EXPECT_EQ(copy->GetConnector(0)->m_outerParents[0].m_id, outer->GetGuid());
}

TEST_F(GroupNodeTest, GraphRectangleGrowsAndFitsToSubNodes)
{
    GroupNode* group = Add(new GroupNode(), 100, 100);
    // Add set {100, 100, 230, 122}. For this group without sub-nodes GetGraphRect adds 8 to the
    // left, right and bottom and 20 to the top, while GetOwnGraphRect below returns the rectangle
    // without these offsets.
    EXPECT_EQ(group->GetGraphRect(), (Node::GraphRect{108, 120, 238, 130}));
    Add(new SceneEffect(), 50, 150, group);
    Add(new SceneEffect(), 200, 80, group);
    group->FitGraphRectToSubNodes();
    // The left edge 50 comes from the first sub-node and the top edge 80 from the second. The size
    // of 130 x 22 is kept: 50 + 130 = 180 and 80 + 22 = 102.
    EXPECT_EQ(group->GetOwnGraphRect(), (Node::GraphRect{50, 80, 180, 102}));
    group->SetGraphRect({0, 0, 130, 22});
    group->FitGraphRectToSubNodes(); // never moves right or down
    EXPECT_EQ(group->GetOwnGraphRect(), (Node::GraphRect{0, 0, 130, 22}));
}

TEST_F(GroupNodeTest, InnerInputsAreListedWithTheInnerNodesName)
{
    GroupNode* group = Add(new GroupNode());
    SceneEffect* inner = Add(new SceneEffect(), 0, 0, group);
    inner->SetName("Box");
    for (const char* name : {"Position X", "Position Y", "Position Z"})
        inner->FindProperty("Transform", name)->SetGroupVisible(std::string(name) == "Position X");
    std::vector<std::string> names;
    group->ListInputNames(names, false);
    EXPECT_NE(std::find(names.begin(), names.end(), "Box::Position X"), names.end());
    // Target Node is not among the properties SceneEffect adds, and it is listed without being
    // made visible here. Position Y is hidden and so left out.
    EXPECT_NE(std::find(names.begin(), names.end(), "Box::Target Node"), names.end());
    EXPECT_EQ(std::find(names.begin(), names.end(), "Box::Position Y"), names.end());
}

TEST_F(GroupNodeTest, DescribesItsOwnPropertiesAndForwardsExposedOnes)
{
    GroupNode* group = Add(new GroupNode());
    PropertyRequest angle(PropertyRequest::REQUEST_ANGLE, group->FindProperty("Transform", "Rotation Bank"));
    EXPECT_TRUE(group->DescribeProperty(angle));
    EXPECT_TRUE(angle.m_angle);
    PropertyRequest widget(PropertyRequest::REQUEST_WIDGET_KIND,
                           group->FindProperty("Inherit Transform Channels", "Scale Y"));
    EXPECT_TRUE(group->DescribeProperty(widget));
    EXPECT_EQ(widget.m_widgetKind, PropertyRequest::WIDGET_CHECKBOX);
    PropertyRequest step(PropertyRequest::REQUEST_DRAG_STEP, group->FindProperty("Inherit Transform Channels", "Inherit Time"));
    EXPECT_TRUE(group->DescribeProperty(step));
    EXPECT_FLOAT_EQ(step.m_dragStep, 0.01f);
    PropertyRequest range(PropertyRequest::REQUEST_RANGE, group->FindProperty("Transform", "Scale X"));
    // False means that the group has no answer to this request, so a caller can tell this from a
    // described property.
    EXPECT_FALSE(group->DescribeProperty(range));
}

// Reading a document: connectors, their links and internal parent links of a
// group, and the outer links of an instance of it.
TEST(GroupNodeLoadTest, ConnectorsAndLinksLoadFromTheDocument)
{
    auto document = TessTest::NewDocument();
    Factory* factory = new Factory();
    // The group's class must be known to this document's own factory manager before parsing, or
    // the Effect element could not become a GroupNode.
    RegisterBasePlugin(factory);
    document->GetFactoryManager()->AddFactory(factory);
    Document::SetCurrentDocument(document.get());
    // Several entries are there to be dropped: the link "early" before any connector, D with mode
    // 4 but no input name, F with mode 7, and in the instance a link outside a connector and X
    // with the inner mode 0. The instance also writes the class id in lower case.
    const std::string text =
        "<Tessarine version=\"1\"><Scene name=\"S\"><Layer name=\"L\" guid=\"LG\">\n"
        "<Effect classId=\"39B6FC7B-4FEA-45A7-834E-82F18C38F620\" name=\"G\" guid=\"GG\">\n"
        "<GCLink mode=\"0\" id=\"early\"/>\n"
        "<IntPLink nodeId=\"N1\"/>\n"
        "<GroupConnector id=\"C1\" name=\"Top\" x=\"5\" y=\"6\" colour=\"1\">\n"
        "<GCLink mode=\"0\" id=\"A\"/><GCLink mode=\"1\" id=\"B\" childId=\"b\"/>\n"
        "<GCLink mode=\"4\" id=\"D\"/><GCLink mode=\"4\" id=\"E\" inputName=\"In\"/>\n"
        "<GCLink mode=\"7\" id=\"F\"/>\n"
        "</GroupConnector>\n"
        "</Effect>\n"
        "<Instance origClassId=\"39b6fc7b-4fea-45a7-834e-82f18c38f620\" guid=\"IG\" origGuid=\"GG\">\n"
        "<GCLink mode=\"2\" id=\"dropped\"/>\n"
        "<GroupConnector id=\"C1\"><GCLink mode=\"0\" id=\"X\"/><GCLink mode=\"2\" id=\"Y\"/>"
        "<GCLink mode=\"5\" id=\"Z\" inputName=\"In\"/></GroupConnector>\n"
        "</Instance>\n"
        "</Layer></Scene></Tessarine>\n";
    // Opened before parsing, because the record looked for below is made while the document is
    // read.
    TessTest::LogCapture log;
    ASSERT_TRUE(TessTest::Parse(*document, text));
    Layer* layer = document->GetScene(0)->GetLayer(0);
    auto* group = dynamic_cast<GroupNode*>(layer->FindNodeByGuid("GG"));
    ASSERT_NE(group, nullptr);
    // When "early" is read the group has no connector yet, so the check on the number of
    // connectors fails and is logged under its condition text.
    EXPECT_TRUE(std::any_of(log.Records().begin(), log.Records().end(), [](const auto& r) {
        return r.condition == "groupNode->GetNumConnectors()";
    }));
    // A missing subNodeId attribute reads as an empty id.
    EXPECT_TRUE(group->HasInternalParentLink("N1", ""));
    ASSERT_EQ(group->GetNumConnectors(), 1);
    const GroupConnector* connector = group->GetConnector(0);
    EXPECT_EQ(connector->m_id, "C1");
    EXPECT_EQ(connector->m_name, "Top");
    EXPECT_EQ(connector->m_x, 5);
    EXPECT_EQ(connector->m_colour, 0x464646); // the colour is not read
    // Comparing the whole list also shows that neither "early" nor F ended up in it.
    EXPECT_EQ(connector->m_innerChildren, (std::vector<GroupConnectorLink>{{"A", ""}}));
    EXPECT_EQ(connector->m_innerParents, (std::vector<GroupConnectorLink>{{"B", "b"}}));
    ASSERT_EQ(connector->m_innerInputs.size(), 1u);
    EXPECT_EQ(connector->m_innerInputs[0].m_id, "E");

    auto* instance = dynamic_cast<GroupNodeInstance*>(layer->FindNodeByGuid("IG"));
    ASSERT_NE(instance, nullptr);
    EXPECT_EQ(instance->GetSourceNode(), group); // resolved by GUID after loading
    ASSERT_EQ(instance->GetNumConnectorInstances(), 1);
    const GroupConnectorInstance* own = instance->GetConnectorInstance(0);
    // Mode 2 goes to the outer children, and Y is the only entry.
    EXPECT_EQ(own->m_outerChildren, (std::vector<GroupConnectorLink>{{"Y", ""}}));
    ASSERT_EQ(own->m_outerInputs.size(), 1u);
    EXPECT_TRUE(own->m_outerParents.empty());
    // Cleared before the local document is destroyed, so that the current document does not point
    // to a dead object.
    Document::SetCurrentDocument(nullptr);
}

} // namespace
} // namespace GraphTest
