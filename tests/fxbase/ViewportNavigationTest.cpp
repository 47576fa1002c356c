// Viewport camera navigation: the three modes' branches by keys and
// buttons, locks, limits, the wheel and the modifier keys.

#include "fxbase/application/dragobject/ViewportInput.h"
#include "fxbase/effect/ViewportNavigation.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using namespace Tessarine;
using namespace Tessarine::FXBase;
using Input = ViewportNavigation::Input;

Input Make(int32_t mx, int32_t my, bool first, bool second, bool shift, bool control, bool alt, int32_t wheel = 0)
{
    Input in;
    in.mouseX = mx;
    in.mouseY = my;
    in.firstButton = first;
    in.secondButton = second;
    in.shift = shift;
    in.control = control;
    in.alt = alt;
    in.wheel = wheel;
    return in;
}

class NavigationTest : public ::testing::Test {
protected:
    uint32_t Free(const Input& in)
    {
        return ViewportNavigation::NavigateFree(in, world, parent, 2.0f, values, locked, out);
    }
    uint32_t Orbit(const Input& in) { return ViewportNavigation::NavigateOrbit(in, world, values, locked, out); }

    Core::Matrix44 world, parent;
    float values[6] = {1, 2, 3, 0, 0, 0};
    bool locked[6] = {};
    float out[6] = {};
};

TEST_F(NavigationTest, FreeCameraBranches)
{
    // Shift + Alt + first button: pan along right and up.
    EXPECT_EQ(Free(Make(10, 20, true, false, true, false, true)), 0b011u);
    EXPECT_FLOAT_EQ(out[0], 1 + 2 * 0.1f);
    EXPECT_FLOAT_EQ(out[1], 2 - 2 * 0.2f);
    // ... second button: along the world up.
    EXPECT_EQ(Free(Make(10, 20, false, true, true, false, true)), 0b010u);
    EXPECT_FLOAT_EQ(out[1], 2 - 2 * 0.2f);
    // Control (with Alt too): dolly by the larger step.
    EXPECT_EQ(Free(Make(10, -30, false, false, false, true, true)), 0b100u);
    EXPECT_FLOAT_EQ(out[2], 3 + 2 * 2 * 0.3f);
    // Shift alone: nothing.
    EXPECT_EQ(Free(Make(10, 20, true, true, true, false, false)), 0u);
    // Alt + second button: bank by the larger step.
    EXPECT_EQ(Free(Make(10, 20, false, true, false, false, true)), 1u << 5);
    EXPECT_FLOAT_EQ(out[5], 0.25f * 0.2f);
    // Alt + first button: pitch by the vertical and heading by the
    // horizontal step.
    EXPECT_EQ(Free(Make(40, 20, true, false, false, false, true)), 0b11000u);
    EXPECT_NEAR(out[3], 0.05f, 1e-5f);
    EXPECT_NEAR(out[4], 0.1f, 1e-5f);
    // Under a bank of a quarter turn the vertical step turns the heading.
    values[5] = 1.5707964f;
    Free(Make(0, 20, true, false, false, false, true));
    EXPECT_NEAR(std::fabs(out[4]), 0.05f, 1e-4f);
    EXPECT_NEAR(out[3], 0.0f, 1e-4f);
}

TEST_F(NavigationTest, FreeCameraAxesAndWheel)
{
    // A camera turned a quarter about Y: its forward is world +X.
    world.SetRotationY(1.5707964f);
    EXPECT_EQ(Free(Make(0, -10, false, false, false, true, false)), 0b001u);
    EXPECT_NEAR(out[0], 1 + 0.4f, 1e-5f);
    // The wheel only wins when its scaled step is the larger.
    world.SetIdentity();
    Free(Make(0, 5, false, false, false, true, false, -10));
    EXPECT_NEAR(out[2], 3 - 2 * 2 * 0.1f, 1e-5f);
    Free(Make(0, 50, false, false, false, true, false, -10));
    EXPECT_NEAR(out[2], 3 - 2 * 2 * 0.5f, 1e-5f);
    // Under a parent turned about X, the world up is the parent's view of +Y.
    parent.SetRotationX(1.5707964f);
    world = parent;
    Free(Make(0, 10, false, true, true, false, true));
    EXPECT_NEAR(out[1], 2.0f, 1e-5f);
    EXPECT_NEAR(std::fabs(out[2] - 3.0f), 0.2f, 1e-5f);
}

TEST_F(NavigationTest, LocksHoldInFreeAndOrbit)
{
    locked[0] = locked[1] = locked[2] = true;
    EXPECT_EQ(Free(Make(10, 20, true, false, true, false, true)), 0u);
    EXPECT_EQ(out[0], 1.0f);
    values[5] = 10.0f; // distance
    EXPECT_EQ(Orbit(Make(10, 20, true, false, true, false, true)), 0u);
    float ortho[4] = {1, 2, 3, 1}, orthoOut[4];
    EXPECT_EQ(ViewportNavigation::NavigateOrthographic(Make(10, 20, false, false, false, false, true), world, 2.0f,
                                                       ortho, orthoOut),
              0b011u);
    EXPECT_FLOAT_EQ(orthoOut[0], 1.2f);
    EXPECT_FLOAT_EQ(orthoOut[1], 2 - 0.4f);
}

TEST_F(NavigationTest, OrbitBranchesAndDistanceLimit)
{
    values[5] = 10.0f;
    world.SetRotationX(0.5f); // flattening keeps the pan on the ground
    EXPECT_EQ(Orbit(Make(10, 0, true, false, true, false, true)), 0b001u);
    EXPECT_FLOAT_EQ(out[0], 1 + 2.0f * 0.1f);
    EXPECT_EQ(Orbit(Make(0, 10, true, false, true, false, true)), 0b100u);
    EXPECT_FLOAT_EQ(out[2], 3 - 2.0f * 0.1f);
    EXPECT_EQ(Orbit(Make(0, 10, false, true, true, false, true)), 0b010u);
    EXPECT_FLOAT_EQ(out[1], 2 + 0.2f);
    // Control needs the first button or a wheel step.
    EXPECT_EQ(Orbit(Make(0, 10, false, false, false, true, true)), 0u);
    EXPECT_EQ(Orbit(Make(0, 10, true, false, false, true, true)), 1u << 5);
    EXPECT_FLOAT_EQ(out[5], 10 + 0.1f * 6 * 0.25f);
    EXPECT_EQ(Orbit(Make(0, 0, false, false, false, true, false, -100)), 1u << 5);
    EXPECT_FLOAT_EQ(out[5], 10 + 0.3f * 6 * 0.25f);
    values[5] = 0.1f; // never below 0.05
    Orbit(Make(0, -1000, true, false, false, true, false));
    EXPECT_EQ(out[5], 0.05f);
    // Alt + first button: rotation X and Y.
    EXPECT_EQ(Orbit(Make(20, 40, true, false, false, false, true)), 0b11000u);
    EXPECT_FLOAT_EQ(out[3], -0.1f);
    EXPECT_FLOAT_EQ(out[4], -0.05f);
}

TEST_F(NavigationTest, OrthographicZoomLimit)
{
    float v[4] = {0, 0, 0, 0.01f}, o[4];
    EXPECT_EQ(ViewportNavigation::NavigateOrthographic(Make(0, -100, false, false, false, true, false), world, 2.0f, v, o),
              0b1000u);
    EXPECT_EQ(o[3], 0.001f);
    EXPECT_EQ(ViewportNavigation::NavigateOrthographic(Make(0, 0, false, false, false, true, false), world, 2.0f, v, o),
              0u);
    ViewportNavigation::NavigateOrthographic(Make(0, 0, false, false, false, true, false, 200), world, 2.0f, v, o);
    EXPECT_FLOAT_EQ(o[3], 0.01f + 0.1f * 0.2f);
    EXPECT_EQ(ViewportNavigation::NavigateOrthographic(Make(10, 10, true, true, true, false, false), world, 2.0f, v, o),
              0u);
}

TEST(NavigationInputTest, CameraPropertyNamesByKind)
{
    const auto& perspective = ViewportNavigation::GetCameraPropertyNames(1);
    EXPECT_TRUE(perspective.onRootNode);
    EXPECT_STREQ(perspective.group, "Perspective Camera");
    EXPECT_STREQ(perspective.rotation[2], "Perspective Camera Rotation Z");
    EXPECT_EQ(perspective.zoomOrDistance, nullptr);
    EXPECT_STREQ(ViewportNavigation::GetCameraPropertyNames(3).zoomOrDistance, "Front Camera Zoom");
    EXPECT_EQ(ViewportNavigation::GetCameraPropertyNames(4).rotation[0], nullptr);
    const auto& orbit = ViewportNavigation::GetCameraPropertyNames(5);
    EXPECT_STREQ(orbit.position[1], "Orbit Camera Position Y");
    EXPECT_EQ(orbit.rotation[2], nullptr);
    EXPECT_STREQ(orbit.zoomOrDistance, "Orbit Camera Distance");
    for (int32_t kind : {0, 6, -1}) {
        const auto& node = ViewportNavigation::GetCameraPropertyNames(kind);
        EXPECT_FALSE(node.onRootNode);
        EXPECT_STREQ(node.group, "Transform");
        EXPECT_STREQ(node.rotation[1], "Rotation Heading");
        EXPECT_STREQ(node.zoomGroup, "Attributes");
        EXPECT_STREQ(node.zoomOrDistance, "Distance");
    }
}

bool g_altDown = false;
bool KeyState(int32_t key) { return g_altDown && key == ViewportNavigation::kKeyLeftAlt; }

TEST(NavigationInputTest, ModifierKeysFromTheRecordAndTheKeyState)
{
    ViewportInput record(false, 0, false);
    record.SetMouseStep(3, -4);
    record.m_wheel = 120;
    record.m_firstButton = true;
    record.AddKey(ViewportNavigation::kKeyLeftShift);
    Input in = ViewportNavigation::FromViewportInput(record);
    EXPECT_EQ(in.mouseX, 3);
    EXPECT_EQ(in.mouseY, -4);
    EXPECT_EQ(in.wheel, 120);
    EXPECT_TRUE(in.firstButton);
    EXPECT_TRUE(in.shift);
    EXPECT_FALSE(in.control);
    EXPECT_FALSE(in.alt);

    ViewportNavigation::SetKeyStateFunction(&KeyState);
    g_altDown = true;
    EXPECT_TRUE(ViewportNavigation::FromViewportInput(record).alt);
    g_altDown = false;
    EXPECT_FALSE(ViewportNavigation::FromViewportInput(record).alt);
    ViewportNavigation::SetKeyStateFunction(nullptr);
}

} // namespace
