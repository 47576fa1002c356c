#pragma once
// Drives a rig from a Perception Neuron skeleton: recorded (the first linked
// "Mocap Stream" in its time range and active) or live (the render device's
// Perception Neuron connection for the node's server, one of its eight
// avatars). Without either, it retries the connection every few hundred
// updates while a server is named, and "Skeleton Valid" is 0.

#include "scenegraph/devices/MocapSkeletonNode.h"
#include "scenegraph/Parameter.h"

namespace Tessarine::Scenegraph {

class MocapStreamNode;

class PerceptionNeuronSkeletonNode : public WithParameters<PerceptionNeuronSkeletonNode, MocapSkeletonNode, Node> {
public:
    static const char* const kJointNames[kNumJoints];

    PerceptionNeuronSkeletonNode();
    ~PerceptionNeuronSkeletonNode() override;

    // "Hierarchy Root", "Mocap Stream", the joints, then Node's.
    int32_t GetNodeInputs(NodeInputList& out) override;

    // Stores the server and asks the render device's manager to connect.
    void SetServer(const std::string& address, int32_t port);
    void UpdateSkeleton(RenderContext* context) override;
    // The stream in use at a scene time, or null.
    MocapStreamNode* FindActiveStream(float time) const;

    NodeInput m_mocapStream;
    Envelope m_skeletonValid;
    int32_t m_avatarIndex = 0;
    int32_t m_mirrored = 0;
};

using PerceptionNeuronSkeletonNodeParameter = Parameter<PerceptionNeuronSkeletonNode>;
inline constexpr PerceptionNeuronSkeletonNodeParameter kPerceptionNeuronSkeletonNodeParameters[] = {
        Listed<PerceptionNeuronSkeletonNode>(&PerceptionNeuronSkeletonNode::m_inputSkeletonScale),
        PerceptionNeuronSkeletonNodeParameter{&PerceptionNeuronSkeletonNode::m_skeletonValid, "Skeleton Valid", "0"},
};
constexpr const auto& ParametersOf(const PerceptionNeuronSkeletonNode*)
{
    return kPerceptionNeuronSkeletonNodeParameters;
}

} // namespace Tessarine::Scenegraph
