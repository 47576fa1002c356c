// The mesh's row of the geometry model's class list: its creation routine is filled into the "FbxMesh"
// registration record.

#include "sdk/fbx/core/FbxClassCreation.h"
#include "sdk/fbx/core/FbxClassRecords.h"
#include "sdk/fbx/geometry/FbxMesh.h"

namespace Tessarine::fbx {

void FbxInstallMeshClassAllocators(FbxAllocateCallback* rows)
{
    FbxInstallClassAllocator<FbxMesh>(rows, FbxClassRow::Mesh);
}

} // namespace Tessarine::fbx
