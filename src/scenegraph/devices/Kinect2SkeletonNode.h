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

#include "core/math/Matrix44.h"
#include "core/math/Quaternion.h"
#include "core/system/DynamicArray.h"
#include "core/system/JointSmoothingFilter.h"
#include "scenegraph/Envelope.h"
#include "scenegraph/Node.h"
#include "scenegraph/NodeInput.h"

#include <cstdint>
#include <memory>

namespace Tessarine::Core {
struct Kinect2Body;
}

namespace Tessarine::Scenegraph {

class Kinect2SkeletonNode : public Node {
public:
    static constexpr uint32_t kPrime = 7919;
    static constexpr uint32_t kTypeId = Node::kTypeId * kPrime;
    static constexpr int32_t kNumJoints = 25;
    static constexpr int32_t kNumBodies = 6;
    static constexpr int32_t kStoredTransformId = 255;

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
    // "Hierarchy Root", the 25 joint inputs, then Node's.
    int32_t GetNodeInputs(NodeInputList& out) override;
    // Node's, then "Input Skeleton Scale", "Smoothing", "Skeleton Valid".
    int32_t GetEnvelopes(EnvelopeList& out) override;

    // The body to apply: null here (no handler at this level).
    virtual const Core::Kinect2Body* GetBody();
    // The body slot to read from a handler's six: with the active flag the
    // first valid one, else body 0; otherwise the avatar index within 0..5.
    int32_t SelectBody(const Core::Kinect2Body* bodies) const;

    void BindBones();
    void ApplySkeleton(RenderContext* context);
    // Applies the body as a frame from the sensor would (after the device
    // checks of ApplySkeleton).
    void ApplyBody(const Core::Kinect2Body& body, RenderContext* context);

    NodeInput& GetJointInput(int32_t joint) { return *m_jointInputs[joint]; }
    const DynamicArray<BaseNode*>& GetBones(int32_t joint) const { return m_bones[joint]; }

    NodeInput m_hierarchyRoot;
    std::unique_ptr<NodeInput> m_jointInputs[kNumJoints];
    Envelope m_inputSkeletonScale;
    Envelope m_smoothing;
    Envelope m_skeletonValid;
    int32_t m_avatarIndex = 0;
    int32_t m_useActiveSkeleton = 0;
    int32_t m_deriveRotations = 0;
    DynamicArray<BaseNode*> m_bones[kNumJoints]; // not owned
    Core::Matrix44 m_jointMatrices[kNumJoints];
    float m_jointPositions[kNumJoints][3] = {};
    Core::Matrix44 m_bindCorrections[kNumJoints];
    Core::Quaternion m_bindQuaternions[kNumJoints];
    float m_jointValues[kNumJoints];
    Core::Matrix44 m_initialPose[kNumJoints];
    int32_t m_initialPoseCaptured = 0;
    int32_t m_rotateBindPose = 1;
    Core::JointSmoothingFilter m_filter;

private:
    void PoseBone(Node& bone, int32_t joint, const Core::Quaternion& worldRotation, RenderContext* context);
    void SetValid(float valid);
};

} // namespace Tessarine::Scenegraph
