// The animation model's classes: curves, stacks, layers and curve nodes, the classic evaluator, constraints and
// characters. Each area's list fills its classes' creation routines into their registration records (see
// FbxInstallClassAllocators), so no class depends on its object file being linked.

#include "sdk/fbx/animation/FbxAnimCurveNode.h"
#include "sdk/fbx/animation/FbxAnimEvalClassic.h"
#include "sdk/fbx/animation/FbxConstraint.h"
#include "sdk/fbx/character/FbxControlSetPlug.h"
#include "sdk/fbx/core/FbxClassRecords.h"

namespace Tessarine::fbx {

void FbxInstallAnimationClassAllocators(FbxAllocateCallback* rows)
{
    FbxInstallAnimationNodeClassAllocators(rows);
    FbxInstallAnimationEvalClassAllocators(rows);
    FbxInstallConstraintClassAllocators(rows);
    FbxInstallCharsetClassAllocators(rows);
}

} // namespace Tessarine::fbx
