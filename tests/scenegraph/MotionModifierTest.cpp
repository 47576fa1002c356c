#include "ModifierTestSupport.h"
#include "scenegraph/modifiers/DirectionWeightedMotionModifierNode.h"
#include "scenegraph/rigs/MotionDirectionFollowerNode.h"
#include "scenegraph/rigs/MotionPredictorNode.h"
#include "scenegraph/Node.h"
#include "scenegraph/modifiers/ProximityModifierNode.h"
#include "scenegraph/modifiers/SpeedTrackingModifierNode.h"

#include <algorithm>
#include <cmath>
#include <iterator>

using namespace SgTest;

namespace {

constexpr float kFrame = 1.0f / 60.0f;

void PlaceAt(BaseNode& node, float x, float y, float z) { node.m_worldMatrix.SetTranslation(x, y, z); }

} // namespace

TEST(SpeedTrackingModifierTest, SpeedIsCappedAndDecays)
{
    Node tracked;
    Always(tracked);
    SpeedTrackingModifierNode speed;
    Always(speed);
    speed.m_smoothing.SetDefault(0.0f);
    speed.m_maxSpeed.SetDefault(1.0f);
    speed.m_decay.SetDefault(0.5f);
    speed.m_trackedNode.AddLink(&tracked);
    ModifierDriver driver;
    driver.EvaluateAt(speed, 0.0f);

    PlaceAt(tracked, 10.0f, 0.0f, 0.0f); // ten units in one frame
    driver.Frame(speed, kFrame);
    EXPECT_FLOAT_EQ(speed.m_speed, 1.0f);
    EXPECT_NEAR(speed.m_distance, kFrame, 1e-6f);
    speed.m_outputMode = 1;
    speed.m_scale.SetDefault(3.0f);
    driver.EvaluateAt(speed, driver.context.m_absoluteTime);
    EXPECT_FLOAT_EQ(driver.Apply(speed), 3.0f);

    // Out of its time bar: the speed falls by "Decay" per second.
    tracked.m_endTime = 10;
    driver.Frame(speed, 1.0f);
    EXPECT_NEAR(speed.m_speed, 0.5f, 1e-6f);
    driver.Frame(speed, 2.0f);
    EXPECT_EQ(speed.m_speed, 0.0f);
    speed.ResetState();
    EXPECT_EQ(speed.m_distance, 0.0f);

    // A tracked modifier: the speed of its value.
    ValueModifier value;
    Always(value);
    value.m_amount.SetTrack(LinearTrack({{0, 0}, {10, 20}}), 0);
    SpeedTrackingModifierNode byValue;
    Always(byValue);
    byValue.m_smoothing.SetDefault(0.0f);
    byValue.m_trackedNode.AddLink(&value);
    ModifierDriver valueDriver;
    valueDriver.EvaluateAt(value, 1.0f);
    valueDriver.EvaluateAt(byValue, 1.0f);
    valueDriver.Frame(byValue, 0.5f); // value 2 (evaluated at 1 s) from 0
    EXPECT_NEAR(byValue.m_speed, 4.0f, 1e-4f);
}

TEST(DirectionWeightedMotionModifierTest, WeightAgainstTheControllerAxis)
{
    Node tracked, controller;
    Always(tracked);
    Always(controller);
    DirectionWeightedMotionModifierNode weighted;
    Always(weighted);
    weighted.m_coneAngle.SetDefault(180.0f);
    weighted.m_trackedNode.AddLink(&tracked);
    weighted.m_directionController.AddLink(&controller); // identity: axis +Z
    ModifierDriver driver;
    driver.EvaluateAt(weighted, 0.0f);

    // The measured step runs from the current back to the previous position.
    const struct {
        float x, z;
        float expected;
    } moves[] = {
        {0.0f, 1.0f, 0.0f}, // along +Z: the step back points against the axis
        {0.0f, 0.0f, 1.0f}, // against +Z: the step back lies on it
        {1.0f, 0.0f, 0.5f}, // sideways: 90 of 180 degrees
        {1.0f, 0.0f, 0.5f}, // standing still keeps the last weight
    };
    for (const auto& m : moves) {
        PlaceAt(tracked, m.x, 0.0f, m.z);
        driver.Frame(weighted, kFrame);
        EXPECT_NEAR(driver.Apply(weighted), m.expected, 1e-5f) << m.x << "," << m.z;
    }

    // The controller turned a quarter about Y: its Z axis is now +X.
    controller.m_worldMatrix.SetRotationY(1.5707963f);
    PlaceAt(tracked, 0.0f, 0.0f, 0.0f); // moving along -X
    driver.Frame(weighted, kFrame);
    EXPECT_NEAR(driver.Apply(weighted), 1.0f, 1e-4f);

    weighted.m_coneAngle.SetDefault(0.0f); // no cone: only the exact direction
    PlaceAt(tracked, -1.0f, 0.0f, 0.0f);
    driver.Frame(weighted, kFrame);
    EXPECT_NEAR(driver.Apply(weighted), 1.0f, 1e-4f);
    PlaceAt(tracked, -2.0f, 0.0f, 0.1f);
    driver.Frame(weighted, kFrame);
    EXPECT_TRUE(std::isfinite(driver.Apply(weighted)));
}

TEST(ProximityModifierTest, NearAndFar)
{
    Node target;
    Always(target);
    ProximityModifierNode proximity;
    Always(proximity);
    proximity.m_targetNode.AddLink(&target);
    proximity.m_innerDistance.SetDefault(2.0f);
    proximity.m_outerDistance.SetDefault(4.0f);
    proximity.m_positionX.SetDefault(1.0f);
    ModifierDriver driver;

    const struct {
        float targetX;
        int32_t invert;
        float expected;
    } cases[] = {{4.0f, 0, 0.5f}, {2.0f, 0, 1.0f}, {2.0f, 1, 0.0f}, {9.0f, 0, 0.0f}, {9.0f, 1, 1.0f}};
    for (const auto& c : cases) {
        PlaceAt(target, c.targetX, 0.0f, 0.0f);
        proximity.m_invert = c.invert;
        driver.Frame(proximity, kFrame);
        EXPECT_NEAR(driver.Apply(proximity), c.expected, 1e-5f) << c.targetX << " invert " << c.invert;
    }

    // The own position follows the parent's world matrix.
    Node parent;
    PlaceAt(parent, 0.0f, 3.0f, 0.0f);
    proximity.SetWorldTransform(&driver.context, &parent);
    EXPECT_FLOAT_EQ(proximity.m_worldMatrix.m[3][0], 1.0f);
    EXPECT_FLOAT_EQ(proximity.m_worldMatrix.m[3][1], 3.0f);

    // No target in range: the target counts as the origin.
    target.m_endTime = 0;
    proximity.m_invert = 0;
    driver.Frame(proximity, kFrame);
    EXPECT_NEAR(driver.Apply(proximity), 1.0f, 1e-5f); // one unit from the origin
}

class FollowerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Always(root);
        Always(followed);
        root.AddChild(&followed);
        context.PushNode(&root);
    }

    // The followed node at x (via its envelope) after a frame of dt.
    void MoveTo(float x, float z = 0.0f)
    {
        followed.GetTransformEnvelope(Node::kPositionX)->SetDefault(x);
        followed.GetTransformEnvelope(Node::kPositionZ)->SetDefault(z);
    }

    Node root, followed;
    RenderContext context;
};

TEST_F(FollowerTest, PredictorSitsAhead)
{
    MotionPredictorNode predictor;
    Always(predictor);
    predictor.m_followingNode.AddLink(&followed);
    predictor.m_predictAmount.SetDefault(0.5f);
    predictor.m_maxStepDistance.SetDefault(1.0f);
    predictor.EvaluateEnvelopes(&context, 0.0f, false);
    context.m_deltaTime = 0.1f;
    for (int i = 1; i <= 20; ++i) { // 2 units a second
        MoveTo(0.2f * float(i));
        predictor.Step(&context, nullptr);
    }
    EXPECT_NEAR(predictor.GetTransformEnvelope(Node::kPositionX)->GetValue(), 4.0f + 1.0f, 1e-3f);
    EXPECT_NEAR(predictor.m_worldMatrix.m[3][0], 5.0f, 1e-3f);

    predictor.m_predictAmount.SetValue(0.0f); // sits on the followed node
    MoveTo(4.2f);
    predictor.Step(&context, nullptr);
    EXPECT_NEAR(predictor.m_worldMatrix.m[3][0], 4.2f, 1e-5f);

    // A teleport twice the maximum step counts with weight 0 and a
    // shortened step.
    MoveTo(6.2f);
    predictor.Step(&context, nullptr);
    const MotionPredictorNode::VelocitySample& last =
        predictor.m_samples[(predictor.m_sampleCount - 1) % MotionPredictorNode::kNumSamples];
    EXPECT_FLOAT_EQ(last.weight, 0.0f);
    EXPECT_NEAR(last.velocity[0], 10.0f, 1e-3f);

    // Many frames: the ring stays in range.
    for (int i = 0; i < 500; ++i)
        predictor.Step(&context, nullptr);
    EXPECT_LT(predictor.m_sampleCount, 2 * MotionPredictorNode::kNumSamples + 1);
}

TEST_F(FollowerTest, MotionDirectionFollowerTurnsTowardTheMotion)
{
    MotionDirectionFollowerNode follower;
    Always(follower);
    follower.m_followingNode.AddLink(&followed);
    follower.GetTransformEnvelope(Node::kRotationBank)->SetDefault(0.25f);
    const struct {
        float x, z;
        float heading, pitch;
    } moves[] = {{0.0f, 1.0f, 0.0f, 0.0f}, {1.0f, 1.0f, 1.5707963f, 0.0f}, {1.0f, 1.0f, 1.5707963f, 0.0f},
                 {0.0f, 1.0f, -1.5707963f, 0.0f}};
    for (const auto& m : moves) {
        MoveTo(m.x, m.z);
        follower.Step(&context, nullptr);
        EXPECT_NEAR(follower.GetTransformEnvelope(Node::kRotationHeading)->GetValue(), m.heading, 1e-5f);
        EXPECT_NEAR(follower.GetTransformEnvelope(Node::kRotationPitch)->GetValue(), m.pitch, 1e-5f);
        EXPECT_NEAR(follower.m_worldMatrix.m[3][0], m.x, 1e-5f);
        EXPECT_NEAR(follower.m_worldMatrix.m[3][2], m.z, 1e-5f);
    }
    EXPECT_FLOAT_EQ(follower.GetTransformEnvelope(Node::kRotationBank)->GetValue(), 0.25f);

    // Under a parent the position is taken into the parent's space.
    Node parent;
    PlaceAt(parent, 0.0f, 0.0f, 1.0f);
    follower.Step(&context, &parent);
    EXPECT_NEAR(follower.GetTransformEnvelope(Node::kPositionZ)->GetValue(), 0.0f, 1e-5f);
    EXPECT_NEAR(follower.m_worldMatrix.m[3][2], 1.0f, 1e-5f);

    NodeInputList inputs;
    follower.GetNodeInputs(inputs);
    EXPECT_STREQ(inputs[0]->GetName(), "Following Node");
}

namespace {

// The speed tracker as written down: follow factor f = 1 - smoothing in
// [0.001, 1]; a tracked node in range moves the speed toward its measured
// speed (capped, dt at least 0.002 s); without one it falls by "Decay" per
// second, not below 0. The running sum adds speed x dt x scale.
struct SpeedReference {
    float speed = 0.0f;
    float distance = 0.0f;
    float last = 0.0f;

    void Step(float smoothing, float decay, float maxSpeed, float scale, float dt, bool tracked, float x)
    {
        const float f = std::clamp(1.0f - smoothing, 0.001f, 1.0f);
        if (tracked && dt > 0.0f) {
            const float measured = std::min(std::fabs(x - last) / std::max(dt, 0.002f), maxSpeed);
            speed = (1.0f - f) * speed + f * measured;
            last = x;
        } else {
            speed = std::max(speed - decay * dt, 0.0f);
        }
        distance += speed * dt * scale;
    }
};

} // namespace

// The tracked node walks along x (in range for the first six frames), then
// leaves its time bar: smoothing 0 follows at once, 1 hardly moves (the
// factor's floor of 0.001), 0.7 in between; afterwards "Decay" (10 a
// frame) brings the speed down to 0. Both outputs against the reference, frame by frame.
TEST(SpeedTrackingModifierTest, SmoothingAndDecayAgainstTheReference)
{
    const float xs[] = {0.05f, 0.15f, 0.15f, 0.45f, 0.5f, 0.9f, 0.9f, 0.9f, 0.9f, 0.9f};
    for (float smoothing : {0.0f, 0.7f, 1.0f}) {
        SCOPED_TRACE(smoothing);
        Node tracked;
        Always(tracked);
        SpeedTrackingModifierNode speed;
        Always(speed);
        speed.m_smoothing.SetDefault(smoothing);
        speed.m_maxSpeed.SetDefault(20.0f);
        speed.m_decay.SetDefault(600.0f);
        speed.m_scale.SetDefault(2.0f);
        speed.m_trackedNode.AddLink(&tracked);
        ModifierDriver driver;
        driver.EvaluateAt(speed, 0.0f);
        SpeedReference reference;
        for (size_t i = 0; i < std::size(xs); ++i) {
            const bool inRange = i < 6;
            if (!inRange) tracked.m_endTime = 0;
            PlaceAt(tracked, xs[i], 0.0f, 0.0f);
            driver.Frame(speed, kFrame);
            reference.Step(smoothing, 600.0f, 20.0f, 2.0f, kFrame, inRange, xs[i]);
            const float tolerance = 1e-4f * (1.0f + reference.speed);
            EXPECT_NEAR(speed.m_speed, reference.speed, tolerance) << "frame " << i;
            speed.m_outputMode = 1;
            EXPECT_NEAR(driver.Apply(speed), 2.0f * reference.speed, 2.0f * tolerance) << "frame " << i;
            speed.m_outputMode = 0;
            EXPECT_NEAR(driver.Apply(speed), reference.distance, tolerance) << "frame " << i;
        }
        EXPECT_EQ(speed.m_speed, 0.0f); // decayed away
    }
}

// Inner and outer distance equal: the full scale up to that distance,
// nothing beyond it.
TEST(ProximityModifierTest, EqualInnerAndOuterDistancesMakeAStep)
{
    Node target;
    Always(target);
    ProximityModifierNode proximity;
    Always(proximity);
    proximity.m_targetNode.AddLink(&target);
    proximity.m_innerDistance.SetDefault(3.0f);
    proximity.m_outerDistance.SetDefault(3.0f);
    proximity.m_scale.SetDefault(2.5f);
    ModifierDriver driver;
    driver.EvaluateAt(proximity, 0.0f);
    const struct {
        float x;
        float expected;
    } cases[] = {{0.0f, 2.5f}, {2.99f, 2.5f}, {3.0f, 2.5f}, {3.01f, 0.0f}, {50.0f, 0.0f}};
    for (const auto& c : cases) {
        PlaceAt(target, c.x, 0.0f, 0.0f);
        driver.Frame(proximity, kFrame);
        EXPECT_NEAR(driver.Apply(proximity), c.expected, 1e-5f) << c.x;
    }
}
