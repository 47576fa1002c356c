#pragma once
// Sits on a followed node (in its parent's space) and turns its heading and
// pitch toward the direction it moved.

#include "scenegraph/Node.h"
#include "scenegraph/rigs/FollowerSupport.h"

namespace Tessarine::Scenegraph {

class MotionDirectionFollowerNode : public FollowingNode {
public:
    MotionDirectionFollowerNode();
    ~MotionDirectionFollowerNode() override = default;

    int32_t GetNodeInputs(NodeInputList& out) override;
    int32_t GetEnvelopes(EnvelopeList& out) override;
    void Update(BaseNode* parent, RenderContext* context, BaseRenderManager* manager) override;
    void ProcessFrame(RenderContext* context, BaseRenderManager* manager) override;

    void Step(RenderContext* context, BaseNode* parent);

    NodeInput m_followingNode;
    Envelope m_smoothing;
    float m_lastPosition[3] = {0, 0, 0};
    // The direction of the last motion: kept while the node stands, so the
    // evaluation of the node's own channels does not turn it back.
    float m_heading = 0.0f;
    float m_pitch = 0.0f;
};

} // namespace Tessarine::Scenegraph
