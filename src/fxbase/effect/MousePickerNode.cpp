/*
 * Exposes a mouse-driven placement node to the editor and feeds it input. The constructor ties
 * property names to members, and ApplyProperties carries the values to the run-time node, two as
 * envelopes and two as plain numbers. Events take a separate path: OnEvent turns accepted mouse
 * and pointer input into a position that Pick leaves in m_runtime with a flag marking it as new.
 */
#include "fxbase/effect/MousePickerNode.h"

#include "fxbase/effect/KeyboardState.h"
#include "fxbase/effect/PropertyChoices.h"
#include "fxbase/effect/SensorEvents.h"

namespace Tessarine::FXBase {

namespace {

// The value of the chosen entry is copied unconverted into the run-time node, so renumbering an
// entry changes what stored settings select. The default "3" is Camera View Plane.
const PropertyChoice kPlanes[] = {
    {0, "Local X Plane"}, {1, "Local Y Plane"}, {2, "Local Z Plane"}, {3, "Camera View Plane"}};

} // namespace

MousePickerNode::MousePickerNode()
{
    AddIntProperty("Attributes", "Active - Responding To Mouse", "1", &m_respondingToMouse);
    AddIntProperty("Attributes", "Position Plane", "3", &m_positionPlane);
    AddFloatProperty("Attributes", "Plane Offset", "10", &m_planeOffset);
    AddFloatProperty("Attributes", "Direction Smoothing", "0.3", &m_directionSmoothing);
    AddIntProperty("Attributes", "Use Movement Direction As Rotation", "0", &m_useMovementDirection);
}

void MousePickerNode::ApplyProperties(RuntimeNode* node)
{
    Scenegraph::MousePickerNode* target = MatchingTarget(node);
    BindEnvelope("Attributes", "Plane Offset", 0, &target->m_planeOffset);
    BindEnvelope("Attributes", "Direction Smoothing", 0, &target->m_directionSmoothing);
    target->m_positionPlane = m_positionPlane;
    target->m_useDirectionAsRotation = m_useMovementDirection != 0 ? 1 : 0;
}

bool MousePickerNode::DescribeProperty(PropertyRequest& request)
{
    if (PropertyChoices::IsFor(request, "Position Plane")) {
        // The plane reaches the run-time node as a plain copy, not through an envelope, so it is
        // reported as not animatable.
        if (request.m_code == PropertyRequest::REQUEST_ANIMATABLE) {
            request.m_animatable = false;
            return true;
        }
        if (PropertyChoices::AnswerDropDown(request, kPlanes)) return true;
    }
    if ((PropertyChoices::IsFor(request, "Use Movement Direction As Rotation") ||
         PropertyChoices::IsFor(request, "Active - Responding To Mouse")) &&
        PropertyChoices::AnswerWidget(request, PropertyRequest::WIDGET_CHECKBOX))
        return true;
    return Effect::DescribeProperty(request);
}

void MousePickerNode::Pick(float x, float y)
{
    m_runtime.m_mouse[0] = x;
    m_runtime.m_mouse[1] = y;
    m_runtime.m_newMousePosition = 1;
}

void MousePickerNode::OnEvent(Event& event)
{
    Node::OnEvent(event);
    if (event.GetType() == EVENT_MOUSE) {
        auto& mouse = static_cast<MouseEvent&>(event);
        // A pick needs the left button down, an active run-time node, Alt not held and the
        // responding property switched on.
        if (mouse.m_leftButton && m_runtime.m_active && !KeyboardState::IsAltHeld() && m_respondingToMouse != 0) {
            Pick(mouse.m_x, mouse.m_y);
            if (mouse.m_reserved == 0) mouse.m_value = 1;
        }
        // Runs for every mouse event, even one that picked nothing, so releases also reach the
        // button values.
        m_runtime.SetButtons(mouse.m_leftButton, mouse.m_rightButton);
    } else if (event.GetType() == EVENT_POINTER) {
        auto& pointer = static_cast<PointerEvent&>(event);
        // A pointer event needs only to be pressed; the Alt, active and responding conditions of
        // the mouse branch do not apply.
        if (pointer.m_pressed) {
            Pick(pointer.m_x, pointer.m_y);
            if (pointer.m_parameter == 0) pointer.m_value = 1;
        }
    }
}

} // namespace Tessarine::FXBase
