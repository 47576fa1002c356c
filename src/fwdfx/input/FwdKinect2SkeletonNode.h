#pragma once
// "Kinect2 Skeleton": the node type of the run-time node that drives a rig
// from a body tracked by a second-generation Kinect. It owns one render-side
// skeleton node and pushes the body choice, the bind-pose and derived-
// rotation flags, the input scale and the smoothing into it.

#include "fwd/input/Kinect2SkeletonNode.h"
#include "fwdfx/base/FwdBaseNode.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Tessarine::FwdFX {

class FwdKinect2SkeletonNode : public FwdBaseNode {
public:
    FwdKinect2SkeletonNode();
    ~FwdKinect2SkeletonNode() override;

    void ApplyProperties(FXBase::RuntimeNode* target) override;
    bool DescribeProperty(FXBase::PropertyRequest& request) override;
    // "Set Initial Pose".
    void ListActions(std::vector<FXBase::NodeAction>& actions) override;
    // "Set Initial Pose" captures the rig's pose again on the next applied
    // frame.
    void RunAction(const std::string& name, void* ownerWindow) override;
    const char* GetTypeName() const override { return "Kinect2 Mocap Skeleton"; }
    // A render device, the manager's device 0 and a valid selected body.
    bool IsSourceAvailable();

    Fwd::Kinect2SkeletonNode& GetSkeletonNode() { return m_node; }

private:
    Fwd::Kinect2SkeletonNode m_node;
    int32_t m_useActiveSkeleton = 1;
};

} // namespace Tessarine::FwdFX
