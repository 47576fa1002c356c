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

#include "core/math/Matrix44.h"
#include "core/math/Quaternion.h"
#include "core/system/DynamicArray.h"
#include "core/system/SkeletonJointFilter.h"
#include "scenegraph/Envelope.h"
#include "scenegraph/Node.h"
#include "scenegraph/NodeInput.h"

#include <cstdint>
#include <memory>

namespace Tessarine::Scenegraph {

class KinectSkeletonNode : public Node {
public:
    static constexpr uint32_t kPrime = 23;
    static constexpr uint32_t kTypeId = Node::kTypeId * kPrime;
    static constexpr int32_t kNumJoints = 20;
    // The stored transform the node writes into its targets.
    static constexpr int32_t kStoredTransformId = 255;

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
    // "Hierarchy Root", the joint inputs in joint order, then Node's.
    int32_t GetNodeInputs(NodeInputList& out) override;
    // Node's, then "Input Skeleton Scale", "Smoothing", "Skeleton Valid".
    int32_t GetEnvelopes(EnvelopeList& out) override;

    void UpdateSkeleton(RenderContext* context);
    void CollectJointTargets();
    void MatchJointNames(BaseNode* node);

    NodeInput& GetJointInput(int32_t joint) { return *m_jointInputs[joint]; }
    const DynamicArray<BaseNode*>& GetJointTargets(int32_t joint) const { return m_jointTargets[joint]; }

    NodeInput m_hierarchyRoot;
    std::unique_ptr<NodeInput> m_jointInputs[kNumJoints];
    Envelope m_inputSkeletonScale;
    Envelope m_smoothing;
    Envelope m_skeletonValid;
    uint32_t m_deviceIndex = 0;
    uint32_t m_skeletonIndex = 0;
    int32_t m_useActiveSkeleton = 0;
    int32_t m_deriveRotations = 0;
    DynamicArray<BaseNode*> m_jointTargets[kNumJoints]; // not owned
    Core::Matrix44 m_jointWorld[kNumJoints];
    float m_jointPositions[kNumJoints][3] = {};
    Core::Matrix44 m_bindCorrections[kNumJoints];
    Core::Quaternion m_bindCorrectionQuats[kNumJoints];
    int32_t m_rotateBindPose = 1;
    Core::SkeletonJointFilter m_filter;

private:
    // Writes joint j's pose into one target node.
    void ApplyToTarget(Node& target, int32_t joint, const Core::Quaternion& worldOrientation, RenderContext* context);
};

} // namespace Tessarine::Scenegraph
