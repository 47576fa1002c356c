// TEMPORARY: placeholder of the COLLADA writer's creation until the writer lands (it defines CreateColladaWriter
// and removes this file). No writer is made meanwhile.
#include "sdk/fbx/collada/FbxColladaFormats.h"

namespace Tessarine::fbx {

FbxFileWriter* CreateColladaWriter(FbxManager*, FbxExporter*, int, int) { return nullptr; }

} // namespace Tessarine::fbx
