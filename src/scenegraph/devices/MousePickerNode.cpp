/*
 * Turns a fresh mouse position into a ray, meets it with the chosen plane in the parent's space
 * and stores the hit as defaults of the position envelopes. The step from one hit to the next
 * feeds a smoothed direction, which can set the rotation, and a speed that fades over time. Update
 * drives both private helpers in that order. When a pick misses, the last hit stays, so the node
 * keeps its place and the step is zero.
 */
#include "scenegraph/devices/MousePickerNode.h"

#include "core/math/MatrixFunctions.h"
#include "scenegraph/cameras/BaseCameraNode.h"
#include "scenegraph/RenderContext.h"

#include <algorithm>
#include <cmath>

namespace Tessarine::Scenegraph {

namespace {

// Every table listed for the checks that walk them all.
[[maybe_unused]] const bool g_mousePickerNodeListed = ListParameterTable("MousePickerNode", kMousePickerNodeParameters);

} // namespace

namespace {

constexpr float kRayLength = 1000.0f;
constexpr float kMaximumSpeed = 0.1f;
constexpr float kMaximumSmoothing = 0.99999f;
constexpr float kMinimumDirection = 0.00001f;

float Component(const Core::Vector3& v, int32_t axis) { return axis == 0 ? v.x : axis == 1 ? v.y : v.z; }

} // namespace

MousePickerNode::MousePickerNode() { NameParameters(*this, kMousePickerNodeParameters); }

MousePickerNode::~MousePickerNode() = default;

bool MousePickerNode::GetValueOutput(float& value) const
{
    value = m_speedOutput;
    return true;
}

void MousePickerNode::SetButtons(bool left, bool right)
{
    m_leftButton.SetDefault(left ? 1.0f : 0.0f);
    m_rightButton.SetDefault(right ? 1.0f : 0.0f);
}

// Builds the ray in view space, where a mouse value divided by the projection's scale is the
// offset at depth 1: mouse 0.5 with scale 2 gives x = 0.25. The inverse of parent world x view
// then carries the points into the parent's space, where the position envelopes apply.
bool MousePickerNode::PickPoint(const BaseNode* parent, const RenderContext* context, Core::Vector3& out)
{
    const float sx = context->m_projection.m[0][0];
    const float sy = context->m_projection.m[1][1];
    if (sx == 0.0f || sy == 0.0f)
        return false; // no usable projection: no ray
    const float x = m_mouse[0] / sx;
    const float y = m_mouse[1] / sy;
    Core::Vector3 origin(0, 0, 0), direction(x, y, 1.0f);
    if (context->m_camera && context->m_camera->IsOrthographic()) {
        origin = Core::Vector3(x, y, 0);
        direction = Core::Vector3(0, 0, 1);
    } else {
        direction.Normalise();
    }
    const Core::Matrix44 toView = parent ? parent->m_worldMatrix * context->m_view : context->m_view;
    const Core::Matrix44 toParent = Core::MatrixInverse(nullptr, toView);

    const float offset = m_planeOffset.GetValue();
    if (m_positionPlane == kCameraViewPlane) {
        const float dz = std::fabs(direction.z);
        if (dz == 0.0f)
            return false;
        // Dividing by the direction's z makes the offset a depth, not a length along the ray: with
        // z = 0.5 and offset 3 the ray is followed for 6 units and ends at view depth 3.
        Core::TransformCoord(out, origin + direction * (offset / dz), toParent);
        return true;
    }
    if (m_positionPlane < kLocalXPlane || m_positionPlane > kLocalZPlane)
        return false;
    Core::Vector3 a, b;
    Core::TransformCoord(a, origin, toParent);
    // Only this finite stretch of the ray is tested, so a plane farther along it counts as a miss.
    Core::TransformCoord(b, origin + direction * kRayLength, toParent);
    const float da = Component(a, m_positionPlane) - offset;
    const float db = Component(b, m_positionPlane) - offset;
    // Equal distances mean a ray parallel to the plane and would divide by zero below; equal signs
    // mean both ends lie on one side. With da = 2 and db = -6 the crossing lies at 2 / 8 = 0.25 of
    // the stretch.
    if (da == db || (da > 0.0f && db > 0.0f) || (da < 0.0f && db < 0.0f))
        return false;
    out = a + (b - a) * (da / (da - db));
    return true;
}

// Angles that a plane does not use are written as zero, so the local planes set bank alone and the
// camera plane heading and pitch. With the option off, the three rotation defaults go to zero.
void MousePickerNode::SetRotationFromDirection()
{
    Core::Vector3 d(m_smoothedDirection[0], m_smoothedDirection[1], m_smoothedDirection[2]);
    d.Normalise();
    float heading = 0.0f, pitch = 0.0f, bank = 0.0f;
    if (m_useDirectionAsRotation) {
        switch (m_positionPlane) {
        case kLocalXPlane: bank = std::atan2(d.y, d.z); break;
        case kLocalYPlane: bank = std::atan2(d.x, d.z); break;
        case kLocalZPlane: bank = std::atan2(-d.x, d.y); break;
        case kCameraViewPlane:
            heading = std::atan2(d.x, d.z);
            // Rounding can leave a unit vector's component slightly outside -1 to 1, where asin
            // gives NaN.
            pitch = std::asin(std::clamp(d.y, -1.0f, 1.0f));
            break;
        default: break;
        }
    }
    m_transformEnvelopes[kRotationHeading].SetDefault(heading);
    m_transformEnvelopes[kRotationPitch].SetDefault(pitch);
    m_transformEnvelopes[kRotationBank].SetDefault(bank);
}

void MousePickerNode::Update(BaseNode* parent, RenderContext* context, BaseRenderManager* manager)
{
    BaseNode::Update(parent, context, manager);

    m_speedOutput = std::max(m_speedOutput - context->m_deltaTime, 0.0f);
    const Core::Vector3 before(m_hitPoint[0], m_hitPoint[1], m_hitPoint[2]);
    if (m_newMousePosition) {
        Core::Vector3 hit;
        if (PickPoint(parent, context, hit)) {
            const float values[3] = {hit.x, hit.y, hit.z};
            for (int i = 0; i < 3; ++i) {
                m_hitPoint[i] = values[i];
                m_transformEnvelopes[kPositionX + i].SetDefault(values[i]);
            }
        }
        // Lowered after a miss too: the same position is not tried again until the owner raises
        // the flag.
        m_newMousePosition = 0;
    }

    // The fifth root spreads out the high settings: 0.5 becomes about 0.87. The cap below 1 lets a
    // little of each new step in, or the direction could never change.
    const float s = std::clamp(std::pow(std::max(m_directionSmoothing.GetValue(), 0.0f), 0.2f), 0.0f,
                               kMaximumSmoothing);
    float lengthSquared = 0.0f;
    for (int i = 0; i < 3; ++i) {
        // Runs without a new hit as well; the step is then zero and direction and speed fade.
        m_delta[i] = m_hitPoint[i] - Component(before, i);
        m_smoothedDirection[i] = (1.0f - s) * m_delta[i] + s * m_smoothedDirection[i];
        lengthSquared += m_smoothedDirection[i] * m_smoothedDirection[i];
    }
    const float moved = std::sqrt(m_delta[0] * m_delta[0] + m_delta[1] * m_delta[1] + m_delta[2] * m_delta[2]);
    m_speed = std::min(moved, kMaximumSpeed);
    m_speedOutput = 0.3f * m_speed + 0.7f * m_speedOutput;

    // Compares a squared length, so the limit is a length of about 0.003. Below it the last
    // rotation is kept, as a tiny vector gives no steady angle.
    if (lengthSquared > kMinimumDirection) {
        for (int i = 0; i < 3; ++i)
            m_previousHitPoint[i] = Component(before, i);
        SetRotationFromDirection();
    }
    m_speedOutputEnvelope.SetDefault(m_speedOutput);
}

} // namespace Tessarine::Scenegraph
