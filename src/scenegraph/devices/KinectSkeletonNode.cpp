/*
 * Poses a rig from one skeleton slot of the latest first-generation Kinect frame. Update and
 * ProcessFrame both run UpdateSkeleton, which rebuilds the target lists, looks for a frame, picks
 * a slot, filters it and passes world rotations and world matrices to the base's PoseTargets. The
 * name table, the parent table and the bind corrections are indexed by the same joint number, as
 * are the filter's outputs.
 */
#include "scenegraph/devices/KinectSkeletonNode.h"

#include "core/renderer/BaseRenderDevice.h"
#include "core/system/BaseKinectHandler.h"
#include "core/system/KinectSensor.h"
#include "scenegraph/rigs/Bone.h"

#include <cstring>

namespace Tessarine::Scenegraph {

const char* const KinectSkeletonNode::kJointNames[kNumJoints] = {
    "Hips",        "Spine",         "Head",         "<head_end>",  "LeftShoulder", "LeftArm",     "LeftForeArm",
    "LeftHand",    "RightShoulder", "RightArm",     "RightForeArm", "RightHand",   "<hip_left>",  "LeftUpLeg",
    "LeftLeg",     "___LeftFoot",   "<hip_right>",  "RightUpLeg",  "RightLeg",     "___RightFoot",
};

// Each parent has a lower number than its child. Both shoulders, joints 4 and 8, hang from joint
// 2, as does joint 3; there is no separate neck joint as in the 25-joint table.
const int32_t KinectSkeletonNode::kJointParents[kNumJoints] = {-1, 0, 1, 2, 2, 4, 5, 6, 2, 8,
                                                               9, 10, 0, 12, 13, 14, 0, 16, 17, 18};

namespace {

constexpr float kKinectSkeletonPi = 3.14159265358979f;

using KinectSkeletonJoints::AxisRotation;

Core::Matrix44 KinectSkeletonBindCorrection(int32_t j)
{
    if (j >= 4 && j <= 7) return AxisRotation(0, kKinectSkeletonPi / 2) * AxisRotation(1, kKinectSkeletonPi / 2);
    if (j >= 8 && j <= 11) return AxisRotation(0, kKinectSkeletonPi / 2) * AxisRotation(1, -kKinectSkeletonPi / 2);
    // Has to precede the open range below, which would otherwise catch 15 and 19 as well. Joints 0
    // to 3 get the default matrix.
    if (j == 15 || j == 19) return AxisRotation(0, kKinectSkeletonPi / 2);
    if (j >= 12) return AxisRotation(2, kKinectSkeletonPi);
    return Core::Matrix44();
}

} // namespace

KinectSkeletonNode::KinectSkeletonNode() : KinectSkeletonBase(kJointNames, kJointParents, &KinectSkeletonBindCorrection)
{
    for (const auto& input : m_jointInputs) input->SetFlag(0);
    m_filter.Setup(kNumJoints);
}

KinectSkeletonNode::~KinectSkeletonNode() = default;

uint32_t KinectSkeletonNode::GetTypeId() const { return kTypeId; }

void KinectSkeletonNode::Update(BaseNode* parent, RenderContext* context, BaseRenderManager* manager)
{
    Node::Update(parent, context, manager);
    UpdateSkeleton(context);
}

void KinectSkeletonNode::ProcessFrame(RenderContext* context, BaseRenderManager*) { UpdateSkeleton(context); }

void KinectSkeletonNode::ReleaseFrameResources()
{
    // Passes the current smoothing to a full reset, whereas UpdateSkeleton changes just the
    // filter's smoothing field and leaves the rest of its state alone.
    m_filter.Reset(m_smoothing.GetValue(), 0.0f, 0.0f, 0.025f, 0.0f);
}

void KinectSkeletonNode::UpdateSkeleton(RenderContext* context)
{
    if (!m_active)
        return;
    // Follows the active check, so an inactive node keeps its old target lists and its last
    // "Skeleton Valid".
    CollectJointTargets();
    const float s = m_inputSkeletonScale.GetValue();

    // Stays 0 unless a frame is found and applied, so a missing device, handler, sensor or frame
    // ends in the same SetValid call.
    float valid = 0.0f;
    const Core::KinectSkeletonFrame* frame = nullptr;
    Core::BaseKinectHandler* handler = Core::BaseKinectHandler::m_instance;
    // The handler is tested before it is asked for its count, and the index is checked against
    // that count before a sensor is fetched.
    if (Core::BaseRenderDevice::m_instance && handler && m_deviceIndex < handler->GetDeviceCount())
        if (const Core::KinectSensor* sensor = handler->GetSkeleton(m_deviceIndex))
            frame = sensor->GetLatestSkeletonFrame();

    if (frame) {
        // A frame is read as eight slots, so an index of 12 is held to 7.
        uint32_t k = m_skeletonIndex > 7 ? 7 : m_skeletonIndex;
        if (m_useActiveSkeleton) {
            // Slot 0 is the fallback when no slot is tracked. It is still posed then, so "Skeleton
            // Valid" tells that a frame was applied, not that somebody was tracked.
            k = 0;
            for (uint32_t i = 0; i < 8; ++i)
                if (frame->m_skeletons[i].m_trackingState != 0) {
                    k = i;
                    break;
                }
        }
        const Core::KinectSkeleton& skeleton = frame->m_skeletons[k];
        m_filter.m_smoothing = m_smoothing.GetValue();
        m_filter.Update(skeleton.m_positions, skeleton.m_orientations);

        float P[kNumJoints][3];
        Core::Quaternion Q[kNumJoints];
        for (int32_t j = 0; j < kNumJoints; ++j) {
            const Core::SkeletonJointFilter::Output& out = m_filter.GetOutput(j);
            // Local copies, so the derived rotations and the scaling leave the filter's own output
            // untouched.
            std::memcpy(P[j], out.m_position, sizeof(P[j]));
            Q[j] = out.m_orientation;
        }

        DeriveRotations(P, Q);

        const Core::Quaternion n = KinectSkeletonJoints::UnitRotation(m_worldMatrix);
        Core::Quaternion G[kNumJoints];
        for (int32_t j = 0; j < kNumJoints; ++j) {
            for (int c = 0; c < 3; ++c)
                m_jointPositions[j][c] = s * P[j][c];
            // The scale acts on the joint position before the node's world matrix, so the node's
            // translation is not scaled: with scale 0.01 and an unrotated, unscaled node at x = 5,
            // a filtered x of 200 becomes 2 and then 7. Bind corrections are left out here and
            // reach the bones through PoseTargets.
            m_jointWorld[j] = KinectSkeletonJoints::Pose(Q[j], m_jointPositions[j]) * m_worldMatrix;
            // Carries the node's rotation without its scale, because UnitRotation normalises it;
            // bones turn by this and keep their rest positions.
            G[j] = n * Q[j];
        }
        // Joint 0 always takes its world matrix, bone or not.
        PoseTargets(
                G, m_jointWorld,
                [](const Node& node, int32_t joint) { return joint != 0 && node.IsKindOf(Bone::kPrime); }, context);
        valid = 1.0f;
    }
    SetValid(valid);
}

} // namespace Tessarine::Scenegraph
