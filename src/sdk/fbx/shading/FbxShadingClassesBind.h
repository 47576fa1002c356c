#pragma once

#include "sdk/fbx/core/FbxClassHandle.h"

namespace Tessarine::fbx {

// Fills the creation routines of the implementation, binding table, binding operator and processor classes.
void FbxInstallBindClassAllocators(FbxAllocateCallback* rows);

} // namespace Tessarine::fbx
