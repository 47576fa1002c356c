#pragma once
// Drives a character rig from one body tracked by a second-generation Kinect.
// Each frame it binds the rig's bones (those linked to each of the 25 joint
// inputs, then every node under "Hierarchy Root" whose name contains a
// joint's binding name), takes the selected body (GetBody: none at this
// level, the render side supplies the handler's), smooths it, optionally
// derives the joint rotations from the bone directions, and writes each
// joint's pose into the stored transform 255 of its bones. "Skeleton Valid"
// reports whether a body was applied this frame. Without a render device, a
// manager with a device 0 or a valid body nothing is posed and "Skeleton
// Valid" is 0; an inactive node changes nothing at all.

#include "core/system/JointSmoothingFilter.h"
#include "scenegraph/devices/KinectSkeletonBase.h"

#include <cstdint>

namespace Tessarine::Core {
struct Kinect2Body;
}

namespace Tessarine::Scenegraph {

class Kinect2SkeletonNode : public KinectSkeletonBase<25> {
public:
    static constexpr uint32_t kPrime = 7919;
    static constexpr uint32_t kTypeId = Core::DerivedTypeId(Node::kTypeId, kPrime);
    static constexpr int32_t kNumBodies = 6;

    // Binding names (also the joint inputs' names) and parents (-1: none).
    static const char* const kJointNames[kNumJoints];
    static const int32_t kJointParents[kNumJoints];

    Kinect2SkeletonNode();
    ~Kinect2SkeletonNode() override;

    uint32_t GetTypeId() const override;
    // Node's update, then ApplySkeleton.
    void Update(BaseNode* parent, RenderContext* context, BaseRenderManager* manager) override;
    void ProcessFrame(RenderContext* context, BaseRenderManager* manager) override;
    // Restarts the smoothing with the current "Smoothing".
    void ReleaseFrameResources() override;

    // The body to apply: null here (no handler at this level).
    virtual const Core::Kinect2Body* GetBody();
    // The body slot to read from a handler's six: with the active flag the
    // first valid one, else body 0; otherwise the avatar index within 0..5.
    int32_t SelectBody(const Core::Kinect2Body* bodies) const;

    // The joints' bones: CollectJointTargets.
    void BindBones() { CollectJointTargets(); }
    void ApplySkeleton(RenderContext* context);
    // Applies the body as a frame from the sensor would (after the device
    // checks of ApplySkeleton).
    void ApplyBody(const Core::Kinect2Body& body, RenderContext* context);

    int32_t m_avatarIndex = 0;
    Core::Matrix44 m_jointMatrices[kNumJoints];
    float m_jointValues[kNumJoints];
    Core::Matrix44 m_initialPose[kNumJoints];
    int32_t m_initialPoseCaptured = 0;
    Core::JointSmoothingFilter m_filter;
};

} // namespace Tessarine::Scenegraph
