/*
 * Exercises duplicating a node, copying onto an existing node and rewriting links so that they
 * name the copies. The copy tests fill a node with settings, links, a record and sub-nodes,
 * compare the duplicate with it, then provoke the refusals. The remap tests share a fixture with
 * two parallel lists: an old node corresponds to the new node at the same index. Links are put on
 * a new node under old GUIDs and must come out naming the counterparts.
 */
#include "FXBaseTestSupport.h"

#include "support/LogCapture.h"

namespace FXBaseTest {

using NodeCopyTest = DocumentFixture;

TEST_F(NodeCopyTest, DuplicateCopiesSettingsTimeAndSubNodesUnderNewGuids)
{
    TestNode* node = MakeNode("source", 10, 90);
    node->AssignNewGuid();
    node->SetColour(0x112233);
    node->SetKeyframeColour(0x00AA00);
    node->SetVisible(false);
    node->SetGraphRect({5, 6, 7, 8});
    node->GetValueProperty()->SetChannelValue(4.5f, 0);
    node->AddChildLink("other", "rec");
    auto* record = new Node::ChildNode();
    record->m_uid = "rec";
    record->m_childLinks.push_back({"x", ""});
    node->AddChildNode(record);
    for (const char* name : {"a", "b"}) {
        TestNode* sub = MakeNode(name, 0, 50);
        sub->AssignNewGuid();
        node->AddSubNode(sub);
        // The list took a reference of its own in AddSubNode, so dropping the creator's leaves the
        // parent as sole holder.
        sub->Release();
    }

    Node* copy = node->Duplicate(true, true, nullptr, true);
    ASSERT_NE(copy, nullptr);
    TestNode* dup = static_cast<TestNode*>(copy);
    EXPECT_EQ(dup->GetName(), "source");
    // The text form of a GUID has 32 hex digits and four hyphens.
    EXPECT_EQ(dup->GetGuid().size(), 36u);
    EXPECT_NE(dup->GetGuid(), node->GetGuid());
    EXPECT_FALSE(dup->GetVisible());
    EXPECT_EQ(dup->GetOwnGraphRect(), (Node::GraphRect{5, 6, 7, 8}));
    // 0x808080 is a new node's default colour, so neither the source's 0x112233 nor its keyframe
    // colour 0x00AA00 shows up here.
    EXPECT_EQ(dup->GetKeyframeColour(), 0x808080); // its own colour again, set by Activate
    EXPECT_FLOAT_EQ(dup->GetValueProperty()->GetChannelValue(0), 4.5f);
    ASSERT_EQ(dup->GetTime().GetNumSegments(), 1);
    EXPECT_EQ(dup->GetTime().GetStart(), 10);
    ASSERT_EQ(dup->GetNumChildLinks(), 1);
    // Record uids are kept through the copy, unlike GUIDs, so the link still names the copied
    // record.
    EXPECT_EQ(dup->GetChildLink(0).m_subNodeId, "rec");
    ASSERT_EQ(dup->GetNumChildNodes(), 1);
    EXPECT_EQ(dup->GetChildNode(0)->m_childLinks.size(), 1u);
    ASSERT_EQ(dup->GetNumSubNodes(), 2u);
    for (uint32_t i = 0; i < 2; ++i) {
        EXPECT_EQ(dup->GetSubNode(i)->GetParent(), dup);
        EXPECT_NE(dup->GetSubNode(i)->GetGuid(), node->GetSubNode(i)->GetGuid());
        // A count of 1 shows that Duplicate kept no creator's reference; a count of 2 would leave
        // the sub-node alive after the copy is released.
        EXPECT_EQ(dup->GetSubNode(i)->GetRefCount(), 1);
    }
    copy->Release();
    node->Release();
}

// Duplicate answers null both for a class id that is not registered and for a missing document,
// each with its own log text.
TEST_F(NodeCopyTest, DuplicateNeedsADocumentAndAKnownClass)
{
    TessTest::LogCapture log(true);
    TestNode unknown("NOT-A-REGISTERED-CLASS");
    EXPECT_EQ(unknown.Duplicate(false, false, nullptr, false), nullptr);
    EXPECT_TRUE(log.Contains("unable to duplicate effect"));
    TestNode lowerCase("5a1e7c00-0000-4000-8000-00000000ab01"); // class GUIDs match byte for byte
    EXPECT_EQ(lowerCase.Duplicate(false, false, nullptr, false), nullptr);

    // From here on there is no document, so even a node with the default class id is refused, and
    // CopyTo reports the same condition with false.
    m_document.reset();
    TestNode node;
    EXPECT_EQ(node.Duplicate(false, false, nullptr, false), nullptr);
    EXPECT_FALSE(node.CopyTo(&unknown, false, false, nullptr, false));
    EXPECT_TRUE(log.Contains("invalid fxDocument"));
}

// The values arrive but the name does not, whereas Duplicate carries the name over as well.
TEST_F(NodeCopyTest, CopyAsInstanceKeepsTheTargetsName)
{
    TestNode source;
    source.SetName("master");
    source.GetValueProperty()->SetChannelValue(2.0f, 0);
    TestNode target;
    target.SetName("instance");
    EXPECT_TRUE(source.CopyAsInstanceTo(&target, false, false, nullptr, false));
    EXPECT_EQ(target.GetName(), "instance");
    EXPECT_FLOAT_EQ(target.GetValueProperty()->GetChannelValue(0), 2.0f);
}

// Three old nodes and their copies; links name the old GUIDs.
class RemapTest : public DocumentFixture {
protected:
    // The base is set up before the first node is made and torn down after the last is released,
    // so the nodes do not outlive what it provides.
    void SetUp() override
    {
        DocumentFixture::SetUp();
        for (int i = 0; i < 3; ++i) {
            m_old.push_back(MakeNode("old", 0, 10));
            // Fixed GUIDs replace generated ones so that expectations can be literal: "old1" must
            // turn into "new1".
            m_old.back()->SetGuid("old" + std::to_string(i));
            m_new.push_back(MakeNode("new", 0, 10));
            m_new.back()->SetGuid("new" + std::to_string(i));
        }
    }
    void TearDown() override
    {
        for (Node* node : m_old) node->Release();
        for (Node* node : m_new) node->Release();
        DocumentFixture::TearDown();
    }
    std::vector<Node*> m_old;
    std::vector<Node*> m_new;
};

TEST_F(RemapTest, LinksFollowTheCopiesAndUnmatchedOnesStayOrGo)
{
    Node* node = m_new[0];
    node->AddChildLink("old1", "rec");
    node->AddChildLink("outside");
    node->AddInputLink("old2", "In");
    auto* record = new Node::ChildNode();
    record->m_childLinks.push_back({"old1", ""});
    record->m_inputLinks.push_back({"outside", "c", "", "In"});
    node->AddChildNode(record);

    // "old1" is found at index 1 of the old list and takes the GUID at index 1 of the new one.
    // "outside" matches nothing and, with the last argument false, stays.
    node->RemapLinks(m_old[0], m_old, m_new, false);
    EXPECT_EQ(node->GetChildLink(0).m_guid, "new1");
    EXPECT_EQ(node->GetChildLink(0).m_subNodeId, "rec");
    EXPECT_EQ(node->GetChildLink(1).m_guid, "outside");
    EXPECT_EQ(node->GetInputLink(0).m_guid, "new2");
    EXPECT_EQ(record->m_childLinks[0].m_guid, "new1");

    // Mapped once already, no link names an old node any more: all go.
    node->RemapLinks(m_old[0], m_old, m_new, true);
    EXPECT_EQ(node->GetNumChildLinks(), 0);
    EXPECT_EQ(node->GetNumInputLinks(), 0);
    EXPECT_EQ(record->m_inputLinks.size(), 1u); // records are not compacted
    EXPECT_EQ(record->m_inputLinks[0].m_guid, "");
    EXPECT_EQ(record->m_inputLinks[0].m_inputName, "In");
}

TEST_F(RemapTest, AnOldListLongerThanTheNewOneMapsNoFurther)
{
    Node* node = m_new[0];
    node->AddChildLink("old2");
    // With two new nodes, index 2 has no counterpart, so "old2" is left alone although the old
    // list contains it.
    const std::vector<Node*> shorter(m_new.begin(), m_new.begin() + 2);
    node->RemapLinks(m_old[0], m_old, shorter, false);
    EXPECT_EQ(node->GetChildLink(0).m_guid, "old2");
}

TEST_F(RemapTest, SubNodeLinksFollowTheSubNodeCopies)
{
    Node* source = m_old[0];
    Node* copy = m_new[0];
    source->AddSubNode(m_old[1]);
    copy->AddSubNode(m_new[1]);
    copy->AddInputLink("old1", "In");
    // Sub-nodes are paired by position: the source's first is "old1" and the copy's first is
    // "new1".
    copy->RemapSubNodeLinks(source);
    EXPECT_EQ(copy->GetInputLink(0).m_guid, "new1");
    EXPECT_EQ(copy->MapSubNodeGuid(source, "old1"), "new1");
    EXPECT_EQ(copy->MapSubNodeGuid(source, "elsewhere"), "elsewhere");

    TessTest::LogCapture log(true);
    // The copy now has two sub-nodes against the source's one, which breaks the pairing; the
    // failed condition is logged.
    copy->AddSubNode(m_new[2]);
    copy->RemapSubNodeLinks(source);
    ASSERT_FALSE(log.Records().empty());
    EXPECT_EQ(log.Records()[0].condition, "srcNode->GetNumSubNodes() == GetNumSubNodes()");
}

} // namespace FXBaseTest
