#pragma once
// Reads and assigns the minimum and maximum vectors of a node's translation, rotation or scaling limits, as the
// unit and axis conversions do when they rescale or reorder a node's limits. The enable flags are left as they
// are.

#include <cstdint>

#include "sdk/fbx/core/FbxVector.h"

namespace Tessarine::fbx {

class FbxNode;
class FbxTransformLimits;

class FbxNodeLimitsHelper {
public:
    // Limit kinds.
    enum ELimit : int32_t { eTranslation = 0, eRotation = 1, eScaling = 2 };

    explicit FbxNodeLimitsHelper(FbxNode* node) : mNode(node) {}

    // False (outputs untouched) without a node or for a kind outside 0 to 2.
    bool GetLimits(int32_t kind, FbxVec4d& minimum, FbxVec4d& maximum) const;
    // Stores both vectors in the node's limit record and its "...Min" / "...Max" properties; false without a node
    // or for a kind outside 0 to 2.
    bool SetLimits(int32_t kind, const FbxVec4d& minimum, const FbxVec4d& maximum);
    // The limit record of a kind; null without a node or for a kind outside 0 to 2.
    FbxTransformLimits* GetLimitRecord(int32_t kind) const;

private:
    FbxNode* mNode;
};

} // namespace Tessarine::fbx
