/*
 * Places the node on a followed node and derives heading and pitch from the displacement since the
 * last recorded position. Update and ProcessFrame both lead to Step, which writes the results
 * through m_channels so that later envelope evaluations restore them.
 */
#include "scenegraph/rigs/MotionDirectionFollowerNode.h"

#include "core/math/MatrixFunctions.h"
#include "scenegraph/rigs/FollowerSupport.h"
#include "scenegraph/RenderContext.h"

#include <cmath>

namespace Tessarine::Scenegraph {

namespace {

// Every table listed for the checks that walk them all.
[[maybe_unused]] const bool g_motionDirectionFollowerNodeListed =
        ListParameterTable("MotionDirectionFollowerNode", kMotionDirectionFollowerNodeParameters);

} // namespace

MotionDirectionFollowerNode::MotionDirectionFollowerNode() : m_followingNode("Following Node")
{
    NameParameters(*this, kMotionDirectionFollowerNodeParameters);
}

int32_t MotionDirectionFollowerNode::GetNodeInputs(NodeInputList& out)
{
    out.PushBack(&m_followingNode);
    return 1 + Node::GetNodeInputs(out);
}

void MotionDirectionFollowerNode::Update(BaseNode* parent, RenderContext* context, BaseRenderManager* manager)
{
    Node::Update(parent, context, manager);
    Step(context, parent);
}

void MotionDirectionFollowerNode::ProcessFrame(RenderContext* context, BaseRenderManager*) { Step(context, nullptr); }

void MotionDirectionFollowerNode::Step(RenderContext* context, BaseNode* parent)
{
    Core::Vector3 position(0, 0, 0);
    if (m_followingNode.GetNumLinks() > 0)
        if (BaseNode* followed = m_followingNode.GetNode(0)) {
            BringUpToDate(context, followed);
            position = WorldPosition(*followed);
        }
    // Only Update passes a parent; from ProcessFrame the position stays in world space.
    if (parent)
        Core::TransformCoord(position, position, Core::MatrixInverse(nullptr, parent->m_worldMatrix));

    Core::Vector3 d = position - Core::Vector3(m_lastPosition[0], m_lastPosition[1], m_lastPosition[2]);
    // The limit is on the squared length, about 0.0032 units. Smaller moves leave m_lastPosition
    // alone and so add up: at 0.002 per step the second step measures 0.004 and turns the node.
    if (d.LengthSquared() > 0.00001f) {
        m_lastPosition[0] = position.x;
        m_lastPosition[1] = position.y;
        m_lastPosition[2] = position.z;
        d *= 1.0f / d.Length();
        m_heading = std::atan2(d.x, d.z);
        // Motion along +Z gives heading 0, along +X a quarter turn, and straight up a pitch of
        // -pi/2. The clamp keeps rounding in the normalisation from handing asin a value beyond 1,
        // which would yield NaN.
        m_pitch = std::asin(std::fmax(-1.0f, std::fmin(1.0f, -d.y)));
    }
    m_channels.Set(kRotationHeading, m_heading);
    m_channels.Set(kRotationPitch, m_pitch);
    m_channels.SetPosition(position);
    EvaluateEnvelopes(context, context->m_time, false);
    SetWorldTransform(context, parent);
}

} // namespace Tessarine::Scenegraph
