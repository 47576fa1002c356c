#include "BuiltInNodeSupport.h"
#include "fxbase/application/BaseInputEvent.h"
#include "fxbase/application/UpdateContext.h"
#include "fxbase/effect/AccelerometerNode.h"
#include "fxbase/effect/InputSensorModifierNode.h"
#include "fxbase/effect/KeyboardState.h"
#include "fxbase/effect/MousePickerNode.h"
#include "fxbase/effect/RuntimeNodeBinding.h"
#include "fxbase/effect/SensorEvents.h"
#include "fxbase/effect/SplineFollowerNode.h"
#include "scenegraph/devices/AccelerometerNode.h"

using namespace BuiltInTest;

namespace {

bool g_altHeld = false;

class DocMousePickerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_altHeld = false;
        KeyboardState::SetAltQuery([] { return g_altHeld; });
        picker->Activate();
    }
    void TearDown() override { KeyboardState::SetAltQuery(nullptr); }

    void Click(float x, float y, bool left, bool right = false)
    {
        MouseEvent event;
        event.m_x = x;
        event.m_y = y;
        event.m_leftButton = left;
        event.m_rightButton = right;
        picker->OnEvent(event);
        m_handled = event.m_value != 0;
    }

    Held<MousePickerNode> picker;
    bool m_handled = false;
};

} // namespace

TEST_F(DocMousePickerTest, LeftClickMovesThePickPosition)
{
    Click(0.25f, -0.5f, true);
    EXPECT_EQ(picker->GetRuntime().m_newMousePosition, 1);
    EXPECT_FLOAT_EQ(picker->GetRuntime().m_mouse[0], 0.25f);
    EXPECT_FLOAT_EQ(picker->GetRuntime().m_mouse[1], -0.5f);
    EXPECT_TRUE(m_handled);
    EXPECT_FLOAT_EQ(picker->GetRuntime().m_leftButton.GetDefaultValue(), 1.0f);
}

TEST_F(DocMousePickerTest, AltOrSwitchedOffLeavesThePositionButButtonsFollow)
{
    g_altHeld = true;
    Click(0.25f, 0.5f, true, true);
    EXPECT_EQ(picker->GetRuntime().m_newMousePosition, 0);
    EXPECT_FALSE(m_handled);
    EXPECT_FLOAT_EQ(picker->GetRuntime().m_leftButton.GetDefaultValue(), 1.0f);
    EXPECT_FLOAT_EQ(picker->GetRuntime().m_rightButton.GetDefaultValue(), 1.0f);

    g_altHeld = false;
    Set(*picker, "Active - Responding To Mouse", "0");
    Click(0.25f, 0.5f, true);
    EXPECT_EQ(picker->GetRuntime().m_newMousePosition, 0);
    Click(0.25f, 0.5f, false);
    EXPECT_FLOAT_EQ(picker->GetRuntime().m_leftButton.GetDefaultValue(), 0.0f);

    // A press of a pointer device is taken whatever the switches say.
    PointerEvent press;
    press.m_pressed = true;
    press.m_x = -0.75f;
    picker->OnEvent(press);
    EXPECT_EQ(picker->GetRuntime().m_newMousePosition, 1);
    EXPECT_FLOAT_EQ(picker->GetRuntime().m_mouse[0], -0.75f);
    EXPECT_EQ(press.m_value, 1);
}

TEST_F(DocMousePickerTest, PushesIntoItsOwnNodeWhenGivenAnotherKind)
{
    Set(*picker, "Position Plane", "1");
    Set(*picker, "Use Movement Direction As Rotation", "5");
    EXPECT_EQ(picker->GetRuntime().m_positionPlane, 1);
    EXPECT_EQ(picker->GetRuntime().m_useDirectionAsRotation, 1);

    Tessarine::Scenegraph::AccelerometerNode other;
    RuntimeNodeBinding otherBinding(&other);
    Set(*picker, "Position Plane", "2");
    picker->ApplyProperties(&otherBinding);
    EXPECT_EQ(picker->GetRuntime().m_positionPlane, 2);

    Tessarine::Scenegraph::MousePickerNode copy;
    RuntimeNodeBinding copyBinding(&copy);
    picker->ApplyProperties(&copyBinding);
    EXPECT_EQ(copy.m_positionPlane, 2);

    EXPECT_FALSE(Ask(*picker, PropertyRequest::REQUEST_ANIMATABLE, "Position Plane").m_animatable);
    EXPECT_EQ(Ask(*picker, PropertyRequest::REQUEST_LIST_ENTRIES, "Position Plane").m_listEntries.size(), 4u);
}

TEST(DocAccelerometerNodeTest, ReadingsReachTheRunTimeNode)
{
    Held<AccelerometerNode> accelerometer;
    AccelerometerEvent event;
    event.m_heading = 1.0f;
    event.m_pitch = 2.0f;
    event.m_bank = 3.0f;
    accelerometer->OnEvent(event);
    EXPECT_FLOAT_EQ(accelerometer->GetRuntime().m_rawAcceleration[2], 3.0f);
    EXPECT_TRUE(PropertyNames(*accelerometer).empty());
}

TEST(DocInputSensorNodeTest, ScrollKeysEaseTheOffsetTowardsItsTarget)
{
    Held<InputSensorModifierNode> sensor;
    sensor->Activate();
    for (int i = 0; i < 3; ++i) {
        KeyboardEvent key;
        key.m_keyCode = 221;
        sensor->OnEvent(key);
    }
    EXPECT_FLOAT_EQ(sensor->m_targetOffset[0], 1.5f);
    UpdateContext context;
    sensor->Update(context);
    EXPECT_FLOAT_EQ(sensor->m_smoothedOffset[0], 0.075f);
    sensor->Update(context);
    EXPECT_FLOAT_EQ(sensor->m_smoothedOffset[0], 0.075f + (1.5f - 0.075f) * 0.05f);
    EXPECT_FLOAT_EQ(sensor->GetRuntime().m_readings[3], sensor->m_smoothedOffset[0]);

    KeyboardEvent left;
    left.m_keyCode = 219;
    sensor->OnEvent(left);
    EXPECT_FLOAT_EQ(sensor->m_targetOffset[0], 1.0f);
    PointerEvent edge;
    edge.m_pressed = true;
    edge.m_x = -0.9f;
    sensor->OnEvent(edge);
    EXPECT_FLOAT_EQ(sensor->m_targetOffset[0], 0.5f);
    edge.m_x = 0.5f; // not at an edge
    sensor->OnEvent(edge);
    EXPECT_FLOAT_EQ(sensor->m_targetOffset[0], 0.5f);
}

TEST(DocInputSensorNodeTest, ReadingsAndSettingsReachTheRunTimeNode)
{
    Held<InputSensorModifierNode> sensor;
    Set(*sensor, "Sensor Channel", "5");
    Set(*sensor, "Operation", "3");
    EXPECT_EQ(sensor->GetRuntime().m_channel, 5);
    EXPECT_EQ(sensor->GetRuntime().m_operation, 3);
    WallpaperScrollEvent scroll;
    scroll.m_scrollX = 0.1f;
    scroll.m_scrollY = 0.2f;
    scroll.m_scaleX = 0.3f;
    scroll.m_scaleY = 0.4f;
    sensor->OnEvent(scroll);
    AccelerometerEvent tilt;
    tilt.m_heading = 7.0f;
    sensor->OnEvent(tilt);
    UpdateContext context;
    sensor->Update(context);
    const float* readings = sensor->GetRuntime().m_readings;
    EXPECT_FLOAT_EQ(readings[0], 7.0f);
    EXPECT_FLOAT_EQ(readings[3], 0.1f);
    EXPECT_FLOAT_EQ(readings[4], 0.2f);
    EXPECT_FLOAT_EQ(readings[6], 0.4f);
    EXPECT_EQ(Ask(*sensor, PropertyRequest::REQUEST_LIST_ENTRIES, "Sensor Channel").m_listEntries.size(), 7u);
}

// The follower pushes its settings into the run-time node; the rotation
// settings are offered only while the rotation follows the spline.
TEST(DocSplineFollowerTest, PushesSettingsAndEnablesRotationChoices)
{
    Held<SplineFollowerNode> follower;
    follower->Activate();
    const auto& runtime = follower->GetRuntime();
    EXPECT_EQ(runtime.m_rotationMask, 3);
    EXPECT_EQ(runtime.m_align, 0);

    Set(*follower, "Follower Rotation - Heading", "0");
    Set(*follower, "Follower Rotation - Pitch", "0");
    Set(*follower, "Follower Rotation - Bank", "1");
    Set(*follower, "Rotation Follows Direction", "1");
    Set(*follower, "Use Matrix Rotations", "1");
    Set(*follower, "Fix Heading Flips", "1");
    Set(*follower, "Spline Time", "2.5");
    EXPECT_EQ(runtime.m_rotationMask, 4);
    EXPECT_EQ(runtime.m_align, 1);
    EXPECT_EQ(runtime.m_matrixMode, 1);
    EXPECT_EQ(runtime.m_derivedHeading, 1);
    EXPECT_FLOAT_EQ(runtime.m_splineTime.GetDefaultValue(), 2.5f);

    struct Case {
        const char* follows;
        const char* matrix;
        bool lookAhead;
        bool bank;
    };
    for (const Case& c : {Case{"0", "0", false, false}, Case{"1", "0", true, true}, Case{"1", "1", true, false}}) {
        Set(*follower, "Rotation Follows Direction", c.follows);
        Set(*follower, "Use Matrix Rotations", c.matrix);
        EXPECT_EQ(Ask(*follower, PropertyRequest::REQUEST_ENABLED, "Rotation Look Ahead Time").m_enabled,
                  c.lookAhead);
        EXPECT_EQ(Ask(*follower, PropertyRequest::REQUEST_ENABLED, "Follower Rotation - Bank").m_enabled, c.bank);
    }
    EXPECT_EQ(Ask(*follower, PropertyRequest::REQUEST_WIDGET_KIND, "Fix Heading Flips").m_widgetKind,
              PropertyRequest::WIDGET_CHECKBOX);
}
