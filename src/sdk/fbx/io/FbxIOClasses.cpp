// The IO framework's classes and their rows: each class's creation routine is filled into its registration record
// from this list (see FbxInstallClassAllocators), so no class depends on its object file being linked.

#include "sdk/fbx/io/FbxIOSettings.h"

namespace Tessarine::fbx {

void FbxInstallIOClassAllocators(FbxAllocateCallback* rows)
{
    FbxInstallClassAllocator<FbxIOSettings>(rows, FbxClassRow::IOSettings);
}

} // namespace Tessarine::fbx
