#pragma once
// What the first- and second-generation Kinect skeleton nodes share: the
// "Hierarchy Root" and joint inputs, "Input Skeleton Scale", "Smoothing" and
// "Skeleton Valid", the per-joint target lists (the nodes linked to a joint's
// input, then every node under the root whose name contains the joint's
// name), the bind corrections, and the steps that turn a filtered skeleton
// into the targets' stored transforms. The derived nodes choose the body,
// run their filter and decide what a target that is not a bone receives.

#include "core/math/Matrix44.h"
#include "core/math/Quaternion.h"
#include "core/system/DynamicArray.h"
#include "scenegraph/Envelope.h"
#include "scenegraph/Node.h"
#include "scenegraph/NodeInput.h"

#include <cstdint>
#include <memory>

namespace Tessarine::Scenegraph {

// The shared steps, over joint tables of any length.
namespace KinectSkeletonJoints {

// A rotation about x (axis 0), y (1) or z (2).
Core::Matrix44 AxisRotation(int axis, float angle);
// Rotation q with the position as translation row.
Core::Matrix44 Pose(const Core::Quaternion& q, const float position[3]);
// The inverse rotation; a zero quaternion inverts to the identity.
Core::Quaternion Inverse(const Core::Quaternion& q);
// The unit quaternion of a matrix's rotation; identity when it has none.
Core::Quaternion UnitRotation(const Core::Matrix44& matrix);
// Each joint's list: the nodes linked to its input, in link order, then the
// nodes under the root's links (depth first) whose names contain its name.
void CollectTargets(const NodeInput& root, const std::unique_ptr<NodeInput>* inputs, const char* const* names,
                    int32_t count, DynamicArray<BaseNode*>* targets);
// Appends the node and the nodes below it to the lists of the joints whose
// names their names contain.
void MatchNames(BaseNode* node, const char* const* names, int32_t count, DynamicArray<BaseNode*>* targets);
// Each joint with a parent turns to point along its bone; a bone of no
// length has no direction and keeps the rotation it has.
void DeriveRotations(const float (*positions)[3], const int32_t* parents, int32_t count, Core::Quaternion* rotations);
// Writes a joint's pose into the target's stored transform and evaluates
// its hierarchy again. As a bone the target keeps its rest position and
// turns to the world rotation times the bind rotation; otherwise it takes
// the matrix.
void PoseTarget(Node& target, bool asBone, const Core::Quaternion& worldRotation, const Core::Quaternion& bind,
                const Core::Matrix44& matrix, int32_t storedTransformId, RenderContext* context);

} // namespace KinectSkeletonJoints

template <int32_t N>
class KinectSkeletonBase : public Node {
public:
    static constexpr int32_t kNumJoints = N;
    // The stored transform the node writes into its targets.
    static constexpr int32_t kStoredTransformId = 255;

    ~KinectSkeletonBase() override = default;

    // "Hierarchy Root", the joint inputs in joint order, then Node's.
    int32_t GetNodeInputs(NodeInputList& out) override
    {
        out.PushBack(&m_hierarchyRoot);
        for (const auto& input : m_jointInputs) out.PushBack(input.get());
        return 1 + N + Node::GetNodeInputs(out);
    }
    // Node's, then "Input Skeleton Scale", "Smoothing", "Skeleton Valid".
    // Kept by hand: a class template, whose table would be one per joint
    // count, which the listing of tables by class name cannot tell apart.
    int32_t GetEnvelopes(EnvelopeList& out) override
    {
        const int32_t count = Node::GetEnvelopes(out);
        out.PushBack(&m_inputSkeletonScale);
        out.PushBack(&m_smoothing);
        out.PushBack(&m_skeletonValid);
        return count + 3;
    }

    // Rebuilds every joint's target list.
    void CollectJointTargets()
    {
        KinectSkeletonJoints::CollectTargets(m_hierarchyRoot, m_jointInputs, m_jointNames, N, m_jointTargets);
    }

    NodeInput& GetJointInput(int32_t joint) { return *m_jointInputs[joint]; }
    const DynamicArray<BaseNode*>& GetJointTargets(int32_t joint) const { return m_jointTargets[joint]; }

    NodeInput m_hierarchyRoot{"Hierarchy Root"};
    std::unique_ptr<NodeInput> m_jointInputs[N];
    Envelope m_inputSkeletonScale{"Input Skeleton Scale", 0.01f};
    Envelope m_smoothing{"Smoothing", 0.0f};
    Envelope m_skeletonValid{"Skeleton Valid", 0.0f};
    int32_t m_useActiveSkeleton = 0;
    int32_t m_deriveRotations = 0;
    int32_t m_rotateBindPose = 1;
    DynamicArray<BaseNode*> m_jointTargets[N]; // not owned
    float m_jointPositions[N][3] = {};
    Core::Matrix44 m_bindCorrections[N];
    Core::Quaternion m_bindQuaternions[N];

protected:
    // The joint names (input names and name-match texts) and parents (-1:
    // none); corrections gives each joint's bind correction.
    KinectSkeletonBase(const char* const* jointNames, const int32_t* jointParents,
                       Core::Matrix44 (*correction)(int32_t joint))
        : m_jointNames(jointNames), m_jointParents(jointParents)
    {
        for (int32_t j = 0; j < N; ++j) {
            m_jointInputs[j] = std::make_unique<NodeInput>(jointNames[j]);
            m_jointInputs[j]->AddAcceptedType(Node::kTypeId);
            m_bindCorrections[j] = correction(j);
            m_bindQuaternions[j].SetFromMatrix(m_bindCorrections[j]);
        }
    }

    // With the derive flag, the rotations follow the bones.
    void DeriveRotations(const float (*positions)[3], Core::Quaternion* rotations) const
    {
        if (m_deriveRotations) KinectSkeletonJoints::DeriveRotations(positions, m_jointParents, N, rotations);
    }
    // Poses every node of a joint's list that is a Node: a bone (when
    // asBone allows it for the joint) from the world rotation, anything
    // else from the joint's matrix.
    template <typename AsBone>
    void PoseTargets(const Core::Quaternion* worldRotations, const Core::Matrix44* matrices, AsBone asBone,
                     RenderContext* context)
    {
        for (int32_t j = 0; j < N; ++j)
            for (int32_t t = 0; t < m_jointTargets[j].GetCount(); ++t) {
                BaseNode* target = m_jointTargets[j][t];
                // Only transformable nodes carry stored transforms.
                if (!target || !target->IsKindOf(Node::kTypeId)) continue;
                Node& node = *static_cast<Node*>(target);
                const Core::Quaternion bind = m_rotateBindPose ? m_bindQuaternions[j] : Core::Quaternion();
                KinectSkeletonJoints::PoseTarget(node, asBone(node, j), worldRotations[j], bind, matrices[j],
                                                 kStoredTransformId, context);
            }
    }
    // "Skeleton Valid", its default and its value.
    void SetValid(float valid)
    {
        m_skeletonValid.SetDefault(valid);
        m_skeletonValid.SetValue(valid);
    }

    const char* const* m_jointNames;
    const int32_t* m_jointParents;
};

} // namespace Tessarine::Scenegraph
