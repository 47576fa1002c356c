// Shape completion after an FBX 7 read.
#include "sdk/fbx/readers/FbxFileReader7.h"

namespace Tessarine::fbx {

void CompleteShapes(FbxFileReader7Private&, FbxScene*) {}

} // namespace Tessarine::fbx
