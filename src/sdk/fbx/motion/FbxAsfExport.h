#pragma once
// Acclaim export: the skeleton description built from an FBX node tree, bound again to a node tree by name, and
// the AMC frame values evaluated from the bound nodes' curves.

#include "sdk/fbx/core/FbxTime.h"
#include "sdk/fbx/motion/FbxAsfSkeleton.h"

#include <string>

namespace Tessarine::fbx {

class FbxNode;

// Names the skeleton "ASF" (length unit 1), makes the root bone from the node (six channels), a bone for every
// skeleton child below (with "Dummy" bones where siblings start at different places) and prunes end bones
// without motion. translationChannels adds tx, ty, tz to the bones; writeDefaultAsBase takes the nodes' default
// translation and rotation into the rest pose.
bool AsfBuildFromNodes(FbxAsfSkeleton& skeleton, FbxNode* node, bool translationChannels, const FbxVec4d& scale,
                       bool writeDefaultAsBase);
// Records, for the root and every bone, the node of its name below the given node (searched below the node
// found for its parent), with the curve nodes of the current stack's first layer.
void AsfBindNodes(FbxAsfSkeleton& skeleton, FbxNode* node);
// The frame number line and every bone's values at the time, appended; scale is the reference's global matrix.
void AsfWriteFrameValues(std::string& out, const FbxAsfSkeleton& skeleton, FbxTickTime time, long long frame,
                         const FbxAffineMatrix* scale);

} // namespace Tessarine::fbx
