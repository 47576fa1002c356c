/*
 * Checks that a state machine follows its events from state to state and shows the current state's
 * name. The fixture links three states in a chain of run-time nodes owned by document nodes. A
 * frame updates the document nodes, runs the run-time graph and then updates the machine again, so
 * a test sets an event's "Activate" value and reads the state name that Frame returns.
 */
#include "../scenegraph/SceneGraphTestSupport.h"
#include "BuiltInNodeSupport.h"
#include "fxbase/application/Event.h"
#include "fxbase/application/UpdateContext.h"
#include "fxbase/effect/StateMachineEventNode.h"
#include "fxbase/effect/StateMachineNode.h"
#include "fxbase/effect/StateMachineStateNode.h"

using namespace BuiltInTest;
namespace Sg = Tessarine::Scenegraph;

namespace {

// A machine of three states; the event below state k leads to state k + 1.
// The document nodes drive the run-time graph, which the test walks the
// way the run-time scene does.
class DocStateMachineNodeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        SgTest::Always(root);
        // The bars last 1000 s, so no test runs past the end of one.
        SetTimeBar(*machine, 0, 100000);
        root.AddChild(&machine->GetRuntime());
        const char* names[3] = {"Idle", "Running", "Done"};
        for (int i = 0; i < 3; ++i) {
            SetTimeBar(*states[i], 0, 100000);
            states[i]->SetName(names[i]);
            machine->GetRuntime().AddChild(&states[i]->GetRuntime());
        }
        for (int i = 0; i < 2; ++i) {
            SetTimeBar(*events[i], 0, 100000);
            states[i]->GetRuntime().AddChild(&events[i]->GetRuntime());
            // An event is a child of the state it leaves and is linked as incoming on the state it
            // leads to. Event 0 thus joins "Idle" to "Running", and event 1 joins "Running" to
            // "Done".
            states[i + 1]->GetRuntime().m_incomingEvents.AddLink(&events[i]->GetRuntime());
        }
        for (auto* node : AllNodes()) node->Activate();
    }

    std::vector<Effect*> AllNodes()
    {
        return {machine.get(), states[0].get(), states[1].get(), states[2].get(), events[0].get(), events[1].get()};
    }

    // One frame: the document update, then the run-time walk.
    std::string Frame(float seconds)
    {
        for (auto* node : AllNodes()) {
            UpdateContext update;
            update.m_localTime = update.m_globalTime = seconds * 100.0;
            node->Update(update);
        }
        // Preparation happens once, after the first document update, so the graph already holds
        // the nodes' values.
        if (!m_prepared) SgTest::Prepare(root);
        m_prepared = true;
        SgTest::RunFrame(root, context, manager, seconds);
        UpdateContext update;
        update.m_localTime = update.m_globalTime = seconds * 100.0;
        // The walk may have changed the state after the first update. Without this second one the
        // property would show the state of the frame before.
        machine->Update(update);
        return Text(*machine, "Current State");
    }

    Sg::Node root;
    Sg::RenderContext context;
    SgTest::ManagerRef manager;
    bool m_prepared = false;
    Held<StateMachineNode> machine;
    Held<StateMachineStateNode> states[3];
    Held<StateMachineEventNode> events[2];
};

} // namespace

TEST_F(DocStateMachineNodeTest, EventsAboveOneHalfSwitchTheState)
{
    EXPECT_EQ(machine->GetNodeShape(), 2);
    EXPECT_EQ(events[0]->GetNodeShape(), 8);
    EXPECT_EQ(states[0]->GetNodeShape(), -1);
    EXPECT_EQ(Frame(0.0f), "Idle");
    Set(*events[0], "Activate", "0.5"); // exactly one half does not fire
    EXPECT_EQ(Frame(0.1f), "Idle");
    Set(*events[1], "Activate", "1"); // below a state that is not current
    EXPECT_EQ(Frame(0.2f), "Idle");
    Set(*events[0], "Activate", "0.51");
    EXPECT_EQ(Frame(0.3f), "Running");
    // Event 1 has been at 1 since the third frame but counts only once "Running" is current. The
    // machine therefore moves one state per frame and does not skip to "Done" at once.
    EXPECT_EQ(Frame(0.4f), "Done");
    EXPECT_EQ(machine->m_currentState, "Done");
}

TEST_F(DocStateMachineNodeTest, OutOfRangeAndResetStartAgainAtTheFirstState)
{
    EXPECT_EQ(Frame(0.0f), "Idle");
    Set(*events[0], "Activate", "1");
    EXPECT_EQ(Frame(0.1f), "Running");
    // The event goes back to 0 before the restart; left at 1 it would lead straight out of "Idle"
    // again and hide the reset.
    Set(*events[0], "Activate", "0");
    OutOfRangeEvent outOfRange;
    machine->OnEvent(outOfRange);
    EXPECT_EQ(Frame(0.2f), "Idle");
    Set(*events[0], "Activate", "1");
    EXPECT_EQ(Frame(0.3f), "Running");
    Set(*events[0], "Activate", "0");
    ResetStateEvent reset;
    machine->OnEvent(reset);
    EXPECT_EQ(Frame(0.4f), "Idle");
    TimeEvent time; // other events keep the state
    Set(*events[0], "Activate", "1");
    EXPECT_EQ(Frame(0.5f), "Running");
    Set(*events[0], "Activate", "0");
    // The event is at 0 here too, so staying in "Running" shows that a time event does not restart
    // the machine.
    machine->OnEvent(time);
    EXPECT_EQ(Frame(0.6f), "Running");
}

TEST_F(DocStateMachineNodeTest, RenamedStateIsKnownByItsNewNameFromTheNextFrame)
{
    EXPECT_EQ(Frame(0.0f), "Idle");
    // The first frame has already shown the old name, so the new one must replace a name that was
    // taken before.
    states[0]->SetName("Waiting");
    EXPECT_EQ(Frame(0.1f), "Waiting");
}

TEST_F(DocStateMachineNodeTest, NoActiveStateShowsNothing)
{
    // With no state able to be active there is no first state to fall back on, and the text is
    // empty, not the last known name.
    for (auto& state : states) state->SetVisible(false);
    EXPECT_EQ(Frame(0.0f), "");
}

TEST_F(DocStateMachineNodeTest, CurrentStateIsReadOnly)
{
    EXPECT_TRUE(Ask(*machine, PropertyRequest::REQUEST_READ_ONLY, "Current State").m_readOnly);
    EXPECT_FLOAT_EQ(Ask(*events[0], PropertyRequest::REQUEST_DRAG_STEP, "Activate").m_dragStep, 0.01f);
}
