#pragma once
// "Kinect2 Skeleton": the node type of the run-time node that drives a rig
// from a body tracked by a second-generation Kinect. It owns one render-side
// skeleton node and pushes the body choice, the bind-pose and derived-
// rotation flags, the input scale and the smoothing into it.

#include "fwd/input/Kinect2SkeletonNode.h"
#include "fwdfx/base/FwdBaseNode.h"
#include "fwdfx/base/NodeTypeOf.h"
#include "fxbase/application/PropertyRequest.h"
#include "fxbase/effect/PropertyRows.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Tessarine::FwdFX {

// The body choice the type keeps (it also decides whether "Avatar Index" shows).
struct Kinect2SkeletonChoice {
    int32_t m_useActiveSkeleton = 1;
};

// A document-side class for answers and actions of its own, values it keeps itself, an apply step of its own.
class FwdKinect2SkeletonNode
    : public NodeTypeOf<FwdKinect2SkeletonNode, FwdBaseNode, Fwd::Kinect2SkeletonNode, Kinect2SkeletonChoice> {
public:
    using N = Scenegraph::Kinect2SkeletonNode;
    using Row = FXBase::PropertyRow<N, Kinect2SkeletonChoice>;
    static constexpr const char* kClassId = "86C74C63-8DB2-41E3-A856-90F87F47C4B5";
    static constexpr const char* kTypeName = "Kinect2 Mocap Skeleton";
    static constexpr NodeTypeNaming kNaming = NodeTypeNaming::kDocumentNode;
    static constexpr uint32_t kApplyTypeId = N::kTypeId;
    static constexpr int32_t kCheckBox = FXBase::PropertyRequest::WIDGET_CHECKBOX;
    static constexpr Row kRows[] = {
            Row{"Attributes", "Use Active Skeleton", "1"}
                    .Keeps(&Kinect2SkeletonChoice::m_useActiveSkeleton)
                    .Widget(kCheckBox),
            Row{"Attributes", "Avatar Index", "0"}.Copies(&N::m_avatarIndex),
            Row{"Attributes", "Rotate Bind Pose Joints By Facing Direction", "0"}
                    .Copies(&N::m_rotateBindPose)
                    .Widget(kCheckBox),
            Row{"Attributes", "Input Skeleton Scale", "1"}.Drives(&N::m_inputSkeletonScale),
            Row{"Attributes", "Smoothing", "0.5"}.Drives(&N::m_smoothing),
            Row{"Attributes", "Derive Rotations (Don't use Kinect SDK Rotations)", "1"}
                    .Copies(&N::m_deriveRotations)
                    .Widget(kCheckBox),
    };

    // The rows, then the body choice into the skeleton the values go to.
    void ApplyProperties(FXBase::RuntimeNode* target) override;
    bool DescribeProperty(FXBase::PropertyRequest& request) override;
    // "Set Initial Pose".
    void ListActions(std::vector<FXBase::NodeAction>& actions) override;
    // "Set Initial Pose" captures the rig's pose again on the next applied
    // frame.
    void RunAction(const std::string& name, void* ownerWindow) override;
    // A render device, the manager's device 0 and a valid selected body.
    bool IsSourceAvailable();

    Fwd::Kinect2SkeletonNode& GetSkeletonNode() { return m_node; }
};

} // namespace Tessarine::FwdFX
