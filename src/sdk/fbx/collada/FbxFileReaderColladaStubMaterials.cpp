// TEMPORARY: placeholders of the material, effect and image builders until they land; the file goes away with them.
#include "sdk/fbx/collada/FbxFileReaderCollada.h"

namespace Tessarine::fbx {

FbxObject* FbxFileReaderCollada::BuildMaterial(xmlNodePtr) { return nullptr; }
FbxObject* FbxFileReaderCollada::BuildEffect(xmlNodePtr) { return nullptr; }
FbxObject* FbxFileReaderCollada::BuildImage(xmlNodePtr) { return nullptr; }

} // namespace Tessarine::fbx
