// ObjectNode's skeleton: the bones below its search root, their bindings to
// the shown layer's skin-bone records and the joint palette made from them
// each frame, which the skin pass and the scene bake read.
#include "fwd/objects/ObjectNode.h"

#include "core/math/Matrix44.h"
#include "fwd/objects/ObjectLayer.h"
#include "resource/Mesh.h"
#include "scenegraph/rigs/Bone.h"

#include <algorithm>
#include <unordered_set>
#include <utility>
#include <vector>

namespace Tessarine::Fwd {

void ObjectNode::Initialise(Scenegraph::BaseNode* parent)
{
    Node::Initialise(parent);
    CollectBones();
}

namespace {
// The last walk for bones: what it found below its root while the hierarchy
// kept its shape. Every object node of an imported scene searches the same
// root (the scene's), so thousands of nodes showing one mesh each would
// walk the thousands of nodes again, one after another: the nodes after the
// first take the walk's findings as they stand. Walks run on the frame
// thread; one memo a thread keeps any other apart.
struct BoneWalkMemo {
    const Scenegraph::BaseNode* root = nullptr;
    uint64_t epoch = 0;
    bool valid = false;
    // Each bone with the node the walk reached it from, in the walk's order.
    std::vector<std::pair<Scenegraph::Bone*, Scenegraph::BaseNode*>> bones;
    std::vector<Scenegraph::BaseNode*> branches;
    std::vector<uint32_t> branchIndices;
};
thread_local BoneWalkMemo t_boneWalkMemo;
thread_local uint64_t t_boneWalks = 0;
} // namespace

uint64_t ObjectNode::GetBoneWalkCount() { return t_boneWalks; }

void ObjectNode::CollectBones()
{
    m_allBones.clear();
    m_falloffBones.clear();
    m_skeletonBranches.clear();
    m_skeletonBranchIndices.clear();
    Scenegraph::BaseNode* root = GetSkeletonSearchRoot();
    BoneWalkMemo& memo = t_boneWalkMemo;
    const uint64_t epoch = Scenegraph::BaseNode::GetHierarchyEpoch();
    if (!memo.valid || memo.root != root || memo.epoch != epoch) {
        memo.valid = false;
        memo.bones.clear();
        memo.branches.clear();
        memo.branchIndices.clear();
        // Depth first, parents before children, children in their order; a
        // node met twice (a graph, not a tree) is walked once. The walk also
        // notes which of the root's children hold a bone: the skeleton is
        // brought up to date through those alone each frame.
        struct Step {
            Scenegraph::BaseNode* node;
            Scenegraph::BaseNode* parent;
            Scenegraph::BaseNode* branch; // the root's child the node is below
            uint32_t branchIndex;         // its place among the root's children
        };
        ++t_boneWalks;
        std::vector<Step> pending = {{root, nullptr, nullptr, 0}};
        std::unordered_set<Scenegraph::BaseNode*> seen;
        while (!pending.empty() && memo.bones.size() < kMaxBones) {
            const Step step = pending.back();
            pending.pop_back();
            Scenegraph::BaseNode* node = step.node;
            if (!node || !seen.insert(node).second) continue;
            if (node->IsKindOf(Scenegraph::Bone::kTypeId)) {
                memo.bones.emplace_back(static_cast<Scenegraph::Bone*>(node), step.parent);
                // A branch's subtree is walked whole before the next
                // branch's: the branches come in the root's order of its
                // children.
                if (step.branch && (memo.branches.empty() || memo.branches.back() != step.branch)) {
                    memo.branches.push_back(step.branch);
                    memo.branchIndices.push_back(step.branchIndex);
                }
            }
            for (uint32_t i = node->GetNumChildren(); i-- > 0;) {
                Scenegraph::BaseNode* child = node->GetChild(i);
                pending.push_back({child, node, node == root ? child : step.branch, node == root ? i : step.branchIndex});
            }
        }
        memo.root = root;
        memo.epoch = epoch;
        memo.valid = true;
    }
    // Each bone takes its rest pose from the node the walk reached it from,
    // whose own rest pose is set by then (the walk's order): taken afresh
    // for every node, as the bones' rest values may have changed.
    m_allBones.reserve(memo.bones.size());
    for (const auto& [bone, parent] : memo.bones) {
        bone->ComputeRestTransform(parent);
        m_allBones.push_back(bone);
    }
    m_skeletonBranches = memo.branches;
    m_skeletonBranchIndices = memo.branchIndices;
    for (Scenegraph::Bone* bone : m_allBones)
        if (bone->m_weightMapOnly == 0) m_falloffBones.push_back(bone);
    // The bindings point at the bones just collected and read their rest
    // poses.
    RebuildBoneBindings();
}

Scenegraph::Bone* ObjectNode::MatchSkinBone(const std::vector<Scenegraph::Bone*>& bones,
                                            const TessarineResource::MeshBoneReference& record)
{
    for (Scenegraph::Bone* bone : bones) {
        if (!bone) continue;
        const std::string& name = bone->GetName();
        if (bone->m_weightMapName.empty()) {
            if (!name.empty() && record.m_name == name) return bone;
        } else if (record.m_weightMapName == bone->m_weightMapName && (record.m_name.empty() || record.m_name == name)) {
            return bone;
        }
    }
    return nullptr;
}

void ObjectNode::RebuildBoneBindings()
{
    m_boneBindings.clear();
    const ObjectLayer* layer = GetCurrentLayer();
    if (!layer) return;
    m_boneBindings.reserve(layer->m_boneReferences.size());
    for (const TessarineResource::MeshBoneReference& record : layer->m_boneReferences) {
        BoneBinding binding;
        binding.m_record = &record;
        binding.m_bone = MatchSkinBone(m_allBones, record);
        if (m_useStoredBindMatrices)
            binding.m_inverseBind = record.m_bindMatrix;
        else if (binding.m_bone)
            binding.m_inverseBind = binding.m_bone->m_inverseRestTransform;
        m_boneBindings.push_back(binding);
    }
}

namespace {

// The binding's joint with the node's inverse world matrix given.
Core::Matrix44 JointTransform(const ObjectNode::BoneBinding& binding, const Core::Matrix44& toObject)
{
    if (!binding.m_bone) return Core::Matrix44();
    return binding.m_inverseBind * binding.m_bone->m_worldMatrix * toObject;
}

} // namespace

Core::Matrix44 ObjectNode::GetSkinJointTransform(const BoneBinding& binding) const
{
    Core::Matrix44 toObject;
    toObject.SetInverse(m_worldMatrix, false, nullptr);
    return JointTransform(binding, toObject);
}

void ObjectNode::UpdateSkinJoints()
{
    if (m_boneBindings.empty()) return;
    m_skinJoints.resize(m_boneBindings.size());
    Core::Matrix44 toObject;
    toObject.SetInverse(m_worldMatrix, false, nullptr);
    for (size_t i = 0; i < m_boneBindings.size(); ++i) {
        const BoneBinding& binding = m_boneBindings[i];
        SkinJoint& joint = m_skinJoints[i];
        joint.m_active = true;
        joint.m_transform = JointTransform(binding, toObject);
        // The bone's place in the node's space (the origin without a bone).
        for (int k = 0; k < 3; ++k) joint.m_position[k] = 0.0f;
        if (binding.m_bone) {
            const Core::Matrix44 boneToObject = binding.m_bone->m_worldMatrix * toObject;
            for (int k = 0; k < 3; ++k) joint.m_position[k] = boneToObject.m[3][k];
        }
    }
}

void ObjectNode::PrepareSkeleton(Scenegraph::RenderContext* context)
{
    Scenegraph::BaseNode* root = GetSkeletonSearchRoot();
    if (!context || !root || !GetCurrentLayer()) return;
    // Only the branches that hold the bones: an imported scene's every
    // skinned node shares its root, and evaluating the whole scene for each
    // of thousands of them each frame would cost the square of its size.
    // The branches are evaluated in the root's order of its children: found
    // where the walk found them, without a look through every child (the
    // root of thousands of skinned nodes has thousands), unless the root's
    // children have moved since.
    const uint32_t children = root->GetNumChildren();
    bool inPlace = true;
    for (size_t k = 0; k < m_skeletonBranches.size() && inPlace; ++k)
        inPlace = m_skeletonBranchIndices[k] < children && root->GetChild(m_skeletonBranchIndices[k]) == m_skeletonBranches[k];
    if (inPlace) {
        for (Scenegraph::BaseNode* branch : m_skeletonBranches) branch->EvaluateHierarchy(root, context);
    } else {
        for (uint32_t i = 0; i < children; ++i) {
            Scenegraph::BaseNode* child = root->GetChild(i);
            if (child && std::find(m_skeletonBranches.begin(), m_skeletonBranches.end(), child) != m_skeletonBranches.end())
                child->EvaluateHierarchy(root, context);
        }
    }
    UpdateSkinJoints();
}

} // namespace Tessarine::Fwd
