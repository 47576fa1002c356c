// TEMPORARY: stand-ins for the scene preparation of FBX 7 files (FbxFileWriter7::PrepareScene and RestoreScene) until that area defines them in its own
// files; delete this file then. They write nothing and report success.
#include "sdk/fbx/writer/fbx7/FbxFileWriter7.h"

namespace Tessarine::fbx {

bool FbxFileWriter7::PrepareScene(FbxObject*) { return true; }
bool FbxFileWriter7::RestoreScene(FbxObject*) { return true; }

} // namespace Tessarine::fbx
