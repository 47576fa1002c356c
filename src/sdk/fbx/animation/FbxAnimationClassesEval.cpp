// The evaluator's row: its creation routine is filled into its registration record from this list.

#include "sdk/fbx/animation/FbxAnimEvalClassic.h"

namespace Tessarine::fbx {

void FbxInstallAnimationEvalClassAllocators(FbxAllocateCallback* rows)
{
    FbxInstallClassAllocator<FbxAnimEvalClassic>(rows, FbxClassRow::AnimEvalClassic);
}

} // namespace Tessarine::fbx
