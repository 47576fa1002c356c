/*
 * Covers the behaviour of a single node and of a node tree: defaults, activation, update,
 * rendering, event routing, the sub-node list, property descriptions, time conversion and GUIDs.
 * The trees are built through a small holder that leaves each child owned by its parent, and the
 * test nodes count the updates, renders and events that reach them. A call made on the root
 * therefore shows on the counters below which sub-nodes it was passed to and with what time.
 * Visibility, time segments and the kind of event decide that path.
 */
#include "FXBaseTestSupport.h"

#include "fxbase/application/BaseInputEvent.h"
#include "fxbase/application/Guid.h"
#include "fxbase/application/PropertyRequest.h"
#include "support/LogCapture.h"

#include <cctype>

namespace FXBaseTest {

using NodeTest = DocumentFixture;

// Holds a node tree for a test and releases it.
struct Tree {
    explicit Tree(TestNode* root) : m_root(root) {}
    // Releasing the root is enough, since the children added through Add are held by their
    // parents' lists alone.
    ~Tree() { m_root->Release(); }
    // Hands the child over: the list takes a reference and the creator's is dropped. The returned
    // pointer stays valid while the parent keeps the child, and a test that detaches it needs a
    // reference of its own first.
    TestNode* Add(TestNode* parent, TestNode* child)
    {
        parent->AddSubNode(child);
        child->Release();
        return child;
    }
    TestNode* m_root;
};

TEST_F(NodeTest, NewNodeDefaults)
{
    TestNode node;
    EXPECT_EQ(node.GetName(), "Unnamed");
    EXPECT_EQ(node.GetGuid(), "");
    EXPECT_EQ(node.GetColour(), 0x808080);
    EXPECT_EQ(node.GetGraphRect(), (Node::GraphRect{0, 0, 130, 22}));
    EXPECT_TRUE(node.GetVisible());
    // -1 says that no pass has run yet, since the pass numbers used in these tests are not
    // negative.
    EXPECT_EQ(node.GetLastPass(), -1);
    EXPECT_EQ(node.GetTime().GetNode(), &node);
    EXPECT_EQ(node.GetOwnerNode(), &node);
    EXPECT_EQ(node.GetTreeNodeType(), 3);
}

TEST_F(NodeTest, ActivatePicksTheKeyframeColourOnlyWhenNoneWasLoaded)
{
    TestNode fresh;
    fresh.SetColour(0x123456);
    EXPECT_TRUE(fresh.Activate());
    // No keyframe colour had been set, so activation took over the node's own 0x123456; the second
    // node shows that one set beforehand is left alone.
    EXPECT_EQ(fresh.GetKeyframeColour(), 0x123456);
    TestNode loaded;
    loaded.SetKeyframeColour(0x00FF00);
    loaded.Activate();
    EXPECT_EQ(loaded.GetKeyframeColour(), 0x00FF00);
}

TEST_F(NodeTest, UpdateEvaluatesPushesToTheRuntimeNodeAndWalksVisibleSubNodes)
{
    Tree tree(MakeNode("root", 100, 400, true));
    tree.m_root->SetColour(0x010203);
    TestNode* shown = tree.Add(tree.m_root, MakeNode("shown", 0, 50));
    TestNode* hidden = tree.Add(tree.m_root, MakeNode("hidden", 0, 50));
    // Sits under the hidden node without being hidden itself, to show that the walk stops at a
    // hidden parent and does not reach its children.
    TestNode* below = tree.Add(hidden, MakeNode("below", 0, 50));
    hidden->SetVisible(false);

    UpdateContext context;
    context.m_localTime = 25.0;
    context.m_pass = 3;
    tree.m_root->Update(context);
    EXPECT_EQ(tree.m_root->GetValueProperty()->m_lastTime, 25.0);
    const FakeRuntimeNode& runtime = *tree.m_root->m_runtime;
    // The runtime node receives the bounds of the node's own segment, 100 to 400, not the
    // context's local time of 25.
    EXPECT_EQ(runtime.m_start, 100);
    EXPECT_EQ(runtime.m_end, 400);
    EXPECT_TRUE(runtime.m_enabled);
    EXPECT_EQ(runtime.m_colour, 0x010203);
    EXPECT_EQ(tree.m_root->GetLastPass(), 3);
    EXPECT_EQ(shown->m_updates, 1);
    EXPECT_EQ(shown->m_updateTimes[0], 25.0); // sub-node times are not shifted
    EXPECT_EQ(hidden->m_updates, 0);
    EXPECT_FALSE(hidden->GetUpdatedThisFrame());
    EXPECT_FALSE(below->GetUpdatedThisFrame());

    // The node itself is still updated, for the second time, while the visible child stays at one
    // update.
    context.m_skipSubNodes = true;
    tree.m_root->Update(context);
    EXPECT_EQ(tree.m_root->m_updates, 2);
    EXPECT_EQ(shown->m_updates, 1);
}

TEST_F(NodeTest, RenderMarksTheFrameAndStoppedRenderingLastsOneFrame)
{
    Tree tree(MakeNode("root", 0, 100));
    TestNode* hidden = tree.Add(tree.m_root, MakeNode("hidden", 0, 100));
    TestNode* shown = tree.Add(tree.m_root, MakeNode("shown", 0, 100));
    hidden->SetVisible(false);
    FrameRenderInfo info;

    tree.m_root->BeginFrame();
    tree.m_root->Render(info);
    EXPECT_EQ(shown->m_renders, 1);
    EXPECT_EQ(shown->m_postRenders, 1);
    EXPECT_EQ(hidden->m_renders, 0);
    EXPECT_FALSE(tree.m_root->StoppedRendering());
    // The root rendered in the frame before but not yet in this one, which reads as stopped. After
    // another BeginFrame neither frame has a render, so the state lasts a single frame.
    tree.m_root->BeginFrame();
    EXPECT_TRUE(tree.m_root->StoppedRendering());
    tree.m_root->BeginFrame();
    EXPECT_FALSE(tree.m_root->StoppedRendering());

    // PrepareRender goes through the render path as well, so the root's counter rises to 2.
    tree.m_root->PrepareRender();
    EXPECT_EQ(tree.m_root->m_renders, 2);
    EXPECT_EQ(hidden->m_renders, 1); // prepared, visible or not
}

TEST_F(NodeTest, EventsReachSubNodesByTheirRoutingAnswers)
{
    Tree tree(MakeNode("root", 0, 1000));
    TestNode* gap = tree.Add(tree.m_root, MakeNode("gap", 100, 200));
    // Gives the node the segments 100 to 200 and 300 to 400, so that time 250 lies within its
    // overall span but in neither segment.
    AddSegment(gap->GetTime(), 300, 400);
    TestNode* hidden = tree.Add(tree.m_root, MakeNode("hidden", 500, 600));
    hidden->SetVisible(false);

    KeyboardEvent key;
    key.SetTime(250.0); // between the two segments of "gap"
    tree.m_root->OnEvent(key);
    EXPECT_EQ(gap->CountEvents(EVENT_KEYBOARD), 0);
    key.SetTime(150.0);
    tree.m_root->OnEvent(key);
    ASSERT_EQ(gap->CountEvents(EVENT_KEYBOARD), 1);
    // The child gets the time relative to its start, 150 - 100 = 50.
    EXPECT_EQ(gap->m_events.back().time, 50.0);
    EXPECT_EQ(hidden->CountEvents(EVENT_KEYBOARD), 0);
    // The caller's event has its own time after the dispatch, although the child saw a shifted
    // one.
    EXPECT_EQ(key.m_time, 150.0);

    tree.m_root->GetValueProperty()->CreateKeyframes(false);
    // Puts a hold in place so that its release by the time event below can be observed.
    tree.m_root->GetValueProperty()->HoldCurrentValues();
    TimeEvent time;
    time.SetTime(250.0);
    // Time events ignore both segments and visibility: at 250 the first child gets 250 - 100 = 150
    // between its segments, and the hidden one 250 - 500 = -250.
    tree.m_root->OnEvent(time);
    ASSERT_EQ(gap->CountEvents(EVENT_TIME), 1);
    EXPECT_EQ(gap->m_events.back().time, 150.0);
    ASSERT_EQ(hidden->CountEvents(EVENT_TIME), 1);
    EXPECT_EQ(hidden->m_events.back().time, -250.0); // relative, negative allowed
    EXPECT_EQ(time.m_time, 250.0);
    EXPECT_FALSE(tree.m_root->GetValueProperty()->GetKeyframe()->IsHold()); // a time event releases holds

    OutOfRangeEvent out;
    tree.m_root->OnEvent(out);
    // The root handles this event itself and does not pass it on.
    EXPECT_EQ(tree.m_root->CountEvents(EVENT_OUTOFRANGE), 1);
    EXPECT_EQ(gap->CountEvents(EVENT_OUTOFRANGE), 0);
}

TEST_F(NodeTest, SubNodeListKeepsReferencesAndNeverLosesAnEntry)
{
    Tree tree(MakeNode("root", 0, 100));
    TestNode* a = tree.Add(tree.m_root, MakeNode("a", 0, 100));
    TestNode* b = tree.Add(tree.m_root, MakeNode("b", 0, 100));
    TestNode* c = tree.Add(tree.m_root, MakeNode("c", 0, 100));
    EXPECT_EQ(a->GetParent(), tree.m_root);
    EXPECT_EQ(a->GetRefCount(), 1);

    // With true the node goes in front of the target, giving c, a, b; with false it goes behind,
    // so the second move gives a, b, c.
    EXPECT_TRUE(tree.m_root->MoveSubNode(c, a, true));
    EXPECT_EQ(tree.m_root->GetSubNode(0), c);
    EXPECT_EQ(tree.m_root->GetSubNode(1), a);
    EXPECT_TRUE(tree.m_root->MoveSubNode(c, b, false));
    EXPECT_EQ(tree.m_root->GetSubNode(2), c);

    TessTest::LogCapture log(true);
    TestNode foreign;
    // The target is not in the list. The move must be refused before the node is taken out, or the
    // list would end up with two entries instead of three.
    EXPECT_FALSE(tree.m_root->MoveSubNode(a, &foreign, true));
    EXPECT_FALSE(tree.m_root->MoveSubNode(nullptr, a, true));
    EXPECT_TRUE(log.Contains("invalid param"));
    EXPECT_EQ(tree.m_root->GetNumSubNodes(), 3u);
    EXPECT_EQ(tree.m_root->GetSubNode(3), nullptr);
    EXPECT_TRUE(log.Contains("index out of bounds"));
    EXPECT_FALSE(tree.m_root->AddSubNode(nullptr));

    // The test's own reference keeps the node alive: the list holds one and the test one, so the
    // count is 2.
    a->AddRef();
    // Detaching stops the node and clears its parent but does not release it, so the count stays
    // at 2 and the caller now owns the list's reference.
    EXPECT_TRUE(tree.m_root->DetachSubNode(a));
    EXPECT_EQ(a->CountEvents(EVENT_STOP), 1);
    EXPECT_EQ(a->GetRefCount(), 2);
    EXPECT_EQ(a->GetParent(), nullptr);
    EXPECT_FALSE(tree.m_root->DetachSubNode(a));
    a->Release(); // the reference the list held, now the caller's
    tree.m_root->AddSubNode(a);
    // RemoveSubNode, unlike DetachSubNode, drops the list's reference: adding raised the count
    // from 1 to 2 and this brings it back to 1.
    EXPECT_TRUE(tree.m_root->RemoveSubNode(a));
    EXPECT_EQ(a->GetRefCount(), 1);
    a->Release();
}

TEST_F(NodeTest, GraphRectOfAnExpandedNodeEnclosesItsSubNodes)
{
    Tree tree(MakeNode("root", 0, 100));
    tree.Add(tree.m_root, MakeNode("a", 0, 100));
    EXPECT_EQ(tree.m_root->GetGraphRect(), (Node::GraphRect{0, 0, 130, 22}));
    tree.m_root->SetExpanded(true);
    // Expanded, the 130 by 22 rectangle grows by 40 and 60 to make room for the sub-node.
    EXPECT_EQ(tree.m_root->GetGraphRect(), (Node::GraphRect{0, 0, 170, 82}));
}

TEST_F(NodeTest, DescribePropertyAnswers)
{
    TestNode node;
    FakeProperty three("Position", 3);
    FakeProperty integer("Count", 1, true);
    PropertyString text;
    text.Create("Text", "", nullptr);

    PropertyRequest names(PropertyRequest::REQUEST_CHANNEL_NAMES, &three);
    EXPECT_TRUE(node.DescribeProperty(names));
    EXPECT_EQ(names.m_channelNames, (std::vector<std::string>{"ch-1", "ch-2", "ch-3"}));
    // A property with a single channel is labelled with its own name instead of "ch-1".
    PropertyRequest one(PropertyRequest::REQUEST_CHANNEL_NAMES, &integer);
    node.DescribeProperty(one);
    EXPECT_EQ(one.m_channelNames, (std::vector<std::string>{"Count"}));

    struct Case {
        Property* property;
        bool animatable;
        int widget;
        bool dragAnswered;
        float drag;
    };
    for (const Case& c : {Case{&three, true, 4, true, 0.01f}, Case{&integer, false, 4, true, 1.0f},
                          Case{&text, false, 5, false, 1.0f}}) {
        SCOPED_TRACE(c.property->GetName());
        PropertyRequest animatable(PropertyRequest::REQUEST_ANIMATABLE, c.property);
        // Preset to true so that the false expected for the integer and the text must have been
        // written by the answer.
        animatable.m_animatable = true;
        EXPECT_TRUE(node.DescribeProperty(animatable));
        EXPECT_EQ(animatable.m_animatable, c.animatable);
        PropertyRequest widget(PropertyRequest::REQUEST_WIDGET_KIND, c.property);
        EXPECT_TRUE(node.DescribeProperty(widget));
        EXPECT_EQ(widget.m_widgetKind, c.widget);
        PropertyRequest drag(PropertyRequest::REQUEST_DRAG_STEP, c.property);
        // The text property leaves the step at 1.0, which is also the integer's answer, so the
        // return value is what tells the two apart.
        EXPECT_EQ(node.DescribeProperty(drag), c.dragAnswered);
        EXPECT_FLOAT_EQ(drag.m_dragStep, c.drag);
    }

    PropertyRequest range(PropertyRequest::REQUEST_RANGE, &three);
    // Without a user range the request is refused, yet the minimum holds FLT_MIN; callers have to
    // look at the return value.
    EXPECT_FALSE(node.DescribeProperty(range));
    EXPECT_EQ(range.m_rangeMin, 1.17549435e-38f);
    three.SetUseUserMinMax(true);
    three.SetUserMinMax(-1.0f, 2.0f);
    EXPECT_TRUE(node.DescribeProperty(range));
    EXPECT_EQ(range.m_rangeMax, 2.0f);
    PropertyRequest colours(PropertyRequest::REQUEST_DEFAULT_COLOURS, &three);
    EXPECT_TRUE(node.DescribeProperty(colours));
    EXPECT_EQ(colours.m_defaultColours.size(), 16u);
    PropertyRequest flag(PropertyRequest::REQUEST_VISIBLE, &three);
    EXPECT_TRUE(node.DescribeProperty(flag));
    EXPECT_TRUE(flag.m_visible);
    PropertyRequest unknown(11, &three);
    EXPECT_FALSE(node.DescribeProperty(unknown));
    PropertyRequest none(PropertyRequest::REQUEST_WIDGET_KIND, nullptr);
    EXPECT_FALSE(node.DescribeProperty(none));
}

TEST_F(NodeTest, RuntimeQueriesGoThroughTheRuntimeNode)
{
    // Without a runtime node the queries fall back to fixed answers: time dependent, at the
    // origin, no runtime value.
    TestNode plain;
    EXPECT_TRUE(plain.IsTimeDependent());
    EXPECT_EQ(plain.GetPosition().x, 0.0f);
    EXPECT_EQ(plain.GetRuntimeValue(plain.GetValueProperty()), nullptr);

    TestNode node(kTestClassId, true);
    EXPECT_FALSE(node.IsTimeDependent());
    node.m_runtime->m_flags = 2;
    EXPECT_TRUE(node.IsTimeDependent());
    EXPECT_EQ(node.GetPosition().z, 3.0f);
    // The runtime value is found by matching the envelope's name with the property's.
    node.m_runtime->m_envelopes.push_back(std::make_unique<FakeEnvelope>("Value"));
    EXPECT_EQ(node.GetRuntimeValue(node.GetValueProperty()), node.m_runtime->m_envelopes[0].get());
    EXPECT_TRUE(node.CanConnectFrom(&plain));
    FakeRuntimeNode other;
    // An override takes the place of the node's own output.
    node.SetOverrideSceneNode(&other);
    EXPECT_EQ(node.GetOutputSceneNode(), &other);
}

TEST_F(NodeTest, TimeConversionsChainThroughTheParents)
{
    Tree tree(MakeNode("root", 100, 1000));
    TestNode* sub = tree.Add(tree.m_root, MakeNode("sub", 50, 500));
    // Starts add up along the parents: 100 for the root plus 50 for the child. Layer time 300 is
    // thus local time 200 in the root, and back.
    EXPECT_EQ(sub->GetGlobalStart(), 150);
    EXPECT_EQ(tree.m_root->LayerTimeToLocal(300), 200);
    EXPECT_EQ(tree.m_root->LocalTimeToLayer(200), 300);
}

TEST_F(NodeTest, ThumbnailStyleWhileExpanded)
{
    TestNode node;
    // Pairs of the style set and the one reported while expanded: 0, 6 and 7 all give 10, while 16
    // stays 16.
    const std::pair<int32_t, int32_t> styles[] = {{0, 10}, {6, 10}, {7, 10}, {5, 9}, {8, 3}, {13, 12}, {16, 16}};
    for (auto [style, expanded] : styles) {
        node.SetGraphStyle(style);
        node.SetThumbExpanded(false);
        EXPECT_EQ(node.GetThumbnailStyle(), style);
        node.SetThumbExpanded(true);
        EXPECT_EQ(node.GetThumbnailStyle(), expanded);
    }
}

TEST(GuidTest, GuidsAreLowerCaseTimeBasedAndDistinct)
{
    const std::string a = CreateGuidString();
    const std::string b = CreateGuidString();
    ASSERT_EQ(a.size(), 36u);
    EXPECT_NE(a, b);
    for (size_t i = 0; i < a.size(); ++i) {
        // Hyphens split the text into groups of 8, 4, 4, 4 and 12 characters.
        if (i == 8 || i == 13 || i == 18 || i == 23)
            EXPECT_EQ(a[i], '-');
        else
            EXPECT_TRUE(std::isxdigit(static_cast<unsigned char>(a[i])) && !std::isupper(a[i])) << a;
    }
    EXPECT_EQ(a[14], '1'); // version 1: time-based
}

TEST_F(NodeTest, AssignNewGuidNeverLeavesTheGuidEmpty)
{
    TestNode node;
    // Repeated calls in quick succession must all yield a full GUID, including when one has been
    // assigned before.
    for (int i = 0; i < 100; ++i) {
        node.AssignNewGuid();
        ASSERT_EQ(node.GetGuid().size(), 36u);
    }
}

} // namespace FXBaseTest
