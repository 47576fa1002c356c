#pragma once
// Sits on a followed node (in its parent's space) and turns its heading and
// pitch toward the direction it moved.

#include "scenegraph/Node.h"
#include "scenegraph/rigs/FollowerSupport.h"
#include "scenegraph/Parameter.h"
#include "scenegraph/NodeTypeDeclaration.h"

namespace Tessarine::Scenegraph {

class MotionDirectionFollowerNode : public WithParameters<MotionDirectionFollowerNode, FollowingNode, Node> {
public:
    MotionDirectionFollowerNode();
    ~MotionDirectionFollowerNode() override = default;

    int32_t GetNodeInputs(NodeInputList& out) override;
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

using MotionDirectionFollowerNodeParameter = Parameter<MotionDirectionFollowerNode>;
inline constexpr MotionDirectionFollowerNodeParameter kMotionDirectionFollowerNodeParameters[] = {
        MotionDirectionFollowerNodeParameter{&MotionDirectionFollowerNode::m_smoothing, "Smoothing", "0"},
};
constexpr const auto& ParametersOf(const MotionDirectionFollowerNode*)
{
    return kMotionDirectionFollowerNodeParameters;
}

// Made by the value modifiers' layer: no properties of its own; the push
// starts with the base's; no "Current Value".
struct MotionDirectionFollowerNodeType : NodeTypeDeclaration<MotionDirectionFollowerNode> {
    static constexpr NodeTypeIdentity kIdentity{"2BEBD1A9-8B65-458F-BB67-571FCF95F7B4",
                                                "Motion Direction Follower",
                                                "Motion Direction Follower",
                                                "Nodes",
                                                0x808080,
                                                "FwdMotionDirectionFollowerNode"};
    static constexpr bool kBaseStep = true;
    static constexpr bool kCurrentValue = false;
};

} // namespace Tessarine::Scenegraph
