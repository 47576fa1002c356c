// Stand-in for a shading pass the FBX 5 reader calls and whose owner has not defined yet: the FBX 5 media pass
// binds nothing. The owner's definition replaces it at link time.
#include "sdk/fbx/readers/FbxReaderShading.h"

namespace Tessarine::fbx {

[[gnu::weak]] bool ReadMedia5(FbxReaderContext6&, FbxDocument*) { return true; }

} // namespace Tessarine::fbx
