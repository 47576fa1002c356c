#include "scenegraph/devices/KinectSkeletonNode.h"

#include "core/renderer/BaseRenderDevice.h"
#include "core/system/BaseKinectHandler.h"
#include "core/system/KinectSensor.h"
#include "scenegraph/rigs/Bone.h"
#include "scenegraph/StoredTransform.h"

#include <cmath>
#include <cstring>

namespace Tessarine::Scenegraph {

const char* const KinectSkeletonNode::kJointNames[kNumJoints] = {
    "Hips",        "Spine",         "Head",         "<head_end>",  "LeftShoulder", "LeftArm",     "LeftForeArm",
    "LeftHand",    "RightShoulder", "RightArm",     "RightForeArm", "RightHand",   "<hip_left>",  "LeftUpLeg",
    "LeftLeg",     "___LeftFoot",   "<hip_right>",  "RightUpLeg",  "RightLeg",     "___RightFoot",
};

const int32_t KinectSkeletonNode::kJointParents[kNumJoints] = {-1, 0, 1, 2, 2, 4, 5, 6, 2, 8,
                                                               9, 10, 0, 12, 13, 14, 0, 16, 17, 18};

namespace {

constexpr float kPi = 3.14159265358979f;

Core::Quaternion Inverse(const Core::Quaternion& q)
{
    const float n = q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w;
    if (n == 0.0f)
        return Core::Quaternion();
    return Core::Quaternion(-q.x / n, -q.y / n, -q.z / n, q.w / n);
}

Core::Matrix44 RotationX(float angle)
{
    Core::Matrix44 m;
    m.SetRotationX(angle);
    return m;
}

Core::Matrix44 RotationY(float angle)
{
    Core::Matrix44 m;
    m.SetRotationY(angle);
    return m;
}

Core::Matrix44 RotationZ(float angle)
{
    Core::Matrix44 m;
    m.SetRotationZ(angle);
    return m;
}

// Rotation q with a translation row.
Core::Matrix44 Pose(const Core::Quaternion& q, float x, float y, float z)
{
    Core::Matrix44 m;
    m.SetRotationQuaternion(q);
    m.m[3][0] = x;
    m.m[3][1] = y;
    m.m[3][2] = z;
    return m;
}

} // namespace

KinectSkeletonNode::KinectSkeletonNode()
    : m_hierarchyRoot("Hierarchy Root")
    , m_inputSkeletonScale("Input Skeleton Scale", 0.01f)
    , m_smoothing("Smoothing", 0.0f)
    , m_skeletonValid("Skeleton Valid", 0.0f)
{
    for (int32_t j = 0; j < kNumJoints; ++j) {
        m_jointInputs[j] = std::make_unique<NodeInput>(kJointNames[j]);
        m_jointInputs[j]->AddAcceptedType(Node::kTypeId);
        m_jointInputs[j]->SetFlag(0);
    }
    m_filter.Setup(kNumJoints);

    const Core::Matrix44 leftArm = RotationX(kPi / 2) * RotationY(kPi / 2);
    const Core::Matrix44 rightArm = RotationX(kPi / 2) * RotationY(-kPi / 2);
    const Core::Matrix44 hipsAndLegs = RotationZ(kPi);
    const Core::Matrix44 foot = RotationX(kPi / 2);
    for (int32_t j = 0; j < kNumJoints; ++j) {
        if (j >= 4 && j <= 7)
            m_bindCorrections[j] = leftArm;
        else if (j >= 8 && j <= 11)
            m_bindCorrections[j] = rightArm;
        else if (j == 15 || j == 19)
            m_bindCorrections[j] = foot;
        else if (j >= 12)
            m_bindCorrections[j] = hipsAndLegs;
        m_bindCorrectionQuats[j].SetFromMatrix(m_bindCorrections[j]);
    }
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
    m_filter.Reset(m_smoothing.GetValue(), 0.0f, 0.0f, 0.025f, 0.0f);
}

int32_t KinectSkeletonNode::GetNodeInputs(NodeInputList& out)
{
    out.PushBack(&m_hierarchyRoot);
    for (const auto& input : m_jointInputs)
        out.PushBack(input.get());
    return 1 + kNumJoints + Node::GetNodeInputs(out);
}

int32_t KinectSkeletonNode::GetEnvelopes(EnvelopeList& out)
{
    const int32_t count = Node::GetEnvelopes(out);
    out.PushBack(&m_inputSkeletonScale);
    out.PushBack(&m_smoothing);
    out.PushBack(&m_skeletonValid);
    return count + 3;
}

void KinectSkeletonNode::CollectJointTargets()
{
    for (int32_t j = 0; j < kNumJoints; ++j) {
        m_jointTargets[j].SetCount(0);
        const NodeInput& input = *m_jointInputs[j];
        for (uint32_t l = 0; l < input.GetNumLinks(); ++l)
            if (BaseNode* node = input.GetNode(l))
                m_jointTargets[j].PushBack(node);
    }
    for (uint32_t l = 0; l < m_hierarchyRoot.GetNumLinks(); ++l)
        if (BaseNode* node = m_hierarchyRoot.GetNode(l))
            MatchJointNames(node);
}

void KinectSkeletonNode::MatchJointNames(BaseNode* node)
{
    if (node->IsKindOf(Node::kTypeId)) {
        const std::string& name = static_cast<Node*>(node)->m_name;
        for (int32_t j = 0; j < kNumJoints; ++j)
            if (name.find(kJointNames[j]) != std::string::npos)
                m_jointTargets[j].PushBack(node);
    }
    for (uint32_t c = 0; c < node->GetNumChildren(); ++c)
        if (BaseNode* child = node->GetChild(c))
            MatchJointNames(child);
}

void KinectSkeletonNode::UpdateSkeleton(RenderContext* context)
{
    if (!m_active)
        return;
    CollectJointTargets();
    const float s = m_inputSkeletonScale.GetValue();

    float valid = 0.0f;
    const Core::KinectSkeletonFrame* frame = nullptr;
    Core::BaseKinectHandler* handler = Core::BaseKinectHandler::m_instance;
    if (Core::BaseRenderDevice::m_instance && handler && m_deviceIndex < handler->GetDeviceCount())
        if (const Core::KinectSensor* sensor = handler->GetSkeleton(m_deviceIndex))
            frame = sensor->GetLatestSkeletonFrame();

    if (frame) {
        uint32_t k = m_skeletonIndex > 7 ? 7 : m_skeletonIndex;
        if (m_useActiveSkeleton) {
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
            std::memcpy(P[j], out.m_position, sizeof(P[j]));
            Q[j] = out.m_orientation;
        }

        if (m_deriveRotations)
            for (int32_t j = 0; j < kNumJoints; ++j) {
                const int32_t p = kJointParents[j];
                if (p < 0)
                    continue;
                Core::Vector3 d(P[j][0] - P[p][0], P[j][1] - P[p][1], P[j][2] - P[p][2]);
                const float length = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
                if (length != 0.0f)
                    d = d * (1.0f / length);
                const Core::Vector3 up = std::fabs(d.y) > 0.95f ? Core::Vector3(0, 0, 1) : Core::Vector3(0, 1, 0);
                Core::Matrix44 view, inverse;
                view.SetLookAt(d, Core::Vector3(0, 0, 0), up);
                inverse.SetInverse(view, false, nullptr);
                Q[j].SetFromMatrix(RotationX(kPi / 2) * inverse);
            }

        Core::Quaternion n;
        n.SetFromMatrix(m_worldMatrix);
        const float n2 = n.x * n.x + n.y * n.y + n.z * n.z + n.w * n.w;
        if (n2 == 0.0f) {
            n = Core::Quaternion();
        } else {
            const float length = std::sqrt(n2);
            n = Core::Quaternion(n.x / length, n.y / length, n.z / length, n.w / length);
        }

        Core::Quaternion G[kNumJoints];
        for (int32_t j = 0; j < kNumJoints; ++j) {
            for (int c = 0; c < 3; ++c)
                m_jointPositions[j][c] = s * P[j][c];
            m_jointWorld[j] =
                Pose(Q[j], m_jointPositions[j][0], m_jointPositions[j][1], m_jointPositions[j][2]) * m_worldMatrix;
            G[j] = n * Q[j];
        }

        for (int32_t j = 0; j < kNumJoints; ++j)
            for (int32_t t = 0; t < m_jointTargets[j].GetCount(); ++t) {
                BaseNode* target = m_jointTargets[j][t];
                // Only transformable nodes carry stored transforms.
                if (target && target->IsKindOf(Node::kTypeId))
                    ApplyToTarget(*static_cast<Node*>(target), j, G[j], context);
            }
        valid = 1.0f;
    }
    m_skeletonValid.SetDefault(valid);
    m_skeletonValid.SetValue(valid);
}

void KinectSkeletonNode::ApplyToTarget(Node& target, int32_t joint, const Core::Quaternion& worldOrientation,
                                       RenderContext* context)
{
    const bool bone = target.IsKindOf(Bone::kPrime);
    BaseNode* parent = target.GetNumParents() > 0 ? target.GetParent(0) : nullptr;
    Core::Quaternion pq;
    if (parent)
        pq.SetFromMatrix(parent->m_worldMatrix);
    const Core::Quaternion o = m_rotateBindPose ? m_bindCorrectionQuats[joint] : Core::Quaternion();

    float tr[3];
    if (const StoredTransform* base = target.FindStoredTransformWithIdZero()) {
        for (int c = 0; c < 3; ++c)
            tr[c] = base->m_base.m[3][c];
    } else {
        for (int c = 0; c < 3; ++c)
            tr[c] = target.m_transformEnvelopes[Node::kPositionX + c].GetValue();
    }
    const Core::Quaternion r = Inverse(pq) * worldOrientation * o;
    const Core::Matrix44 M = bone ? Pose(r, tr[0], tr[1], tr[2]) : m_jointWorld[joint];

    StoredTransform* stored = target.GetStoredTransform(kStoredTransformId);
    stored->m_base = joint == 0 ? m_jointWorld[0] : M;
    target.SelectStoredTransform(kStoredTransformId);
    target.m_useStoredTransforms = 1;
    target.EvaluateHierarchy(parent, context);
}

} // namespace Tessarine::Scenegraph
