/*
 * Checks how events describe themselves, what they keep, and in which order a document is walked.
 * The event kinds are compared with a table of type numbers and routing answers, which decide
 * whether an event goes to sub-nodes, outside time bars or into hidden layers. Input events are
 * then tested for holding copies of properties that later edits do not touch. The last test builds
 * a small document on the shared fixture and records each visited tree node.
 */
#include "FXBaseTestSupport.h"

#include "fxbase/application/BaseInputEvent.h"
#include "fxbase/application/Layer.h"
#include "fxbase/application/LayerVisibleEvent.h"
#include "fxbase/application/Scene.h"
#include "fxbase/property/TypedProperties.h"
#include "support/LogCapture.h"

namespace FXBaseTest {

// One expected row: the event it owns, followed by the answers that event must give.
struct EventKind {
    std::unique_ptr<Event> event;
    int type;
    bool subNodes;
    bool ignoresTimeBars;
    bool hiddenLayers;
};

TEST(EventTest, KindsAnswerTheirTypeAndRouting)
{
    // Rows are pushed one at a time because a unique_ptr makes them movable but not copyable, and
    // an initializer list would have to copy them.
    std::vector<EventKind> kinds;
    kinds.push_back({std::make_unique<TimeEvent>(), 0, true, true, false});
    kinds.push_back({std::make_unique<StateEvent>(), 1, true, true, false});
    // The only kind listed that stays out of sub-nodes. Together with the two input events below
    // it is also one that respects time bars.
    kinds.push_back({std::make_unique<OutOfRangeEvent>(), 2, false, false, true});
    kinds.push_back({std::make_unique<StopEvent>(), 4, true, true, false});
    kinds.push_back({std::make_unique<MouseEvent>(), 5, true, false, false});
    kinds.push_back({std::make_unique<KeyboardEvent>(), 6, true, false, false});
    kinds.push_back({std::make_unique<TimeLoopedEvent>(), 7, true, true, false});
    kinds.push_back({std::make_unique<ResetStateEvent>(), 8, true, true, false});
    kinds.push_back({std::make_unique<SelectionChangedEvent>(), 9, true, true, false});
    kinds.push_back({std::make_unique<LayerChangeEvent>(), 10, true, true, true});
    kinds.push_back({std::make_unique<LayerVisibleEvent>(), 15, true, true, true});
    for (const EventKind& kind : kinds) {
        SCOPED_TRACE(kind.type);
        EXPECT_EQ(kind.event->GetType(), kind.type);
        EXPECT_EQ(kind.event->PropagatesToSubNodes(), kind.subNodes);
        EXPECT_EQ(kind.event->IgnoresTimeBars(), kind.ignoresTimeBars);
        EXPECT_EQ(kind.event->ReachesHiddenLayers(), kind.hiddenLayers);
        EXPECT_EQ(kind.event->m_time, 0.0);
        EXPECT_FALSE(kind.event->m_sender);
    }
    EXPECT_FALSE(LayerVisibleEvent().m_visible);
    EXPECT_EQ(StateEvent().m_state, 0);
}

TEST(EventTest, InputEventKeepsOwnCopiesOfChangedProperties)
{
    PropertyGroup* group = new PropertyGroup();
    PropertyNumber* number = group->AddIntProperty("Size", "1,2", nullptr);
    PropertyString* text = group->AddStringProperty("Text", "before", nullptr);
    // This extra reference lets the property outlive its group, so the last line can check that
    // the count falls to 0 and nobody else still holds it.
    number->AddRef();
    {
        // The block destroys the event, and with it whatever it holds, before the group is
        // released.
        KeyboardEvent event;
        event.AddChangedProperty(nullptr, number);
        // The same property is added again on purpose: it makes a second entry with a copy of its
        // own.
        event.AddChangedProperty(nullptr, number);
        event.AddChangedProperty(nullptr, text);
        ASSERT_EQ(event.GetNumChangedProperties(), 3);
        const auto& first = event.GetChangedProperty(0);
        const auto& second = event.GetChangedProperty(1);
        EXPECT_EQ(first.m_property, number);
        EXPECT_NE(first.m_copy, second.m_copy);
        EXPECT_EQ(first.m_copy->GetParentGroup(), group);
        EXPECT_EQ(group->GetNumProperties(), 2); // copies are not added to the group
        EXPECT_TRUE(static_cast<PropertyNumber*>(first.m_copy)->IsInt());
        // The copies were taken when the properties were added, so changing the originals now must
        // leave them at before and 1,2.
        text->FromText("after");
        std::string value;
        event.GetChangedProperty(2).m_copy->ToString(value);
        EXPECT_EQ(value, "before");
        number->FromText("5,6");
        first.m_copy->ToString(value);
        EXPECT_EQ(value, "1,2");
    }
    group->Release();
    EXPECT_EQ(number->Release(), 0);
}

TEST(EventTest, SelectionChangedKnowsOnlyItsNode)
{
    TestNode a(kTestClassId), b(kTestClassId);
    SelectionChangedEvent event;
    // With nothing selected, null must not count as the selected node.
    EXPECT_FALSE(event.IsSelected(nullptr));
    EXPECT_FALSE(event.IsSelected(&a));
    event.SetSelectedNode(&a);
    EXPECT_TRUE(event.IsSelected(&a));
    EXPECT_FALSE(event.IsSelected(&b));
}

// Records the tree-node types in visiting order.
class TypeRecorder : public TreeNodeIterator {
public:
    // A null node is recorded as -1, so it would show up as a mismatch in the list.
    void Visit(TreeNode* node) override { m_types.push_back(node ? node->GetTreeNodeType() : -1); }
    std::vector<int> m_types;
};

TEST_F(DocumentFixture, AcceptWalksDepthFirstInOwnershipOrder)
{
    Scene* scene = new Scene();
    m_document->AddScene(scene);
    Layer* layer = new Layer();
    scene->AddLayer(layer);
    TestNode* node = MakeNode("a", 0, 100);
    TestNode* sub = MakeNode("b", 0, 100);
    node->AddSubNode(sub);
    sub->Release();
    layer->AddNode(node);
    node->Release();
    // The document keeps the scene alive from here on, and the layer is still used below.
    scene->Release();

    TypeRecorder recorder;
    m_document->Accept(&recorder);
    // document, scene, layer, node, the same node again as its property
    // manager, its group, the group's property and that property's modifier
    // manager, then the sub-node alike.
    const std::vector<int> expected = {0, 1, 2, 3, 3, 4, 6, 7, 3, 3, 4, 6, 7};
    EXPECT_EQ(recorder.m_types, expected);

    TessTest::LogCapture log(true);
    // A null iterator is refused with one logged condition, and the walk does not start.
    layer->Accept(nullptr);
    ASSERT_EQ(log.Records().size(), 1u);
    EXPECT_EQ(log.Records()[0].condition, "iterator != 0");
    EXPECT_EQ(log.Records()[0].message, "invalid iterator");
}

} // namespace FXBaseTest
