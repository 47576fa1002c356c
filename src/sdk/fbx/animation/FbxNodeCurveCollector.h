#pragma once
// Gathers nodes below a root together with the curve nodes animating their local translation, rotation and scaling,
// for the conversions that rewrite transforms (units, axes, pivots).

#include <cstdint>
#include <vector>

namespace Tessarine::fbx {

class FbxAnimCurveNode;
class FbxNode;

class FbxNodeCurveCollector {
public:
    // Mode 0: the root's children; 1: every node below the root; 2: the nodes below the root's children, at any
    // depth, whose "InheritType" is 2 ("Rrs").
    enum EMode : int32_t { eChildren = 0, eDescendants = 1, eNonInheritingScale = 2 };

    FbxNodeCurveCollector() = default;
    virtual ~FbxNodeCurveCollector();

    // Clears, then gathers the nodes of the mode; a node whose attribute type is among the excluded codes is
    // skipped with everything below it. For each node gathered, the "Lcl Translation", "Lcl Rotation" and
    // "Lcl Scaling" curve nodes of every animation stack of its scene (base layer) join the three lists.
    void Collect(FbxNode* root, int32_t mode, const std::vector<int32_t>& excludedTypes = {});
    void Clear();

    FbxNode* GetRoot() const { return mRoot; }
    const std::vector<FbxAnimCurveNode*>& GetTranslationCurveNodes() const { return mTranslations; }
    const std::vector<FbxAnimCurveNode*>& GetRotationCurveNodes() const { return mRotations; }
    const std::vector<FbxAnimCurveNode*>& GetScalingCurveNodes() const { return mScalings; }
    const std::vector<FbxNode*>& GetNodes() const { return mNodes; }

private:
    void Visit(FbxNode* node, int32_t depth, int32_t mode, const std::vector<int32_t>& excludedTypes);
    void Gather(FbxNode* node);

    std::vector<FbxAnimCurveNode*> mTranslations;
    std::vector<FbxAnimCurveNode*> mRotations;
    std::vector<FbxAnimCurveNode*> mScalings;
    std::vector<FbxNode*> mNodes;
    FbxNode* mRoot = nullptr;
};

} // namespace Tessarine::fbx
