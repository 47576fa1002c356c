#pragma once
// What the follower nodes share: sampling a followed node at the current
// time, its world position, and transform channels that the follower
// writes every frame and that its own evaluation must not overwrite.

#include "core/math/Vector3.h"
#include "scenegraph/Node.h"
#include "scenegraph/RenderContext.h"

namespace Tessarine::Scenegraph {

inline Core::Vector3 WorldPosition(const BaseNode& node)
{
    return Core::Vector3(node.m_worldMatrix.m[3][0], node.m_worldMatrix.m[3][1], node.m_worldMatrix.m[3][2]);
}

// Brings the node's world transform up to the frame's time (only while the
// traversal has a path to sample from).
inline void BringUpToDate(RenderContext* context, BaseNode* node)
{
    if (context->m_nodePath.GetCount() > 0)
        BaseNode::EvaluateNodeAtTime(context, context->m_nodePath[0], context->m_time, node);
}

// Channels written by the follower: Set writes the current value and
// remembers it, Restore writes the remembered values again after the
// node's envelopes were evaluated.
class FollowerChannels {
public:
    explicit FollowerChannels(Node& node) : m_node(node) {}

    void Set(int32_t channel, float value)
    {
        m_node.m_transformEnvelopes[channel].SetValue(value);
        m_values[channel] = value;
        m_written[channel] = true;
    }
    void SetPosition(const Core::Vector3& p)
    {
        Set(Node::kPositionX, p.x);
        Set(Node::kPositionY, p.y);
        Set(Node::kPositionZ, p.z);
    }
    void Restore()
    {
        for (int32_t c = 0; c < Node::kNumChannels; ++c)
            if (m_written[c])
                m_node.m_transformEnvelopes[c].SetValue(m_values[c]);
    }
    // Forgets what was written: Restore does nothing until the next Set.
    void Clear()
    {
        for (bool& written : m_written)
            written = false;
    }

private:
    Node& m_node;
    float m_values[Node::kNumChannels] = {};
    bool m_written[Node::kNumChannels] = {};
};

// A node whose step writes some of its own transform channels: every later
// evaluation of its envelopes in the frame (the render pass's, a node that
// brings it up to date) keeps what the step wrote, so its children stand
// where it stands.
class FollowingNode : public Node {
public:
    // Node's, then the channels the last step wrote.
    void EvaluateEnvelopes(RenderContext* context, float time, bool flag) override
    {
        Node::EvaluateEnvelopes(context, time, flag);
        m_channels.Restore();
    }

protected:
    FollowerChannels m_channels{*this};
};

} // namespace Tessarine::Scenegraph
