// TEMPORARY: placeholder of the animation channel and source indexing until it lands; the file goes away with it.
#include "sdk/fbx/collada/FbxFileReaderCollada.h"

namespace Tessarine::fbx {

void FbxFileReaderCollada::IndexAnimationTargets(xmlNodePtr) {}

} // namespace Tessarine::fbx
