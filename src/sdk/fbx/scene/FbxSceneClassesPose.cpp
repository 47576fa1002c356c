// The pose class's row: its creation routine is filled into its registration record from this list.

#include "sdk/fbx/scene/FbxPose.h"

namespace Tessarine::fbx {

void FbxInstallPoseClassAllocators(FbxAllocateCallback* rows)
{
    FbxInstallClassAllocator<FbxPose>(rows, FbxClassRow::Pose);
}

} // namespace Tessarine::fbx
