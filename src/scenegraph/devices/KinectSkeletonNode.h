#pragma once
// Drives a character rig from a depth sensor's body tracking. Each frame it
// takes one tracked skeleton of twenty joints from the Kinect handler,
// smooths it, optionally derives the joint orientations from the bone
// directions, and writes the result into the stored transforms of the rig's
// nodes: those linked to each joint's input and every node below "Hierarchy
// Root" whose name contains the joint's name. Per joint it keeps a world
// matrix and a scaled position for the markers of the render side, and
// "Skeleton Valid" reports whether a skeleton was applied this frame.
// Without a render device, handler, sensor or current frame nothing is
// touched and "Skeleton Valid" is 0.

#include "core/system/SkeletonJointFilter.h"
#include "scenegraph/devices/KinectSkeletonBase.h"

#include <cstdint>

namespace Tessarine::Scenegraph {

class KinectSkeletonNode : public KinectSkeletonBase<20> {
public:
    static constexpr uint32_t kPrime = 23;
    static constexpr uint32_t kTypeId = Core::DerivedTypeId(Node::kTypeId, kPrime);

    // Joint names (input names and name-match texts) and parents (-1: none).
    static const char* const kJointNames[kNumJoints];
    static const int32_t kJointParents[kNumJoints];

    KinectSkeletonNode();
    ~KinectSkeletonNode() override;

    uint32_t GetTypeId() const override;
    // BaseNode's update, then UpdateSkeleton.
    void Update(BaseNode* parent, RenderContext* context, BaseRenderManager* manager) override;
    // UpdateSkeleton only.
    void ProcessFrame(RenderContext* context, BaseRenderManager* manager) override;
    // Restarts the smoothing with the current "Smoothing".
    void ReleaseFrameResources() override;

    void UpdateSkeleton(RenderContext* context);
    // Adds the node and those below it to the lists of the joints whose
    // names their names contain.
    void MatchJointNames(BaseNode* node)
    {
        KinectSkeletonJoints::MatchNames(node, kJointNames, kNumJoints, m_jointTargets);
    }

    uint32_t m_deviceIndex = 0;
    uint32_t m_skeletonIndex = 0;
    Core::Matrix44 m_jointWorld[kNumJoints];
    Core::SkeletonJointFilter m_filter;
};

} // namespace Tessarine::Scenegraph
