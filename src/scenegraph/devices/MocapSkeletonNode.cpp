/*
 * Turns one set of joint samples into new local rotations for the scene nodes bound to the joints.
 * CollectJointTargets fills the target lists; ApplySamples composes the samples along each joint's
 * parent chain, and ApplyToTarget takes the rotation of the target's parent back out before
 * storing the pose. Matrices act on row vectors, so the leftmost factor applies first and a
 * parent's stands to the right of its child's. ApplySamples writes to whatever the lists hold, so
 * they must be collected before it runs.
 */
#include "scenegraph/devices/MocapSkeletonNode.h"

#include "scenegraph/StoredTransform.h"

#include <cmath>

namespace Tessarine::Scenegraph {

namespace {

constexpr float kDegrees = 3.14159265358979f / 180.0f;
constexpr float kHalfRoot2 = 0.70710678f;

Core::Quaternion Normalised(const Core::Quaternion& q)
{
    const float n2 = q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w;
    // The negated comparison also catches NaN, which a plain n2 <= 0 would let through; an
    // overflowed sum is caught by isfinite.
    if (!(n2 > 0.0f) || !std::isfinite(n2)) return Core::Quaternion();
    const float s = 1.0f / std::sqrt(n2);
    return Core::Quaternion(q.x * s, q.y * s, q.z * s, q.w * s);
}

Core::Matrix44 RotationOf(const Core::Quaternion& q)
{
    Core::Matrix44 m;
    m.SetRotationQuaternion(q);
    return m;
}

// The rotation part of a matrix as a unit quaternion: its axes are taken
// without their scale first; a matrix with an axis scaled to nothing has no
// rotation of its own (identity).
Core::Quaternion RotationPart(const Core::Matrix44& m)
{
    Core::Matrix44 axes = m;
    for (int r = 0; r < 3; ++r) {
        const float length = std::sqrt(m.m[r][0] * m.m[r][0] + m.m[r][1] * m.m[r][1] + m.m[r][2] * m.m[r][2]);
        if (!(length > 1e-8f) || !std::isfinite(length)) return Core::Quaternion();
        // Each row is one axis: a row (0, 0, 2) has length 2 and becomes (0, 0, 1), so scale can't
        // distort the quaternion taken from the matrix.
        for (int c = 0; c < 3; ++c) axes.m[r][c] = m.m[r][c] / length;
    }
    Core::Quaternion q;
    q.SetFromMatrix(axes);
    return Normalised(q);
}

} // namespace

const int32_t MocapSkeletonNode::kSourceBones[kNumJoints] = {0,  1,  2,  3,  4,  5,  6,  13, 14, 15, 16,
                                                             36, 37, 38, 39, 12, 11, 10, 9,  8,  7};
// A parent can have a higher index than its child: joint 7 hangs from 17, whose chain runs on
// through 18, 19 and 20 to 0. Each chain must end at -1, or the walk in ApplySamples would not
// stop.
const int32_t MocapSkeletonNode::kJointParents[kNumJoints] = {-1, 0,  1,  2,  0,  4,  5,  17, 7,  8, 9,
                                                              17, 11, 12, 13, 17, 15, 18, 19, 20, 0};
// Joints 20, 19, 18 and 17 come before 7 and 11, which hang from 17 despite their lower indices.
const int32_t MocapSkeletonNode::kProcessingOrder[kNumJoints] = {0,  1,  2, 3, 4, 5,  6,  20, 19, 18, 17,
                                                                 16, 15, 7, 8, 9, 10, 11, 12, 13, 14};

// Entries must have unit length, since they become matrices without being normalised; four halves
// give 4 x 0.25 = 1. Joints 15 to 20 get no correction.
const Core::Quaternion MocapSkeletonNode::kReferenceOrientations[kNumJoints] = {
    {0, 0, 0, 1},        {0, 0, 1, 0},          {0, 0, 1, 0},        {0, kHalfRoot2, kHalfRoot2, 0},
    {0, 0, 1, 0},        {0, 0, 1, 0},          {0, kHalfRoot2, kHalfRoot2, 0},
    {0.5f, -0.5f, 0.5f, 0.5f}, {0.5f, -0.5f, 0.5f, 0.5f}, {0.5f, -0.5f, 0.5f, 0.5f}, {0.5f, -0.5f, 0.5f, 0.5f},
    {0.5f, 0.5f, -0.5f, 0.5f}, {0.5f, 0.5f, -0.5f, 0.5f}, {0.5f, 0.5f, -0.5f, 0.5f}, {0.5f, 0.5f, -0.5f, 0.5f},
    {0, 0, 0, 1},        {0, 0, 0, 1},          {0, 0, 0, 1},        {0, 0, 0, 1},
    {0, 0, 0, 1},        {0, 0, 0, 1},
};

// Only the pointer to the names is kept, so the array and its strings must outlive the node.
MocapSkeletonNode::MocapSkeletonNode(const char* const* jointNames)
    : m_hierarchyRoot("Hierarchy Root"), m_inputSkeletonScale("Input Skeleton Scale", 0.01f), m_jointNames(jointNames)
{
    for (int32_t j = 0; j < kNumJoints; ++j) {
        m_jointInputs[j] = std::make_unique<NodeInput>(jointNames[j]);
        m_jointInputs[j]->AddAcceptedType(Node::kTypeId);
        m_boneLengths[j] = 0.1f;
    }
}

MocapSkeletonNode::~MocapSkeletonNode() = default;

void MocapSkeletonNode::Update(BaseNode* parent, RenderContext* context, BaseRenderManager* manager)
{
    Node::Update(parent, context, manager);
    UpdateSkeleton(context);
}

void MocapSkeletonNode::ProcessFrame(RenderContext* context, BaseRenderManager*) { UpdateSkeleton(context); }

bool MocapSkeletonNode::StoreServer(const std::string& address, int32_t port)
{
    // The first call counts as a new server even if the address is empty and the port 0, because
    // m_serverStored is still false.
    const bool same = m_serverStored && address == m_serverAddress && port == m_serverPort;
    m_serverAddress = address;
    m_serverPort = port;
    m_serverStored = true;
    return !same;
}

bool MocapSkeletonNode::ShouldRetryConnect(bool managerExists)
{
    if (!managerExists) return false;
    // Each call takes off 1/60, so a timer set to 10 lasts about 600 calls. It also runs down
    // while no server is set, so the first call after one is stored may connect at once.
    m_retryTimer -= 1.0 / 60.0;
    if (m_serverAddress.empty() || m_serverPort == 0 || m_retryTimer > 0.0) return false;
    m_retryTimer = kRetryCalls;
    return true;
}

int32_t MocapSkeletonNode::PushJointInputs(NodeInputList& out)
{
    for (const auto& input : m_jointInputs) out.PushBack(input.get());
    return kNumJoints;
}

void MocapSkeletonNode::CollectJointTargets()
{
    for (int32_t j = 0; j < kNumJoints; ++j) {
        // Emptied first, so that repeated calls don't pile up targets. A node that is both linked
        // and matched by name is listed twice.
        m_jointTargets[j].SetCount(0);
        const NodeInput& input = *m_jointInputs[j];
        for (uint32_t l = 0; l < input.GetNumLinks(); ++l)
            if (BaseNode* node = input.GetNode(l)) m_jointTargets[j].PushBack(node);
    }
    for (uint32_t l = 0; l < m_hierarchyRoot.GetNumLinks(); ++l)
        if (BaseNode* node = m_hierarchyRoot.GetNode(l)) MatchJointNames(node);
}

void MocapSkeletonNode::MatchJointNames(BaseNode* node)
{
    if (node->IsKindOf(Node::kTypeId)) {
        const std::string& name = static_cast<Node*>(node)->m_name;
        // The match is a case-sensitive substring test, so one node may serve several joints: a
        // joint named "Arm" would also take a node named "ForeArm". Nodes that aren't of Node's
        // kind are skipped, but their children are still searched.
        for (int32_t j = 0; j < kNumJoints; ++j)
            if (name.find(m_jointNames[j]) != std::string::npos) m_jointTargets[j].PushBack(node);
    }
    for (uint32_t c = 0; c < node->GetNumChildren(); ++c)
        if (BaseNode* child = node->GetChild(c)) MatchJointNames(child);
}

Core::Matrix44 MocapSkeletonNode::SampleRotation(const float angles[3])
{
    Core::Matrix44 z, x, y;
    z.SetRotationZ(angles[2] * kDegrees);
    x.SetRotationX(angles[1] * kDegrees);
    y.SetRotationY(angles[0] * kDegrees);
    return z * x * y;
}

void MocapSkeletonNode::ApplySamples(const float samples[kNumJoints][6], float scale, bool mirrored,
                                     RenderContext* context)
{
    for (float& length : m_boneLengths) length = 0.1f;
    for (int32_t j = 0; j < kNumJoints; ++j) {
        const int32_t p = kJointParents[j];
        if (p < 0) continue;
        const float* s = samples[j];
        // The length is stored at the parent end of the bone: an offset of (3, 4, 0) at scale 0.01
        // gives 0.05. Where a parent has several children, the last in joint order stays; joints
        // without children keep 0.1.
        m_boneLengths[p] = std::sqrt(s[0] * s[0] + s[1] * s[1] + s[2] * s[2]) * scale;
    }

    Core::Matrix44 local[kNumJoints];
    Core::Matrix44 localRotation[kNumJoints];
    for (int32_t j = 0; j < kNumJoints; ++j) {
        const float* s = samples[j];
        Core::Quaternion q = RotationPart(SampleRotation(s + 3));
        float x = s[0];
        if (mirrored) {
            // Mirroring in x keeps turns about X and reverses those about Y and Z. Position and
            // rotation must flip together, or the bones would no longer fit their offsets.
            q.y = -q.y;
            q.z = -q.z;
            x = -x;
        }
        localRotation[j] = RotationOf(q);
        local[j] = localRotation[j];
        local[j].m[3][0] = x * scale;
        local[j].m[3][1] = s[1] * scale;
        local[j].m[3][2] = s[2] * scale;
    }

    // The node's own rotation, then the chain from the root down to each
    // joint: a row vector passes the joint's local transform first.
    const Core::Matrix44 nodeRotation = RotationOf(RotationPart(m_worldMatrix));
    for (int32_t j = 0; j < kNumJoints; ++j) {
        Core::Matrix44 world = local[j];
        Core::Matrix44 rotation = localRotation[j];
        // Joint 8 multiplies on the locals of 7, 17, 18, 19, 20 and 0 in turn. The locals of
        // higher-numbered joints are needed too, which is why the loop above fills them all first.
        for (int32_t p = kJointParents[j]; p >= 0; p = kJointParents[p]) {
            world = world * local[p];
            rotation = rotation * localRotation[p];
        }
        m_jointWorld[j] = world * m_worldMatrix;
        m_jointRotation[j] = RotationPart(rotation * nodeRotation);
    }

    // The order matters because ApplyToTarget uses the world rotation that the target's parent has
    // at that moment.
    for (int32_t j : kProcessingOrder)
        for (int32_t t = 0; t < m_jointTargets[j].GetCount(); ++t) {
            BaseNode* target = m_jointTargets[j][t];
            if (target && target->IsKindOf(Node::kTypeId)) ApplyToTarget(*static_cast<Node*>(target), j, context);
        }
}

void MocapSkeletonNode::ApplyToTarget(Node& target, int32_t joint, RenderContext* context)
{
    BaseNode* parent = target.GetNumParents() > 0 ? target.GetParent(0) : nullptr;
    const Core::Quaternion parentRotation = parent ? RotationPart(parent->m_worldMatrix) : Core::Quaternion();
    const Core::Quaternion correction = m_rotateBindPose ? kReferenceOrientations[joint] : Core::Quaternion();
    // Correction first, then the joint's world rotation, then out of the
    // parent's rotation; the parent's inverse of a unit rotation is its
    // conjugate.
    const Core::Quaternion parentInverse(-parentRotation.x, -parentRotation.y, -parentRotation.z, parentRotation.w);
    // Multiplying by the parent's rotation again gives back the corrected joint rotation: with no
    // correction, a joint at 90 degrees about Y under a parent at 30 is stored as 60.
    Core::Matrix44 pose = RotationOf(correction) * RotationOf(m_jointRotation[joint]) * RotationOf(parentInverse);

    float translation[3];
    // The position comes from the stored transform with id 0 if there is one, else from the
    // envelopes, and not from the slot written below.
    if (const StoredTransform* base = target.FindStoredTransformWithIdZero()) {
        for (int c = 0; c < 3; ++c) translation[c] = base->m_base.m[3][c];
    } else {
        for (int c = 0; c < 3; ++c) translation[c] = target.m_transformEnvelopes[Node::kPositionX + c].GetValue();
    }
    for (int c = 0; c < 3; ++c) pose.m[3][c] = translation[c];

    StoredTransform* stored = target.GetStoredTransform(kStoredTransformId);
    stored->m_base = pose;
    target.SelectStoredTransform(kStoredTransformId);
    target.m_useStoredTransforms = 1;
    // Evaluated last, once the pose is stored, selected and switched on.
    target.EvaluateHierarchy(parent, context);
}

} // namespace Tessarine::Scenegraph
