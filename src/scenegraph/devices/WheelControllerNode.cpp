/*
 * Measures in Render how far the node's world position moved since the previous Render and turns
 * that into spin and steering for the linked wheels. The last position is the state carried
 * between frames.
 */
#include "scenegraph/devices/WheelControllerNode.h"

#include "scenegraph/Node.h"

#include <cmath>

namespace Tessarine::Scenegraph {

namespace {

// Every table listed for the checks that walk them all.
[[maybe_unused]] const bool g_wheelControllerNodeListed =
        ListParameterTable("WheelControllerNode", kWheelControllerNodeParameters);

} // namespace

WheelControllerNode::WheelControllerNode()
    : m_wheels{NodeInput("Front Left"), NodeInput("Front Right"), NodeInput("Back Left"), NodeInput("Back Right")}
{
    NameParameters(*this, kWheelControllerNodeParameters);
}

int32_t WheelControllerNode::GetNodeInputs(NodeInputList& out)
{
    // Pushed in the order of the Wheel enum, which Render relies on to tell front from back.
    for (NodeInput& input : m_wheels)
        out.PushBack(&input);
    return kNumWheels + BaseNode::GetNodeInputs(out);
}

void WheelControllerNode::Render(RenderContext*, BaseRenderManager*)
{
    for (int c = 0; c < 3; ++c)
        m_currentPosition[c] = m_worldMatrix.m[3][c];
    const float dx = m_currentPosition[0] - m_lastPosition[0];
    const float dy = m_currentPosition[1] - m_lastPosition[1];
    const float dz = m_currentPosition[2] - m_lastPosition[2];
    const float d = std::sqrt(dx * dx + dy * dy + dz * dz);

    float angle = 0.0f;
    if (d > 0.0f) {
        // The sideways component counts five times.
        const float x = dx / d * 5.0f;
        const float z = dz / d;
        const float g = std::sqrt(x * x + z * z);
        // The weighting exaggerates steering: equal sideways and forward parts give atan2(5, 1),
        // about 79 degrees instead of 45, before the half turn is added. Motion along -z gives a
        // full turn, which leaves the wheel straight.
        if (g > 0.0f) // straight up or down: no steering
            angle = std::atan2(x / g, z / g) + 3.14159265f;
    }
    const float spin = m_spinRate.GetValue() * d;

    for (int32_t w = 0; w < kNumWheels; ++w) {
        if (m_wheels[w].GetNumLinks() == 0)
            continue;
        // Only the first link of each input is driven.
        BaseNode* node = m_wheels[w].GetNode(0);
        if (!node || !node->IsKindOf(Node::kTypeId))
            continue;
        Envelope* envelopes = static_cast<Node*>(node)->m_transformEnvelopes;
        Envelope& pitch = envelopes[Node::kRotationPitch];
        // Spin is added to the current pitch and so builds up over frames, while the heading below
        // is replaced.
        pitch.SetValue(pitch.GetValue() + spin);
        if (w == kFrontLeft || w == kFrontRight)
            envelopes[Node::kRotationHeading].SetValue(angle);
    }
    // Stored last, since the distance above needs the previous frame's position.
    for (int c = 0; c < 3; ++c)
        m_lastPosition[c] = m_currentPosition[c];
}

} // namespace Tessarine::Scenegraph
