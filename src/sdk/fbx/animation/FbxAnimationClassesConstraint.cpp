// The constraint and character classes and their rows: each class's creation routine is filled into its
// registration record from this list (see FbxInstallClassAllocators), so no class depends on its object file
// being linked.

#include "sdk/fbx/animation/FbxConstraint.h"
#include "sdk/fbx/animation/FbxConstraintKinds.h"
#include "sdk/fbx/character/FbxCharacter.h"

namespace Tessarine::fbx {

void FbxInstallConstraintClassAllocators(FbxAllocateCallback* rows)
{
    FbxInstallClassAllocator<FbxCharacter>(rows, FbxClassRow::Character);
    FbxInstallClassAllocator<FbxConstraint>(rows, FbxClassRow::Constraint);
    FbxInstallClassAllocator<FbxConstraintAim>(rows, FbxClassRow::ConstraintAim);
    FbxInstallClassAllocator<FbxConstraintCustom>(rows, FbxClassRow::ConstraintCustom);
    FbxInstallClassAllocator<FbxConstraintParent>(rows, FbxClassRow::ConstraintParent);
    FbxInstallClassAllocator<FbxConstraintPosition>(rows, FbxClassRow::ConstraintPosition);
    FbxInstallClassAllocator<FbxConstraintRotation>(rows, FbxClassRow::ConstraintRotation);
    FbxInstallClassAllocator<FbxConstraintScale>(rows, FbxClassRow::ConstraintScale);
    FbxInstallClassAllocator<FbxConstraintSingleChainIK>(rows, FbxClassRow::ConstraintSingleChainIK);
}

} // namespace Tessarine::fbx
