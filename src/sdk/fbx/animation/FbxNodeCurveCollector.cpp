/*
 * Walks the nodes below a root depth-first, parents before children, and lists each node it takes
 * with its translation, rotation and scaling curve nodes. Collect clears the former result, Visit
 * decides which nodes count, and Gather looks up their curve nodes in every animation stack. The
 * root itself is not gathered.
 */
#include "sdk/fbx/animation/FbxNodeCurveCollector.h"

#include <algorithm>

#include "sdk/fbx/animation/FbxAnimCurveNode.h"
#include "sdk/fbx/scene/FbxNode.h"
#include "sdk/fbx/scene/FbxNodeAttribute.h"
#include "sdk/fbx/scene/FbxScene.h"

namespace Tessarine::fbx {

FbxNodeCurveCollector::~FbxNodeCurveCollector() = default;

void FbxNodeCurveCollector::Clear()
{
    mTranslations.clear();
    mRotations.clear();
    mScalings.clear();
    mNodes.clear();
    mRoot = nullptr;
}

void FbxNodeCurveCollector::Collect(FbxNode* root, int32_t mode, const std::vector<int32_t>& excludedTypes)
{
    Clear();
    mRoot = root;
    // A mode outside the range leaves the lists empty but the root set.
    if (!root || mode < eChildren || mode > eNonInheritingScale) return;
    for (int32_t i = 0; i < root->GetChildCount(); ++i) Visit(root->GetChild(i), 1, mode, excludedTypes);
}

void FbxNodeCurveCollector::Visit(FbxNode* node, int32_t depth, int32_t mode, const std::vector<int32_t>& excludedTypes)
{
    if (!node) return;
    // An excluded attribute type cuts off the whole subtree, not just the node.
    const FbxNodeAttribute* attribute = node->GetNodeAttribute();
    if (attribute
        && std::find(excludedTypes.begin(), excludedTypes.end(), attribute->GetAttributeType()) != excludedTypes.end())
        return;
    bool take = mode != eNonInheritingScale;
    // Direct children of the root (depth 1) are not taken in this mode, yet their descendants are
    // still visited.
    if (!take && depth > 1) {
        int32_t inherit = 0;
        node->GetTransformInheritType(inherit);
        take = inherit == 2;
    }
    if (take) Gather(node);
    if (mode == eChildren) return;
    for (int32_t i = 0; i < node->GetChildCount(); ++i) Visit(node->GetChild(i), depth + 1, mode, excludedTypes);
}

void FbxNodeCurveCollector::Gather(FbxNode* node)
{
    // Recorded before the curves, so a node without animation is listed too. The lists are not
    // parallel: a node with rotation curves in two stacks and nothing else adds one node and two
    // rotations.
    mNodes.push_back(node);
    auto* scene = static_cast<FbxScene*>(node->GetScene());
    if (!scene) return;
    for (int32_t s = 0; s < scene->GetAnimStackCount(); ++s) {
        FbxObject* stack = scene->GetAnimStack(s);
        if (auto* t = static_cast<FbxAnimCurveNode*>(node->LclTranslation.GetCurveNode(stack, false)))
            mTranslations.push_back(t);
        if (auto* r = static_cast<FbxAnimCurveNode*>(node->LclRotation.GetCurveNode(stack, false)))
            mRotations.push_back(r);
        if (auto* c = static_cast<FbxAnimCurveNode*>(node->LclScaling.GetCurveNode(stack, false)))
            mScalings.push_back(c);
    }
}

} // namespace Tessarine::fbx
