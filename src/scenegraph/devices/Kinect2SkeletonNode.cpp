/*
 * Turns one sensor body into poses for the rig's bones. Update and ProcessFrame both lead to
 * ApplySkeleton, which rebuilds the target lists, checks the device and the body, and passes a
 * valid body to ApplyBody. There the joints are filtered, copied, optionally given derived
 * rotations, scaled and handed to the base's PoseTargets. The name table, the parent table and
 * BindCorrection share one joint numbering, which must also match the body's arrays.
 */
#include "scenegraph/devices/Kinect2SkeletonNode.h"

#include "core/renderer/BaseRenderDevice.h"
#include "core/system/Kinect2Body.h"
#include "core/system/Kinect2Manager.h"
#include "scenegraph/rigs/Bone.h"

#include <algorithm>
#include <cstring>

namespace Tessarine::Scenegraph {

// Matching asks whether a node's name contains the whole text, case included. A node called
// "Spine1" therefore matches "Spine", whereas "LeftFoot" does not match "___LeftFoot" and is
// driven through a link to that input.
const char* const Kinect2SkeletonNode::kJointNames[kNumJoints] = {
    "Hips",        "Spine",        "Head",         "<head_end>",      "LeftShoulder",  "LeftArm",
    "LeftForeArm", "LeftHand",     "RightShoulder", "RightArm",       "RightForeArm",  "RightHand",
    "<hip_left>",  "LeftUpLeg",    "LeftLeg",      "___LeftFoot",     "<hip_right>",   "RightUpLeg",
    "RightLeg",    "___RightFoot", "Neck",         "<hand_tip_left>", "<thumb_left>",  "<hand_tip_right>",
    "<thumb_right>",
};

// A parent may have a higher number than its child: joints 2, 4 and 8 hang from joint 20. Deriving
// rotations reads positions alone, so it does not need parents to be handled first.
const int32_t Kinect2SkeletonNode::kJointParents[kNumJoints] = {-1, 0,  20, 2,  20, 4,  5,  6,  20, 8, 9, 10, 0,
                                                                12, 13, 14, 0,  16, 17, 18, 1, 7, 7,  11, 11};

namespace {

constexpr float kPi = 3.14159265358979f;

using KinectSkeletonJoints::AxisRotation;

Core::Matrix44 BindCorrection(int32_t j)
{
    if (j >= 4 && j <= 7) return AxisRotation(1, kPi / 2) * AxisRotation(2, -kPi / 2);
    if (j >= 8 && j <= 11) return AxisRotation(1, -kPi / 2) * AxisRotation(2, kPi / 2);
    // Tested before the range below, which also contains 15 and would give it the half turn about
    // z. Joints 0 to 3 and 20 to 24 fall through to the default matrix.
    if (j == 15 || j == 19) return AxisRotation(0, kPi / 2);
    if (j >= 12 && j <= 18) return AxisRotation(2, kPi);
    return Core::Matrix44();
}

} // namespace

Kinect2SkeletonNode::Kinect2SkeletonNode() : KinectSkeletonBase(kJointNames, kJointParents, &BindCorrection)
{
    std::fill(m_jointValues, m_jointValues + kNumJoints, 0.1f);
    m_filter.Init(kNumJoints);
}

Kinect2SkeletonNode::~Kinect2SkeletonNode() = default;

uint32_t Kinect2SkeletonNode::GetTypeId() const { return kTypeId; }

void Kinect2SkeletonNode::Update(BaseNode* parent, RenderContext* context, BaseRenderManager* manager)
{
    Node::Update(parent, context, manager);
    ApplySkeleton(context);
}

void Kinect2SkeletonNode::ProcessFrame(RenderContext* context, BaseRenderManager*) { ApplySkeleton(context); }

void Kinect2SkeletonNode::ReleaseFrameResources()
{
    m_filter.SetParameters(m_smoothing.GetValue(), 0.0f, 0.0f, 0.025f, 0.0f);
}

const Core::Kinect2Body* Kinect2SkeletonNode::GetBody() { return nullptr; }

int32_t Kinect2SkeletonNode::SelectBody(const Core::Kinect2Body* bodies) const
{
    if (m_useActiveSkeleton) {
        for (int32_t b = 0; b < kNumBodies; ++b)
            if (bodies[b].m_valid) return b;
        return 0;
    }
    return std::clamp(m_avatarIndex, 0, kNumBodies - 1);
}

void Kinect2SkeletonNode::ApplySkeleton(RenderContext* context)
{
    if (!m_active) return;
    // Rebuilt on each active call, before the device checks, so the unowned target pointers follow
    // the current links and names even while no body arrives.
    CollectJointTargets();
    const Core::Kinect2Manager* manager = Core::Kinect2Manager::m_instance;
    if (!Core::BaseRenderDevice::m_instance || !manager || manager->GetDeviceCount() == 0) {
        SetValid(0.0f);
        return;
    }
    const Core::Kinect2Body* body = GetBody();
    if (!body || !body->m_valid) {
        SetValid(0.0f);
        return;
    }
    ApplyBody(*body, context);
}

void Kinect2SkeletonNode::ApplyBody(const Core::Kinect2Body& body, RenderContext* context)
{
    const float scale = m_inputSkeletonScale.GetValue();
    // Sets just the smoothing amount; going through SetParameters here would restart the filter on
    // each frame.
    m_filter.m_smoothing = m_smoothing.GetValue();
    m_filter.Update(&body.m_positions[0][0], &body.m_orientations[0][0]);

    // Taken once, before the first posing below, so it holds matrices this node has not yet
    // driven. It waits for a link on joint 0's input, since name matches do not count here, and
    // joints without a link keep the default matrix.
    if (!m_initialPoseCaptured && m_jointInputs[0]->GetNumLinks() > 0) {
        for (int32_t j = 0; j < kNumJoints; ++j)
            if (m_jointInputs[j]->GetNumLinks() > 0)
                if (const BaseNode* node = m_jointInputs[j]->GetNode(0)) m_initialPose[j] = node->m_worldMatrix;
        m_initialPoseCaptured = 1;
    }
    std::fill(m_jointValues, m_jointValues + kNumJoints, 0.1f);

    float positions[kNumJoints][3];
    Core::Quaternion rotations[kNumJoints];
    for (int32_t j = 0; j < kNumJoints; ++j) {
        // Works on copies, so derived rotations never feed back into the filter's output.
        const Core::JointTransform& filtered = m_filter.GetOutput(j);
        std::memcpy(positions[j], filtered.m_position, sizeof(positions[j]));
        rotations[j] = filtered.m_rotation;
    }

    DeriveRotations(positions, rotations);

    const Core::Quaternion nodeRotation = KinectSkeletonJoints::UnitRotation(m_worldMatrix);
    Core::Quaternion world[kNumJoints];
    for (int32_t j = 0; j < kNumJoints; ++j) {
        // Scaled after the rotations are derived, so the bone directions do not depend on the
        // scale. With the default 0.01, a filtered 150 becomes 1.5.
        for (int c = 0; c < 3; ++c) m_jointPositions[j][c] = positions[j][c] * scale;
        m_jointMatrices[j] = KinectSkeletonJoints::Pose(rotations[j], m_jointPositions[j]) * m_bindCorrections[j];
        // The node's own rotation goes into the rotations used for bones; the matrices given to
        // other targets leave it out.
        world[j] = nodeRotation * rotations[j];
    }
    PoseTargets(
            world, m_jointMatrices, [](const Node& node, int32_t) { return node.IsKindOf(Bone::kPrime); }, context);
    SetValid(1.0f);
}

} // namespace Tessarine::Scenegraph
