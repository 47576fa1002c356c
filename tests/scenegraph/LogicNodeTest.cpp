/*
 * Runs small node trees frame by frame and checks which subtree renders, which camera is offered
 * and what the input device nodes write into their own transforms. The logic tests share a fixture
 * whose root is prepared once, at the first frame, so a tree has to be built before that frame.
 * Rendering is observed through counting children, and camera choice through a separate collection
 * pass made after a frame. The mouse picker and accelerometer tests skip the frame loop and call
 * Update directly, then read the default values of the transform envelopes, which is where these
 * nodes put their results.
 */
#include "SceneGraphTestSupport.h"
#include "scenegraph/devices/AccelerometerNode.h"
#include "scenegraph/cameras/CameraNode.h"
#include "scenegraph/logic/ExecuteChildrenNode.h"
#include "scenegraph/devices/MousePickerNode.h"
#include "scenegraph/logic/SelectChildNode.h"
#include "scenegraph/logic/StateMachineEventNode.h"
#include "scenegraph/logic/StateMachineNode.h"
#include "scenegraph/logic/StateMachineStateNode.h"
#include "support/LogCapture.h"

#include <cmath>
#include <vector>

using namespace SgTest;

namespace {

constexpr float kLogicPi = 3.14159265f;

// Counts the frames in which it rendered.
class CountingNode : public BaseNode {
public:
    CountingNode() { Always(*this); }
    void Render(RenderContext*, BaseRenderManager*) override { ++m_renders; }
    int m_renders = 0;
};

class LogicNodeTest : public ::testing::Test {
protected:
    void SetUp() override { Always(root); }

    // The first frame prepares the tree as built so far.
    void Frame(float t)
    {
        // Preparation happens once per test, so nodes added after the first call are not prepared.
        // Later calls only run a frame, which lets a test change envelopes and flags in between.
        if (!m_prepared)
            Prepare(root);
        m_prepared = true;
        RunFrame(root, context, manager, t);
    }

    bool m_prepared = false;

    Node root;
    RenderContext context;
    ManagerRef manager;
};

} // namespace

TEST_F(LogicNodeTest, ExecuteChildrenSwitchesTheSubtree)
{
    ExecuteChildrenNode gate;
    CountingNode child;
    Always(gate);
    EXPECT_EQ(gate.GetTypeId(), 2039u);
    root.AddChild(&gate);
    gate.AddChild(&child);
    // The track falls from 1 to 0 within a second, so its value at time t is 1 - t. Of the four
    // frames the ones at 1.0 and 0.6 render the child and the ones at 0.4 and 0.25 do not, which
    // puts the switching point between 0.4 and 0.6.
    gate.m_executeChildNodes.SetTrack(LinearTrack({{0.0f, 1.0f}, {1.0f, 0.0f}}), 0);
    Frame(0.0f);  // 1.0
    Frame(0.4f);  // 0.6
    Frame(0.6f);  // 0.4
    Frame(0.75f); // 0.25
    EXPECT_EQ(child.m_renders, 2);
}

TEST_F(LogicNodeTest, SelectChildRendersTheChosenChildOnly)
{
    SelectChildNode select;
    Always(select);
    EXPECT_EQ(select.GetTypeId(), 2029u);
    CountingNode first, second;
    root.AddChild(&select);
    select.AddChild(&first);
    select.AddChild(&second);
    struct Case {
        float index;
        int first, second;
    };
    // The expected counts fit an index that gets a small amount added and is then cut towards
    // zero: -0.5 becomes 0 and picks the first child, while -1.5 becomes -1 and picks none. The
    // value 1e12 does not fit a 32-bit integer and has to select nothing as well.
    const Case cases[] = {
        {0.0f, 1, 0},     {0.9999f, 1, 0}, {0.99999f, 0, 1}, // the float sum rounds to 1
        {-0.5f, 1, 0},    {1.0f, 0, 1},    {2.0f, 0, 0},     // the child count: nothing
        {-1.5f, 0, 0},    {1e12f, 0, 0},
    };
    for (const Case& c : cases) {
        // The counters add up over frames, so they restart for each case. The tree stays the same,
        // and only the envelope's default differs between frames.
        first.m_renders = second.m_renders = 0;
        select.m_childNodeIndex.SetDefault(c.index);
        Frame(1.0f);
        EXPECT_EQ(first.m_renders, c.first) << c.index;
        EXPECT_EQ(second.m_renders, c.second) << c.index;
    }
}

TEST_F(LogicNodeTest, SelectChildOffersOnlyTheChosenCamera)
{
    Scene scene;
    Always(*scene.GetRoot());
    SelectChildNode select;
    Always(select);
    CameraNode a, b;
    Always(a);
    Always(b);
    // The second camera gets a raised priority, so the first one can only win below if the
    // unselected camera was not offered at all.
    b.m_priority.SetDefault(5.0f);
    scene.GetRoot()->AddChild(&select);
    select.AddChild(&a);
    select.AddChild(&b);
    select.m_childNodeIndex.SetDefault(0.0f);
    Prepare(*scene.GetRoot());
    RunFrame(*scene.GetRoot(), context, manager, 0.5f);
    BaseCameraNode* best = nullptr;
    scene.GetRoot()->CollectActiveCamera(0.5f, best, 0);
    EXPECT_EQ(best, &a);
    select.m_childNodeIndex.SetDefault(1.0f);
    // A new default for the index takes effect through the next frame, so a frame runs before the
    // cameras are collected again.
    RunFrame(*scene.GetRoot(), context, manager, 0.5f);
    // The best camera is passed in and updated by the call, so it is cleared first; otherwise the
    // earlier winner would still take part in the comparison.
    best = nullptr;
    scene.GetRoot()->CollectActiveCamera(0.5f, best, 0);
    EXPECT_EQ(best, &b);
}

TEST_F(LogicNodeTest, NullChosenChildIsReportedAndSkipped)
{
    TessTest::LogCapture log(true);
    SelectChildNode select;
    Always(select);
    root.AddChild(&select);
    // The null goes straight into the child array instead of through AddChild. It is the only
    // child and the index keeps its default, so it is the chosen one.
    select.m_children.PushBack(nullptr);
    Frame(0.5f);
    // The other passes report the null child as BaseNode; the selector
    // reports it once, as its own.
    std::vector<TessTest::LogRecord> own;
    for (const auto& r : log.Records())
        if (r.file == "SelectChildNode")
            own.push_back(r);
    ASSERT_EQ(own.size(), 1u);
    EXPECT_EQ(own[0].level, 2);
    EXPECT_EQ(own[0].condition, "node");
    BaseCameraNode* best = nullptr;
    // Collecting cameras takes a different path from rendering and must also get past the null
    // child, leaving the result untouched.
    select.CollectActiveCamera(0.5f, best, 0);
    EXPECT_EQ(best, nullptr);
}

namespace {

// Three states: S0 --E0--> S1 --E1--> S2, each state with a counter below.
class StateMachineTest : public LogicNodeTest {
protected:
    // An event is a child of the state it leaves and a link in the incoming events of the state it
    // leads to. Event i therefore sits under state i and is listed by state i + 1, and both halves
    // are needed for a transition.
    void SetUp() override
    {
        LogicNodeTest::SetUp();
        Always(machine);
        root.AddChild(&machine);
        const char* names[3] = {"Idle", "Running", "Done"};
        for (int i = 0; i < 3; ++i) {
            Always(states[i]);
            states[i].m_name = names[i];
            machine.AddChild(&states[i]);
            states[i].AddChild(&counters[i]);
        }
        for (int i = 0; i < 2; ++i) {
            Always(events[i]);
            states[i].AddChild(&events[i]);
            states[i + 1].m_incomingEvents.AddLink(&events[i]);
        }
        // Each track stays at 0 up to a whole second and reaches 1 a hundredth later, so the event
        // switches on almost at once: E0 just after 1 s and E1 just after 3 s.
        events[0].m_activate.SetTrack(LinearTrack({{0.0f, 0.0f}, {1.0f, 0.0f}, {1.01f, 1.0f}}), 0);
        events[1].m_activate.SetTrack(LinearTrack({{0.0f, 0.0f}, {3.0f, 0.0f}, {3.01f, 1.0f}}), 0);
    }

    // Which state's subtree rendered in a frame at t.
    int RenderedState(float t)
    {
        // Clearing the counters before the frame makes a nonzero count mean "rendered in this
        // frame". The result is the state's index, or -1 if no state rendered, and two rendering
        // states fail the test.
        for (CountingNode& c : counters)
            c.m_renders = 0;
        Frame(t);
        int rendered = -1;
        for (int i = 0; i < 3; ++i)
            if (counters[i].m_renders) {
                EXPECT_EQ(rendered, -1) << "two states rendered";
                rendered = i;
            }
        return rendered;
    }

    StateMachineNode machine;
    StateMachineStateNode states[3];
    StateMachineEventNode events[2];
    CountingNode counters[3];
};

} // namespace

TEST_F(StateMachineTest, SwitchesStateOnEventsOverTime)
{
    EXPECT_EQ(machine.GetTypeId(), 2053u);
    EXPECT_EQ(states[0].GetTypeId(), 2069u);
    EXPECT_EQ(events[0].GetTypeId(), 2063u);
    EXPECT_TRUE(states[0].m_incomingEvents.AcceptsType(2063));
    EXPECT_FALSE(states[0].m_incomingEvents.AcceptsType(Node::kTypeId));
    NodeInputList inputs;
    states[0].GetNodeInputs(inputs);
    EXPECT_STREQ(inputs[0]->GetName(), "Incoming Events");

    // Before the first frame no state is current, so the name is empty.
    EXPECT_EQ(machine.GetCurrentStateName(), "");
    // Each pair is a time and the expected state. The jump from 0.5 to 1.5 passes E0's switch, and
    // the new state already renders in that same frame; at 2.0 E1 is still 0, so the state holds.
    const float frames[][2] = {{0.0f, 0}, {0.5f, 0}, {1.5f, 1}, {2.0f, 1}, {3.5f, 2}, {5.0f, 2}};
    for (const auto& [t, state] : frames)
        EXPECT_EQ(RenderedState(t), int(state)) << "at " << t;
    EXPECT_EQ(machine.GetCurrentStateName(), "Done");
}

TEST_F(StateMachineTest, UnlistedEventsAndOutOfRangeEventsKeepTheState)
{
    states[1].m_incomingEvents.ClearLinks(); // E0 leads nowhere
    // At 2 s E0 has the value 1, but no state lists it, so the machine stays in its first state.
    EXPECT_EQ(RenderedState(2.0f), 0);
    states[1].m_incomingEvents.AddLink(&events[0]);
    events[0].m_endTime = 150; // E0 fires only while the machine's time is below 1.5
    EXPECT_EQ(RenderedState(2.0f), 0);
    // Going back to 1.2 s puts E0 inside its range again with its track at 1, so the transition
    // now happens.
    EXPECT_EQ(RenderedState(1.2f), 1);
}

TEST_F(StateMachineTest, ResetsWhenTheActiveStatesChange)
{
    EXPECT_EQ(RenderedState(1.5f), 1);
    // Time 0.5 is before both events, so without a reset the machine would simply stay in state 1.
    // Returning to state 0 shows that the changed number of active states caused it.
    states[2].m_active = 0; // one state fewer: back to the first
    EXPECT_EQ(RenderedState(0.5f), 0);
    EXPECT_EQ(machine.GetNumStates(), 2);
    for (auto& s : states)
        s.m_active = 0;
    EXPECT_EQ(RenderedState(0.5f), -1);
    EXPECT_EQ(machine.m_currentState, -1);
    EXPECT_EQ(machine.GetCurrentStateName(), "");
}

TEST_F(StateMachineTest, OnlyTheCurrentStateOffersCameras)
{
    CameraNode a, b;
    Always(a);
    Always(b);
    b.m_priority.SetDefault(1.0f);
    // The cameras are added before the first frame so that they are prepared with the tree. The
    // second one has the raised priority and would win at 0.5 s if its state were not skipped.
    states[0].AddChild(&a);
    states[1].AddChild(&b);
    Frame(0.5f);
    BaseCameraNode* best = nullptr;
    root.CollectActiveCamera(0.5f, best, 0);
    EXPECT_EQ(best, &a);
    Frame(1.5f);
    best = nullptr;
    root.CollectActiveCamera(1.5f, best, 0);
    EXPECT_EQ(best, &b);
}

namespace {

class MousePickerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Always(picker);
        camera.m_zoom.SetDefault(1.0f); // 90 degrees: device x = view x / z
        RenderContext temporary;
        // The zoom envelope is evaluated before the aspect ratio is set, and only then is the
        // projection handed to the context. The loop over the plane cases repeats this order
        // whenever it changes the camera.
        camera.EvaluateEnvelopes(&temporary, 0.0f, false);
        camera.SetAspectRatio(1.0f);
        context.m_projection = camera.m_projection;
        context.m_camera = &camera;
        context.m_deltaTime = 0.04f;
        picker.m_planeOffset.SetDefault(10.0f);
        picker.m_planeOffset.Evaluate(0.0f);
    }

    // One update with a new mouse position.
    void Move(float x, float y, BaseNode* parent = nullptr)
    {
        // The flag tells Update that the position is new, and Update clears it. An Update without
        // the flag counts as no movement, which the speed test uses for its decay step.
        picker.m_mouse[0] = x;
        picker.m_mouse[1] = y;
        picker.m_newMousePosition = 1;
        picker.Update(parent, &context, manager.get());
        EXPECT_EQ(picker.m_newMousePosition, 0);
    }

    Core::Vector3 Position() const
    {
        return Core::Vector3(picker.m_transformEnvelopes[0].GetDefaultValue(),
                             picker.m_transformEnvelopes[1].GetDefaultValue(),
                             picker.m_transformEnvelopes[2].GetDefaultValue());
    }

    MousePickerNode picker;
    CameraNode camera;
    RenderContext context;
    ManagerRef manager;
};

void ExpectVector(const Core::Vector3& v, float x, float y, float z)
{
    EXPECT_NEAR(v.x, x, 1e-4f);
    EXPECT_NEAR(v.y, y, 1e-4f);
    EXPECT_NEAR(v.z, z, 1e-4f);
}

} // namespace

TEST_F(MousePickerTest, PlacesItselfWhereTheRayMeetsThePlane)
{
    EnvelopeList envelopes;
    EXPECT_EQ(picker.GetEnvelopes(envelopes), 14);
    EXPECT_STREQ(envelopes[9]->GetName(), "Left Button");
    EXPECT_STREQ(envelopes[13]->GetName(), "Direction Smoothing");

    struct Case {
        int32_t plane;
        bool orthographic;
        float mouseX, mouseY;
        Core::Vector3 expected;
    };
    // With the plane offset at 10, a perspective ray runs along (mouse x, mouse y, 1) until it
    // meets the plane. For the X plane and mouse x 0.1 it reaches x = 10 at z = 100; for the Y
    // plane and mouse y 0.5 it reaches y = 10 at z = 20. Orthographic rays run straight along z,
    // so x and y are kept.
    const Case cases[] = {
        {MousePickerNode::kCameraViewPlane, false, 0.5f, 0.0f, {5, 0, 10}},
        {MousePickerNode::kLocalZPlane, false, 0.5f, -0.2f, {5, -2, 10}},
        {MousePickerNode::kLocalXPlane, false, 0.1f, 0.0f, {10, 0, 100}},
        {MousePickerNode::kLocalYPlane, false, 0.0f, 0.5f, {0, 10, 20}},
        {MousePickerNode::kCameraViewPlane, true, 0.5f, 0.25f, {0.5f, 0.25f, 10}},
        {MousePickerNode::kLocalZPlane, true, -0.5f, 0.0f, {-0.5f, 0, 10}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.plane * 2 + c.orthographic);
        picker.m_positionPlane = c.plane;
        camera.m_orthographic = c.orthographic;
        camera.m_zoom.Evaluate(0.0f);
        camera.SetAspectRatio(1.0f);
        context.m_projection = camera.m_projection;
        // Orthographic zoom 1 shows 2 x 2 units: device units are view units.
        Move(c.mouseX, c.mouseY);
        ExpectVector(Position(), c.expected.x, c.expected.y, c.expected.z);
        ExpectVector(Core::Vector3(picker.m_hitPoint[0], picker.m_hitPoint[1], picker.m_hitPoint[2]), c.expected.x,
                     c.expected.y, c.expected.z);
    }

    // A ray parallel to the plane, or crossing it beyond 1000 units, misses:
    // the node stays where it was.
    picker.m_positionPlane = MousePickerNode::kLocalXPlane;
    camera.m_orthographic = false;
    camera.SetAspectRatio(1.0f);
    context.m_projection = camera.m_projection;
    Move(0.0f, 0.0f);
    // This is the result of the last case in the table, left unchanged by the miss.
    ExpectVector(Position(), -0.5f, 0, 10);
    Move(0.001f, 0.0f); // crosses x = 10 at z = 10000
    ExpectVector(Position(), -0.5f, 0, 10);
}

TEST_F(MousePickerTest, WorksInItsParentsSpace)
{
    Node parent;
    parent.GetTransformEnvelope(Node::kPositionZ)->SetDefault(5.0f);
    RenderContext temporary;
    // No frame runs here, so the parent's world transform is built by hand: its envelopes are
    // evaluated into the temporary context first, and the transform is then made from that.
    parent.EvaluateEnvelopes(&temporary, 0.0f, false);
    parent.SetWorldTransform(&temporary, nullptr);
    context.m_view.SetTranslation(0.0f, -1.0f, 0.0f); // camera at y = 1
    picker.m_positionPlane = MousePickerNode::kLocalZPlane;
    Move(0.0f, 0.0f, &parent);
    // The plane z = 10 of the parent's space lies at z = 15 in the world.
    ExpectVector(Position(), 0, 1, 10);
}

TEST_F(MousePickerTest, SpeedAndDirectionFollowTheMovement)
{
    picker.m_positionPlane = MousePickerNode::kLocalZPlane;
    picker.m_useDirectionAsRotation = 1;
    Move(0.0f, 0.0f); // (0, 0, 10)
    // The first move jumped from the origin to the plane and left some speed behind. Clearing the
    // output makes the next value depend on one movement only: 0.3 times the speed 0.1 gives 0.03.
    picker.m_speedOutput = 0.0f;
    Move(0.0f, 0.5f); // up by 5
    EXPECT_NEAR(picker.m_speed, 0.1f, 1e-6f);
    EXPECT_NEAR(picker.m_speedOutput, 0.03f, 1e-6f);
    float value = 0.0f;
    EXPECT_TRUE(picker.GetValueOutput(value));
    EXPECT_FLOAT_EQ(value, picker.m_speedOutput);
    EXPECT_FLOAT_EQ(picker.m_speedOutputEnvelope.GetDefaultValue(), picker.m_speedOutput);
    EXPECT_NEAR(picker.m_smoothedDirection[1], 5.0f, 1e-4f); // smoothing 0: the raw movement
    EXPECT_NEAR(picker.m_transformEnvelopes[Node::kRotationBank].GetDefaultValue(), 0.0f, 1e-6f);
    ExpectVector(Core::Vector3(picker.m_previousHitPoint[0], picker.m_previousHitPoint[1],
                               picker.m_previousHitPoint[2]),
                 0, 0, 10);
    Move(-0.5f, 0.5f); // left by 5
    // The bank angle is measured from straight up, with left positive: up gives 0 and left gives a
    // quarter turn.
    EXPECT_NEAR(picker.m_transformEnvelopes[Node::kRotationBank].GetDefaultValue(), kLogicPi / 2, 1e-5f);

    // Without "Use Movement Direction As Rotation" the rotation is zero.
    picker.m_useDirectionAsRotation = 0;
    Move(-0.5f, 0.0f); // down by 5
    EXPECT_EQ(picker.m_transformEnvelopes[Node::kRotationBank].GetDefaultValue(), 0.0f);
    picker.m_useDirectionAsRotation = 1;

    // No movement: the speed output decays by the frame time.
    picker.m_speedOutput = 0.5f;
    // With no new position the frame time is taken off the output before it is scaled by 0.7: 0.5
    // - 0.04 = 0.46, which gives 0.322.
    picker.Update(nullptr, &context, manager.get());
    EXPECT_NEAR(picker.m_speedOutput, 0.7f * (0.5f - 0.04f), 1e-6f);
    EXPECT_EQ(picker.m_delta[0] + picker.m_delta[1] + picker.m_delta[2], 0.0f);

    // Smoothing 1 keeps the previous direction almost entirely.
    Move(-0.5f, 0.5f); // up by 5
    // The direction before this is (0, 5, 0). At smoothing 1 only 0.00001 of the new movement (10,
    // 0, 0) enters, so the result still points up and the bank angle stays near 0.
    picker.m_directionSmoothing.SetDefault(1.0f);
    picker.m_directionSmoothing.Evaluate(0.0f);
    Move(0.5f, 0.5f); // right by 10
    EXPECT_NEAR(picker.m_smoothedDirection[0], 0.00001f * 10.0f, 1e-6f);
    EXPECT_NEAR(picker.m_smoothedDirection[1], 0.99999f * 5.0f, 1e-5f);
    EXPECT_NEAR(picker.m_transformEnvelopes[Node::kRotationBank].GetDefaultValue(), 0.0f, 1e-4f);

    picker.SetButtons(true, false);
    EXPECT_EQ(picker.m_leftButton.GetDefaultValue(), 1.0f);
    EXPECT_EQ(picker.m_rightButton.GetDefaultValue(), 0.0f);
}

TEST(AccelerometerNodeTest, SmoothsTheReadingIntoItsRotation)
{
    AccelerometerNode node;
    RenderContext context;
    ManagerRef manager;
    node.m_rawAcceleration[0] = 1.0f;
    node.m_rawAcceleration[1] = 2.0f;
    node.m_rawAcceleration[2] = 4.0f;
    // Each update moves the stored value halfway to the reading. From 0, a reading of 1 gives 0.5
    // and then 0.75, and the three axes go to heading, pitch and bank in that order.
    node.Update(nullptr, &context, manager.get());
    node.Update(nullptr, &context, manager.get());
    EXPECT_FLOAT_EQ(node.m_transformEnvelopes[Node::kRotationHeading].GetDefaultValue(), 0.75f);
    EXPECT_FLOAT_EQ(node.m_transformEnvelopes[Node::kRotationPitch].GetDefaultValue(), 1.5f);
    EXPECT_FLOAT_EQ(node.m_transformEnvelopes[Node::kRotationBank].GetDefaultValue(), 3.0f);
}
