// The transform gizmo: rotation helpers, the handles per manipulator mode
// and instance, and the values a mouse step gives.

#include "core/math/MatrixFunctions.h"
#include "fxbase/application/dragobject/DragObjectManager.h"
#include "fxbase/effect/GizmoMath.h"
#include "fxbase/effect/TransformGizmo.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using namespace Tessarine;
using namespace Tessarine::FXBase;
using Core::Vector3;

constexpr float kHalfPi = 1.5707963f;

// Compares by component within a tolerance, since the values come from trigonometry in floats. A
// tolerance of 0 demands exact values.
void ExpectVector(const Vector3& v, float x, float y, float z, float tolerance = 1e-5f)
{
    EXPECT_NEAR(v.x, x, tolerance);
    EXPECT_NEAR(v.y, y, tolerance);
    EXPECT_NEAR(v.z, z, tolerance);
}

TEST(GizmoMathTest, EulerFromAxisAngle)
{
    // An axis of length zero has no direction; the result must be no turn, not NaN from
    // normalising it.
    ExpectVector(EulerFromAxisAngle(0, 0, 0, 0), 0, 0, 0);
    ExpectVector(EulerFromAxisAngle(1, 0, 0, 0.3f), 0.3f, 0, 0);
    ExpectVector(EulerFromAxisAngle(0, 1, 0, 0.3f), 0, 0.3f, 0);
    ExpectVector(EulerFromAxisAngle(0, 0, 1, 0.3f), 0, 0, 0.3f);
    ExpectVector(EulerFromAxisAngle(0, 0, 1, kHalfPi), 0, 0, kHalfPi); // the singular branch
    ExpectVector(EulerFromAxisAngle(0, 0, -1, kHalfPi), 0, 0, -kHalfPi);
}

TEST(GizmoMathTest, QuaternionsAxisAngleAndAxes)
{
    const Core::Quaternion identity = QuaternionFromEuler(0, 0, 0);
    EXPECT_NEAR(identity.w, 1.0f, 1e-6f);
    // The arguments run in the order Y, Z, X: the first turns about Y, the second about Z and the
    // third about X. EulerFromAxisAngle above returns its angles in X, Y, Z order, so its
    // components cannot be passed on in sequence. A quaternion holds half the angle, so 0.5
    // appears as the sine and cosine of 0.25.
    const Core::Quaternion aboutY = QuaternionFromEuler(0.5f, 0, 0);
    EXPECT_NEAR(aboutY.y, std::sin(0.25f), 1e-6f);
    EXPECT_NEAR(aboutY.w, std::cos(0.25f), 1e-6f);
    const Core::Quaternion aboutX = QuaternionFromEuler(0, 0, 0.5f);
    EXPECT_NEAR(aboutX.x, std::sin(0.25f), 1e-6f);
    const Core::Quaternion aboutZ = QuaternionFromEuler(0, 0.5f, 0);
    EXPECT_NEAR(aboutZ.z, std::sin(0.25f), 1e-6f);
    const Core::Quaternion halfTurn = QuaternionFromEuler(3.1415927f, 0, 0); // w = 0: no division
    EXPECT_TRUE(std::isfinite(halfTurn.x) && std::isfinite(halfTurn.w));
    // The sign is left open because a quaternion and its negative describe the same rotation.
    EXPECT_NEAR(std::fabs(halfTurn.y), 1.0f, 1e-6f);

    float angle;
    Vector3 axis;
    AxisAngleFromQuaternion(aboutY, angle, axis);
    EXPECT_NEAR(angle, 0.5f, 1e-5f);
    ExpectVector(axis, 0, 1, 0, 1e-4f);
    // No turn: angle 0 and no axis, never NaN.
    AxisAngleFromQuaternion(identity, angle, axis);
    EXPECT_EQ(angle, 0.0f);
    ExpectVector(axis, 0, 0, 0, 0.0f);
    // Rounding can push w just above 1, where the arc cosine is NaN, so such a value has to count
    // as no turn.
    AxisAngleFromQuaternion(Core::Quaternion(0, 0, 0, 1.0000001f), angle, axis);
    EXPECT_EQ(angle, 0.0f);

    // The axes become the rows of the matrix: the first axis puts its 1 in row 0, the third its -1
    // in row 2. The last row stays without translation.
    const Core::Matrix44 m = RotationFromAxes(Vector3(0, 0, 1), Vector3(0, 1, 0), Vector3(-1, 0, 0));
    EXPECT_EQ(m.m[0][2], 1.0f);
    EXPECT_EQ(m.m[2][0], -1.0f);
    EXPECT_EQ(m.m[3][3], 1.0f);
    EXPECT_EQ(m.m[3][0], 0.0f);
}

TEST(GizmoMathTest, ScaleToSeventyPixels)
{
    const Core::Vector2 origin(100, 100);
    const Core::Vector2 ends[3] = {{135, 100}, {100, 90}, {100, 100}};
    // The farthest end decides: it lies 35 pixels from the origin, and 70 / 35 = 2. The shorter
    // ends grow by the same factor, which keeps their proportions.
    EXPECT_FLOAT_EQ(GizmoScale(ends, origin), 2.0f);
    const Core::Vector2 none[3] = {origin, origin, origin};
    // With all ends on the origin there is no length to divide by, so the scale falls back to 1.
    EXPECT_EQ(GizmoScale(none, origin), 1.0f);
    Core::Vector2 p(135, 100);
    // Changes the point in place: 100 + 35 * 2 = 170.
    ScaleAboutPoint(p, origin, 2.0f);
    EXPECT_FLOAT_EQ(p.x, 170.0f);
    EXPECT_FLOAT_EQ(p.y, 100.0f);
}

// Restores the process-wide settings after each test.
class TransformGizmoTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The first point is the one looked at and the second is the eye, so the camera stands at
        // z = -10 and looks along +Z.
        view.SetLookAt(Vector3(0, 0, 0), Vector3(0, 0, -10), Vector3(0, 1, 0));
        projection.SetPerspectiveFovLH(1.0f, 1.0f, 0.1f, 100.0f);
        viewport = Core::ViewportRect{0, 0, 256, 256};
    }
    void TearDown() override
    {
        // The handles and steps depend on these static members, and tests that set neither rely on
        // move mode and on this space. A value left behind would change the results of whichever
        // test runs next.
        TransformGizmo::m_manipulatorMode = TransformGizmo::kMove;
        TransformGizmo::m_transformSpace = 1;
    }

    // Starts from an empty manager on each call, so counts and indices refer to this one instance.
    // The mode and space are read during the call, so a test must set them first.
    DragObjectManager Handles(const TransformGizmo::Instance& gizmo, int32_t index = 0)
    {
        DragObjectManager manager;
        TransformGizmo::AddInstanceHandles(manager, index, gizmo, view, projection, viewport);
        return manager;
    }

    static float Length(const DragPoint& a, const DragPoint& b)
    {
        return std::hypot(float(a.m_x - b.m_x), float(a.m_y - b.m_y));
    }

    Core::Matrix44 view, projection;
    Core::ViewportRect viewport;
    TransformGizmo::Instance instance;
};

TEST_F(TransformGizmoTest, MoveHandlesPerInstance)
{
    DragObjectManager manager = Handles(instance);
    ASSERT_EQ(manager.GetNumLines(), 3);
    ASSERT_EQ(manager.GetNumDragObjects(), 3);
    const int32_t colours[3] = {0x0000FF, 0x00FF00, 0xFF0000};
    float longest = 0.0f;
    for (int32_t i = 0; i < 3; ++i) {
        const DragObject handle = manager.GetDragObject(i);
        EXPECT_EQ(handle.m_id, 1 + i);
        EXPECT_EQ(handle.m_dragKind, 1);
        EXPECT_EQ(handle.m_radius, 5);
        EXPECT_EQ(handle.m_colour, colours[i]);
        EXPECT_TRUE(handle.IsActive());
        // The Z axis runs along the line of sight and shrinks to almost nothing on screen, so it
        // is the longest of the three lines that is expected to reach 70 pixels. The tolerance
        // allows for ends rounded to whole pixels.
        longest = std::max(longest, Length(manager.GetLine(i).m_from, manager.GetLine(i).m_to));
    }
    EXPECT_NEAR(longest, 70.0f, 1.5f);
    // The origin projects to the viewport's centre; +X to the right, +Y up.
    EXPECT_EQ(manager.GetLine(0).m_from.m_x, 128);
    EXPECT_GT(manager.GetDragObject(0).m_point.m_x, 128);
    // Screen y grows downwards, so an axis pointing up ends at a smaller y.
    EXPECT_LT(manager.GetDragObject(1).m_point.m_y, 128);

    // The second instance's ids are 16 further on.
    DragObjectManager second = Handles(instance, 1);
    EXPECT_EQ(second.GetDragObject(0).m_id, 17);
}

TEST_F(TransformGizmoTest, NoHandlesBehindTheCameraOrOutsideTheViewport)
{
    instance.values[TransformGizmo::kPositionZ] = -20.0f; // behind the camera
    EXPECT_EQ(Handles(instance).GetNumDragObjects(), 0);
    // The depth seen from the camera is 0 here, and the perspective divide would divide by it, so
    // the instance must be dropped before that.
    instance.values[TransformGizmo::kPositionZ] = -10.0f; // on the camera's plane
    EXPECT_EQ(Handles(instance).GetNumDragObjects(), 0);
    instance.values[TransformGizmo::kPositionZ] = 0.0f;
    // At a distance of 10 the view reaches only about 10 * tan(0.5) = 5.5 units to the side, so
    // 100 is well outside. Z was set back first, so that x alone is the cause.
    instance.values[TransformGizmo::kPositionX] = 100.0f; // far to the right
    EXPECT_EQ(Handles(instance).GetNumDragObjects(), 0);
    // The parent matrix moves the origin as well.
    instance.values[TransformGizmo::kPositionX] = 0.0f;
    instance.parent.SetTranslation(0, 0, -30);
    EXPECT_EQ(Handles(instance).GetNumDragObjects(), 0);

    DragObjectManager manager;
    TransformGizmo::AddViewportRectangle(manager, viewport, true);
    TransformGizmo::AddViewportRectangle(manager, viewport, false);
    const DragObject rect = manager.GetDragObject(0);
    // The largest int32 keeps the rectangle's id away from the small ids of the handles. The last
    // argument shows up as the drag kind, 1 or 0.
    EXPECT_EQ(rect.m_id, 2147483647);
    EXPECT_FALSE(rect.IsActive());
    EXPECT_TRUE(rect.IsRectangle());
    EXPECT_EQ(rect.m_dragKind, 1);
    EXPECT_EQ(rect.m_rect.m_right, 256);
    EXPECT_EQ(manager.GetDragObject(1).m_dragKind, 0);
}

TEST_F(TransformGizmoTest, HandlesOfTheOtherModes)
{
    const struct {
        int32_t mode;
        int32_t lines;
        int32_t firstId;
        int32_t handles;
        int32_t kind;
    } cases[] = {{TransformGizmo::kRotate, 3 + 3 + 3 * 40, 4, 3, 2},
                 {TransformGizmo::kScale, 3, 7, 3, 3},
                 {TransformGizmo::kUniformScale, 3, 10, 1, 3}};
    // Move handles use ids 1 to 3, and these modes go on from there: rotate 4 to 6, scale 7 to 9,
    // uniform scale 10. They all fit in the 16 ids set aside for an instance, so an id tells both
    // the instance and the handle.
    for (const auto& c : cases) {
        TransformGizmo::m_manipulatorMode = c.mode;
        DragObjectManager manager = Handles(instance);
        EXPECT_EQ(manager.GetNumLines(), c.lines) << c.mode;
        ASSERT_EQ(manager.GetNumDragObjects(), c.handles) << c.mode;
        EXPECT_EQ(manager.GetDragObject(0).m_id, c.firstId) << c.mode;
        EXPECT_EQ(manager.GetDragObject(0).m_dragKind, c.kind) << c.mode;
    }
    // Scale handles are 6-pixel squares on the axis ends.
    TransformGizmo::m_manipulatorMode = TransformGizmo::kScale;
    DragObjectManager scale = Handles(instance);
    const DragObject square = scale.GetDragObject(0);
    EXPECT_TRUE(square.IsRectangle());
    EXPECT_EQ(square.m_rect.m_right - square.m_rect.m_left, 6);
    // The square is centred on the axis end, so its left side is half of 6 pixels before it.
    EXPECT_EQ(square.m_rect.m_left + 3, scale.GetLine(0).m_to.m_x);
    // Uniform scale: white lines and a handle on the origin.
    TransformGizmo::m_manipulatorMode = TransformGizmo::kUniformScale;
    DragObjectManager uniform = Handles(instance);
    EXPECT_EQ(uniform.GetLine(1).m_colour, 0xFFFFFF);
    EXPECT_EQ(uniform.GetDragObject(0).m_point.m_x, 128);
    // Rotate: the heading handle turns with the heading.
    TransformGizmo::m_manipulatorMode = TransformGizmo::kRotate;
    instance.values[TransformGizmo::kHeading] = kHalfPi; // (1,0,0) turned to (0,0,-1): toward the camera
    DragObjectManager rotate = Handles(instance);
    // A handle that points straight at the camera projects onto the origin, the viewport's centre;
    // one pixel is allowed for rounding.
    EXPECT_NEAR(rotate.GetDragObject(0).m_point.m_x, 128, 1);
}

TEST_F(TransformGizmoTest, WorldAxesOnlyInMoveModeWithWorldSpace)
{
    instance.parent.SetRotationZ(kHalfPi / 2); // parent turned 45 degrees about Z
    DragObjectManager parentAxes = Handles(instance);
    const DragPoint parentX = parentAxes.GetDragObject(0).m_point;
    // At 45 degrees a 70-pixel axis rises by about 49 pixels, so a margin of 20 tells a tilted
    // axis clearly from a level one.
    EXPECT_LT(parentX.m_y, 128 - 20); // tilted upwards
    TransformGizmo::m_transformSpace = TransformGizmo::kWorldSpace;
    DragObjectManager worldAxes = Handles(instance);
    EXPECT_EQ(worldAxes.GetDragObject(0).m_point.m_y, 128);
    // Other modes keep the parent's axes.
    TransformGizmo::m_manipulatorMode = TransformGizmo::kScale;
    DragObjectManager scale = Handles(instance);
    EXPECT_LT(scale.GetLine(0).m_to.m_y, 128 - 20);
}

// Feeds single mouse steps to Manipulate. Results go to out while values keeps the starting state,
// so successive steps do not add up. In the returned mask, bit i says that component i was
// changed: positions are 0 to 2 and scales 6 to 8.
class ManipulateTest : public TransformGizmoTest {
protected:
    uint32_t Step(int32_t mx, int32_t my, bool first, bool second)
    {
        TransformGizmo::Step step;
        step.mouseX = mx;
        step.mouseY = my;
        step.firstButton = first;
        step.secondButton = second;
        return TransformGizmo::Manipulate(step, parent, values, locked, out);
    }

    Core::Matrix44 parent;
    // The scale components differ, with X the largest, so that uniform scaling can be seen to keep
    // their proportions.
    float values[9] = {1, 2, 3, 0, 0, 0, 2, 1, 0.5f};
    bool locked[9] = {};
    float out[9] = {};
};

TEST_F(ManipulateTest, MoveAlongTheFrameAxes)
{
    EXPECT_EQ(Step(10, 20, true, false), 0b101u); // X and Z
    // A pixel moves by 0.02 units: 10 pixels give 0.2, against the X axis, and 20 pixels give 0.4
    // along Z.
    EXPECT_FLOAT_EQ(out[0], 1 - 0.1f * 2);
    EXPECT_FLOAT_EQ(out[2], 3 + 0.2f * 2);
    EXPECT_EQ(Step(10, 20, false, true), 0b010u);
    EXPECT_FLOAT_EQ(out[1], 2 + 0.4f);
    locked[1] = true; // a locked position is never moved
    EXPECT_EQ(Step(10, 20, false, true), 0u);
    // A locked component is still written, with its starting value, so out does not keep the 2.4
    // of the step before.
    EXPECT_FLOAT_EQ(out[1], 2.0f);
    EXPECT_EQ(Step(10, 20, false, false), 0u); // no button

    // World space: the frame is the world seen from the parent.
    TransformGizmo::m_transformSpace = TransformGizmo::kWorldSpace;
    parent.SetRotationY(kHalfPi);
    locked[1] = false;
    // 50 pixels make 1 unit, so x goes from 1 to 0 and z keeps its 3.
    Step(0, 50, true, false); // along the frame's Z: the parent's -X
    EXPECT_NEAR(out[0], 1 - 1.0f, 1e-5f);
    EXPECT_NEAR(out[2], 3.0f, 1e-5f);
}

TEST_F(ManipulateTest, RotateIsFiniteForAZeroStep)
{
    TransformGizmo::m_manipulatorMode = TransformGizmo::kRotate;
    // A turn by angle 0 has no defined axis, so this step must report no change and leave finite
    // numbers in out.
    EXPECT_EQ(Step(0, 0, true, false), 0u);
    for (float v : out)
        EXPECT_TRUE(std::isfinite(v));
    EXPECT_EQ(Step(0, 0, false, true), 0u);

    EXPECT_EQ(Step(10, 0, true, false), 1u << TransformGizmo::kHeading);
    // 10 pixels turn by 0.2 radians. The first button gives heading for a horizontal step and bank
    // for a vertical one; the second gives pitch for a vertical one.
    EXPECT_NEAR(out[TransformGizmo::kHeading], 0.2f, 1e-5f);
    EXPECT_EQ(Step(0, 10, false, true), 1u << TransformGizmo::kPitch);
    EXPECT_NEAR(out[TransformGizmo::kPitch], 0.2f, 1e-5f);
    EXPECT_EQ(Step(0, 10, true, false), 1u << TransformGizmo::kBank);
    EXPECT_NEAR(out[TransformGizmo::kBank], 0.2f, 1e-5f);

    // In world space under a parent turned about Y, a turn about the
    // world's X axis becomes a turn about the parent's Z.
    TransformGizmo::m_transformSpace = TransformGizmo::kWorldSpace;
    parent.SetRotationY(kHalfPi);
    Step(0, 10, false, true);
    // The size of the turn is checked but not its direction.
    EXPECT_NEAR(std::fabs(out[TransformGizmo::kBank]), 0.2f, 1e-4f);
    EXPECT_NEAR(out[TransformGizmo::kPitch], 0.0f, 1e-4f);
}

TEST_F(ManipulateTest, ScaleAndUniformScale)
{
    TransformGizmo::m_manipulatorMode = TransformGizmo::kScale;
    // -500 pixels make -10, and 2 - 10 is cut off at 0; z gets 0.5 + 0.2 = 0.7. The component that
    // was cut off still counts as changed in the mask.
    EXPECT_EQ(Step(-500, 10, true, false), (1u << 6) | (1u << 8));
    EXPECT_EQ(out[6], 0.0f); // never below 0
    EXPECT_FLOAT_EQ(out[8], 0.7f);
    Step(0, -100, false, true);
    EXPECT_EQ(out[7], 0.0f);

    TransformGizmo::m_manipulatorMode = TransformGizmo::kUniformScale;
    EXPECT_EQ(Step(50, 0, true, false), 0b111u << 6);
    // The largest component takes the step, 2 + 1 = 3, and the others follow by the same ratio of
    // 1.5: 1 becomes 1.5 and 0.5 becomes 0.75.
    EXPECT_FLOAT_EQ(out[6], 3.0f);
    EXPECT_FLOAT_EQ(out[7], 1.5f);
    EXPECT_FLOAT_EQ(out[8], 0.75f);
    EXPECT_EQ(Step(0, 50, true, false), 0u); // only the horizontal step counts
    EXPECT_EQ(Step(50, 0, false, false), 0u);
    locked[7] = true;
    // Either button works in this mode. The locked component drops out of the mask and keeps its
    // 1, while the other two are still scaled.
    EXPECT_EQ(Step(50, 0, false, true), (1u << 6) | (1u << 8));
    EXPECT_EQ(out[7], 1.0f);

    // All zero: every component grows by the step.
    values[6] = values[7] = values[8] = 0.0f;
    locked[7] = false;
    Step(50, 0, true, false);
    EXPECT_FLOAT_EQ(out[7], 1.0f);
    // Ties pick the earlier axis; Z only when strictly larger. A negative
    // component keeps its proportion but not its sign: never below 0.
    values[6] = 1.0f, values[7] = -1.0f, values[8] = 1.0f;
    Step(50, 0, true, false);
    EXPECT_FLOAT_EQ(out[6], 2.0f);
    EXPECT_FLOAT_EQ(out[7], 0.0f);
    EXPECT_FLOAT_EQ(out[8], 2.0f);
    values[6] = 1.0f, values[7] = 2.0f, values[8] = 2.0f;
    Step(50, 0, true, false);
    EXPECT_FLOAT_EQ(out[6], 1.5f); // Y dominant: 3 / 2
    EXPECT_FLOAT_EQ(out[8], 3.0f);
}

} // namespace
