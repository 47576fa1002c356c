#include "scenegraph/devices/Kinect2SkeletonNode.h"

#include "core/renderer/BaseRenderDevice.h"
#include "core/system/Kinect2Body.h"
#include "core/system/Kinect2Manager.h"
#include "scenegraph/rigs/Bone.h"
#include "scenegraph/StoredTransform.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace Tessarine::Scenegraph {

const char* const Kinect2SkeletonNode::kJointNames[kNumJoints] = {
    "Hips",        "Spine",        "Head",         "<head_end>",      "LeftShoulder",  "LeftArm",
    "LeftForeArm", "LeftHand",     "RightShoulder", "RightArm",       "RightForeArm",  "RightHand",
    "<hip_left>",  "LeftUpLeg",    "LeftLeg",      "___LeftFoot",     "<hip_right>",   "RightUpLeg",
    "RightLeg",    "___RightFoot", "Neck",         "<hand_tip_left>", "<thumb_left>",  "<hand_tip_right>",
    "<thumb_right>",
};

const int32_t Kinect2SkeletonNode::kJointParents[kNumJoints] = {-1, 0,  20, 2,  20, 4,  5,  6,  20, 8, 9, 10, 0,
                                                                12, 13, 14, 0,  16, 17, 18, 1, 7, 7,  11, 11};

namespace {

constexpr float kPi = 3.14159265358979f;

// The inverse rotation; a zero quaternion inverts to the identity.
Core::Quaternion Inverse(const Core::Quaternion& q)
{
    const float n = q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w;
    if (!(n > 0.0f)) return Core::Quaternion();
    return Core::Quaternion(-q.x / n, -q.y / n, -q.z / n, q.w / n);
}

Core::Matrix44 Rotation(int axis, float angle)
{
    Core::Matrix44 m;
    if (axis == 0)
        m.SetRotationX(angle);
    else if (axis == 1)
        m.SetRotationY(angle);
    else
        m.SetRotationZ(angle);
    return m;
}

Core::Matrix44 Pose(const Core::Quaternion& q, const float position[3])
{
    Core::Matrix44 m;
    m.SetRotationQuaternion(q);
    m.m[3][0] = position[0];
    m.m[3][1] = position[1];
    m.m[3][2] = position[2];
    return m;
}

} // namespace

Kinect2SkeletonNode::Kinect2SkeletonNode()
    : m_hierarchyRoot("Hierarchy Root")
    , m_inputSkeletonScale("Input Skeleton Scale", 0.01f)
    , m_smoothing("Smoothing", 0.0f)
    , m_skeletonValid("Skeleton Valid", 0.0f)
{
    for (int32_t j = 0; j < kNumJoints; ++j) {
        m_jointInputs[j] = std::make_unique<NodeInput>(kJointNames[j]);
        m_jointInputs[j]->AddAcceptedType(Node::kTypeId);
        m_jointValues[j] = 0.1f;
    }
    const Core::Matrix44 leftArm = Rotation(1, kPi / 2) * Rotation(2, -kPi / 2);
    const Core::Matrix44 rightArm = Rotation(1, -kPi / 2) * Rotation(2, kPi / 2);
    const Core::Matrix44 leg = Rotation(2, kPi);
    const Core::Matrix44 foot = Rotation(0, kPi / 2);
    for (int32_t j = 0; j < kNumJoints; ++j) {
        if (j >= 4 && j <= 7)
            m_bindCorrections[j] = leftArm;
        else if (j >= 8 && j <= 11)
            m_bindCorrections[j] = rightArm;
        else if (j == 15 || j == 19)
            m_bindCorrections[j] = foot;
        else if (j >= 12 && j <= 18)
            m_bindCorrections[j] = leg;
        m_bindQuaternions[j].SetFromMatrix(m_bindCorrections[j]);
    }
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

int32_t Kinect2SkeletonNode::GetNodeInputs(NodeInputList& out)
{
    out.PushBack(&m_hierarchyRoot);
    for (const auto& input : m_jointInputs) out.PushBack(input.get());
    return 1 + kNumJoints + Node::GetNodeInputs(out);
}

int32_t Kinect2SkeletonNode::GetEnvelopes(EnvelopeList& out)
{
    const int32_t count = Node::GetEnvelopes(out);
    out.PushBack(&m_inputSkeletonScale);
    out.PushBack(&m_smoothing);
    out.PushBack(&m_skeletonValid);
    return count + 3;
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

void Kinect2SkeletonNode::BindBones()
{
    for (int32_t j = 0; j < kNumJoints; ++j) {
        m_bones[j].SetCount(0);
        const NodeInput& input = *m_jointInputs[j];
        for (uint32_t l = 0; l < input.GetNumLinks(); ++l)
            if (BaseNode* node = input.GetNode(l)) m_bones[j].PushBack(node);
    }
    // Depth first under each root: a node whose name holds a binding name
    // joins that joint's bones, then its children are visited.
    DynamicArray<BaseNode*> pending;
    for (uint32_t l = m_hierarchyRoot.GetNumLinks(); l-- > 0;)
        if (BaseNode* node = m_hierarchyRoot.GetNode(l)) pending.PushBack(node);
    while (pending.GetCount() > 0) {
        BaseNode* node = pending[pending.GetCount() - 1];
        pending.SetCount(pending.GetCount() - 1);
        if (node->IsKindOf(Node::kTypeId)) {
            const std::string& name = static_cast<Node*>(node)->GetName();
            for (int32_t j = 0; j < kNumJoints; ++j)
                if (name.find(kJointNames[j]) != std::string::npos) m_bones[j].PushBack(node);
        }
        for (uint32_t c = node->GetNumChildren(); c-- > 0;)
            if (BaseNode* child = node->GetChild(c)) pending.PushBack(child);
    }
}

void Kinect2SkeletonNode::SetValid(float valid)
{
    m_skeletonValid.SetDefault(valid);
    m_skeletonValid.SetValue(valid);
}

void Kinect2SkeletonNode::ApplySkeleton(RenderContext* context)
{
    if (!m_active) return;
    BindBones();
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
    m_filter.m_smoothing = m_smoothing.GetValue();
    m_filter.Update(&body.m_positions[0][0], &body.m_orientations[0][0]);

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
        const Core::JointTransform& filtered = m_filter.GetOutput(j);
        std::memcpy(positions[j], filtered.m_position, sizeof(positions[j]));
        rotations[j] = filtered.m_rotation;
    }

    if (m_deriveRotations)
        for (int32_t j = 0; j < kNumJoints; ++j) {
            const int32_t p = kJointParents[j];
            if (p < 0) continue;
            Core::Vector3 d(positions[j][0] - positions[p][0], positions[j][1] - positions[p][1],
                            positions[j][2] - positions[p][2]);
            const float length = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
            // A bone of no length has no direction: it keeps the filtered
            // rotation rather than a look-at of nothing.
            if (!(length > 0.0f)) continue;
            d = d * (1.0f / length);
            const Core::Vector3 up = std::fabs(d.y) > 0.95f ? Core::Vector3(0, 0, 1) : Core::Vector3(0, 1, 0);
            Core::Matrix44 look, inverse;
            look.SetLookAt(d, Core::Vector3(0, 0, 0), up);
            inverse.SetInverse(look, false, nullptr);
            rotations[j].SetFromMatrix(Rotation(0, kPi / 2) * inverse);
        }

    Core::Quaternion nodeRotation;
    nodeRotation.SetFromMatrix(m_worldMatrix);
    const float n = std::sqrt(nodeRotation.x * nodeRotation.x + nodeRotation.y * nodeRotation.y +
                              nodeRotation.z * nodeRotation.z + nodeRotation.w * nodeRotation.w);
    nodeRotation = n > 0.0f ? Core::Quaternion(nodeRotation.x / n, nodeRotation.y / n, nodeRotation.z / n,
                                               nodeRotation.w / n)
                            : Core::Quaternion();

    Core::Quaternion world[kNumJoints];
    for (int32_t j = 0; j < kNumJoints; ++j) {
        for (int c = 0; c < 3; ++c) m_jointPositions[j][c] = positions[j][c] * scale;
        m_jointMatrices[j] = Pose(rotations[j], m_jointPositions[j]) * m_bindCorrections[j];
        world[j] = nodeRotation * rotations[j];
    }
    for (int32_t j = 0; j < kNumJoints; ++j)
        for (int32_t b = 0; b < m_bones[j].GetCount(); ++b) {
            BaseNode* bone = m_bones[j][b];
            if (bone && bone->IsKindOf(Node::kTypeId)) PoseBone(*static_cast<Node*>(bone), j, world[j], context);
        }
    SetValid(1.0f);
}

void Kinect2SkeletonNode::PoseBone(Node& bone, int32_t joint, const Core::Quaternion& worldRotation,
                                   RenderContext* context)
{
    BaseNode* parent = bone.GetNumParents() > 0 ? bone.GetParent(0) : nullptr;
    Core::Matrix44 local = m_jointMatrices[joint];
    if (bone.IsKindOf(Bone::kPrime)) {
        Core::Quaternion parentRotation;
        if (parent) parentRotation.SetFromMatrix(parent->m_worldMatrix);
        const Core::Quaternion bind = m_rotateBindPose ? m_bindQuaternions[joint] : Core::Quaternion();
        float rest[3];
        if (const StoredTransform* base = bone.FindStoredTransformWithIdZero())
            for (int c = 0; c < 3; ++c) rest[c] = base->m_base.m[3][c];
        else
            for (int c = 0; c < 3; ++c) rest[c] = bone.m_transformEnvelopes[Node::kPositionX + c].GetValue();
        local = Pose(Inverse(parentRotation) * worldRotation * bind, rest);
    }
    StoredTransform* stored = bone.GetStoredTransform(kStoredTransformId);
    stored->m_base = local;
    bone.SelectStoredTransform(kStoredTransformId);
    bone.m_useStoredTransforms = 1;
    bone.EvaluateHierarchy(parent, context);
}

} // namespace Tessarine::Scenegraph
