// TEMPORARY: placeholders of the visual scene, node, camera and light builders until they land; the file goes
// away with them.
#include "sdk/fbx/collada/FbxFileReaderCollada.h"

namespace Tessarine::fbx {

bool FbxFileReaderCollada::BuildVisualScene(xmlNodePtr, FbxScene*) { return true; }
FbxNode* FbxFileReaderCollada::BuildNode(xmlNodePtr) { return nullptr; }
FbxObject* FbxFileReaderCollada::BuildLight(xmlNodePtr) { return nullptr; }
FbxObject* FbxFileReaderCollada::BuildCamera(xmlNodePtr) { return nullptr; }

} // namespace Tessarine::fbx
