/*
 * Applies an axis conversion to the matrices stored in a scene's poses by removing each affected
 * entry and adding it again.
 */
#include "sdk/fbx/scene/FbxAxisConvention.h"
#include "sdk/fbx/scene/FbxNode.h"
#include "sdk/fbx/scene/FbxPose.h"
#include "sdk/fbx/scene/FbxScene.h"

namespace Tessarine::fbx {

void FbxConvertPoseEntries(FbxScene* scene, const FbxMatrix4x4& conversion, bool topLevelLocal)
{
    if (scene == nullptr) return;
    const FbxNode* root = scene->GetRootNode();
    for (int32_t p = 0; p < scene->GetPoseCount(); ++p) {
        FbxPose* pose = FbxPose::Cast(scene->GetPose(p));
        if (pose == nullptr) continue;
        // Walking down keeps the unvisited indices valid while entries are removed and appended,
        // and no appended entry is met again. Global entries A, B, C end as C, B, A.
        for (int32_t i = pose->GetCount() - 1; i >= 0; --i) {
            FbxNode* node = pose->GetNode(i);
            if (node == nullptr) continue;
            if (pose->IsLocalMatrix(i) && !(topLevelLocal && node->GetParent() == root)) continue;
            // The product is taken before Remove, which drops the entry it is read from.
            const FbxMatrix4x4 matrix = conversion.Multiply(pose->GetMatrix(i));
            pose->Remove(i);
            pose->Add(node, matrix, false, true);
        }
    }
}

void FbxAxisConvention::ConvertPoses(FbxScene* scene, const FbxMatrix4x4& conversion)
{
    FbxConvertPoseEntries(scene, conversion, false);
}

} // namespace Tessarine::fbx
