// ObjectNode's skeleton: the bones below its search root, which the skin
// pass (falloff bones) and the scene bake read.
#include "fwd/objects/ObjectNode.h"

#include "scenegraph/rigs/Bone.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace Tessarine::Fwd {

void ObjectNode::Initialise(Scenegraph::BaseNode* parent)
{
    Node::Initialise(parent);
    CollectBones();
}

void ObjectNode::CollectBones()
{
    m_allBones.clear();
    m_falloffBones.clear();
    // Depth first, parents before children, children in their order; a
    // node met twice (a graph, not a tree) is walked once. Each bone takes
    // its rest pose from the node the walk reached it from, whose own rest
    // pose is set by then.
    std::vector<std::pair<Scenegraph::BaseNode*, Scenegraph::BaseNode*>> pending = {{GetSkeletonSearchRoot(), nullptr}};
    std::vector<Scenegraph::BaseNode*> seen;
    while (!pending.empty() && m_allBones.size() < kMaxBones) {
        const auto [node, parent] = pending.back();
        pending.pop_back();
        if (!node || std::find(seen.begin(), seen.end(), node) != seen.end()) continue;
        seen.push_back(node);
        if (node->IsKindOf(Scenegraph::Bone::kTypeId)) {
            auto* bone = static_cast<Scenegraph::Bone*>(node);
            bone->ComputeRestTransform(parent);
            m_allBones.push_back(bone);
        }
        for (uint32_t i = node->GetNumChildren(); i-- > 0;) pending.push_back({node->GetChild(i), node});
    }
    for (Scenegraph::Bone* bone : m_allBones)
        if (bone->m_weightMapOnly == 0) m_falloffBones.push_back(bone);
}

void ObjectNode::PrepareSkeleton(Scenegraph::RenderContext* context)
{
    Scenegraph::BaseNode* root = GetSkeletonSearchRoot();
    if (!context || !root || !GetCurrentLayer()) return;
    for (uint32_t i = 0; i < root->GetNumChildren(); ++i)
        if (Scenegraph::BaseNode* child = root->GetChild(i)) child->EvaluateHierarchy(root, context);
}

} // namespace Tessarine::Fwd
