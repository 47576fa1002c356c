/*
 * Samples how a linked node moves and turns the direction of its latest displacement into a weight
 * for an envelope. Step, run by both Update and ProcessFrame, reads the tracked node and the
 * direction controller and leaves two positions, a direction and a speed in the members.
 * ApplyToEnvelope calls ComputeWeight, which works from those positions and that direction, so the
 * weight is only as fresh as the latest Step.
 */
#include "scenegraph/modifiers/DirectionWeightedMotionModifierNode.h"

#include "core/math/Vector3.h"
#include "scenegraph/Node.h"
#include "scenegraph/RenderContext.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>

namespace Tessarine::Scenegraph {

namespace {

// Every table listed for the checks that walk them all.
[[maybe_unused]] const bool g_directionWeightedMotionModifierNodeListed =
        ListParameterTable("DirectionWeightedMotionModifierNode", kDirectionWeightedMotionModifierNodeParameters);

} // namespace

namespace {

Core::Vector3 ToVector(const float* v) { return Core::Vector3(v[0], v[1], v[2]); }

void Store(float* to, const Core::Vector3& v)
{
    to[0] = v.x;
    to[1] = v.y;
    to[2] = v.z;
}

} // namespace

DirectionWeightedMotionModifierNode::DirectionWeightedMotionModifierNode()
    : m_trackedNode("Tracked Node", 1), m_directionController("Direction Controller", 1)
{
    NameParameters(*this, kDirectionWeightedMotionModifierNodeParameters);
    m_directionController.AddAcceptedType(Node::kTypeId);
}

int32_t DirectionWeightedMotionModifierNode::GetNodeInputs(NodeInputList& out)
{
    out.PushBack(&m_trackedNode);
    out.PushBack(&m_directionController);
    // The 2 must match the number of inputs pushed above; the base class adds its own count.
    return 2 + BaseModifierNode::GetNodeInputs(out);
}

void DirectionWeightedMotionModifierNode::Update(BaseNode* parent, RenderContext* context,
                                                 BaseRenderManager* manager)
{
    BaseModifierNode::Update(parent, context, manager);
    Step(context);
}

void DirectionWeightedMotionModifierNode::ProcessFrame(RenderContext* context, BaseRenderManager*) { Step(context); }

void DirectionWeightedMotionModifierNode::Step(const RenderContext* context)
{
    const float dt = context->m_deltaTime;
    // Share of the new sample in the speed: Smoothing 0.7 gives 0.3. The floor of 0.001 lets new
    // samples still count when Smoothing is 1 or more.
    const float s = std::clamp(1.0f - m_smoothing.GetValue(), 0.001f, 1.0f);
    // Keeps very short frames from inflating the speed: 0.01 units in 1 ms count as 0.01 / 0.002 =
    // 5, not 10.
    const float step = std::max(dt, 0.002f);
    BaseNode* tracked = m_trackedNode.GetNumLinks() > 0 ? m_trackedNode.GetNode(0) : nullptr;
    // A frame in which no time passes must not sample: previous would become equal to current and
    // the last motion would be lost.
    if (tracked && dt > 0.0f && tracked->IsInRangeAt(context->m_absoluteTime)) {
        if (tracked->IsKindOf(BaseModifierNode::kTypeId)) {
            const float v = static_cast<BaseModifierNode*>(tracked)->m_value;
            m_speed = (1.0f - s) * m_speed + s * std::fabs(v - m_currentPosition[0]) / step;
            // Copied before current is overwritten. The value sits in the X slot, so the
            // difference between the two has no Y or Z part.
            Store(m_previousPosition, ToVector(m_currentPosition));
            m_currentPosition[0] = v;
        } else {
            const Core::Matrix44& world = tracked->m_worldMatrix;
            const Core::Vector3 p(world.m[3][0], world.m[3][1], world.m[3][2]);
            const float moved = (p - ToVector(m_currentPosition)).Length();
            m_speed = (1.0f - s) * m_speed + s * std::min(moved / step, m_maxSpeed.GetValue());
            Store(m_previousPosition, ToVector(m_currentPosition));
            Store(m_currentPosition, p);
        }
    } else {
        m_speed = std::max(m_speed - m_decay.GetValue() * dt, 0.0f);
    }

    Core::Vector3 direction(0, 0, 1);
    if (m_directionController.GetNumLinks() > 0)
        if (const BaseNode* controller = m_directionController.GetNode(0)) {
            const Core::Matrix44& world = controller->m_worldMatrix;
            direction = Core::Vector3(world.m[2][0], world.m[2][1], world.m[2][2]);
            const float length = direction.Length();
            // ComputeWeight divides by the motion's length alone, so the axis must lose its scale
            // here; a zero axis stays zero.
            if (length != 0.0f)
                direction *= 1.0f / length;
        }
    Store(m_direction, direction);
}

float DirectionWeightedMotionModifierNode::ComputeWeight()
{
    const Core::Vector3 m = ToVector(m_previousPosition) - ToVector(m_currentPosition);
    const float length = m.Length();
    if (!(length > 0.0f))
        return m_lastWeight;
    // Rounding may push the cosine past 1; a cone of 0 degrees takes only
    // the exact direction.
    const double angle = std::acos(std::clamp(double(Core::Dot(ToVector(m_direction), m)) / length, -1.0, 1.0));
    const double cone = double(m_coneAngle.GetValue()) * 0.017453292519943295;
    // With a cone of 90, an angle of 45 degrees gives o = 0.5 and a weight of 0.5; past the cone o
    // stays at 1 and the weight at 0.
    const double o = cone > 0.0 ? std::clamp(angle / cone, 0.0, 1.0) : (angle > 0.0 ? 1.0 : 0.0);
    m_lastWeight = float(1.0 - o);
    return m_lastWeight;
}

void DirectionWeightedMotionModifierNode::ApplyToEnvelope(RenderContext* context, BaseNode* owner,
                                                          Envelope* envelope, float ownerTime, bool flag)
{
    EvaluateOwnEnvelopes(context, flag);
    StoreValue(m_scale.GetValue() * ComputeWeight());
    BaseModifierNode::ApplyToEnvelope(context, owner, envelope, ownerTime, flag);
}

} // namespace Tessarine::Scenegraph
