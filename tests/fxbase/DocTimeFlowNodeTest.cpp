/*
 * Checks the nodes that change the flow of time or choose which children run. Property values are
 * set on the document node and read from its run-time node. For the loop, an update context is
 * passed through Update and then inspected, because the global mode rewrites the document time
 * inside it. Events are sent directly to show which of them clear a loop or jump in progress.
 */
#include "BuiltInNodeSupport.h"
#include "fxbase/application/Event.h"
#include "fxbase/application/UpdateContext.h"
#include "fxbase/effect/ExecuteChildrenNode.h"
#include "fxbase/effect/JumpToTimeNode.h"
#include "fxbase/effect/LoopTimeNode.h"
#include "fxbase/effect/SelectChildNode.h"
#include "fxbase/property/PropertyNumber.h"

using namespace BuiltInTest;

namespace {

// Local and global time start out equal, so a test can tell which of the two an update has
// changed.
UpdateContext ContextAt(double hundredths, double step = 0.04)
{
    UpdateContext context;
    context.m_localTime = hundredths;
    context.m_globalTime = hundredths;
    context.m_step = step;
    return context;
}

} // namespace

TEST(DocTimeFlowNodeTest, NodeShapesAndDefaults)
{
    Held<LoopTimeNode> loop;
    Held<JumpToTimeNode> jump;
    Held<ExecuteChildrenNode> execute;
    Held<SelectChildNode> select;
    EXPECT_EQ(loop->GetNodeShape(), 7);
    EXPECT_EQ(jump->GetNodeShape(), 7);
    EXPECT_EQ(execute->GetNodeShape(), -1);
    EXPECT_EQ(select->GetNodeShape(), -1);
    EXPECT_EQ(PropertyNames(*loop), (std::vector<std::string>{"Attributes/Active", "Attributes/Mode"}));
    EXPECT_EQ(PropertyNames(*jump),
              (std::vector<std::string>{"Attributes/Destination Time", "Attributes/Active", "Attributes/Mode",
                                        "Attributes/Re-Jump While Active"}));
    EXPECT_EQ(PropertyNames(*execute), (std::vector<std::string>{"Attributes/Execute Child Nodes"}));
    EXPECT_EQ(PropertyNames(*select), (std::vector<std::string>{"Attributes/Child Node Index"}));
    EXPECT_NE(loop->GetSceneNode(), nullptr);
}

// In the global mode the update context leaves the node with the looped
// document time, and keeps it for what is updated after it.
TEST(DocTimeFlowNodeTest, GlobalLoopMapsTheDocumentTimeOfTheUpdate)
{
    Held<LoopTimeNode> loop;
    SetTimeBar(*loop, 0, 200);
    Set(*loop, "Mode", "1");
    ASSERT_TRUE(loop->Activate());
    EXPECT_EQ(loop->GetRuntime().m_mode, Tessarine::Scenegraph::LoopTimeNode::kModeGlobal);

    UpdateContext first = ContextAt(50.0);
    // An update within the first pass, at 50 of 200, leaves the time as it is. The next one lies
    // beyond the end and comes back as 250 - 200 = 50.
    loop->Update(first);
    EXPECT_NEAR(first.m_globalTime, 50.0, 1e-3);
    UpdateContext later = ContextAt(250.0);
    loop->Update(later);
    EXPECT_NEAR(later.m_globalTime, 50.0, 1e-3); // 2.5 s looped over 2 s
    // The local time is compared exactly because it must not be touched, while the mapped global
    // time is allowed a small tolerance.
    EXPECT_DOUBLE_EQ(later.m_localTime, 250.0);  // the node's own time stays
}

TEST(DocTimeFlowNodeTest, LocalModeLeavesTheUpdateContextAlone)
{
    Held<LoopTimeNode> loop;
    SetTimeBar(*loop, 0, 200);
    ASSERT_TRUE(loop->Activate());
    EXPECT_EQ(loop->GetRuntime().m_mode, Tessarine::Scenegraph::LoopTimeNode::kModeLocalToLayer);
    // No mode is set, so this is the default. The times 250 and 450 lie past the end of the bar,
    // where the global mode would have brought both back to 50.
    for (double t : {50.0, 250.0, 450.0}) {
        UpdateContext context = ContextAt(t);
        loop->Update(context);
        EXPECT_DOUBLE_EQ(context.m_globalTime, t);
    }
}

TEST(DocTimeFlowNodeTest, JumpPushesItsSettings)
{
    Held<JumpToTimeNode> jump;
    Set(*jump, "Destination Time", "250");
    Set(*jump, "Re-Jump While Active", "1");
    Set(*jump, "Mode", "1");
    // The property holds hundredths of a second and the run-time node seconds, so 250 becomes 2.5.
    EXPECT_DOUBLE_EQ(jump->GetRuntime().m_destinationTime, 2.5);
    EXPECT_EQ(jump->GetRuntime().m_reJumpWhileActive, 1);
    EXPECT_EQ(jump->GetRuntime().m_mode, Tessarine::Scenegraph::JumpToTimeNode::kModeGlobal);
}

// Time and reset-state events start the loop and the jump afresh; an
// out-of-range event does not.
TEST(DocTimeFlowNodeTest, TimeAndResetEventsResetTheMapping)
{
    Held<LoopTimeNode> loop;
    Held<JumpToTimeNode> jump;
    TimeEvent time;
    ResetStateEvent reset;
    OutOfRangeEvent outOfRange;
    const std::pair<Event*, bool> cases[] = {{&time, true}, {&reset, true}, {&outOfRange, false}};
    for (const auto& [event, resets] : cases) {
        // The running state is put back for each case, because the events before may have cleared
        // it. Without this the out-of-range event would find nothing left to keep.
        loop->GetRuntime().m_looping = 1;
        loop->GetRuntime().m_loopTime = 1.0;
        jump->GetRuntime().m_jumping = 1;
        jump->GetRuntime().m_elapsed = 1.0;
        loop->OnEvent(*event);
        jump->OnEvent(*event);
        EXPECT_EQ(loop->GetRuntime().m_looping, resets ? 0 : 1) << event->GetType();
        EXPECT_EQ(jump->GetRuntime().m_jumping, resets ? 0 : 1) << event->GetType();
        EXPECT_DOUBLE_EQ(jump->GetRuntime().m_elapsed, resets ? 0.0 : 1.0) << event->GetType();
    }
}

TEST(DocTimeFlowNodeTest, DescribesModeByExactName)
{
    Held<LoopTimeNode> loop;
    const PropertyRequest list = Ask(*loop, PropertyRequest::REQUEST_LIST_ENTRIES, "Mode");
    EXPECT_EQ(ListTexts(list), (std::vector<std::string>{"Local To Layer", "Global"}));
    EXPECT_EQ(ListValues(list), (std::vector<int32_t>{0, 1}));
    EXPECT_EQ(Ask(*loop, PropertyRequest::REQUEST_WIDGET_KIND, "Mode").m_widgetKind, PropertyRequest::WIDGET_DROPDOWN);
    EXPECT_FLOAT_EQ(Ask(*loop, PropertyRequest::REQUEST_DRAG_STEP, "Active").m_dragStep, 0.01f);

    // A property named "Mode " is not "Mode".
    auto* lookalike = new PropertyNumber();
    // The property never joins the node: the request carries it directly, so only its name can
    // decide the answer. The trailing space must keep the list empty. The test holds the reference
    // and releases it itself.
    lookalike->CreateInt("Mode ", "0", nullptr);
    PropertyRequest request(PropertyRequest::REQUEST_LIST_ENTRIES, lookalike);
    loop->DescribeProperty(request);
    EXPECT_TRUE(request.m_listEntries.empty());
    lookalike->Release();

    Held<JumpToTimeNode> jump;
    EXPECT_EQ(Ask(*jump, PropertyRequest::REQUEST_WIDGET_KIND, "Destination Time").m_widgetKind,
              PropertyRequest::WIDGET_TIME);
    EXPECT_EQ(Ask(*jump, PropertyRequest::REQUEST_WIDGET_KIND, "Re-Jump While Active").m_widgetKind,
              PropertyRequest::WIDGET_CHECKBOX);
}

TEST(DocTimeFlowNodeTest, AnimatedValuesReachTheRunTimeEnvelopes)
{
    Held<ExecuteChildrenNode> execute;
    Held<SelectChildNode> select;
    Set(*execute, "Execute Child Nodes", "0");
    Set(*select, "Child Node Index", "2");
    // Set changes the envelopes, and GetValue gives what was last evaluated. No scene runs here,
    // so the test evaluates them itself before reading.
    execute->GetRuntime().m_executeChildNodes.Evaluate(0.0f);
    select->GetRuntime().m_childNodeIndex.Evaluate(0.0f);
    EXPECT_FLOAT_EQ(execute->GetRuntime().m_executeChildNodes.GetValue(), 0.0f);
    EXPECT_FLOAT_EQ(select->GetRuntime().m_childNodeIndex.GetValue(), 2.0f);
}
