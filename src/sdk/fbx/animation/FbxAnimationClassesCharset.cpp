// The control-set plug and character pose classes: each class's creation routine is filled into its registration
// record from this list (see FbxInstallClassAllocators), so no class depends on its object file being linked.

#include "sdk/fbx/character/FbxCharacterPose.h"
#include "sdk/fbx/character/FbxControlSetPlug.h"

namespace Tessarine::fbx {

void FbxInstallCharsetClassAllocators(FbxAllocateCallback* rows)
{
    FbxInstallClassAllocator<FbxCharacterPose>(rows, FbxClassRow::CharacterPose);
    FbxInstallClassAllocator<FbxControlSetPlug>(rows, FbxClassRow::ControlSetPlug);
}

} // namespace Tessarine::fbx
