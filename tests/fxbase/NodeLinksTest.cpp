/*
 * Checks the links a node keeps to others, the input slots it derives from its runtime node and
 * the records it holds. Slots are built from the runtime node's inputs and resource names when the
 * node is activated or its links are resolved, so inputs have to be added before that. They are
 * then grouped by the path in their names, and LayoutInputs gives slots and groups their
 * rectangles. Links refer to a slot by its input name and can turn its port on.
 */
#include "FXBaseTestSupport.h"

namespace FXBaseTest {

using NodeLinksTest = DocumentFixture;

TEST_F(NodeLinksTest, ChildLinksIgnoreEmptyGuidsAndKeepDuplicates)
{
    TestNode node;
    node.AddChildLink(std::string());
    node.AddChildLink(static_cast<Node*>(nullptr));
    EXPECT_EQ(node.GetNumChildLinks(), 0);
    node.AddChildLink("g1");
    node.AddChildLink("g1");
    node.AddChildLink("g1", "uid");
    EXPECT_EQ(node.GetNumChildLinks(), 3);
    // Removing by GUID alone takes both plain "g1" links, 3 - 2 = 1, and leaves the one that names
    // a record.
    node.RemoveChildLink("g1");
    ASSERT_EQ(node.GetNumChildLinks(), 1);
    EXPECT_EQ(node.GetChildLink(0).m_subNodeId, "uid");
    // The argument may refer to the very entry being erased, so the removal must not depend on
    // reading it afterwards.
    node.RemoveChildLink(node.GetChildLink(0)); // a record of the list itself
    EXPECT_EQ(node.GetNumChildLinks(), 0);
}

TEST_F(NodeLinksTest, InputLinksAreUniqueAndMarkTheirSlots)
{
    TestNode node(kTestClassId, true);
    node.m_runtime->AddInput("Colour", true);
    node.m_runtime->AddInput("Source");
    node.Activate();
    std::vector<InputSlot>& slots = node.GetInputs().GetSlots();
    ASSERT_EQ(slots.size(), 2u);
    EXPECT_FALSE(slots[0].m_port); // an envelope's input
    EXPECT_TRUE(slots[1].m_port);  // a standalone input

    node.AddInputLink("g1", "Colour");
    // The same link through the other overload is a duplicate and is not stored again.
    node.AddInputLink(InputLink{"g1", "", "", "Colour"});
    EXPECT_EQ(node.GetNumInputLinks(), 1);
    // An envelope's input has no port until a link reaches it.
    EXPECT_TRUE(slots[0].m_port);
    node.AddInputLink("", "Colour");
    EXPECT_EQ(node.GetNumInputLinks(), 1);

    node.AddInputLink("g2", "rec", "Colour");
    node.AddInputLink("g3", "Colour");
    // Three links name "Colour", but the one with the child id "rec" is aimed at a record's input
    // and survives.
    node.RemoveInputLinksToInput("Colour");
    ASSERT_EQ(node.GetNumInputLinks(), 1);
    EXPECT_EQ(node.GetInputLink(0).m_childId, "rec");
    // The third field differs from the stored link's and plays no part in the match.
    node.RemoveInputLink(InputLink{"g2", "rec", "other name", "Colour"});
    EXPECT_EQ(node.GetNumInputLinks(), 0);
}

TEST_F(NodeLinksTest, SlotsAreGroupedByTheirPaths)
{
    TestNode node(kTestClassId, true);
    // "A::B::z" becomes slot z in group B inside group A. In "::C:::v" the surplus colons make no
    // empty groups: the result is group C with slot v.
    for (const char* name : {"A::x", "A::y", "A::B::z", "x", "A::B::w", "::C:::v"}) node.m_runtime->AddInput(name);
    // Resource names become root slots without a runtime input behind them; the empty name makes
    // none, so the root ends with x and Texture.
    node.m_runtime->m_resources = {"Texture", ""};
    node.ResolveInputLinks();

    const std::vector<InputGroup*>& groups = node.GetInputs().GetGroups();
    ASSERT_EQ(groups.size(), 3u); // root, A, C
    EXPECT_TRUE(groups[0]->m_open);
    ASSERT_EQ(groups[0]->m_slots.size(), 2u);
    EXPECT_EQ(groups[0]->m_slots[0]->m_shortName, "x");
    EXPECT_EQ(groups[0]->m_slots[1]->m_name, "Texture");
    EXPECT_EQ(groups[0]->m_slots[1]->m_input, nullptr);
    const InputGroup* a = groups[1];
    EXPECT_EQ(a->m_name, "A");
    EXPECT_FALSE(a->m_open);
    ASSERT_EQ(a->m_slots.size(), 2u);
    EXPECT_EQ(a->m_slots[1]->m_shortName, "y");
    ASSERT_EQ(a->m_children.size(), 1u);
    const InputGroup* b = a->m_children[0];
    EXPECT_EQ(b->m_path, "A::B");
    EXPECT_EQ(b->m_parent, a);
    ASSERT_EQ(b->m_slots.size(), 2u);
    EXPECT_EQ(b->m_slots[0]->m_shortName, "z");
    EXPECT_EQ(b->m_slots[1]->m_shortName, "w");
    EXPECT_EQ(groups[2]->m_name, "C");
    EXPECT_EQ(groups[2]->m_slots[0]->m_shortName, "v");
}

TEST_F(NodeLinksTest, LayoutPlacesRowsAndPortMarkers)
{
    TestNode node(kTestClassId, true);
    for (const char* name : {"a", "b", "c", "d", "e"}) node.m_runtime->AddInput(name);
    node.m_runtime->AddInput("G::f", true);
    node.ResolveInputLinks();
    node.LayoutInputs(10);
    const std::vector<InputSlot>& slots = node.GetInputs().GetSlots();
    // Markers are 13 units square and stacked 13 apart, independent of the 10-unit rows: -11, 2,
    // 15, 28. The fifth stays at top 28 and goes to a second column at left 1.
    const int32_t expected[5][2] = {{-13, -11}, {-13, 2}, {-13, 15}, {-13, 28}, {1, 28}};
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(slots[size_t(i)].m_markerRect.m_left, expected[i][0]);
        EXPECT_EQ(slots[size_t(i)].m_markerRect.m_top, expected[i][1]);
        EXPECT_EQ(slots[size_t(i)].m_markerRect.m_right, expected[i][0] + 13);
        EXPECT_EQ(slots[size_t(i)].m_rowRect.m_top, 10 * i);
    }
    // The closed group G takes one row after the root's five slots.
    const InputGroup* g = node.GetInputs().GetGroups()[1];
    EXPECT_EQ(g->m_rect.m_top, 50);
    EXPECT_EQ(g->m_rect.m_bottom, 60);
    EXPECT_EQ(node.GetInputs().GetGroups()[0]->m_rect.m_bottom, 50);
}

TEST_F(NodeLinksTest, RecordMapsFindTheFirstRecordOfAUid)
{
    TestNode node;
    auto* first = new Node::ChildNode();
    first->m_uid = "u";
    auto* second = new Node::ChildNode();
    second->m_uid = "u";
    node.AddChildNode(first);
    node.AddChildNode(second);
    // The maps are rebuilt after both records are in. With a shared uid the look-up by uid yields
    // the first, while the look-up by record still answers for the second.
    node.RebuildChildNodeMaps();
    EXPECT_EQ(node.FindChildNode("u"), first);
    EXPECT_EQ(node.GetChildNodeId(second), "u");
    EXPECT_EQ(node.FindChildNode("v"), nullptr);
    EXPECT_EQ(first->GetOwnerNode(), &node);
    EXPECT_EQ(first->m_rect.m_top, 30);

    first->m_lightwaveNode = new FakeRuntimeNode();
    static_cast<FakeRuntimeNode*>(first->m_lightwaveNode)->AddInput("In");
    first->m_inputLinks.push_back({"g", "", "", "In"});
    // A record resolves slots through its own runtime node, just as a node does.
    first->ResolveInputLinks();
    ASSERT_EQ(first->m_inputs.GetSlots().size(), 1u);
    EXPECT_TRUE(first->m_inputs.GetSlots()[0].m_port);
    node.ClearChildNodes();
    EXPECT_EQ(node.GetNumChildNodes(), 0);
}

} // namespace FXBaseTest
