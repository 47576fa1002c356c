// Placeholder body of the takes entry point of the FBX 7 read, until its reader exists: nothing is read. Removed when
// the reader lands.
#include "sdk/fbx/readers/FbxFileReader7.h"

namespace Tessarine::fbx {

bool ReadTakes(FbxFileReader7Private&, FbxDocument*) { return true; }

} // namespace Tessarine::fbx
