// Placeholder bodies of the global-settings and camera-switcher entry points of the FBX 7 read, until their readers
// exist: nothing is read. Removed when the readers land.
#include "sdk/fbx/readers/FbxFileReader7.h"

namespace Tessarine::fbx {

bool ReadGlobalSettings(FbxFileReader7Private&, FbxGlobalSettings&) { return true; }
bool ReadSwitcher(FbxFileReader7Private&, FbxScene*) { return true; }
void RemapCameraSwitcherIndices(FbxFileReader7Private&, FbxScene*) {}

} // namespace Tessarine::fbx
