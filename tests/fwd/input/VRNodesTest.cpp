// The headset controller and look-at trigger nodes against a test headset:
// controller ids, records, axis locks and the pose's angles (rounded
// quaternions included); the trigger's gaze and controller rays, its
// timing (a frame counts when the node rendered the frame before), its
// rates and a world matrix without an inverse.
#include "core/math/MatrixFunctions.h"
#include "core/renderer/BaseHMD.h"
#include "core/renderer/BaseRenderDevice.h"
#include "core/system/Ref.h"
#include "fwd/input/HeadsetControllers.h"
#include "fwd/input/VRLookatTriggerNode.h"
#include "fwd/input/VRTouchControllerNode.h"
#include "fwd/render/RenderContext.h"
#include "scenegraph/cameras/BaseCameraNode.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace Tessarine;
using Fwd::VRLookatTriggerNode;
using Fwd::VRTouchControllerNode;

namespace {

// Runs both nodes without a GPU or a real headset: a double supplies records, buttons and head
// sums, and the tests compare the envelopes, matrices and hit points the node leaves behind.
// Controller tests call ApplyController directly, after UpdateCameraOffset where a camera matters,
// or go through SetWorldTransform, which finds the headset by way of the render device. Trigger
// tests share a fixture whose context holds the gaze and a frame time of 1/60 s, so most expected
// values are step counts over 60. Each step sets the rendered flag and then evaluates, because an
// unrendered frame makes the value fall.
constexpr float kVRHalfPi = 1.57079632679f;

// A headset whose records, present flag, buttons and head average the test
// sets.
struct VRHeadsetDouble : Core::BaseHMD {
    // The tests write the headset's state themselves, so there is nothing to poll here.
    bool Update() override { return true; }
    Core::Matrix44 GetEyeMatrix(int32_t) override { return Core::Matrix44(); }
    Core::Matrix44 GetProjection(int32_t, float, float) override { return Core::Matrix44(); }
    // Returns a reference, so writing to it changes what the node reads next. The id is not range
    // checked; the tests pass 0 to 10 only.
    Core::BaseHMDDeviceRecord& Record(int id) { return m_devices[id]; }
    // Leaving out the second argument also clears the buttons.
    void SetPresent(bool present, uint32_t buttons = 0)
    {
        m_present = present;
        m_buttonBits = buttons;
    }
    // A count of 1 makes the average equal to the sums, so a test can pass the average it wants
    // directly.
    void SetHeadAverage(float x, float y, float z)
    {
        m_headPositionSumX = x;
        m_headPositionSumY = y;
        m_headPositionSumZ = z;
        m_headPositionCount = 1;
    }
};

// A render device that hands out the test headset.
struct VRHeadsetRenderDevice : Core::BaseRenderDevice {
    Core::BaseHMD* GetHMD() override { return headset; }
    // Not owned: the test's Ref has to keep the headset alive while the device points at it. Null
    // stands for a device without a headset.
    Core::BaseHMD* headset = nullptr;
};

// A head-mounted camera with its controller correction.
struct VRHeadsetCameraDouble : Scenegraph::BaseCameraNode, Fwd::HeadsetCameraCorrection {
    // The node is given only the context's camera pointer, so it reaches this through the camera's
    // second base, which the plain camera further down does not have.
    void GetControllerCorrection(int32_t axisLocks[3], Core::Matrix44& offset) const override
    {
        for (int i = 0; i < 3; ++i) axisLocks[i] = locks[i];
        offset = offsetMatrix;
    }
    // One entry per axis in x, y, z order; non-zero takes the head average off that axis.
    int32_t locks[3] = {0, 0, 0};
    Core::Matrix44 offsetMatrix;
};

// Points are row vectors, so the translation sits in row 3; that is why the tests read x, y and z
// from m[3][0] to m[3][2].
Core::Matrix44 VRTranslation(float x, float y, float z)
{
    Core::Matrix44 m;
    m.SetTranslation(x, y, z);
    return m;
}

Core::Matrix44 VRScale(float x, float y, float z)
{
    Core::Matrix44 m;
    m.SetScale(x, y, z);
    return m;
}

Core::Matrix44 VRRotation(const Core::Quaternion& q)
{
    Core::Matrix44 m;
    m.SetRotationQuaternion(q);
    return m;
}

// The controller node writes its results as the envelopes' default values, so they can be read
// back without evaluating the envelopes first.
float VRValue(const Scenegraph::Envelope& envelope) { return envelope.GetDefaultValue(); }

// --- the controller ----------------------------------------------------------

TEST(VRTouchControllerTest, IdsOutsideTheRecordsGiveNoPose)
{
    // Keeps the headset alive until the test ends; the reference below only borrows it.
    Core::Ref<VRHeadsetDouble> held(new VRHeadsetDouble);
    VRHeadsetDouble& headset = *held;
    headset.Record(10).m_pose = VRTranslation(1, 2, 3);
    headset.Record(10).m_active = 1;
    // Id 10 is the last record and 11 the first number past it. Id 0 is inactive but still a valid
    // record, so its pose is applied.
    const struct {
        int32_t id;
        bool posed;
    } cases[] = {{-1, false}, {11, false}, {10, true}, {0, true}};
    for (const auto& c : cases) {
        VRTouchControllerNode node;
        node.m_worldMatrix = VRTranslation(7, 8, 9);
        // Starts at 1 so that a refused id which forgot to write 0 would show.
        node.m_controllerActive.SetDefaultValue(1.0f);
        node.m_controllerId = c.id;
        node.ApplyController(&headset);
        EXPECT_EQ(node.m_poseApplied, c.posed) << c.id;
        EXPECT_EQ(VRValue(node.m_controllerActive), c.id == 10 ? 1.0f : 0.0f) << c.id;
        // Id 10 takes the record's x of 1, id 0 the untouched record's 0, and the refused ids keep
        // the 7 set above.
        EXPECT_EQ(node.m_worldMatrix.m[3][0], c.id == 10 ? 1.0f : c.id == 0 ? 0.0f : 7.0f) << c.id;
    }
    // No headset at all: the base transform stays, "Controller Active" 0.
    VRTouchControllerNode node;
    node.m_worldMatrix = VRTranslation(7, 8, 9);
    node.m_controllerActive.SetDefaultValue(1.0f);
    node.m_buttonA.SetDefaultValue(1.0f);
    node.ApplyController(nullptr);
    EXPECT_EQ(node.m_worldMatrix.m[3][2], 9.0f);
    EXPECT_EQ(VRValue(node.m_controllerActive), 0.0f);
    EXPECT_EQ(VRValue(node.m_buttonA), 1.0f); // the last written value stays
}

TEST(VRTouchControllerTest, RecordValuesEvenWhenInactive)
{
    // Bit 0 is A, bit 1 is B and bit 2 the thumbstick press: 5 is binary 101, so A and thumb are
    // down and B is up. The first row has active 0 and still expects its buttons, since a record
    // is read whether active or not.
    const struct {
        uint32_t buttons;
        uint32_t active;
        float a, b, thumb;
    } cases[] = {
            {5, 0, 1, 0, 1}, {2, 1, 0, 1, 0}, {0xF8, 1, 0, 0, 0}, // bits above the three are not read
    };
    for (const auto& c : cases) {
        Core::Ref<VRHeadsetDouble> held(new VRHeadsetDouble);
        VRHeadsetDouble& headset = *held;
        Core::BaseHMDDeviceRecord& record = headset.Record(1);
        record.m_pose = VRTranslation(0.5f, -1, 2);
        record.m_buttons = c.buttons;
        record.m_active = c.active;
        // These values are exact in binary floating point, so the checks below can ask for
        // equality without a tolerance.
        record.m_indexTrigger = 0.25f;
        record.m_handTrigger = 0.75f;
        record.m_thumbstickX = -0.5f;
        record.m_thumbstickY = 0.125f;
        VRTouchControllerNode node;
        node.m_controllerId = 1;
        node.ApplyController(&headset);
        EXPECT_EQ(VRValue(node.m_buttonA), c.a) << c.buttons;
        EXPECT_EQ(VRValue(node.m_buttonB), c.b) << c.buttons;
        EXPECT_EQ(VRValue(node.m_thumbPressed), c.thumb) << c.buttons;
        EXPECT_EQ(VRValue(node.m_controllerActive), float(c.active)) << c.buttons;
        EXPECT_EQ(VRValue(node.m_indexTrigger), 0.25f);
        EXPECT_EQ(VRValue(node.m_handTrigger), 0.75f);
        EXPECT_EQ(VRValue(node.m_thumbStickX), -0.5f);
        EXPECT_EQ(VRValue(node.m_thumbStickY), 0.125f);
        EXPECT_EQ(node.m_worldMatrix.m[3][0], 0.5f);
        // The pose also goes into the previous frame's matrix and the transform envelopes, not
        // only into the world matrix.
        EXPECT_EQ(node.m_previousWorldMatrix.m[3][1], -1.0f);
        EXPECT_EQ(VRValue(node.m_transformEnvelopes[Scenegraph::Node::kPositionZ]), 2.0f);
    }
}

TEST(VRTouchControllerTest, AxisLocksTakeTheHeadAverageOffBeforeTheOffset)
{
    Core::Ref<VRHeadsetDouble> held(new VRHeadsetDouble);
    VRHeadsetDouble& headset = *held;
    // With all three locks on, (1, 2, 3) becomes (1 - 0.3, 2 - 0.5, 3 - 0.7) = (0.7, 1.5, 2.3)
    // before the offset.
    headset.SetHeadAverage(0.3f, 0.5f, 0.7f);
    headset.Record(0).m_pose = VRTranslation(1, 2, 3);
    // The offset turns x into y, then moves by (0, 0, 10): a lock applied
    // after it would land on another axis.
    Core::Matrix44 turn;
    // With x locked, (0.7, 2, 3) turns into (-2, 0.7, 13). Taking 0.3 off x after the offset would
    // give (-2.3, 1, 13) instead.
    Core::Matrix44::MakeRotationZ(&turn, kVRHalfPi);
    turn.m[3][2] = 10.0f;

    const struct {
        int32_t locks[3];
        float x, y, z; // before the offset
    } cases[] = {
            {{0, 0, 0}, 1, 2, 3},
            {{1, 0, 0}, 0.7f, 2, 3},
            {{1, 1, 1}, 0.7f, 1.5f, 2.3f},
    };
    for (const auto& c : cases) {
        VRHeadsetCameraDouble camera;
        std::copy(c.locks, c.locks + 3, camera.locks);
        camera.offsetMatrix = turn;
        Fwd::RenderContext context;
        context.m_camera = &camera;
        VRTouchControllerNode node;
        // Copies the camera's locks and offset into the node, so it has to run before
        // ApplyController uses them.
        node.UpdateCameraOffset(&context);
        node.ApplyController(&headset);
        Core::Vector3 expected;
        Core::TransformCoord(expected, Core::Vector3(c.x, c.y, c.z), turn);
        EXPECT_NEAR(node.m_worldMatrix.m[3][0], expected.x, 1e-5f) << c.locks[0];
        EXPECT_NEAR(node.m_worldMatrix.m[3][1], expected.y, 1e-5f) << c.locks[0];
        EXPECT_NEAR(node.m_worldMatrix.m[3][2], expected.z, 1e-5f) << c.locks[0];
    }

    // A camera that is not head-mounted clears the locks.
    Scenegraph::BaseCameraNode plain;
    Fwd::RenderContext context;
    context.m_camera = &plain;
    VRTouchControllerNode node;
    // Set by hand to stand for a lock left over from an earlier camera; if it stayed, the head
    // average would still be taken off the pose.
    node.m_axisLocks[0] = 1;
    node.UpdateCameraOffset(&context);
    EXPECT_EQ(node.m_axisLocks[0], 0);
}

TEST(VRTouchControllerTest, AnglesOfRoundedAndDegenerateQuaternions)
{
    // A quaternion holds the sine and cosine of half the angle, so 0.25 here makes a turn of 0.5
    // radians.
    const float s = std::sin(0.25f), co = std::cos(0.25f);
    // Heading turns about y, pitch about x and bank about z. A sine of 1.00026 lies outside the
    // domain of asin, which would return NaN for it, so the conversion has to limit the value
    // first.
    const struct {
        const char* what;
        Core::Quaternion q;
        float heading, pitch, bank;
    } cases[] = {
            {"identity", {0, 0, 0, 1}, 0, 0, 0},
            {"pitch 0.5", {s, 0, 0, co}, 0, 0.5f, 0},
            {"bank 0.5", {0, 0, s, co}, 0, 0, 0.5f},
            // Rounded to four places: the sine comes out at 1.00026, and pitch
            // and bank are 0 / 0.
            {"heading +90 rounded", {0, 0.7072f, 0, 0.7072f}, kVRHalfPi, 0, 0},
            {"heading -90 rounded", {0, -0.7072f, 0, 0.7072f}, -kVRHalfPi, 0, 0},
            // A zero denominator with a non-zero numerator: a right angle.
            {"pitch n / 0", {0.7071068f, 0, 0, 0.7071068f}, 0, kVRHalfPi, 0},
    };
    for (const auto& c : cases) {
        // No expected angle is near -9, so an output that is never written fails the comparison.
        float heading = -9, pitch = -9, bank = -9;
        Fwd::QuaternionToHeadingPitchBank(c.q, heading, pitch, bank);
        EXPECT_NEAR(heading, c.heading, 1e-5f) << c.what;
        EXPECT_NEAR(pitch, c.pitch, 1e-5f) << c.what;
        EXPECT_NEAR(bank, c.bank, 1e-5f) << c.what;
    }

    // Through the node: a pose turned 90 degrees about y gives finite angles.
    Core::Ref<VRHeadsetDouble> held(new VRHeadsetDouble);
    VRHeadsetDouble& headset = *held;
    headset.Record(0).m_pose = VRRotation({0, 0.70710677f, 0, 0.70710677f});
    VRTouchControllerNode node;
    node.ApplyController(&headset);
    for (int32_t channel :
         {Scenegraph::Node::kRotationHeading, Scenegraph::Node::kRotationPitch, Scenegraph::Node::kRotationBank})
        EXPECT_TRUE(std::isfinite(VRValue(node.m_transformEnvelopes[channel]))) << channel;
    // Close to a right angle asin is very steep: an error of 1e-7 in the sine moves the angle by
    // about 4.5e-4. Hence the wider tolerance than in the table above.
    EXPECT_NEAR(std::fabs(VRValue(node.m_transformEnvelopes[Scenegraph::Node::kRotationHeading])), kVRHalfPi, 1e-3f);
}

TEST(VRTouchControllerTest, WorldTransformReadsTheDevicesHeadset)
{
    Fwd::RenderContext context;
    VRTouchControllerNode node;
    {
        // No device: the node's own transform.
        node.SetWorldTransform(&context, nullptr);
        EXPECT_FALSE(node.m_poseApplied);
        EXPECT_EQ(node.m_worldMatrix.m[3][0], 0.0f);
        EXPECT_EQ(VRValue(node.m_controllerActive), 0.0f);
    }
    Core::Ref<VRHeadsetDouble> held(new VRHeadsetDouble);
    VRHeadsetDouble& headset = *held;
    headset.Record(0).m_pose = VRTranslation(-2, 0, 0);
    headset.Record(0).m_active = 1;
    // The device is handed to nothing: constructing it is enough for the node to find it. The case
    // without a device therefore has to come before this line.
    VRHeadsetRenderDevice device;
    device.headset = &headset;
    node.SetWorldTransform(&context, nullptr);
    EXPECT_EQ(node.m_worldMatrix.m[3][0], -2.0f);
    EXPECT_EQ(VRValue(node.m_controllerActive), 1.0f);

    // "Controller Active" first in the node's list after the transform.
    Scenegraph::EnvelopeList envelopes;
    const int32_t count = node.GetEnvelopes(envelopes);
    ASSERT_EQ(count, int32_t(envelopes.GetCount()));
    // Stops the test before count - 8 could go negative and turn into a huge unsigned index.
    ASSERT_GE(count, 8);
    // The controller's own eight envelopes close the list, so they are counted from the end and
    // the check does not depend on how many transform envelopes come before.
    EXPECT_EQ(envelopes[uint32_t(count - 8)], &node.m_controllerActive);
    EXPECT_EQ(envelopes[uint32_t(count - 1)], &node.m_thumbPressed);
}

// --- the look-at trigger -----------------------------------------------------

// A camera at z = -5 looking down +z at the trigger at the origin, 60
// frames a second.
class VRLookatTriggerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        LookFrom(Core::Vector3(0, 0, -5), Core::Vector3(0, 0, 0));
        context.m_deltaTime = 1.0f / 60.0f;
        // Envelopes hold their defaults once evaluated, as in a frame.
        node.EvaluateEnvelopes(&context, 0.0f, false);
    }

    // Position and view are separate fields of the context and have to describe the same eye, so
    // they are set together. SetLookAt takes the target first, the reverse of this helper's order.
    void LookFrom(const Core::Vector3& eye, const Core::Vector3& target)
    {
        context.m_cameraPosition = eye;
        context.m_view.SetLookAt(target, eye, Core::Vector3(0, 1, 0));
    }

    // One frame as the scene drives it: the update (which evaluates and
    // clears the rendered flag), then the render pass (which sets it).
    void Frame(bool rendered = true)
    {
        node.Update(nullptr, &context, nullptr);
        // The flag set here is read by the next call's update, which is what makes a frame count
        // one frame late.
        if (rendered) node.Render(&context, nullptr);
    }

    // Evaluations with the rendered flag set.
    void Steps(int count, const Core::BaseHMD* headset = nullptr)
    {
        for (int i = 0; i < count; ++i) {
            // Set again for each evaluation, so that every step counts as rendered without a
            // render pass.
            node.SetRendered(true);
            node.EvaluateTrigger(&context, headset);
        }
    }

    Fwd::RenderContext context;
    VRLookatTriggerNode node;
};

TEST_F(VRLookatTriggerTest, GazeFillsInTheDurationAndEmptiesAsFast)
{
    // The default duration is 1 s, so each step adds 1/60 and the value is still short of full
    // after 59.
    Steps(59);
    EXPECT_NEAR(node.GetCurrentValue(), 59.0f / 60.0f, 1e-5f);
    EXPECT_LT(node.GetCurrentValue(), 1.0f);
    EXPECT_EQ(node.GetHitPoint(0).m_weight, 1.0f);
    EXPECT_NEAR(node.GetHitPoint(0).m_position[2], -1.0f, 1e-5f); // the face towards the camera
    // 61 steps in all: one more than needed, so rounding in the sum cannot leave the value just
    // under 1.
    Steps(2);
    EXPECT_EQ(node.GetCurrentValue(), 1.0f); // clamped

    LookFrom(Core::Vector3(0, 0, -5), Core::Vector3(5, 0, -5)); // looking sideways
    // The fall starts from the clamped 1, so 30 steps leave 0.5; a value that had run on to 61/60
    // would leave about 0.517.
    Steps(30);
    EXPECT_NEAR(node.GetCurrentValue(), 0.5f, 1e-5f);
    EXPECT_EQ(node.GetHitPoint(0).m_weight, 0.0f);
    Steps(31);
    EXPECT_EQ(node.GetCurrentValue(), 0.0f);

    // Behind the camera is not in view either.
    LookFrom(Core::Vector3(0, 0, -5), Core::Vector3(0, 0, -10));
    // The line through the eye does cross the cube, but 4 to 6 units behind it; only what lies
    // ahead may count.
    Steps(1);
    EXPECT_EQ(node.GetHitPoint(0).m_weight, 0.0f);
    // From inside the cube the hit is at the eye.
    LookFrom(Core::Vector3(0.5f, 0, 0), Core::Vector3(0.5f, 0, 5));
    Steps(1);
    EXPECT_EQ(node.GetHitPoint(0).m_weight, 1.0f);
    // The ray's line enters the cube at z = -1, behind the eye, so the hit is held at distance 0
    // and reports the eye itself.
    EXPECT_NEAR(node.GetHitPoint(0).m_position[0], 0.5f, 1e-5f);
    EXPECT_NEAR(node.GetHitPoint(0).m_position[2], 0.0f, 1e-5f);
    // Along a face's plane: whatever the answer, a finite point.
    for (float x : {1.0f, -1.0f}) {
        // The ray starts on the plane of the face at x and runs parallel to it: dividing its
        // distance to that plane by its x direction would be 0 / 0, a NaN.
        LookFrom(Core::Vector3(x, 0, -5), Core::Vector3(x, 0, 5));
        Steps(1);
        for (float c : node.GetHitPoint(0).m_position) EXPECT_TRUE(std::isfinite(c)) << x;
        if (node.GetHitPoint(0).m_weight > 0) {
            EXPECT_NEAR(node.GetHitPoint(0).m_position[2], -1.0f, 1e-5f) << x;
        }
    }
}

TEST_F(VRLookatTriggerTest, AFrameCountsWhenTheNodeRenderedTheFrameBefore)
{
    Frame(); // nothing rendered before the first update
    EXPECT_EQ(node.GetCurrentValue(), 0.0f);
    EXPECT_TRUE(node.WasRendered());
    Frame();
    EXPECT_NEAR(node.GetCurrentValue(), 1.0f / 60.0f, 1e-6f);
    // Still rises, because the frame before rendered; skipping the render pass is felt only in the
    // next frame.
    Frame(false);
    EXPECT_NEAR(node.GetCurrentValue(), 2.0f / 60.0f, 1e-6f);
    EXPECT_FALSE(node.WasRendered());
    Frame(); // not rendered in the frame before: falls
    EXPECT_NEAR(node.GetCurrentValue(), 1.0f / 60.0f, 1e-6f);
    // This value rose by 0.2/60 in each of two frames, the multiplier's rate, but falls at the
    // full 1/60, so 0.4/60 drops past zero and is clamped. A fall at the multiplier's rate would
    // leave 0.2/60.
    EXPECT_NEAR(node.GetCurrentValueWithButton(), 0.0f, 1e-6f);

    // A disabled node does not render.
    node.m_enabled = 0;
    node.Render(&context, nullptr);
    node.Update(nullptr, &context, nullptr);
    EXPECT_FALSE(node.WasRendered());
}

TEST_F(VRLookatTriggerTest, RatesAndDurations)
{
    // A step adds 1/60 divided by the duration, and the value with button is further multiplied by
    // the speed: 60 steps at 0.2 give 0.2, and 300 give 1. With the duration held at 0.0001 a
    // single step would add about 167, which the clamp turns into 1.
    const struct {
        const char* what;
        float duration, durationWithButton, speed;
        int steps;
        float value, valueWithButton;
    } cases[] = {
            {"defaults of the node type", 1, 1, 0.2f, 60, 1, 0.2f},
            {"speed 0.2 takes 5 s", 1, 1, 0.2f, 300, 1, 1},
            {"durations of 2 s", 2, 2, 1, 60, 0.5f, 0.5f},
            {"zero duration counts as 0.0001", 0, 0, 1, 1, 1, 1},
            {"negative duration counts as 0.0001", -3, -3, 1, 1, 1, 1},
    };
    for (const auto& c : cases) {
        VRLookatTriggerNode trigger;
        // Evaluating loads the defaults into the envelopes, so it has to come before the SetValue
        // calls or it would overwrite them.
        trigger.EvaluateEnvelopes(&context, 0.0f, false);
        trigger.m_requiredHitDuration.SetValue(c.duration);
        trigger.m_requiredHitDurationWithButton.SetValue(c.durationWithButton);
        trigger.m_lookatSpeedMultiplier.SetValue(c.speed);
        for (int i = 0; i < c.steps; ++i) {
            trigger.SetRendered(true);
            trigger.EvaluateTrigger(&context, nullptr);
        }
        EXPECT_NEAR(trigger.GetCurrentValue(), c.value, 1e-4f) << c.what;
        EXPECT_NEAR(trigger.GetCurrentValueWithButton(), c.valueWithButton, 1e-4f) << c.what;
    }

    // A zero duration falls to 0 within one frame as well.
    node.m_requiredHitDuration.SetValue(0.0f);
    Steps(1);
    EXPECT_EQ(node.GetCurrentValue(), 1.0f);
    LookFrom(Core::Vector3(0, 0, -5), Core::Vector3(0, 5, -5));
    Steps(1);
    EXPECT_EQ(node.GetCurrentValue(), 0.0f);

    // The running value is kept in the envelope's default value, so a reset has to clear that as
    // well as the evaluated value; both are checked.
    node.m_currentValueWithButton.SetDefaultValue(0.5f);
    node.ResetValues();
    EXPECT_EQ(node.GetCurrentValueWithButton(), 0.0f);
    EXPECT_EQ(node.m_currentValueWithButton.GetValue(), 0.0f);
}

TEST_F(VRLookatTriggerTest, AWorldMatrixWithoutInverseGivesNoHit)
{
    // The thin cube shows that a small determinant is not taken for a missing inverse. NaN needs
    // its own row because comparing it with zero is false, so a plain test for zero would let it
    // through.
    const struct {
        const char* what;
        Core::Matrix44 world;
        bool hit;
    } cases[] = {
            {"thin but whole", VRScale(0.001f, 1, 1), true}, {"flat in x", VRScale(0, 1, 1), false},
            {"all zero", VRScale(0, 0, 0), false},           {"not finite", VRScale(NAN, 1, 1), false},
            {"infinite", VRScale(INFINITY, 1, 1), false},
    };
    Core::Ref<VRHeadsetDouble> held(new VRHeadsetDouble);
    VRHeadsetDouble& headset = *held;
    headset.SetPresent(true);
    headset.Record(0).m_active = 1; // a controller inside the cube
    for (const auto& c : cases) {
        // Each matrix is tried with the gaze and with a controller, since both kinds of ray depend
        // on the inverse.
        for (const Core::BaseHMD* device :
             {static_cast<const Core::BaseHMD*>(nullptr), static_cast<const Core::BaseHMD*>(&headset)}) {
            VRLookatTriggerNode trigger;
            trigger.EvaluateEnvelopes(&context, 0.0f, false);
            trigger.m_worldMatrix = c.world;
            trigger.SetRendered(true);
            trigger.EvaluateTrigger(&context, device);
            // A controller hit adds the same 1/60 as a gaze hit; the value without button does not
            // wait for the trigger to be pulled.
            const float expected = c.hit ? 1.0f / 60.0f : 0.0f;
            EXPECT_NEAR(trigger.GetCurrentValue(), expected, 1e-6f) << c.what << (device ? " controller" : " gaze");
            // A refused matrix must not leave a NaN or an infinity behind in any slot.
            for (int32_t slot = 0; slot < VRLookatTriggerNode::kHitPointCount; ++slot)
                EXPECT_TRUE(std::isfinite(trigger.GetHitPoint(slot).m_position[0])) << c.what;
        }
    }
}

TEST_F(VRLookatTriggerTest, ControllerRaysAndTheTrigger)
{
    // The gaze looks away; only the controller can hit.
    LookFrom(Core::Vector3(0, 0, -5), Core::Vector3(0, 5, -5));
    // Controllers point along their own +z. In the products the rotation comes first, so the
    // translation stays in world axes: the half turn about y points along -z from (0.5, 0, 0.5),
    // inside the cube. The quarter turn points along x from y = 1.1, so that ray passes above the
    // top face at 1, and being within 0.1 of the cube is what counts as the hit.
    const struct {
        const char* what;
        Core::Matrix44 pose;
        float trigger;
        bool hit;
        float hitZ;       // hit point 1's local z
        float withButton; // after 30 steps from 0.5
    } cases[] = {
            {"pointing at it, trigger up", VRTranslation(0, 0, -3), 0.1f, true, -1, 0},
            {"pointing at it, trigger down", VRTranslation(0, 0, -3), 0.5f, true, -1, 1},
            {"inside it, pointing away", VRRotation({0, 1, 0, 0}) * VRTranslation(0.5f, 0, 0.5f), 0.5f, true, 0.5f, 1},
            {"touching it from outside", VRRotation({0, 0.7071068f, 0, 0.7071068f}) * VRTranslation(0, 1.1f, 0), 0.5f,
             true, 0, 1},
            {"beside it, pointing away", VRTranslation(3, 0, -3), 0.5f, false, 0, 0},
    };
    for (const auto& c : cases) {
        Core::Ref<VRHeadsetDouble> held(new VRHeadsetDouble);
        VRHeadsetDouble& headset = *held;
        headset.Record(0).m_pose = c.pose;
        headset.Record(0).m_active = 1;
        headset.Record(0).m_indexTrigger = c.trigger;
        VRLookatTriggerNode trigger;
        trigger.EvaluateEnvelopes(&context, 0.0f, false);
        // Starting halfway lets 30 steps of 1/60 reach either end: 1 with the trigger down, 0 with
        // it up. The rise is at full rate; the default multiplier of 0.2 would only reach 0.6.
        trigger.m_currentValueWithButton.SetDefaultValue(0.5f);
        for (int i = 0; i < 30; ++i) {
            trigger.SetRendered(true);
            trigger.EvaluateTrigger(&context, &headset);
        }
        EXPECT_NEAR(trigger.GetCurrentValue(), c.hit ? 0.5f : 0.0f, 1e-5f) << c.what;
        EXPECT_NEAR(trigger.GetCurrentValueWithButton(), c.withButton, 1e-5f) << c.what;
        // Slot 0 belongs to the gaze, and controller id 0 reports in slot 1.
        EXPECT_EQ(trigger.GetHitPoint(1).m_weight, c.hit ? 1.0f : 0.0f) << c.what;
        EXPECT_EQ(trigger.GetHitPoint(0).m_weight, 0.0f) << c.what; // the gaze is skipped
        if (c.hit) {
            EXPECT_NEAR(trigger.GetHitPoint(1).m_position[2], c.hitZ, 1e-5f) << c.what;
        }
    }
}

TEST_F(VRLookatTriggerTest, ActiveControllersTakeOverFromTheGaze)
{
    Core::Ref<VRHeadsetDouble> held(new VRHeadsetDouble);
    VRHeadsetDouble& headset = *held;
    // The fixture's gaze does point at the cube, so a value of 0 proves that one active record,
    // even one that hits nothing, is enough to switch the gaze off.
    headset.Record(5).m_active = 1; // a tracker far away
    headset.Record(5).m_pose = VRTranslation(100, 0, 0);
    Steps(30, &headset);
    EXPECT_EQ(node.GetCurrentValue(), 0.0f); // the gaze is not looked at
    EXPECT_EQ(node.GetCurrentValueWithButton(), 0.0f);

    // Not checking controllers: the gaze again, at the multiplier's rate.
    node.m_checkControllers = 0;
    node.m_lookatSpeedMultiplier.SetValue(0.5f);
    Steps(30, &headset);
    EXPECT_NEAR(node.GetCurrentValue(), 0.5f, 1e-5f);
    // 30 steps of 1/60 at a multiplier of 0.5.
    EXPECT_NEAR(node.GetCurrentValueWithButton(), 0.25f, 1e-5f);

    // Ids 8 and above are not controllers for this purpose.
    VRLookatTriggerNode other;
    other.EvaluateEnvelopes(&context, 0.0f, false);
    // Id 5 has to be switched off first, or it would still suppress the gaze and hide what id 9
    // does.
    headset.Record(5).m_active = 0;
    headset.Record(9).m_active = 1;
    other.m_lookatSpeedMultiplier.SetValue(0.5f);
    other.SetRendered(true);
    other.EvaluateTrigger(&context, &headset);
    EXPECT_EQ(other.GetHitPoint(0).m_weight, 1.0f);
}

TEST_F(VRLookatTriggerTest, StereoGazeAndTheHeadsetButton)
{
    // Eye 0 looks away, eye 1 at the cube.
    Fwd::MultiViewState& views = context.m_sourceViewState;
    views.m_viewCount = 2;
    views.m_viewTransforms[0].SetLookAt(Core::Vector3(-0.1f, 5, -5), Core::Vector3(-0.1f, 0, -5),
                                        Core::Vector3(0, 0, 1));
    // The eye's x of 0.1 marks its hits: the same x in the hit point shows that the ray came from
    // this eye.
    views.m_viewTransforms[1].SetLookAt(Core::Vector3(0.1f, 0, 0), Core::Vector3(0.1f, 0, -5), Core::Vector3(0, 1, 0));
    // The single view's camera looks away: only the eyes count.
    LookFrom(Core::Vector3(0, 0, -5), Core::Vector3(0, 5, -5));
    node.m_lookatSpeedMultiplier.SetValue(0.25f);

    // Without the button the value is 30/60 * 0.25 = 0.125, and a button bit counts only while the
    // headset is present. Held select gives 1, more than the 0.5 that 30 steps at full rate would
    // add, so it does more than lift the multiplier.
    const struct {
        const char* what;
        bool present;
        uint32_t buttons;
        float withButton; // after 30 steps
    } cases[] = {
            {"no headset present", false, 1, 0.125f},
            {"present, no button", true, 0, 0.125f},
            {"present, select held", true, 1, 1.0f},
    };
    for (const auto& c : cases) {
        Core::Ref<VRHeadsetDouble> held(new VRHeadsetDouble);
        VRHeadsetDouble& headset = *held;
        // No record is made active here, so the gaze stays in use and the headset supplies nothing
        // but its button.
        headset.SetPresent(c.present, c.buttons);
        VRLookatTriggerNode trigger;
        trigger.EvaluateEnvelopes(&context, 0.0f, false);
        trigger.m_lookatSpeedMultiplier.SetValue(0.25f);
        for (int i = 0; i < 30; ++i) {
            trigger.SetRendered(true);
            trigger.EvaluateTrigger(&context, &headset);
        }
        // The same in every row: neither the multiplier nor the button touches the value without
        // button.
        EXPECT_NEAR(trigger.GetCurrentValue(), 0.5f, 1e-5f) << c.what;
        EXPECT_NEAR(trigger.GetCurrentValueWithButton(), c.withButton, 1e-5f) << c.what;
        EXPECT_NEAR(trigger.GetHitPoint(0).m_position[0], 0.1f, 1e-5f) << c.what;
    }
}

} // namespace
