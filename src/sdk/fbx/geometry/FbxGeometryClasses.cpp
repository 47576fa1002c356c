// The geometry model's classes and their rows: each class's creation routine is filled into its registration
// record from this list (see FbxInstallClassAllocators), so no class depends on its object file being linked.

#include "sdk/fbx/core/FbxClassCreation.h"
#include "sdk/fbx/core/FbxClassRecords.h"
#include "sdk/fbx/geometry/FbxGeometryBase.h"
#include "sdk/fbx/geometry/FbxLayerContainer.h"

namespace Tessarine::fbx {

void FbxInstallGeometryClassAllocators(FbxAllocateCallback* rows)
{
    FbxInstallClassAllocator<FbxLayerContainer>(rows, FbxClassRow::LayerContainer);
    FbxInstallClassAllocator<FbxGeometryBase>(rows, FbxClassRow::GeometryBase);
}

} // namespace Tessarine::fbx
