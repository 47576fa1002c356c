// The LOD group and generic node classes: their creation routines filled into their registration rows.

#include "sdk/fbx/scene/FbxGenericNode.h"
#include "sdk/fbx/scene/FbxLodGroup.h"

namespace Tessarine::fbx {

void FbxInstallConvClassAllocators(FbxAllocateCallback* rows)
{
    FbxInstallClassAllocator<FbxGenericNode>(rows, FbxClassRow::GenericNode);
    FbxInstallClassAllocator<FbxLODGroup>(rows, FbxClassRow::LODGroup);
}

} // namespace Tessarine::fbx
