#pragma once
// Drives a rig from the single skeleton of an Enliven stream: the render
// device's Enliven connection for the node's server. Without it, it retries
// the connection every few hundred updates while a server is named.

#include "scenegraph/devices/MocapSkeletonNode.h"

namespace Tessarine::Scenegraph {

class EnlivenSkeletonNode : public MocapSkeletonNode {
public:
    static const char* const kJointNames[kNumJoints];

    EnlivenSkeletonNode();
    ~EnlivenSkeletonNode() override;

    // "Hierarchy Root", the joints, then Node's.
    int32_t GetNodeInputs(NodeInputList& out) override;
    // Node's, then the scale.
    int32_t GetEnvelopes(EnvelopeList& out) override;

    void SetServer(const std::string& address, int32_t port);
    void UpdateSkeleton(RenderContext* context) override;
};

} // namespace Tessarine::Scenegraph
