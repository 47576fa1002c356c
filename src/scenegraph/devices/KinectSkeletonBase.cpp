/*
 * Holds the joint steps that do not depend on the joint count, so both Kinect nodes can use them
 * through the base template. In a frame, CollectTargets fills the target lists first, with
 * MatchNames walking the hierarchy; DeriveRotations may then replace the filtered rotations, and
 * PoseTarget writes one result into one node. Tables and lists are passed as plain pointers, so
 * the caller must supply count entries in each.
 */
#include "scenegraph/devices/KinectSkeletonBase.h"

#include "scenegraph/StoredTransform.h"

#include <cmath>
#include <string>

namespace Tessarine::Scenegraph::KinectSkeletonJoints {

namespace {
constexpr float kKinectSkeletonBasePi = 3.14159265358979f;
} // namespace

Core::Matrix44 AxisRotation(int axis, float angle)
{
    Core::Matrix44 m;
    if (axis == 0) m.SetRotationX(angle);
    else if (axis == 1) m.SetRotationY(angle);
    else m.SetRotationZ(angle);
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

// Dividing by the squared length makes this a true inverse for quaternions that are not of unit
// length: (0, 0, 0, 2) has n = 4 and gives w = 0.5, and 2 * 0.5 = 1. The negated test also sends
// NaN to the default.
Core::Quaternion Inverse(const Core::Quaternion& q)
{
    const float n = q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w;
    if (!(n > 0.0f)) return Core::Quaternion();
    return Core::Quaternion(-q.x / n, -q.y / n, -q.z / n, q.w / n);
}

Core::Quaternion UnitRotation(const Core::Matrix44& matrix)
{
    Core::Quaternion q;
    q.SetFromMatrix(matrix);
    const float n = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
    return n > 0.0f ? Core::Quaternion(q.x / n, q.y / n, q.z / n, q.w / n) : Core::Quaternion();
}

void MatchNames(BaseNode* node, const char* const* names, int32_t count, DynamicArray<BaseNode*>* targets)
{
    // Depth first: a node joins the lists before its children are visited.
    DynamicArray<BaseNode*> pending;
    // The start node must not be null, as it is used unchecked once popped; CollectTargets filters
    // its links for this. No visited set is kept, so a node reachable by two paths is listed
    // twice.
    pending.PushBack(node);
    while (pending.GetCount() > 0) {
        BaseNode* next = pending[pending.GetCount() - 1];
        pending.SetCount(pending.GetCount() - 1);
        if (next->IsKindOf(Node::kTypeId)) {
            const std::string& name = static_cast<Node*>(next)->GetName();
            for (int32_t j = 0; j < count; ++j)
                if (name.find(names[j]) != std::string::npos) targets[j].PushBack(next);
        }
        // Pushed last to first, so the first child is popped first and the lists keep child order.
        // The test comes before the decrement, which makes zero children end the loop at once.
        for (uint32_t c = next->GetNumChildren(); c-- > 0;)
            if (BaseNode* child = next->GetChild(c)) pending.PushBack(child);
    }
}

void CollectTargets(const NodeInput& root, const std::unique_ptr<NodeInput>* inputs, const char* const* names,
                    int32_t count, DynamicArray<BaseNode*>* targets)
{
    for (int32_t j = 0; j < count; ++j) {
        // Emptied before refilling, or targets would pile up from frame to frame. A node that is
        // both linked and matched by name appears twice.
        targets[j].SetCount(0);
        const NodeInput& input = *inputs[j];
        for (uint32_t l = 0; l < input.GetNumLinks(); ++l)
            if (BaseNode* node = input.GetNode(l)) targets[j].PushBack(node);
    }
    for (uint32_t l = 0; l < root.GetNumLinks(); ++l)
        if (BaseNode* node = root.GetNode(l)) MatchNames(node, names, count, targets);
}

void DeriveRotations(const float (*positions)[3], const int32_t* parents, int32_t count, Core::Quaternion* rotations)
{
    for (int32_t j = 0; j < count; ++j) {
        const int32_t p = parents[j];
        // A joint without a parent has no bone to follow and keeps its filtered rotation.
        if (p < 0) continue;
        Core::Vector3 d(positions[j][0] - positions[p][0], positions[j][1] - positions[p][1],
                        positions[j][2] - positions[p][2]);
        const float length = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
        // A look-at of nothing would give no rotation at all.
        if (!(length > 0.0f)) continue;
        d = d * (1.0f / length);
        // An up vector parallel to the direction would leave the look-at undefined, so bones
        // within about 18 degrees of vertical use z. From (0, 1, 0) to (0, 3, 0) the direction is
        // (0, 1, 0), and up becomes (0, 0, 1).
        const Core::Vector3 up = std::fabs(d.y) > 0.95f ? Core::Vector3(0, 0, 1) : Core::Vector3(0, 1, 0);
        Core::Matrix44 look, inverse;
        look.SetLookAt(d, Core::Vector3(0, 0, 0), up);
        inverse.SetInverse(look, false, nullptr);
        // The look-at maps world to view, so its inverse is the orientation. The quarter turn
        // about x then puts the y axis, instead of z, along the bone.
        rotations[j].SetFromMatrix(AxisRotation(0, kKinectSkeletonBasePi / 2) * inverse);
    }
}

void PoseTarget(Node& target, bool asBone, const Core::Quaternion& worldRotation, const Core::Quaternion& bind,
                const Core::Matrix44& matrix, int32_t storedTransformId, RenderContext* context)
{
    // Only the first parent counts when a node has several; without one the parent rotation stays
    // at its default.
    BaseNode* parent = target.GetNumParents() > 0 ? target.GetParent(0) : nullptr;
    Core::Matrix44 local = matrix;
    if (asBone) {
        Core::Quaternion parentRotation;
        if (parent) parentRotation.SetFromMatrix(parent->m_worldMatrix);
        float rest[3];
        // The rest position comes from stored transform zero or the position envelopes, not from
        // the transform written below, so a bone keeps its own offset and does not take the
        // sensor's position.
        if (const StoredTransform* base = target.FindStoredTransformWithIdZero())
            for (int c = 0; c < 3; ++c) rest[c] = base->m_base.m[3][c];
        else
            for (int c = 0; c < 3; ++c) rest[c] = target.m_transformEnvelopes[Node::kPositionX + c].GetValue();
        // The parent's inverse cancels the rotation the hierarchy will add: parent *
        // inverse(parent) * world * bind leaves world * bind.
        local = Pose(Inverse(parentRotation) * worldRotation * bind, rest);
    }
    StoredTransform* stored = target.GetStoredTransform(storedTransformId);
    stored->m_base = local;
    target.SelectStoredTransform(storedTransformId);
    target.m_useStoredTransforms = 1;
    // Comes last, once the transform is written, selected and enabled, so the evaluation uses the
    // new pose.
    target.EvaluateHierarchy(parent, context);
}

} // namespace Tessarine::Scenegraph::KinectSkeletonJoints
