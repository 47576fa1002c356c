#pragma once
// Drives a rig from the single skeleton of an Enliven stream: the render
// device's Enliven connection for the node's server. Without it, it retries
// the connection every few hundred updates while a server is named.

#include "scenegraph/devices/MocapSkeletonNode.h"
#include "scenegraph/Parameter.h"

namespace Tessarine::Scenegraph {

class EnlivenSkeletonNode : public WithParameters<EnlivenSkeletonNode, MocapSkeletonNode, Node> {
public:
    static const char* const kJointNames[kNumJoints];

    EnlivenSkeletonNode();
    ~EnlivenSkeletonNode() override;

    // "Hierarchy Root", the joints, then Node's.
    int32_t GetNodeInputs(NodeInputList& out) override;

    void SetServer(const std::string& address, int32_t port);
    void UpdateSkeleton(RenderContext* context) override;
};

using EnlivenSkeletonNodeParameter = Parameter<EnlivenSkeletonNode>;
inline constexpr EnlivenSkeletonNodeParameter kEnlivenSkeletonNodeParameters[] = {
        Listed<EnlivenSkeletonNode>(&EnlivenSkeletonNode::m_inputSkeletonScale),
};
constexpr const auto& ParametersOf(const EnlivenSkeletonNode*) { return kEnlivenSkeletonNodeParameters; }

} // namespace Tessarine::Scenegraph
